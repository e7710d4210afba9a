// The Font page of the whole window over the real component: the user picks a face and a
// colour in the real font dialog and the sample is redrawn in them.

#include "e2eworld.h"

#include <quillet/testing/dialogdriver.h>
#include "toolkit/picturebox.h"

#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>

namespace {

// Each test builds its own e2e::World, opens tab 3 and arms a handler for the next modal dialog
// before it clicks a button, because the handler has to answer the dialog while the click is still
// being handled. The handler leaves what it found in the test's local variables, and the checks
// run once the click returns. A redrawn sample is compared with a second picture box that drawnBy
// paints with the expected font and colour.
const QString SampleText = QStringLiteral("The Force is Strong");

// What the driver saw of the font dialog.
struct Seen {
    // Stays false when no dialog came or either list was missing, so a test can tell that from a
    // wrong choice.
    bool fontDialog = false;
    // Read back from the list, not copied from the request; empty after a cancel or with no
    // current row.
    QString face;
};

// Picks face and colour in the next font dialog and confirms, or cancels it. The dialog is
// closed whatever it holds, so a failed lookup cannot leave the test hanging.
void answerFontDialog(Seen &seen, const QString &face, const QString &colour, bool confirm)
{
    // The handler outlives this call, so the strings are copied; seen is held by reference and
    // must live until the dialog is answered.
    quillet::testing::whenModalAppears([&seen, face, colour, confirm](QWidget *modal) {
        auto *dialog = qobject_cast<QDialog *>(modal);
        if (!dialog)
            return;
        auto *faces = dialog->findChild<QListWidget *>(QStringLiteral("faceList"));
        auto *colours = dialog->findChild<QComboBox *>(QStringLiteral("colorList"));
        seen.fontDialog = faces && colours;
        // The lists are looked up before this, so a cancelled run still proves that the font
        // dialog came up.
        if (!seen.fontDialog || !confirm) {
            dialog->reject();
            return;
        }
        // MatchFixedString compares the whole text, ignoring case. With no match the current row
        // stays, and seen.face shows the wrong face.
        const auto items = faces->findItems(face, Qt::MatchFixedString);
        if (!items.isEmpty())
            faces->setCurrentItem(items.first());
        // findText gives -1 for an unknown colour, which leaves the combo box with no selection.
        colours->setCurrentIndex(colours->findText(colour));
        seen.face = faces->currentItem() ? faces->currentItem()->text() : QString();
        dialog->accept();
    });
}

// The sample line drawn by hand on a box like the window's.
QImage drawnBy(const toolkit::PictureBox &like, const QFont &font, quillet::ColorRef colour)
{
    toolkit::PictureBox box;
    // Palette and size must match the window's box, since the images are compared whole.
    box.setPalette(like.palette());
    box.resize(like.size());
    box.setAutoRedraw(true);
    box.fontObject()->setFont(font);
    box.setForeColor(colour);
    box.clear();
    box.printLine(SampleText);
    return box.image();
}

} // namespace

class tst_FontPageE2E : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        const QStringList families = QFontDatabase::families();
        // Sans is the starting face and Serif the chosen one; with either missing, Qt would
        // substitute another font. A skip here skips every test in the class.
        if (!families.contains(QStringLiteral("DejaVu Sans")) || !families.contains(QStringLiteral("DejaVu Serif")))
            QSKIP("needs the DejaVu fonts (fonts-dejavu-core)");
    }

    void commands_data()
    {
        QTest::addColumn<QByteArray>("button");
        QTest::newRow("plain") << QByteArray("cmdFont");
        QTest::newRow("hooked") << QByteArray("cmdFontHooked");
    }

    // Qt Test finds a test's rows by its name plus _data, so each test forwards to the shared
    // table.
    void chosenFaceAndColourRedrawSample_data() { commands_data(); }
    void chosenFaceAndColourRedrawSample()
    {
        QFETCH(QByteArray, button);

        e2e::World w;
        QVERIFY(w.showTab(3));
        toolkit::PictureBox &sample = *w.get<toolkit::PictureBox>("picFontSample");
        const QFont sans(QStringLiteral("DejaVu Sans"), 14);
        sample.fontObject()->setFont(sans);
        // Comparing before the dialog is used shows that drawnBy matches the window's own drawing.
        w.window.DrawFontSample();
        QCOMPARE(sample.image(), drawnBy(sample, sans, sample.foreColor()));

        Seen seen;
        answerFontDialog(seen, QStringLiteral("DejaVu Serif"), QStringLiteral("Red"), true);
        w.click(button.constData());

        QVERIFY(seen.fontDialog);
        QCOMPARE(seen.face, QStringLiteral("DejaVu Serif"));
        QVERIFY(w.messages.shown.isEmpty());
        QCOMPARE(sample.fontObject()->Name(), QStringLiteral("DejaVu Serif"));
        QCOMPARE(sample.foreColor(), quillet::rgb(255, 0, 0));
        // Size 14 is never picked in the dialog, so it must carry over from the starting font.
        QCOMPARE(sample.image(), drawnBy(sample, QFont(QStringLiteral("DejaVu Serif"), 14), quillet::rgb(255, 0, 0)));
    }

    void cancelLeavesSample_data() { commands_data(); }
    void cancelLeavesSample()
    {
        QFETCH(QByteArray, button);

        e2e::World w;
        QVERIFY(w.showTab(3));
        toolkit::PictureBox &sample = *w.get<toolkit::PictureBox>("picFontSample");
        // These are value copies, so later drawing on the sample cannot change them.
        const QImage before = sample.image();
        const QFont fontBefore = sample.fontObject()->font();
        const quillet::ColorRef colourBefore = sample.foreColor();

        Seen seen;
        answerFontDialog(seen, QStringLiteral("DejaVu Serif"), QStringLiteral("Red"), false);
        w.click(button.constData());

        QVERIFY(seen.fontDialog);
        QVERIFY(w.messages.shown.isEmpty());
        QCOMPARE(sample.fontObject()->font(), fontBefore);
        QCOMPARE(sample.foreColor(), colourBefore);
        QCOMPARE(sample.image(), before);
    }

    void typedSizeFieldsReachTheDialog()
    {
        // Letters typed into the size fields are dropped; the digits reach the dialog as its limits.
        e2e::World w;
        QVERIFY(w.showTab(3));
        auto *txtFontMin = w.get<QLineEdit>("txtFontMin");
        auto *txtFontMax = w.get<QLineEdit>("txtFontMax");
        txtFontMin->clear();
        QTest::keyClicks(txtFontMin, QStringLiteral("1x0"));
        txtFontMax->clear();
        QTest::keyClicks(txtFontMax, QStringLiteral("2-0."));
        QCOMPARE(txtFontMin->text(), QStringLiteral("10"));
        QCOMPARE(txtFontMax->text(), QStringLiteral("20"));
        // One beep for the x in "1x0", two for the - and . in "2-0.".
        QCOMPARE(w.messages.beeps, 3);

        // Zero matches neither expected limit, so a missing sizeBox fails the comparisons below.
        int minimum = 0, maximum = 0;
        quillet::testing::whenModalAppears([&](QWidget *modal) {
            if (auto *box = modal->findChild<QSpinBox *>(QStringLiteral("sizeBox"))) {
                minimum = box->minimum();
                maximum = box->maximum();
            }
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
        });
        w.click("cmdFont");
        QCOMPARE(minimum, 10);
        QCOMPARE(maximum, 20);
        QVERIFY(w.messages.shown.isEmpty());
    }
};

QTEST_MAIN(tst_FontPageE2E)
#include "tst_fontpage_e2e.moc"
