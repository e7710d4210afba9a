#include <quillet/testing/dialogdriver.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>

#include <deque>
#include <exception>

namespace quillet::testing {

namespace {

struct Answer {
    std::function<void(QWidget *)> answer;
    int timeoutMs;
};

// Answers are served one at a time, in the order they were queued.
std::deque<Answer> &queue()
{
    static std::deque<Answer> answers;
    return answers;
}

bool g_polling = false;

// An answer runs from a timer: an error it raises must not cross the event loop. The
// dialog is cancelled instead, so that the caller goes on rather than waits for ever.
void answerGuarded(const std::function<void(QWidget *)> &answer, QWidget *modal)
{
    const QPointer<QWidget> guard(modal);
    try {
        answer(modal);
        return;
    } catch (const std::exception &error) {
        qWarning("dialog driver: the answer raised an error (%s); cancelling the dialog", error.what());
    } catch (...) {
        qWarning("dialog driver: the answer raised an error; cancelling the dialog");
    }
    if (auto *dialog = qobject_cast<QDialog *>(guard.data()))
        dialog->reject();
    else if (guard)
        guard->close();
}

void pollNext();

void poll(QDeadlineTimer deadline)
{
    if (queue().empty()) {
        g_polling = false;
        return;
    }
    QWidget *modal = QApplication::activeModalWidget();
    if (modal && modal->isVisible()) {
        Answer next = std::move(queue().front());
        queue().pop_front();
        // An answer may open a nested modal (a message box over its dialog) and queue the
        // answer to it: that one must be served while this answer still waits.
        g_polling = false;
        answerGuarded(next.answer, modal);
        pollNext();
        return;
    }
    if (deadline.hasExpired()) {
        qWarning("dialog driver: no modal dialog appeared in time; dropping the answer");
        queue().pop_front();
        g_polling = false;
        pollNext();
        return;
    }
    QTimer::singleShot(5, [deadline] { poll(deadline); });
}

void pollNext()
{
    if (g_polling || queue().empty())
        return;
    g_polling = true;
    const int timeout = queue().front().timeoutMs;
    QTimer::singleShot(0, [timeout] { poll(QDeadlineTimer(timeout)); });
}

} // namespace

void whenModalAppears(std::function<void(QWidget *)> answer, int timeoutMs)
{
    queue().push_back({std::move(answer), timeoutMs});
    pollNext();
}

void acceptNextDialog()
{
    whenModalAppears([](QWidget *modal) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->accept();
    });
}

void rejectNextDialog()
{
    whenModalAppears([](QWidget *modal) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
    });
}

} // namespace quillet::testing
