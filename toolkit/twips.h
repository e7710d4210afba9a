#pragma once

#include <QRect>

namespace toolkit {

// Places and sizes are kept in twips (1/1440 inch). 15 twips make one logical pixel at
// 96 dpi; Qt's high-DPI scaling takes logical pixels on to the device.
constexpr int TwipsPerPixel = 15;

constexpr int twipsToPixels(int twips)
{
    return (twips + (twips >= 0 ? TwipsPerPixel / 2 : -TwipsPerPixel / 2)) / TwipsPerPixel;
}

constexpr int pixelsToTwips(int pixels)
{
    return pixels * TwipsPerPixel;
}

inline QRect twipsToPixels(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

} // namespace toolkit
