/*
 * Keeps one process-wide table of custom colours, where each read and write passes its index
 * through checkedIndex() first.
 */
#include "quillet/customcolors.h"

#include <quillet/errors.h>

namespace quillet {

namespace {
size_t checkedIndex(int16_t index)
{
    // Tested before the conversion, since -1 as size_t would become a huge array index.
    if (index < 0 || index > 15)
        throw NumberedError(err::CustomColorIndex);
    return size_t(index);
}
} // namespace

CustomColorTable &CustomColorTable::instance()
{
    static CustomColorTable table;
    return table;
}

CustomColorTable::CustomColorTable()
{
    reset();
}

ColorRef CustomColorTable::at(int16_t index) const
{
    return m_colors[checkedIndex(index)];
}

void CustomColorTable::set(int16_t index, ColorRef color)
{
    m_colors[checkedIndex(index)] = color;
}

void CustomColorTable::reset()
{
    m_colors.fill(DefaultColor);
}

} // namespace quillet
