/*
 * Drives the multi-line text box with simulated keys, mouse, wheel and accessibility calls, then
 * checks its text, selection, scroll position or pixels. Two fixtures carry most tests: one shows
 * the box alone, the other puts it beside a QPlainTextEdit of the same size, whose behaviour at
 * run time is the expected result. A test waits for the window, sets the text, acts, then
 * compares. Positions count UTF-16 units of the text as set, so a CR LF takes two, and the box's
 * geometry calls use the box's own coordinates, which helpers shift to the viewport's.
 */
#include "toolkit/textbox.h"

#include <QAccessible>
#include <QClipboard>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QTranslator>
#include <QtTest>

using toolkit::MultiLineTextBox;

namespace {

// Holds all three kinds of line end in 12 characters: CR LF at 2 and 3, LF at 6, CR at 9. The
// lines therefore start at 0, 4, 7 and 10, which the cursor positions in the tests rely on.
const QString Mixed = QStringLiteral("l1\r\nl2\nl3\rl4");

// Presses each key as the user would: one character types itself, anything else is a key
// sequence such as "Ctrl+End".
void press(QWidget *box, const QStringList &keys)
{
    for (const QString &key : keys) {
        // The length alone decides, so a one-character entry is typed as text, with its case kept,
        // while names such as "Return" go through QKeySequence. Only the first combination of a
        // sequence is pressed.
        if (key.size() == 1) {
            QTest::keyClicks(box, key);
            continue;
        }
        const QKeyCombination combination = QKeySequence(key)[0];
        QTest::keyClick(box, combination.key(), combination.keyboardModifiers());
    }
}

// A box shown in a window of its own, the size it is given.
struct ShownBox {
    // The window must stay declared before the box, which is built with it as parent. The window
    // then deletes the box, so the pointer needs no delete of its own.
    QWidget window;
    MultiLineTextBox *box = new MultiLineTextBox(&window);

    explicit ShownBox(QSize size = QSize(240, 160))
    {
        box->setGeometry(QRect(QPoint(0, 0), size));
        window.resize(size);
        window.show();
        box->setFocus();
    }
    bool ready() { return QTest::qWaitForWindowExposed(&window); }
    // Turns a text position into a point for mouse events on the viewport. One pixel right of the
    // character's left edge lies in its left half, so a click there puts the cursor before the
    // character, not after it.
    QPoint inViewport(qsizetype position) const
    {
        const QRect character = box->characterRect(position);
        return QPoint(character.left() + 1, character.center().y()) - box->viewport()->pos();
    }
    // The position at the left edge of the topmost visible row. Six pixels down is past the top
    // margin and still inside that row, so the result grows as the view scrolls down.
    qsizetype firstShown() const { return box->positionAt(box->viewport()->pos() + QPoint(0, 6)); }
};

// The box and Qt's plain text editor set up as it, one above the other and the same size,
// with a line edit that holds the focus so that neither draws a cursor. The editor is given
// the same lines with LF ends.
struct BesideQtsEditor {
    QWidget window;
    MultiLineTextBox *box = new MultiLineTextBox(&window);
    QPlainTextEdit *editor = new QPlainTextEdit(&window);
    QLineEdit *focus = new QLineEdit(&window);

    explicit BesideQtsEditor(QSize size)
    {
        // Leaves room for two areas of the given size and a strip of 20 pixels for the line edit:
        // a size of 300 by 100 makes a window of 300 by 220.
        window.resize(size.width(), 2 * size.height() + 20);
        box->setGeometry(QRect(QPoint(0, 0), size));
        editor->setGeometry(QRect(QPoint(0, size.height()), size));
        focus->setGeometry(0, 2 * size.height(), size.width(), 20);
        // A bar that came and went with the text's length would change the viewport's width, and
        // with it where the rows wrap.
        editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        window.show();
    }
    // Call this before comparing pictures: it moves the focus to the line edit as well as waiting
    // for the window.
    bool ready()
    {
        focus->setFocus();
        return QTest::qWaitForWindowExposed(&window);
    }
    void setText(const QString &text)
    {
        box->setText(text);
        // CR LF must be replaced first. Taking lone CRs first would turn every CR LF into two LFs
        // and give the editor an extra empty line. Where the text has CR LF, positions in the
        // editor fall behind those in the box by one for each.
        editor->setPlainText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n'));
        // Lets posted layout and scroll range updates run before a test reads either widget.
        QCoreApplication::processEvents();
    }
};

// Where a part of a scroll bar (an arrow, the trough, the slider) is shown.
QRect partOf(QScrollBar *bar, QStyle::SubControl part)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.subControls = QStyle::SC_All;
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, bar);
}

// A click on a part of the scroll bar, or a drag of its slider by `drag` pixels down.
void operate(QScrollBar *bar, QStyle::SubControl part, int drag)
{
    // Taken before the press, because the slider moves away from this point during the drag.
    const QPoint at = partOf(bar, part).center();
    if (part != QStyle::SC_ScrollBarSlider) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, at);
        return;
    }
    QTest::mousePress(bar, Qt::LeftButton, {}, at);
    // The drag goes in two moves, both measured from the point of the press: 40 pixels gives
    // offsets 20 and 40, and -25 gives -12 and -25, as the division drops the fraction.
    QTest::mouseMove(bar, at + QPoint(0, drag / 2));
    QTest::mouseMove(bar, at + QPoint(0, drag));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, at + QPoint(0, drag));
}

// The entries of the context menu a right click on the widget's viewport opens, each as
// "name: caption (enabled)", and "-" for a separator.
QStringList contextMenuOf(QAbstractScrollArea *widget)
{
    QStringList entries;
    // Queued before the event is sent, because a menu run with its own event loop keeps sendEvent
    // from returning until it closes. The timer fires inside that loop, or in the wait below if
    // the menu opens without blocking. It writes to a local by reference, so it has to run before
    // this function ends.
    QTimer::singleShot(0, [&entries] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (const QAction *action : menu->actions()) {
            entries << (action->isSeparator() ? QStringLiteral("-")
                                              : QStringLiteral("%1: %2 (%3)").arg(action->objectName(), action->text(),
                                                                                 action->isEnabled() ? "enabled" : "disabled"));
        }
        // Closing the menu ends its event loop, if it has one, and leaves no popup open for the
        // next call to find.
        menu->close();
    });
    QWidget *view = widget->viewport();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(10, 10), view->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(view, &click);
    // The wait handles events for up to two seconds. With no popup the list stays empty and gets a
    // text of its own, so that the caller's comparison shows what happened.
    if (!QTest::qWaitFor([&entries] { return !entries.isEmpty(); }, 2000))
        entries << QStringLiteral("no menu");
    return entries;
}

// Every line ends in CR LF, the last one too, so the text finishes with an empty line.
QString linesOf(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("line %1\r\n").arg(i);
    return text;
}

// Adds whole six-character words until the size is reached, so the result can be up to five
// characters longer than asked: 2391 gives 2394. It always ends in a blank.
QString wordsOf(qsizetype size)
{
    QString text;
    for (int i = 0; text.size() < size; ++i)
        text += QStringLiteral("word%1 ").arg(i % 10);
    return text;
}

} // namespace

class MultiLineTextBoxTest : public QObject {
    Q_OBJECT
private slots:
    // Only what the keys typed or erased changes; every other character, line ends included,
    // stays as it was set. A typed line end is CR LF; a line end is erased whole.
    void editChangesOnlyWhatIsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("expected");
        // One character to the user but two UTF-16 units, so after "a" the end of the text is
        // position 3, and Backspace there has to remove two units.
        const QString smile = QString::fromUcs4(U"\U0001F600");
        const QStringList atEndX{"Ctrl+End", "x"};

        QTest::newRow("mixed line ends, a letter at the end") << Mixed << 0 << QStringList{"Ctrl+End", "Z"}
                                                                << QStringLiteral("l1\r\nl2\nl3\rl4Z");
        // Position 6 is just before the lone LF, so the letter lands at the end of the second line
        // and the LF after it must not become CR LF.
        QTest::newRow("a letter on a lone-LF line") << Mixed << 6 << QStringList{"x"} << QStringLiteral("l1\r\nl2x\nl3\rl4");
        // The new line end goes in before the existing LF, which gives CR LF followed by LF: the
        // box doesn't copy the style of the line ends around it.
        QTest::newRow("Enter types CR LF among LF") << QStringLiteral("a\nb") << 1 << QStringList{"Return"}
                                                    << QStringLiteral("a\r\n\nb");
        QTest::newRow("keypad Enter types CR LF") << QStringLiteral("ab") << 1 << QStringList{"Enter"}
                                                  << QStringLiteral("a\r\nb");
        // Position 4 is just after the CR LF at 2 and 3. Erasing a single unit would leave a stray
        // CR.
        QTest::newRow("Backspace erases a CR LF whole") << QStringLiteral("ab\r\ncd") << 4 << QStringList{"Backspace"}
                                                        << QStringLiteral("abcd");
        QTest::newRow("Backspace erases a lone CR") << QStringLiteral("ab\rcd") << 3 << QStringList{"Backspace"}
                                                    << QStringLiteral("abcd");
        QTest::newRow("Delete erases a CR LF whole") << QStringLiteral("ab\r\ncd") << 2 << QStringList{"Delete"}
                                                     << QStringLiteral("abcd");
        // The typed letter shows where the cursor went: from 2 it has to land on 4. Stopping at 3
        // would put the x between CR and LF.
        QTest::newRow("Right steps over a CR LF") << QStringLiteral("ab\r\ncd") << 2 << QStringList{"Right", "x"}
                                                  << QStringLiteral("ab\r\nxcd");
        QTest::newRow("Left steps back over a lone LF") << QStringLiteral("ab\ncd") << 3 << QStringList{"Left", "x"}
                                                        << QStringLiteral("abx\ncd");
        QTest::newRow("Backspace erases a surrogate pair whole") << QStringLiteral("a") + smile << 3
                                                                 << QStringList{"Backspace"} << QStringLiteral("a");
        // Column 1 of the first line is position 1; the second line starts at 4, so the cursor
        // goes to 5, between d and e.
        QTest::newRow("Down keeps the column") << QStringLiteral("abc\ndef") << 1 << QStringList{"Down", "x"}
                                               << QStringLiteral("abc\ndxef");
        QTest::newRow("Home goes to the row's start") << QStringLiteral("ab\r\ncd") << 6 << QStringList{"Home", "x"}
                                                      << QStringLiteral("ab\r\nxcd");
        QTest::newRow("Ctrl+Home goes to the start") << Mixed << 9 << QStringList{"Ctrl+Home", "x"} << "x" + Mixed;
        // The plain letter pressed afterwards proves that the box still takes keys, so the missing
        // character is due to the modifier.
        QTest::newRow("Alt with a letter types nothing") << QStringLiteral("ab") << 2 << QStringList{"Alt+C", "d"}
                                                         << QStringLiteral("abd");
        QTest::newRow("a control character types nothing") << QStringLiteral("ab") << 2 << QStringList{"Ctrl+B", "d"}
                                                           << QStringLiteral("abd");
        QTest::newRow("CR LF line ends") << QStringLiteral("one\r\ntwo\r\n") << 0 << atEndX << QStringLiteral("one\r\ntwo\r\nx");
        QTest::newRow("LF line ends") << QStringLiteral("one\ntwo\n") << 0 << atEndX << QStringLiteral("one\ntwo\nx");
        // QPlainTextEdit's toPlainText() gives a no-break space back as an ordinary blank, and a
        // line separator, as in the next row, as LF. The box has to keep both.
        QTest::newRow("no-break space") << QStringLiteral("a\u00A0b") << 0 << atEndX << QStringLiteral("a\u00A0bx");
        QTest::newRow("line separator") << QStringLiteral("a\u2028b") << 0 << atEndX << QStringLiteral("a\u2028bx");
        QTest::newRow("tab and code 0") << QStringLiteral("a\tb") + QChar(0) + u'c' << 0 << atEndX
                                        << QStringLiteral("a\tb") + QChar(0) + QStringLiteral("cx");
        // A low surrogate with no high one before it is not valid UTF-16, yet it must come through
        // the edit as the same unit.
        QTest::newRow("an undecoded byte") << QStringLiteral("caf") + QChar(0xDCE9) << 0 << atEndX
                                           << QStringLiteral("caf") + QChar(0xDCE9) + u'x';
    }
    void editChangesOnlyWhatIsTyped()
    {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(QStringList, keys);
        QFETCH(QString, expected);
        ShownBox shown;
        QVERIFY(shown.ready());
        shown.box->setText(text);
        // Compared before any key is pressed, so a text altered by setText fails here and is not
        // blamed on the keys.
        QCOMPARE(shown.box->text(), text);
        shown.box->setCursorPosition(cursor);
        press(shown.box, keys);
        QCOMPARE(shown.box->text(), expected);
    }

    void selectCopyAndPaste_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("cursor");
        QTest::addColumn<QStringList>("selecting");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("then");
        QTest::addColumn<QString>("expected");

        QTest::newRow("all, copied and pasted at the end, line ends as they are")
            << Mixed << 0 << QStringList{"Ctrl+A"} << Mixed << QStringList{"Ctrl+C", "Ctrl+End", "Ctrl+V"} << Mixed + Mixed;
        // The first step goes from 1 to 2 over b, the second from 2 to 4 over CR LF. The cut
        // leaves "acd" with the cursor at 1, End moves it to 3, and the paste adds the three units
        // there.
        QTest::newRow("Shift+Right takes a CR LF in one step; cut and pasted")
            << QStringLiteral("ab\r\ncd") << 1 << QStringList{"Shift+Right", "Shift+Right"} << QStringLiteral("b\r\n")
            << QStringList{"Ctrl+X", "End", "Ctrl+V"} << QStringLiteral("acdb\r\n");
        QTest::newRow("Shift+Down to the same column below")
            << QStringLiteral("ab\ncd\nef") << 1 << QStringList{"Shift+Down"} << QStringLiteral("b\nc")
            << QStringList{"Ctrl+C", "Ctrl+End", "Ctrl+V"} << QStringLiteral("ab\ncd\nefb\nc");
        // The selection stops before the CR, so typing over it replaces one letter and the two
        // lines stay apart.
        QTest::newRow("Shift+End to the end of the line, then typed over")
            << QStringLiteral("ab\rcd") << 1 << QStringList{"Shift+End"} << QStringLiteral("b") << QStringList{"X"}
            << QStringLiteral("aX\rcd");
        QTest::newRow("Shift+Ctrl+End, then erased") << Mixed << 5 << QStringList{"Shift+Ctrl+End"} << Mixed.sliced(5)
                                                     << QStringList{"Backspace"} << Mixed.first(5);
        // X and Y typed in a row form one undo step. The first undo gives "abc", redo "abcXY" and
        // the last undo "abc" again; with a step per letter the row would end in "abcX".
        QTest::newRow("typing undone at once, then done again")
            << QStringLiteral("abc") << 3 << QStringList{} << QString() << QStringList{"X", "Y", "Ctrl+Z", "Ctrl+Shift+Z", "Ctrl+Z"}
            << QStringLiteral("abc");
        QTest::newRow("a cut undone") << Mixed << 0 << QStringList{"Ctrl+A"} << Mixed << QStringList{"Ctrl+X", "Ctrl+Z"}
                                      << Mixed;
    }
    void selectCopyAndPaste()
    {
        QFETCH(QString, text);
        QFETCH(int, cursor);
        QFETCH(QStringList, selecting);
        QFETCH(QString, selected);
        QFETCH(QStringList, then);
        QFETCH(QString, expected);
        // The clipboard outlives a row, so text left by an earlier one could make a failed copy or
        // cut look right.
        QGuiApplication::clipboard()->clear();
        ShownBox shown;
        QVERIFY(shown.ready());
        shown.box->setText(text);
        shown.box->setCursorPosition(cursor);
        press(shown.box, selecting);
        QCOMPARE(shown.box->selectedText(), selected);
        press(shown.box, then);
        QCOMPARE(shown.box->text(), expected);
    }

    void mouseSelects()
    {
        ShownBox shown;
        QVERIFY(shown.ready());
        shown.box->setText(QStringLiteral("first line\r\nsecond line"));
        QWidget *view = shown.box->viewport();
        QTest::mouseClick(view, Qt::LeftButton, {}, shown.inViewport(3));
        QCOMPARE(shown.box->cursorPosition(), 3);
        QTest::mousePress(view, Qt::LeftButton, {}, shown.inViewport(2));
        // The first line fills 0 to 9, its CR LF 10 and 11, and the second line starts at 12.
        // Dragging from 2 to 15 thus takes eight letters, the line end and "sec".
        QTest::mouseMove(view, shown.inViewport(15));
        QTest::mouseRelease(view, Qt::LeftButton, {}, shown.inViewport(15));
        QCOMPARE(shown.box->selectedText(), QStringLiteral("rst line\r\nsec"));
        // Shift keeps the drag's starting point, 2, and moves only the other end, from 15 to 18.
        QTest::mouseClick(view, Qt::LeftButton, Qt::ShiftModifier, shown.inViewport(18));
        QCOMPARE(shown.box->selectedText(), QStringLiteral("rst line\r\nsecond"));
        QTest::mouseDClick(view, Qt::LeftButton, {}, shown.inViewport(14));
        QCOMPARE(shown.box->selectedText(), QStringLiteral("second"));
    }

    // The undo history holds at most about the text's size plus a fixed allowance: the oldest
    // steps go first, and the steps kept undo and redo exactly.
    void undoHistoryIsBounded()
    {
        const qsizetype size = qsizetype(1) << 20;
        // Neighbouring steps use different letters, so an undo that does something always changes
        // the text. The loop below depends on that to notice the end of the history.
        const auto textOf = [size](int step) { return QString(size, QChar(u'a' + step % 26)); };
        MultiLineTextBox box;
        box.setText(textOf(0));
        // Each step replaces the whole text: it holds twice the text.
        const int steps = 40;
        // The box is never shown here: the history works without a window or a layout.
        for (int step = 1; step <= steps; ++step)
            box.replaceText(0, box.text().size(), textOf(step));
        int undone = 0;
        for (QString before = box.text();; before = box.text()) {
            box.undo();
            // An undo with no step left changes nothing, which is the only sign of the end that
            // the loop uses. Until then the text after n undos must be that of step 40 - n.
            if (box.text() == before)
                break;
            ++undone;
            QCOMPARE(box.text(), textOf(steps - undone));
        }
        // A step keeps the text removed and the text put in, 1 Mi characters of two bytes each,
        // which makes 4 MiB. Forty such steps come to 160 MiB.
        const qsizetype stepBytes = 2 * size * qsizetype(sizeof(QChar));
        const qsizetype bound = size * qsizetype(sizeof(QChar)) + toolkit::EditHistory::Allowance;
        QVERIFY2(undone * stepBytes <= bound, qPrintable(QString::number(undone)));
        // The other side of the bound: one more step would not have fitted, so the history drops
        // no step sooner than it must.
        QVERIFY2((undone + 1) * stepBytes > bound, qPrintable(QString::number(undone)));
        for (int step = 0; step < undone; ++step)
            box.redo();
        QCOMPARE(box.text(), textOf(steps));
    }

    // The context menu is Qt's editors' own, in the user's language: under a German
    // translation of Qt, entry for entry the same as the plain text editor's.
    void contextMenuIsQtsEditorsInTheUsersLanguage()
    {
        QTranslator german;
        QVERIFY(german.load(QLocale(QLocale::German, QLocale::Germany), QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
        QCoreApplication::installTranslator(&german);
        // A failed check returns from the test early, and the guard still takes the translator
        // out, so later tests don't run in German. It is declared after the translator and
        // therefore runs before the translator is destroyed.
        const auto removed = qScopeGuard([&german] { QCoreApplication::removeTranslator(&german); });
        // Whether Paste is enabled depends on the clipboard, so both menus are opened with the
        // same text on it.
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        BesideQtsEditor both(QSize(300, 100));
        QVERIFY(both.ready());
        both.setText(QStringLiteral("alpha beta"));
        QCOMPARE(contextMenuOf(both.box), contextMenuOf(both.editor));

        // With a step to undo and a selection.
        both.box->setCursorPosition(10);
        // Typed at the end, position 10, this makes the text 11 long, so the selection from 6 to
        // 11 covers "betax". The editor is brought to the same state below.
        QTest::keyClick(both.box, Qt::Key_X);
        both.box->setSelection(6, 11);
        both.editor->moveCursor(QTextCursor::End);
        QTest::keyClick(both.editor, Qt::Key_X);
        QTextCursor selection = both.editor->textCursor();
        // The first call moves the cursor and its anchor to 6, and the second moves the cursor
        // alone, which leaves 6 to 11 selected.
        selection.setPosition(6);
        selection.setPosition(11, QTextCursor::KeepAnchor);
        both.editor->setTextCursor(selection);
        const QStringList entries = contextMenuOf(both.box);
        QCOMPARE(entries, contextMenuOf(both.editor));
        // Two equal lists could both be in English, or both report that no menu came. The German
        // caption for Undo rules that out.
        QVERIFY2(entries.first().contains(QStringLiteral("&Rückgängig")), qPrintable(entries.join(u'|')));
        QVERIFY(entries.first().endsWith(QStringLiteral("(enabled)")));
    }

    // A double click selects a word as the plain text editor does, and a third click the
    // line with its line end.
    void clicksSelectAsQtsEditorDoes_data()
    {
        // The position is that of the character clicked. Which half is hit matters because the
        // nearest cursor position differs: the right half of the letter at 4 is nearest to 5,
        // already the end of "alpha".
        QTest::addColumn<int>("at");
        QTest::addColumn<bool>("rightHalf");
        QTest::addColumn<int>("clicks");
        // alpha beta, gamma--delta  x.y|second line
        QTest::newRow("the right half of a word's last letter") << 4 << true << 2;
        QTest::newRow("the left half of a word's first letter") << 6 << false << 2;
        QTest::newRow("inside a word") << 13 << false << 2;
        QTest::newRow("a blank between words") << 5 << true << 2;
        QTest::newRow("the right half of a letter before a comma") << 9 << true << 2;
        QTest::newRow("a comma") << 10 << false << 2;
        QTest::newRow("dashes") << 18 << false << 2;
        QTest::newRow("two blanks") << 24 << true << 2;
        QTest::newRow("the end of a line") << 28 << true << 2;
        QTest::newRow("a line, three clicks") << 8 << false << 3;
        QTest::newRow("the last line, three clicks") << 33 << false << 3;
    }
    void clicksSelectAsQtsEditorDoes()
    {
        QFETCH(int, at);
        QFETCH(bool, rightHalf);
        QFETCH(int, clicks);
        BesideQtsEditor both(QSize(300, 100));
        QVERIFY(both.ready());
        both.setText(QStringLiteral("alpha beta, gamma--delta  x.y\nsecond line"));
        const QRect character = both.box->characterRect(at).translated(-both.box->viewport()->pos());
        // Stays one or two pixels inside the character. The same point serves both viewports,
        // since they have the same size and lay the text out alike.
        const QPoint point(rightHalf ? character.right() - 1 : character.left() + 1, character.center().y());
        for (QWidget *view : {both.box->viewport(), both.editor->viewport()}) {
            QTest::mouseDClick(view, Qt::LeftButton, {}, point);
            // Follows the double click at once and at the same point, so that it counts as the
            // third click of a series and not as a new single click.
            if (clicks == 3)
                QTest::mouseClick(view, Qt::LeftButton, {}, point);
        }
        const QString selected = both.box->selectedText();
        // QTextCursor gives a paragraph break as U+2029, so it is turned back into the LF that the
        // text was set with. The check after this one keeps two empty selections from passing as a
        // match.
        QCOMPARE(selected, both.editor->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n'));
        QVERIFY(!selected.isEmpty());
    }

    // The text comes back as it was set, however long its lines and whatever it holds.
    void textSurvives_data()
    {
        QTest::addColumn<QString>("text");
        const qsizetype piece = toolkit::TextBuffer::MaxPieceLength;
        // Two units short of a full piece, so the six odd units added next lie on both sides of
        // the greatest length a piece can have. Their order keeps the surrogates alone: no low one
        // directly follows a high one.
        QString odd = QString(piece - 2, u'x');
        for (const char16_t c : {char16_t(0xDC80), char16_t(0), char16_t(0xDCFF), char16_t(0xD800), char16_t(u'\r'), char16_t(0)})
            odd += QChar(c);
        QTest::newRow("5 MiB in one line without blanks") << QString(5 << 20, u'7');
        QTest::newRow("2 MiB of words in one line") << wordsOf(2 << 20);
        QTest::newRow("lone surrogates and NUL where a line is cut") << odd + odd;
        // Seven characters that make five line ends: CR LF, LF, CR, CR LF and CR. Pairing them
        // differently would change the count.
        QTest::newRow("only line ends") << QStringLiteral("\r\n\n\r\r\n\r");
    }
    void textSurvives()
    {
        QFETCH(QString, text);
        ShownBox shown;
        QVERIFY(shown.ready());
        shown.box->setText(text);
        QCOMPARE(shown.box->text(), text);
        press(shown.box, {"Ctrl+End", "Z"});
        // A valid rectangle means that the cursor's place is laid out and in view, even at the end
        // of a line millions of characters long.
        QVERIFY(shown.box->characterRect(shown.box->cursorPosition()).isValid());
        QCOMPARE(shown.box->text(), text + u'Z');
        // Delete at the start is a step apart from the typed Z, so a single undo brings back what
        // was deleted and leaves the Z.
        press(shown.box, {"Ctrl+Home", "Delete", "Ctrl+Z"});
        QCOMPARE(shown.box->text(), text + u'Z');
    }

    // A lone surrogate shows as the replacement character and NUL as its control picture,
    // though the text keeps them.
    void oddCharactersShowAsTheirPictures_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("looksLike");
        QTest::newRow("undecoded byte") << QStringLiteral("caf") + QChar(0xDCE9) << QStringLiteral("caf\uFFFD");
        QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + u'b' << QStringLiteral("a\u2400b");
    }
    void oddCharactersShowAsTheirPictures()
    {
        QFETCH(QString, text);
        QFETCH(QString, looksLike);
        ShownBox shown;
        QVERIFY(shown.ready());
        shown.window.setFocus(); // no cursor in the pictures
        // All pictures come from one box, so only the text can make them differ.
        const auto picture = [&](const QString &shownText) {
            shown.box->setText(shownText);
            return shown.box->viewport()->grab().toImage();
        };
        const QImage empty = picture(QString());
        const QImage odd = picture(text);
        // Has to come before the next picture, which sets another text.
        QCOMPARE(shown.box->text(), text);
        QCOMPARE(odd, picture(looksLike));
        QVERIFY(odd != picture(QString(looksLike).remove(QChar(0xFFFD)).remove(QChar(0x2400))));
        QVERIFY(odd != empty);
    }

    // The box draws its text as Qt's own plain text editor does, to the pixel: the same
    // margins, rows, wrapping and tabs. The editor is given the same lines with LF ends.
    void looksLikeQtsEditor_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("lines, one wrapped at a blank")
            << QStringLiteral("first line\r\nsecond line with more words than fit on one row of the box\nthird\rfourth");
        QTest::newRow("a tab") << QStringLiteral("name\tvalue\r\n\tindented");
        // With no blank inside the first 90 letters, the row has to break in the middle of the
        // word.
        QTest::newRow("a word wider than the box") << QString(90, u'w') + QStringLiteral(" end");
        QTest::newRow("an empty line last") << QStringLiteral("one\r\n\r\n");
    }
    void looksLikeQtsEditor()
    {
        QFETCH(QString, text);
        BesideQtsEditor both(QSize(300, 100));
        QVERIFY(both.ready());
        both.setText(text);
        const QImage drawn = both.box->viewport()->grab().toImage();
        // An image of the background alone. Two widgets that both drew nothing would be equal, so
        // the box's picture is first shown to differ from this.
        QImage blank(drawn.size(), drawn.format());
        blank.fill(both.box->palette().base().color());
        QVERIFY(drawn != blank);
        QCOMPARE(drawn, both.editor->viewport()->grab().toImage());
    }

    // The scroll bar counts rows as the editor's does: the same range and page step, and its
    // arrows, trough and slider take the view to the same row, whatever shape the text has.
    void scrollBarCountsRowsAsQtsEditorDoes_data()
    {
        QTest::addColumn<QString>("text");
        QString lines;
        for (int i = 0; i < 60; ++i)
            lines += i == 20 ? wordsOf(900) + u'\n' : QStringLiteral("line %1\n").arg(i);
        QTest::newRow("one line of words") << wordsOf(2391);
        QTest::newRow("short lines, one wrapped to many rows") << lines;
        QTest::newRow("one line without blanks") << QString(3000, u'w');
    }
    void scrollBarCountsRowsAsQtsEditorDoes()
    {
        QFETCH(QString, text);
        // The Contents box's size in the window.
        BesideQtsEditor both(QSize(437, 293));
        QVERIFY(both.ready());
        both.setText(text);
        QScrollBar *ours = both.box->verticalScrollBar();
        QScrollBar *qts = both.editor->verticalScrollBar();
        // Puts value, range, page step and first visible position into one string, so a mismatch
        // shows them all. Pending events run first, so that a scroll has taken effect before the
        // position is read.
        const auto state = [](QScrollBar *bar, qsizetype firstShown) {
            QCoreApplication::processEvents();
            return QStringLiteral("at %1 of 0..%2, page %3, showing from %4")
                .arg(bar->value())
                .arg(bar->maximum())
                .arg(bar->pageStep())
                .arg(firstShown);
        };
        const auto ourState = [&] { return state(ours, both.box->positionAt(both.box->viewport()->pos() + QPoint(0, 6))); };
        // The editor takes the point in its viewport's coordinates, while the box needs the
        // viewport's offset added. The texts here have only LF ends, so the two positions can be
        // compared directly.
        const auto qtsState = [&] { return state(qts, both.editor->cursorForPosition(QPoint(0, 6)).position()); };
        // Makes sure there is something to scroll; otherwise the steps below could pass without
        // moving anything.
        QVERIFY2(qts->maximum() > 3, qPrintable(qtsState()));
        QCOMPARE(ourState(), qtsState());
        // The number is the slider's drag in pixels and is ignored for the other parts. The steps
        // build on each other: each starts from where the one before left both views.
        const std::pair<QStyle::SubControl, int> steps[] = {
            {QStyle::SC_ScrollBarAddLine, 0}, {QStyle::SC_ScrollBarAddLine, 0}, {QStyle::SC_ScrollBarAddPage, 0},
            {QStyle::SC_ScrollBarSubLine, 0}, {QStyle::SC_ScrollBarSubPage, 0}, {QStyle::SC_ScrollBarSlider, 40},
            {QStyle::SC_ScrollBarAddPage, 0}, {QStyle::SC_ScrollBarAddPage, 0}, {QStyle::SC_ScrollBarAddLine, 0},
            {QStyle::SC_ScrollBarSlider, -25},
        };
        for (const auto &[part, drag] : steps) {
            operate(qts, part, drag);
            operate(ours, part, drag);
            QCOMPARE(ourState(), qtsState());
        }
    }

    // Lines wrap at the box's width, at a blank where there is one.
    void wrapsAtTheWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("atBlanks");
        QTest::newRow("words") << wordsOf(600) << true;
        QTest::newRow("no blanks") << QString(600, u'w') << false;
    }
    void wrapsAtTheWidth()
    {
        QFETCH(QString, text);
        QFETCH(bool, atBlanks);
        ShownBox shown(QSize(200, 600));
        QVERIFY(shown.ready());
        shown.box->setText(text);
        QVERIFY(!shown.box->horizontalScrollBar()->isVisible());
        // Counts the rows in view by watching for a change in the top edge from one character to
        // the next. The texts have no line ends, so such a change can only be a wrap. A negative
        // result names a broken rule: -1 for a character past the right edge, -2 for a word cut in
        // two.
        const auto rows = [&] {
            const QRect view = shown.box->viewport()->geometry();
            int count = 1;
            for (qsizetype i = 1; i < text.size(); ++i) {
                const QRect before = shown.box->characterRect(i - 1);
                const QRect at = shown.box->characterRect(i);
                // An invalid rectangle marks the first character out of view, so the count covers
                // the visible rows only.
                if (!at.isValid())
                    break;
                if (at.right() > view.right())
                    return -1;
                if (at.top() == before.top())
                    continue;
                ++count;
                // Character i opens a new row here, so the one before it has to be a blank.
                if (atBlanks && !text.at(i - 1).isSpace())
                    return -2; // a word cut in two
            }
            return count;
        };
        const int narrow = rows();
        // The lower limit also catches the negative results of the count.
        QVERIFY2(narrow > 3, qPrintable(QString::number(narrow)));
        shown.box->resize(400, 600);
        const int wide = rows();
        QVERIFY2(wide > 0 && wide < narrow, qPrintable(QStringLiteral("%1 %2").arg(wide).arg(narrow)));
    }

    void scrolls_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("many short lines") << linesOf(2000);
        QTest::newRow("one long line of words") << wordsOf(64 << 10);
        QTest::newRow("one long line without blanks") << QString(64 << 10, u'w');
    }
    void scrolls()
    {
        QFETCH(QString, text);
        ShownBox shown;
        QVERIFY(shown.ready());
        shown.box->setText(text);
        QCOMPARE(shown.firstShown(), 0);

        // The wheel scrolls by rows, whatever a piece of the text holds.
        QWheelEvent wheel(QPointF(20, 20), shown.box->viewport()->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // A delta of -120 is one notch of an ordinary wheel, turned towards the user, and scrolls
        // down.
        QApplication::sendEvent(shown.box->viewport(), &wheel);
        const qsizetype afterOneNotch = shown.firstShown();
        QVERIFY(afterOneNotch > 0);
        QApplication::sendEvent(shown.box->viewport(), &wheel);
        QVERIFY(shown.firstShown() > afterOneNotch);
        QVERIFY(shown.firstShown() < 4 * afterOneNotch);

        // The cursor keys scroll to the cursor.
        press(shown.box, {"Ctrl+End"});
        QCOMPARE(shown.box->cursorPosition(), text.size());
        QVERIFY(shown.box->characterRect(text.size()).isValid());
        // The start has no valid rectangle once the view has moved to the end, which shows that
        // the check above isn't true of every position.
        QVERIFY(!shown.box->characterRect(0).isValid());
        press(shown.box, {"PgUp", "PgUp"});
        const qsizetype paged = shown.box->cursorPosition();
        QVERIFY(paged < text.size());
        QVERIFY(shown.box->characterRect(paged).isValid());
        press(shown.box, {"PgDown", "PgDown"});
        QVERIFY(shown.box->cursorPosition() > paged);

        // The scroll bar counts rows: its arrow scrolls by one, and halfway down it is about
        // halfway through the text, though most of the text was never laid out.
        press(shown.box, {"Ctrl+Home"});
        QScrollBar *bar = shown.box->verticalScrollBar();
        const int rowHeight = shown.box->fontMetrics().lineSpacing();
        // Read while the view is still at the top, one row further down than usual. After a single
        // step of the bar this position must be the first one shown.
        const qsizetype secondRow = shown.box->positionAt(shown.box->viewport()->pos() + QPoint(0, 6 + rowHeight));
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(bar->value(), 1);
        const qsizetype oneRow = shown.firstShown();
        QVERIFY(oneRow > 0);
        QCOMPARE(oneRow, secondRow);
        bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
        QVERIFY(shown.firstShown() > oneRow);
        bar->setSliderPosition(bar->maximum() / 2);
        const double halfway = double(shown.firstShown()) / double(text.size());
        // The tolerance is needed because rows differ in length. In the text of 2000 lines the
        // first 1000 hold 9890 of 20890 characters, about 0.47, since later lines have longer
        // numbers.
        QVERIFY2(halfway > 0.4 && halfway < 0.6, qPrintable(QString::number(halfway)));
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        QVERIFY(shown.box->characterRect(text.size()).isValid());
    }

    void tabMovesTheFocus()
    {
        QWidget window;
        auto *box = new MultiLineTextBox(&window);
        auto *next = new toolkit::TextBox(&window);
        window.show();
        // Waits for an active window, not just a visible one, because hasFocus() is true only
        // inside the active window.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Tab);
        QVERIFY(next->hasFocus());
        // Still empty, so Tab moved on without typing a tab character as well.
        QCOMPARE(box->text(), QString());
    }

    // A screen reader reads the whole text and sets it, and edits it through the text
    // interfaces.
    void screenReaderReadsAndEdits()
    {
        MultiLineTextBox box;
        box.setText(Mixed);
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(&box);
        QVERIFY(reader && reader->isValid());
        QCOMPARE(reader->role(), QAccessible::EditableText);
        QVERIFY(reader->state().multiLine && reader->state().editable);
        QCOMPARE(reader->text(QAccessible::Value), Mixed);
        QAccessibleTextInterface *text = reader->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), int(Mixed.size()));
        QCOMPARE(text->text(0, text->characterCount()), Mixed);
        // The accessible interface uses the box's own positions, with the end left out: 4 to 6 is
        // the second line without its LF.
        QCOMPARE(text->text(4, 6), QStringLiteral("l2"));

        text->setSelection(0, 4, 9);
        QCOMPARE(box.selectedText(), QStringLiteral("l2\nl3"));
        int start = -1, end = -1;
        text->selection(0, &start, &end);
        QCOMPARE(std::pair(start, end), std::pair(4, 9));
        text->setCursorPosition(6);
        QCOMPARE(box.cursorPosition(), 6);
        // Placing the cursor drops the selection made above.
        QCOMPARE(text->selectionCount(), 0);

        reader->setText(QAccessible::Value, QStringLiteral("new\r\ntext"));
        QCOMPARE(box.text(), QStringLiteral("new\r\ntext"));
        QAccessibleEditableTextInterface *editor = reader->editableTextInterface();
        QVERIFY(editor);
        // Each edit counts positions in the text the last one left. Inserting gives "newZ" before
        // the CR LF, and deleting the first letter gives "ewZ", so the second line starts at 5 and
        // ends at 9, the range replaced last.
        editor->insertText(3, QStringLiteral("Z"));
        editor->deleteText(0, 1);
        editor->replaceText(5, 9, QStringLiteral("more"));
        QCOMPARE(box.text(), QStringLiteral("ewZ\r\nmore"));
    }
};

QTEST_MAIN(MultiLineTextBoxTest)
#include "tst_multilinetextbox.moc"
