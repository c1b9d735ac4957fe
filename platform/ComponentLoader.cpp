/*
 * Turns a programmatic identifier into a live object. createObject takes the class id and library
 * path from the registry, or else from a fixed table and the folders around the program, loads the
 * library, gets a class factory from its DllGetClassObject and lets that make the object. Failures
 * along the way are thrown as Error 429 with the identifier and the reason. The loaded library
 * handles are the only shared state; a mutex guards them.
 */
#include "ComponentLoader.h"

#include "ComponentRegistry.h"
#include "DVClassFactory.h"
#include "DVComponents.h"
#include "DVError.h"
#include "ProgramFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <dlfcn.h>

#include <mutex>

namespace DV::Platform {

namespace {

constexpr uint32_t CantCreateObject = 429;

struct KnownClass {
    const char *progId;
    Guid clsid;
};

// A library found beside the program comes without a registration to tell its class id, so only
// classes listed here can be created that way.
constexpr KnownClass knownClasses[] = {
    {ProgId_FInfos, CLSID_FInfos},
    {ProgId_FInfoCompares, CLSID_FInfoCompares},
    {ProgId_FInfoCompare, CLSID_FInfoCompare},
    {ProgId_SyncFInfo, CLSID_SyncFInfo},
    {ProgId_IniActs, CLSID_IniActs},
    {ProgId_IniAct, CLSID_IniAct},
    {ProgId_Tarvex, CLSID_Tarvex},
};

[[noreturn]] void cannotCreate(const QString &progId, const QString &why)
{
    throw Error(CantCreateObject, progId,
                QStringLiteral("Cannot create object %1: %2").arg(progId, why));
}

std::optional<ComponentRegistry::Registration> besideProgram(const QString &progId)
{
    std::optional<Guid> clsid;
    for (const KnownClass &known : knownClasses) {
        if (progId.compare(QLatin1String(known.progId), Qt::CaseInsensitive) == 0)
            clsid = known.clsid;
    }
    if (!clsid)
        return std::nullopt;
    // The part before the first dot names the library: "DVCore.FInfos" gives "libdvcore.so".
    const QString fileName =
        QStringLiteral("lib%1.so").arg(progId.section(QLatin1Char('.'), 0, 0).toLower());
    const QString programFolder = ProgramFolders::programFolder();
    const QString thisLibrary = ComponentRegistry::thisLibraryPath();
    // The order matters: the first folder that holds the file wins.
    const QString folders[] = {
        programFolder,
        ProgramFolders::privateLibraryFolder(programFolder),
        thisLibrary.isEmpty() ? QString() : QFileInfo(thisLibrary).absolutePath(),
    };
    for (const QString &folder : folders) {
        const QString candidate = folder + QLatin1Char('/') + fileName;
        // An empty folder must be skipped, as the candidate would then be a path in the root
        // directory.
        if (!folder.isEmpty() && QFileInfo::exists(candidate))
            return ComponentRegistry::Registration{*clsid, candidate};
    }
    return std::nullopt;
}

DllGetClassObjectFn entryPoint(const QString &library, const QString &progId)
{
    static std::mutex mutex;
    static QHash<QString, void *> handles; // libraries stay loaded for the process's life
    const std::lock_guard lock(mutex);
    // A new library gets a null entry here. If loading fails the entry stays null, so the next
    // call tries again.
    void *&handle = handles[library];
    // RTLD_NOW makes unresolved symbols fail here, where the reason can be reported, and not in a
    // later call. RTLD_LOCAL keeps the library's symbols out of the lookup for others.
    if (!handle)
        handle = ::dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        cannotCreate(progId, QString::fromLocal8Bit(::dlerror()));
    auto fn = reinterpret_cast<DllGetClassObjectFn>(::dlsym(handle, "DllGetClassObject"));
    if (!fn)
        cannotCreate(progId, QStringLiteral("%1 is not a component library").arg(library));
    return fn;
}

} // namespace

Ptr<IUnknownBase> createObject(const QString &progId)
{
    std::optional<ComponentRegistry::Registration> where;
    try {
        where = ComponentRegistry::lookup(progId);
    } catch (const Error &) {
        // An unreadable registry must not stop the libraries beside the program.
    }
    if (!where)
        where = besideProgram(progId);
    if (!where)
        cannotCreate(progId, QStringLiteral("class not registered"));

    // Stays null when the library does not supply the class, which is how the failure is noticed
    // below.
    void *raw = nullptr;
    entryPoint(where->libraryPath, progId)(where->clsid, IClassFactory::IID, &raw);
    Ptr<IClassFactory> factory = Ptr<IClassFactory>::adopt(static_cast<IClassFactory *>(raw));
    if (!factory)
        cannotCreate(progId, QStringLiteral("class not available in %1").arg(where->libraryPath));
    Ptr<IUnknownBase> object =
        Ptr<IUnknownBase>::adopt(static_cast<IUnknownBase *>(factory->CreateInstance(IUnknownBase::IID)));
    if (!object)
        cannotCreate(progId, QStringLiteral("the class factory made no object"));
    return object;
}

} // namespace DV::Platform
