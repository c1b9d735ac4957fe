/*
 * Implements the entry points of a component library over its table of classes. getClassObject
 * finds the entry for a class id and wraps it in a ClassFactory, whose CreateInstance calls the
 * entry's create function. Two atomic counters, for live objects and for server locks, decide
 * whether the library may be unloaded.
 */
#include "ComponentServer.h"

#include "ComponentRegistry.h"
#include "DVError.h"
#include "DVObject.h"

#include <atomic>

namespace DV::Platform {

namespace {

std::atomic<int> liveObjects{0};
std::atomic<int> serverLocks{0};

// Keeps a reference to its table entry, so the class table must outlive each factory; a table with
// static storage does.
class ClassFactory : public Object<IClassFactory> {
public:
    explicit ClassFactory(const ClassEntry &entry) : m_entry(entry) { }

    void *CreateInstance(const Guid &iid) override
    {
        // create gives an object with a reference count of 0. Holding it in a Ptr during the query
        // means it is freed if the interface is not supported.
        Ptr<IUnknownBase> object(m_entry.create());
        return object ? object->QueryInterface(iid) : nullptr;
    }

    void LockServer(bool lock) override { serverLocks += lock ? 1 : -1; }

private:
    const ClassEntry &m_entry;
};

const ClassEntry *findClass(std::span<const ClassEntry> classes, const Guid &clsid)
{
    for (const ClassEntry &entry : classes) {
        if (entry.clsid == clsid)
            return &entry;
    }
    return nullptr;
}

} // namespace

// Stops at the first Error, so entries handled before it stay registered although the result is
// StatusFail.
Status registerClasses(std::span<const ClassEntry> classes)
{
    const QString library = ComponentRegistry::thisLibraryPath();
    try {
        for (const ClassEntry &entry : classes)
            ComponentRegistry::registerClass(QString::fromLatin1(entry.progId), entry.clsid, library);
    } catch (const Error &) {
        return StatusFail;
    }
    return StatusOk;
}

Status unregisterClasses(std::span<const ClassEntry> classes)
{
    try {
        for (const ClassEntry &entry : classes)
            ComponentRegistry::unregisterClass(QString::fromLatin1(entry.progId), entry.clsid);
    } catch (const Error &) {
        return StatusFail;
    }
    return StatusOk;
}

Status getClassObject(std::span<const ClassEntry> classes, const Guid &clsid, const Guid &iid,
                      void **object)
{
    *object = nullptr;
    const ClassEntry *entry = findClass(classes, clsid);
    if (!entry)
        return StatusClassNotAvailable;
    Ptr<ClassFactory> factory = make<ClassFactory>(*entry);
    *object = factory->QueryInterface(iid);
    // Tells the two failures apart: the class is known here but its factory lacks the requested
    // interface.
    return *object ? StatusOk : StatusNoInterface;
}

Status canUnloadNow()
{
    return liveObjects == 0 && serverLocks == 0 ? StatusOk : StatusFalse;
}

void objectCreated()
{
    ++liveObjects;
}

void objectDestroyed()
{
    --liveObjects;
}

// Needs neither registry nor factory. The identifier is compared without regard to case, and an
// unknown one gives an empty pointer, not an exception.
Ptr<IUnknownBase> createLocal(std::span<const ClassEntry> classes, const QString &progId)
{
    for (const ClassEntry &entry : classes) {
        if (progId.compare(QLatin1String(entry.progId), Qt::CaseInsensitive) == 0)
            return Ptr<IUnknownBase>(entry.create());
    }
    return {};
}

} // namespace DV::Platform
