#pragma once

// The Qt dialog behind ShowOpenDialog, ShowSaveDialog and ChooseOpenFile.

#include "quillet/dialogsupport.h"
#include "quillet/fileflags.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>

#include <optional>

namespace quillet {

// Qt name filters for a Filter value: description|patterns pairs, patterns separated by ";".
// A trailing "|" or "||" is allowed. None for an odd number of parts or an empty pattern.
std::optional<QStringList> nameFiltersFor(const QString &filter);

// Whether a plain QFileDialog is handed to GTK's file chooser (the gtk3 platform theme).
QUILLET_PRIVATE_EXPORT bool gtkFileDialogInUse();

// A QFileDialog that makes the checks of the OFN_ flags Qt has no option for. It has no
// Q_OBJECT of its own, so that a plain dialog can still be the platform's native one. Qt's
// own widget dialog makes the checks while it is up; the platform's dialog knows only some
// flags, so its choice is checked once it has closed (keepsChoice).
class FileChooser : public QFileDialog {
    Q_DECLARE_TR_FUNCTIONS(quillet::FileChooser)
public:
    // Made in its folder, Qt's dialog lists that folder once. Made without one, it first lists
    // the working folder and the last one visited (kept in Qt's settings), and lists that one
    // again once it is told to open it: in a folder of 100,000 files, a second of work more.
    FileChooser(QWidget *parent, const FileRules &rules, const QString &directory);

    // Runs the dialog from a loop of its own. exec() hands a native dialog to the platform's
    // loop, which only the user's answer ends; this one also ends when the dialog is closed
    // or hidden from code, as when its owner window goes while it is up.
    int exec() override;
    void accept() override;
    // After an accepted exec(): whether the chosen files stand. False after a refusal or a
    // No from the user, once the message has been shown; the caller shows the dialog again.
    bool keepsChoice(const QStringList &files);

private:
    bool isQtDialog() const;
    QWidget *messageParent();
    // A message captioned with the dialog's title; the keyboard comes back once it is
    // answered. Returns the button chosen.
    int tell(QWidget *parent, QMessageBox::Icon icon, const QString &text,
             QMessageBox::StandardButtons buttons = QMessageBox::Ok,
             QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
    bool confirmChoice(const QString &path);
    void refuseTwoFolders();
    static bool inOneDirectory(const QStringList &files);

    FileRules m_rules;
};

// The same dialog with the hook events raised on a dialog object. Always Qt's own widget
// dialog: a native one cannot be watched from the inside.
class HookedFileChooser : public HookedDialog<FileChooser> {
public:
    HookedFileChooser(CommonDialog &events, QWidget *parent, const FileRules &rules, const QString &directory);

    // Connects the events; call once the dialog is set up, so that setting it up raises none.
    void watch();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void selectionMayHaveChanged();

    QStringList m_lastSelection;
    bool m_folderAnnounced = false;
};

} // namespace quillet
