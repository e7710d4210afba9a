#include "toolkit/errors.h"
#include "toolkit/fileservices.h"

#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <clocale>
#include <fcntl.h>
#include <unistd.h>

using namespace toolkit;

namespace {

QString withCharacters(std::initializer_list<char16_t> units)
{
    QString text;
    for (char16_t unit : units)
        text.append(QChar(unit));
    return text;
}

int32_t numberRaisedBy(const std::function<void()> &action)
{
    try {
        action();
    } catch (const NumberedError &e) {
        return e.number();
    }
    return 0;
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void writeFixture(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

class FileServicesTest : public QObject {
    Q_OBJECT
private slots:
    void toCodePage_data()
    {
        QTest::addColumn<QByteArray>("codeSet");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("empty") << QByteArray("UTF-8") << QString() << QByteArray();
        QTest::newRow("C locale: outside ASCII is ?")
            << QByteArray("ANSI_X3.4-1968") << QStringLiteral("a\u20ACb\u00E9") << QByteArray("a?b?");
        QTest::newRow("Latin-1: no euro sign") << QByteArray("ISO-8859-1") << QStringLiteral("\u00E9\u20AC")
                                               << QByteArray("\xE9?");
        QTest::newRow("Windows-1252: euro sign") << QByteArray("windows-1252") << QStringLiteral("\u20AC")
                                                 << QByteArray("\x80");
        QTest::newRow("UTF-8: two, three and four bytes")
            << QByteArray("UTF-8") << QStringLiteral("\u00E9\u6771\U0001F600")
            << QByteArray("\xC3\xA9\xE6\x9D\xB1\xF0\x9F\x98\x80");
        QTest::newRow("UTF-8: lone surrogate is ?") << QByteArray("UTF-8") << withCharacters({u'a', 0xD800, u'b'})
                                                    << QByteArray("a?b");
        QTest::newRow("code 0 kept") << QByteArray("ANSI_X3.4-1968") << withCharacters({u'a', 0, u'b', 0})
                                     << QByteArray("a\0b\0", 4);
        QTest::newRow("Shift_JIS: double-byte") << QByteArray("Shift_JIS") << QStringLiteral("\u65E5\u672C")
                                                << QByteArray("\x93\xFA\x96\x7B");
        QTest::newRow("C locale: a pair is one character, one ?")
            << QByteArray("ANSI_X3.4-1968") << QStringLiteral("a\U0001F600") << QByteArray("a?");
        QTest::newRow("Latin-1: a pair is one character, one ?")
            << QByteArray("ISO-8859-1") << QStringLiteral("\u00FF\U0001F600") << QByteArray("\xFF?");
        QTest::newRow("Latin-1: C1 controls") << QByteArray("ISO-8859-1") << withCharacters({0x80, 0x9F})
                                              << QByteArray("\x80\x9F");
        QTest::newRow("UTF-8: byte order mark and noncharacters kept")
            << QByteArray("UTF-8") << withCharacters({0xFEFF, u'a', 0xFFFE, 0xFFFF})
            << QByteArray("\xEF\xBB\xBF" "a\xEF\xBF\xBE\xEF\xBF\xBF");
        QTest::newRow("UTF-8: lone low surrogate at the end is ?")
            << QByteArray("UTF-8") << withCharacters({u'\u00E9', 0xDC00}) << QByteArray("\xC3\xA9?");
    }
    void toCodePage()
    {
        QFETCH(QByteArray, codeSet);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(files::toCodePage(text, codeSet.constData()), bytes);
    }

    void fromCodePage_data()
    {
        QTest::addColumn<QByteArray>("codeSet");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");

        QTest::newRow("empty") << QByteArray("UTF-8") << QByteArray() << QString();
        QTest::newRow("C locale: high byte undecodable")
            << QByteArray("ANSI_X3.4-1968") << QByteArray("a\xE9") << QStringLiteral("a\uFFFD");
        QTest::newRow("Latin-1") << QByteArray("ISO-8859-1") << QByteArray("\xE9") << QStringLiteral("\u00E9");
        QTest::newRow("UTF-8: exactly the decoded characters")
            << QByteArray("UTF-8") << QByteArray("h\xC3\xA9\xE6\x9D\xB1") << QStringLiteral("h\u00E9\u6771");
        QTest::newRow("UTF-8: four bytes give a surrogate pair")
            << QByteArray("UTF-8") << QByteArray("\xF0\x9F\x98\x80") << QStringLiteral("\U0001F600");
        QTest::newRow("UTF-8: invalid byte") << QByteArray("UTF-8") << QByteArray("a\xFF" "b")
                                             << QStringLiteral("a\uFFFDb");
        QTest::newRow("UTF-8: sequence cut at the end")
            << QByteArray("UTF-8") << QByteArray("a\xE6\x9D") << QStringLiteral("a\uFFFD");
        QTest::newRow("code 0 does not cut the text")
            << QByteArray("UTF-8") << QByteArray("a\0\0b", 4) << withCharacters({u'a', 0, 0, u'b'});
        QTest::newRow("Shift_JIS: two characters from four bytes")
            << QByteArray("Shift_JIS") << QByteArray("\x93\xFA\x96\x7B") << QStringLiteral("\u65E5\u672C");
        QTest::newRow("Shift_JIS: lone lead byte")
            << QByteArray("Shift_JIS") << QByteArray("a\x93") << QStringLiteral("a\uFFFD");
        QTest::newRow("C locale: high byte after plain ASCII")
            << QByteArray("ANSI_X3.4-1968") << QByteArray("abc\x80") << QStringLiteral("abc\uFFFD");
        QTest::newRow("Latin-1: C1 controls and the top byte")
            << QByteArray("ISO-8859-1") << QByteArray("\x80\x9F\xFF") << withCharacters({0x80, 0x9F, 0xFF});
        QTest::newRow("UTF-8: byte order mark and noncharacters kept")
            << QByteArray("UTF-8") << QByteArray("\xEF\xBB\xBF" "a\xEF\xBF\xBE\xEF\xBF\xBF")
            << withCharacters({0xFEFF, u'a', 0xFFFE, 0xFFFF});
        QTest::newRow("UTF-8: encoded surrogate") << QByteArray("UTF-8") << QByteArray("a\xED\xA0\x80" "b")
                                                  << QStringLiteral("a\uFFFD\uFFFD\uFFFDb");
        QTest::newRow("UTF-8: overlong slash") << QByteArray("UTF-8") << QByteArray("\xC0\xAF")
                                               << QStringLiteral("\uFFFD\uFFFD");
        QTest::newRow("UTF-8: above U+10FFFF") << QByteArray("UTF-8") << QByteArray("\xF4\x90\x80\x80")
                                               << QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD");
        QTest::newRow("UTF-8: four-byte sequence cut short") << QByteArray("UTF-8") << QByteArray("\xF0\x9F\x98" "a")
                                                             << QStringLiteral("\uFFFDa");
        QTest::newRow("UTF-8: five-byte lead") << QByteArray("UTF-8") << QByteArray("\xF8\x88\x80\x80\x80")
                                               << QStringLiteral("\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
        QTest::newRow("UTF-8: stray continuation bytes") << QByteArray("UTF-8") << QByteArray("\x80\xBF" "a")
                                                         << QStringLiteral("\uFFFD\uFFFDa");
    }
    void fromCodePage()
    {
        QFETCH(QByteArray, codeSet);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const QString decoded = files::fromCodePage(bytes.constData(), bytes.size(), codeSet.constData());
        QCOMPARE(decoded.size(), text.size());
        QCOMPARE(decoded, text);
    }

    // Long texts are encoded a piece of 2^20 bytes at a time: a character whose bytes
    // straddle two pieces comes out whole.
    void encodingAcrossPieces_data()
    {
        QTest::addColumn<QByteArray>("codeSet");
        QTest::addColumn<int>("before"); // ASCII characters before the one at the boundary
        QTest::addColumn<QString>("character");
        QTest::addColumn<QByteArray>("bytes");

        const struct {
            const char *codeSet;
            QString character;
            QByteArray bytes;
        } cases[] = {
            {"UTF-8", QStringLiteral("\U0001F600"), QByteArray("\xF0\x9F\x98\x80")},
            {"UTF-8", withCharacters({0xD800}), QByteArray("?")},
            {"ANSI_X3.4-1968", QStringLiteral("\U0001F600"), QByteArray("?")},
            {"ISO-8859-1", QStringLiteral("\u00E9"), QByteArray("\xE9")},
            {"ISO-8859-1", QStringLiteral("\U0001F600"), QByteArray("?")},
            {"Shift_JIS", QStringLiteral("\u65E5"), QByteArray("\x93\xFA")},
        };
        for (const auto &c : cases) {
            for (int before : {(1 << 20) - 3, (1 << 20) - 1}) {
                QTest::addRow("%s, U+%04X after %d", c.codeSet, unsigned(c.character.toUcs4().front()), before)
                    << QByteArray(c.codeSet) << before << c.character << c.bytes;
            }
        }
    }
    void encodingAcrossPieces()
    {
        QFETCH(QByteArray, codeSet);
        QFETCH(int, before);
        QFETCH(QString, character);
        QFETCH(QByteArray, bytes);
        const QString text = QString(before, u'a') + character + u'b';
        const QByteArray expected = QByteArray(before, 'a') + bytes + 'b';
        const QByteArray encoded = files::toCodePage(text, codeSet.constData());
        QCOMPARE(encoded.size(), expected.size());
        QVERIFY(encoded == expected);
    }

    // The system code page is whatever the current locale says, read at each conversion.
    void systemCodePageFollowsLocale_data()
    {
        QTest::addColumn<QByteArray>("locale");
        QTest::addColumn<QByteArray>("codeSet");
        QTest::addColumn<QByteArray>("bytes");

        QTest::newRow("C") << QByteArray("C") << QByteArray("ANSI_X3.4-1968") << QByteArray("?");
        QTest::newRow("C.UTF-8") << QByteArray("C.UTF-8") << QByteArray("UTF-8") << QByteArray("\xC3\xA9");
    }
    void systemCodePageFollowsLocale()
    {
        QFETCH(QByteArray, locale);
        QFETCH(QByteArray, codeSet);
        QFETCH(QByteArray, bytes);
        const QByteArray before = std::setlocale(LC_CTYPE, nullptr);
        if (!std::setlocale(LC_CTYPE, locale.constData()))
            QSKIP("locale not installed");
        const QByteArray systemCodeSet = files::systemCodeSet();
        const QByteArray encoded = files::toCodePage(QStringLiteral("\u00E9"));
        const QString decoded = files::fromCodePage(bytes.constData(), bytes.size());
        std::setlocale(LC_CTYPE, before.constData());
        QCOMPARE(systemCodeSet, codeSet);
        QCOMPARE(encoded, bytes);
        QCOMPARE(decoded, locale == "C" ? QStringLiteral("?") : QStringLiteral("\u00E9"));
    }

    void errorNumbers_data()
    {
        QTest::addColumn<int>("errnoValue");
        QTest::addColumn<bool>("directoryExists");
        QTest::addColumn<int>("number");

        QTest::newRow("missing file") << ENOENT << true << int(err::FileNotFound);
        QTest::newRow("missing directory") << ENOENT << false << int(err::PathNotFound);
        QTest::newRow("not a directory on the way") << ENOTDIR << true << int(err::PathNotFound);
        QTest::newRow("access") << EACCES << true << int(err::PermissionDenied);
        QTest::newRow("lock held elsewhere") << EAGAIN << true << int(err::PermissionDenied);
        QTest::newRow("read-only file system") << EROFS << true << int(err::PermissionDenied);
        QTest::newRow("name too long") << ENAMETOOLONG << true << int(err::BadFileName);
        QTest::newRow("disk full") << ENOSPC << true << int(err::DiskFull);
        QTest::newRow("quota") << EDQUOT << true << int(err::DiskFull);
        QTest::newRow("file size limit") << EFBIG << true << int(err::FileTooLarge);
        QTest::newRow("directory") << EISDIR << true << int(err::PathFileAccess);
        QTest::newRow("hardware") << EIO << true << int(err::DeviceIo);
        QTest::newRow("anything else") << ENOTSOCK << true << int(err::DeviceIo);
    }
    void errorNumbers()
    {
        QFETCH(int, errnoValue);
        QFETCH(bool, directoryExists);
        QFETCH(int, number);
        QTemporaryDir dir;
        const QString path = dir.filePath(directoryExists ? QStringLiteral("file") : QStringLiteral("gone/file"));
        QCOMPARE(files::errorNumberFor(errnoValue, path), number);
    }

    // Open file description locks conflict between two opens of one process as between
    // processes, so one process shows the whole table.
    void locks_data()
    {
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("wanted");
        QTest::addColumn<bool>("granted");

        QTest::newRow("two readers") << int(files::Lock::Shared) << int(files::Lock::Shared) << true;
        QTest::newRow("writer after reader") << int(files::Lock::Shared) << int(files::Lock::Exclusive) << false;
        QTest::newRow("reader after writer") << int(files::Lock::Exclusive) << int(files::Lock::Shared) << false;
        QTest::newRow("two writers") << int(files::Lock::Exclusive) << int(files::Lock::Exclusive) << false;
    }
    void locks()
    {
        QFETCH(int, held);
        QFETCH(int, wanted);
        QFETCH(bool, granted);
        QTemporaryDir dir;
        const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("locked")));
        const int first = ::open(path.constData(), O_RDWR | O_CREAT, 0644);
        const int second = ::open(path.constData(), O_RDWR);
        QVERIFY(first >= 0 && second >= 0);
        QVERIFY(files::tryLock(first, files::Lock(held)));
        QCOMPARE(files::tryLock(second, files::Lock(wanted)), granted);
        ::close(first);
        QVERIFY2(files::tryLock(second, files::Lock(wanted)), "closing the holder releases its lock");
        ::close(second);
    }

    // A write cannot replace a file that is being read, and the file stays as it was.
    void replaceWaitsForNoReader()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("shared.txt"));
        writeFixture(path, "old");
        {
            files::ReadFile reader(path);
            QCOMPARE(numberRaisedBy([&] { files::replaceFile(path, "new"); }), int32_t(err::PermissionDenied));
            QCOMPARE(contentsOf(path), QByteArray("old"));
        }
        QCOMPARE(numberRaisedBy([&] { files::replaceFile(path, "new"); }), 0);
        QCOMPARE(contentsOf(path), QByteArray("new"));
    }

    // Writing through a symbolic link replaces the file it points at and keeps the link.
    void replaceFollowsSymbolicLink()
    {
        QTemporaryDir dir;
        const QString real = dir.filePath(QStringLiteral("real.txt"));
        const QString link = dir.filePath(QStringLiteral("link.txt"));
        writeFixture(real, "old");
        QVERIFY(QFile::link(real, link));
        files::replaceFile(link, "new");
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(contentsOf(real), QByteArray("new"));
    }

    // A link whose file does not exist yet: the write creates the file, the link stays.
    void replaceThroughDanglingLinkCreatesItsFile_data()
    {
        QTest::addColumn<QStringList>("links"); // each names the next; the last names "real.txt"
        QTest::newRow("one link") << QStringList{"link.txt"};
        QTest::newRow("a link to a link") << QStringList{"first.txt", "second.txt"};
    }
    void replaceThroughDanglingLinkCreatesItsFile()
    {
        QFETCH(QStringList, links);
        QTemporaryDir dir;
        for (qsizetype i = 0; i < links.size(); ++i) {
            const QString next = i + 1 < links.size() ? links[i + 1] : QStringLiteral("real.txt");
            QVERIFY(QFile::link(next, dir.filePath(links[i]))); // relative, as links usually are
        }
        QCOMPARE(numberRaisedBy([&] { files::replaceFile(dir.filePath(links.first()), "new"); }), 0);
        for (const QString &link : links)
            QVERIFY2(QFileInfo(dir.filePath(link)).isSymLink(), qPrintable(link));
        QCOMPARE(contentsOf(dir.filePath(QStringLiteral("real.txt"))), QByteArray("new"));
    }
};

QTEST_GUILESS_MAIN(FileServicesTest)
#include "tst_fileservices.moc"
