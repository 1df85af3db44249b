/*
 * Keeps a list and its catalogs linked both ways: m_entries holds the catalogs, and each catalog's
 * m_lists points back to the lists that hold it. watch and unwatch maintain that back link,
 * through which an entry reaches entryChanged and entryDestroyed without a signal connection.
 * Changes to m_entries are bracketed by the matching model notices, so attached views keep their
 * rows in step. Replacing and sorting also call announce, while changes to a single row do not.
 */
#include "com/CatalogList.h"

#include "com/Catalog.h"
#include "com/Public.h"
#include "com/util/HeapSettings.h"

#include <QMetaProperty>
#include <QSet>
#include <algorithm>

CatalogList::CatalogList(const char *name) : m_name(name) {}

CatalogList::~CatalogList()
{
    // Removes the back links, so an entry that outlives the list does not report to a destroyed
    // object.
    for (Catalog *c : std::as_const(m_entries))
        unwatch(c);
}

qsizetype CatalogList::indexOf(const Catalog *catalog) const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if (m_entries.at(i) == catalog)
            return i;
    return -1;
}

void CatalogList::watch(Catalog *catalog)
{
    // every observable field of the entry and its end reach the list directly
    if (!catalog->m_lists.contains(this))
        catalog->m_lists.append(this);
}

void CatalogList::unwatch(Catalog *catalog)
{
    if (catalog)
        catalog->m_lists.removeAll(this);
}

void CatalogList::announce() { emit Public::notifier()->propertyChange(QString::fromLatin1(m_name)); }

CatalogList &CatalogList::operator=(const QList<Catalog *> &entries)
{
    // The first occurrence fixes an entry's place: a, null, b, a becomes a, b. seen later tells
    // which old entries were kept.
    QList<Catalog *> kept;
    QSet<Catalog *> seen;
    for (Catalog *c : entries)
        if (c && !seen.contains(c)) {
            seen.insert(c);
            kept << c;
        }
    // element-wise: QList's own compare hands empty lists' null data to memcmp
    if (kept.size() == m_entries.size() && std::equal(kept.cbegin(), kept.cend(), m_entries.cbegin()))
        return *this;
    beginResetModel();
    const QList<Catalog *> old = std::exchange(m_entries, kept);
    for (Catalog *c : old)
        if (!seen.contains(c)) {
            unwatch(c);
            c->deleteLater();
        }
    for (Catalog *c : std::as_const(m_entries))
        watch(c);
    endResetModel();
    announce();
    // the rows a large list is made from, and the old entries, leave their
    // pages scattered through the heap once freed
    HeapSettings::releaseFreedLater();
    return *this;
}

void CatalogList::append(Catalog *catalog) { insert(m_entries.size(), catalog); }

void CatalogList::insert(qsizetype index, Catalog *catalog)
{
    if (!catalog || contains(catalog))
        return;
    // Out-of-range positions go to the nearest end: in a list of three, -1 becomes 0 and 9 becomes
    // 3.
    index = std::clamp<qsizetype>(index, 0, m_entries.size());
    beginInsertRows({}, int(index), int(index));
    m_entries.insert(index, catalog);
    watch(catalog);
    endInsertRows();
}

void CatalogList::removeAt(qsizetype index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    beginRemoveRows({}, int(index), int(index));
    Catalog *c = m_entries.takeAt(index);
    // With the back link gone before deleteLater, the entry's eventual destruction no longer
    // involves this list.
    unwatch(c);
    endRemoveRows();
    c->deleteLater();
}

bool CatalogList::removeOne(Catalog *catalog)
{
    const qsizetype i = indexOf(catalog);
    if (i < 0)
        return false;
    removeAt(i);
    return true;
}

void CatalogList::sort(const std::function<bool(const Catalog *, const Catalog *)> &lessThan)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<Catalog *> rowsBefore;
    // Persistent indexes must follow their entry, not their row. The entries are noted before
    // sorting and looked up afterwards, so an index on row 2 whose entry moves to the front ends
    // at row 0.
    for (const QModelIndex &i : before)
        rowsBefore << m_entries.at(i.row());
    std::stable_sort(m_entries.begin(), m_entries.end(), lessThan);
    QModelIndexList after;
    for (Catalog *c : std::as_const(rowsBefore))
        after << index(int(indexOf(c)));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    announce();
}

void CatalogList::entryChanged(Catalog *catalog)
{
    const qsizetype i = indexOf(catalog);
    if (i < 0)
        return;
    const QModelIndex at = index(int(i));
    emit dataChanged(at, at);
}

// Call this while the catalog's m_lists still exists, because unwatch edits it; a caller looping
// over m_lists needs a copy for the same reason. No deleteLater here, as the deletion is already
// under way.
void CatalogList::entryDestroyed(Catalog *catalog)
{
    // deleted by someone else: the list must not keep a dangling entry
    unwatch(catalog);
    const qsizetype i = indexOf(catalog);
    if (i < 0)
        return;
    beginRemoveRows({}, int(i), int(i));
    m_entries.removeAt(i);
    endRemoveRows();
}

int CatalogList::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_entries.size()); }

QVariant CatalogList::data(const QModelIndex &index, int role) const
{
    // Also turns away indexes of another model or past the last row, which at() below must not
    // receive.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    Catalog *c = m_entries.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return c->nombre();
    case CatalogRole:
        return QVariant::fromValue(c);
    default:
        return {};
    }
}

QHash<int, QByteArray> CatalogList::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(CatalogRole, "catalog");
    return names;
}
