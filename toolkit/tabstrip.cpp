/*
 * Places a QTabBar over a pane frame that the strip paints itself, and turns both a change of tab
 * and a click on the selected tab into clicked(). layoutTabs asks the style where the bar and the
 * pane go and keeps the pane in m_pane for paintEvent, so it has to run again whenever the tabs,
 * size, style or font change. Callers number tabs from 1 and QTabBar from 0; checkedIndex converts
 * between them.
 */
#include "toolkit/tabstrip.h"

#include "toolkit/bandedpaint.h"
#include <quillet/errors.h>

#include <QMouseEvent>
#include <QStyleOptionTabWidgetFrame>
#include <QStylePainter>

namespace toolkit {

// QTabBar says nothing when the user clicks the tab that is already selected; the strip
// reports that click too.
class TabStrip::Bar : public QTabBar {
public:
    explicit Bar(TabStrip *strip) : QTabBar(strip), m_strip(strip) {}

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // Read before the base class handles the press, which may select another tab. That case
        // already reports through currentChanged, so counting it here too would raise clicked()
        // twice.
        const int before = currentIndex();
        const bool onSelected = event->button() == Qt::LeftButton && before >= 0
            && tabAt(event->position().toPoint()) == before;
        QTabBar::mousePressEvent(event);
        if (onSelected && currentIndex() == before)
            emit m_strip->clicked();
    }

private:
    TabStrip *m_strip;
};

TabStrip::TabStrip(QWidget *parent) : QWidget(parent), m_tabs(new Bar(this))
{
    // The pane is drawn by the strip itself, as QTabWidget does.
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    setFocusPolicy(Qt::NoFocus);
    setFocusProxy(m_tabs);
    // The index is -1 when no tab is current, which is not a choice of a tab.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0)
            emit clicked();
    });
}

void TabStrip::addTab(const QString &caption, const QString &description)
{
    // Signals stay quiet while the first tab becomes the selected one: nothing was clicked.
    const QSignalBlocker quiet(m_tabs);
    const int index = m_tabs->addTab(caption);
    m_tabs->setTabToolTip(index, description);
    m_tabs->setTabData(index, description);
    layoutTabs();
}

int TabStrip::checkedIndex(int index) const
{
    // With three tabs, 1 to 3 become 0 to 2, while 0 and 4 throw. With no tabs every index throws.
    if (index < 1 || index > count())
        throw quillet::NumberedError(quillet::err::SubscriptOutOfRange);
    return index - 1;
}

QString TabStrip::caption(int index) const
{
    return m_tabs->tabText(checkedIndex(index));
}

QString TabStrip::description(int index) const
{
    return m_tabs->tabData(checkedIndex(index)).toString();
}

void TabStrip::setSelectedIndex(int index)
{
    // QTabBar signals only a real change, so selecting the tab that is already selected raises no
    // clicked().
    m_tabs->setCurrentIndex(checkedIndex(index));
}

void TabStrip::layoutTabs()
{
    QStyleOptionTabWidgetFrame option;
    option.initFrom(this);
    option.shape = m_tabs->shape();
    // The bar is never given more room than the strip has, however many tabs there are.
    option.tabBarSize = m_tabs->sizeHint().boundedTo(size());
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const QRect bar = style()->subElementRect(QStyle::SE_TabWidgetTabBar, &option, this);
    m_pane = style()->subElementRect(QStyle::SE_TabWidgetTabPane, &option, this);
    m_tabs->setGeometry(bar);
    update();
}

void TabStrip::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionTabWidgetFrame option;
    option.initFrom(this);
    option.shape = m_tabs->shape();
    option.tabBarSize = m_tabs->size();
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    option.tabBarRect = m_tabs->geometry();
    // tabRect counts from the bar's corner and the frame is drawn in the strip's coordinates,
    // hence the shift by the bar's position. Without a current tab the rectangle stays null.
    if (m_tabs->currentIndex() >= 0)
        option.selectedTabRect = m_tabs->tabRect(m_tabs->currentIndex()).translated(m_tabs->pos());
    option.rect = m_pane;
    // In bands, so that Qt fills the pane's tall edges on this thread (see toolkit/bandedpaint.h).
    for (int top = 0; top < height(); top += PaintBandRows) {
        // Only the clip moves from band to band. The option keeps the whole pane, so each band
        // shows its part of one frame and no edges appear between bands.
        painter.setClipRect(QRect(0, top, width(), PaintBandRows));
        painter.drawPrimitive(QStyle::PE_FrameTabWidget, option);
    }
}

void TabStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutTabs();
}

bool TabStrip::event(QEvent *event)
{
    // The base class goes first, so that the layout is worked out after the widget has dealt with
    // the change itself. Its result is returned as it is, since laying out again does not consume
    // the event.
    const bool handled = QWidget::event(event);
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::LayoutRequest:
        layoutTabs();
        break;
    default:
        break;
    }
    return handled;
}

} // namespace toolkit
