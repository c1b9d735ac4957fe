/*
 * Stores which library serves which component class in the user's registry hive, and converts
 * class ids to and from their text form. registerClass writes the links from identifier to class
 * id, from class id to library and back to the identifier; lookup follows the first two. A record
 * that is absent, malformed or points to a file that is gone gives no result, so callers can look
 * elsewhere.
 */
#include "ComponentRegistry.h"

#include "ITarvex.h"
#include "RegistryStore.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <dlfcn.h>

namespace DV::Platform {

namespace {

const QString classesKey = QStringLiteral("Software\\Classes\\");

QString clsidKey(const Guid &clsid)
{
    return classesKey + QStringLiteral("CLSID\\") + guidText(clsid);
}

} // namespace

QString guidText(const Guid &guid)
{
    // Each field is padded with zeros to its full width: a data1 of 0x1A becomes "0000001A".
    // Without that, guidFromText would not accept the text.
    QString text = QStringLiteral("{%1-%2-%3-")
                       .arg(guid.data1, 8, 16, QLatin1Char('0'))
                       .arg(guid.data2, 4, 16, QLatin1Char('0'))
                       .arg(guid.data3, 4, 16, QLatin1Char('0'));
    for (int i = 0; i < 8; ++i) {
        // Of the eight last bytes, two stand before the dash and six after it, as in
        // "XXXX-XXXXXXXXXXXX".
        if (i == 2)
            text += QLatin1Char('-');
        text += QStringLiteral("%1").arg(guid.data4[i], 2, 16, QLatin1Char('0'));
    }
    return text.toUpper() + QLatin1Char('}');
}

std::optional<Guid> guidFromText(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^\\{?[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}?$"));
    const QString trimmed = text.trimmed();
    // The form is checked first, so the Guid constructor gets only text with the right digits and
    // dashes; the braces are optional.
    if (!pattern.match(trimmed).hasMatch())
        return std::nullopt;
    return Guid(trimmed.toStdString());
}

namespace ComponentRegistry {

void registerClass(const QString &progId, const Guid &clsid, const QString &libraryPath)
{
    const auto user = RegistryStore::forHive(HiveCurrentUser);
    user.store->writeValue(user.qualified(classesKey + progId + QStringLiteral("\\CLSID")), QString(),
                           guidText(clsid));
    user.store->writeValue(user.qualified(clsidKey(clsid) + QStringLiteral("\\InprocServer32")),
                           QString(), libraryPath);
    user.store->writeValue(user.qualified(clsidKey(clsid) + QStringLiteral("\\ProgID")), QString(),
                           progId);
}

void unregisterClass(const QString &progId, const Guid &clsid)
{
    const auto user = RegistryStore::forHive(HiveCurrentUser);
    user.store->deleteKey(user.qualified(classesKey + progId));
    user.store->deleteKey(user.qualified(clsidKey(clsid)));
}

std::optional<Registration> lookup(const QString &progId)
{
    const auto user = RegistryStore::forHive(HiveCurrentUser);
    const auto clsidValue =
        user.store->readValue(user.qualified(classesKey + progId + QStringLiteral("\\CLSID")), QString());
    if (!clsidValue)
        return std::nullopt;
    const auto clsid = guidFromText(*clsidValue);
    if (!clsid)
        return std::nullopt;
    const auto library =
        user.store->readValue(user.qualified(clsidKey(*clsid) + QStringLiteral("\\InprocServer32")), QString());
    // A registration can outlive its library. Treating it as absent lets createObject go on to the
    // folders beside the program.
    if (!library || !QFileInfo::exists(*library))
        return std::nullopt;
    return Registration{*clsid, *library};
}

QString thisLibraryPath()
{
    // The function's own address identifies the module it was linked into, be that the program or
    // a shared library.
    Dl_info info {};
    if (::dladdr(reinterpret_cast<void *>(&thisLibraryPath), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath();
}

} // namespace ComponentRegistry
} // namespace DV::Platform
