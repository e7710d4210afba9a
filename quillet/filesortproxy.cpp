/*
 * Presents the children of each source parent in sorted order, by keeping a two-way table between
 * proxy rows and source rows for each parent. A table is built and sorted when something first
 * asks about that parent, and each proxy index carries a pointer to the table it came from. The
 * source model's signals then keep the tables in step: inserted rows go in at the end, removed
 * rows are cut out, and layout changes or resets replace the tables. Begin and end handlers work
 * in pairs, with persistent indexes or the pending insertion held in members between them.
 */
#include "quillet/filesortproxy.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileSystemModel>

#include <algorithm>
#include <numeric>
#include <utility>

namespace quillet {

namespace {

// How long new rows may stay at the end when the model does not sort after them.
constexpr int kSortLaterMs = 50;

// Qt's file model sorts as the locale's collator does, with numbers by value and case ignored.
QCollator fileNameCollator()
{
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

template <class T>
int threeWay(const T &left, const T &right)
{
    return left < right ? -1 : right < left ? 1 : 0;
}

// What a sort compares of one row, read once.
struct SortItem {
    int sourceRow;
    bool dir;
    // A number from keyOf, not a rank: two of them are put in order by compareKeys, never by their
    // own values.
    qsizetype nameKey;
    qint64 value; // size, date or type key, by the column
};

} // namespace

// Makes toProxy the inverse of toSource: with toSource {2, 0, 1}, toProxy becomes {1, 2, 0}.
// Source rows that toSource does not name keep -1. The index cache takes the same length; entries
// it already had stay, and new ones are invalid until sourceIndexOf fills them.
void FileSortProxy::Mapping::rebuildToProxy(int sourceRows)
{
    toProxy.assign(size_t(std::max(sourceRows, 0)), -1);
    sourceIndexes.resize(toProxy.size());
    for (size_t row = 0; row < toSource.size(); ++row) {
        if (size_t(toSource[row]) < toProxy.size())
            toProxy[size_t(toSource[row])] = int(row);
    }
}

// The collator is set up before m_foldedKeys reads its locale, which holds because the class
// declares them in that order.
FileSortProxy::FileSortProxy(QObject *parent)
    : QAbstractProxyModel(parent), m_collator(fileNameCollator()),
      m_foldedKeys(m_collator.locale().language() == QLocale::C)
{
    // Each inserted batch starts the timer afresh, so the sort runs once batches have paused. If a
    // layout change has sorted the rows in the meantime, the flag is clear and the timeout does
    // nothing.
    m_sortLater.setSingleShot(true);
    m_sortLater.setInterval(kSortLaterMs);
    connect(&m_sortLater, &QTimer::timeout, this, [this] {
        if (m_unsortedRows)
            sort(m_sortColumn, m_sortOrder);
    });
}

FileSortProxy::~FileSortProxy() = default;

void FileSortProxy::install(QFileDialog &dialog)
{
    auto *files = dialog.findChild<QFileSystemModel *>();
    if (!files)
        return;
    dialog.setProxyModel(new FileSortProxy(&dialog));
    // Column -1 keeps the rows as they come, which the proxy then sorts.
    files->sort(-1);
}

// The old model's connections and mappings go first, since both refer to its rows. With a model
// that is not a QFileSystemModel, m_files is null and sortRows orders by name alone, whatever the
// column.
void FileSortProxy::setSourceModel(QAbstractItemModel *model)
{
    beginResetModel();
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    retire(std::move(m_mappings));
    m_files = qobject_cast<QFileSystemModel *>(model);
    QAbstractProxyModel::setSourceModel(model);
    if (model)
        connectTo(model);
    endResetModel();
}

void FileSortProxy::connectTo(QAbstractItemModel *model)
{
    // Views hear of the reset before the mappings go, and mappings are then made again as rows are
    // asked for. Used with resetDone for each pair of signals that changes the rows or columns
    // wholesale.
    const auto reset = [this] {
        beginResetModel();
        retire(std::move(m_mappings));
    };
    const auto resetDone = [this] { endResetModel(); };
    m_connections = {
        connect(model, &QAbstractItemModel::rowsAboutToBeInserted, this, &FileSortProxy::sourceRowsAboutToBeInserted),
        connect(model, &QAbstractItemModel::rowsInserted, this, &FileSortProxy::sourceRowsInserted),
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this, &FileSortProxy::sourceRowsAboutToBeRemoved),
        connect(model, &QAbstractItemModel::rowsRemoved, this, &FileSortProxy::sourceRowsRemoved),
        connect(model, &QAbstractItemModel::dataChanged, this, &FileSortProxy::sourceDataChanged),
        connect(model, &QAbstractItemModel::headerDataChanged, this, &QAbstractItemModel::headerDataChanged),
        connect(model, &QAbstractItemModel::layoutAboutToBeChanged, this, [this] { beginRelayout(); }),
        connect(model, &QAbstractItemModel::layoutChanged, this, [this] { endRelayout(true); }),
        // The file model neither moves rows nor changes its columns; should it, all is made anew.
        connect(model, &QAbstractItemModel::modelAboutToBeReset, this, reset),
        connect(model, &QAbstractItemModel::modelReset, this, resetDone),
        connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this, reset),
        connect(model, &QAbstractItemModel::rowsMoved, this, resetDone),
        connect(model, &QAbstractItemModel::columnsAboutToBeInserted, this, reset),
        connect(model, &QAbstractItemModel::columnsInserted, this, resetDone),
        connect(model, &QAbstractItemModel::columnsAboutToBeRemoved, this, reset),
        connect(model, &QAbstractItemModel::columnsRemoved, this, resetDone),
        connect(model, &QAbstractItemModel::columnsAboutToBeMoved, this, reset),
        connect(model, &QAbstractItemModel::columnsMoved, this, resetDone),
        connect(model, &QObject::destroyed, this, [this] { retire(std::move(m_mappings)); }),
    };
}

// ---- Mapping ----

FileSortProxy::Mapping *FileSortProxy::find(const QModelIndex &sourceParent) const
{
    // Never makes a mapping: null tells the row handlers that nobody has asked about this parent,
    // so there is nothing to update or announce.
    for (const std::unique_ptr<Mapping> &mapping : m_mappings) {
        if (mapping->root ? !sourceParent.isValid() : mapping->sourceParent == sourceParent)
            return mapping.get();
    }
    return nullptr;
}

// May sort a whole folder, as the first question about a parent builds its mapping. Adding one can
// move the vector's storage, but not the mappings themselves, so the raw pointers held in proxy
// indexes stay good.
FileSortProxy::Mapping *FileSortProxy::mappingFor(const QModelIndex &sourceParent) const
{
    if (Mapping *found = find(sourceParent))
        return found;
    auto mapping = std::make_unique<Mapping>();
    mapping->sourceParent = sourceParent;
    mapping->root = !sourceParent.isValid();
    const int rows = sourceModel()->rowCount(sourceParent);
    mapping->toSource.resize(size_t(rows));
    std::iota(mapping->toSource.begin(), mapping->toSource.end(), 0);
    sortRows(*mapping);
    m_mappings.push_back(std::move(mapping));
    return m_mappings.back().get();
}

void FileSortProxy::retire(std::vector<std::unique_ptr<Mapping>> &&mappings)
{
    for (std::unique_ptr<Mapping> &mapping : mappings) {
        // Emptied with their memory: in a big folder each holds megabytes, and the file model
        // retires them all at every batch it sorts in.
        mapping->toSource = std::vector<int>();
        mapping->toProxy = std::vector<int>();
        mapping->sourceIndexes = std::vector<QModelIndex>();
        // The object keeps its address and its source parent; with its tables empty, the bounds
        // checks in mapToSource and index turn old indexes away.
        m_retired.push_back(std::move(mapping));
    }
    // Only null pointers are left here, and callers go on to refill the same vector.
    mappings.clear();
}

// Reads what the sort needs of each row into a flat list, sorts that, and then writes both tables.
// It starts from the model's present row count and not from the old order, so it serves new and
// existing mappings alike.
void FileSortProxy::sortRows(Mapping &mapping) const
{
    const int rows = sourceModel()->rowCount(mapping.sourceParent);
    std::vector<SortItem> items;
    items.reserve(size_t(rows));
    // sourceIndexOf does not check its row, so the cache must have its full length before the
    // loop.
    mapping.sourceIndexes.resize(size_t(rows));
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = sourceIndexOf(mapping, row);
        SortItem item{row, false, keyOf(index.data(QFileSystemModel::FileNameRole).toString()), 0};
        // For column 0, value stays 0 and the name decides. For the type column it holds a key
        // number, which the comparison below hands to compareKeys.
        if (m_files) {
            item.dir = m_files->isDir(index);
            if (m_sortColumn == 1)
                item.value = m_files->size(index);
            else if (m_sortColumn == 2)
                item.value = keyOf(m_files->type(index));
            else if (m_sortColumn == 3)
                item.value = m_files->lastModified(index).toMSecsSinceEpoch();
        }
        items.push_back(item);
    }
    // Qt's file model's own rules: by name or size, folders first; then the column's value,
    // ties by name. The source row only keeps names the collator finds equal in one order.
    const int column = m_sortColumn;
    std::sort(items.begin(), items.end(), [this, column](const SortItem &a, const SortItem &b) {
        if (a.dir != b.dir && column <= 1)
            return a.dir;
        int order = 0;
        if (column == 2)
            order = compareKeys(qsizetype(a.value), qsizetype(b.value));
        else if (column == 1 || column == 3)
            order = threeWay(a.value, b.value);
        if (order == 0)
            order = compareKeys(a.nameKey, b.nameKey);
        return order != 0 ? order < 0 : a.sourceRow < b.sourceRow;
    });
    // The whole list is turned round, ties and folders included: by size, a folder z and two files
    // a and b of equal size run z, a, b ascending and b, a, z descending.
    if (m_sortOrder == Qt::DescendingOrder)
        std::reverse(items.begin(), items.end());
    mapping.toSource.resize(items.size());
    for (size_t row = 0; row < items.size(); ++row)
        mapping.toSource[row] = items[row].sourceRow;
    mapping.rebuildToProxy(rows);
}

// File names and type names share one table, and equal texts get the same number. Keys are only
// ever added, so a number stays good through later sorts, and a repeated sort makes no key twice.
qsizetype FileSortProxy::keyOf(const QString &text) const
{
    auto found = m_keyIndex.constFind(text);
    if (found != m_keyIndex.cend())
        return found.value();
    // The new key's place is the length before it is appended. One of the two vectors is used
    // throughout, as m_foldedKeys is set once in the constructor.
    const qsizetype key = qsizetype(m_foldedKeys ? m_folded.size() : m_keys.size());
    if (m_foldedKeys)
        m_folded.push_back(text.toCaseFolded());
    else
        m_keys.push_back(m_collator.sortKey(text));
    m_keyIndex.insert(text, key);
    return key;
}

// Equal numbers mean the same text and need no compare. Different numbers can still compare equal,
// as "README" and "readme" do with case ignored; the caller then breaks the tie.
int FileSortProxy::compareKeys(qsizetype left, qsizetype right) const
{
    if (left == right)
        return 0;
    if (m_foldedKeys)
        return m_folded[size_t(left)].compare(m_folded[size_t(right)]);
    return m_keys[size_t(left)].compare(m_keys[size_t(right)]);
}

// The row must lie within sourceIndexes. These are plain indexes that do not follow the model's
// changes, so the row handlers clear the cache whenever source rows shift.
QModelIndex FileSortProxy::sourceIndexOf(Mapping &mapping, int sourceRow) const
{
    QModelIndex &index = mapping.sourceIndexes[size_t(sourceRow)];
    if (!index.isValid())
        index = sourceModel()->index(sourceRow, 0, mapping.sourceParent);
    return index;
}

// The root's invalid parent maps to an invalid proxy index, which is how the proxy's own root is
// named.
QModelIndex FileSortProxy::proxyParentOf(const Mapping &mapping) const
{
    return mapFromSource(mapping.sourceParent);
}

// ---- Indexes: a proxy index points at the mapping of its parent ----

QModelIndex FileSortProxy::mapToSource(const QModelIndex &proxyIndex) const
{
    if (!proxyIndex.isValid() || !sourceModel())
        return QModelIndex();
    // The pointer is cast unchecked, so the index must be one this proxy made.
    auto *mapping = static_cast<Mapping *>(proxyIndex.internalPointer());
    // A retired mapping has no rows, so an index left over from before a reset ends here.
    if (size_t(proxyIndex.row()) >= mapping->toSource.size())
        return QModelIndex();
    const int sourceRow = mapping->toSource[size_t(proxyIndex.row())];
    if (size_t(sourceRow) >= mapping->sourceIndexes.size())
        return QModelIndex();
    const QModelIndex name = sourceIndexOf(*mapping, sourceRow);
    // The cache holds column 0 only; other columns are reached from it.
    return proxyIndex.column() == 0 ? name : name.siblingAtColumn(proxyIndex.column());
}

QModelIndex FileSortProxy::mapFromSource(const QModelIndex &sourceIndex) const
{
    if (!sourceIndex.isValid() || sourceIndex.model() != sourceModel())
        return QModelIndex();
    Mapping *mapping = mappingFor(sourceIndex.parent());
    // A row beyond the table has not been announced yet, and -1 marks one already taken out ahead
    // of its removal; neither has a proxy row.
    if (size_t(sourceIndex.row()) >= mapping->toProxy.size() || mapping->toProxy[size_t(sourceIndex.row())] < 0)
        return QModelIndex();
    return createIndex(mapping->toProxy[size_t(sourceIndex.row())], sourceIndex.column(), mapping);
}

QModelIndex FileSortProxy::index(int row, int column, const QModelIndex &parent) const
{
    if (!sourceModel() || row < 0 || column < 0)
        return QModelIndex();
    const QModelIndex sourceParent = mapToSource(parent);
    // A stale parent maps to an invalid source index, which would otherwise be taken for the root
    // and give its children.
    if ((parent.isValid() && !sourceParent.isValid()) || column >= sourceModel()->columnCount(sourceParent))
        return QModelIndex();
    Mapping *mapping = mappingFor(sourceParent);
    if (size_t(row) >= mapping->toSource.size())
        return QModelIndex();
    return createIndex(row, column, mapping);
}

QModelIndex FileSortProxy::parent(const QModelIndex &child) const
{
    if (!child.isValid())
        return QModelIndex();
    return proxyParentOf(*static_cast<const Mapping *>(child.internalPointer()));
}

// Siblings share a parent and so a mapping, which saves finding the parent and looking its mapping
// up again.
QModelIndex FileSortProxy::sibling(int row, int column, const QModelIndex &index) const
{
    if (!index.isValid())
        return QModelIndex();
    const auto *mapping = static_cast<const Mapping *>(index.internalPointer());
    if (row < 0 || size_t(row) >= mapping->toSource.size() || column < 0
        || column >= sourceModel()->columnCount(mapping->sourceParent))
        return QModelIndex();
    return createIndex(row, column, index.internalPointer());
}

int FileSortProxy::rowCount(const QModelIndex &parent) const
{
    // By Qt's convention, only column 0 has children.
    if (!sourceModel() || parent.column() > 0)
        return 0;
    const QModelIndex sourceParent = mapToSource(parent);
    if (parent.isValid() && !sourceParent.isValid())
        return 0;
    // While rows come and go, the mapping says what the proxy has told so far.
    return int(mappingFor(sourceParent)->toSource.size());
}

QVariant FileSortProxy::headerData(int section, Qt::Orientation orientation, int role) const
{
    // The columns are the model's own; without rows, the base class could not map them.
    if (orientation == Qt::Horizontal && sourceModel())
        return sourceModel()->headerData(section, orientation, role);
    return QAbstractProxyModel::headerData(section, orientation, role);
}

int FileSortProxy::columnCount(const QModelIndex &parent) const
{
    if (!sourceModel())
        return 0;
    return sourceModel()->columnCount(mapToSource(parent));
}

// ---- Sorting and layout ----

void FileSortProxy::sort(int column, Qt::SortOrder order)
{
    // Kept even when there is no mapping yet, because those made later are sorted by the same two
    // members.
    m_sortColumn = column;
    m_sortOrder = order;
    beginRelayout();
    endRelayout(false);
}

void FileSortProxy::beginRelayout()
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Taken after the signal, since views may make persistent indexes of their own in answer to
    // it. The two lists run in parallel, and the source side is persistent so that it follows its
    // rows while the model rearranges them.
    m_persistentBefore = persistentIndexList();
    m_persistentSources.clear();
    m_persistentSources.reserve(m_persistentBefore.size());
    for (const QModelIndex &index : std::as_const(m_persistentBefore))
        m_persistentSources.append(QPersistentModelIndex(mapToSource(index)));
}

void FileSortProxy::endRelayout(bool remake)
{
    // Everything is about to be in order, so a timer still running has nothing to do.
    m_unsortedRows = false;
    if (remake) {
        // The source's own rows may have moved, so no table can be kept; mapFromSource below makes
        // those it needs. Otherwise only the order changed, and the tables are sorted in place.
        retire(std::move(m_mappings));
    } else {
        for (const std::unique_ptr<Mapping> &mapping : m_mappings)
            sortRows(*mapping);
    }
    QModelIndexList after;
    after.reserve(m_persistentSources.size());
    for (const QPersistentModelIndex &source : std::as_const(m_persistentSources))
        after.append(mapFromSource(source));
    // Must come before layoutChanged, so that views find their persistent indexes already on the
    // new rows.
    changePersistentIndexList(m_persistentBefore, after);
    m_persistentBefore.clear();
    m_persistentSources.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// ---- Rows that come and go ----

// The rows of a parent nobody has asked about yet are sorted once somebody does; the others
// go in at the end, as they come.
void FileSortProxy::sourceRowsAboutToBeInserted(const QModelIndex &sourceParent, int first, int last)
{
    m_inserting = find(sourceParent);
    if (m_inserting) {
        // The place in the source does not matter here: with 5 rows known, source rows 2 to 3 are
        // announced as proxy rows 5 to 6.
        const int end = int(m_inserting->toSource.size());
        beginInsertRows(proxyParentOf(*m_inserting), end, end + last - first);
    }
}

void FileSortProxy::sourceRowsInserted(const QModelIndex &sourceParent, int first, int last)
{
    // A mapping made while the rows went in has them already.
    Mapping *mapping = std::exchange(m_inserting, nullptr);
    if (!mapping)
        return;
    const int count = last - first + 1;
    // Rows at or after the insertion move up first, and then the new ones are appended. With
    // toSource {1, 0, 2} and new rows 1 to 2, it becomes {3, 0, 4} and then {3, 0, 4, 1, 2}.
    for (int &row : mapping->toSource) {
        if (row >= first)
            row += count;
    }
    for (int row = first; row <= last; ++row)
        mapping->toSource.push_back(row);
    // Rows added at the very end shift nothing, so the cached indexes stay; anywhere earlier,
    // those after the insertion would name the wrong rows.
    if (size_t(first) < mapping->sourceIndexes.size())
        mapping->sourceIndexes.clear();
    // Both tables must be complete before endInsertRows, when views start to read the new rows.
    mapping->rebuildToProxy(sourceModel()->rowCount(sourceParent));
    endInsertRows();
    m_unsortedRows = true;
    m_sortLater.start();
}

// Takes the rows out of the proxy while the source still has them, so that views can still read
// them as they go. Source numbers are left as they are until sourceRowsRemoved.
void FileSortProxy::sourceRowsAboutToBeRemoved(const QModelIndex &sourceParent, int first, int last)
{
    Mapping *mapping = find(sourceParent);
    if (!mapping)
        return;
    std::vector<int> proxyRows;
    for (int row = first; row <= last && size_t(row) < mapping->toProxy.size(); ++row) {
        if (mapping->toProxy[size_t(row)] >= 0)
            proxyRows.push_back(mapping->toProxy[size_t(row)]);
    }
    std::sort(proxyRows.begin(), proxyRows.end());
    const QModelIndex proxyParent = proxyParentOf(*mapping);
    // Each run of neighbouring proxy rows goes in one step, the last run first.
    while (!proxyRows.empty()) {
        // Neighbours in the source can be far apart here. For proxy rows 1, 4 and 5, rows 4 to 5
        // go first and then row 1; going from the end keeps the numbers still to be handled right.
        size_t start = proxyRows.size() - 1;
        while (start > 0 && proxyRows[start - 1] == proxyRows[start] - 1)
            --start;
        const int from = proxyRows[start], to = proxyRows.back();
        beginRemoveRows(proxyParent, from, to);
        mapping->toSource.erase(mapping->toSource.begin() + from, mapping->toSource.begin() + to + 1);
        // The length stays that of the source, which has not removed anything yet; the rows taken
        // out become -1.
        mapping->rebuildToProxy(int(mapping->toProxy.size()));
        endRemoveRows();
        proxyRows.resize(start);
    }
}

// Closes the gap in the source numbers: after rows 2 to 3 go, source row 5 becomes 3 and row 1
// stays. The proxy rows were already announced as removed, so nothing is emitted.
void FileSortProxy::sourceRowsRemoved(const QModelIndex &sourceParent, int first, int last)
{
    if (Mapping *mapping = find(sourceParent)) {
        const int count = last - first + 1;
        for (int &row : mapping->toSource) {
            if (row > last)
                row -= count;
        }
        mapping->sourceIndexes.clear();
        mapping->rebuildToProxy(sourceModel()->rowCount(sourceParent));
    }
    // The mappings of removed folders go with them.
    const auto removed = std::stable_partition(m_mappings.begin(), m_mappings.end(), [](const std::unique_ptr<Mapping> &mapping) {
        // A folder's persistent index turns invalid when the folder is removed. The root's is
        // never valid, so its flag keeps it.
        return mapping->root || mapping->sourceParent.isValid();
    });
    // They are retired and not destroyed, as proxy indexes may still point at them.
    std::vector<std::unique_ptr<Mapping>> gone(std::make_move_iterator(removed), std::make_move_iterator(m_mappings.end()));
    m_mappings.erase(removed, m_mappings.end());
    retire(std::move(gone));
}

// One signal covers the span from the lowest to the highest proxy row touched, and so perhaps
// unchanged rows between: source rows 0 and 1 shown at 7 and 2 give 2 to 7. Nothing is moved here;
// a changed size or date affects the order at the next sort.
void FileSortProxy::sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles)
{
    const Mapping *mapping = find(topLeft.parent());
    if (!mapping)
        return;
    int low = INT_MAX, high = -1;
    for (int row = topLeft.row(); row <= bottomRight.row() && size_t(row) < mapping->toProxy.size(); ++row) {
        low = std::min(low, mapping->toProxy[size_t(row)]);
        high = std::max(high, mapping->toProxy[size_t(row)]);
    }
    if (high < 0)
        return;
    const QModelIndex proxyParent = proxyParentOf(*mapping);
    emit dataChanged(index(low, topLeft.column(), proxyParent),
                                         index(high, bottomRight.column(), proxyParent), roles);
}

} // namespace quillet
