#pragma once

#include <QString>
#include <QStringList>

namespace DV::Platform {

// Programs started with arguments that are file paths: each argument reaches the program
// as its own bytes, also a name that is not UTF-8.
class Process {
public:
    // Starts the program (looked up on PATH when it holds no "/") on its own, not waited
    // for; false with the reason in error when it cannot be started.
    static bool startDetached(const QString &program, const QStringList &arguments, QString *error = nullptr);
    // A write to a closed pipe (standard error whose reader has gone) fails with EPIPE
    // instead of ending the process. Programs started later get the default again.
    static void ignoreBrokenPipes();
    // The program's arguments (argv without argv[0]) as the name codec decodes them.
    static QStringList arguments(int argc, const char *const *argv);
};

} // namespace DV::Platform
