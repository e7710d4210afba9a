/*
 * Checks how a set of sixteen custom colours becomes text, how that text is read back, and how the
 * page's save and load commands carry it between the dialog component, a file and a text box. The
 * text functions are tested directly; the commands run in a CustomColourWorld, where a scripted
 * Outcome supplies the file name and the recorder's colour array is both the source of a save and
 * the target of a load. A test prepares the array, the file and the script before it clicks, then
 * compares file, array, text box and messages.
 */
#include "pages/colour/colourpage.h"
#include "pages/colour/customcolourfile.h"

#include "../support/failingdisk.h"
#include "pagetestsupport.h"
#include <quillet/errors.h>

#include <QtTest>

#include <optional>
#include <quillet/testing/objectcount.h>

using doubles::Outcome;
using pages::CustomColours;
using quillet::ColorRef;

namespace {

const QString crLf = QStringLiteral("\r\n");
const QString customColourFilter = QStringLiteral("Custom Colour Set Files (*.CSF)|*.CSF|All Files (*.*)|*.*");

// Sixteen colours that differ at every index, with both extremes and a system colour.
CustomColours distinctColours()
{
    // The loop gives 1000, 2000 and so on up to 16000, then five entries are replaced; index 1
    // stays 2000. No two are equal, so a value stored at the wrong index shows.
    CustomColours c{};
    for (int i = 0; i < pages::CustomColourCount; ++i)
        c[size_t(i)] = 1000 * (i + 1);
    c[0] = 0;
    c[3] = 16777215;
    c[7] = int32_t(0x80000005u);
    c[12] = INT32_MIN;
    c[15] = INT32_MAX;
    return c;
}

// Puts CR LF between values but not after the last: sixteen values have fifteen separators. A
// smaller count gives the start of a set, which load_data uses for its broken text.
QString joined(const CustomColours &colours, int count = pages::CustomColourCount)
{
    QStringList values;
    for (int i = 0; i < count; ++i)
        values << QString::number(colours[size_t(i)]);
    return values.join(crLf);
}

// "index=value" for every value read, in the order they were handed over.
QStringList readAll(const QString &text, int32_t &error)
{
    // Filled by the callback as the reader goes, so after an exception it still holds the values
    // handed over before the bad one. The error number stays 0 when nothing was thrown.
    QStringList stored;
    error = 0;
    try {
        pages::readCustomColours(text, [&stored](int16_t index, ColorRef colour) {
            stored << QStringLiteral("%1=%2").arg(index).arg(colour);
        });
    } catch (const quillet::NumberedError &e) {
        error = e.number();
    }
    return stored;
}

// The form readAll gives for the first count colours: with 2 and distinctColours() it is "0=0",
// "1=2000".
QStringList storedFirst(const CustomColours &colours, int count)
{
    QStringList stored;
    for (int i = 0; i < count; ++i)
        stored << QStringLiteral("%1=%2").arg(i).arg(colours[size_t(i)]);
    return stored;
}

// A file that cannot be opened gives the same empty bytes as an empty file, so save() also asks
// whether the file exists.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY and QCOMPARE return from this helper only; the calling test goes on, already marked as
// failed. The file is closed, and so flushed, when the helper ends.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

Outcome fileChosen(const QString &path)
{
    Outcome o;
    o.fileName = path;
    return o;
}

// The recording world comes first because the page is built on its context. customColours() refers
// to the recorder's own array: assigning to it sets the component's colours directly, without an
// entry in the log.
struct CustomColourWorld {
    pagetest::RecordingWorld world;
    toolkit::PictureBox picColor;
    toolkit::MultiLineTextBox txtINIFile;
    pages::ColourPage page{world.context, {&picColor, &txtINIFile}};

    CustomColours &customColours() { return world.factory.recorder().customColors; }
    QStringList &log() { return world.factory.log(); }
    QStringList &messages() { return world.context.messageService.shown; }
};

// Colours the load must overwrite, so a value that was not stored shows.
CustomColours untouched()
{
    // Runs from -7 to -22, values that distinctColours() does not contain.
    CustomColours c{};
    for (int i = 0; i < pages::CustomColourCount; ++i)
        c[size_t(i)] = -7 - i;
    return c;
}

} // namespace

class CustomColourFileTest : public QObject {
    Q_OBJECT
private slots:
    void text_data()
    {
        QTest::addColumn<CustomColours>("colours");
        QTest::addColumn<QString>("expected");

        CustomColours whiteAndSystem{};
        whiteAndSystem[0] = 16777215;
        whiteAndSystem[15] = int32_t(0x80000005u);
        QTest::newRow("white first, system colour last")
            << whiteAndSystem << "16777215\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n-2147483643";
        CustomColours extremes{};
        extremes[1] = INT32_MIN;
        extremes[14] = INT32_MAX;
        QTest::newRow("extremes") << extremes
                                  << "0\r\n-2147483648\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n2147483647\r\n0";
    }

    void text()
    {
        QFETCH(CustomColours, colours);
        QFETCH(QString, expected);
        QCOMPARE(pages::customColourText(colours), expected);
    }

    void read_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<int32_t>("error");

        const CustomColours c = distinctColours();
        const int32_t none = 0;
        const int32_t typeMismatch = quillet::err::TypeMismatch;
        // Values are handed over one at a time as they are converted, so rows with an error still
        // list the values before it. Nothing is rolled back.
        QTest::newRow("saved form") << joined(c) << storedFirst(c, 16) << none;
        // A CR LF at the very end only closes the last value; an empty piece before that is a type
        // mismatch, as the rows further down show.
        QTest::newRow("trailing CR LF adds no value") << joined(c) + crLf << storedFirst(c, 16) << none;
        QTest::newRow("fewer values") << "5\r\n-7" << QStringList{"0=5", "1=-7"} << none;
        QTest::newRow("fewer values, trailing CR LF") << "5\r\n-7\r\n" << QStringList{"0=5", "1=-7"} << none;
        QTest::newRow("more than sixteen") << joined(c) + "\r\n17\r\n18\r\n" << storedFirst(c, 16) << none;
        QTest::newRow("text beyond sixteen is not read") << joined(c) + "\r\nnot a number" << storedFirst(c, 16) << none;
        QTest::newRow("empty") << "" << QStringList{} << none;
        // Text without a CR LF counts as holding no values at all. That keeps a failed read from
        // changing a colour: the load command shows the error number as the text, and a lone
        // number stores nothing.
        QTest::newRow("one value, no CR LF") << "255" << QStringList{} << none;
        QTest::newRow("failed read's error number") << "53" << QStringList{} << none;
        QTest::newRow("lone LF separates nothing") << "1\n2\n3" << QStringList{} << none;
        // There is a CR LF here, so reading starts, and the first value is 1, CR, 2 together,
        // which is no number.
        QTest::newRow("lone CR inside a value") << "1\r2\r\n3" << QStringList{} << typeMismatch;
        QTest::newRow("empty at the start") << "\r\n5\r\n6" << QStringList{} << typeMismatch;
        QTest::newRow("empty in the middle") << "1\r\n2\r\n\r\n4" << QStringList{"0=1", "1=2"} << typeMismatch;
        QTest::newRow("letters in the middle") << "1\r\nabc\r\n3" << QStringList{"0=1"} << typeMismatch;
        QTest::newRow("letters last") << "1\r\nabc" << QStringList{"0=1"} << typeMismatch;
        // 2147483648 is one more than INT32_MAX, so it is a number but does not fit; the error
        // differs from the one for letters.
        QTest::newRow("too large") << "1\r\n2147483648\r\n3" << QStringList{"0=1"} << int32_t(quillet::err::Overflow);
    }

    void read()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, stored);
        QFETCH(int32_t, error);
        int32_t raised = 0;
        QCOMPARE(readAll(text, raised), stored);
        QCOMPARE(raised, error);
    }

    void dialogSetUp_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QStringList>("setUp");

        QTest::newRow("save") << true
                              << QStringList{"Title=\"Choose File to Save Custom Colours to\"",
                                             "Filter=\"" + customColourFilter + "\"", "DefaultExtension=\"CCSF\"",
                                             "Flags=2", "FilterIndex=1", "RaiseOnCancel=-1"};
        QTest::newRow("load") << false
                              << QStringList{"Title=\"Choose Custom Colours File\"",
                                             "Filter=\"" + customColourFilter + "\"", "DefaultExtension=\"CCSF\"",
                                             "Flags=6144", "FilterIndex=1", "RaiseOnCancel=-1"};
    }

    void dialogSetUp()
    {
        QFETCH(bool, save);
        QFETCH(QStringList, setUp);
        CustomColourWorld w;
        // Cancelled, so the table ends with the show.
        w.world.factory.script(Outcome::cancel());
        const int createdBefore = w.world.factory.recorder().created;

        save ? w.page.cmdSave_Click() : w.page.cmdLoadColours_Click();

        // The window handle exists only once the world is built, so the last two entries are added
        // here and not in the data table.
        setUp << QStringLiteral("OwnerWindow=%1").arg(w.world.context.windowHandle())
              << (save ? "ShowSaveDialog" : "ShowOpenDialog");
        QCOMPARE(w.log(), setUp);
        QCOMPARE(w.world.factory.recorder().created, createdBefore + 1);
    }

    void save_data()
    {
        QTest::addColumn<CustomColours>("colours");
        QTest::addColumn<QByteArray>("existing");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<QStringList>("messages");

        QTest::newRow("sixteen zeros, 46 bytes") << CustomColours{} << QByteArray() << true
                                       << QByteArray("0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0")
                                       << QStringList();
        // The file is replaced whole.
        QTest::newRow("over a longer file") << distinctColours() << QByteArray(400, 'x') << true
                                            << joined(distinctColours()).toLatin1() << QStringList();
        // The expected text is given even though no file appears: the text box must show it, and
        // only the file check swaps it for empty bytes.
        QTest::newRow("write fails, told") << distinctColours() << QByteArray() << false
                                           << joined(distinctColours()).toLatin1()
                                           << QStringList{QStringLiteral("Error occurred: Path not found")};
    }

    void save()
    {
        QFETCH(CustomColours, colours);
        QFETCH(QByteArray, existing);
        QFETCH(bool, writable);
        QFETCH(QByteArray, expected);
        QFETCH(QStringList, messages);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = writable ? dir.filePath("colours.CCSF") : dir.filePath("missing/colours.CCSF");
        if (!existing.isEmpty())
            writeFile(path, existing);
        CustomColourWorld w;
        w.customColours() = colours;
        w.world.factory.script(fileChosen(path));
        const int liveBefore = quillet::testing::liveDialogObjects();

        w.page.cmdSave_Click();

        // The set from distinctColours() takes 120 bytes: 90 for the numbers and 30 for fifteen
        // separators. Written over 400 bytes without truncation it would leave 280 x's at the end.
        QCOMPARE(fileBytes(path), writable ? expected : QByteArray());
        QCOMPARE(QFile::exists(path), writable);
        // The box shows the text written, even when the write failed, and a message then says so.
        QCOMPARE(w.txtINIFile.text(), QString::fromLatin1(expected));
        QCOMPARE(w.messages(), messages);
        QCOMPARE(w.customColours(), colours);
        QCOMPARE(quillet::testing::liveDialogObjects(), liveBefore);
    }

    // A write that fails for real: the box shows the text, the message says why, and the
    // old file is whole.
    void failedSaveIsTold_data()
    {
        QTest::addColumn<bool>("fullDisk"); // else an unwritable file
        QTest::addColumn<QString>("message");
        QTest::newRow("unwritable file") << false << QStringLiteral("Error occurred: Permission denied");
        QTest::newRow("full disk") << true << QStringLiteral("Error occurred: Disk full");
    }
    void failedSaveIsTold()
    {
        QFETCH(bool, fullDisk);
        QFETCH(QString, message);
        QTemporaryDir dir;
        failingdisk::FullDisk disk;
        // Skips this data row only; the other kind of failure is still tested.
        if (fullDisk && !disk.mounted())
            QSKIP("mounting a small tmpfs needs root");
        const QString path = fullDisk ? disk.filePath("set.CCSF") : dir.filePath("set.CCSF");
        // The old content has to be written before the disk is filled or the file made unwritable,
        // as both would stop this write too.
        writeFile(path, "1\r\n2\r\n3");
        QVERIFY(!fullDisk || disk.fill());
        // Held in an optional so that it is made only for the unwritable row, and only after the
        // file has its old content.
        std::optional<failingdisk::Unwritable> unwritable;
        if (!fullDisk) {
            unwritable.emplace(path);
            if (!unwritable->ok())
                QSKIP("this file system keeps no immutable attribute");
        }
        CustomColourWorld w;
        w.customColours() = distinctColours();
        w.world.factory.script(fileChosen(path));

        w.page.cmdSave_Click();
        // Destroys the guard before the file is read back and dir removes its folder.
        unwritable.reset();

        QCOMPARE(w.messages(), QStringList{message});
        QCOMPARE(w.txtINIFile.text(), joined(distinctColours()));
        QCOMPARE(fileBytes(path), QByteArray("1\r\n2\r\n3"));
    }

    void saveThenLoadRestoresEveryIndex()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("set.CCSF");
        CustomColourWorld w;
        w.customColours() = distinctColours();
        w.world.factory.script(fileChosen(path));
        w.page.cmdSave_Click();

        // Wipes what the save left in the array, the text box and the log, so everything checked
        // below must come from the load.
        w.customColours() = untouched();
        w.txtINIFile.setText(QString());
        w.log().clear();
        w.world.factory.script(fileChosen(path));
        w.page.cmdLoadColours_Click();

        QCOMPARE(w.customColours(), distinctColours());
        QCOMPARE(w.txtINIFile.text(), joined(distinctColours()));
        QVERIFY(w.messages().isEmpty());
        // Stored one by one in file order through the component.
        const QStringList sets = w.log().filter(QRegularExpression("^CustomColor"));
        QStringList expected;
        for (int i = 0; i < 16; ++i)
            expected << QStringLiteral("CustomColor(%1)=%2").arg(i).arg(distinctColours()[size_t(i)]);
        QCOMPARE(sets, expected);
    }

    void load_data()
    {
        QTest::addColumn<QByteArray>("content"); // null: no file there
        QTest::addColumn<int>("stored");         // values stored from distinctColours(), the rest untouched
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QStringList>("messages");

        const QString all = joined(distinctColours());
        // The box shows the file's whole text, the two values beyond sixteen included, though they
        // are not stored.
        QTest::newRow("more than sixteen") << (all + "\r\n1\r\n2\r\n").toLatin1() << 16 << all + "\r\n1\r\n2\r\n"
                                           << QStringList();
        QTest::newRow("empty value at the start") << ("\r\n" + all).toLatin1() << 0 << "\r\n" + all
                                                  << QStringList{"Error occurred: Type mismatch"};
        // Five values, then two separators in a row: the sixth value is empty, so reading stops
        // with indexes 0 to 4 stored. The full set after it is not reached.
        const QString middle = joined(distinctColours(), 5) + "\r\n\r\n" + all;
        QTest::newRow("empty value in the middle") << middle.toLatin1() << 5 << middle
                                                   << QStringList{"Error occurred: Type mismatch"};
        // A null content makes load() write no file. The read then fails without a message box:
        // the error number becomes the text, and it stores nothing.
        QTest::newRow("failed read") << QByteArray() << 0 << QString::number(quillet::err::FileNotFound)
                                     << QStringList();
    }

    void load()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, stored);
        QFETCH(QString, shown);
        QFETCH(QStringList, messages);
        QTemporaryDir dir;
        const QString path = dir.filePath("load.CCSF");
        if (!content.isNull())
            writeFile(path, content);
        CustomColourWorld w;
        w.customColours() = untouched();
        w.world.factory.script(fileChosen(path));
        const int liveBefore = quillet::testing::liveDialogObjects();

        w.page.cmdLoadColours_Click();

        CustomColours expected = untouched();
        // The first entries come from the file and the rest keep their start values. With stored
        // at 5, index 4 is 5000 and index 5 is -12.
        std::copy_n(distinctColours().begin(), stored, expected.begin());
        QCOMPARE(w.customColours(), expected);
        QCOMPARE(w.txtINIFile.text(), shown);
        QCOMPARE(w.messages(), messages);
        QCOMPARE(quillet::testing::liveDialogObjects(), liveBefore);
    }

    void cancelOrErrorChangesNothing_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QStringList>("messages");

        const Outcome broken = Outcome::error(quillet::err::PathFileAccess, "Path/File access error");
        QTest::newRow("save cancelled") << true << Outcome::cancel() << QStringList();
        QTest::newRow("load cancelled") << false << Outcome::cancel() << QStringList();
        QTest::newRow("save dialog fails") << true << broken << QStringList{"Error occurred: Path/File access error"};
        QTest::newRow("load dialog fails") << false << broken << QStringList{"Error occurred: Path/File access error"};
    }

    void cancelOrErrorChangesNothing()
    {
        QFETCH(bool, save);
        QFETCH(Outcome, outcome);
        QFETCH(QStringList, messages);
        QTemporaryDir dir;
        const QString path = dir.filePath("kept.CCSF");
        // A command that went on after the cancel would be seen: a load would store 1, 2 and 3,
        // and a save would replace these bytes.
        writeFile(path, "1\r\n2\r\n3");
        CustomColourWorld w;
        w.customColours() = untouched();
        w.txtINIFile.setText("before");
        // A name the component filled in before the cancel or error is not used.
        outcome.during = [path](quillet::cCommonDialog &dialog) { dialog.setFileName(path); };
        // The outcome is scripted only after its during step is set, so the script carries it.
        w.world.factory.script(outcome);
        const int liveBefore = quillet::testing::liveDialogObjects();

        save ? w.page.cmdSave_Click() : w.page.cmdLoadColours_Click();

        QCOMPARE(fileBytes(path), QByteArray("1\r\n2\r\n3"));
        QCOMPARE(w.customColours(), untouched());
        QCOMPARE(w.txtINIFile.text(), QStringLiteral("before"));
        QCOMPARE(w.messages(), messages);
        QVERIFY(w.log().filter("CustomColor").isEmpty());
        QCOMPARE(quillet::testing::liveDialogObjects(), liveBefore);
    }
};

QTEST_MAIN(CustomColourFileTest)
#include "tst_customcolourfile.moc"
