#include "toolkit/picturebox.h"

#include <QFontMetrics>
#include <QPainter>

namespace toolkit {

PictureBox::PictureBox(QWidget *parent) : QFrame(parent), m_font(std::make_shared<FontObject>(font()))
{
    setBorder(true);
}

void PictureBox::setBorder(bool border)
{
    setFrameStyle(border ? (QFrame::Panel | QFrame::Sunken) : QFrame::NoFrame);
    setLineWidth(border ? 2 : 0);
    if (m_autoRedraw)
        resetImage();
}

void PictureBox::setAutoRedraw(bool autoRedraw)
{
    m_autoRedraw = autoRedraw;
    if (autoRedraw)
        resetImage();
    else
        m_image = QImage();
    update();
}

void PictureBox::setBackColor(ColorRef color)
{
    m_backColor = color;
    // As in the classic toolkit, a new background colour clears the persistent image.
    if (m_autoRedraw)
        clear();
    update();
}

void PictureBox::setForeColor(ColorRef color)
{
    m_foreColor = color;
}

void PictureBox::clear()
{
    m_position = QPoint(0, 0);
    if (m_autoRedraw) {
        resetImage();
        m_image.fill(toQColor(m_backColor, palette()));
    }
    update();
}

void PictureBox::printLine(const QString &text)
{
    const QFont f = m_font->font();
    const QFontMetrics metrics(f);
    if (m_autoRedraw) {
        resetImage();
        QPainter painter(&m_image);
        painter.setFont(f);
        painter.setPen(toQColor(m_foreColor, palette()));
        painter.drawText(m_position + QPoint(0, metrics.ascent()), text);
    }
    m_position = QPoint(0, m_position.y() + metrics.height());
    update();
}

void PictureBox::refresh()
{
    repaint();
}

void PictureBox::paintEvent(QPaintEvent *event)
{
    {
        if (m_autoRedraw)
            resetImage();
        QPainter painter(this);
        const QRect inside = contentsRect();
        if (m_image.isNull())
            painter.fillRect(inside, toQColor(m_backColor, palette()));
        else
            painter.drawImage(inside.topLeft(), m_image);
    }
    QFrame::paintEvent(event);
}

void PictureBox::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (m_autoRedraw)
        resetImage();
}

// A hidden box gets its resize event only when it is first shown, so the image follows
// the box's current size whenever it is drawn into, not only on resize events.
void PictureBox::resetImage()
{
    const qreal ratio = devicePixelRatioF();
    const QSize size = (QSizeF(contentsRect().size().expandedTo(QSize(1, 1))) * ratio).toSize();
    if (m_image.size() == size && qFuzzyCompare(m_image.devicePixelRatio(), ratio))
        return;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(toQColor(m_backColor, palette()));
    if (!m_image.isNull()) {
        QPainter painter(&image);
        painter.drawImage(0, 0, m_image);
    }
    m_image = image;
}

} // namespace toolkit
