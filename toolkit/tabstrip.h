#pragma once

#include <QString>
#include <QTabBar>
#include <QWidget>

namespace toolkit {

// A tab strip: a row of tabs over a pane frame, like QTabWidget draws it, but the pages
// are not its children. The window stacks its own page containers over the pane and
// switches them in its click handler, as the classic strip control expects.
class TabStrip : public QWidget {
    Q_OBJECT
public:
    explicit TabStrip(QWidget *parent = nullptr);

    // Appends a tab; the description is stored with it and shown as its tool tip.
    void addTab(const QString &caption, const QString &description);
    int count() const { return m_tabs->count(); }
    // Tabs are numbered from 1; a number outside 1..count raises SubscriptOutOfRange.
    QString caption(int index) const;
    QString description(int index) const;

    // The selected tab, from 1; 0 while there are no tabs.
    int selectedIndex() const { return m_tabs->currentIndex() + 1; }
    // Selecting another tab raises clicked(), as a click on it would.
    void setSelectedIndex(int index);

    QTabBar *tabBar() const { return m_tabs; }

signals:
    // A tab was chosen, by mouse or keyboard, or the selected tab was clicked again.
    // selectedIndex() already names the new tab.
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    class Bar;
    int checkedIndex(int index) const;
    void layoutTabs();

    QTabBar *m_tabs;
    QRect m_pane;
};

} // namespace toolkit
