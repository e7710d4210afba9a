#pragma once

// The four shapes of a 64 MiB text file that the text box benchmarks open: short lines, one
// line with no blanks, a mix of both with every kind of line end, and NUL bytes.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace bench {

constexpr qsizetype ShapeBytes = qsizetype(64) << 20;

struct Shape {
    const char *name;
    QByteArray (*bytes)();
};

inline QByteArray shortLines()
{
    const QByteArray line = "The quick brown fox jumps over the lazy dog, 1234567890 times.\r\n";
    QByteArray bytes;
    bytes.reserve(ShapeBytes);
    while (bytes.size() + line.size() <= ShapeBytes)
        bytes += line;
    return bytes.leftJustified(ShapeBytes, '.');
}

inline QByteArray oneLineWithoutBlanks()
{
    QByteArray bytes(ShapeBytes, Qt::Uninitialized);
    for (qsizetype i = 0; i < ShapeBytes; ++i)
        bytes[i] = "0123456789abcdefghijklmnopqrstuvwxyz,.;:{}[]()"[i % 46];
    return bytes;
}

// Runs of short lines with LF, CR LF and lone CR, between lines of 1 MiB with and without
// blanks, and a little UTF-8.
inline QByteArray mixedLines()
{
    const QByteArray shortRun = QByteArray("caf\xC3\xA9 short line\n").repeated(300) + QByteArray("crlf line\r\n").repeated(300)
        + QByteArray("cr line\r").repeated(300);
    const QByteArray longWords = QByteArray("words in a long line ").repeated((1 << 20) / 21) + "\r\n";
    const QByteArray longBlankFree = QByteArray("minified;").repeated((1 << 20) / 9) + "\n";
    QByteArray bytes;
    bytes.reserve(ShapeBytes);
    for (int i = 0; bytes.size() < ShapeBytes; ++i)
        bytes += shortRun + (i % 2 ? longWords : longBlankFree);
    bytes.truncate(ShapeBytes);
    return bytes;
}

inline QByteArray nulBytes() { return QByteArray(ShapeBytes, '\0'); }

inline const Shape Shapes[] = {
    {"64 MiB of short lines", shortLines},
    {"one line of 64 MiB without blanks", oneLineWithoutBlanks},
    {"a mix of short lines and 1 MiB lines", mixedLines},
    {"64 MiB of NUL bytes", nulBytes},
};

// Writes the shape's bytes to the path; false when it cannot.
inline bool writeShape(const Shape &shape, const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(shape.bytes()) == ShapeBytes;
}

} // namespace bench
