// Shows Quillet's colour dialog, hooked, and lets the dialog driver answer it as a user would:
// it picks blue and presses OK, and the program's handler lets the OK through.
// Runs offscreen too: QT_QPA_PLATFORM=offscreen ./quillet-example
#include <quillet/functions.h>
#include <quillet/testing/colourfontprintdriver.h>

#include <QApplication>

#include <cstdio>

using namespace quillet;

// Handles the OK of a hooked dialog; the other five events keep their defaults.
class OkCounter : public DialogEvents {
public:
    void DialogOK(bool &bCancel) override
    {
        ++oks;
        bCancel = false; // true would keep the dialog up
    }
    int oks = 0;
};

int main(int argc, char **argv)
{
    QApplication application(argc, argv);

    Factory component;
    const DialogRef dialog = component.createDialog();
    OkCounter events;
    dialog->subscribe(&events);
    dialog->setHookDialog(true);
    dialog->setTitle(QStringLiteral("Choose a colour"));
    dialog->setColor(rgb(255, 0, 0));
    dialog->setFlags(CC_RGBINIT | CC_FULLOPEN);
    dialog->setRaiseOnCancel(true);

    testing::pickColor(rgb(0, 0, 255));
    try {
        dialog->ShowColorDialog();
    } catch (const NumberedError &error) {
        std::fprintf(stderr, "Error %d: %s\n", error.number(), qPrintable(error.description()));
        return 1;
    }
    dialog->unsubscribe(&events);
    // COLORREF: red in the low byte, so blue is &HFF0000.
    std::printf("%s: &H%06X\n", qPrintable(dialog->Title()), unsigned(dialog->Color()));
    return dialog->Color() == rgb(0, 0, 255) && events.oks == 1 ? 0 : 1;
}
