// QuickFileRead and QuickFileWrite on a 64 MiB text file, against a plain read() and a
// plain write() plus fsync() of the same bytes in the same run, once in a single-byte code
// set (the C locale) and once in UTF-8. Also the peak resident memory of one read.
//
//   bench_quickfile [directory]     (default: the system's temporary directory)
//
// The reads are timed in this process, again and again, and as the first read of a fresh
// process each, as a user opening a file meets it. Their reference is read() of the whole
// file into a fresh buffer in huge pages, as QuickFileRead's own memory is; read() into a
// buffer already written to (warm) is given beside it. Each round runs the read, and the
// write, of each kind in a new order.
//
// Targets: in UTF-8, read within 1.2x the plain read into a fresh buffer and write within
// 1.15x the plain write plus flush; in the single-byte code set, 3x and 1.5x; in both, a
// read's peak memory at most the file's bytes + its UTF-16 text + 1 MiB.

#include "benchsupport.h"

#include "pages/file/quickfile.h"
#include "toolkit/fileservices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using bench::median;
using bench::millisecondsOf;
using bench::statusKiB;

constexpr qsizetype fileBytes = qsizetype(64) << 20;
constexpr int rounds = 7;

// Lines of the given words until the text converts to fileBytes bytes in the current code set.
QString textOf(const QStringList &words)
{
    QString line;
    for (int i = 0; line.size() < 100; ++i)
        line += words.at(i % words.size()) + QLatin1Char(' ');
    line += QStringLiteral("\r\n");
    const qsizetype lineBytes = toolkit::files::toCodePage(line).size();
    QString text;
    text.reserve(fileBytes / lineBytes * line.size() + line.size());
    qsizetype bytes = 0;
    while (bytes + lineBytes <= fileBytes) {
        text += line;
        bytes += lineBytes;
    }
    text += QString(fileBytes - bytes, QLatin1Char('.'));
    return text;
}

void plainWrite(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (put <= 0)
            break;
        done += put;
    }
    ::fsync(fd);
    ::close(fd);
}

// What QuickFileWrite converts, without the file: the text's pieces, each dropped when the next comes.
qsizetype encodeInPieces(const QString &text)
{
    toolkit::files::TextEncoder encoder(toolkit::files::systemCodeSet().constData(), text);
    qsizetype bytes = 0;
    for (QByteArrayView piece = encoder.next(); !piece.isEmpty(); piece = encoder.next())
        bytes += piece.size();
    return bytes;
}

// What QuickFileWrite does with the bytes, without making them: the same replace (new file,
// flush, rename, directory flush), given the bytes already encoded in pieces of 1 MiB.
void replaceWithBytes(const QString &path, const QByteArray &bytes)
{
    qsizetype given = 0;
    toolkit::files::replaceFile(path, [&]() -> QByteArrayView {
        const qsizetype size = std::min<qsizetype>(qsizetype(1) << 20, bytes.size() - given);
        const QByteArrayView piece(bytes.constData() + given, size);
        given += size;
        return piece;
    });
}

// The rise of resident memory over what was resident before, at its highest, in bytes.
qint64 peakResidentRise(const std::function<void()> &action)
{
    std::ofstream("/proc/self/clear_refs") << "5"; // resets the high-water mark
    const long before = statusKiB("VmRSS");
    action();
    return qint64(statusKiB("VmHWM") - before) * 1024;
}

// The time of the first read in a fresh process of this program (firstRead below), or -1.
double firstReadInAProcess(const char *kind, const char *locale, const QString &path)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--first"), QString::fromLatin1(kind), QString::fromLatin1(locale), path});
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return -1;
    return child.readAllStandardOutput().trimmed().toDouble();
}

struct Targets {
    double read;
    double write;
};

void benchmark(const char *locale, const QStringList &words, const QString &directory, Targets targets)
{
    if (!std::setlocale(LC_CTYPE, locale)) {
        std::printf("%s: locale not installed, skipped\n", locale);
        return;
    }
    const QString text = textOf(words);
    const QByteArray bytes = toolkit::files::toCodePage(text);
    const QString quickPath = directory + QStringLiteral("/quick.txt");
    const QByteArray plainPath = QFile::encodeName(directory + QStringLiteral("/plain.txt"));
    plainWrite(plainPath, bytes);
    if (pages::QuickFileWrite(quickPath, text) != 0 || pages::QuickFileRead(quickPath) != text) {
        std::printf("%s: round trip failed\n", locale);
        return;
    }

    std::vector<double> readWarm, readFresh, readQuick, writePlain, writeQuick, replace, encode, decode;
    bench::PlainRead plainRead;
    for (int round = 0; round < rounds; ++round) {
        bench::inTurn(round, {
            [&] { readWarm.push_back(millisecondsOf([&] { plainRead(plainPath, bench::PlainRead::Warm); })); },
            [&] { readFresh.push_back(millisecondsOf([&] { plainRead(plainPath, bench::PlainRead::Fresh); })); },
            [&] { readQuick.push_back(millisecondsOf([&] { (void)pages::QuickFileRead(quickPath); })); },
        });
        bench::inTurn(round, {
            [&] { writePlain.push_back(millisecondsOf([&] { plainWrite(plainPath, bytes); })); },
            [&] { writeQuick.push_back(millisecondsOf([&] { (void)pages::QuickFileWrite(quickPath, text); })); },
        });
        replace.push_back(millisecondsOf([&] { replaceWithBytes(quickPath, bytes); }));
        encode.push_back(millisecondsOf([&] { encodeInPieces(text); }));
        decode.push_back(millisecondsOf([&] { (void)toolkit::files::fromCodePage(bytes.constData(), bytes.size()); }));
    }
    std::vector<double> firstFresh, firstQuick;
    for (int round = 0; round < rounds; ++round) {
        bench::inTurn(round, {
            [&] { firstFresh.push_back(firstReadInAProcess("fresh", locale, QString::fromLocal8Bit(plainPath))); },
            [&] { firstQuick.push_back(firstReadInAProcess("quick", locale, quickPath)); },
        });
    }
    QString kept;
    const qint64 peak = peakResidentRise([&] { kept = pages::QuickFileRead(quickPath); });
    const qint64 bound = bytes.size() + kept.size() * qint64(sizeof(QChar)) + (qint64(1) << 20);

    const double readRatio = median(readQuick) / median(readFresh);
    const double firstRatio = median(firstQuick) / median(firstFresh);
    const double writeRatio = median(writeQuick) / median(writePlain);
    std::printf("%s (%s): %lld bytes, %lld characters\n", locale, toolkit::files::systemCodeSet().constData(),
                qlonglong(bytes.size()), qlonglong(text.size()));
    std::printf("  read, warm process: read() into a warm buffer %.1f ms, into a fresh one %.1f ms; QuickFileRead "
                "%.1f ms: %.2fx the fresh (target %.2gx: %s), %.2fx the warm\n",
                median(readWarm), median(readFresh), median(readQuick), readRatio, targets.read,
                readRatio <= targets.read ? "met" : "MISSED", median(readQuick) / median(readWarm));
    std::printf("  read, first in a fresh process: read() into a fresh buffer %.1f ms, QuickFileRead %.1f ms: %.2fx "
                "(target %.2gx: %s)\n",
                median(firstFresh), median(firstQuick), firstRatio, targets.read,
                firstRatio <= targets.read ? "met" : "MISSED");
    std::printf("  write: plain %8.1f ms, QuickFileWrite %8.1f ms, %.2fx (target %.3gx: %s)\n", median(writePlain),
                median(writeQuick), writeRatio, targets.write, writeRatio <= targets.write ? "met" : "MISSED");
    std::printf("  the write's replace of the bytes alone %.1f ms (%.2fx the plain write)\n", median(replace),
                median(replace) / median(writePlain));
    std::printf("  the conversions alone: to the code page %.1f ms, from it %.1f ms\n", median(encode),
                median(decode));
    std::printf("  read peak resident rise %.1f MiB, bound %.1f MiB (%s)\n", peak / 1048576.0, bound / 1048576.0,
                peak <= bound ? "met" : "MISSED");
    std::fflush(stdout);
}

// One read, the first of a process of its own: read() into a fresh buffer or QuickFileRead.
int firstRead(const QString &kind, const char *locale, const QString &path)
{
    std::setlocale(LC_CTYPE, locale);
    bench::PlainRead plainRead;
    const double ms = kind == QLatin1String("quick")
                          ? millisecondsOf([&] { (void)pages::QuickFileRead(path); })
                          : millisecondsOf([&] { plainRead(QFile::encodeName(path), bench::PlainRead::Fresh); });
    std::printf("%.3f\n", ms);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--first") == 0)
        return firstRead(QString::fromLocal8Bit(argv[2]), argv[3], QString::fromLocal8Bit(argv[4]));
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QTemporaryDir dir(base + QStringLiteral("/bench_quickfile-XXXXXX"));
    if (!dir.isValid()) {
        std::printf("cannot make a directory in %s\n", qPrintable(base));
        return 1;
    }
    std::printf("files in %s, median of %d rounds\n", qPrintable(dir.path()), rounds);
    benchmark("C", {QStringLiteral("The"), QStringLiteral("quick"), QStringLiteral("brown"), QStringLiteral("fox"),
                    QStringLiteral("jumps"), QStringLiteral("over"), QStringLiteral("the"), QStringLiteral("lazy"),
                    QStringLiteral("dog,"), QStringLiteral("1234567890.")},
              dir.path(), {3.0, 1.5});
    benchmark("C.UTF-8", {QStringLiteral("Gr\u00FC\u00DFe"), QStringLiteral("aus"), QStringLiteral("K\u00F6ln,"),
                          QStringLiteral("\u6771\u4EAC"), QStringLiteral("und"), QStringLiteral("\u041C\u043E\u0441\u043A\u0432\u0430;"),
                          QStringLiteral("caf\u00E9"), QStringLiteral("\u20AC12,50"), QStringLiteral("the"),
                          QStringLiteral("plain"), QStringLiteral("words")},
              dir.path(), {1.2, 1.15});
    return 0;
}
