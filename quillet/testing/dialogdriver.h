#pragma once

/// @file
/// Answers the next modal dialog, for tests and scripts.

// Answers the component's modal dialogs from inside their exec(), for tests and for
// programs that script the component. Each call answers the next modal dialog that
// appears; queue answers before the call that shows the dialog.

#include <quillet/testing/export.h>

#include <QDialog>
#include <QWidget>

#include <functional>

namespace quillet::testing {

/// Calls answer with the modal widget that is up when this answer's turn comes, polling
/// from a zero-timer for at most timeoutMs. Answers take turns in the order they were
/// queued: one whose dialog stays up (a refused OK) leaves that dialog to the next answer.
/// With a nested modal (a message box over a dialog) the topmost one is answered; a box
/// that an answer raises is answered only by an answer queued from inside that answer.
QUILLET_TESTING_EXPORT void whenModalAppears(std::function<void(QWidget *modal)> answer, int timeoutMs = 20000);

/// The same, for a dialog of type T: the answer is skipped when the next modal is another kind.
template <class T>
void whenDialogAppears(std::function<void(T *dialog)> answer, int timeoutMs = 20000)
{
    whenModalAppears(
        [answer = std::move(answer)](QWidget *modal) {
            if (auto *dialog = qobject_cast<T *>(modal))
                answer(dialog);
        },
        timeoutMs);
}

/// Presses OK (accept) on the next modal dialog.
QUILLET_TESTING_EXPORT void acceptNextDialog();
/// Presses Cancel (reject) on the next modal dialog.
QUILLET_TESTING_EXPORT void rejectNextDialog();

} // namespace quillet::testing
