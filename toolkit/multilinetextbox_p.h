#pragma once

// What the files of MultiLineTextBox share.

#include <QtGlobal>

#include <algorithm>
#include <climits>

namespace toolkit::textbox {

// The blank around the text, as Qt's text editors leave it.
constexpr qreal Margin = 4;

inline int clampedToInt(qsizetype value) { return int(std::min<qsizetype>(value, INT_MAX)); }

} // namespace toolkit::textbox
