#pragma once

#include <QString>

namespace DV::Platform {

// The system log (syslog), for what a program started without a terminal must not lose.
class SystemLog {
public:
    // An error of the mail system ("mail" facility), under the program's name.
    static void mailError(const QString &program, const QString &text);
};

} // namespace DV::Platform
