#pragma once

// The order of Qt's own file dialog, kept by a proxy over the dialog's file model.

#include <QAbstractProxyModel>
#include <QCollator>
#include <QCollatorSortKey>
#include <QHash>
#include <QPersistentModelIndex>
#include <QTimer>

#include <memory>
#include <vector>

class QFileDialog;
class QFileSystemModel;

namespace quillet {

// Qt's file model sorts on the GUI thread with a collator compare per pair of names: in a
// folder of 100,000 files, most of a second each time a batch of files comes in. This proxy
// gives the same order from collation keys made once per name, while the model itself is
// told not to sort. By name or size, folders come first; then the column's value (name,
// size, type name, date), ties by name; a descending order is the ascending one reversed.
// It filters nothing: the model's own name filters and hidden-file rules stay in charge.
//
// Not a QSortFilterProxyModel: that one asks the model for two indexes per compare, and the
// file model finds each by hashing its name, which costs more than the collator saved.
// Here a sort reads each row once.
class FileSortProxy : public QAbstractProxyModel {
public:
    explicit FileSortProxy(QObject *parent = nullptr);
    ~FileSortProxy() override;

    // Sets the proxy on Qt's own dialog and stops its model sorting; before the folder is
    // listed, so that the proxy's order is the only one made.
    static void install(QFileDialog &dialog);

    void setSourceModel(QAbstractItemModel *model) override;
    QModelIndex mapToSource(const QModelIndex &proxyIndex) const override;
    QModelIndex mapFromSource(const QModelIndex &sourceIndex) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    QModelIndex sibling(int row, int column, const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    // The order of the children of one source parent, made when they are first asked for.
    struct Mapping {
        QPersistentModelIndex sourceParent;
        bool root = false; // of the source's invisible root, whose index is never valid
        std::vector<int> toSource; // by proxy row
        std::vector<int> toProxy;  // by source row; -1 while a row is being removed
        // By source row, in column 0, as the model gave them: the file model finds each row
        // by hashing its name. Empty until asked for, and again once rows move.
        std::vector<QModelIndex> sourceIndexes;
        void rebuildToProxy(int sourceRows);
    };

    Mapping *find(const QModelIndex &sourceParent) const;
    Mapping *mappingFor(const QModelIndex &sourceParent) const;
    void sortRows(Mapping &mapping) const;
    QModelIndex proxyParentOf(const Mapping &mapping) const;
    QModelIndex sourceIndexOf(Mapping &mapping, int sourceRow) const;

    // The index of the collation key of text, made the first time it is asked.
    qsizetype keyOf(const QString &text) const;
    int compareKeys(qsizetype left, qsizetype right) const;

    void connectTo(QAbstractItemModel *model);
    void sourceRowsAboutToBeInserted(const QModelIndex &sourceParent, int first, int last);
    void sourceRowsInserted(const QModelIndex &sourceParent, int first, int last);
    void sourceRowsAboutToBeRemoved(const QModelIndex &sourceParent, int first, int last);
    void sourceRowsRemoved(const QModelIndex &sourceParent, int first, int last);
    void sourceDataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);
    // Takes mappings out of use. They stay allocated, empty, for as long as the proxy, so
    // that an index still pointing at one maps to nothing, and no new mapping shares its
    // address while persistent indexes are moved.
    void retire(std::vector<std::unique_ptr<Mapping>> &&mappings);
    // Re-sorts every mapping (made anew when remake is set), keeping persistent indexes on
    // their rows.
    void beginRelayout();
    void endRelayout(bool remake);

    QFileSystemModel *m_files = nullptr;
    QList<QMetaObject::Connection> m_connections;
    mutable std::vector<std::unique_ptr<Mapping>> m_mappings;
    std::vector<std::unique_ptr<Mapping>> m_retired;
    int m_sortColumn = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;

    QCollator m_collator;
    // In the C locale, Qt's compare folds case and compares code by code, which the
    // collator's keys there (the plain UTF-8 bytes) do not: the folded text is the key.
    bool m_foldedKeys = false;
    mutable std::vector<QCollatorSortKey> m_keys;
    mutable std::vector<QString> m_folded;
    mutable QHash<QString, qsizetype> m_keyIndex;

    // Between layoutAboutToBeChanged and layoutChanged: where the persistent indexes were.
    QModelIndexList m_persistentBefore;
    QList<QPersistentModelIndex> m_persistentSources;
    // New rows go in at the end; they are sorted into place by the model's own sort, which
    // follows every batch, or shortly after when it does not come.
    bool m_unsortedRows = false;
    Mapping *m_inserting = nullptr;
    QTimer m_sortLater;
};

} // namespace quillet
