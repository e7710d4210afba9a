#pragma once

#include <QString>

#include <cstdint>

namespace pages {

// Whole-file text in the system code page (toolkit/fileservices.h): no header, byte-order
// mark, length prefix or terminator. Neither function raises: a failure is the result.
// The sharing they keep is by advisory locks, so only openers that lock too are kept out.

// Replaces the file's contents with the text: 0, or the number of the error that stopped
// the write. The new text goes to a temporary file that is renamed over the old one, so a
// failed write leaves the old file as it was and nothing else behind.
int32_t QuickFileWrite(QString path, const QString &text);

// The file's whole text, or on failure the error's number in decimal. A file of 2 GiB or
// more is the "file too large" error: its length is a 32-bit signed count.
QString QuickFileRead(QString path);

} // namespace pages
