/*
 * Answers an extension with the comment of its MIME type, kept in a static cache under the
 * lower-cased extension.
 */
#include "FileTypeDescriptions.h"

#include <QHash>
#include <QMimeDatabase>

namespace DV::Platform {

QString FileTypeDescriptions::forExtension(QStringView extension)
{
    static QHash<QString, QString> cache;
    const QString key = extension.toString().toLower();
    auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    static const QMimeDatabase database;
    // "TXT" is looked up as "file.txt", an empty extension as plain "file".
    const QString probe = key.isEmpty() ? QStringLiteral("file") : QStringLiteral("file.") + key;
    const QString description = database.mimeTypeForFile(probe, QMimeDatabase::MatchExtension).comment();
    cache.insert(key, description);
    return description;
}

} // namespace DV::Platform
