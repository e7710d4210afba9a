#pragma once

// What the file dialog tests share: a start-up that keeps Qt's platform dialogs and
// settings out of the run, and a directory of real files.

#include <quillet/ccommondialog.h>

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
