#pragma once

#include "DVUnknown.h"

#include <QVariant>

namespace DV {

// Message kinds of ICallBack::SendMsg.
enum MsgKind : int32_t {
    MsgStatus = 0,   // data: the key of the record just added
    MsgProgress = 1, // data: none
    MsgLog = 2,      // data: one synchronisation log line
};

// Implemented by the caller of long operations; the answer is read as its cancel flag.
class ICallBack : public IUnknownBase {
public:
    static constexpr Guid IID{"{71CE5D49-BACF-4130-82A9-878A9EF9ECAD}"};

    virtual QVariant SendMsg(int32_t kind, const QVariant &data) = 0;
};

} // namespace DV
