#include "toolkit/textbox.h"

#include <QtTest>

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
            if (KeyAscii != 8 && (KeyAscii < '0' || KeyAscii > '9'))
                KeyAscii = 0;
        });
        QTest::keyClicks(&box, typed);
        QCOMPARE(box.text(), text);
        QCOMPARE(int(seen.size()), int(typed.size()));
        for (size_t i = 0; i < seen.size(); ++i)
            QCOMPARE(seen[i], int(typed.at(qsizetype(i)).unicode()));
    }

    void backspaceReachesTheHandlerAndStillDeletes()
    {
        TextBox box;
        box.setText(QStringLiteral("28"));
        box.setCursorPosition(2);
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
            if (KeyAscii >= 'a' && KeyAscii <= 'z')
                KeyAscii = int16_t(KeyAscii - 'a' + 'A');
        });
        QTest::keyClicks(&box, QStringLiteral("a1b"));
        QTest::keyClick(&box, Qt::Key_Backspace);
        QCOMPARE(box.text(), QStringLiteral("A1"));
    }

    void keysWithoutACharacterBypassTheHandler()
    {
        TextBox box;
        box.setText(QStringLiteral("12"));
        box.setCursorPosition(2);
        int calls = 0;
        box.setKeyPress([&calls](int16_t &KeyAscii) {
            ++calls;
            KeyAscii = 0;
        });
        QTest::keyClick(&box, Qt::Key_Left);
        QTest::keyClick(&box, Qt::Key_Home);
        QCOMPARE(calls, 0);
        QCOMPARE(box.cursorPosition(), 0);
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
        const QString smile = QString::fromUcs4(U"\U0001F600");
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, smile);
        QApplication::sendEvent(&box, &press);
        QCOMPARE(seen, int('?'));
        QCOMPARE(box.text(), QString());
    }

    void withoutAHandlerEverythingIsTyped()
    {
        TextBox box;
        QTest::keyClicks(&box, QStringLiteral("a1 ?"));
        QCOMPARE(box.text(), QStringLiteral("a1 ?"));
    }

    void multiLineKeepsCrLf()
    {
        toolkit::MultiLineTextBox box;
        box.setText(QStringLiteral("one\r\ntwo\r\n"));
        QCOMPARE(box.toPlainText(), QStringLiteral("one\ntwo\n"));
        QCOMPARE(box.text(), QStringLiteral("one\r\ntwo\r\n"));
        box.moveCursor(QTextCursor::End);
        QTest::keyClicks(&box, QStringLiteral("x"));
        QCOMPARE(box.text(), QStringLiteral("one\r\ntwo\r\nx"));
    }

    void tabInAMultiLineBoxMovesTheFocus()
    {
        QWidget window;
        auto *box = new toolkit::MultiLineTextBox(&window);
        auto *next = new TextBox(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Tab);
        QVERIFY(next->hasFocus());
        QCOMPARE(box->text(), QString());
    }
};

QTEST_MAIN(TextBoxTest)
#include "tst_textbox.moc"
