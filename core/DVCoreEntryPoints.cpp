/*
 * Lists the classes this library can create and hands the table to the macro for its entry points.
 * Each entry pairs the two identifiers of a class with a function that makes a new object.
 */
#include "ComponentServer.h"
#include "DVComponents.h"
#include "FInfoCompare.h"
#include "FInfoCompares.h"
#include "FInfos.h"
#include "ini/IniAct.h"
#include "ini/IniActs.h"
#include "sync/SyncFInfo.h"

namespace {

// SyncFInfo is cast through ISyncInfo first, which settles which base supplies the IUnknownBase
// pointer.
const DV::Platform::ClassEntry classes[] = {
    {DV::ProgId_FInfos, DV::CLSID_FInfos, [] { return static_cast<DV::IUnknownBase *>(new FInfos); }},
    {DV::ProgId_FInfoCompares, DV::CLSID_FInfoCompares,
     [] { return static_cast<DV::IUnknownBase *>(new FInfoCompares); }},
    {DV::ProgId_FInfoCompare, DV::CLSID_FInfoCompare,
     [] { return static_cast<DV::IUnknownBase *>(new FInfoCompare); }},
    {DV::ProgId_IniActs, DV::CLSID_IniActs, [] { return static_cast<DV::IUnknownBase *>(new IniActs); }},
    {DV::ProgId_IniAct, DV::CLSID_IniAct, [] { return static_cast<DV::IUnknownBase *>(new IniAct); }},
    {DV::ProgId_SyncFInfo, DV::CLSID_SyncFInfo, [] { return static_cast<DV::IUnknownBase *>(static_cast<DV::ISyncInfo *>(new SyncFInfo)); }},
};

} // namespace

DV_COMPONENT_ENTRY_POINTS(classes)
