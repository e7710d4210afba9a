// What a program carried over from Windows writes: the component's headers only, the Windows
// flag names of every dialog at their Windows values, one event handled. It opens a file in a
// hooked open dialog whose OK handler refuses the first OK, then checks that the flags it set
// came back unchanged. Prints "consumer: <file name> after 2 OKs".
#include <quillet/functions.h>
#include <quillet/testing/filedriver.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

using namespace quillet;

// The Windows values, as a Windows program has them.
static_assert(OFN_FILEMUSTEXIST == 0x1000 && OFN_ALLOWMULTISELECT == 0x200);
static_assert(CC_FULLOPEN == 0x2 && CC_PREVENTFULLOPEN == 0x4);
static_assert(CF_EFFECTS == 0x100 && CF_LIMITSIZE == 0x2000);
static_assert(PD_PRINTSETUP == 0x40 && PD_RETURNDC == 0x100);
static_assert(PSD_MARGINS == 0x2 && PSD_INHUNDREDTHSOFMILLIMETERS == 0x8);

// Refuses the first OK, lets the next one through; nothing else is overridden.
class RefuseFirstOk : public DialogEvents {
public:
    void DialogOK(bool &bCancel) override { bCancel = ++oks == 1; }
    int oks = 0;
};

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("letter.txt")));
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.close();

    Factory component;
    const DialogRef dialog = component.createDialog();
    RefuseFirstOk events;
    dialog->subscribe(&events);
    dialog->setHookDialog(true);
    dialog->setInitialDirectory(folder.path());
    dialog->setFilter(QStringLiteral("Text files (*.txt)|*.txt"));
    const int32_t flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    dialog->setFlags(flags);

    // The first OK is refused and the dialog stays up with the name in it; the second goes through.
    testing::chooseFile(QStringLiteral("letter.txt"));
    testing::pressFileDialogOK();
    try {
        dialog->ShowOpenDialog();
    } catch (const NumberedError &error) {
        std::fprintf(stderr, "Error %d: %s\n", error.number(), qPrintable(error.description()));
        return 1;
    }
    dialog->unsubscribe(&events);
    const QString chosen = QDir(folder.path()).relativeFilePath(dialog->FileName());
    std::printf("consumer: %s after %d OKs\n", qPrintable(chosen), events.oks);
    return chosen == QStringLiteral("letter.txt") && events.oks == 2 && dialog->Flags() == flags ? 0 : 1;
}
