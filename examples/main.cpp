// Shows Quillet's colour dialog and lets the dialog driver answer it as a user would:
// it picks blue and presses OK. Runs offscreen too: QT_QPA_PLATFORM=offscreen ./quillet-example
#include <quillet/functions.h>
#include <quillet/testing/colourfontprintdriver.h>

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);

    quillet::Factory component;
    const quillet::DialogRef dialog = component.createDialog();
    dialog->setTitle(QStringLiteral("Choose a colour"));
    dialog->setColor(quillet::rgb(255, 0, 0));
    dialog->setRaiseOnCancel(true);

    quillet::testing::pickColor(quillet::rgb(0, 0, 255));
    try {
        dialog->ShowColorDialog();
    } catch (const quillet::NumberedError &error) {
        std::fprintf(stderr, "Error %d: %s\n", error.number(), qPrintable(error.description()));
        return 1;
    }
    // COLORREF: red in the low byte, so blue is &HFF0000.
    std::printf("%s: &H%06X\n", qPrintable(dialog->Title()), unsigned(dialog->Color()));
    return dialog->Color() == quillet::rgb(0, 0, 255) ? 0 : 1;
}
