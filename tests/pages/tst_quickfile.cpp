#include "pages/file/quickfile.h"
#include "toolkit/errors.h"
#include "toolkit/fileservices.h"

#include <QDir>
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
namespace err = toolkit::err;

namespace {

QString number(int n)
{
    return QString::number(n);
}

QString withCharacters(std::initializer_list<char16_t> units)
{
    QString text;
    for (char16_t unit : units)
        text.append(QChar(unit));
    return text;
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

bool writeFixture(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Every entry of the directory, hidden ones too: a temporary file left behind shows here.
QStringList entriesOf(const QString &directory)
{
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                     QDir::Name);
}

// Runs with LC_CTYPE switched for the scope; the system code page follows it.
class LocaleScope {
public:
    explicit LocaleScope(const QByteArray &locale) : m_before(std::setlocale(LC_CTYPE, nullptr))
    {
        m_ok = std::setlocale(LC_CTYPE, locale.constData()) != nullptr;
    }
    ~LocaleScope() { std::setlocale(LC_CTYPE, m_before.constData()); }
    bool ok() const { return m_ok; }

private:
    QByteArray m_before;
    bool m_ok = false;
};

// A second process that holds the file with a lock of the file services until released.
class LockHolder {
public:
    LockHolder(const QString &path, toolkit::files::Lock lock)
    {
        const QByteArray native = QFile::encodeName(path);
        int locked[2], release[2];
        if (::pipe(locked) != 0 || ::pipe(release) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(locked[0]);
            ::close(release[1]);
            const int fd = ::open(native.constData(), lock == toolkit::files::Lock::Shared ? O_RDONLY : O_WRONLY);
            const char answer = fd >= 0 && toolkit::files::tryLock(fd, lock) ? 'L' : 'F';
            (void)!::write(locked[1], &answer, 1);
            char ignored;
            (void)!::read(release[0], &ignored, 1); // returns when the parent closes its end
            _exit(0);
        }
        ::close(locked[1]);
        ::close(release[0]);
        m_release = release[1];
        char answer = 0;
        m_holding = ::read(locked[0], &answer, 1) == 1 && answer == 'L';
        ::close(locked[0]);
    }
    ~LockHolder() { release(); }

    bool holding() const { return m_holding; }
    void release()
    {
        if (m_pid <= 0)
            return;
        ::close(m_release);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_holding = false;
};

} // namespace

class QuickFileTest : public QObject {
    Q_OBJECT
private slots:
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
        QTest::newRow("code 0 bytes read back as code 0 characters")
            << utf8 << file << true << QByteArray("a\0b\0\0", 5) << noSparse << false << QString()
            << withCharacters({u'a', 0, u'b', 0, 0}) << true << QByteArray("a\0b\0\0", 5) << QString();
        QTest::newRow("code 0 characters are written")
            << utf8 << file << false << none << noSparse << true << withCharacters({0, u'x', 0}) << number(0)
            << true << QByteArray("\0x\0", 3) << withCharacters({0, u'x', 0});
        QTest::newRow("single-byte code set: unrepresentable characters become ?")
            << ascii << file << false << none << noSparse << true << QStringLiteral("caf\u00E9 \u20AC5") << number(0)
            << true << QByteArray("caf? ?5") << QStringLiteral("caf? ?5");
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
        QTest::newRow("UTF-8: a surrogate pair across the pieces of a write")
            << utf8 << file << false << none << noSparse << true << mebibyteLess1 + QStringLiteral("\U0001F600b")
            << number(0) << true << mebibyteLess1.toLatin1() + "\xF0\x9F\x98\x80" "b"
            << mebibyteLess1 + QStringLiteral("\U0001F600b");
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
            QFile sparse(path);
            QVERIFY(sparse.open(QIODevice::WriteOnly) && sparse.resize(sparseSize));
        } else if (existed) {
            QVERIFY(writeFixture(path, before));
        }

        const QString got = write ? number(QuickFileWrite(path, text)) : QuickFileRead(path);
        QCOMPARE(got.size(), result.size());
        QCOMPARE(got, result);

        QCOMPARE(QFileInfo::exists(path), exists);
        if (sparseSize > 0) {
            QCOMPARE(QFileInfo(path).size(), sparseSize);
        } else if (exists) {
            QCOMPARE(contentsOf(path), after);
        }
        if (write && exists)
            QCOMPARE(QuickFileRead(path), readBack);
        const QStringList left = entriesOf(dir.path());
        QCOMPARE(left, exists ? QStringList{QFileInfo(path).fileName()} : QStringList{});
    }

    // Failures that happen for root too. None of them leaves anything new in the directory.
    void failures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("write");
        QTest::addColumn<int>("number");

        const QString directory = QStringLiteral("directory");
        const QString longName = QString(300, QLatin1Char('n'));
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
        const QStringList before = entriesOf(dir.path());
        const QString path = name.isEmpty() ? QString() : dir.filePath(name);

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

        LockHolder holder(path, toolkit::files::Lock(held));
        QVERIFY(holder.holding());
        QCOMPARE(run(), conflict ? number(err::PermissionDenied) : success);
        QCOMPARE(contentsOf(path), QByteArray("old"));
        QCOMPARE(entriesOf(dir.path()), QStringList{QStringLiteral("held.txt")});

        holder.release();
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
        const QString text(64 * 1024, QLatin1Char('n'));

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
            _exit(0);
        }
        ::close(result[1]);
        int32_t number = -1;
        const bool answered = ::read(result[0], &number, sizeof number) == sizeof number;
        ::close(result[0]);
        ::waitpid(child, nullptr, 0);

        QVERIFY(answered);
        QCOMPARE(number, int32_t(err::FileTooLarge));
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
        const QByteArray native = QFile::encodeName(path);
        if (mode >= 0) {
            QVERIFY(writeFixture(path, "old"));
            QVERIFY(::chmod(native.constData(), mode_t(mode)) == 0);
        }
        const mode_t mask = ::umask(022);
        ::umask(mask);

        QCOMPARE(QuickFileWrite(path, QStringLiteral("new")), 0);
        struct stat status {};
        QVERIFY(::stat(native.constData(), &status) == 0);
        QCOMPARE(int(status.st_mode & 07777), mode >= 0 ? mode : int(0666 & ~mask));
        QCOMPARE(contentsOf(path), QByteArray("new"));
    }
};

QTEST_GUILESS_MAIN(QuickFileTest)
#include "tst_quickfile.moc"
