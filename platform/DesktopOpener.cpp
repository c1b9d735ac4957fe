#include "DesktopOpener.h"

#include <QCoreApplication>
#include <QPointer>
#include <QProcess>

namespace DV::Platform {

namespace {

// 3 is "no method available"; 4, "the action failed", is how the desktops' own openers
// report a type without an application.
DesktopOpener::Result resultOfExitCode(int code)
{
    switch (code) {
    case 0:
        return DesktopOpener::Result::Opened;
    case 3:
    case 4:
        return DesktopOpener::Result::NoApplication;
    default:
        return DesktopOpener::Result::Failed;
    }
}

} // namespace

void DesktopOpener::open(const QUrl &target, QObject *context, Answer answer)
{
    // Owned by the application, so that closing the asking window never kills the opener.
    auto *opener = new QProcess(QCoreApplication::instance());
    opener->setProgram(QStringLiteral("xdg-open"));
    opener->setArguments({target.toString(QUrl::FullyEncoded)});
    opener->setStandardInputFile(QProcess::nullDevice());
    opener->setStandardOutputFile(QProcess::nullDevice());
    // Its reason for a failure goes where this program's own messages go.
    opener->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const auto reply = [opener, asker = QPointer<QObject>(context), answer](Result result) {
        opener->deleteLater();
        if (asker)
            answer(result);
    };
    QObject::connect(opener, &QProcess::finished, opener, [reply](int code, QProcess::ExitStatus status) {
        reply(status == QProcess::NormalExit ? resultOfExitCode(code) : Result::Failed);
    });
    QObject::connect(opener, &QProcess::errorOccurred, opener, [reply](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            reply(Result::NoApplication);
    });
    opener->start();
}

} // namespace DV::Platform
