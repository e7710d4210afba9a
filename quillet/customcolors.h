#pragma once

#include <quillet/export.h>
#include <quillet/colorref.h>

#include <array>
#include <cstdint>

namespace quillet {

// The sixteen custom colours of the colour dialog: one table for the whole component,
// shared by every dialog object and outliving them. It starts at the defaults in every
// run; nothing is kept in a settings file.
class QUILLET_PRIVATE_EXPORT CustomColorTable {
public:
    static CustomColorTable &instance();

    // An index outside 0 to 15 raises CustomColorIndex.
    ColorRef at(int16_t index) const;
    void set(int16_t index, ColorRef color);
    void reset();

    static constexpr ColorRef DefaultColor = 0x00FFFFFF; // white, as the Windows dialog starts

private:
    CustomColorTable();
    std::array<ColorRef, 16> m_colors;
};

} // namespace quillet
