#include "../support/failingdisk.h"
#include "../support/filetesting.h"
#include <quillet/errors.h>
#include "toolkit/fileservices.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>
#include <csignal>
#include <dirent.h>
#include <optional>
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace toolkit;
using filetesting::numberRaisedBy;

namespace {

constexpr uid_t otherUser = 4321;
constexpr gid_t otherGroup = 4321;
constexpr uid_t writerUser = 65534; // nobody
constexpr gid_t writerGroup = 65534;

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFixture(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

struct stat statusOf(const QString &path)
{
    struct stat status {};
    ::lstat(native(path).constData(), &status);
    return status;
}

QStringList entriesOf(const QString &directory)
{
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// By the bytes of their names: QDir leaves out a name that is not valid UTF-8.
QList<QByteArray> bytesEntriesOf(const QByteArray &directory)
{
    QList<QByteArray> names;
    if (DIR *listing = ::opendir(directory.constData())) {
        while (const dirent *entry = ::readdir(listing)) {
            if (qstrcmp(entry->d_name, ".") != 0 && qstrcmp(entry->d_name, "..") != 0)
                names << QByteArray(entry->d_name);
        }
        ::closedir(listing);
    }
    return names;
}


// Runs the action in a child process after setUp (dropping to another user, a file size
// limit), so that this process keeps neither; the number the action raised, -1 when the
// child gave no answer, -2 when the setting up failed, -3 for an exception of another kind.
int32_t numberRaisedInChild(const std::function<bool()> &setUp, const std::function<void()> &action)
{
    int result[2];
    if (::pipe(result) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(result[0]);
        files::reportFileSizeLimitAsError();
        int32_t number = -3; // anything else the action raised
        try {
            number = setUp() ? numberRaisedBy(action) : -2;
        } catch (...) {
        }
        (void)!::write(result[1], &number, sizeof number);
        _exit(0);
    }
    ::close(result[1]);
    int32_t number = -1;
    if (::read(result[0], &number, sizeof number) != sizeof number)
        number = -1;
    ::close(result[0]);
    ::waitpid(child, nullptr, 0);
    return number;
}

bool becomeWriter()
{
    return ::setgroups(0, nullptr) == 0 && ::setgid(writerGroup) == 0 && ::setuid(writerUser) == 0;
}

} // namespace

class FileReplaceTest : public QObject {
    Q_OBJECT
private slots:
    // The rule renames a new file over the old one (a new inode); where that would split
    // the file from its other names, leave a fixed directory unsaved or give the file to
    // its writer, the file is written over in place (the same inode).
    void inPlaceWhereRenamingWouldChangeTheFile_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("plain file: renamed over") << "plain" << false;
        QTest::newRow("directory that takes no new file") << "fixed directory" << true;
        QTest::newRow("second hard link") << "hard link" << true;
        QTest::newRow("another user's file, written by its group") << "another owner" << true;
        QTest::newRow("file of a group the writer is not in") << "another group" << true;
        QTest::newRow("root gives another user's file back") << "root writes another's" << false;
    }
    void inPlaceWhereRenamingWouldChangeTheFile()
    {
        QFETCH(QString, situation);
        QFETCH(bool, inPlace);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("d")));
        const QString directory = dir.filePath(QStringLiteral("d"));
        const QString path = directory + QStringLiteral("/file.txt");
        const QString link = dir.filePath(QStringLiteral("link.txt"));
        QVERIFY(writeFixture(path, QByteArray(5000, 'o')));
        const bool root = ::geteuid() == 0;
        const bool byAnotherUser = situation == QLatin1String("another owner") || situation == QLatin1String("another group");
        if ((byAnotherUser || situation == QLatin1String("root writes another's")) && !root)
            QSKIP("making a file of another user needs root");

        std::optional<failingdisk::Unwritable> fixed;
        if (situation == QLatin1String("hard link"))
            QVERIFY(::link(native(path).constData(), native(link).constData()) == 0);
        if (situation == QLatin1String("another owner") || situation == QLatin1String("root writes another's"))
            QVERIFY(::chown(native(path).constData(), otherUser, otherGroup) == 0);
        if (situation == QLatin1String("another group"))
            QVERIFY(::chown(native(path).constData(), writerUser, otherGroup) == 0);
        if (byAnotherUser) {
            QVERIFY(::chmod(native(dir.path()).constData(), 0755) == 0);
            QVERIFY(::chmod(native(directory).constData(), 0777) == 0);
            QVERIFY(::chmod(native(path).constData(), 0666) == 0);
        }
        const struct stat before = statusOf(path);
        if (situation == QLatin1String("fixed directory")) {
            fixed.emplace(directory);
            if (!fixed->ok())
                QSKIP("this file system keeps no immutable attribute");
        }

        const QByteArray text("new text");
        const auto write = [&] { files::replaceFile(path, text); };
        const int32_t number = byAnotherUser ? numberRaisedInChild(becomeWriter, write) : numberRaisedBy(write);
        fixed.reset();

        QCOMPARE(number, 0);
        QCOMPARE(contentsOf(path), text);
        const struct stat after = statusOf(path);
        QCOMPARE(after.st_ino == before.st_ino, inPlace);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QCOMPARE(after.st_mode, before.st_mode);
        if (situation == QLatin1String("hard link")) {
            QCOMPARE(contentsOf(link), text);
            QCOMPARE(after.st_nlink, nlink_t(2));
        }
        QCOMPARE(entriesOf(directory), QStringList{QStringLiteral("file.txt")});
    }

    // In place, a write that fails part-way is reported like any other.
    void inPlaceFailureIsReported()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("linked.txt"));
        QVERIFY(writeFixture(path, "old"));
        QVERIFY(::link(native(path).constData(), native(dir.filePath(QStringLiteral("other.txt"))).constData()) == 0);
        const QByteArray text(64 * 1024, 'n');
        const auto limit = [] {
            const rlimit bytes{16 * 1024, 16 * 1024};
            return ::setrlimit(RLIMIT_FSIZE, &bytes) == 0;
        };
        QCOMPARE(numberRaisedInChild(limit, [&] { files::replaceFile(path, text); }), int32_t(quillet::err::FileTooLarge));
    }

    // A write of many pieces, each made while the one before is written: the file holds
    // every piece in order, though each piece's memory is reused two pieces later as a
    // text encoder's is. A failure of the disk in the first piece or a later one, or of
    // the source while a piece is being written, is reported and keeps the old file whole.
    // Where no thread can be started, the pieces are written one after the other.
    void writesManyPieces_data()
    {
        QTest::addColumn<int>("fileSizeLimit"); // in bytes; 0 for none
        QTest::addColumn<bool>("noThreads");    // the writer's user may start no more
        QTest::addColumn<int>("failingPiece");  // the piece whose making fails; -1 for none
        QTest::addColumn<int>("number");
        QTest::newRow("every piece in order") << 0 << false << -1 << 0;
        QTest::newRow("the disk fails in the first piece") << 1000 << false << -1 << int(quillet::err::FileTooLarge);
        QTest::newRow("the disk fails in a later piece") << 300 * 1024 << false << -1 << int(quillet::err::FileTooLarge);
        QTest::newRow("the source fails at the second piece") << 0 << false << 1 << int(quillet::err::DeviceIo);
        QTest::newRow("the source fails while a piece is written") << 0 << false << 9 << int(quillet::err::DeviceIo);
        QTest::newRow("no thread can be started: one after the other") << 0 << true << -1 << 0;
    }
    void writesManyPieces()
    {
        QFETCH(int, fileSizeLimit);
        QFETCH(bool, noThreads);
        QFETCH(int, failingPiece);
        QFETCH(int, number);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("pieces.txt"));
        QVERIFY(writeFixture(path, "old"));

        constexpr int pieces = 24;
        const int sizes[] = {4096, 1, 65536 + 13, 100000, 3};
        // Over the memory of the piece before the last, where it is large enough.
        const auto fill = [&](QByteArray &bytes, int piece) {
            bytes.resize(sizes[piece % std::size(sizes)]);
            for (qsizetype i = 0; i < bytes.size(); ++i)
                bytes[i] = char('a' + (piece * 7 + i) % 26);
        };
        QByteArray expected;
        for (int piece = 0; piece < pieces; ++piece) {
            QByteArray bytes;
            fill(bytes, piece);
            expected += bytes;
        }
        const auto write = [&] {
            QByteArray memory[2];
            int made = 0;
            files::replaceFile(path, [&]() -> QByteArrayView {
                if (made == failingPiece)
                    throw quillet::NumberedError(quillet::err::DeviceIo);
                if (made == pieces)
                    return {};
                QByteArray &piece = memory[made % 2];
                fill(piece, made++);
                return piece;
            });
        };
        const auto limit = [&] {
            const rlimit bytes{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
            return ::setrlimit(RLIMIT_FSIZE, &bytes) == 0;
        };
        // One process (or thread) for the user, whose own are more already; root passes
        // over that limit, so the child writes as another user.
        const auto oneProcess = [] {
            const rlimit one{1, 1};
            return (::geteuid() != 0 || becomeWriter()) && ::setrlimit(RLIMIT_NPROC, &one) == 0;
        };
        if (noThreads) // a new file, in a directory the other user may write
            QVERIFY(::chmod(native(dir.path()).constData(), 0777) == 0 && ::unlink(native(path).constData()) == 0);

        const int32_t raised = fileSizeLimit > 0 ? numberRaisedInChild(limit, write)
                               : noThreads       ? numberRaisedInChild(oneProcess, write)
                                                 : numberRaisedBy(write);
        QCOMPARE(raised, number);
        QVERIFY(contentsOf(path) == (number == 0 ? expected : QByteArray("old")));
        QCOMPARE(entriesOf(dir.path()), QStringList{QStringLiteral("pieces.txt")});
    }

    // A replace removes what a replace of the same file left behind, once no process
    // holds it, and nothing else.
    void removesOnlyLeftoversOfGoneWriters_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("removed");

        const QString leftover = QStringLiteral(".t.txt.quickfile-0123456789az.tmp");
        QTest::newRow("leftover of the file") << leftover << "file" << true;
        QTest::newRow("leftover held by a live writer") << leftover << "locked" << false;
        QTest::newRow("leftover of another file") << ".u.txt.quickfile-0123456789az.tmp" << "file" << false;
        QTest::newRow("random part too short") << ".t.txt.quickfile-0123.tmp" << "file" << false;
        QTest::newRow("capitals in the random part") << ".t.txt.quickfile-0123456789AZ.tmp" << "file" << false;
        QTest::newRow("earlier naming without the file's name") << ".quickfile-0123456789az.tmp" << "file" << false;
        QTest::newRow("a directory of that name") << leftover << "directory" << false;
        QTest::newRow("a symbolic link of that name") << leftover << "symlink" << false;
        QTest::newRow("a file with a second link") << leftover << "linked" << false;
        QTest::newRow("another user's file") << leftover << "other owner" << false;
    }
    void removesOnlyLeftoversOfGoneWriters()
    {
        QFETCH(QString, entry);
        QFETCH(QString, kind);
        QFETCH(bool, removed);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("t.txt"));
        const QString entryPath = dir.filePath(entry);
        const QString kept = dir.filePath(QStringLiteral("kept"));
        QVERIFY(writeFixture(path, "old"));
        QVERIFY(writeFixture(kept, "kept"));
        if (kind == QLatin1String("directory"))
            QVERIFY(QDir(dir.path()).mkdir(entry));
        else if (kind == QLatin1String("symlink"))
            QVERIFY(QFile::link(kept, entryPath));
        else if (kind == QLatin1String("linked"))
            QVERIFY(::link(native(kept).constData(), native(entryPath).constData()) == 0);
        else
            QVERIFY(writeFixture(entryPath, "left"));
        if (kind == QLatin1String("other owner")) {
            if (::geteuid() != 0)
                QSKIP("making a file of another user needs root");
            QVERIFY(::chown(native(entryPath).constData(), otherUser, otherGroup) == 0);
        }
        std::optional<filetesting::LockHolder> holder;
        if (kind == QLatin1String("locked")) {
            holder.emplace(entryPath, files::Lock::Exclusive);
            QVERIFY(holder->holding());
        }

        QCOMPARE(numberRaisedBy([&] { files::replaceFile(path, "new"); }), 0);
        QCOMPARE(contentsOf(path), QByteArray("new"));
        QCOMPARE(QFileInfo::exists(entryPath) || QFileInfo(entryPath).isSymLink(), !removed);
        QCOMPARE(contentsOf(kept), QByteArray("kept"));
    }

    // A writer killed while it writes: an unnamed new file vanishes with it; a named one
    // (a file system without unnamed files) stays as a leftover of that file until the
    // next replace of it removes it. A name too long to be kept whole in the leftover's
    // name is still told apart.
    void crashWhileWriting_data()
    {
        QTest::addColumn<int>("newFile");
        QTest::addColumn<int>("nameLength");
        QTest::newRow("unnamed new file") << int(files::NewFile::Unnamed) << 5;
        QTest::newRow("named new file") << int(files::NewFile::Named) << 5;
        QTest::newRow("named new file of a long name") << int(files::NewFile::Named) << 250;
    }
    void crashWhileWriting()
    {
        QFETCH(int, newFile);
        QFETCH(int, nameLength);
        QTemporaryDir dir;
        const QString name = QString(nameLength - 4, u'n') + QStringLiteral(".txt");
        const QString path = dir.filePath(name);
        QVERIFY(writeFixture(path, "old"));

        int started[2];
        QVERIFY(::pipe(started) == 0);
        const pid_t child = ::fork();
        if (child == 0) {
            bool first = true;
            files::replaceFile(
                path,
                [&]() -> QByteArrayView {
                    if (first) {
                        first = false;
                        return "new";
                    }
                    (void)!::write(started[1], "w", 1); // the new file exists and holds bytes
                    ::pause();
                    return {};
                },
                files::NewFile(newFile));
            _exit(0);
        }
        ::close(started[1]);
        char written = 0;
        QCOMPARE(::read(started[0], &written, 1), ssize_t(1));
        ::close(started[0]);
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        QCOMPARE(contentsOf(path), QByteArray("old"));
        const QStringList left = entriesOf(dir.path());
        if (files::NewFile(newFile) == files::NewFile::Unnamed) {
            QCOMPARE(left, QStringList{name});
        } else {
            QCOMPARE(left.size(), 2);
            const QString leftover = left.first() == name ? left.last() : left.first();
            QVERIFY2(files::isLeftoverOf(QFile::encodeName(leftover), QFile::encodeName(name)), qPrintable(leftover));
            QVERIFY(!files::isLeftoverOf(QFile::encodeName(leftover), QFile::encodeName(QStringLiteral("x") + name)));
        }

        QCOMPARE(numberRaisedBy([&] { files::replaceFile(path, "next"); }), 0);
        QCOMPARE(contentsOf(path), QByteArray("next"));
        QCOMPARE(entriesOf(dir.path()), QStringList{name});
    }

    // A name is bytes: one that is not valid in the locale's code set still names its file.
    void namesAreBytes_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QByteArray>("name");
        QTest::newRow("UTF-8: a Latin-1 name") << QByteArray("C.UTF-8") << QByteArray("caf\xE9.txt");
        QTest::newRow("UTF-8: a name that holds U+FFFD's bytes")
            << QByteArray("C.UTF-8") << QByteArray("caf\xEF\xBF\xBD.txt");
        QTest::newRow("C: a UTF-8 name") << QByteArray("C") << QByteArray("caf\xC3\xA9.txt");
    }
    void namesAreBytes()
    {
        QFETCH(QByteArray, locale);
        QFETCH(QByteArray, name);
        const QByteArray before = std::setlocale(LC_CTYPE, nullptr);
        if (!std::setlocale(LC_CTYPE, locale.constData()))
            QSKIP("locale not installed");
        QTemporaryDir dir;
        const QByteArray directory = QFile::encodeName(dir.path());
        const QByteArray file = directory + '/' + name;
        const QByteArray decoy = directory + "/caf\xEF\xBF\xBD-decoy.txt";
        {
            const int fd = ::open(file.constData(), O_WRONLY | O_CREAT, 0644);
            QVERIFY(fd >= 0 && ::write(fd, "old", 3) == 3);
            ::close(fd);
        }
        const QString path = files::fileNameText(file);
        const QByteArray encoded = files::fileNameBytes(path);
        const int32_t number = numberRaisedBy([&] { files::replaceFile(path, "new"); });
        std::setlocale(LC_CTYPE, before.constData());

        QCOMPARE(encoded, file);
        QCOMPARE(number, 0);
        char bytes[8] = {};
        const int fd = ::open(file.constData(), O_RDONLY);
        QVERIFY(fd >= 0);
        QCOMPARE(::read(fd, bytes, sizeof bytes), ssize_t(3));
        ::close(fd);
        QCOMPARE(QByteArray(bytes), QByteArray("new"));
        QVERIFY(::access(decoy.constData(), F_OK) != 0);
        QCOMPARE(bytesEntriesOf(directory), QList<QByteArray>{name});
    }

    // A name the code set cannot hold names no file, rather than one with "?" in it.
    void unrepresentableNameIsABadName()
    {
        const QByteArray before = std::setlocale(LC_CTYPE, nullptr);
        if (!std::setlocale(LC_CTYPE, "C"))
            QSKIP("no C locale");
        QTemporaryDir dir;
        const int32_t number = numberRaisedBy([&] { files::replaceFile(dir.filePath(QStringLiteral("\u20AC.txt")), "x"); });
        std::setlocale(LC_CTYPE, before.constData());
        QCOMPARE(number, int32_t(quillet::err::BadFileName));
        QCOMPARE(entriesOf(dir.path()), QStringList());
    }
};

QTEST_GUILESS_MAIN(FileReplaceTest)
#include "tst_filereplace.moc"
