#pragma once

#include <QAbstractListModel>
#include <QList>
#include <functional>

class Catalog;

// The user's catalog list: an observable list that owns its entries. Its
// watchers hear of the whole list being replaced (modelReset) or re-ordered
// (layoutChanged), and of single entries being added (rowsInserted), removed
// (rowsRemoved) or changed in any of their observable fields (dataChanged).
// An entry that leaves the list is deleted later, never under a caller that
// still holds it; an entry deleted elsewhere leaves the list at once.
class CatalogList : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { CatalogRole = Qt::UserRole + 1 };

    // name: the change notice Public sends with a replacement or a new order
    explicit CatalogList(const char *name);
    ~CatalogList() override;

    const char *name() const { return m_name; }
    const QList<Catalog *> &get() const { return m_entries; }
    operator const QList<Catalog *> &() const { return m_entries; }
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    Catalog *at(qsizetype i) const { return m_entries.at(i); }
    qsizetype indexOf(const Catalog *catalog) const;
    bool contains(const Catalog *catalog) const { return indexOf(catalog) >= 0; }

    // Replaces the whole list (nothing when it is the same list); null entries
    // and repeats are left out, and entries not kept are deleted later.
    CatalogList &operator=(const QList<Catalog *> &entries);
    // Adds an entry at the end or at index; nothing for null or an entry
    // already in the list.
    void append(Catalog *catalog);
    void insert(qsizetype index, Catalog *catalog);
    // Takes the entry out and deletes it later.
    void removeAt(qsizetype index);
    bool removeOne(Catalog *catalog);
    // Puts the same entries in a stable order by lessThan; watchers hear of
    // the new order also when it did not change.
    void sort(const std::function<bool(const Catalog *, const Catalog *)> &lessThan);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    friend class Catalog;

    // entries tell the list of their changes and of their end themselves
    void entryChanged(Catalog *catalog);
    void entryDestroyed(Catalog *catalog);
    void watch(Catalog *catalog);
    void unwatch(Catalog *catalog);
    void announce();

    const char *m_name;
    QList<Catalog *> m_entries;
};
