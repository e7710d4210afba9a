#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

// Replacing a whole file. Failures are raised as quillet::NumberedError.
namespace toolkit::files {

// How the new file of a replace is made while it is written. Unnamed (O_TMPFILE) is the
// rule; Named, under a leftover name (below), is what a file system without unnamed files
// gets, and may be asked for to try that path on any file system.
enum class NewFile { Unnamed, Named };

// Replaces the file at path with exactly these bytes, which come from nextBytes, a piece
// per call, until it gives an empty piece. A piece must stay valid until nextBytes is
// called again after the next one: it is written while the next one is made.
//
// The rule is the atomic replace: the bytes go to a new file in the same directory, are
// flushed to disk, and the new file is renamed over the old one and the directory
// flushed, so a write that fails part-way (disk full, quota, file size limit) or a crash
// leaves the old file whole. The new file has no name until just before the rename, so a
// crash leaves nothing behind either; where it had one (Named, or a crash between the two
// steps), the next replace of the same file removes it.
//
// The path is opened as given, so the kernel's rules for links and permissions apply: a
// link it refuses to follow (fs.protected_symlinks) fails with "permission denied" and
// changes nothing. A link it follows is followed, not replaced; a dangling one gets its
// file made where the kernel allows.
//
// The new file gets what protects the old one: owner and group, every extended attribute
// (the POSIX ACL among them) before the data, and the permission bits, setuid, setgid and
// sticky among them, after it, as a write would clear some of them.
//
// Where renaming would change what the user has, the file is written over in place
// instead (truncated, written, flushed, each step checked): when the directory takes no
// new file while the file itself may be written, when the file has more than one hard
// link, and when its owner, group or one of its extended attributes cannot be read or given
// to a new file. A failure part-way then leaves the file short, and is reported like any other.
//
// An existing file is held with an exclusive lock while this runs (a reader of these
// services makes it fail with the sharing violation).
void replaceFile(const QString &path, const std::function<QByteArrayView()> &nextBytes,
                 NewFile newFile = NewFile::Unnamed);
void replaceFile(const QString &path, QByteArrayView bytes);

// Whether a directory entry is the name a replace of the file `name` (bytes of one path
// part) gives its new file: "." + name + ".quickfile-" + twelve lower-case letters or
// digits + ".tmp". A name too long for that keeps its first bytes and a hash of the whole
// after "~". A replace removes such an entry only when it is a regular file of the
// writer's own with one link that no process holds a lock on: a leftover whose writer
// is gone.
bool isLeftoverOf(const QByteArray &entry, const QByteArray &name);

} // namespace toolkit::files
