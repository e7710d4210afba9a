#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace toolkit {

// The text of a multi-line box, kept exactly as it was set (every line end as it came:
// CR LF, lone LF, lone CR), with an index of where each line starts. A line longer than
// MaxPieceLength is indexed in pieces, cut after a blank where one is near, so that laying
// out any part of the text costs at most a piece whatever the length of its lines.
class TextBuffer {
public:
    static constexpr qsizetype MaxPieceLength = 4096;
    // The room kept free before and after a text of `size` units, so that typing and pasting
    // into it edit it where it is: a text read for a box is given that much room
    // (fileservices.h), and a text that outgrows its room is moved into memory with as much.
    static qsizetype roomFor(qsizetype size) { return size / 8 + 4096; }

    void setText(const QString &text);
    const QString &text() const { return m_text; }
    qsizetype size() const { return m_text.size(); }

    qsizetype pieceCount() const { return qsizetype(m_pieces.size()); }
    qsizetype pieceStart(qsizetype piece) const { return m_pieces[size_t(piece)] >> 1; }
    // Where the piece's characters end: before its line end, if it ends a line.
    qsizetype pieceEnd(qsizetype piece) const;
    bool startsLine(qsizetype piece) const { return m_pieces[size_t(piece)] & 1; }
    // The next piece continues the same line: the two are one line cut in two.
    bool continuesInNext(qsizetype piece) const { return piece + 1 < pieceCount() && !startsLine(piece + 1); }
    // The piece that shows the position; a position where a line is cut belongs to the
    // piece after the cut.
    qsizetype pieceAt(qsizetype position) const;
    // The position itself, or the end of its line if it falls inside a line end.
    qsizetype validPosition(qsizetype position) const;

    // Replaces [from, to) with the text.
    void replace(qsizetype from, qsizetype to, QStringView with);

private:
    class IndexParts;

    static qsizetype entry(qsizetype start, bool startsLine) { return (start << 1) | (startsLine ? 1 : 0); }
    // Where the piece after the one starting at `start` starts, or -1 if this is the last.
    // `noLineEndNear`: known to hold no line end within a longest piece from `start`.
    qsizetype nextPieceStart(qsizetype start, bool &startsLine, bool noLineEndNear = false) const;
    // Whether the old index shows no line end within a longest piece (and its line end) from `was`.
    bool noLineEndNear(size_t fromPiece, qsizetype was) const;
    qsizetype cutInLongLine(qsizetype start) const;
    void replaceCharacters(qsizetype from, qsizetype to, QStringView with);
    void replaceMovingHead(qsizetype from, qsizetype to, QStringView with);
    void replaceMovingTail(qsizetype from, qsizetype to, QStringView with);
    void replaceInNewMemory(qsizetype from, qsizetype to, QStringView with);

    QString m_text;
    std::vector<qsizetype> m_pieces; // start << 1 | 1 if the piece starts a line
};

} // namespace toolkit
