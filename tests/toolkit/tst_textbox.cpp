#include "toolkit/textbox.h"

#include <QClipboard>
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

    // Keys that move or edit reach the line edit, never the handler, even where X11 gives
    // them a control character as their text; control characters that are typed (Enter,
    // Escape, Ctrl+B) do reach it.
    void keysThatEditBypassTheHandler_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("keyText");
        QTest::addColumn<int>("seen"); // what the handler was handed; -1: not called
        QTest::addColumn<QString>("text");

        const int none = Qt::NoModifier;
        const int ctrl = Qt::ControlModifier;
        QTest::newRow("Left") << int(Qt::Key_Left) << none << QString() << -1 << QStringLiteral("1x2");
        QTest::newRow("Home") << int(Qt::Key_Home) << none << QString() << -1 << QStringLiteral("1x2");
        QTest::newRow("Delete, with X11's text") << int(Qt::Key_Delete) << none << QStringLiteral("\x7f") << -1
                                                 << QStringLiteral("12");
        QTest::newRow("Ctrl+V pastes, unfiltered") << int(Qt::Key_V) << ctrl << QStringLiteral("\x16") << -1
                                                   << QStringLiteral("1ab9x2");
        QTest::newRow("Ctrl+A selects all") << int(Qt::Key_A) << ctrl << QStringLiteral("\x01") << -1
                                            << QStringLiteral("1x2");
        QTest::newRow("Enter is typed") << int(Qt::Key_Return) << none << QStringLiteral("\r") << 13
                                        << QStringLiteral("1x2");
        QTest::newRow("Escape is typed") << int(Qt::Key_Escape) << none << QStringLiteral("\x1b") << 27
                                         << QStringLiteral("1x2");
        QTest::newRow("Ctrl+B is typed") << int(Qt::Key_B) << ctrl << QStringLiteral("\x02") << 2
                                         << QStringLiteral("1x2");
        QTest::newRow("Alt+C, no access key, types nothing")
            << int(Qt::Key_C) << int(Qt::AltModifier) << QStringLiteral("c") << -1 << QStringLiteral("1x2");
    }
    void keysThatEditBypassTheHandler()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, keyText);
        QFETCH(int, seen);
        QFETCH(QString, text);
        QGuiApplication::clipboard()->setText(QStringLiteral("ab9"));
        TextBox box;
        box.setText(QStringLiteral("1x2"));
        box.setCursorPosition(1);
        int handed = -1;
        box.setKeyPress([&handed](int16_t &KeyAscii) {
            handed = KeyAscii;
            KeyAscii = 0;
        });
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers), keyText);
        QApplication::sendEvent(&box, &press);
        QCOMPARE(handed, seen);
        QCOMPARE(box.text(), text);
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
};

QTEST_MAIN(TextBoxTest)
#include "tst_textbox.moc"
