#include <quillet/testing/dialogdriver.h>

#include <QtTest>

#include <stdexcept>

using namespace quillet::testing;

class TestDialogDriver : public QObject {
    Q_OBJECT

private slots:
    // An answer that raises an error cancels its dialog; the error never reaches the event loop.
    void answerRaisingAnErrorCancelsTheDialog()
    {
        whenModalAppears([](QWidget *) { throw std::runtime_error("scripted failure"); });
        QTest::ignoreMessage(QtWarningMsg,
                             "dialog driver: the answer raised an error (scripted failure); cancelling the dialog");
        QDialog dialog;
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestDialogDriver)
#include "tst_dialogdriver.moc"
