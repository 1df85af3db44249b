// Nothing a view holds is deleted under it: pages cleared from a catalog and
// catalogs taken out of the catalog list are deleted later, and the list tells
// its watchers of every entry that comes, goes or changes.
#include "com/Catalog.h"
#include "com/CatalogList.h"
#include "com/Page.h"
#include "com/Public.h"
#include "com/Resource.h"
#include "support/PlayerState.h"
#include "support/RowFixtures.h"
#include "support/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace RowFixtures;

namespace {
const QString S = u"42"_s;

// A view's hold on what it shows.
struct Holder {
    QPointer<Catalog> catalog;
    QPointer<Page> page;
    QPointer<Resource> resource;
};

Catalog *named(const QString &name, const QString &scheduler = {})
{
    auto *c = new Catalog;
    c->setNombre(name);
    c->setIdScheduler(scheduler);
    return c;
}

QStringList names(const CatalogList &list)
{
    QStringList out;
    for (const Catalog *c : list.get())
        out << c->nombre();
    return out;
}

void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
} // namespace

class TestLifetimes : public QObject {
    Q_OBJECT
private slots:
    void init() { m_state = std::make_unique<PlayerState>(); }
    void cleanup()
    {
        m_state.reset();
        flushDeletes();
    }

    void clearedPagesGoAfterTheCallUnderWay();
    void pagesAnnouncedOncePerBuild();
    void entriesAddedRemovedAndChanged();
    void replacementKeepsSharedEntriesAndDeletesTheRestLater();
    void sortTellsOfTheNewOrder();
    void entryDeletedElsewhereLeavesTheList();

private:
    std::unique_ptr<PlayerState> m_state;
};

void TestLifetimes::clearedPagesGoAfterTheCallUnderWay()
{
    TempFolders folders;
    auto catalog = std::make_unique<Catalog>();
    catalog->setIdScheduler(S);
    catalog->buildStructure({pageRow(S, u"5"_s, u"1"_s), pageRow(S, u"6"_s, u"2"_s),
                             resourceRow(S, u"11"_s, u"5"_s, u"PAGE_GRO"_s, u""_s),
                             resourceRow(S, u"12"_s, u"11"_s, u"TEXT"_s, u""_s)});
    QCOMPARE(catalog->pagesArr().size(), 2);
    QCOMPARE(catalog->pagesArr().first()->resourcesArr().size(), 1);
    Holder holder{catalog.get(), catalog->pagesArr().first(), catalog->pagesArr().first()->resourcesArr().first()};
    QVERIFY(holder.resource && !holder.resource->resourcesArr().isEmpty());
    QPointer<Resource> child = holder.resource->resourcesArr().first();
    catalog->setPageCurrent(holder.page);

    // a view that hears of the change still reads what it holds
    QString readInHandler;
    connect(catalog.get(), &Catalog::pagesArrChanged, this,
            [&] { readInHandler = holder.page->nombre() + u'/' + holder.resource->idContent(); });
    QSignalSpy arr(catalog.get(), &Catalog::pagesArrChanged);
    QSignalSpy map(catalog.get(), &Catalog::pagesMapChanged);
    catalog->clearPages();
    QVERIFY(catalog->pagesArr().isEmpty());
    QVERIFY(catalog->pagesMap().isEmpty());
    QCOMPARE(catalog->pageCurrent(), nullptr);
    QCOMPARE(arr.count(), 1);
    QCOMPARE(map.count(), 1);
    QCOMPARE(readInHandler, holder.page->nombre() + u"/11"_s);
    QVERIFY(holder.page && holder.resource && child); // not under the call under way

    flushDeletes();
    QVERIFY(!holder.page);
    QVERIFY(!holder.resource);
    QVERIFY(!child);
    QVERIFY(holder.catalog);
    // emptied again: nothing to announce, nothing to free twice
    catalog->clearPages();
    QCOMPARE(arr.count(), 1);
    flushDeletes();
}

void TestLifetimes::pagesAnnouncedOncePerBuild()
{
    TempFolders folders;
    Catalog catalog;
    catalog.setIdScheduler(S);
    QSignalSpy arr(&catalog, &Catalog::pagesArrChanged);
    QSignalSpy map(&catalog, &Catalog::pagesMapChanged);
    // the property is bindable: its notifier is the signal
    const QMetaProperty p = catalog.metaObject()->property(catalog.metaObject()->indexOfProperty("pagesArr"));
    QVERIFY(p.hasNotifySignal());
    QCOMPARE(p.notifySignal().name(), QByteArray("pagesArrChanged"));
    catalog.buildStructure({pageRow(S, u"A"_s, u"1"_s), pageRow(S, u"B"_s, u"2"_s), pageRow(S, u"C"_s, u"3"_s)});
    QCOMPARE(arr.count(), 1);
    QCOMPARE(map.count(), 1);
    QCOMPARE(catalog.property("pagesArr").value<QList<Page *>>(), catalog.pagesArr());
    // a build that finds no page leaves an empty list: still a change
    catalog.clearPages();
    catalog.buildStructure({});
    QCOMPARE(arr.count(), 2);
    catalog.buildStructure({});
    QCOMPARE(arr.count(), 2);
    flushDeletes();
}

void TestLifetimes::entriesAddedRemovedAndChanged()
{
    CatalogList &list = Public::catalogsArr;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);

    Catalog *a = named(u"a"_s), *b = named(u"b"_s), *c = named(u"c"_s);
    list.append(a);
    list.append(c);
    list.insert(1, b);
    list.append(b);       // already there
    list.append(nullptr); // nothing
    QCOMPARE(names(list), (QStringList{"a", "b", "c"}));
    QCOMPARE(inserted.count(), 3);
    QCOMPARE(inserted.at(2).at(1).toInt(), 1);
    QCOMPARE(list.data(list.index(1), CatalogList::CatalogRole).value<Catalog *>(), b);

    // a field of one entry changes: only its row is told
    b->setSincronizado(true);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 1);
    QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 1);
    b->setSincronizado(true);                          // no change, no notice
    Public::actualizarCatalogoSincronizado(QString()); // a and c, both with the empty id
    QCOMPARE(changed.count(), 3);

    // removed: told at once, deleted later
    QPointer<Catalog> held = b;
    QVERIFY(list.removeOne(b));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(1).toInt(), 1);
    QCOMPARE(names(list), (QStringList{"a", "c"}));
    QVERIFY(held);
    // a removed entry tells the list nothing more
    held->setNombre(u"renamed"_s);
    QCOMPARE(changed.count(), 3);
    flushDeletes();
    QVERIFY(!held);
    QVERIFY(!list.removeOne(nullptr));
    QCOMPARE(reset.count(), 0);
}

void TestLifetimes::replacementKeepsSharedEntriesAndDeletesTheRestLater()
{
    CatalogList &list = Public::catalogsArr;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    Catalog *a = named(u"a"_s), *b = named(u"b"_s), *c = named(u"c"_s);
    list = QList<Catalog *>{a, b};
    QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
    QSignalSpy notice(Public::notifier(), &ChangeNotifier::propertyChange);
    QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
    QPointer<Catalog> gone = a, kept = b;

    list = QList<Catalog *>{b, c, c, nullptr};
    QCOMPARE(names(list), (QStringList{"b", "c"}));
    QCOMPARE(reset.count(), 1);
    QCOMPARE(notice.count(), 1);
    QCOMPARE(notice.at(0).at(0).toString(), u"catalogsArr"_s);
    // the entry left out lives until the call under way is over, unheard
    QVERIFY(gone);
    gone->setNombre(u"renamed"_s);
    QCOMPARE(changed.count(), 0);
    flushDeletes();
    QVERIFY(!gone);
    QVERIFY(kept);
    c->setNombre(u"c2"_s);
    QCOMPARE(changed.count(), 1);

    // the same list again is no change
    list = QList<Catalog *>{b, c};
    QCOMPARE(reset.count(), 1);
    QCOMPARE(notice.count(), 1);
}

void TestLifetimes::sortTellsOfTheNewOrder()
{
    CatalogList &list = Public::catalogsArr;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    list = QList<Catalog *>{named(u"b"_s), named(u"C"_s), named(u"a"_s)};
    QPersistentModelIndex onA = list.index(2);
    QSignalSpy layout(&list, &QAbstractItemModel::layoutChanged);
    Public::sortCatalogArr();
    QCOMPARE(names(list), (QStringList{"a", "b", "C"}));
    QCOMPARE(layout.count(), 1);
    // a watcher's hold on an entry follows it to its new row
    QCOMPARE(onA.row(), 0);
    Public::sortCatalogArr();
    QCOMPARE(layout.count(), 2);
}

void TestLifetimes::entryDeletedElsewhereLeavesTheList()
{
    CatalogList &list = Public::catalogsArr;
    QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    Catalog *a = named(u"a"_s), *b = named(u"b"_s);
    list = QList<Catalog *>{a, b};
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    delete a;
    QCOMPARE(removed.count(), 1);
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.at(0), b);

    // a list that goes first is not told of its former entries' changes or end
    auto *other = new CatalogList("other");
    other->append(b);
    delete other;
    b->setNombre(u"renamed"_s);
    QCOMPARE(list.size(), 1);
    delete b;
    QVERIFY(list.isEmpty());
}

QTEST_MAIN(TestLifetimes)
#include "tst_lifetimes.moc"
