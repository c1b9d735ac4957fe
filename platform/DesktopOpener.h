#pragma once

#include <QUrl>

#include <functional>

class QObject;

namespace DV::Platform {

// Hands a file or an address to the desktop's application for its kind (xdg-open) and
// tells, once the opener has ended, whether one took it. The application itself is not
// waited for; where the opener runs it in the foreground, the answer comes when it ends.
class DesktopOpener {
public:
    enum class Result { Opened, NoApplication, Failed };
    using Answer = std::function<void(Result result)>;

    // answer runs when the opener ends, unless context is gone by then.
    static void open(const QUrl &target, QObject *context, Answer answer);
};

} // namespace DV::Platform
