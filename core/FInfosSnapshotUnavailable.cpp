/*
 * Every snapshot and zip operation here ends in the same DV::Error, thrown by one shared helper;
 * being noreturn, it lets the functions with a result go without a return statement.
 */
#include "FInfosSnapshot.h"

#include "DVError.h"

namespace FInfosSnapshot {

namespace {

[[noreturn]] void unavailable()
{
    throw DV::Error(DV::ErrBase, QStringLiteral("FInfos"), QStringLiteral("Snapshots are not available."));
}

} // namespace

void save(FInfos &, const QString &, bool, int16_t)
{
    unavailable();
}

void readHeader(FInfos &)
{
    unavailable();
}

void load(FInfos &)
{
    unavailable();
}

QString extractZipFile(FInfos &, const QString &, int32_t)
{
    unavailable();
}

bool unzip(FInfos &, const QString &, const QString &)
{
    unavailable();
}

} // namespace FInfosSnapshot
