/*
 * Turns the program's arguments into a left and a right path and refuses a pair it cannot use.
 * Parsing collects one path per marker, then checks presence before existence, so the first check
 * that fails, left before right, decides the message of the DV::Error thrown.
 */
#include "CommandLine.h"

#include "DVError.h"
#include "FileSystem.h"

#include <optional>

namespace DV::Diff {

namespace {

const QString Source = QStringLiteral("ParseCmdLine");

[[noreturn]] void fail(const QString &description)
{
    throw DV::Error(DV::ErrBase, Source, description);
}

// Leading and trailing blanks go; tabs and other white space are part of the path.
QString trimBlanks(const QString &text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    std::optional<QString> paths[2];
    for (const QString &argument : arguments) {
        for (int side = 0; side < 2; ++side) {
            const QString marker = side == 0 ? QStringLiteral("/1:") : QStringLiteral("/2:");
            // The first argument with a marker wins and later ones are ignored. A bare "/1:" still
            // sets an empty path, so it passes the presence check below and goes on to fileExists.
            if (argument.startsWith(marker) && !paths[side])
                paths[side] = trimBlanks(argument.mid(marker.size()));
        }
    }
    if (!paths[0] || !paths[1])
        fail(QStringLiteral("Left and Right side file location must be specified."));
    if (!DV::Platform::FileSystem::fileExists(*paths[0]))
        fail(QStringLiteral("Left side file location does not exist."));
    if (!DV::Platform::FileSystem::fileExists(*paths[1]))
        fail(QStringLiteral("Right side file location does not exist."));
    return {*paths[0], *paths[1]};
}

} // namespace DV::Diff
