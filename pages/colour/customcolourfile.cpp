/*
 * Writes the custom colours as decimal text and parses such text back, one value at a time.
 */
#include "pages/colour/customcolourfile.h"

#include "toolkit/conversion.h"

namespace pages {

static const QString crLf = QStringLiteral("\r\n");

QString customColourText(const CustomColours &colours)
{
    QString text;
    for (int index = 0; index < CustomColourCount; ++index) {
        if (index > 0)
            text += crLf;
        text += QString::number(colours[size_t(index)]);
    }
    return text;
}

void readCustomColours(const QString &text, const std::function<void(int16_t index, quillet::ColorRef colour)> &store)
{
    int16_t taken = 0;
    qsizetype position = 0;
    while (taken < CustomColourCount) {
        // With "5\r\n7", the first pass finds end 1, stores 5 at index 0 and moves position to 3;
        // the second finds no CR LF, so the 7 is stored after the loop at index 1.
        const qsizetype end = text.indexOf(crLf, position);
        if (end < 0)
            break;
        store(taken, toolkit::textToInt32(text.mid(position, end - position)));
        ++taken;
        position = end + crLf.size();
    }
    // The saved form has no CR LF after its last value.
    if (taken > 0 && taken < CustomColourCount && position < text.size())
        store(taken, toolkit::textToInt32(text.mid(position)));
}

} // namespace pages
