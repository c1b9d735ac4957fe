#include "MainWindow.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("dvdiff"));
    QApplication::setDesktopFileName(QStringLiteral("dorvanel-dvdiff"));
    QApplication::setApplicationVersion(QStringLiteral(DV_VERSION));

    DV::Diff::MainWindow window;
    if (const std::optional<int> exitCode = window.start(app.arguments().mid(1)))
        return *exitCode;
    window.show();
    app.exec();
    return window.resultExitCode();
}
