// What the tester program itself writes while Qt starts: Qt's own messages go through
// (QT_DEBUG_PLUGINS, the logging rules), and a display that cannot be reached still ends in
// the program's one line instead of Qt's fatal message and an abort. And its command line,
// answered before Qt needs a display: --help, --version, and what it refuses.

#include <QProcess>
#include <QTest>

namespace {

// Holds no line end, because its two uses differ: unreachableDisplay() compares it with the last
// line of standard error after trimming, while commandLine() expects it as the whole of standard
// error and adds the newline in its row.
constexpr const char *RunWithoutDisplay =
    "velmora-quillet-tester: no display to open the window on; run it with QT_QPA_PLATFORM=offscreen "
    "or under Xvfb (xvfb-run -a velmora-quillet-tester)";

// The environment with no display of any kind named.
QProcessEnvironment withoutDisplay()
{
    // A copy of the test's own environment, so the program keeps things like PATH and loses only
    // the names below.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The Qt variables must go too: inherited debug or logging settings would add lines to
    // standard error, which commandLine() compares whole, and a message pattern would change the
    // text that unreachableDisplay() looks for.
    for (const char *name : {"DISPLAY", "QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "QT_DEBUG_PLUGINS", "QT_LOGGING_RULES",
                             "QT_MESSAGE_PATTERN"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

} // namespace

// Qt Test runs each test slot once for every row of its _data partner, and each run starts a fresh
// process, so no row depends on another.
class TestProgramOutput : public QObject {
    Q_OBJECT

private slots:
    void unreachableDisplay_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("passedThrough"); // a line Qt writes that must reach stderr

        // The empty variable name means that nothing but DISPLAY is set, so the line looked for
        // here is one Qt writes by default.
        QTest::newRow("plain") << QString() << QString() << QStringLiteral("qt.qpa.xcb: could not connect to display");
        QTest::newRow("QT_DEBUG_PLUGINS") << QStringLiteral("QT_DEBUG_PLUGINS") << QStringLiteral("1")
                                          << QStringLiteral("qt.core.plugin.factoryloader: checking directory path");
        // The expected text starts in the middle of Qt's line, at the plugin's file name, since
        // the directory before it depends on where Qt is installed.
        QTest::newRow("QT_LOGGING_RULES") << QStringLiteral("QT_LOGGING_RULES")
                                          << QStringLiteral("qt.core.library.debug=true")
                                          << QStringLiteral("libqxcb.so\" loaded library");
    }

    void unreachableDisplay()
    {
        QFETCH(QString, variable);
        QFETCH(QString, value);
        QFETCH(QString, passedThrough);

        QProcessEnvironment environment = withoutDisplay();
        // A name no X server can have.
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":invalid"));
        // The row's variable is one that withoutDisplay() strips, so it can only be added
        // afterwards.
        if (!variable.isEmpty())
            environment.insert(variable, value);

        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TESTER_PROGRAM), {});
        // Also false when the program could not be started; on this early return QProcess's
        // destructor kills a program still running.
        QVERIFY(program.waitForFinished(60000));
        const QString output = QString::fromLocal8Bit(program.readAllStandardError());
        // Comes before the exit code, which means something only after a normal exit; an abort
        // fails here as CrashExit.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        QVERIFY2(output.contains(passedThrough), qPrintable(output));
        // Without trimmed(), the final newline would make the last piece empty: "a\nb\n" splits
        // into "a", "b" and "".
        QCOMPARE(output.trimmed().split(QLatin1Char('\n')).last(), QString::fromLatin1(RunWithoutDisplay));
        QVERIFY2(!output.contains(QStringLiteral("failed to start")), qPrintable(output));
    }

    // An empty out or err demands that the stream stay empty; it doesn't skip the check. Status 0
    // is an answer, 1 a missing display and 2 a refused command line.
    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("platform"); // QT_QPA_PLATFORM, or none: no display at all
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out"); // what standard output starts with
        QTest::addColumn<QString>("err"); // what standard error starts with

        const QString usage = QStringLiteral("Usage: velmora-quillet-tester [OPTION]... [QT OPTION]...\n");
        // The newline closes the match: a program printing 1.2.1 would not pass for an expected
        // 1.2, although only the start of the output is compared.
        const QString version = QStringLiteral("velmora-quillet-tester " VELMORA_VERSION "\n");
        const QString tryHelp = QStringLiteral("\nTry 'velmora-quillet-tester --help' for more information.\n");
        const QString none;
        QTest::newRow("--help") << QStringList{"--help"} << none << 0 << usage << none;
        QTest::newRow("-h") << QStringList{"-h"} << none << 0 << usage << none;
        QTest::newRow("--version") << QStringList{"--version"} << none << 0 << version << none;
        QTest::newRow("-v") << QStringList{"-v"} << none << 0 << version << none;
        // Fusion and gtk3 are values of the options before them, so they must not be refused as
        // files are, and --version behind them must still be reached.
        QTest::newRow("Qt's options, then --version")
            << QStringList{"-style", "Fusion", "--reverse", "-platformtheme", "gtk3", "--version"} << none << 0
            << version << none;
        // The first argument that settles the matter wins, so --bogus is never complained about.
        QTest::newRow("--version, then an unknown option") << QStringList{"--version", "--bogus"} << none << 0
                                                            << version << none;
        QTest::newRow("-style=Fusion --help") << QStringList{"-style=Fusion", "--help"} << none << 0 << usage << none;
        QTest::newRow("unknown, no display")
            << QStringList{"--bogus"} << none << 2 << none << QStringLiteral("velmora-quillet-tester: unknown option '--bogus'") + tryHelp;
        QTest::newRow("unknown, offscreen")
            << QStringList{"-x"} << QStringLiteral("offscreen") << 2 << none
            << QStringLiteral("velmora-quillet-tester: unknown option '-x'") + tryHelp;
        // An option that merely begins with --help is not taken for it.
        QTest::newRow("unknown after Qt's options")
            << QStringList{"-style", "Fusion", "--helpme"} << QStringLiteral("offscreen") << 2 << none
            << QStringLiteral("velmora-quillet-tester: unknown option '--helpme'") + tryHelp;
        // The bare -reverse is accepted in the last row; only the attached value makes it unknown.
        QTest::newRow("a flag of Qt with a value")
            << QStringList{"-reverse=yes"} << QStringLiteral("offscreen") << 2 << none
            << QStringLiteral("velmora-quillet-tester: unknown option '-reverse=yes'") + tryHelp;
        QTest::newRow("-platform=xcb, which Qt does not read")
            << QStringList{"-platform=xcb"} << QStringLiteral("offscreen") << 2 << none
            << QStringLiteral("velmora-quillet-tester: unknown option '-platform=xcb'") + tryHelp;
        QTest::newRow("a file") << QStringList{"notes.txt"} << QStringLiteral("offscreen") << 2 << none
                                << QStringLiteral("velmora-quillet-tester: takes no file or other argument: 'notes.txt'") + tryHelp;
        QTest::newRow("-display without its value")
            << QStringList{"-display"} << none << 2 << none
            << QStringLiteral("velmora-quillet-tester: option '-display' needs a value") + tryHelp;
        // Qt's own option is taken: without a display the program still says what it says then.
        QTest::newRow("-reverse, no display") << QStringList{"-reverse"} << none << 1 << none
                                              << QString::fromLatin1(RunWithoutDisplay) + QLatin1Char('\n');
    }

    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, platform);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);

        QProcessEnvironment environment = withoutDisplay();
        // With no platform the variable stays unset, not set to an empty string.
        if (!platform.isEmpty())
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TESTER_PROGRAM), arguments);
        // An answer comes at once; a window would keep the program running until killed here.
        if (!program.waitForFinished(30000)) {
            program.kill();
            // kill() only sends the signal; this waits until the process is gone before QFAIL
            // leaves the function.
            program.waitForFinished();
            QFAIL("the program did not end: it opened its window");
        }
        const QString output = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), status);
        QVERIFY2(out.isEmpty() ? output.isEmpty() : output.startsWith(out), qPrintable(output));
        // Standard error must match to the last character, so a stray Qt warning fails the row,
        // whereas standard output may go on after the expected start, as the help text does after
        // its usage line.
        QVERIFY2(err.isEmpty() ? errors.isEmpty() : errors == err, qPrintable(errors));
    }
};

// The test itself runs on a QCoreApplication and so needs no display; only the program it starts
// is concerned with one.
QTEST_GUILESS_MAIN(TestProgramOutput)
#include "tst_programoutput.moc"
