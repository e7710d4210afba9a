// The desktop's icons are one picture: the window's 16 px icon (ftest.png), and at each
// larger size the same pixels, each as a square of whole pixels. The SVG draws that
// picture on a grid of its own and renders to each of them exactly, so that what the
// desktop scales from the SVG and what it takes from a PNG never differ.

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString IconFolder = QStringLiteral(VELMORA_ICON_DIR);

QImage loaded(const QString &path)
{
    return QImage(path).convertToFormat(QImage::Format_ARGB32);
}

QImage smallIcon()
{
    return loaded(IconFolder + QStringLiteral("/ftest.png"));
}

// The SVG rendered at that size the way the desktop's icon loaders (librsvg) render it.
QImage renderedSvg(int size)
{
    QTemporaryDir scratch;
    const QString output = scratch.filePath(QStringLiteral("icon.png"));
    QProcess renderer;
    renderer.start(QStringLiteral(RSVG_CONVERT), {QStringLiteral("-w"), QString::number(size), QStringLiteral("-h"),
                                                  QString::number(size), QStringLiteral("-o"), output,
                                                  IconFolder + QStringLiteral("/ftest.svg")});
    if (!renderer.waitForFinished(30000) || renderer.exitCode() != 0)
        qWarning("rsvg-convert failed: %s", renderer.readAllStandardError().constData());
    return loaded(output);
}

} // namespace

class TestIcons : public QObject {
    Q_OBJECT

private slots:
    void sizes_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("file");

        QTest::newRow("16") << 16 << IconFolder + QStringLiteral("/ftest.png");
        const QStringList larger = QDir(IconFolder + QStringLiteral("/hicolor")).entryList({QStringLiteral("*.png")});
        QVERIFY(larger.contains(QStringLiteral("256.png")));
        for (const QString &name : larger) {
            const int size = QFileInfo(name).completeBaseName().toInt();
            QTest::newRow(qPrintable(name)) << size << IconFolder + QStringLiteral("/hicolor/") + name;
        }
    }

    void sizes()
    {
        QFETCH(int, size);
        QFETCH(QString, file);

        QCOMPARE(size % 16, 0);
        const QImage icon = loaded(file);
        QCOMPARE(icon.size(), QSize(size, size));
        QCOMPARE(icon, smallIcon().scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
        QCOMPARE(renderedSvg(size), icon);
    }
};

QTEST_GUILESS_MAIN(TestIcons)
#include "tst_icons.moc"
