#include "toolkit/picturebox.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace toolkit {

namespace {

// Qt would call every picture box a client area. One that holds controls is one (a page);
// one that holds none shows a colour or an image and is a picture to a screen reader.
class AccessiblePictureBox : public QAccessibleWidget {
public:
    explicit AccessiblePictureBox(QWidget *box) : QAccessibleWidget(box) {}

    QAccessible::Role role() const override
    {
        const bool holdsControls = widget()->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        return holdsControls ? QAccessible::Client : QAccessible::Graphic;
    }
};

QAccessibleInterface *accessiblePictureBox(const QString &className, QObject *object)
{
    if (className == QLatin1String("toolkit::PictureBox") && object->isWidgetType())
        return new AccessiblePictureBox(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

PictureBox::PictureBox(QWidget *parent) : QFrame(parent), m_font(std::make_shared<quillet::FontObject>(font()))
{
    static const bool factoryInstalled = (QAccessible::installFactory(accessiblePictureBox), true);
    Q_UNUSED(factoryInstalled);
    // A tab stop like any control, a page too, but it draws no focus mark. A click takes the
    // focus only on the box itself (mousePressEvent): Qt would hand a click on a label, which
    // never takes the focus, to the box under it.
    setFocusPolicy(Qt::TabFocus);
    setBorder(true);
}

void PictureBox::mousePressEvent(QMouseEvent *event)
{
    if (!childAt(event->position().toPoint()))
        setFocus(Qt::MouseFocusReason);
    QFrame::mousePressEvent(event);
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

void PictureBox::setBackColor(quillet::ColorRef color)
{
    m_backColor = color;
    // As in the classic toolkit, a new background colour clears the persistent image.
    if (m_autoRedraw)
        clear();
    update();
}

void PictureBox::setForeColor(quillet::ColorRef color)
{
    m_foreColor = color;
}

void PictureBox::clear()
{
    m_position = QPoint(0, 0);
    if (m_autoRedraw) {
        resetImage();
        m_image.fill(quillet::toQColor(m_backColor, palette()));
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
        painter.setPen(quillet::toQColor(m_foreColor, palette()));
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
            painter.fillRect(inside, quillet::toQColor(m_backColor, palette()));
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
    image.fill(quillet::toQColor(m_backColor, palette()));
    if (!m_image.isNull()) {
        QPainter painter(&image);
        painter.drawImage(0, 0, m_image);
    }
    m_image = image;
}

} // namespace toolkit
