// Under a German locale (the test runs with LANG and LC_ALL set to de_DE.UTF-8) the
// component speaks German: its own font dialog, its questions and refusals, its error
// descriptions, and Qt's own file dialog, whose translation the component loads too. The
// classic runtime's error texts stay as they are.

#include "filetestsupport.h"

#include <quillet/commondialog.h>
#include "quillet/fontdialog.h"
#include <quillet/testing/colourfontprintdriver.h>
#include <quillet/testing/dialogdriver.h>
#include <quillet/testing/filedriver.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace quillet;
using namespace quillet::testing;

namespace {

// "name: text" for each named control, so that a difference names the control.
template <class T>
QString shown(const QWidget &dialog, const char *name, QString (T::*text)() const)
{
    // T comes from the member pointer, not from the widget's real class: &QCheckBox::text is
    // inherited, so T is QAbstractButton there and the search is for any button of that name. A
    // control that is absent or of another type gives "(none)" in place of a null dereference, and
    // the comparison then fails with the control's name in view.
    const T *control = dialog.findChild<T *>(QString::fromLatin1(name));
    const QString shownText = control ? (control->*text)() : QStringLiteral("(none)");
    return QStringLiteral("%1: %2").arg(QString::fromLatin1(name), shownText);
}

QString buttonText(const QWidget &dialog, QDialogButtonBox::StandardButton which)
{
    // The button is looked up by its role, so the lookup does not depend on the language being
    // tested. Qt's file dialog and the component's font dialog are both searched for a box named
    // "buttonBox"; without the box, or without that button in it, the text is "(none)".
    const auto *box = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    const QPushButton *button = box ? box->button(which) : nullptr;
    return button ? button->text() : QStringLiteral("(none)");
}

QStringList items(const QListWidget *list)
{
    QStringList texts;
    // The null test sits in the loop condition, so a list that was not found gives an empty result
    // and fails the caller's comparison.
    for (int i = 0; list && i < list->count(); ++i)
        texts << list->item(i)->text();
    return texts;
}

} // namespace

// Qt Test runs initTestCase before the other slots, and the rest rely on the translations it
// leaves loaded. Each _data slot supplies the rows for the slot of the same name.
class TestTranslations : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the remaining tests, so a wrong locale shows up once,
        // as its cause, and not as a series of mismatched texts.
        QCOMPARE(QLocale::system().language(), QLocale::German);
        // The first dialog object loads the translations.
        CommonDialog first;
    }

    // The driver picks a style by its weight and slant: the names are German here.
    void driverPicksStyleByWeight_data()
    {
        QTest::addColumn<int>("weight");
        QTest::addColumn<bool>("italic");
        QTest::newRow("bold") << 700 << false;
        QTest::newRow("italic") << 400 << true;
        QTest::newRow("bold italic") << 700 << true;
        QTest::newRow("regular") << 400 << false;
    }

    void driverPicksStyleByWeight()
    {
        QFETCH(int, weight);
        QFETCH(bool, italic);
        const auto font = std::make_shared<FontObject>();
        // The font starts as the opposite of what is picked, so a pick that changes nothing cannot
        // pass. For the row "bold" (700, not italic) it starts not bold and italic, and must end
        // bold and upright.
        font->setBold(weight < 600);
        font->setItalic(!italic);
        CommonDialog dialog;
        dialog.setFont(font);
        FontPick pick;
        pick.weight = weight;
        pick.italic = italic;
        // The pick has to be set up before ShowFontDialog, because the result is read from the
        // font as soon as that call returns.
        pickFont(pick);
        dialog.ShowFontDialog();
        QCOMPARE(font->Bold(), weight >= 600);
        QCOMPARE(font->Italic(), italic);
    }

    void fontDialog()
    {
        CommonDialog dialog;
        dialog.setFlags(CF_EFFECTS);
        QStringList texts;
        QStringList styles;
        QString firstColour;
        // The handler only collects texts; the comparisons wait until the dialog has closed.
        // QCOMPARE returns from the function it stands in, so a failure inside the lambda would
        // leave only the lambda, before reject() was reached.
        whenDialogAppears<FontDialog>([&](FontDialog *font) {
            QStringList labels;
            for (const QLabel *label : font->findChildren<QLabel *>()) {
                // Only a label with a buddy names an input control, and the buddy's object name
                // serves as its key, as in "sizeBox: Schrift&grad:". Other labels are passed over.
                if (label->buddy())
                    labels << label->buddy()->objectName() + QStringLiteral(": ") + label->text();
            }
            // findChildren follows the widget tree, so sorting keeps the expected list independent
            // of the layout. The keys then come as colorList, faceList, sizeBox, styleList.
            labels.sort();
            texts << font->windowTitle() << labels;
            texts << shown(*font, "effects", &QGroupBox::title) << shown(*font, "underlineBox", &QCheckBox::text)
                  << shown(*font, "strikeoutBox", &QCheckBox::text) << buttonText(*font, QDialogButtonBox::Ok)
                  << buttonText(*font, QDialogButtonBox::Cancel);
            styles = items(font->findChild<QListWidget *>(QStringLiteral("styleList")));
            // Without the combo box firstColour stays empty, which fails the comparison with
            // "Schwarz".
            if (const auto *colours = font->findChild<QComboBox *>(QStringLiteral("colorList")))
                firstColour = colours->itemText(0);
            font->reject();
        });
        dialog.ShowFontDialog();

        QCOMPARE(texts, (QStringList{"Schriftart", "colorList: &Farbe:", "faceList: &Schriftart:",
                                     "sizeBox: Schrift&grad:", "styleList: Schrifts&til:", "effects: Effekte",
                                     "underlineBox: &Unterstrichen",
                                     "strikeoutBox: &Durchgestrichen", "OK", "Abbrechen"}));
        // Unlike the labels, the styles are not sorted: the order in the list is checked too.
        QCOMPARE(styles, (QStringList{"Standard", "Kursiv", "Fett", "Fett Kursiv"}));
        QCOMPARE(firstColour, QStringLiteral("Schwarz"));
    }

    // Qt's own texts, and the component's refusal of a folder that does not exist.
    void fileDialog()
    {
        // The folder is given a.txt and nothing called "nowhere", so the name typed below points
        // into a missing directory.
        const filetest::FileFolder folder({QStringLiteral("a.txt")});
        CommonDialog dialog;
        dialog.setFlags(OFN_PATHMUSTEXIST);
        QStringList texts;
        QString refusal;
        whenFileDialogAppears([&](QFileDialog *fileDialog) {
            texts << shown(*fileDialog, "lookInLabel", &QLabel::text) << shown(*fileDialog, "fileNameLabel", &QLabel::text)
                  << shown(*fileDialog, "fileTypeLabel", &QLabel::text) << buttonText(*fileDialog, QDialogButtonBox::Open)
                  << buttonText(*fileDialog, QDialogButtonBox::Cancel);
            // This handler must be in place before pressAccept, since accepting the name is what
            // brings up the refusal. It closes the message box; the file dialog is still open
            // after a refusal, and pressCancel ends it.
            whenDialogAppears<QMessageBox>([&refusal](QMessageBox *box) {
                refusal = box->text();
                box->accept();
            });
            typeFileNames(fileDialog, {QStringLiteral("nowhere/b.txt")});
            pressAccept(fileDialog);
            pressCancel(fileDialog);
        });
        dialog.ShowOpenDialog();

        QCOMPARE(texts, (QStringList{"lookInLabel: Suchen in:", "fileNameLabel: Datei&name:",
                                     "fileTypeLabel: Dateien des Typs:", "&Öffnen", "Abbrechen"}));
        // The refusal names the missing directory, not the file typed: its first line ends in
        // "nowhere", without "b.txt".
        QCOMPARE(refusal, folder.path("nowhere")
                              + QStringLiteral("\nDer Pfad ist nicht vorhanden.\n"
                                               "Überprüfen Sie den Pfad, und wiederholen Sie den Vorgang."));
    }

    void helpBox()
    {
        CommonDialog dialog;
        dialog.setHelpFile(QStringLiteral("C:\\WINNT\\HELP\\WORDPAD.HLP"));
        dialog.setHelpCommand(11);
        QString title, text;
        // The texts are copied out before accept(), because the box is not available once ShowHelp
        // has returned.
        whenDialogAppears<QMessageBox>([&](QMessageBox *box) {
            title = box->windowTitle();
            text = box->text();
            box->accept();
        });
        dialog.ShowHelp();
        QCOMPARE(title, QStringLiteral("Quillet-Hilfe"));
        // The path is expected exactly as it was set, backslashes included, inside the translated
        // sentence.
        QCOMPARE(text, QStringLiteral("Die Hilfedatei C:\\WINNT\\HELP\\WORDPAD.HLP wurde nicht gefunden."));
    }

    void errorDescriptions_data()
    {
        // QFETCH needs the exact type of the column, and so does each value streamed into a row;
        // hence the casts to int32_t below.
        QTest::addColumn<int32_t>("number");
        QTest::addColumn<QString>("description");
        QTest::newRow("the component's own")
            << int32_t(quillet::err::FontSizeRange)
            << QStringLiteral("Die kleinste Schriftgröße ist größer als die größte Schriftgröße");
        QTest::newRow("cancel") << int32_t(quillet::CancelError) << QStringLiteral("Der Dialog wurde abgebrochen");
        QTest::newRow("classic runtime text") << int32_t(quillet::err::FileNotFound) << QStringLiteral("File not found");
    }

    void errorDescriptions()
    {
        QFETCH(int32_t, number);
        QFETCH(QString, description);
        // No dialog is made in this test, so the German rows depend on the one that initTestCase
        // made.
        QCOMPARE(quillet::NumberedError(number).description(), description);
    }
};

FILETEST_MAIN(TestTranslations)
#include "tst_translations.moc"
