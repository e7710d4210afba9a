#pragma once

#include "toolkit/multilinetextboxhistory.h"
#include "toolkit/textbuffer.h"
#include "toolkit/textrows.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QDeadlineTimer>

class QMenu;

namespace toolkit {

// A multi-line text box with a vertical scroll bar, its lines wrapped at its width.
// It holds the text as it was set and lays out only the rows in view, so that any text
// shows at once: a file of one long line as fast as one of many short ones. text() gives
// back exactly what setText() put in, with only the user's edits applied: every line end
// stays as it came (CR LF, lone LF, lone CR), and a line end the user types is CR LF, as in
// the classic edit control. Lone surrogates (bytes a file's code set could not decode) show
// as the replacement character and NUL as its control picture; both stay in the text.
class MultiLineTextBox : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit MultiLineTextBox(QWidget *parent = nullptr);

    QString text() const { return m_buffer.text(); }
    void setText(const QString &text);

    qsizetype cursorPosition() const { return m_cursor; }
    void setCursorPosition(qsizetype position);
    // The cursor goes to `position`, the text between it and `anchor` is selected.
    void setSelection(qsizetype anchor, qsizetype position);
    qsizetype selectionStart() const { return std::min(m_anchor, m_cursor); }
    qsizetype selectionEnd() const { return std::max(m_anchor, m_cursor); }
    QString selectedText() const;
    // Replaces [from, to) as the user's edit: it can be undone.
    void replaceText(qsizetype from, qsizetype to, const QString &with);
    // Where the character at the position is shown, in the box's coordinates, and the
    // position nearest a point.
    QRect characterRect(qsizetype position);
    qsizetype positionAt(QPoint point);
    // The context menu of Qt's editors, for the caller to own.
    QMenu *createStandardContextMenu();

public slots:
    void selectAll();
    void copy();
    void cut();
    void paste();
    void undo();
    void redo();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    enum class Move { NextCharacter, PreviousCharacter, NextWord, PreviousWord, NextRow, PreviousRow,
                      NextPage, PreviousPage, RowStart, RowEnd, TextStart, TextEnd };

    bool handleEditingKey(QKeyEvent *event);
    void moveCursor(Move move, bool select);
    qsizetype positionAfter(Move move);
    void type(const QString &typed);
    void erase(bool forward, QTextLayout::CursorMode mode);
    void deleteSelection();
    // The user's edit, recorded for undo, and a change of the text with no record of it.
    void apply(qsizetype from, qsizetype to, const QString &with, bool typed);
    void change(const EditHistory::Edit &edit);
    void replay(const std::optional<EditHistory::Edit> &edit);
    void placeCursor(qsizetype position, bool select);
    // A selection made by the mouse, offered to a middle click elsewhere.
    void selectRange(qsizetype start, qsizetype end);
    void selectionChanged();
    void offerSelection();

    qreal textWidth() const;
    int visibleRowCount();
    void setTop(Row top);
    void scrollRows(int rows);
    void updateScrollRange();
    // The rows shown when the view is scrolled to the end.
    int rowsShownAtTheEnd();
    // The scroll bar counts rows: its value is the number of the top row.
    void syncScrollBar();
    // The top row that shows the given row as the last one in view.
    Row topShowingLast(Row last);
    void ensureCursorVisible();
    // The row shown at a height in the viewport and the height of a row's top, when shown.
    Row rowAtHeight(qreal y, qreal *rowTop = nullptr);
    bool rowTop(Row row, qreal *top);
    void restartBlinking();

    TextBuffer m_buffer;
    TextRows m_rows{m_buffer};
    qsizetype m_cursor = 0;
    qsizetype m_anchor = 0;
    Row m_top;
    Row m_maxTop;
    int m_pageRows = 1;
    qreal m_wantedX = -1; // kept through moves up and down
    EditHistory m_history;
    bool m_typing = false; // the next typed character joins the last edit
    bool m_cursorShown = false;
    bool m_selecting = false;
    int m_wheelAngle = 0;
    QBasicTimer m_blink;
    QBasicTimer m_autoScroll;
    QPoint m_lastMouse;
    // A press near where a double click was, before this runs out, is a triple click.
    QDeadlineTimer m_tripleClick;
    QPoint m_tripleClickPoint;
};

} // namespace toolkit
