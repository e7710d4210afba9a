#pragma once

#include <QString>

#include <cstdint>

namespace toolkit {

// Text to a 32-bit signed integer: optional blanks around an optional sign and decimal
// digits. Empty text or no number raises TypeMismatch (13); a number outside the 32-bit
// range raises Overflow (6).
int32_t textToInt32(const QString &text);

} // namespace toolkit
