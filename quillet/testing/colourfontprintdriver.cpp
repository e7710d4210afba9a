/*
 * Answers colour, font and print dialogs from a script by finding their controls and operating
 * them. The pick functions hand a callback to whenDialogAppears; the callback makes its choices
 * through the matching choose function and then closes the dialog. The font and print choosers
 * return whether everything asked for was found, which decides between confirming and rejecting.
 * Most controls are found by object name, so the names here must match those the dialogs give
 * them.
 */
#include <quillet/testing/colourfontprintdriver.h>


#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QPrintDialog>
#include <QPushButton>
#include <QSpinBox>

namespace quillet::testing {

namespace {

// The roles by which the font dialog's style items tell their weight and slant (quillet/README.md).
constexpr int StyleWeightRole = Qt::UserRole;
constexpr int StyleItalicRole = Qt::UserRole + 1;

// A missing control or item means the dialog is not the one the script expects: the
// helpers warn and report it, and the queued forms then cancel rather than answer a
// different question.
template <class T>
T *control(QDialog &dialog, const char *name)
{
    T *found = dialog.findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qWarning("dialog driver: the dialog has no control named %s", name);
    return found;
}

// The style row with this weight and slant (the weight taken as bold from 600 up, as Windows does).
bool selectStyle(QListWidget *list, std::optional<int> weight, std::optional<bool> italic)
{
    // A null list has already been reported by control(). Without a current row there is nothing
    // to fill in the half of the style that the pick leaves open.
    if (!list || !list->currentItem())
        return false;
    const QListWidgetItem *current = list->currentItem();
    // What the pick leaves open comes from the current row: on an upright row of weight 400, a
    // pick of italic alone looks for a slanted row that is not bold.
    const bool bold = weight ? *weight >= 600 : current->data(StyleWeightRole).toInt() >= 600;
    const bool slanted = italic ? *italic : current->data(StyleItalicRole).toBool();
    for (int row = 0; row < list->count(); ++row) {
        const QListWidgetItem *item = list->item(row);
        // Weights are compared only as bold or not, so a pick of 900 matches a row of 700, and the
        // first such row wins.
        if ((item->data(StyleWeightRole).toInt() >= 600) == bold && item->data(StyleItalicRole).toBool() == slanted) {
            list->setCurrentRow(row);
            return true;
        }
    }
    qWarning("dialog driver: the style list has no style of weight %d%s", bold ? 700 : 400, slanted ? ", italic" : "");
    return false;
}

bool isFontDialog(const QDialog &dialog)
{
    return dialog.inherits("quillet::FontDialog");
}

bool selectItem(QListWidget *list, const QString &text)
{
    if (!list)
        return false;
    // MatchFixedString compares the whole text but ignores case.
    const auto items = list->findItems(text, Qt::MatchFixedString);
    if (items.isEmpty()) {
        qWarning("dialog driver: %s has no item %s", qPrintable(list->objectName()), qPrintable(text));
        return false;
    }
    list->setCurrentItem(items.first());
    return true;
}

void okOrCancel(QDialog &dialog, bool done)
{
    if (done)
        pressOk(dialog);
    else
        dialog.reject();
}

} // namespace

void pressOk(QDialog &dialog)
{
    for (auto *box : dialog.findChildren<QDialogButtonBox *>()) {
        if (QPushButton *ok = box->button(QDialogButtonBox::Ok)) {
            // A click runs whatever the dialog has attached to its button, which accept() would
            // skip; accept() is left for dialogs without an OK button.
            ok->click();
            return;
        }
    }
    dialog.accept();
}

void chooseColor(QColorDialog &dialog, ColorRef color)
{
    dialog.setCurrentColor(toQColor(color));
}

bool addCustomColor(QColorDialog &dialog, ColorRef color)
{
    chooseColor(dialog, color);
    for (auto *button : dialog.findChildren<QPushButton *>()) {
        // The label is translated in QColorDialog's own context, so the comparison also works when
        // Qt's texts are translated.
        if (button->text() == QColorDialog::tr("&Add to Custom Colors")) {
            button->click();
            return true;
        }
    }
    qWarning("dialog driver: the colour dialog has no Add to Custom Colors button");
    return false;
}

void pickColor(ColorRef color)
{
    whenDialogAppears<QColorDialog>([color](QColorDialog *dialog) {
        chooseColor(*dialog, color);
        pressOk(*dialog);
    });
}

bool chooseFont(QDialog &dialog, const FontPick &pick)
{
    if (!isFontDialog(dialog)) {
        qWarning("dialog driver: the dialog is no font dialog of the component");
        return false;
    }
    // The &= below does not short-circuit: after one failure the remaining choices are still tried
    // and can give their own warnings.
    bool done = true;
    if (!pick.face.isEmpty())
        done &= selectItem(control<QListWidget>(dialog, "faceList"), pick.face);
    if (pick.weight || pick.italic)
        done &= selectStyle(control<QListWidget>(dialog, "styleList"), pick.weight, pick.italic);
    if (pick.size) {
        auto *box = control<QSpinBox>(dialog, "sizeBox");
        done &= box != nullptr;
        if (box)
            box->setValue(*pick.size);
    }
    // An unset value leaves its box as it is, whereas false unchecks it.
    const std::pair<const char *, std::optional<bool>> checks[] = {{"underlineBox", pick.underline},
                                                                  {"strikeoutBox", pick.strikeout}};
    for (const auto &[name, value] : checks) {
        if (!value)
            continue;
        auto *box = control<QCheckBox>(dialog, name);
        done &= box != nullptr;
        if (box)
            box->setChecked(*value);
    }
    if (pick.color) {
        auto *colors = control<QComboBox>(dialog, "colorList");
        // -1 covers both a missing list and a colour the list lacks; either one fails the pick.
        const int index = colors ? colors->findData(*pick.color) : -1;
        if (colors && index < 0)
            qWarning("dialog driver: the colour list has no colour %d", int(*pick.color));
        done &= index >= 0;
        if (index >= 0)
            colors->setCurrentIndex(index);
    }
    return done;
}

void pickFont(const FontPick &pick)
{
    // The pick is captured by value because the caller's object may be gone when the callback
    // runs. A dialog that is not the component's font dialog is neither changed nor closed.
    whenDialogAppears<QDialog>([pick](QDialog *dialog) {
        if (isFontDialog(*dialog))
            okOrCancel(*dialog, chooseFont(*dialog, pick));
    });
}

bool choosePrintCopies(QPrintDialog &dialog, int copies)
{
    auto *box = control<QSpinBox>(dialog, "copies");
    // The spin box clamps the number to its own range, so true means that the control was found,
    // not that it holds exactly this number.
    if (box)
        box->setValue(copies);
    return box != nullptr;
}

void pickPrintCopies(int copies)
{
    whenDialogAppears<QPrintDialog>([copies](QPrintDialog *dialog) {
        // accept() rather than the Print button: the button's file checks would ask a
        // second question when the default output file happens to exist.
        if (choosePrintCopies(*dialog, copies))
            dialog->accept();
        else
            dialog->reject();
    });
}

} // namespace quillet::testing
