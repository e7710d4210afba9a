#pragma once

#include <QString>

#include <cstdint>

namespace pages {

// Replaces the file's contents with the text in the system code page. 0, or the number of
// the error that stopped the write.
int32_t QuickFileWrite(QString path, const QString &text);

// The file's whole text, read through the system code page; on failure the error's
// number in decimal.
QString QuickFileRead(QString path);

} // namespace pages
