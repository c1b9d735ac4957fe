#pragma once

#include "ComponentLoader.h"

#include <QString>

namespace DV::Test {

// An object of one of the components, by its programmatic identifier (DV::ProgId_...).
template <typename T>
DV::Ptr<T> create(const char *progId)
{
    return DV::Platform::createObject<T>(QString::fromLatin1(progId));
}

} // namespace DV::Test
