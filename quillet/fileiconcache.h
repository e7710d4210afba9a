#pragma once

// The icons and type names of Qt's own file dialog, looked up once per kind of file.

#include <QFileIconProvider>
#include <QHash>
#include <QMimeDatabase>

#include <utility>

namespace quillet {

// Qt's icon provider asks the MIME database for every file the dialog lists (a stat, the name
// against every pattern, often the file's first bytes, the type's description): in a folder of
// 100,000 files that is most of the time the listing keeps the event loop waiting. This one
// gives the same answers, found once per kind of name: a regular file gets the icon and type
// name Qt gave the first file of the same MIME type, where that type is found as Qt finds it,
// from the name when one pattern matches it and from the contents when none does. Any other
// entry (a folder, a link, a name that several patterns match) is Qt's to answer.
class FileIconCache : public QFileIconProvider {
public:
    // Starts reading the patterns that tell which names the cache may answer for; until they
    // are read, every file is Qt's to answer. Once a process; the first dialog starts it once
    // it is painted, so that its first paint does not wait for the database's lock.
    static void readNamePatterns();

    using QFileIconProvider::icon;
    QIcon icon(const QFileInfo &info) const override;
    QString type(const QFileInfo &info) const override;

private:
    // What a name tells the MIME database: one type, none (the contents decide), or several
    // (Qt weighs the contents against them).
    struct NameMatch {
        enum Kind { One, None, Several } kind;
        QString mimeType;
    };

    // The MIME type Qt finds for a regular file, or an empty string where Qt is to answer.
    QString mimeTypeOf(const QFileInfo &info) const;
    NameMatch matchOf(const QString &name) const;
    QString typeByContents(const QFileInfo &info) const;
    NameMatch lookUp(const QString &name) const;

    QMimeDatabase m_mimeTypes;
    // By the name's suffixes from its first dot on, as they are written: the match of any
    // name that ends so and matches none of the patterns but the "*.suffix" ones.
    mutable QHash<QString, NameMatch> m_bySuffixes;
    // The last file whose contents were read, and its MIME type, until it is asked again.
    mutable std::pair<QString, QString> m_contentsRead;
    mutable QHash<QString, QIcon> m_icons;
    mutable QHash<QString, QString> m_types;
};

} // namespace quillet
