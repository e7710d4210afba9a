// quillet/README.md documents the OFN_ flags from the same table the dialogs read; a flag
// added, dropped or given another effect must show up in both. Its tables of the other
// families (CC_, CF_, PD_, PSD_) must name every flag of <quillet/flags.h> at its value there.

#include <quillet/fileflags.h>

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

using namespace quillet;

namespace {

struct ReadmeRow {
    QString name;
    int32_t value = 0;
    QString meaning;
    QString native;
};

// The rows of the README's OFN_ table: | `OFN_NAME` | 0x.. | meaning | native dialog |
QString readText(const char *path)
{
    QFile file(QString::fromUtf8(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read %s", path);
    return QString::fromUtf8(file.readAll());
}

// Every flag name with its value: "NAME=0x..", one each, as the header or the README gives it.
QStringList headerFlags(const QString &family)
{
    static const QRegularExpression constant(QStringLiteral(R"(constexpr int32_t ([A-Z]+_\w+) = 0x([0-9A-Fa-f]+);)"));
    QStringList flags;
    for (const QRegularExpressionMatch &match : constant.globalMatch(readText(QUILLET_FLAGS_H))) {
        if (match.captured(1).startsWith(family))
            flags << match.captured(1) + QStringLiteral("=0x") + match.captured(2).toUpper();
    }
    flags.sort();
    return flags;
}

QStringList readmeFlags(const QString &family)
{
    static const QRegularExpression row(QStringLiteral(R"(^\| (`[A-Z]+_\w+`(?:, `[A-Z]+_\w+`)*) \| 0x([0-9A-Fa-f]+) \|)"));
    static const QRegularExpression name(QStringLiteral(R"(`([A-Z]+_\w+)`)"));
    QStringList flags;
    for (const QString &line : readText(QUILLET_README).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = row.match(line);
        if (!match.hasMatch())
            continue;
        for (const QRegularExpressionMatch &each : name.globalMatch(match.captured(1))) {
            if (each.captured(1).startsWith(family))
                flags << each.captured(1) + QStringLiteral("=0x") + match.captured(2).toUpper();
        }
    }
    flags.sort();
    return flags;
}

QList<ReadmeRow> readmeFlagRows()
{
    static const QRegularExpression row(QStringLiteral(R"(^\| `(OFN_\w+)` \| 0x([0-9A-Fa-f]+) \| (.*) \| ([^|]*) \|$)"));
    QList<ReadmeRow> rows;
    for (const QString &line : readText(QUILLET_README).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = row.match(line);
        if (match.hasMatch())
            rows.append({match.captured(1), int32_t(match.captured(2).toUInt(nullptr, 16)), match.captured(3), match.captured(4)});
    }
    return rows;
}

} // namespace

class TestFileFlags : public QObject {
    Q_OBJECT

private slots:
    void readmeListsEveryFlagAsTheDialogsTreatIt()
    {
        const QList<ReadmeRow> rows = readmeFlagRows();
        const std::span<const FileFlag> flags = fileFlags();
        QCOMPARE(rows.size(), qsizetype(flags.size()));
        for (size_t i = 0; i < flags.size(); ++i) {
            const FileFlag &flag = flags[i];
            const ReadmeRow &row = rows.at(qsizetype(i));
            QCOMPARE(row.name, QLatin1String(flag.name));
            QCOMPARE(row.value, flag.value);
            QCOMPARE(row.meaning, QString::fromUtf8(flag.meaning));
            QCOMPARE(row.native, QString::fromUtf8(nativeDialogWord(flag.native)));
            // A flag that changes nothing in any dialog must say so, and one that does must not.
            const bool saysNothing = row.meaning.startsWith(QLatin1String("No meaning"))
                                     || row.meaning.startsWith(QLatin1String("Accepted"));
            const bool changesNothing = flag.effect == FileFlagEffect::None && flag.native == NativeDialog::Platform;
            QVERIFY2(saysNothing == changesNothing, qPrintable(row.name));
        }
    }

    void readmeTablesNameEveryFlagOfTheHeader_data()
    {
        QTest::addColumn<QString>("family");
        for (const char *family : {"OFN_", "CC_", "CF_", "PD_", "PSD_"})
            QTest::newRow(family) << QString::fromLatin1(family);
    }

    void readmeTablesNameEveryFlagOfTheHeader()
    {
        QFETCH(QString, family);
        const QStringList inHeader = headerFlags(family);
        QVERIFY(!inHeader.isEmpty());
        QCOMPARE(readmeFlags(family), inHeader);
    }
};

QTEST_GUILESS_MAIN(TestFileFlags)
#include "tst_fileflags.moc"
