#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace DV::Platform {

// File names are bytes. A name decodes as UTF-8; each byte that is not part of a valid UTF-8
// sequence becomes a code point of its own, the lone surrogate U+DC80..U+DCFF, and encodes
// back to the same byte, so every name round-trips exactly.
class NativeName {
public:
    static QString decode(QByteArrayView bytes);
    static QByteArray encode(QStringView name);

    // True when the text holds no escaped byte: it can be written as UTF-8 text.
    static bool isUtf8(QStringView name);
    // True when the text can stand in one line of a text file: UTF-8, no TAB, CR or LF.
    static bool fitsLine(QStringView name);
    // The text for a person to read: each escaped byte, TAB, CR and LF as "\xE9".
    static QString escaped(QStringView name);
    // The same for the escaped bytes only; line breaks stay.
    static QString escapedBytes(QStringView text);
    // The warning line for a name that a text (what: "the snapshot") cannot hold:
    // "Warning   : Left out of the snapshot, the name is not UTF-8: caf\xE9.txt".
    static QString leftOutWarning(QStringView what, QStringView name);
    // The warning line for a file left out because a later name of its folder differs from
    // its own only in letter case (one key):
    // "Warning   : Left out of the sync, a name differs from it only in letter case: Makefile".
    static QString caseTwinWarning(QStringView what, QStringView name);
    // The warning line for a file whose content changed while it was copied:
    // "Warning   : /data/app.log changed while it was copied".
    static QString changedWhileCopiedWarning(QStringView name);
    // True for a line that begins as such a warning line does.
    static bool isWarning(QStringView line);
};

} // namespace DV::Platform
