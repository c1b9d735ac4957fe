#pragma once

#include "DVClassFactory.h"
#include "DVPtr.h"

#include <QString>

#include <span>

namespace DV::Platform {

// One creatable class of a component library.
struct ClassEntry {
    const char *progId;
    Guid clsid;
    IUnknownBase *(*create)(); // a new object with a reference count of 0
};

// The bodies of the four entry points, for a library's table of classes.
Status registerClasses(std::span<const ClassEntry> classes);
Status unregisterClasses(std::span<const ClassEntry> classes);
Status getClassObject(std::span<const ClassEntry> classes, const Guid &clsid, const Guid &iid,
                      void **object);
Status canUnloadNow();

// Live objects of this library; objects count themselves in and out.
void objectCreated();
void objectDestroyed();

// Creates an object of the class registered under progId in this library directly.
Ptr<IUnknownBase> createLocal(std::span<const ClassEntry> classes, const QString &progId);

} // namespace DV::Platform

// Defines the four exported entry points of a component library over its class table.
#define DV_COMPONENT_ENTRY_POINTS(classTable)                                                      \
    extern "C" __attribute__((visibility("default"))) DV::Status DllRegisterServer()               \
    {                                                                                             \
        return DV::Platform::registerClasses(classTable);                                         \
    }                                                                                             \
    extern "C" __attribute__((visibility("default"))) DV::Status DllUnregisterServer()             \
    {                                                                                             \
        return DV::Platform::unregisterClasses(classTable);                                       \
    }                                                                                             \
    extern "C" __attribute__((visibility("default"))) DV::Status DllGetClassObject(                \
        const DV::Guid &clsid, const DV::Guid &iid, void **object)                                \
    {                                                                                             \
        return DV::Platform::getClassObject(classTable, clsid, iid, object);                      \
    }                                                                                             \
    extern "C" __attribute__((visibility("default"))) DV::Status DllCanUnloadNow()                 \
    {                                                                                             \
        return DV::Platform::canUnloadNow();                                                      \
    }
