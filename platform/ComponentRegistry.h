#pragma once

#include "DVGuid.h"

#include <QString>

#include <optional>

namespace DV::Platform {

QString guidText(const Guid &guid);
std::optional<Guid> guidFromText(const QString &text);

// Registration records of component classes in the user's registry
// (HKCU "Software\Classes\<ProgId>\CLSID" and "Software\Classes\CLSID\{...}\InprocServer32").
namespace ComponentRegistry {

void registerClass(const QString &progId, const Guid &clsid, const QString &libraryPath);
void unregisterClass(const QString &progId, const Guid &clsid);

struct Registration {
    Guid clsid;
    QString libraryPath;
};
std::optional<Registration> lookup(const QString &progId);

// The file of the module (program or shared library) this code is linked into.
QString thisLibraryPath();

} // namespace ComponentRegistry
} // namespace DV::Platform
