/*
 * Presents MultiLineTextBox to screen readers as an editable text of several lines.
 * installTextBoxAccessibility registers a factory with Qt, which calls it when an interface for an
 * object is wanted; the factory answers for the text box and leaves other classes to Qt. The
 * interface keeps no text or cursor of its own: each call goes through box() to the widget, with
 * positions cut down to int on the way out.
 */
#include "toolkit/textboxaccessible.h"

#include "toolkit/multilinetextbox.h"

#include <QAccessibleWidget>

#include <climits>

namespace toolkit {

namespace {

// Offsets on this interface are int: a text beyond that is told as far as it reaches.
int toOffset(qsizetype position) { return int(std::min<qsizetype>(position, INT_MAX)); }

class TextBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface, public QAccessibleEditableTextInterface {
public:
    explicit TextBoxAccessible(MultiLineTextBox *box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        // The casts matter: each base class lies at its own address within the object, and the
        // caller turns the void pointer straight back into the interface it asked for.
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        // Starts from the widget's own state, so that focus, visibility and the like are still
        // reported.
        QAccessible::State state = QAccessibleWidget::state();
        state.editable = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return box()->text();
        return QAccessibleWidget::text(kind);
    }

    void setText(QAccessible::Text kind, const QString &text) override
    {
        // The value is the whole text, so setting it replaces everything from 0 to the end.
        if (kind == QAccessible::Value)
            box()->replaceText(0, box()->text().size(), text);
        else
            QAccessibleWidget::setText(kind, text);
    }

    // QAccessibleTextInterface
    void selection(int index, int *startOffset, int *endOffset) const override
    {
        // The box has at most one selection, number 0. For another index, or when nothing is
        // selected, both offsets are still written, as 0.
        const bool any = index == 0 && box()->selectionStart() < box()->selectionEnd();
        *startOffset = any ? toOffset(box()->selectionStart()) : 0;
        *endOffset = any ? toOffset(box()->selectionEnd()) : 0;
    }
    int selectionCount() const override { return box()->selectionStart() < box()->selectionEnd() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { box()->setSelection(startOffset, endOffset); }
    void removeSelection(int index) override
    {
        // Setting the cursor to where it already stands is meant to leave the text in place and
        // only end the selection.
        if (index == 0)
            box()->setCursorPosition(box()->cursorPosition());
    }
    void setSelection(int index, int startOffset, int endOffset) override
    {
        if (index == 0)
            box()->setSelection(startOffset, endOffset);
    }
    int cursorPosition() const override { return toOffset(box()->cursorPosition()); }
    void setCursorPosition(int position) override { box()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override
    {
        const qsizetype size = box()->text().size();
        // Offsets from outside may lie beyond the text or be reversed, and sliced needs a valid
        // range. In a text of 10, 4 to 20 gives the six characters from 4, and 8 to 3 gives an
        // empty string, because the end is held at or after the start.
        const qsizetype from = std::clamp<qsizetype>(startOffset, 0, size);
        return box()->text().sliced(from, std::clamp<qsizetype>(endOffset, from, size) - from);
    }
    int characterCount() const override { return toOffset(box()->text().size()); }
    QRect characterRect(int offset) const override
    {
        const QRect shown = box()->characterRect(offset);
        // The box answers in its own coordinates and this interface in those of the screen. A null
        // rectangle means the character's row is not in view; it is passed on as null, since
        // mapping it would turn it into a place on the screen.
        return shown.isNull() ? QRect() : QRect(box()->mapToGlobal(shown.topLeft()), shown.size());
    }
    int offsetAtPoint(const QPoint &point) const override { return toOffset(box()->positionAt(box()->mapFromGlobal(point))); }
    void scrollToSubstring(int startIndex, int endIndex) override { box()->setSelection(startIndex, endIndex); }
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return QString();
    }

    // QAccessibleEditableTextInterface
    void deleteText(int startOffset, int endOffset) override { box()->replaceText(startOffset, endOffset, QString()); }
    void insertText(int offset, const QString &text) override { box()->replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString &text) override
    {
        box()->replaceText(startOffset, endOffset, text);
    }

private:
    // The cast holds because the constructor accepts nothing but a MultiLineTextBox.
    MultiLineTextBox *box() const { return static_cast<MultiLineTextBox *>(widget()); }
};

QAccessibleInterface *textBoxAccessible(const QString &className, QObject *object)
{
    // Qt tries an object's class name and then those of its base classes, so a class derived from
    // the box gets this interface too, unless a factory answers for its own name first.
    if (className == QLatin1String(MultiLineTextBox::staticMetaObject.className()))
        return new TextBoxAccessible(static_cast<MultiLineTextBox *>(object));
    // A null answer lets Qt go on to other factories.
    return nullptr;
}

} // namespace

void installTextBoxAccessibility()
{
    // A local static is initialised once, so calling this for every box still installs the factory
    // a single time.
    static const bool installed = [] {
        QAccessible::installFactory(textBoxAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace toolkit
