// quillet/README.md documents the OFN_ flags from the same table the dialogs read; a flag
// added, dropped or given another effect must show up in both.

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
QList<ReadmeRow> readmeFlagRows()
{
    QFile readme(QStringLiteral(QUILLET_README));
    if (!readme.open(QIODevice::ReadOnly | QIODevice::Text))
        qFatal("cannot read %s", QUILLET_README);
    static const QRegularExpression row(QStringLiteral(R"(^\| `(OFN_\w+)` \| 0x([0-9A-Fa-f]+) \| (.*) \| ([^|]*) \|$)"));
    QList<ReadmeRow> rows;
    for (const QString &line : QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'))) {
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
};

QTEST_GUILESS_MAIN(TestFileFlags)
#include "tst_fileflags.moc"
