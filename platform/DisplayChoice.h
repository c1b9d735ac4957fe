#pragma once

#include <QString>

namespace DV::Platform {

// Where a window program draws: on the display the environment names, else on Qt's
// offscreen platform, when none is named or the one named cannot be opened, so that a run
// from cron never aborts for want of a display.
class DisplayChoice {
public:
    // Before the application object: unless QT_QPA_PLATFORM is set, the platforms Qt is to
    // try, in order, ending with "offscreen". Qt's notices are held back until started().
    static void prepare();
    // Once the application object stands, with its platform name: empty when there is a
    // screen, else why there is none. Lets the held notices through, except those that only
    // said the display could not be opened, and takes back the QT_QPA_PLATFORM it set.
    static QString started(const QString &platformName);
};

} // namespace DV::Platform
