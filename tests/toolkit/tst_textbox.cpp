/*
 * Sends key presses to a text box and checks what its key handler is handed and what becomes of
 * the text. The handler gets the typed code by reference: left alone, the key does its work; set
 * to 0, the key is dropped; changed, the new character is typed. Ctrl+V reaches the handler only
 * as code 22, never as the pasted characters, while Shift+Insert and the context menu paste
 * without calling it. Each test makes its own box, but the clipboard is shared, so the tests that
 * paste fill it first.
 */
#include "toolkit/textbox.h"

#include <QClipboard>
#include <QMenu>
#include <QtTest>

#include <memory>
#include <vector>

using toolkit::TextBox;

class TextBoxTest : public QObject {
    Q_OBJECT
private slots:
    // A handler that discards everything but digits and Backspace.
    void keyPressDiscards_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::newRow("digits pass") << "123" << "123";
        QTest::newRow("letters dropped") << "a1b2c" << "12";
        QTest::newRow("punctuation and blanks dropped") << "1 .-2" << "12";
        QTest::newRow("all dropped") << "abc" << "";
    }

    void keyPressDiscards()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        TextBox box;
        std::vector<int> seen;
        box.setKeyPress([&seen](int16_t &KeyAscii) {
            seen.push_back(KeyAscii);
            // Code 8 is let through because Backspace is handed over like a character; zeroing it
            // would stop the key from deleting.
            if (KeyAscii != 8 && (KeyAscii < '0' || KeyAscii > '9'))
                KeyAscii = 0;
        });
        QTest::keyClicks(&box, typed);
        QCOMPARE(box.text(), text);
        // Dropped characters are handed over too: "a1b2c" makes five calls although only two
        // characters stay.
        QCOMPARE(int(seen.size()), int(typed.size()));
        for (size_t i = 0; i < seen.size(); ++i)
            QCOMPARE(seen[i], int(typed.at(qsizetype(i)).unicode()));
    }

    void backspaceReachesTheHandlerAndStillDeletes()
    {
        TextBox box;
        box.setText(QStringLiteral("28"));
        box.setCursorPosition(2);
        // No typed code is negative here, so a remaining -1 would show that the handler was not
        // called.
        int seen = -1;
        box.setKeyPress([&seen](int16_t &KeyAscii) { seen = KeyAscii; });
        QTest::keyClick(&box, Qt::Key_Backspace);
        QCOMPARE(seen, 8);
        QCOMPARE(box.text(), QStringLiteral("2"));
    }

    // KeyAscii is by reference: a handler that changes it types its own character instead.
    void handlerReplacesTheCharacter()
    {
        TextBox box;
        box.setKeyPress([](int16_t &KeyAscii) {
            // 'a' is 97 and becomes 65, 'A'. The digit (49) and Backspace (8) lie outside the
            // range and pass unchanged.
            if (KeyAscii >= 'a' && KeyAscii <= 'z')
                KeyAscii = int16_t(KeyAscii - 'a' + 'A');
        });
        QTest::keyClicks(&box, QStringLiteral("a1b"));
        QTest::keyClick(&box, Qt::Key_Backspace);
        QCOMPARE(box.text(), QStringLiteral("A1"));
    }

    // Every typed code reaches the handler, control characters included: Ctrl with a letter
    // types its code whether the text is X11's control character or, as a synthesised event
    // has it, the letter. Keys that type nothing (moving keys, Delete even with X11's U+007F,
    // Shift+Insert) reach the line edit and never the handler. The box holds "1x2" with the
    // x selected; the handler refuses everything.
    void everyTypedCodeReachesTheHandler_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("keyText");
        QTest::addColumn<int>("seen"); // what the handler was handed; -1: not called
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("selected");

        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        const QString untouched = QStringLiteral("1x2");
        const QString x = QStringLiteral("x");
        const auto row = [](const char *name, int key, int modifiers, const QString &keyText, int seen,
                            const QString &text, const QString &selected) {
            QTest::newRow(name) << key << modifiers << keyText << seen << text << selected;
        };
        // Moving the cursor drops the selection, which is how these three rows show that the key
        // took effect.
        row("Left moves", int(Qt::Key_Left), none, QString(), -1, untouched, QString());
        row("Home moves", int(Qt::Key_Home), none, QString(), -1, untouched, QString());
        row("End moves", int(Qt::Key_End), none, QString(), -1, untouched, QString());
        row("Delete, with X11's text, deletes", int(Qt::Key_Delete), none, QStringLiteral("\x7f"), -1,
            QStringLiteral("12"), QString());
        // The clipboard's "ab9" takes the place of the selected x although the handler refuses
        // everything, so the paste did not go through it.
        row("Shift+Insert pastes, unfiltered", int(Qt::Key_Insert), int(Qt::ShiftModifier), QString(), -1,
            QStringLiteral("1ab92"), QString());
        // With the code refused the line edit must not act either: the selection stays on x
        // instead of growing to the whole text.
        row("Ctrl+A is code 1", int(Qt::Key_A), ctrl, QStringLiteral("\x01"), 1, untouched, x);
        row("Ctrl+C is code 3", int(Qt::Key_C), ctrl, QStringLiteral("\x03"), 3, untouched, x);
        row("Ctrl+X is code 24", int(Qt::Key_X), ctrl, QStringLiteral("\x18"), 24, untouched, x);
        row("Ctrl+V is code 22", int(Qt::Key_V), ctrl, QStringLiteral("\x16"), 22, untouched, x);
        row("Ctrl+Z is code 26", int(Qt::Key_Z), ctrl, QStringLiteral("\x1a"), 26, untouched, x);
        // V is the 22nd letter, so with Ctrl held the plain "v" must arrive as 22 and not as its
        // own code, 118.
        row("Ctrl+V with the letter as its text", int(Qt::Key_V), ctrl, QStringLiteral("v"), 22, untouched, x);
        row("Ctrl+Shift+Z is code 26", int(Qt::Key_Z), ctrl | int(Qt::ShiftModifier), QStringLiteral("\x1a"), 26,
            untouched, x);
        row("Ctrl+B is code 2", int(Qt::Key_B), ctrl, QStringLiteral("\x02"), 2, untouched, x);
        row("Enter is code 13", int(Qt::Key_Return), none, QStringLiteral("\r"), 13, untouched, x);
        row("Escape is code 27", int(Qt::Key_Escape), none, QStringLiteral("\x1b"), 27, untouched, x);
        row("Alt+C, no access key, types nothing", int(Qt::Key_C), int(Qt::AltModifier), QStringLiteral("c"), -1,
            untouched, x);
    }
    void everyTypedCodeReachesTheHandler()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, keyText);
        QFETCH(int, seen);
        QFETCH(QString, text);
        QFETCH(QString, selected);
        // Set again for each row: the clipboard outlives the box, and the Shift+Insert row depends
        // on what it holds.
        QGuiApplication::clipboard()->setText(QStringLiteral("ab9"));
        TextBox box;
        box.setText(QStringLiteral("1x2"));
        box.setSelection(1, 1);
        int handed = -1;
        box.setKeyPress([&handed](int16_t &KeyAscii) {
            handed = KeyAscii;
            KeyAscii = 0;
        });
        // Built by hand so that a row can pair key and text freely. sendEvent delivers before it
        // returns, so the event can live on the stack and the results can be compared at once.
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), keyText);
        QApplication::sendEvent(&box, &press);
        QCOMPARE(handed, seen);
        QCOMPARE(box.text(), text);
        QCOMPARE(box.selectedText(), selected);
    }

    // A control code the handler lets pass does what the key does in a line edit.
    void passedControlCodeEdits()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("ab9"));
        TextBox box;
        box.setText(QStringLiteral("1x2"));
        box.setSelection(1, 1);
        box.setKeyPress([](int16_t &) {});
        // The x is selected, so the paste replaces it; the Ctrl+A below then selects all five
        // characters.
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(box.text(), QStringLiteral("1ab92"));
        QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(box.selectedText(), QStringLiteral("1ab92"));
    }

    // The context menu's Paste is no key press: the handler never sees what it pastes.
    void contextMenuPasteIsNotFiltered()
    {
        QGuiApplication::clipboard()->setText(QStringLiteral("ab9"));
        TextBox box;
        box.setText(QStringLiteral("12"));
        box.setCursorPosition(1);
        int calls = 0;
        box.setKeyPress([&calls](int16_t &KeyAscii) {
            ++calls;
            KeyAscii = 0;
        });
        // The caller owns this menu, so the smart pointer has to delete it.
        const std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
        QAction *paste = nullptr;
        for (QAction *action : menu->actions()) {
            // Matched by its start only, as the action's text may go on with the shortcut.
            if (action->text().startsWith(QLatin1String("&Paste")))
                paste = action;
        }
        // Triggering a disabled action does nothing, so checking this first tells a missing or
        // greyed Paste from one that pasted wrongly.
        QVERIFY(paste && paste->isEnabled());
        paste->trigger();
        QCOMPARE(box.text(), QStringLiteral("1ab92"));
        QCOMPARE(calls, 0);
    }

    // A character beyond 16 bits must still be seen by a filter, or it would slip through.
    void characterBeyondSixteenBitsArrivesAsQuestionMark()
    {
        TextBox box;
        int seen = -1;
        box.setKeyPress([&seen](int16_t &KeyAscii) {
            seen = KeyAscii;
            KeyAscii = 0;
        });
        // One character in two UTF-16 units, sent in a single key event. Zeroing the question mark
        // must drop both units, or half a pair would stay in the text.
        const QString smile = QString::fromUcs4(U"\U0001F600");
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, smile);
        QApplication::sendEvent(&box, &press);
        QCOMPARE(seen, int('?'));
        QCOMPARE(box.text(), QString());
    }

    void withoutAHandlerEverythingIsTyped()
    {
        TextBox box;
        // The question mark is an ordinary character here and is typed as itself.
        QTest::keyClicks(&box, QStringLiteral("a1 ?"));
        QCOMPARE(box.text(), QStringLiteral("a1 ?"));
    }
};

QTEST_MAIN(TextBoxTest)
#include "tst_textbox.moc"
