// What the tester program itself writes to standard error while Qt starts: Qt's own
// messages go through (QT_DEBUG_PLUGINS, the logging rules), and a display that cannot be
// reached still ends in the program's one line instead of Qt's fatal message and an abort.

#include <QProcess>
#include <QTest>

namespace {

constexpr const char *RunWithoutDisplay =
    "velmora-quillet-tester: no display to open the window on; run it with QT_QPA_PLATFORM=offscreen "
    "or under Xvfb (xvfb-run bash scripts/start.sh)";

} // namespace

class TestProgramOutput : public QObject {
    Q_OBJECT

private slots:
    void unreachableDisplay_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("passedThrough"); // a line Qt writes that must reach stderr

        QTest::newRow("plain") << QString() << QString() << QStringLiteral("qt.qpa.xcb: could not connect to display");
        QTest::newRow("QT_DEBUG_PLUGINS") << QStringLiteral("QT_DEBUG_PLUGINS") << QStringLiteral("1")
                                          << QStringLiteral("qt.core.plugin.factoryloader: checking directory path");
        QTest::newRow("QT_LOGGING_RULES") << QStringLiteral("QT_LOGGING_RULES")
                                          << QStringLiteral("qt.core.library.debug=true")
                                          << QStringLiteral("libqxcb.so\" loaded library");
    }

    void unreachableDisplay()
    {
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QFETCH(QString, passedThrough);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "QT_DEBUG_PLUGINS", "QT_LOGGING_RULES",
                                 "QT_MESSAGE_PATTERN"})
            environment.remove(QString::fromLatin1(name));
        // A name no X server can have.
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":invalid"));
        if (!variable.isEmpty())
            environment.insert(variable, value);

        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TESTER_PROGRAM), {});
        QVERIFY(program.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        QVERIFY2(output.contains(passedThrough), qPrintable(output));
        QCOMPARE(output.trimmed().split(QLatin1Char('\n')).last(), QString::fromLatin1(RunWithoutDisplay));
        QVERIFY2(!output.contains(QStringLiteral("failed to start")), qPrintable(output));
    }
};

QTEST_GUILESS_MAIN(TestProgramOutput)
#include "tst_programoutput.moc"
