#pragma once

#include <quillet/export.h>

#include <QColor>

#include <cstdint>

class QPalette;

namespace quillet {

// A colour in Windows COLORREF layout: red in the low byte, then green, then blue.
// A value with the top bit set is a system colour reference whose low byte is the
// system colour index; it is resolved through the palette only when painting or when
// a dialog needs RGB.
using ColorRef = int32_t;

constexpr ColorRef SystemColorFlag = int32_t(0x80000000u);
constexpr ColorRef SystemButtonFace = int32_t(0x8000000Fu);
constexpr ColorRef SystemButtonText = int32_t(0x80000012u);

constexpr bool isSystemColor(ColorRef c)
{
    return (uint32_t(c) & 0x80000000u) != 0;
}

constexpr ColorRef rgb(int red, int green, int blue)
{
    return ColorRef((uint32_t(blue & 0xFF) << 16) | (uint32_t(green & 0xFF) << 8) | uint32_t(red & 0xFF));
}

// The colour a value shows: RGB values as they are, system references through the palette
// (the application's palette when none is given).
QUILLET_EXPORT QColor toQColor(ColorRef c, const QPalette &palette);
QUILLET_EXPORT QColor toQColor(ColorRef c);
QUILLET_EXPORT ColorRef fromQColor(const QColor &c);

} // namespace quillet
