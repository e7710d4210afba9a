#pragma once

/// @file
/// Answers the file dialogs the way a user would.

// Answers the component's file dialogs the way a user would: the names go into the file
// name box or are clicked in the file list, and the dialog's own accept button is pressed,
// so that every check the dialog makes on a choice runs. Queue the answer before the call
// that shows the dialog, as with the dialog driver it is built on.
//
// These need Qt's own widget dialog (always the case for a hooked dialog, and for every
// dialog when no platform theme offers a native one, as in tests).

#include <quillet/testing/export.h>

#include <QFileDialog>
#include <QStringList>

#include <functional>

namespace quillet::testing {

/// Types the names into the next file dialog's name box and presses its accept button.
/// Names are relative to the directory the dialog shows, or absolute paths.
QUILLET_TESTING_EXPORT void chooseFile(const QString &name);
/// The same with several names, each in quotes in the name box.
QUILLET_TESTING_EXPORT void chooseFiles(const QStringList &names);
/// Clicks the names in the next file dialog's list (the first plainly, the others with Ctrl
/// held, so the dialog's selection mode decides what stays selected) and presses accept.
QUILLET_TESTING_EXPORT void selectFiles(const QStringList &names);
/// Presses the next file dialog's accept button with whatever it holds.
QUILLET_TESTING_EXPORT void pressFileDialogOK();
/// Presses the next file dialog's Cancel button.
QUILLET_TESTING_EXPORT void cancelFileDialog();
/// Runs answer on the next file dialog: for answers made of the steps below.
QUILLET_TESTING_EXPORT void whenFileDialogAppears(std::function<void(QFileDialog *dialog)> answer);

/// Types the names into the dialog's name box.
///
/// This and the steps below make answers of one's own. Each returns false, with a warning,
/// when the dialog does not let it happen in time.
QUILLET_TESTING_EXPORT bool typeFileNames(QFileDialog *dialog, const QStringList &names);
/// Clicks the names in the dialog's list, the first plainly, the others with Ctrl held.
QUILLET_TESTING_EXPORT bool clickFiles(QFileDialog *dialog, const QStringList &names);
/// Moves the file type box to the filter at index (0-based) with the keyboard, as a user does.
QUILLET_TESTING_EXPORT bool pickFilter(QFileDialog *dialog, int index);
/// Whether the accept button can be pressed now: Qt's dialog disables it for some names.
QUILLET_TESTING_EXPORT bool acceptEnabled(QFileDialog *dialog);
/// Presses the accept button (Open or Save). A button that stays disabled cancels the dialog
/// instead, so that a test fails rather than waits for ever.
QUILLET_TESTING_EXPORT bool pressAccept(QFileDialog *dialog);
/// Presses the Cancel button.
QUILLET_TESTING_EXPORT bool pressCancel(QFileDialog *dialog);

} // namespace quillet::testing
