/*
 * Runs the component's ShowHelp and checks where control ends up: in the desktop viewer, in a
 * message box or in a raised error. Viewer is registered as the handler for file URLs, so opening
 * a help file adds to its list instead of starting a program. That one list is shared by the tests
 * and is emptied before each of them, which lets a test prove that nothing was opened. Boxes are
 * modal and hold up ShowHelp, so whatever answers or closes them has to be armed before the call.
 */
#include <quillet/commondialog.h>
#include <quillet/testing/dialogdriver.h>

#include <QDesktopServices>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

// Stands for the desktop's viewer: takes the file URLs the component opens.
class Viewer : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

class HelpTest : public QObject {
    Q_OBJECT
private:
    Viewer m_viewer;

    // Closes and counts any box that comes up while help runs.
    struct NoBoxExpected {
        QTimer timer;
        int boxes = 0;
        NoBoxExpected()
        {
            QObject::connect(&timer, &QTimer::timeout, [this] {
                if (QWidget *modal = QApplication::activeModalWidget()) {
                    ++boxes;
                    modal->close();
                }
            });
            // The timer also ticks inside the event loop of a modal box, so an unexpected box is
            // closed within about 10 ms and ShowHelp can return instead of hanging the test.
            timer.start(10);
        }
    };

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &m_viewer, "open");
    }
    void cleanupTestCase() { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    void init() { m_viewer.opened.clear(); }

    void missingFileIsTheComponentsMessage()
    {
        QString title;
        QString text;
        quillet::testing::whenModalAppears([&](QWidget *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            QVERIFY(box);
            // Title and text are copied while the box is still up, because the checks run only
            // after ShowHelp has returned.
            title = box->windowTitle();
            text = box->text();
            box->accept();
        });
        quillet::CommonDialog dialog;
        dialog.setHelpCommand(11);
        dialog.setHelpFile(QStringLiteral("C:\\WINNT\\HELP\\WORDPAD.HLP"));
        dialog.ShowHelp();
        QVERIFY2(text.contains(QStringLiteral("C:\\WINNT\\HELP\\WORDPAD.HLP")), qPrintable(text));
        QVERIFY(!title.isEmpty());
        QVERIFY2(title != QStringLiteral("Velmora Quillet"), "the component's box, not the tester's");
        QVERIFY(m_viewer.opened.isEmpty());
    }

    void existingFileOpensInTheViewer_data()
    {
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("onDisk");
        QTest::newRow("absolute path") << "%1/WORDPAD.HLP" << "WORDPAD.HLP";
        QTest::newRow("name in the working directory") << "WORDPAD.HLP" << "WORDPAD.HLP";
        // Backslashes are part of the name on this system, and the name is looked up as it is.
        QTest::newRow("windows-style name, as it is") << "C:\\WINNT\\HELP\\WORDPAD.HLP" << "C:\\WINNT\\HELP\\WORDPAD.HLP";
    }

    void existingFileOpensInTheViewer()
    {
        QFETCH(QString, named);
        QFETCH(QString, onDisk);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile file(dir.filePath(onDisk));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("help");
        file.close();
        const QString previous = QDir::currentPath();
        // The two rows without a directory are found only through the working directory, so it
        // must be the temporary one before ShowHelp runs.
        QVERIFY(QDir::setCurrent(dir.path()));

        NoBoxExpected watch;
        quillet::CommonDialog dialog;
        dialog.setHelpCommand(11);
        dialog.setHelpFile(named.contains(QLatin1String("%1")) ? named.arg(dir.path()) : named);
        dialog.ShowHelp();
        QCoreApplication::processEvents();
        // Put back before the comparisons, since a failing QCOMPARE returns from the function at
        // once.
        QDir::setCurrent(previous);

        QCOMPARE(watch.boxes, 0);
        QCOMPARE(m_viewer.opened, QList<QUrl>{QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath())});
    }

    void otherCommandsRaise()
    {
        quillet::CommonDialog dialog;
        dialog.setHelpCommand(1);
        dialog.setHelpFile(QStringLiteral("C:\\WINNT\\HELP\\WORDPAD.HLP"));
        try {
            dialog.ShowHelp();
            // Reached only if ShowHelp returns normally; command 11 is the one the other tests
            // use.
            QFAIL("no error raised");
        } catch (const quillet::NumberedError &e) {
            QCOMPARE(e.number(), int(quillet::err::NotAvailable));
        }
        QVERIFY(m_viewer.opened.isEmpty());
    }
};

QTEST_MAIN(HelpTest)
#include "tst_help.moc"
