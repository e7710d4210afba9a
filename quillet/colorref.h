#pragma once

/// @file
/// Colours in the Windows COLORREF layout.

#include <quillet/export.h>

#include <QColor>

#include <cstdint>

class QPalette;

namespace quillet {

/// A colour in Windows COLORREF layout: red in the low byte, then green, then blue.
/// A value with the top bit set is a system colour reference whose low byte is the
/// system colour index; it is resolved through the palette only when painting or when
/// a dialog needs RGB.
using ColorRef = int32_t;

/// The top bit: the value is a system colour reference.
constexpr ColorRef SystemColorFlag = int32_t(0x80000000u);
/// The system colour of a button's face (COLOR_BTNFACE).
constexpr ColorRef SystemButtonFace = int32_t(0x8000000Fu);
/// The system colour of a button's text (COLOR_BTNTEXT).
constexpr ColorRef SystemButtonText = int32_t(0x80000012u);

/// Whether the value is a system colour reference.
constexpr bool isSystemColor(ColorRef c)
{
    return (uint32_t(c) & 0x80000000u) != 0;
}

/// The COLORREF of a colour, as the Windows RGB macro makes it.
constexpr ColorRef rgb(int red, int green, int blue)
{
    return ColorRef((uint32_t(blue & 0xFF) << 16) | (uint32_t(green & 0xFF) << 8) | uint32_t(red & 0xFF));
}

/// The colour a value shows: RGB values as they are, system references through the palette
/// (the application's palette when none is given).
QUILLET_EXPORT QColor toQColor(ColorRef c, const QPalette &palette);
/// The colour a value shows, system references through the application's palette.
QUILLET_EXPORT QColor toQColor(ColorRef c);
/// The COLORREF of a colour (its RGB; the alpha channel is dropped).
QUILLET_EXPORT ColorRef fromQColor(const QColor &c);

} // namespace quillet
