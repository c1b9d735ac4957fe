/*
 * Fixed identifiers and text names under which component classes are found. Each id is parsed from
 * text by the constexpr Guid constructor, so the build computes the value and rejects a non-hex
 * digit. A class id is the clsid argument of DllGetClassObjectFn; the interface wanted goes
 * separately as its iid.
 */
#pragma once

#include "DVGuid.h"

namespace DV {

// Component library DVCore and its creatable classes.
constexpr Guid LIBID_DVCore{"{E2BD4521-D094-11D6-BDD1-0020358F9E47}"};
constexpr Guid LIBID_DVInterface{"{FF09C0D2-0491-49F6-B7DE-564D00A25657}"};

// The DVCore class ids differ only in data1, here E2BD452F against E2BD4533 on the next line, so
// compare the first group when changing one.
constexpr Guid CLSID_FInfos{"{E2BD452F-D094-11D6-BDD1-0020358F9E47}"};
constexpr Guid CLSID_FInfoCompares{"{E2BD4533-D094-11D6-BDD1-0020358F9E47}"};
constexpr Guid CLSID_FInfoCompare{"{E2BD4531-D094-11D6-BDD1-0020358F9E47}"};
constexpr Guid CLSID_SyncFInfo{"{E2BD4523-D094-11D6-BDD1-0020358F9E47}"};
constexpr Guid CLSID_IniActs{"{E2BD452B-D094-11D6-BDD1-0020358F9E47}"};
constexpr Guid CLSID_IniAct{"{E2BD4529-D094-11D6-BDD1-0020358F9E47}"};
constexpr Guid CLSID_FInfo{"{E2BD452D-D094-11D6-BDD1-0020358F9E47}"};

inline constexpr const char *ProgId_FInfos = "DVCore.FInfos";
inline constexpr const char *ProgId_FInfoCompares = "DVCore.FInfoCompares";
inline constexpr const char *ProgId_FInfoCompare = "DVCore.FInfoCompare";
inline constexpr const char *ProgId_SyncFInfo = "DVCore.SyncFInfo";
inline constexpr const char *ProgId_IniActs = "DVCore.IniActs";
inline constexpr const char *ProgId_IniAct = "DVCore.IniAct";

// The registry helper component.
constexpr Guid CLSID_Tarvex{"{04B4F21F-6AB5-11D6-84CD-0020358F9E47}"};
inline constexpr const char *ProgId_Tarvex = "Tarvex.RegTool";

} // namespace DV
