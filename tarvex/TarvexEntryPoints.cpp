/*
 * Offers Tarvex to the component server through a table entry with its identifiers and a factory.
 */
#include "ComponentServer.h"
#include "DVComponents.h"
#include "Tarvex.h"

namespace {

const DV::Platform::ClassEntry classes[] = {
    {DV::ProgId_Tarvex, DV::CLSID_Tarvex, [] { return static_cast<DV::IUnknownBase *>(new Tarvex); }},
};

} // namespace

DV_COMPONENT_ENTRY_POINTS(classes)
