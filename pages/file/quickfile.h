#pragma once

#include <QString>

#include <cstdint>

namespace toolkit {
class MessageService;
}

namespace pages {

// Whole-file text in the system code page (toolkit/codeset.h): no header, byte-order
// mark, length prefix or terminator. Any file's bytes come back unchanged from a read and
// a write, and so does a file name's. Neither function raises: a failure is the result.
// The sharing they keep is by advisory locks, so only openers that lock too are kept out.

// Replaces the file's contents with the text: 0, or the number of the error that stopped
// the write. The new text goes to a new file that takes the old one's place, so a failed
// write or a crash leaves the old file as it was and nothing else behind; where that
// would change the file's other names or its owner, it is written over in place
// (toolkit/filereplace.h).
int32_t QuickFileWrite(QString path, const QString &text);

// Shows "prefix" and the error's description in a message box when QuickFileWrite's result
// is a failure; nothing for 0.
void tellFailedWrite(toolkit::MessageService &messages, const QString &prefix, int32_t written);

// The file's whole text, or on failure the error's number in decimal. A file of 2 GiB or
// more is the "file too large" error: its length is a 32-bit signed count.
QString QuickFileRead(QString path);

} // namespace pages
