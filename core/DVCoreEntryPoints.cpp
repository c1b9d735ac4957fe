#include "ComponentServer.h"
#include "DVComponents.h"
#include "FInfoCompare.h"
#include "FInfoCompares.h"
#include "FInfos.h"

namespace {

const DV::Platform::ClassEntry classes[] = {
    {DV::ProgId_FInfos, DV::CLSID_FInfos, [] { return static_cast<DV::IUnknownBase *>(new FInfos); }},
    {DV::ProgId_FInfoCompares, DV::CLSID_FInfoCompares,
     [] { return static_cast<DV::IUnknownBase *>(new FInfoCompares); }},
    {DV::ProgId_FInfoCompare, DV::CLSID_FInfoCompare,
     [] { return static_cast<DV::IUnknownBase *>(new FInfoCompare); }},
};

} // namespace

DV_COMPONENT_ENTRY_POINTS(classes)
