#pragma once

// The Qt dialog behind ShowOpenDialog, ShowSaveDialog and ChooseOpenFile.

#include "quillet/dialogsupport.h"
#include "quillet/fileflags.h"

#include <QCoreApplication>
#include <QFileDialog>

#include <optional>

namespace quillet {

// Qt name filters for a Filter value: description|patterns pairs, patterns separated by ";".
// A trailing "|" or "||" is allowed. None for an odd number of parts or an empty pattern.
std::optional<QStringList> nameFiltersFor(const QString &filter);

// A QFileDialog that makes the checks of the OFN_ flags Qt has no option for. It has no
// Q_OBJECT of its own, so that a plain dialog can still be the platform's native one; the
// checks run only in Qt's own widget dialog (a native dialog makes the platform's checks).
class FileChooser : public QFileDialog {
    Q_DECLARE_TR_FUNCTIONS(quillet::FileChooser)
public:
    FileChooser(QWidget *parent, const FileRules &rules);

    // Runs the dialog from a loop of its own. exec() hands a native dialog to the platform's
    // loop, which only the user's answer ends; this one also ends when the dialog is closed
    // or hidden from code, as when its owner window goes while it is up.
    int exec() override;
    void accept() override;

private:
    bool confirmChoice(const QString &path);
    static bool inOneDirectory(const QStringList &files);

    FileRules m_rules;
};

// The same dialog with the hook events raised on a dialog object. Always Qt's own widget
// dialog: a native one cannot be watched from the inside.
class HookedFileChooser : public HookedDialog<FileChooser> {
public:
    HookedFileChooser(CommonDialog &events, QWidget *parent, const FileRules &rules);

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
