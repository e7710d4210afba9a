/*
 * Drives Qt's widget file dialog through its child widgets, which it finds by the object names Qt
 * gives them. The queued answers (chooseFiles, selectFiles and their kin) only register a lambda;
 * it runs later, from the dialog driver's timer, while the dialog is up. Such an answer first
 * fills in the choice and then presses accept, and rejects the dialog when the choice cannot be
 * made, so that the call showing it returns. Of the single steps, the two that press a button also
 * reject the dialog on failure; the others leave it open for the caller to close.
 */
#include <quillet/testing/filedriver.h>

#include <quillet/testing/dialogdriver.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QListView>
#include <QTest>

namespace quillet::testing {

namespace {

// Applies to each wait on its own: selecting three files may use it three times, and once more for
// the button.
constexpr int kStepTimeoutMs = 10000;

// Goes by role because the label is translated and differs between opening and saving.
QAbstractButton *buttonWithRole(QFileDialog *dialog, QDialogButtonBox::ButtonRole role)
{
    auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    if (!box)
        return nullptr;
    for (QAbstractButton *button : box->buttons()) {
        if (box->buttonRole(button) == role)
            return button;
    }
    return nullptr;
}

// True means only that the button was clicked: the dialog may refuse the choice and stay up. The
// click runs the dialog's checks before it returns, so a message box raised there blocks here
// until it is answered.
bool pressButton(QFileDialog *dialog, QDialogButtonBox::ButtonRole role)
{
    QAbstractButton *button = buttonWithRole(dialog, role);
    if (!button || !QTest::qWaitFor([button] { return button->isEnabled(); }, kStepTimeoutMs)) {
        qWarning("file driver: the dialog's button cannot be pressed; cancelling the dialog");
        dialog->reject();
        return false;
    }
    button->click();
    return true;
}

// The row of the dialog's list that shows a name, once it does. Only a listed row counts:
// the model hands out an index for any path it has seen, a filtered-out one included.
// The list fills in batches; one that has stood still for a second without the name is
// taken as complete.
QModelIndex listedIndex(QFileDialog *dialog, QListView *view, const QString &name)
{
    // Through whatever proxy the dialog sorts its list with.
    const QAbstractItemModel *model = view->model();
    if (!model)
        return {};
    // An absolute name passes through unchanged. The comparison below is by plain string, so the
    // name must be spelled as the model spells its paths.
    const QString path = QDir(dialog->directory()).absoluteFilePath(name);
    QModelIndex index;
    int rows = 0;
    QElapsedTimer sinceRowsChanged;
    sinceRowsChanged.start();
    (void)QTest::qWaitFor(
        [&] {
            // Root and row count are read afresh on each pass, since the list changes while the
            // wait runs the event loop.
            const QModelIndex root = view->rootIndex();
            if (model->rowCount(root) != rows) {
                rows = model->rowCount(root);
                sinceRowsChanged.restart();
            }
            for (int row = 0; row < rows; ++row) {
                const QModelIndex listed = model->index(row, 0, root);
                // The row must also lie in the viewport, because clickFiles clicks at its
                // rectangle.
                if (listed.data(QFileSystemModel::FilePathRole).toString() == path && view->visualRect(listed).intersects(view->viewport()->rect())) {
                    index = listed;
                    return true;
                }
            }
            // True here ends the wait with index still invalid. An empty list never counts as
            // complete, so it takes the whole timeout.
            return rows > 0 && sinceRowsChanged.elapsed() > 1000;
        },
        kStepTimeoutMs);
    return index;
}

} // namespace

void whenFileDialogAppears(std::function<void(QFileDialog *dialog)> answer)
{
    whenDialogAppears<QFileDialog>(std::move(answer));
}

bool typeFileNames(QFileDialog *dialog, const QStringList &names)
{
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    if (!edit) {
        qWarning("file driver: the dialog has no file name box");
        return false;
    }
    QString text;
    // One name goes in bare; a.txt and b.txt become "a.txt" "b.txt". An empty list clears the box.
    if (names.size() == 1) {
        text = names.first();
    } else {
        QStringList quoted;
        for (const QString &name : names)
            quoted << QLatin1Char('"') + name + QLatin1Char('"');
        text = quoted.join(QLatin1Char(' '));
    }
    edit->setText(text);
    return true;
}

bool clickFiles(QFileDialog *dialog, const QStringList &names)
{
    auto *view = dialog->findChild<QListView *>(QStringLiteral("listView"));
    if (!view) {
        qWarning("file driver: the dialog has no file list");
        return false;
    }
    // The first click, without a modifier, replaces any selection the dialog came with; Ctrl then
    // adds to it.
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    for (const QString &name : names) {
        const QModelIndex index = listedIndex(dialog, view, name);
        if (!index.isValid()) {
            qWarning("file driver: %s is not listed in the dialog", qPrintable(name));
            return false;
        }
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(index).center());
        modifiers = Qt::ControlModifier;
    }
    return true;
}

bool pickFilter(QFileDialog *dialog, int index)
{
    auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo"));
    if (!combo || index < 0 || index >= combo->count()) {
        qWarning("file driver: the dialog has no filter %d", index);
        return false;
    }
    // One key press per row: from filter 0 to 2 takes two Downs. Unlike setCurrentIndex, keys also
    // make the combo box emit activated.
    while (combo->currentIndex() != index)
        QTest::keyClick(combo, combo->currentIndex() < index ? Qt::Key_Down : Qt::Key_Up);
    return true;
}

bool acceptEnabled(QFileDialog *dialog)
{
    QAbstractButton *button = buttonWithRole(dialog, QDialogButtonBox::AcceptRole);
    return button && button->isEnabled();
}

bool pressAccept(QFileDialog *dialog)
{
    return pressButton(dialog, QDialogButtonBox::AcceptRole);
}

bool pressCancel(QFileDialog *dialog)
{
    return pressButton(dialog, QDialogButtonBox::RejectRole);
}

void chooseFile(const QString &name)
{
    chooseFiles({name});
}

void chooseFiles(const QStringList &names)
{
    // The names are captured by value, since the lambda outlives this call.
    whenFileDialogAppears([names](QFileDialog *dialog) {
        if (typeFileNames(dialog, names))
            pressAccept(dialog);
        else
            dialog->reject();
    });
}

void selectFiles(const QStringList &names)
{
    whenFileDialogAppears([names](QFileDialog *dialog) {
        if (clickFiles(dialog, names))
            pressAccept(dialog);
        else
            dialog->reject();
    });
}

void pressFileDialogOK()
{
    whenFileDialogAppears([](QFileDialog *dialog) { pressAccept(dialog); });
}

void cancelFileDialog()
{
    whenFileDialogAppears([](QFileDialog *dialog) { pressCancel(dialog); });
}

} // namespace quillet::testing
