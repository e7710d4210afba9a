/*
 * Exercises a PictureBox through its public calls and judges it by the state it reports and the
 * pixels it produces. Most tests turn on auto redraw, give the box a size, print, and then read
 * image(), where inkBounds measures what differs from the resolved background. The focus test
 * needs a real active window, while the others work on boxes that are never shown. Each test
 * builds its own box, so no state passes between them.
 */
#include "../support/imagetesting.h"
#include "toolkit/picturebox.h"

#include <QLineEdit>
#include <QtTest>

using imagetesting::inkBounds;

using toolkit::PictureBox;

namespace {


// Resolves the colour through the box's own palette, so the ink measurements hold under whatever
// theme the tests run with.
QColor backgroundOf(const PictureBox &box)
{
    return quillet::toQColor(box.backColor(), box.palette());
}

} // namespace

class PictureBoxTest : public QObject {
    Q_OBJECT
private slots:
    void startsOnTheButtonFaceReference()
    {
        PictureBox box;
        QCOMPARE(uint32_t(box.backColor()), 0x8000000Fu);
        QVERIFY(quillet::isSystemColor(box.foreColor()));
        QVERIFY(box.image().isNull());
    }

    // Tab and a click both give a box the focus, and it looks the same with it as without.
    void takesTheFocusWithoutAMark_data()
    {
        QTest::addColumn<bool>("border");
        QTest::newRow("with its border") << true;
        QTest::newRow("a page, without") << false;
    }
    void takesTheFocusWithoutAMark()
    {
        QFETCH(bool, border);
        QWidget window;
        // Created before the box, so it comes first in the tab order and one Tab moves from it to
        // the box.
        auto *before = new QLineEdit(&window);
        auto *box = new PictureBox(&window);
        box->setBorder(border);
        box->setGeometry(0, 40, 200, 60);
        window.show();
        // hasFocus() is true only in the active window, so the focus checks must wait for
        // activation.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        before->setFocus();
        // Taken while the line edit holds the focus, as the reference for the exact pixel
        // comparison after Tab.
        const QImage unfocused = box->grab().toImage();

        QTest::keyClick(before, Qt::Key_Tab);
        QVERIFY(box->hasFocus());
        QCOMPARE(box->grab().toImage(), unfocused);

        // Takes the focus away again; otherwise the check after the click would pass on the focus
        // left by Tab.
        before->setFocus();
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(box->hasFocus());
    }

    // A hidden box is sized without a resize event; the image must follow the size anyway.
    void imageFollowsTheSizeOfAHiddenBox()
    {
        PictureBox box;
        // With no border the image is expected to match the full geometry, 400 by 90.
        box.setBorder(false);
        box.setAutoRedraw(true);
        box.setGeometry(0, 0, 400, 90);
        box.clear();
        box.printLine(QStringLiteral("The Force is Strong, and the line is long"));
        QCOMPARE(box.image().size(), QSize(400, 90));
        const QRect ink = inkBounds(box.image(), backgroundOf(box));
        QVERIFY(ink.right() > 100);
    }

    void printsOneLineAtTheTopLeft()
    {
        PictureBox box;
        box.setAutoRedraw(true);
        box.resize(300, 100);
        box.clear();
        box.printLine(QStringLiteral("The Force is Strong"));
        box.refresh();

        const QFontMetrics metrics(box.fontObject()->font());
        const QRect ink = inkBounds(box.image(), backgroundOf(box));
        QVERIFY(!ink.isEmpty());
        QVERIFY2(ink.left() < 4, qPrintable(QStringLiteral("ink starts at x=%1").arg(ink.left())));
        QVERIFY(ink.top() < metrics.height());
        // QRect::bottom() is inclusive: with a line height of 16, the first line covers rows 0 to
        // 15, so ink at 16 would already be on the second.
        QVERIFY2(ink.bottom() < metrics.height(), "ink below the first line");
        // printLine ends the line: x returns to 0 and y moves down by one line height.
        QCOMPARE(box.drawingPosition(), QPoint(0, metrics.height()));
    }

    void clearStartsOver()
    {
        PictureBox box;
        box.setAutoRedraw(true);
        box.resize(300, 100);
        box.clear();
        box.printLine(QStringLiteral("The Force is Strong"));
        // A deep copy keeps the one-line picture independent of the box's later drawing.
        const QImage once = box.image().copy();

        box.printLine(QStringLiteral("The Force is Strong"));
        const QFontMetrics metrics(box.fontObject()->font());
        QVERIFY2(inkBounds(box.image(), backgroundOf(box)).bottom() >= metrics.height(),
                 "a second print goes on the next line");

        box.clear();
        QCOMPARE(box.drawingPosition(), QPoint(0, 0));
        QVERIFY(inkBounds(box.image(), backgroundOf(box)).isEmpty());
        box.printLine(QStringLiteral("The Force is Strong"));
        // Equality with the first picture shows that clear resets both the pixels and the
        // position; a leftover offset would shift the text.
        QCOMPARE(box.image(), once);
    }

    void colourReferencesResolveThroughThePalette_data()
    {
        QTest::addColumn<uint>("backColor");
        QTest::addColumn<QColor>("painted");
        // Values with the top bit set refer to a palette role; the rest hold blue, green and red
        // from high byte to low, so 0x000000FF is red and 0x00FF0000 is blue.
        QTest::newRow("button face reference") << 0x8000000Fu << QColor(10, 20, 30);
        QTest::newRow("window reference") << 0x80000005u << QColor(40, 50, 60);
        QTest::newRow("pure red") << 0x000000FFu << QColor(255, 0, 0);
        QTest::newRow("pure blue") << 0x00FF0000u << QColor(0, 0, 255);
    }

    void colourReferencesResolveThroughThePalette()
    {
        QFETCH(uint, backColor);
        QFETCH(QColor, painted);
        PictureBox box;
        QPalette palette = box.palette();
        palette.setColor(QPalette::Button, QColor(10, 20, 30));
        palette.setColor(QPalette::Base, QColor(40, 50, 60));
        box.setPalette(palette);
        box.setAutoRedraw(true);
        box.resize(50, 20);
        box.setBackColor(quillet::ColorRef(backColor));
        // The box must hand back the reference as given, not the colour it resolved to.
        QCOMPARE(uint32_t(box.backColor()), backColor);
        QCOMPARE(box.image().pixelColor(25, 10), painted);
        // The stored image and the painted widget are checked separately, at a point well away
        // from the edges.
        QCOMPARE(box.grab().toImage().pixelColor(25, 10), painted);
    }

    void printsInTheForeColour()
    {
        PictureBox box;
        box.setAutoRedraw(true);
        box.resize(200, 60);
        box.setBackColor(quillet::rgb(255, 255, 255));
        box.setForeColor(quillet::rgb(255, 0, 0));
        QFont big = box.fontObject()->font();
        // Large letters have strokes thick enough to cover whole pixels; thin antialiased ones
        // might blend with the white and never give pure red.
        big.setPixelSize(30);
        box.fontObject()->setFont(big);
        box.printLine(QStringLiteral("MMMM"));
        const QImage pixels = box.image().convertToFormat(QImage::Format_ARGB32);
        bool red = false;
        for (int y = 0; y < pixels.height() && !red; ++y)
            for (int x = 0; x < pixels.width() && !red; ++x)
                red = pixels.pixelColor(x, y) == QColor(255, 0, 0);
        QVERIFY(red);
    }
};

// Supplies a main with the application object that widgets need, and runs each private slot, once
// per row where a matching _data slot exists.
QTEST_MAIN(PictureBoxTest)
#include "tst_picturebox.moc"
