#pragma once

// Ways to make a write fail for real: a file that may not be written, and a disk that is
// full. Each undoes itself when it goes out of scope.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace failingdisk {

// Sets or clears the immutable attribute (chattr +i) of a file or directory; needs root
// and a file system that keeps the attribute. errno tells why it failed.
inline bool setImmutable(const QString &path, bool immutable)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

// A file or directory that this process may not change: immutable for root (who passes
// over mode bits), without write permission for anyone else.
class Unwritable {
public:
    explicit Unwritable(const QString &path) : m_path(path)
    {
        if (::geteuid() == 0) {
            m_immutable = true;
            m_ok = setImmutable(path, true);
        } else {
            struct stat status {};
            m_ok = ::stat(QFile::encodeName(path).constData(), &status) == 0;
            m_mode = status.st_mode & 07777;
            m_ok = m_ok && ::chmod(QFile::encodeName(path).constData(), m_mode & ~0222) == 0;
        }
    }
    ~Unwritable()
    {
        if (!m_ok)
            return;
        if (m_immutable)
            setImmutable(m_path, false);
        else
            ::chmod(QFile::encodeName(m_path).constData(), m_mode);
    }
    Unwritable(const Unwritable &) = delete;
    Unwritable &operator=(const Unwritable &) = delete;

    bool ok() const { return m_ok; }

private:
    QString m_path;
    bool m_immutable = false;
    bool m_ok = false;
    mode_t m_mode = 0;
};

// A small tmpfs of its own (root only), filled up to its last block by filler so that
// the next byte written fails with ENOSPC.
class FullDisk {
public:
    FullDisk()
    {
        if (::geteuid() != 0 || !m_dir.isValid())
            return;
        const QByteArray path = QFile::encodeName(m_dir.path());
        m_mounted = ::mount("tmpfs", path.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") == 0;
    }
    ~FullDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool mounted() const { return m_mounted; }
    QString filePath(const QString &name) const { return m_dir.filePath(name); }

    // Fills what is left of the disk.
    bool fill()
    {
        const int fd = ::open(QFile::encodeName(filePath(QStringLiteral("filler"))).constData(),
                              O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const QByteArray block(4096, 'f');
        while (::write(fd, block.constData(), size_t(block.size())) > 0) {
        }
        const bool full = errno == ENOSPC;
        ::close(fd);
        return full;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

} // namespace failingdisk
