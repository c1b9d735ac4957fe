#pragma once

#include "LineStore.h"

#include <QString>

#include <optional>

namespace DV::Diff {

// The text of one line of a store, tabs widened and case-folded when asked, decoded a piece
// of about PieceBytes bytes of the line at a time: a long line is compared and hashed in
// fixed memory, whatever its length.
class TextPieces {
public:
    static constexpr qsizetype PieceBytes = qsizetype(1) << 16;
    // Texts up to this many characters are hashed whole; longer ones block by block.
    static constexpr qsizetype HashBlock = qsizetype(1) << 16;

    // raw is a line of store; scratch holds the pieces.
    TextPieces(const LineStore &store, QByteArrayView raw, bool folded, QString &scratch);

    // The next piece, or an empty view after the last; valid until the next call.
    QStringView next();

    // Whether the two lines have the same text, or the same folded text.
    static bool same(const LineStore &a, QByteArrayView rawA, const LineStore &b, QByteArrayView rawB, bool folded,
                     QString (&scratch)[2]);

    // A hash of the line's folded text: shortHash(text) for a text of at most HashBlock
    // characters, else one made from the hashes of its blocks of HashBlock characters.
    template<typename ShortHash>
    static uint64_t foldedHash(const LineStore &store, QByteArrayView raw, QString &scratch, ShortHash &&shortHash)
    {
        if (raw.size() <= PieceBytes) {
            store.foldedText(raw, scratch);
            if (scratch.size() <= HashBlock)
                return shortHash(QStringView(scratch));
        }
        QString whole;
        if (const std::optional<uint64_t> hash = blockHash(store, raw, scratch, whole))
            return *hash;
        return shortHash(QStringView(whole));
    }

private:
    // The hash of a text longer than HashBlock, or nullopt and the text in whole when shorter.
    static std::optional<uint64_t> blockHash(const LineStore &store, QByteArrayView raw, QString &scratch,
                                             QString &whole);

    const LineStore &m_store;
    QByteArrayView m_rest;
    bool m_folded;
    QString &m_piece;
};

} // namespace DV::Diff
