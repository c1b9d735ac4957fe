#pragma once

#include <QString>

#include <cstdint>

class FInfos;

// The snapshot and zip members of FInfos, done by the snapshot and zip code of this library.
namespace FInfosSnapshot {

// Writes the collection as a snapshot file, and its zip when bZip is set; Cancel is clear.
void save(FInfos &infos, const QString &strPath, bool bZip, int16_t iFactor);
// Reads the header of the snapshot named by Root into Root and the four scan options.
void readHeader(FInfos &infos);
// Reads the whole snapshot named by Root; IsSnapshot and ZipPath are set already.
void load(FInfos &infos);
// Takes the record's copy out of the companion zip into a temporary folder.
QString extractZipFile(FInfos &infos, const QString &sKey, int32_t lSide);
// Extracts every entry of the archive sSrc into sDest.
bool unzip(FInfos &infos, const QString &sSrc, const QString &sDest);

} // namespace FInfosSnapshot
