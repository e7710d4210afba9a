#include "quillet/testing/dialogdriver.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <deque>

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
        next.answer(modal);
        const int timeout = queue().empty() ? 0 : queue().front().timeoutMs;
        QTimer::singleShot(0, [timeout] { poll(QDeadlineTimer(timeout)); });
        return;
    }
    if (deadline.hasExpired()) {
        qWarning("dialog driver: no modal dialog appeared in time; dropping the answer");
        queue().pop_front();
        const int timeout = queue().empty() ? 0 : queue().front().timeoutMs;
        QTimer::singleShot(0, [timeout] { poll(QDeadlineTimer(timeout)); });
        return;
    }
    QTimer::singleShot(5, [deadline] { poll(deadline); });
}

} // namespace

void whenModalAppears(std::function<void(QWidget *)> answer, int timeoutMs)
{
    queue().push_back({std::move(answer), timeoutMs});
    if (g_polling)
        return;
    g_polling = true;
    QTimer::singleShot(0, [timeoutMs] { poll(QDeadlineTimer(timeoutMs)); });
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
