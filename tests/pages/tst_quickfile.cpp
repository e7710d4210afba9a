/*
 * Checks reading and writing whole text files on real files in temporary directories. A test lays
 * down bytes, calls QuickFileRead or QuickFileWrite, then compares the result, the raw bytes and
 * the directory listing, so a leftover temporary file fails it too. A write answers with a number,
 * 0 for success; a failed read answers with its error number as decimal text in place of the
 * contents. Encoding follows LC_CTYPE, which LocaleScope switches for one test at a time. Writes
 * that are to be killed or to hit a size limit run in forked children.
 */
#include "../support/filetesting.h"
#include "pages/file/quickfile.h"
#include <quillet/errors.h>
#include "toolkit/fileservices.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using pages::QuickFileRead;
using pages::QuickFileWrite;
namespace err = quillet::err;

namespace {

// Spells an error number the way a failed read returns it, so reads and writes can share one
// column of expected results.
QString number(int n)
{
    return QString::number(n);
}

// Takes the UTF-16 units one by one, so a code 0 does not end the text and a lone surrogate goes
// in unpaired.
QString withCharacters(std::initializer_list<char16_t> units)
{
    QString text;
    for (char16_t unit : units)
        text.append(QChar(unit));
    return text;
}

// A missing or unreadable file gives the same empty result as an empty one. Where the difference
// matters, the caller has to check that the file exists.
QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// False on a short write as well as on a failed open. The file is closed on return, which flushes
// the bytes before the test goes on.
bool writeFixture(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Every entry of the directory, hidden ones too: a temporary file left behind shows here.
QStringList entriesOf(const QString &directory)
{
    // Sorted by name, so the result can be compared directly with an expected list.
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                     QDir::Name);
}

// Runs with LC_CTYPE switched for the scope; the system code page follows it.
class LocaleScope {
public:
    // A locale of the test's own is found under localePath (LOCPATH, read by each setlocale).
    explicit LocaleScope(const QByteArray &locale, const QByteArray &localePath = QByteArray())
        : m_before(std::setlocale(LC_CTYPE, nullptr))
    {
        // Set just around the one setlocale call and removed right after it, so later locale
        // switches and child processes search the usual places again.
        if (!localePath.isEmpty())
            ::setenv("LOCPATH", localePath.constData(), 1);
        // For an unknown locale setlocale returns null and changes nothing. The test then still
        // runs in the old locale, so it has to ask ok() before relying on the switch.
        m_ok = std::setlocale(LC_CTYPE, locale.constData()) != nullptr;
        ::unsetenv("LOCPATH");
    }
    ~LocaleScope() { std::setlocale(LC_CTYPE, m_before.constData()); }
    bool ok() const { return m_ok; }

private:
    // A copy of the name, taken before the switch: the string setlocale returns may be overwritten
    // by the next call.
    QByteArray m_before;
    bool m_ok = false;
};

// The bytes of texts in many shapes, mixing well-formed UTF-8 with every kind of
// ill-formed byte, from a fixed seed.
QByteArray mixedBytes(qsizetype size)
{
    // The constant seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator random(1234);
    QByteArray bytes;
    bytes.reserve(size + 8);
    // The last piece may overshoot: with size - 1 bytes present, a run of 39 more ends at size +
    // 38. Callers get at least size bytes, not exactly size.
    while (bytes.size() < size) {
        // Draws 0 to 3, and the default branch takes both 2 and 3, so runs of plain text come up
        // about twice as often as either other kind.
        switch (random.bounded(4)) {
        case 0:
            bytes += char(random.bounded(256));
            break;
        case 1:
        {
            // The upper bound is exclusive, so this reaches U+10FFFF. Surrogates have no
            // well-formed UTF-8; such a draw adds nothing and the loop goes round again.
            const char32_t character = random.bounded(0x80u, 0x110000u);
            if (!QChar::isSurrogate(character))
                bytes += QString::fromUcs4(&character, 1).toUtf8();
            break;
        }
        default:
            // One character from 0x20 to 0x7E, repeated 1 to 39 times.
            bytes += QByteArray(int(random.bounded(1, 40)), char(random.bounded(0x20, 0x7F)));
        }
    }
    return bytes;
}

// Serves both as the locale's name and as the name of its directory below m_locales, so the two
// must stay the same.
const QByteArray latin1Locale("en_US.ISO-8859-1");

} // namespace

class QuickFileTest : public QObject {
    Q_OBJECT
private slots:
    // A single-byte locale of the test's own, so that no machine set-up is needed.
    void initTestCase()
    {
        QVERIFY(m_locales.isValid());
        QProcess localedef;
        localedef.start(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("en_US"), QStringLiteral("-f"),
                                                      QStringLiteral("ISO-8859-1"), m_locales.filePath(QString::fromLatin1(latin1Locale))});
        // Also false when localedef is not installed, as the wait fails if the process never
        // started. The run goes on either way; just the Latin-1 rows are skipped.
        m_latin1 = localedef.waitForFinished(60000) && localedef.exitStatus() == QProcess::NormalExit &&
                   localedef.exitCode() == 0;
        if (!m_latin1)
            qWarning("localedef failed: %s", localedef.readAllStandardError().constData());
    }

    // Every file's bytes come back from a read and a write of its text, in every locale.
    void roundTrip_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QByteArray>("bytes");

        // Two bytes short of 1 MiB. A 4-byte character put after it takes offsets 1048574 to
        // 1048577, two bytes on each side of the boundary at 1048576.
        const QByteArray mebibyteA((1 << 20) - 2, 'a');
        QByteArray everyByte;
        for (int byte = 0; byte < 256; ++byte)
            everyByte += char(byte);
        // Some literals are split because a hex escape swallows following hex digits: \x9F with an
        // e right behind it would be read as one escape. The row of code 0 bytes passes its
        // length, 6, since the array would otherwise end at the first zero.
        const std::pair<const char *, QByteArray> cases[] = {
            {"Latin-1 text", QByteArray("caf\xE9 na\xEFve \xA9 1999\xA0\xFF")},
            {"well-formed UTF-8", QByteArray("Gr\xC3\xBC\xC3\x9F" "e \xE6\x9D\xB1 \xF0\x9F\x98\x80 \xEF\xBB\xBF")},
            {"stray continuation bytes", QByteArray("\x80" "a\xBF\xBF")},
            {"bytes that lead nothing", QByteArray("\xC0\xC1\xF5\xF8\xFC\xFE\xFF")},
            {"overlong forms", QByteArray("\xC0\xAF\xE0\x80\xAF\xF0\x80\x80\xAF\xC1\xBF")},
            {"encoded surrogates, an escape's own among them", QByteArray("\xED\xA0\x80\xED\xBF\xBF\xED\xB3\xA9")},
            {"above U+10FFFF", QByteArray("\xF4\x90\x80\x80\xF7\xBF\xBF\xBF")},
            {"sequences cut short mid-text", QByteArray("\xE6\x9D" "a\xF0\x9F\x98" "b\xC3" "c\xF0\x9F\xC3\xA9")},
            {"sequence cut at the end", QByteArray("a\xF0\x9F\x98")},
            {"five- and six-byte forms", QByteArray("\xF8\x88\x80\x80\x80\xFC\x84\x80\x80\x80\x80")},
            {"code 0 bytes", QByteArray("\0a\0\0b\0", 6)},
            {"lone CR, lone LF and CR LF", QByteArray("l1\r\nl2\nl3\rl4\r")},
            {"a 4-byte character across the 1 MiB boundary", mebibyteA + "\xF0\x9F\x98\x80" "b"},
            {"ill-formed bytes across the 1 MiB boundary", mebibyteA + "a\xFF\xE6\x9D" "b"},
            {"every byte value", everyByte + everyByte},
            {"3 MiB of mixed bytes", mixedBytes(3 << 20)},
        };
        // Three locales by sixteen cases make 48 rows. The same bytes go through each locale
        // because what counts as undecodable differs between them.
        for (const QByteArray &locale : {QByteArray("C"), QByteArray("C.UTF-8"), latin1Locale}) {
            for (const auto &[name, bytes] : cases)
                QTest::addRow("%s: %s", locale.constData(), name) << locale << bytes;
        }
    }
    void roundTrip()
    {
        QFETCH(QByteArray, locale);
        QFETCH(QByteArray, bytes);
        if (locale == latin1Locale && !m_latin1)
            QSKIP("localedef could not make a Latin-1 locale (package locales)");
        // Just the test's own locale needs a search path; the two others come from the system. The
        // scope lasts to the end of the test, so the read and the write use the same code set.
        const LocaleScope scope(locale, locale == latin1Locale ? QFile::encodeName(m_locales.path()) : QByteArray());
        QVERIFY(scope.ok());
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bytes.txt"));
        QVERIFY(writeFixture(path, bytes));

        const QString text = QuickFileRead(path);
        QCOMPARE(QuickFileWrite(path, text), 0);
        const QByteArray after = contentsOf(path);
        // The size comes first so that lost or added bytes are reported as two numbers; the check
        // below merely passes or fails.
        QCOMPARE(after.size(), bytes.size());
        QVERIFY(after == bytes);
        QCOMPARE(entriesOf(dir.path()), QStringList{QStringLiteral("bytes.txt")});
    }

    // A writer killed at random points of a 64 MiB write: the file is the old or the new
    // text whole, never a mix, and the next write leaves nothing else in the directory.
    void killedWriteLeavesOldOrNew_data()
    {
        // The enum travels as an int, which a test column takes without a registered metatype, and
        // is cast back where it is used.
        QTest::addColumn<int>("newFile");
        QTest::newRow("unnamed new file (the rule)") << int(toolkit::files::NewFile::Unnamed);
        QTest::newRow("named new file (file systems without unnamed files)") << int(toolkit::files::NewFile::Named);
    }
    void killedWriteLeavesOldOrNew()
    {
        QFETCH(int, newFile);
        constexpr qsizetype size = qsizetype(64) << 20;
        constexpr int kills = 30;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("target.txt"));
        const QByteArray oldBytes(size, 'o');
        const QString oldText = QString::fromLatin1(oldBytes);
        const QString newText(size, u'n');
        const QByteArray newBytes(size, 'n');
        // What QuickFileWrite does, with the new file made either way.
        const auto writeNew = [&] {
            if (toolkit::files::NewFile(newFile) == toolkit::files::NewFile::Unnamed) {
                QuickFileWrite(path, newText);
                return;
            }
            // The callback hands over the encoder's next piece whenever it is called, so the
            // encoder has to stay alive until replaceFile returns.
            toolkit::files::TextEncoder encoder(toolkit::files::systemCodeSet().constData(), newText);
            toolkit::files::replaceFile(path, [&encoder] { return encoder.next(); }, toolkit::files::NewFile::Named);
        };
        const auto runChild = [&]() -> pid_t {
            const pid_t child = ::fork();
            if (child == 0) {
                writeNew();
                // _exit skips destructors and exit handlers. A normal exit could run clean-up that
                // belongs to the parent, such as removing the temporary directory both processes
                // see.
                _exit(0);
            }
            return child;
        };
        QCOMPARE(QuickFileWrite(path, oldText), 0);

        // How long a whole write takes here, so that the kills fall all over it.
        QElapsedTimer clock;
        clock.start();
        const pid_t timed = runChild();
        int status = 0;
        ::waitpid(timed, &status, 0);
        // In microseconds, and at least 1000 so that the random range is never empty. The pauses
        // run to a tenth beyond this: a write of 80000 gives pauses from 0 to 87999, so some kills
        // come after the write is done.
        const qint64 wholeWrite = std::max<qint64>(clock.nsecsElapsed() / 1000, 1000);
        // Makes sure the timed child ended by itself; a crash would give a useless measure.
        QVERIFY(WIFEXITED(status));
        QVERIFY(contentsOf(path) == newBytes);

        // The seed fixes the pauses, but not where in the write a kill lands; that still depends
        // on the machine's timing.
        QRandomGenerator random(20261222);
        int sawOld = 0;
        int sawNew = 0;
        int sawLeftover = 0;
        for (int kill = 0; kill < kills; ++kill) {
            // Puts the old text back before each round. It also has to succeed beside whatever the
            // previous kill left in the directory.
            QCOMPARE(QuickFileWrite(path, oldText), 0);
            const pid_t child = runChild();
            ::usleep(useconds_t(random.bounded(wholeWrite + wholeWrite / 10)));
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);

            // Read after waitpid, when the child is certainly gone and can no longer change the
            // file.
            const QByteArray after = contentsOf(path);
            const bool isOld = after == oldBytes;
            const bool isNew = after == newBytes;
            QVERIFY2(isOld || isNew, qPrintable(QStringLiteral("kill %1: %2 bytes, neither old nor new").arg(kill).arg(after.size())));
            // A bool adds 0 or 1. As the check above lets just old or new through, sawOld and
            // sawNew add up to the number of kills.
            sawOld += isOld;
            sawNew += isNew;
            sawLeftover += entriesOf(dir.path()).size() > 1;
        }
        // One undisturbed write must clear away what the last kill may have left.
        QCOMPARE(QuickFileWrite(path, oldText), 0);
        QCOMPARE(entriesOf(dir.path()), QStringList{QStringLiteral("target.txt")});
        // The kills did fall both during and after writes.
        QVERIFY(sawOld > 0);
        QVERIFY(sawNew > 0);
        // Shows that the clean-up was really put to the test: with a named new file, some kill
        // must have left one behind.
        if (toolkit::files::NewFile(newFile) == toolkit::files::NewFile::Named)
            QVERIFY(sawLeftover > 0);
    }

    // In a row that reads, text and readBack are not used; in a row that writes, readBack may
    // differ from text because the encoding can lose characters.
    void edgeCases_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QString>("name");       // in the test's directory
        QTest::addColumn<bool>("existed");
        QTest::addColumn<QByteArray>("before");  // the file's bytes, when it existed
        QTest::addColumn<qint64>("sparseSize");  // instead of before: a sparse file of this size
        QTest::addColumn<bool>("write");         // QuickFileWrite(name, text), else QuickFileRead(name)
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("result");     // the read's text, or the write's number in decimal
        QTest::addColumn<bool>("exists");        // afterwards
        QTest::addColumn<QByteArray>("after");
        QTest::addColumn<QString>("readBack");   // after a write: what a read gives

        const QByteArray utf8("C.UTF-8");
        const QByteArray ascii("C");
        const QString file = QStringLiteral("file.txt");
        const qint64 noSparse = 0;
        const QByteArray none;

        QTest::newRow("empty text over an existing file")
            << utf8 << file << true << QByteArray("old contents") << noSparse << true << QString() << number(0)
            << true << QByteArray() << QString();
        QTest::newRow("empty file") << utf8 << file << true << QByteArray() << noSparse << false << QString()
                                    << QString() << true << QByteArray() << QString();
        QTest::newRow("short text over a longer file")
            << utf8 << file << true << QByteArray("a much longer old text") << noSparse << true
            << QStringLiteral("short") << number(0) << true << QByteArray("short") << QStringLiteral("short");
        QTest::newRow("write creates a missing file")
            << utf8 << file << false << none << noSparse << true << QStringLiteral("new\r\nlines") << number(0)
            << true << QByteArray("new\r\nlines") << QStringLiteral("new\r\nlines");
        QTest::newRow("read of a missing file creates nothing")
            << utf8 << file << false << none << noSparse << false << QString() << number(err::FileNotFound)
            << false << none << QString();
        QTest::newRow("write into a missing directory leaves nothing")
            << utf8 << QStringLiteral("missing/file.txt") << false << none << noSparse << true
            << QStringLiteral("text") << number(err::PathNotFound) << false << none << QString();
        QTest::newRow("read in a missing directory")
            << utf8 << QStringLiteral("missing/file.txt") << false << none << noSparse << false << QString()
            << number(err::PathNotFound) << false << none << QString();
        // The length 5 is given because the bytes contain zeros. The text must keep all five
        // characters, the two zeros at its end included.
        QTest::newRow("code 0 bytes read back as code 0 characters")
            << utf8 << file << true << QByteArray("a\0b\0\0", 5) << noSparse << false << QString()
            << withCharacters({u'a', 0, u'b', 0, 0}) << true << QByteArray("a\0b\0\0", 5) << QString();
        QTest::newRow("code 0 characters are written")
            << utf8 << file << false << none << noSparse << true << withCharacters({0, u'x', 0}) << number(0)
            << true << QByteArray("\0x\0", 3) << withCharacters({0, u'x', 0});
        // Each unrepresentable character turns into one ?, so the loss is permanent: the read
        // gives caf? ?5, not the text that was written.
        QTest::newRow("single-byte code set: unrepresentable characters become ?")
            << ascii << file << false << none << noSparse << true << QStringLiteral("caf\u00E9 \u20AC5") << number(0)
            << true << QByteArray("caf? ?5") << QStringLiteral("caf? ?5");
        // The byte is not replaced by ? but kept as a character that stands for it; that is what
        // lets the round trip above give back the same bytes.
        QTest::newRow("C locale: an undecodable byte is its escape")
            << ascii << file << true << QByteArray("caf\xE9") << noSparse << false << QString()
            << QStringLiteral("caf") + toolkit::files::escapedByte(0xE9) << true << QByteArray("caf\xE9") << QString();
        QTest::newRow("UTF-8: the text holds exactly the decoded characters")
            << utf8 << file << true << QByteArray("caf\xC3\xA9 \xE2\x82\xAC") << noSparse << false << QString()
            << QStringLiteral("caf\u00E9 \u20AC") << true << QByteArray("caf\xC3\xA9 \xE2\x82\xAC") << QString();
        QTest::newRow("UTF-8: a lone surrogate becomes ?")
            << utf8 << file << false << none << noSparse << true << withCharacters({u'a', 0xDC00}) << number(0)
            << true << QByteArray("a?") << QStringLiteral("a?");
        // A write encodes a piece of 1 MiB at a time; a character may straddle two pieces.
        const QString mebibyteLess1((1 << 20) - 1, u'a');
        // The text starts with 1048575 units of a, so the pair's first half is the last unit of
        // one piece and its second half the first unit of the next. Encoding the pieces separately
        // would give two ? instead of one character.
        QTest::newRow("UTF-8: a surrogate pair across the pieces of a write")
            << utf8 << file << false << none << noSparse << true << mebibyteLess1 + QStringLiteral("\U0001F600b")
            << number(0) << true << mebibyteLess1.toLatin1() + "\xF0\x9F\x98\x80" "b"
            << mebibyteLess1 + QStringLiteral("\U0001F600b");
        // 2147483648 bytes, one more than a signed 32-bit length can hold. A sparse file has this
        // size without filling the disk.
        QTest::newRow("2 GiB sparse file") << utf8 << file << true << none << (qint64(1) << 31) << false
                                           << QString() << number(err::FileTooLarge) << true << none << QString();
        // 4 GiB and 5 bytes would pass for 5 bytes in a 32-bit length cut short.
        QTest::newRow("4 GiB sparse file") << utf8 << file << true << none << ((qint64(1) << 32) + 5) << false
                                           << QString() << number(err::FileTooLarge) << true << none << QString();
    }
    void edgeCases()
    {
        QFETCH(QByteArray, locale);
        QFETCH(QString, name);
        QFETCH(bool, existed);
        QFETCH(QByteArray, before);
        QFETCH(qint64, sparseSize);
        QFETCH(bool, write);
        QFETCH(QString, text);
        QFETCH(QString, result);
        QFETCH(bool, exists);
        QFETCH(QByteArray, after);
        QFETCH(QString, readBack);

        const LocaleScope scope(locale);
        if (!scope.ok())
            QSKIP("locale not installed");
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        if (existed && sparseSize > 0) {
            // Growing an empty file by resize leaves a hole; no contents are written.
            QFile sparse(path);
            QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(sparseSize));
        } else if (existed) {
            QVERIFY(writeFixture(path, before));
        }

        // Both directions end as text: the write's number is spelled in decimal, so one comparison
        // serves contents and error numbers alike.
        const QString got = write ? number(QuickFileWrite(path, text)) : QuickFileRead(path);
        QCOMPARE(got.size(), result.size());
        QCOMPARE(got, result);

        QCOMPARE(QFileInfo::exists(path), exists);
        // For a sparse file the size is enough; reading its contents back would take gigabytes of
        // memory.
        if (sparseSize > 0) {
            QCOMPARE(QFileInfo(path).size(), sparseSize);
        } else if (exists) {
            QCOMPARE(contentsOf(path), after);
        }
        if (write && exists)
            QCOMPARE(QuickFileRead(path), readBack);
        const QStringList left = entriesOf(dir.path());
        // For a name inside a missing directory the list must be empty, which shows that the write
        // did not create that directory either.
        QCOMPARE(left, exists ? QStringList{QFileInfo(path).fileName()} : QStringList{});
    }

    // Failures that happen for root too. None of them leaves anything new in the directory.
    void failures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("write");
        QTest::addColumn<int>("number");

        const QString directory = QStringLiteral("directory");
        // Longer than the 255 bytes that the usual Linux file systems allow for one name.
        const QString longName = QString(300, QLatin1Char('n'));
        // Uses the ordinary file made by the test as if it were a directory.
        const QString throughFile = QStringLiteral("plain.txt/file.txt");
        QTest::newRow("write: a directory as the target") << directory << true << int(err::PathFileAccess);
        QTest::newRow("read: a directory") << directory << false << int(err::PathFileAccess);
        QTest::newRow("write: over-long name") << longName << true << int(err::BadFileName);
        QTest::newRow("read: over-long name") << longName << false << int(err::BadFileName);
        QTest::newRow("write: a file as the parent") << throughFile << true << int(err::PathNotFound);
        QTest::newRow("read: a file as the parent") << throughFile << false << int(err::PathNotFound);
        QTest::newRow("write: empty name") << QString() << true << int(err::BadFileName);
        QTest::newRow("read: empty name") << QString() << false << int(err::BadFileName);
    }
    void failures()
    {
        QFETCH(QString, name);
        QFETCH(bool, write);
        QFETCH(int, number);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("directory")));
        QVERIFY(writeFixture(dir.filePath(QStringLiteral("plain.txt")), "plain"));
        // Taken once both fixtures exist, so the listing afterwards must show these two and
        // nothing else.
        const QStringList before = entriesOf(dir.path());
        // An empty name has to stay empty: joined to the directory it would name the directory
        // itself, which is a different row.
        const QString path = name.isEmpty() ? QString() : dir.filePath(name);

        // The :: is needed because the local variable number hides the helper function.
        const QString got = write ? ::number(QuickFileWrite(path, QStringLiteral("text"))) : QuickFileRead(path);
        QCOMPARE(got, ::number(number));
        QCOMPARE(entriesOf(dir.path()), before);
        QCOMPARE(contentsOf(dir.filePath(QStringLiteral("plain.txt"))), QByteArray("plain"));
    }

    // Another process holds the file as a reader or a writer would.
    void sharingConflict_data()
    {
        QTest::addColumn<int>("held");
        QTest::addColumn<bool>("write");
        QTest::addColumn<bool>("conflict");

        // The four rows cover each pairing of a held lock with a call. Two readers get along; any
        // pairing with a writer conflicts.
        const int reader = int(toolkit::files::Lock::Shared);
        const int writer = int(toolkit::files::Lock::Exclusive);
        QTest::newRow("read while another writes") << writer << false << true;
        QTest::newRow("write while another writes") << writer << true << true;
        QTest::newRow("write while another reads") << reader << true << true;
        QTest::newRow("read while another reads") << reader << false << false;
    }
    void sharingConflict()
    {
        QFETCH(int, held);
        QFETCH(bool, write);
        QFETCH(bool, conflict);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("held.txt"));
        QVERIFY(writeFixture(path, "old"));
        const auto run = [&] { return write ? number(QuickFileWrite(path, QStringLiteral("new"))) : QuickFileRead(path); };
        const QString success = write ? number(0) : QStringLiteral("old");

        filetesting::LockHolder holder(path, toolkit::files::Lock(held));
        // The lock must really be held before the call, or a conflict row would fail for the wrong
        // reason.
        QVERIFY(holder.holding());
        QCOMPARE(run(), conflict ? number(err::PermissionDenied) : success);
        // Holds in each row: a refused write must not touch the file, and a read does not change
        // it.
        QCOMPARE(contentsOf(path), QByteArray("old"));
        QCOMPARE(entriesOf(dir.path()), QStringList{QStringLiteral("held.txt")});

        holder.release();
        // The same call now succeeds, so the refusal came from the lock and left nothing that
        // blocks the next try.
        QCOMPARE(run(), success);
    }

    // The write fails part-way under a file size limit: the old file stays whole and no
    // temporary file is left. The limit is set in a child so this process keeps none.
    void writeFailingPartWayKeepsOldFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("limited.txt"));
        const QByteArray old = QByteArray("old text ") + QByteArray(1000, 'o');
        QVERIFY(writeFixture(path, old));
        // 64 KiB against a limit of 16 KiB, so the write starts well and fails after about a
        // quarter. The old file, 1009 bytes, fits under the limit.
        const QString text(64 * 1024, QLatin1Char('n'));

        // The child's memory is separate from the parent's, so the pipe is how its result number
        // gets back.
        int result[2];
        QVERIFY(::pipe(result) == 0);
        const pid_t child = ::fork();
        if (child == 0) {
            // As the program's start does; without it the signal would end the child.
            toolkit::files::reportFileSizeLimitAsError();
            const rlimit limit{16 * 1024, 16 * 1024};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            const int32_t number = QuickFileWrite(path, text);
            (void)!::write(result[1], &number, sizeof number);
            // Leaves without running destructors, so the child does not remove the temporary
            // directory that the parent still has to inspect.
            _exit(0);
        }
        ::close(result[1]);
        int32_t number = -1;
        // The parent has closed its own writing end by now. Otherwise a child that died without
        // answering would leave this read waiting for ever instead of reporting the end of the
        // pipe.
        const bool answered = ::read(result[0], &number, sizeof number) == sizeof number;
        ::close(result[0]);
        ::waitpid(child, nullptr, 0);

        QVERIFY(answered);
        QCOMPARE(number, int32_t(err::FileSizeLimit));
        QCOMPARE(contentsOf(path), old);
        QCOMPARE(entriesOf(dir.path()), QStringList{QStringLiteral("limited.txt")});
    }

    void keepsPermissionBits_data()
    {
        QTest::addColumn<int>("mode"); // of the replaced file; -1 for a new file

        QTest::newRow("owner and group") << 0640;
        QTest::newRow("executable") << 0751;
        QTest::newRow("set-group-id") << 02770;
        QTest::newRow("new file: as created under the umask") << -1;
    }
    void keepsPermissionBits()
    {
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("mode.txt"));
        // chmod and stat take the name as bytes in the file system's encoding, not as a QString.
        const QByteArray native = QFile::encodeName(path);
        if (mode >= 0) {
            QVERIFY(writeFixture(path, "old"));
            QVERIFY(::chmod(native.constData(), mode_t(mode)) == 0);
        }
        // The mask can be read just by setting it, so a passing value goes in and the real one is
        // put back at once.
        const mode_t mask = ::umask(022);
        ::umask(mask);

        QCOMPARE(QuickFileWrite(path, QStringLiteral("new")), 0);
        struct stat status {};
        QVERIFY(::stat(native.constData(), &status) == 0);
        // 07777 takes in the set-id and sticky bits as well, which the 02770 row needs. For a new
        // file under a mask of 022 the expected mode is 0666 & ~022 = 0644.
        QCOMPARE(int(status.st_mode & 07777), mode >= 0 ? mode : int(0666 & ~mask));
        QCOMPARE(contentsOf(path), QByteArray("new"));
    }

private:
    // Lives as long as the test object, because the Latin-1 rows look the locale up in this
    // directory; it is deleted with the object.
    QTemporaryDir m_locales;
    bool m_latin1 = false;
};

// No window is opened here, so the tests run on a core application and need no display.
QTEST_GUILESS_MAIN(QuickFileTest)
#include "tst_quickfile.moc"
