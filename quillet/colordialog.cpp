#include <quillet/commondialog.h>
#include "quillet/customcolors.h"
#include "quillet/dialogsupport.h"
#include "quillet/shows.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QDialogButtonBox>

#include <array>

namespace quillet {

namespace {

// The parts of Qt's colour dialog that define a colour of one's own, as against picking
// one of the basic or custom colours.
void hideColourDefinition(QColorDialog &dialog)
{
    static const char *const parts[] = {"QColorPicker", "QColorLuminancePicker", "QColorShower"};
    for (QWidget *child : dialog.findChildren<QWidget *>()) {
        const char *className = child->metaObject()->className();
        for (const char *part : parts) {
            if (qstrcmp(className, part) == 0)
                child->hide();
        }
        // "Add to Custom Colors" and "Pick Screen Color": the push buttons outside the OK/Cancel box.
        auto *button = qobject_cast<QAbstractButton *>(child);
        if (button && !qobject_cast<QDialogButtonBox *>(button->parentWidget()))
            button->hide();
    }
}

struct ColorFlag {
    int32_t flag;
    void (*apply)(QColorDialog &); // null: nothing to do here
};

// What each CC_ flag does here; quillet/README.md lists the same.
const ColorFlag colorFlags[] = {
    {CC_RGBINIT, nullptr}, // the dialog always starts at Color
    {CC_FULLOPEN, nullptr}, // Qt's dialog is always fully open
    {CC_PREVENTFULLOPEN, hideColourDefinition}, // basic and custom colours only
    {CC_SOLIDCOLOR, nullptr}, // Qt offers solid colours only (no alpha)
    {CC_ANYCOLOR, nullptr}, // Qt's basic set is always the full one
};

void applyFlags(QColorDialog &dialog, int32_t flags)
{
    for (const ColorFlag &entry : colorFlags) {
        if ((flags & entry.flag) && entry.apply)
            entry.apply(dialog);
    }
}

// Qt keeps the custom colours in a static store of its own; the component's table is the
// truth, so it is copied in before the dialog and the user's changes copied back after,
// however the dialog ends. A colour the user left alone keeps its value, even a system
// colour reference.
class CustomColorSession {
public:
    CustomColorSession()
    {
        for (int16_t i = 0; i < 16; ++i) {
            m_shown[size_t(i)] = toQColor(CustomColorTable::instance().at(i));
            QColorDialog::setCustomColor(i, m_shown[size_t(i)]);
        }
    }
    ~CustomColorSession()
    {
        for (int16_t i = 0; i < 16; ++i) {
            const QColor now = QColorDialog::customColor(i);
            if (now.rgb() != m_shown[size_t(i)].rgb())
                CustomColorTable::instance().set(i, fromQColor(now));
        }
    }
    CustomColorSession(const CustomColorSession &) = delete;
    CustomColorSession &operator=(const CustomColorSession &) = delete;

private:
    std::array<QColor, 16> m_shown;
};

} // namespace

void showColorDialog(CommonDialog &dialog)
{
    // The table goes in before the dialog is made: Qt's dialog selects the custom well that
    // holds its starting colour, and "Add to Custom Colors" writes into the selected well.
    CustomColorSession customColors;
    OwnerSession session(dialog.OwnerWindow());
    HookedDialog<QColorDialog> colorDialog(dialog, toQColor(dialog.Color()), session.owner());
    colorDialog.setOption(QColorDialog::DontUseNativeDialog);
    if (!dialog.Title().isEmpty())
        colorDialog.setWindowTitle(dialog.Title());
    applyFlags(colorDialog, dialog.Flags());
    if (!session.exec(colorDialog)) {
        finishCancelled(dialog);
        return;
    }
    dialog.setColor(fromQColor(colorDialog.selectedColor()));
}

} // namespace quillet
