/*
 * Reads a line's text piece by piece, so that a long line can be compared or hashed without
 * decoding it whole. next cuts bytes off the front and decodes them; same and blockHash call it
 * until it gives an empty view, which they take as the end of the text.
 */
#include "TextPieces.h"

#include <QHashFunctions>

#include <algorithm>

namespace DV::Diff {

TextPieces::TextPieces(const LineStore &store, QByteArrayView raw, bool folded, QString &scratch)
    : m_store(store), m_rest(raw), m_folded(folded), m_piece(scratch)
{
}

QStringView TextPieces::next()
{
    if (m_rest.isEmpty())
        return {};
    const QByteArrayView piece = m_rest.first(m_store.characterBoundaryBefore(m_rest, PieceBytes));
    m_rest = m_rest.sliced(piece.size());
    if (m_folded)
        m_store.foldedText(piece, m_piece);
    else
        m_piece = m_store.text(piece);
    // The view looks into m_piece, which the next call overwrites, so a piece must be used up
    // first.
    return m_piece;
}

bool TextPieces::same(const LineStore &a, QByteArrayView rawA, const LineStore &b, QByteArrayView rawB, bool folded,
                      QString (&scratch)[2])
{
    // Equal bytes prove equal text only under one encoding.
    if (a.encoding() == b.encoding() && rawA == rawB)
        return true;
    TextPieces piecesA(a, rawA, folded, scratch[0]), piecesB(b, rawB, folded, scratch[1]);
    QStringView textA = piecesA.next(), textB = piecesB.next();
    while (!textA.isEmpty() && !textB.isEmpty()) {
        // Pieces may differ in length: with 5 characters against 3, three are compared, two stay
        // in textA and only textB is refilled.
        const qsizetype common = std::min(textA.size(), textB.size());
        if (textA.first(common) != textB.first(common))
            return false;
        textA = textA.sliced(common);
        textB = textB.sliced(common);
        if (textA.isEmpty())
            textA = piecesA.next();
        if (textB.isEmpty())
            textB = piecesB.next();
    }
    return textA.isEmpty() && textB.isEmpty();
}

std::optional<uint64_t> TextPieces::blockHash(const LineStore &store, QByteArrayView raw, QString &scratch,
                                              QString &whole)
{
    TextPieces pieces(store, raw, true, scratch);
    QString block;
    block.reserve(HashBlock);
    size_t hash = 0;
    bool hashed = false;
    for (QStringView piece = pieces.next(); !piece.isEmpty(); piece = pieces.next()) {
        while (!piece.isEmpty()) {
            // A full block is hashed once more text follows it, so that the last block is
            // never empty.
            if (block.size() == HashBlock) {
                // The hash so far seeds the next one, and blocks are measured in folded
                // characters, so where the pieces were cut does not matter.
                hash = qHash(QStringView(block), hash);
                hashed = true;
                block.clear();
            }
            const qsizetype take = std::min(piece.size(), HashBlock - block.size());
            block.append(piece.first(take));
            piece = piece.sliced(take);
        }
    }
    // Text of at most HashBlock characters is handed back in whole, unhashed.
    if (!hashed) {
        whole = std::move(block);
        return std::nullopt;
    }
    return qHash(QStringView(block), hash);
}

} // namespace DV::Diff
