#include "toolkit/bandedpaint.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace toolkit {

namespace {

class BandedPainter : public QObject {
public:
    explicit BandedPainter(QWidget *widget) : QObject(widget) { widget->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // While a band is painted, the widget's own paint event runs as usual.
        if (event->type() != QEvent::Paint || m_painting)
            return false;
        paint(static_cast<QWidget *>(watched), static_cast<QPaintEvent *>(event)->region());
        return true;
    }

private:
    // render() paints through the widget's own paint event, which Qt would take for a repaint
    // nested in the one under way and warn of; into the band's image it is none.
    static void renderBand(QWidget *widget, QImage &band, const QRect &rows)
    {
        const bool inPaintEvent = widget->testAttribute(Qt::WA_WState_InPaintEvent);
        widget->setAttribute(Qt::WA_WState_InPaintEvent, false);
        widget->render(&band, QPoint(), QRegion(rows), QWidget::RenderFlags());
        widget->setAttribute(Qt::WA_WState_InPaintEvent, inPaintEvent);
    }

    void paint(QWidget *widget, const QRegion &region)
    {
        m_painting = true;
        const QRect area = region.boundingRect();
        const qreal ratio = widget->devicePixelRatioF();
        QImage band(QSize(area.width(), PaintBandRows) * ratio, QImage::Format_ARGB32_Premultiplied);
        band.setDevicePixelRatio(ratio);
        QPainter painter(widget);
        for (int top = area.top(); top <= area.bottom(); top += PaintBandRows) {
            const QRect rows(area.left(), top, area.width(), std::min(PaintBandRows, area.bottom() + 1 - top));
            if (!region.intersects(rows))
                continue;
            band.fill(Qt::transparent);
            renderBand(widget, band, rows);
            painter.drawImage(rows.topLeft(), band, QRectF(QPointF(0, 0), QSizeF(rows.size()) * ratio));
        }
        m_painting = false;
    }

    bool m_painting = false;
};

} // namespace

void paintInBands(QWidget *widget)
{
    new BandedPainter(widget);
}

} // namespace toolkit
