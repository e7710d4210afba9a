#include "quillet/fileiconcache.h"

#include <QRegularExpression>
#include <QThreadPool>

#include <atomic>
#include <mutex>
#include <utility>

namespace quillet {

namespace {

// The value cached under key, made by answer the first time; an empty key is never cached.
template <class Value, class Answer>
Value cached(QHash<QString, Value> &cache, const QString &key, const Answer &answer)
{
    if (key.isEmpty())
        return answer();
    auto found = cache.constFind(key);
    if (found == cache.cend())
        found = cache.insert(key, answer());
    return found.value();
}

// A name matching none of the MIME database's patterns but the "*.suffix" ones is typed by
// its suffixes alone. The others (Makefile, README*, *.so.[0-9]*, *~ ...) are few, and are
// read once per process on a thread of their own: reading every type's patterns takes tens of
// milliseconds, holding the database's lock.
QRegularExpression otherNamePatterns()
{
    QStringList others;
    static const QRegularExpression wildcard(QStringLiteral("[*?\\[]"));
    for (const QMimeType &type : QMimeDatabase().allMimeTypes()) {
        for (const QString &pattern : type.globPatterns()) {
            if (!pattern.startsWith(QLatin1String("*.")) || pattern.mid(2).contains(wildcard))
                others << QRegularExpression::wildcardToRegularExpression(pattern);
        }
    }
    // Case-insensitive: a pattern may be either, and one that matches too much only costs time.
    // With no such patterns, one that matches nothing.
    QRegularExpression any(others.isEmpty() ? QStringLiteral("(?!)") : others.join(QLatin1Char('|')),
                           QRegularExpression::CaseInsensitiveOption);
    any.optimize();
    return any;
}

// Read at most once a process, and kept for it. The application waits for the thread pool's
// tasks before it goes, so the reading never outlives Qt's own objects.
std::atomic<const QRegularExpression *> readPatterns{nullptr};

// The patterns once they are read, or nullptr before.
const QRegularExpression *readyOtherNamePatterns()
{
    return readPatterns.load(std::memory_order_acquire);
}

} // namespace

void FileIconCache::readNamePatterns()
{
    static std::once_flag started;
    std::call_once(started, [] {
        QThreadPool::globalInstance()->start(
            [] { readPatterns.store(new QRegularExpression(otherNamePatterns()), std::memory_order_release); });
    });
}

QIcon FileIconCache::icon(const QFileInfo &info) const
{
    return cached(m_icons, mimeTypeOf(info), [&] { return QFileIconProvider::icon(info); });
}

QString FileIconCache::type(const QFileInfo &info) const
{
    return cached(m_types, mimeTypeOf(info), [&] { return QFileIconProvider::type(info); });
}

// Qt takes the one best match of a name whatever the contents, and the contents alone when no
// pattern matches. Links get icons of their own, and special files types of their own.
QString FileIconCache::mimeTypeOf(const QFileInfo &info) const
{
    if (!info.isFile() || info.isSymLink())
        return QString();
    const NameMatch match = matchOf(info.fileName());
    switch (match.kind) {
    case NameMatch::One:
        return match.mimeType;
    case NameMatch::None:
        return typeByContents(info);
    case NameMatch::Several:
        break;
    }
    return QString();
}

// Qt asks for a file's icon and then for its type: the contents are read once for both.
QString FileIconCache::typeByContents(const QFileInfo &info) const
{
    const QString path = info.filePath();
    if (path != m_contentsRead.first)
        return (m_contentsRead = {path, m_mimeTypes.mimeTypeForFile(info, QMimeDatabase::MatchContent).name()}).second;
    return std::exchange(m_contentsRead, {}).second;
}

FileIconCache::NameMatch FileIconCache::matchOf(const QString &name) const
{
    const QRegularExpression *others = readyOtherNamePatterns();
    if (!others || others->match(name).hasMatch())
        return lookUp(name);
    // Past the other patterns, only a "*.suffix" one can match, and only a name with a dot.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return {NameMatch::None, QString()};
    auto found = m_bySuffixes.constFind(name.mid(dot));
    if (found == m_bySuffixes.cend())
        found = m_bySuffixes.insert(name.mid(dot), lookUp(name));
    return found.value();
}

FileIconCache::NameMatch FileIconCache::lookUp(const QString &name) const
{
    const QList<QMimeType> types = m_mimeTypes.mimeTypesForFileName(name);
    if (types.isEmpty())
        return {NameMatch::None, QString()};
    if (types.size() > 1)
        return {NameMatch::Several, QString()};
    return {NameMatch::One, types.first().name()};
}

} // namespace quillet
