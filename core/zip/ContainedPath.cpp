/*
 * Judges names by their text alone and never looks at the disk, so links already there are the
 * caller's concern.
 */
#include "ContainedPath.h"

#include <QList>

namespace ContainedPath {

bool isContained(QStringView relative)
{
    if (relative.isEmpty() || relative.startsWith(u'/') || relative.contains(QChar(0)))
        return false;
    // Whole parts are compared: "a/..b" passes, "a/../b" does not.
    for (QStringView part : relative.split(u'/')) {
        if (part == u"..")
            return false;
    }
    return true;
}

bool isPlainName(QStringView name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/')
        && !name.contains(QChar(0));
}

} // namespace ContainedPath
