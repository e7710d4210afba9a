#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

namespace imagetesting {

// The ink of an image: the smallest rectangle holding every pixel that is not the background.
inline QRect inkBounds(const QImage &image, QColor background)
{
    const QImage pixels = image.convertToFormat(QImage::Format_ARGB32);
    QRect ink;
    for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
            if (pixels.pixelColor(x, y) != background)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

} // namespace imagetesting
