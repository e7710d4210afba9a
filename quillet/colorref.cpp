#include <quillet/colorref.h>

#include <QApplication>
#include <QPalette>

namespace quillet {

namespace {

// The Windows system colour indexes (COLOR_*) and the palette roles that play their part here.
QColor systemColor(uint32_t index, const QPalette &p)
{
    switch (index) {
    case 0: return p.color(QPalette::Mid);                          // scroll bar
    case 1: return p.color(QPalette::Window);                       // desktop
    case 2: return p.color(QPalette::Active, QPalette::Highlight);  // active caption
    case 3: return p.color(QPalette::Inactive, QPalette::Highlight); // inactive caption
    case 4: return p.color(QPalette::Window);                       // menu
    case 5: return p.color(QPalette::Base);                         // window
    case 6: return p.color(QPalette::Shadow);                       // window frame
    case 7: return p.color(QPalette::WindowText);                   // menu text
    case 8: return p.color(QPalette::Text);                         // window text
    case 9: return p.color(QPalette::HighlightedText);              // caption text
    case 10:
    case 11: return p.color(QPalette::Window);                      // borders
    case 12: return p.color(QPalette::Dark);                        // application workspace
    case 13: return p.color(QPalette::Highlight);
    case 14: return p.color(QPalette::HighlightedText);
    case 15: return p.color(QPalette::Button);                      // button face
    case 16: return p.color(QPalette::Dark);                        // button shadow
    case 17: return p.color(QPalette::Disabled, QPalette::Text);    // grey text
    case 18: return p.color(QPalette::ButtonText);
    case 19: return p.color(QPalette::Inactive, QPalette::HighlightedText);
    case 20: return p.color(QPalette::Light);                       // button highlight
    case 21: return p.color(QPalette::Shadow);                      // 3D dark shadow
    case 22: return p.color(QPalette::Midlight);                    // 3D light
    case 23: return p.color(QPalette::ToolTipText);
    case 24: return p.color(QPalette::ToolTipBase);
    }
    return p.color(QPalette::Window);
}

} // namespace

QColor toQColor(ColorRef c, const QPalette &palette)
{
    const auto u = uint32_t(c);
    if (isSystemColor(c))
        return systemColor(u & 0xFFu, palette);
    return QColor(int(u & 0xFF), int((u >> 8) & 0xFF), int((u >> 16) & 0xFF));
}

QColor toQColor(ColorRef c)
{
    return toQColor(c, QApplication::palette());
}

ColorRef fromQColor(const QColor &c)
{
    const QColor rgbColor = c.toRgb();
    return rgb(rgbColor.red(), rgbColor.green(), rgbColor.blue());
}

} // namespace quillet
