#pragma once

// Helpers the file tests share: the number an action raised, a second process that holds a
// file locked as another reader or writer of the file services would, and the kernel's
// protection of links turned on.

#include <quillet/errors.h>
#include "toolkit/fileaccess.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/file.h>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace filetesting {

// The number of the NumberedError the action raised; 0 when it raised none.
inline int32_t numberRaisedBy(const std::function<void()> &action)
{
    try {
        action();
    } catch (const quillet::NumberedError &e) {
        return e.number();
    }
    return 0;
}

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

// The kernel's protection of links (fs.protected_symlinks) on while this lives, then back
// to what it was. The setting is the whole machine's: tests that turn it on, in this
// process or another, take turns, so that none turns it off under another.
class ProtectedSymlinks {
public:
    ProtectedSymlinks() : m_turn(::open("/tmp/velmora-protected-symlinks.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600))
    {
        if (m_turn < 0 || ::flock(m_turn, LOCK_EX) != 0)
            return;
        QFile setting(QString::fromLatin1(path));
        if (setting.open(QIODevice::ReadOnly))
            m_before = setting.readAll().trimmed();
        m_ok = !m_before.isEmpty() && write("1");
    }
    ~ProtectedSymlinks()
    {
        if (m_ok)
            write(m_before);
        if (m_turn >= 0)
            ::close(m_turn); // the next one's turn
    }
    ProtectedSymlinks(const ProtectedSymlinks &) = delete;
    ProtectedSymlinks &operator=(const ProtectedSymlinks &) = delete;

    bool ok() const { return m_ok; }

private:
    static constexpr char path[] = "/proc/sys/fs/protected_symlinks";
    static bool write(const QByteArray &value)
    {
        QFile setting(QString::fromLatin1(path));
        return setting.open(QIODevice::WriteOnly) && setting.write(value + '\n') == value.size() + 1 && setting.flush();
    }
    int m_turn;
    QByteArray m_before;
    bool m_ok = false;
};

} // namespace filetesting
