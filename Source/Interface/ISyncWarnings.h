#pragma once

#include "DVUnknown.h"

#include <QStringList>

namespace DV {

// The warning lines of a synchronisation's log, for a caller that reads no other line: the
// other lines are then never built.
class ISyncWarnings : public IUnknownBase {
public:
    static constexpr Guid IID{"{F10FB980-FEFA-4763-A96B-99A49FC0BA18}"};

    // The log's lines that begin "Warning   : ", in order.
    virtual QStringList Warnings() const = 0;
};

} // namespace DV
