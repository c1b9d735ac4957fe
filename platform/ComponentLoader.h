#pragma once

#include "DVError.h"
#include "DVPtr.h"

#include <QString>

namespace DV::Platform {

// Creates an object by programmatic identifier ("DVCore.FInfos"): the registered library
// first, else lib<name>.so beside the running program, in its private library folder or
// beside this module.
// Throws DV::Error (number 429) when the object cannot be created.
Ptr<IUnknownBase> createObject(const QString &progId);

template <typename T>
Ptr<T> createObject(const QString &progId)
{
    Ptr<T> object = Ptr<T>::query(createObject(progId));
    if (!object)
        throw Error(429, progId, QStringLiteral("Object does not support the interface"));
    return object;
}

} // namespace DV::Platform
