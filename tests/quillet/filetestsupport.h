#pragma once

// What the file dialog tests share: a start-up that keeps Qt's platform dialogs and
// settings out of the run, a directory of real files, and a recorder of hook events.

#include "dialogs/commondialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

namespace filetest {

// A platform theme could offer a native dialog the driver cannot answer; Qt's own settings
// (last directory, history) must not carry over from one run to the next.
inline void prepareEnvironment()
{
    qunsetenv("QT_QPA_PLATFORMTHEME");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
}

// A temporary directory holding the named files (a name ending in "/" is a directory),
// and the current directory while it lives, since a missing InitialDirectory falls back to it.
class FileFolder {
public:
    explicit FileFolder(const QStringList &names) : m_previous(QDir::currentPath())
    {
        for (const QString &name : names) {
            if (name.endsWith(QLatin1Char('/'))) {
                QDir(m_dir.path()).mkpath(name);
            } else {
                QFile file(path(name));
                if (!file.open(QIODevice::WriteOnly) || file.write("text\r\n") < 0)
                    qFatal("cannot create %s", qPrintable(path(name)));
            }
        }
        QDir::setCurrent(m_dir.path());
    }
    ~FileFolder() { QDir::setCurrent(m_previous); }

    QString path() const { return QDir(m_dir.path()).canonicalPath(); }
    QString path(const QString &name) const { return path() + QLatin1Char('/') + name; }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

// Records the hook events in the order they arrive; refuses as many OKs as it is told to.
class EventLog : public dialogs::DialogEvents {
public:
    void DialogClose() override { entries << QStringLiteral("close"); }
    void DialogOK(bool &bCancel) override
    {
        bCancel = refusals > 0;
        entries << (bCancel ? QStringLiteral("ok refused") : QStringLiteral("ok"));
        --refusals;
        if (throwOn == QLatin1String("ok"))
            throw toolkit::NumberedError(toolkit::err::Overflow);
    }
    void FileChange(dialogs::WindowHandle hDlg) override { note(QStringLiteral("file"), hDlg); }
    void FolderChange(dialogs::WindowHandle hDlg) override { note(QStringLiteral("folder"), hDlg); }
    void InitDIalog(dialogs::WindowHandle hDlg) override
    {
        note(QStringLiteral("init"), hDlg);
        if (throwOn == QLatin1String("init"))
            throw toolkit::NumberedError(toolkit::err::Overflow);
    }
    void TypeChange(dialogs::WindowHandle hDlg) override { note(QStringLiteral("type"), hDlg); }

    QStringList entries;
    QList<dialogs::WindowHandle> handles;
    int refusals = 0;
    QString throwOn; // "init" or "ok": that handler raises Overflow

private:
    void note(const QString &entry, dialogs::WindowHandle hDlg)
    {
        entries << entry;
        handles << hDlg;
    }
};

} // namespace filetest

// A main that prepares the environment before the application exists.
#define FILETEST_MAIN(TestClass) \
    int main(int argc, char **argv) \
    { \
        filetest::prepareEnvironment(); \
        QApplication app(argc, argv); \
        TestClass test; \
        return QTest::qExec(&test, argc, argv); \
    }
