#pragma once

#include <QStringList>

namespace DV::Diff {

// The two files named on the command line: "/1:" + left path and "/2:" + right path, each
// marker and its path one argument, in either order.
struct CommandLine {
    QString left;
    QString right;

    // Throws DV::Error when a marker is missing or a path names no file.
    static CommandLine parse(const QStringList &arguments);
};

} // namespace DV::Diff
