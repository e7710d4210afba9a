#include "../support/failingdisk.h"
#include "../support/filetesting.h"
#include <quillet/errors.h>
#include "toolkit/fileservices.h"

#include <QDir>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <clocale>
#include <csignal>
#include <dirent.h>
#include <optional>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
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

bool become(uid_t user, gid_t group)
{
    return ::setgroups(0, nullptr) == 0 && ::setgid(group) == 0 && ::setuid(user) == 0;
}

bool becomeWriter()
{
    return become(writerUser, writerGroup);
}

// Every extended attribute of the file (the ACL is one: system.posix_acl_access), by name.
QMap<QByteArray, QByteArray> attributesOf(const QString &path)
{
    QMap<QByteArray, QByteArray> attributes;
    QByteArray names(64 * 1024, Qt::Uninitialized);
    const ssize_t length = ::llistxattr(native(path).constData(), names.data(), size_t(names.size()));
    if (length <= 0)
        return attributes;
    for (const QByteArray &name : names.left(length).split('\0')) {
        if (name.isEmpty())
            continue;
        QByteArray value(64 * 1024, Qt::Uninitialized);
        const ssize_t size =
            ::lgetxattr(native(path).constData(), name.constData(), value.data(), size_t(value.size()));
        attributes.insert(name, size >= 0 ? value.left(size) : QByteArray("(unreadable)"));
    }
    return attributes;
}

// Runs a command of the system's (setfacl, setfattr); its output goes to the test's log.
bool run(const QString &program, const QStringList &arguments)
{
    return QProcess::execute(program, arguments) == 0;
}

// A user of the test's own, with a group of its own, made with useradd and removed with
// userdel when the test ends. Needs root; why it could not be made is in reason().
class MadeUser {
public:
    MadeUser() : m_name(QStringLiteral("vqt%1").arg(::getpid()))
    {
        if (::geteuid() != 0) {
            m_reason = "needs root: it makes a user of its own (useradd) and files of other users";
            return;
        }
        const QStringList arguments{QStringLiteral("--system"), QStringLiteral("--user-group"),
                                    QStringLiteral("--no-create-home"), QStringLiteral("--shell"),
                                    QStringLiteral("/usr/sbin/nologin"), m_name};
        // Another useradd may hold the lock on /etc/passwd for a moment; a user of this name
        // (exit code 9) is one that a killed run of this test left.
        for (int attempt = 0; attempt < 20 && !m_made; ++attempt) {
            const int code = QProcess::execute(QStringLiteral("useradd"), arguments);
            m_made = code == 0;
            if (code == 9)
                run(QStringLiteral("userdel"), {m_name});
            else if (!m_made)
                QThread::msleep(250);
        }
        const passwd *entry = m_made ? ::getpwnam(QFile::encodeName(m_name).constData()) : nullptr;
        if (entry == nullptr) {
            m_reason = "useradd could not make a user (is the passwd package installed?)";
            return;
        }
        m_uid = entry->pw_uid;
        m_gid = entry->pw_gid;
    }
    ~MadeUser()
    {
        if (m_made)
            run(QStringLiteral("userdel"), {m_name});
    }
    MadeUser(const MadeUser &) = delete;
    MadeUser &operator=(const MadeUser &) = delete;

    bool ok() const { return m_reason == nullptr; }
    const char *reason() const { return m_reason; }
    const QString &name() const { return m_name; }
    uid_t uid() const { return m_uid; }
    gid_t gid() const { return m_gid; }
    bool become() const { return ::become(m_uid, m_gid); }

private:
    QString m_name;
    const char *m_reason = nullptr;
    bool m_made = false;
    uid_t m_uid = 0;
    gid_t m_gid = 0;
};

} // namespace

class FileReplaceTest : public QObject {
    Q_OBJECT
    std::optional<MadeUser> m_user; // another user, for what the kernel lets whom do

    // Skips the test where the made user is not there, saying why.
    bool haveUser()
    {
        if (m_user->ok())
            return true;
        QTest::qSkip(m_user->reason(), __FILE__, __LINE__);
        return false;
    }

private slots:
    void initTestCase() { m_user.emplace(); }
    void cleanupTestCase() { m_user.reset(); }

    // The name the user chose is opened as given, so the kernel's rules for links apply: with
    // fs.protected_symlinks, a link in a sticky, world-writable folder is followed only by its
    // owner, or where the folder's owner made it. A link the kernel refuses is refused with
    // "permission denied" and nothing changes, even for root; one it follows is written
    // through and stays a link, and a dangling one gets its file made.
    void linksAsTheKernelHasThem_data()
    {
        QTest::addColumn<QString>("linkOwner");   // "writer" (root) or "another"
        QTest::addColumn<QString>("folderOwner"); // of the sticky, world-writable folder
        QTest::addColumn<bool>("targetExists");
        QTest::addColumn<int>("number");
        QTest::newRow("the writer's own link") << "writer" << "writer" << true << 0;
        QTest::newRow("another's link: refused") << "another" << "writer" << true << int(quillet::err::PermissionDenied);
        QTest::newRow("another's dangling link: refused, nothing made")
            << "another" << "writer" << false << int(quillet::err::PermissionDenied);
        QTest::newRow("a link of the folder's owner") << "another" << "another" << true << 0;
        QTest::newRow("a dangling link of the folder's owner: its file is made")
            << "another" << "another" << false << 0;
    }
    void linksAsTheKernelHasThem()
    {
        QFETCH(QString, linkOwner);
        QFETCH(QString, folderOwner);
        QFETCH(bool, targetExists);
        QFETCH(int, number);
        if (!haveUser())
            return;
        filetesting::ProtectedSymlinks protection;
        QVERIFY2(protection.ok(), "cannot turn fs.protected_symlinks on");
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sticky")) && QDir(dir.path()).mkdir(QStringLiteral("victim")));
        const QString sticky = dir.filePath(QStringLiteral("sticky"));
        const QString secret = dir.filePath(QStringLiteral("victim/secret.txt"));
        const QString link = sticky + QStringLiteral("/report.txt");
        QVERIFY(::chmod(native(sticky).constData(), 01777) == 0);
        if (folderOwner == QLatin1String("another"))
            QVERIFY(::chown(native(sticky).constData(), m_user->uid(), m_user->gid()) == 0);
        if (targetExists)
            QVERIFY(writeFixture(secret, "secret"));
        QVERIFY(QFile::link(secret, link));
        if (linkOwner == QLatin1String("another"))
            QVERIFY(::lchown(native(link).constData(), m_user->uid(), m_user->gid()) == 0);

        QCOMPARE(numberRaisedBy([&] { files::replaceFile(link, "planted"); }), number);
        QCOMPARE(QFileInfo(link).symLinkTarget(), secret);
        QCOMPARE(entriesOf(sticky), QStringList{QStringLiteral("report.txt")});
        if (number == 0)
            QCOMPARE(contentsOf(secret), QByteArray("planted"));
        else if (targetExists)
            QCOMPARE(contentsOf(secret), QByteArray("secret"));
        QCOMPARE(entriesOf(dir.filePath(QStringLiteral("victim"))),
                 number == 0 || targetExists ? QStringList{QStringLiteral("secret.txt")} : QStringList());
    }

    // A save carries over what protects the file: its permission bits, setuid, setgid and
    // sticky among them, and every extended attribute, the ACL among them. The kernel clears
    // setuid and setgid on a write by anyone but root, so the bits are set after the data.
    void keepsWhatProtectsTheFile_data()
    {
        QTest::addColumn<bool>("byOwner"); // the file's owner (not root) saves it, else root
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("acl");       // for setfacl -m; %1 is the made user
        QTest::addColumn<QString>("attribute"); // name=value, for setfattr
        QTest::addColumn<QString>("folderAcl"); // a default ACL the folder gets after the file
        QTest::newRow("an ACL keeps a user out; root saves") << false << 0644 << "u:%1:---" << "" << "";
        QTest::newRow("an ACL keeps a user out; its owner saves") << true << 0644 << "u:%1:---" << "" << "";
        QTest::newRow("a user attribute; root saves") << false << 0600 << "" << "user.origin=scanner" << "";
        QTest::newRow("a user attribute; its owner saves") << true << 0600 << "" << "user.origin=scanner" << "";
        // cap_net_raw, permitted and effective: the kernel drops it on every write, root's too.
        QTest::newRow("a file capability; root saves")
            << false << 0755 << "" << "security.capability=0x0100000200200000000000000000000000000000" << "";
        QTest::newRow("setuid; its owner saves") << true << 04755 << "" << "" << "";
        QTest::newRow("setgid and sticky; its owner saves") << true << 03775 << "" << "" << "";
        QTest::newRow("no ACL, in a folder whose default ACL would give one")
            << false << 0640 << "" << "" << "u:%1:rw-";
    }
    void keepsWhatProtectsTheFile()
    {
        QFETCH(bool, byOwner);
        QFETCH(int, mode);
        QFETCH(QString, acl);
        QFETCH(QString, attribute);
        QFETCH(QString, folderAcl);
        if (!haveUser())
            return;
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("d")));
        const QString directory = dir.filePath(QStringLiteral("d"));
        const QString path = directory + QStringLiteral("/kept.txt");
        QVERIFY(writeFixture(path, "old"));
        QVERIFY(::chmod(native(dir.path()).constData(), 0755) == 0);
        if (byOwner) {
            QVERIFY(::chown(native(directory).constData(), writerUser, writerGroup) == 0);
            QVERIFY(::chown(native(path).constData(), writerUser, writerGroup) == 0);
        }
        QVERIFY(::chmod(native(path).constData(), mode_t(mode)) == 0);
        if (!acl.isEmpty())
            QVERIFY2(run(QStringLiteral("setfacl"), {QStringLiteral("-m"), acl.arg(m_user->name()), path}),
                     "setfacl failed (Debian's acl package)");
        if (!attribute.isEmpty()) {
            const QStringList nameValue = attribute.split(u'=');
            QVERIFY2(run(QStringLiteral("setfattr"),
                         {QStringLiteral("-n"), nameValue[0], QStringLiteral("-v"), nameValue[1], path}),
                     "setfattr failed (Debian's attr package)");
        }
        if (!folderAcl.isEmpty())
            QVERIFY2(run(QStringLiteral("setfacl"), {QStringLiteral("-d"), QStringLiteral("-m"),
                                                     folderAcl.arg(m_user->name()), directory}),
                     "setfacl failed (Debian's acl package)");
        const struct stat before = statusOf(path);
        const QMap<QByteArray, QByteArray> attributes = attributesOf(path);
        QCOMPARE(attributes.isEmpty(), acl.isEmpty() && attribute.isEmpty());

        const auto write = [&] { files::replaceFile(path, "new text"); };
        QCOMPARE(byOwner ? numberRaisedInChild(becomeWriter, write) : numberRaisedBy(write), 0);

        QCOMPARE(contentsOf(path), QByteArray("new text"));
        const struct stat after = statusOf(path);
        QVERIFY2(after.st_ino != before.st_ino, "renamed over, not written in place");
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_uid, before.st_uid);
        QCOMPARE(after.st_gid, before.st_gid);
        QCOMPARE(attributesOf(path), attributes);
        if (!acl.isEmpty()) {
            const MadeUser &user = *m_user;
            const int32_t refused =
                numberRaisedInChild([&] { return user.become(); }, [&] { files::ReadFile file(path); });
            QCOMPARE(refused, int32_t(quillet::err::PermissionDenied));
        }
        QCOMPARE(entriesOf(directory), QStringList{QStringLiteral("kept.txt")});
    }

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
        QTest::newRow("an attribute its writer may not set on a new file") << "security attribute" << true;
        QTest::newRow("setuid file with a second hard link, by its owner") << "setuid hard link" << true;
        QTest::newRow("an attribute its writer may not read: its file is write-only") << "write-only" << true;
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
        const bool ownedByWriter = situation == QLatin1String("security attribute") ||
                                   situation == QLatin1String("setuid hard link") || situation == QLatin1String("write-only");
        const bool byAnotherUser = ownedByWriter || situation == QLatin1String("another owner") ||
                                   situation == QLatin1String("another group");
        if ((byAnotherUser || situation == QLatin1String("root writes another's")) && !root)
            QSKIP("making a file of another user needs root");

        std::optional<failingdisk::Unwritable> fixed;
        if (situation == QLatin1String("hard link") || situation == QLatin1String("setuid hard link"))
            QVERIFY(::link(native(path).constData(), native(link).constData()) == 0);
        if (situation == QLatin1String("another owner") || situation == QLatin1String("root writes another's"))
            QVERIFY(::chown(native(path).constData(), otherUser, otherGroup) == 0);
        if (situation == QLatin1String("another group"))
            QVERIFY(::chown(native(path).constData(), writerUser, otherGroup) == 0);
        if (ownedByWriter)
            QVERIFY(::chown(native(path).constData(), writerUser, writerGroup) == 0);
        if (byAnotherUser) {
            QVERIFY(::chmod(native(dir.path()).constData(), 0755) == 0);
            QVERIFY(::chmod(native(directory).constData(), 0777) == 0);
            const mode_t mode = situation == QLatin1String("setuid hard link") ? 04755
                                : situation == QLatin1String("write-only")     ? 0200
                                                                               : 0666;
            QVERIFY(::chmod(native(path).constData(), mode) == 0);
        }
        // Only root may set an attribute of the security namespace; its owner may read it. A
        // user attribute is read only by those who may read the file.
        if (situation == QLatin1String("security attribute") || situation == QLatin1String("write-only")) {
            const QString name = situation == QLatin1String("write-only") ? QStringLiteral("user.note")
                                                                           : QStringLiteral("security.velmora");
            QVERIFY2(run(QStringLiteral("setfattr"), {QStringLiteral("-n"), name, QStringLiteral("-v"),
                                                      QStringLiteral("kept"), path}),
                     "setfattr failed (Debian's attr package)");
        }
        const struct stat before = statusOf(path);
        const QMap<QByteArray, QByteArray> attributes = attributesOf(path);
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
        QCOMPARE(attributesOf(path), attributes);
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
        QCOMPARE(numberRaisedInChild(limit, [&] { files::replaceFile(path, text); }), int32_t(quillet::err::FileSizeLimit));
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
        QTest::newRow("the disk fails in the first piece") << 1000 << false << -1 << int(quillet::err::FileSizeLimit);
        QTest::newRow("the disk fails in a later piece") << 300 * 1024 << false << -1 << int(quillet::err::FileSizeLimit);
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
