#pragma once

#include <quillet/colorref.h>

#include <QString>

#include <array>
#include <cstdint>
#include <functional>

namespace pages {

// A custom colour set file holds the component's sixteen custom colours as signed
// decimal values, CR LF between them and none after the last.
constexpr int CustomColourCount = 16;
using CustomColours = std::array<quillet::ColorRef, CustomColourCount>;

// The file's text for the colours at indexes 0 to 15.
QString customColourText(const CustomColours &colours);

// Takes the values of a file's text in order and hands each to store with its index,
// 0 for the first. A value ends at a CR LF; the text after the last CR LF is a value too
// when it is not empty and a CR LF came before it, so a text without any CR LF holds none.
// At most sixteen values are taken; the rest of the text is ignored. A value that is no
// 32-bit number raises its conversion error, after the values before it were stored.
void readCustomColours(const QString &text, const std::function<void(int16_t index, quillet::ColorRef colour)> &store);

} // namespace pages
