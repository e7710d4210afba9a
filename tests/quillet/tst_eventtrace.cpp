// The logging category quillet.events traces every hook event on standard error, once and
// in the order raised, with the dialog's handle and the OK veto; it is off unless
// QT_LOGGING_RULES turns it on. The test runs itself again as a child process, so that the
// environment is read at start-up as in a real program and the trace is read from stderr.

#include "filetestsupport.h"

#include <quillet/commondialog.h>
#include <quillet/functions.h>
#include <quillet/testing/eventrecorder.h>
#include <quillet/testing/filedriver.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <cstdio>

using namespace quillet;
using namespace quillet::testing;

namespace {

constexpr const char *ChildScenario = "QUILLET_TRACE_SCENARIO";

// The child's side: a hooked open whose first OK is refused, on Qt's widget dialog. Prints
// what the subscriber heard to stdout, one "event handle" line each.
int runScenario(const QByteArray &scenario)
{
    const filetest::FileFolder folder({QStringLiteral("a.htm"), QStringLiteral("b.txt")});
    const auto object = std::make_shared<CommonDialog>();
    EventRecorder heard;
    heard.refuseOks = 1;
    object->setHookDialog(true);
    object->subscribe(&heard);
    const QString filter = QStringLiteral("Web pages|*.htm|Text files|*.txt");

    whenFileDialogAppears([](QFileDialog *dialog) {
        clickFiles(dialog, {QStringLiteral("a.htm")});
        pickFilter(dialog, 1);
        pressAccept(dialog); // refused
        pressAccept(dialog);
    });
    if (scenario == "ChooseOpenFile") {
        QString fileName, fileTitle, directory, title, extension, filterText = filter;
        int32_t mustExist = 0, multi = 0, readOnly = 0, hideReadOnly = 0, index = 1, flags = 0, flagsEx = 0;
        quillet::WindowHandle owner = 0;
        quillet::DialogRef events = object;
        Functions().ChooseOpenFile(fileName, fileTitle, mustExist, multi, readOnly, hideReadOnly, filterText, index,
                                   directory, title, extension, owner, flags, flagsEx, events);
    } else {
        object->setFilter(filter);
        object->ShowOpenDialog();
    }

    // DialogOK and DialogClose carry no handle; the trace gives them the dialog's.
    QStringList lines;
    qsizetype withHandle = 0;
    for (const QString &event : heard.events) {
        const bool carries = event != QLatin1String("DialogOK") && event != QLatin1String("DialogClose");
        const quillet::WindowHandle handle = carries ? heard.handles.at(withHandle++) : heard.initHandle;
        lines << QStringLiteral("%1 0x%2").arg(event).arg(uint32_t(handle), 0, 16);
    }
    std::fputs(qPrintable(lines.join(QLatin1Char('\n')) + QLatin1Char('\n')), stdout);
    return 0;
}

struct ChildRun {
    QStringList heard; // "event 0xhandle", from the subscriber
    QStringList traced; // the category's lines on stderr, without the category's name
    QString stderrText;
};

ChildRun runChild(const QString &scenario, const QString &loggingRules)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(ChildScenario), scenario);
    environment.remove(QStringLiteral("QT_MESSAGE_PATTERN"));
    if (loggingRules.isEmpty())
        environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    else
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), loggingRules);
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    ChildRun run;
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        run.stderrText = QStringLiteral("child failed: ") + QString::fromLocal8Bit(child.readAllStandardError());
        return run;
    }
    run.heard = QString::fromLocal8Bit(child.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    run.stderrText = QString::fromLocal8Bit(child.readAllStandardError());
    const QString prefix = QStringLiteral("quillet.events: ");
    for (const QString &line : run.stderrText.split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix))
            run.traced << line.mid(prefix.size());
    }
    return run;
}

} // namespace

class TestEventTrace : public QObject {
    Q_OBJECT

private slots:
    void tracesEveryEventInOrder_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::newRow("hooked open") << QStringLiteral("ShowOpenDialog");
        // Its own dialog object hands the events on to the caller's: traced once, not twice.
        QTest::newRow("ChooseOpenFile with an event dialog") << QStringLiteral("ChooseOpenFile");
    }

    void tracesEveryEventInOrder()
    {
        QFETCH(QString, scenario);
        const ChildRun run = runChild(scenario, QStringLiteral("quillet.events.debug=true"));
        QVERIFY2(!run.heard.isEmpty(), qPrintable(run.stderrText));

        // Each traced line is "<event> hDlg=0x<handle>" and, for DialogOK, the veto.
        QStringList tracedEvents;
        QStringList vetoes;
        static const QRegularExpression line(QStringLiteral("^(\\w+) hDlg=(0x[0-9a-f]+)(?: bCancel=(true|false) .*)?$"));
        for (const QString &traced : run.traced) {
            const QRegularExpressionMatch match = line.match(traced);
            QVERIFY2(match.hasMatch(), qPrintable(traced));
            tracedEvents << match.captured(1) + QLatin1Char(' ') + match.captured(2);
            if (match.captured(1) == QLatin1String("DialogOK"))
                vetoes << match.captured(3);
        }
        QCOMPARE(tracedEvents, run.heard);

        QStringList names;
        for (const QString &event : run.heard)
            names << event.section(QLatin1Char(' '), 0, 0);
        const QStringList expected{"InitDIalog", "FolderChange", "FileChange", "TypeChange",
                                   "DialogOK",   "DialogOK",     "DialogClose"};
        QCOMPARE(names, expected);
        QCOMPARE(vetoes, (QStringList{"true", "false"}));
    }

    void offUnlessTurnedOn()
    {
        const ChildRun run = runChild(QStringLiteral("ShowOpenDialog"), QString());
        QVERIFY2(!run.heard.isEmpty(), qPrintable(run.stderrText));
        QVERIFY2(run.traced.isEmpty(), qPrintable(run.stderrText));
    }
};

int main(int argc, char **argv)
{
    filetest::prepareEnvironment();
    QApplication app(argc, argv);
    const QByteArray scenario = qgetenv(ChildScenario);
    if (!scenario.isEmpty())
        return runScenario(scenario);
    TestEventTrace test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_eventtrace.moc"
