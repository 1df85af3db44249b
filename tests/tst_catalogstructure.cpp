/*
 * Checks how Catalog turns content rows into ordered pages, nested resources, thumbnails and a PDF
 * path. Tests write rows as XML text and either hand them to buildStructure() or store them in the
 * account's database, from which loadCatalogStructure() reads them back; two tests load a single
 * row straight into a Resource. The ids S and U are shared by the row builders and the catalog
 * under test, and a row with a different id serves as the foreign case. The account and folders
 * are static state that has to be set up before each test, since expected paths and the database
 * depend on them.
 */
#include "com/Catalog.h"
#include "com/Page.h"
#include "com/Public.h"
#include "com/Resource.h"
#include "com/RowDocument.h"
#include "com/config/Configuracion.h"
#include "com/databases/sqlite/DataBaseHelper.h"
#include "platform/Folders.h"
#include "platform/SecretStore.h"
#include "support/PlayerState.h"
#include "support/RowFixtures.h"
#include "support/TestSupport.h"
#include "support/fakes/PlatformFakes.h"

#include <QDir>
#include <QTest>
#include <QUrl>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace RowFixtures;

namespace {

const QString S = u"42"_s; // the catalog's scheduler id
const QString U = u"U7"_s; // its IDUNIVOCO

// Gives the catalog the same scheduler id and IDUNIVOCO that the row builders use by default, so
// their rows count as its own. It has no pages until the test calls buildStructure() or
// loadCatalogStructure().
std::unique_ptr<Catalog> catalog(const QString &orientation = u"H"_s)
{
    auto c = std::make_unique<Catalog>();
    c->setIdScheduler(S);
    c->setIdUnivoco(U);
    c->setIdCatalogo(u"9"_s);
    c->setOrientation(orientation);
    return c;
}

// Keeps the list order, so one comparison checks both which pages exist and how they are sorted.
QStringList ids(const QList<Page *> &pages)
{
    QStringList out;
    for (const Page *p : pages)
        out << p->idContent();
    return out;
}

QStringList ids(const QList<Resource *> &resources)
{
    QStringList out;
    for (const Resource *r : resources)
        out << r->idContent();
    return out;
}

// Here ESVENTANA holds the id of the page the thumbnail belongs to, not a flag: thumbRow("1",
// "160_a.jpg") makes row "T1" for page "1". Only a bare file name is given; the catalog is
// expected to place it under uploads.
QString thumbRow(const QString &page, const QString &file, const QString &univoco = U)
{
    return rowXml({{u"IDCONTENT"_s, u"T"_s + page},
                   {u"ESVENTANA"_s, page},
                   {u"IDUNIVOCO"_s, univoco},
                   {u"IDSCHEDULER"_s, S},
                   {u"TEXTO5"_s, u"THUMBNAIL"_s},
                   {u"FILENAME"_s, file}});
}

// Has ESVENTANA 0 just as a page row may, so TEXTO5 is what marks it as the document. Each call
// uses the same IDCONTENT, which lets a test pass several and see which one is taken.
QString pdfRow(const QString &file, const QString &univoco = U)
{
    return rowXml({{u"IDCONTENT"_s, u"PDF"_s},
                   {u"ESVENTANA"_s, u"0"_s},
                   {u"IDUNIVOCO"_s, univoco},
                   {u"IDSCHEDULER"_s, S},
                   {u"TEXTO5"_s, u"PDFDOCUMENT"_s},
                   {u"FILENAME"_s, file}});
}

// Builds the expected absolute path from the current documents folder, so call it inside a test,
// once init() has set the folders up.
QString productFile(const QString &relative)
{
    return platform::Folders::instance().documents() + u"/Qorvane/"_s + relative;
}

// Stores catalogs in the local database of the account, as a content sync leaves them.
class StoredCatalogs {
public:
    // Dereferences the selected server, so init() must have chosen one before an object of this
    // class is made.
    StoredCatalogs() : m_db(Configuracion::getTerminal(), Configuracion::getServerSeleccionado()->label)
    {
        // Creates the tables. A test that needs a failing select must therefore do its read before
        // it constructs a StoredCatalogs.
        m_db.initDataBase();
    }

    // The index row (header as ROW) and the shown content rows of one catalog.
    void add(const QString &scheduler, const QString &catalogId, const QString &univoco, const QStringList &rows)
    {
        // The catalog id is carried inside TEXTO5, as in "CATALOGOMULTIMEDIA_10", and TEXTO6
        // supplies the name "Catalog 10" that subCatalogGuard() later reads from a catalog loaded
        // through the index.
        const QString header = rowXml({{u"IDUNIVOCO"_s, univoco},
                                       {u"IDSCHEDULER"_s, scheduler},
                                       {u"ESVENTANA"_s, u"-1"_s},
                                       {u"TEXTO5"_s, u"CATALOGOMULTIMEDIA_"_s + catalogId},
                                       {u"TEXTO6"_s, u"Catalog "_s + catalogId},
                                       {u"TEXTO8"_s, u"V"_s}});
        // The index entry ties the catalog id to its scheduler id, for example "10" to "43". A
        // sub-catalog that knows only its own id depends on this link to find its rows.
        m_db.insertarNuevosCatalogosIndice({IndexItem{scheduler, univoco, catalogId, {}, u"1"_s, header}});
        RowItemList items;
        for (const QString &row : rows) {
            RowItem item;
            item.idscheduler = scheduler;
            item.row = row;
            // Rows are stored as already downloaded, since the activation below is for downloaded
            // content.
            item.descargado = true;
            items << item;
        }
        m_db.insertarContenidos(items);
        // Activation goes by scheduler id and has to follow the insert, because it works on rows
        // already in the table. With an empty row list only the index entry remains, which gives a
        // known catalog without pages.
        m_db.activarContenidosDescargadosCatalogo(scheduler);
    }

private:
    DataBaseHelper m_db;
};

} // namespace

class TestCatalogStructure : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        // PlayerState comes first because the paths used below are taken from its folders. The
        // product folder is then created before the configuration is loaded from it, and a server
        // can be picked only after that load has filled the list. If a check fails here, Qt Test
        // does not run the test function.
        m_folders = std::make_unique<PlayerState>();
        QVERIFY(QDir().mkpath(m_folders->folders().documents() + u"/Qorvane"_s));
        Configuracion::cargar(m_folders->folders().documents() + u"/Qorvane"_s, QString());
        Configuracion::configurarDatos(u"eva"_s, Configuracion::getServers().first(), u"pw"_s, false, QString(), false);
        QVERIFY(Configuracion::getServerSeleccionado());
    }
    // Runs after the test function has returned, so a local StoredCatalogs and its database helper
    // are gone before the folders are released.
    void cleanup() { m_folders.reset(); }

    void pagesOrderedAndNumbered();
    void pageFieldsAndChapters_data();
    void pageFieldsAndChapters();
    void rowsThatAreNoPage();
    void emptyCatalog();
    void thumbnailsAndPdf();
    void documentCatalogPdfRow();

    void resourcesOfPages();
    void resourceChildren();
    void childOfTextId();
    void parentLoopEnds();
    void layerRule_data();
    void layerRule();
    void resourceSettings_data();
    void resourceSettings();
    void unsafeResourcePath();

    void readsStoredRowsByScheduler();
    void failedReadIsReported();
    void subCatalogGuard();

private:
    // Lives for one test: init() makes it and cleanup() drops it, so stored rows and settings are
    // not meant to carry over.
    std::unique_ptr<PlayerState> m_folders;
};

// Page numbers are sorted as numbers, not text: "10" comes after "3", where a text sort would put
// it before "2". The rows are passed out of order so that input order cannot pass for sorting.
void TestCatalogStructure::pagesOrderedAndNumbered()
{
    auto c = catalog();
    c->buildStructure({pageRow(S, u"A"_s, u"3"_s), pageRow(S, u"B"_s, u"1"_s), pageRow(S, u"N"_s, u"x"_s),
                       pageRow(S, u"C"_s, u"2"_s), pageRow(S, u"D"_s, u"10"_s)});

    QCOMPARE(ids(c->pagesArr()), (QStringList{u"B"_s, u"C"_s, u"A"_s, u"D"_s, u"N"_s}));
    // The index counts from zero, so the page whose row says "3" has index 2.
    QCOMPARE(c->pagesMap().value(u"A"_s)->idx(), 2.0);
    QCOMPARE(c->pagesMap().value(u"B"_s)->idx(), 0.0);
    QVERIFY(std::isnan(c->pagesMap().value(u"N"_s)->idx())); // not a number sorts last
    // The shown number comes from the position after sorting, not from the row: page D has "10" in
    // its row but stands fourth and gets 4, and page N, whose row holds no number, still gets 5.
    for (qsizetype i = 0; i < c->pagesArr().size(); ++i)
        QCOMPARE(c->pagesArr().at(i)->numeroPagina(), double(i + 1));
}

// TEXTO7 is read as a number and starts a chapter when it equals 1, so "1.0" and " 1 " count as
// well, while an empty text or a word does not.
void TestCatalogStructure::pageFieldsAndChapters_data()
{
    QTest::addColumn<QString>("texto7");
    QTest::addColumn<bool>("starts");
    QTest::newRow("1") << u"1"_s << true;
    QTest::newRow("1.0") << u"1.0"_s << true;
    QTest::newRow("blank-padded") << u" 1 "_s << true;
    QTest::newRow("empty") << u""_s << false;
    QTest::newRow("0") << u"0"_s << false;
    QTest::newRow("word") << u"yes"_s << false;
}

// Follows one row into the fields of its page. The chapter name is kept whether or not the page
// starts a chapter, and the orientation expected on the page is the one given to the catalog.
void TestCatalogStructure::pageFieldsAndChapters()
{
    QFETCH(QString, texto7);
    auto c = catalog(u"V"_s);
    c->buildStructure({pageRow(
        S, u"P1"_s, u"1"_s,
        {{u"TEXTO6"_s, u"Chapter one"_s}, {u"TEXTO7"_s, texto7}, {u"PATHCONTENT"_s, u"uploads/page one.jpg"_s}})});
    QCOMPARE(c->pagesArr().size(), 1);
    const Page *p = c->pagesArr().first();
    QTEST(p->iniciaCapitulo(), "starts");
    QCOMPARE(p->nombreCapitulo(), u"Chapter one"_s);
    QCOMPARE(p->nombre(), u"Page P1"_s);
    QCOMPARE(p->orientation(), u"V"_s);
    // The file name keeps its blank as stored, while the content path is an encoded URL.
    // toLocalFile() undoes the encoding, so the next two checks together prove that "page one.jpg"
    // becomes "page%20one.jpg" in the URL and still leads to the same file.
    QCOMPARE(p->fileName(), u"uploads/page one.jpg"_s);
    QCOMPARE(QUrl(p->pathContent()).toLocalFile(), productFile(u"uploads/page one.jpg"_s));
    QVERIFY(p->pathContent().contains(u"page%20one"_s));
}

void TestCatalogStructure::rowsThatAreNoPage()
{
    auto c = catalog();
    // Each row after the first changes one thing, so a wrongly accepted one shows up by its id.
    // ESVENTANA is compared as a number: "0.0" passes as 0 and "zero" does not. A row that cannot
    // be parsed is skipped without losing the rows around it, and a resource whose parent was
    // rejected does not turn into a page.
    c->buildStructure({
        pageRow(S, u"OK"_s, u"1"_s),
        pageRow(u"43"_s, u"OTHER"_s, u"2"_s),                         // another catalog
        pageRow(S, u"NOID"_s, u"3"_s, {{u"IDRESOURCE"_s, u"2"_s}}),   // not a page resource
        pageRow(S, u"WORD"_s, u"4"_s, {{u"ESVENTANA"_s, u"zero"_s}}), // ESVENTANA not a number
        pageRow(S, u"ZERO"_s, u"5"_s, {{u"ESVENTANA"_s, u"0.0"_s}}),  // 0 as a number
        rowXml({{u"IDCONTENT"_s, u"NORES"_s}, {u"ESVENTANA"_s, u"0"_s}, {u"IDSCHEDULER"_s, S}}),
        u"<row IDCONTENT=\"BROKEN\" IDRESOURCE=\"1\""_s, // not well-formed
        resourceRow(S, u"R"_s, u"WORD"_s, u"TEXT"_s, u""_s),
    });
    QCOMPARE(ids(c->pagesArr()), (QStringList{u"OK"_s, u"ZERO"_s}));
}

void TestCatalogStructure::emptyCatalog()
{
    auto c = catalog();
    c->buildStructure({pageRow(S, u"A"_s, u"1"_s)});
    QCOMPARE(c->pagesArr().size(), 1);
    // A second build replaces the first instead of adding to it, so an empty row list must leave
    // no old page behind.
    c->buildStructure({});
    QVERIFY(c->pagesArr().isEmpty());
    QVERIFY(c->pathPdfDocument().isEmpty());
}

// A thumbnail is attached when its ESVENTANA matches a page id and its IDUNIVOCO matches the
// catalog. Page 2 fails the second condition and page 3 has a name that leaves the folder, so both
// keep an empty path rather than a wrong one. The row for page 9 must have no effect and must not
// create that page.
void TestCatalogStructure::thumbnailsAndPdf()
{
    auto c = catalog();
    c->buildStructure({pageRow(S, u"1"_s, u"1"_s), pageRow(S, u"2"_s, u"2"_s), pageRow(S, u"3"_s, u"3"_s),
                       thumbRow(u"1"_s, u"160_a.jpg"_s),
                       thumbRow(u"2"_s, u"160_b.jpg"_s, u"OTHER"_s), // another catalog's thumbnail
                       thumbRow(u"9"_s, u"160_z.jpg"_s),             // no such page
                       thumbRow(u"3"_s, u"../160_evil.jpg"_s)});     // unusable name
    QCOMPARE(QUrl(c->pagesMap().value(u"1"_s)->pathThumb()).toLocalFile(), productFile(u"uploads/160_a.jpg"_s));
    QVERIFY(c->pagesMap().value(u"2"_s)->pathThumb().isEmpty());
    QVERIFY(c->pagesMap().value(u"3"_s)->pathThumb().isEmpty());
    // thumbnail rows are neither pages nor resources
    QCOMPARE(c->pagesArr().size(), 3);
    for (const Page *p : c->pagesArr())
        QVERIFY(p->resourcesArr().isEmpty());
}

// When several PDF rows belong to the catalog, the last one wins: "second.pdf" replaces
// "first.pdf", and "other.pdf" is ignored although it comes later, because its IDUNIVOCO differs.
// The same file is offered as a URL and as a native path.
void TestCatalogStructure::documentCatalogPdfRow()
{
    auto c = catalog();
    c->buildStructure({pdfRow(u"first.pdf"_s), pdfRow(u"second.pdf"_s), pdfRow(u"other.pdf"_s, u"OTHER"_s)});
    QCOMPARE(QUrl(c->pathPdfDocument()).toLocalFile(), productFile(u"uploads/second.pdf"_s));
    QCOMPARE(c->nativePathPdfDocument(), productFile(u"uploads/second.pdf"_s));
    QVERIFY(c->pagesArr().isEmpty()); // the PDF row is no page

    // without a PDF row both paths keep their values
    c->buildStructure({pageRow(S, u"A"_s, u"1"_s)});
    QCOMPARE(c->nativePathPdfDocument(), productFile(u"uploads/second.pdf"_s));
}

// Whether a row without a file survives depends on its type: the VIDEO stays, while an IMAGE with
// a blank path and an SWF with an empty one are dropped. The thumbnail row names the right page
// and scheduler but is still kept out by its TEXTO5.
void TestCatalogStructure::resourcesOfPages()
{
    auto c = catalog();
    c->buildStructure({
        pageRow(S, u"5"_s, u"1"_s),
        resourceRow(S, u"12"_s, u"5"_s, u"VIDEO"_s, u""_s), // no file, stays
        resourceRow(S, u"11"_s, u"5"_s, u"IMAGE"_s, u"uploads/r1.jpg"_s),
        resourceRow(S, u"13"_s, u"5"_s, u"IMAGE"_s, u"   "_s),   // blank path: dropped
        resourceRow(S, u"14"_s, u"5"_s, u"SWF"_s, u""_s),        // dropped
        resourceRow(S, u"15"_s, u"6"_s, u"TEXT"_s, u""_s),       // parent is no page
        resourceRow(u"43"_s, u"16"_s, u"5"_s, u"TEXT"_s, u""_s), // another catalog
        resourceRow(S, u"17"_s, u"5"_s, u"TEXT"_s, u""_s, {}, {{u"TEXTO5"_s, u"THUMBNAIL"_s}}),
    });
    const Page *p = c->pagesMap().value(u"5"_s);
    // Resources keep the row order, so 12 stays ahead of 11.
    QCOMPARE(ids(p->resourcesArr()), (QStringList{u"12"_s, u"11"_s}));
    // Compares pointers: the lookup by id must return the very object in the list, not a copy.
    QCOMPARE(p->getResource(u"11"_s), p->resourcesArr().at(1));
    QCOMPARE(p->getResource(u"11"_s)->idScheduler(), S);
    QCOMPARE(p->getResource(u"11"_s)->fileName(), u"uploads/r1.jpg"_s);
    QCOMPARE(QUrl(p->getResource(u"11"_s)->pathContent()).toLocalFile(), productFile(u"uploads/r1.jpg"_s));
}

// A resource row whose parent id is another resource becomes its child, at any depth used here: 28
// sits in group 27, which sits in slider 7. Children pass the same filters as top-level resources,
// so the SWF without a file, the row of scheduler 43 and the PDFDOCUMENT row are missing.
void TestCatalogStructure::resourceChildren()
{
    auto c = catalog();
    c->buildStructure({
        pageRow(S, u"5"_s, u"1"_s),
        resourceRow(S, u"7"_s, u"5"_s, u"PAGE_SLI"_s, u""_s),
        resourceRow(S, u"23"_s, u"7"_s, u"IMAGE"_s, u"uploads/c3.jpg"_s, {}, {{u"TEXTO4"_s, u"3"_s}}),
        resourceRow(S, u"21"_s, u"7"_s, u"IMAGE"_s, u"uploads/c1.jpg"_s, {}, {{u"TEXTO4"_s, u"1"_s}}),
        resourceRow(S, u"20"_s, u"07"_s, u"IMAGE"_s, u"uploads/c0.jpg"_s), // "07" is not "7"
        resourceRow(S, u"24"_s, u"7"_s, u"SWF"_s, u""_s),                  // dropped slide
        resourceRow(u"43"_s, u"25"_s, u"7"_s, u"IMAGE"_s, u"uploads/x.jpg"_s),
        resourceRow(S, u"26"_s, u"7"_s, u"IMAGE"_s, u"uploads/t.jpg"_s, {}, {{u"TEXTO5"_s, u"PDFDOCUMENT"_s}}),
        resourceRow(S, u"27"_s, u"7"_s, u"PAGE_GRO"_s, u""_s),
        resourceRow(S, u"28"_s, u"27"_s, u"TEXT"_s, u""_s),
    });
    const Page *p = c->pagesMap().value(u"5"_s);
    QCOMPARE(ids(p->resourcesArr()), QStringList{u"7"_s}); // children are no top-level items
    const Resource *slider = p->resourcesArr().first();
    // Children are not sorted by TEXTO4: 23 has order 3 and still comes before 21 with order 1.
    // Code that needs the slide order has to use orden() itself.
    QCOMPARE(ids(slider->resourcesArr()), (QStringList{u"23"_s, u"21"_s, u"27"_s})); // document order
    QCOMPARE(slider->resourcesArr().at(1)->orden(), 1.0);
    QCOMPARE(slider->resourcesArr().at(2)->idScheduler(), S);
    QCOMPARE(ids(slider->resourcesArr().at(2)->resourcesArr()), QStringList{u"28"_s});
    QCOMPARE(slider->resourcesArr().at(0)->parent(), slider); // a resource owns its children
}

void TestCatalogStructure::childOfTextId()
{
    // the parent's id is matched as text, also when it is no number
    auto c = catalog();
    // The chain G1, g2, g3 also shows that nesting is not limited to container types, since g2 is
    // an IMAGE and still holds a child.
    c->buildStructure({
        pageRow(S, u"5"_s, u"1"_s),
        resourceRow(S, u"G1"_s, u"5"_s, u"PAGE_GAL"_s, u""_s),
        resourceRow(S, u"g2"_s, u"G1"_s, u"IMAGE"_s, u"uploads/g2.jpg"_s),
        resourceRow(S, u"g3"_s, u"g2"_s, u"TEXT"_s, u""_s),
    });
    const Page *p = c->pagesMap().value(u"5"_s);
    QCOMPARE(ids(p->resourcesArr()), QStringList{u"G1"_s});
    const Resource *gallery = p->resourcesArr().first();
    QCOMPARE(ids(gallery->resourcesArr()), QStringList{u"g2"_s});
    QCOMPARE(ids(gallery->resourcesArr().first()->resourcesArr()), QStringList{u"g3"_s});
}

void TestCatalogStructure::parentLoopEnds()
{
    // A -> B -> A: B names A as a child again
    auto c = catalog();
    // Building starts at the page and follows parent ids down: 5 leads to 41, then to 42, then to
    // the second row with id 41. Resource 43 hangs on itself and is not reachable from a page, so
    // it must not appear.
    c->buildStructure({
        pageRow(S, u"5"_s, u"1"_s), resourceRow(S, u"41"_s, u"5"_s, u"PAGE_GRO"_s, u""_s),
        resourceRow(S, u"42"_s, u"41"_s, u"PAGE_GRO"_s, u""_s), resourceRow(S, u"41"_s, u"42"_s, u"PAGE_GRO"_s, u""_s),
        resourceRow(S, u"43"_s, u"43"_s, u"PAGE_GRO"_s, u""_s), // its own parent, under no page
    });
    const Page *p = c->pagesMap().value(u"5"_s);
    QCOMPARE(ids(p->resourcesArr()), QStringList{u"41"_s});
    const Resource *b = p->resourcesArr().first()->resourcesArr().value(0);
    QVERIFY(b);
    QCOMPARE(b->idContent(), u"42"_s);
    QCOMPARE(ids(b->resourcesArr()), QStringList{u"41"_s});
    // The repeated 41 is kept as a leaf. Its children are not built, as 42 would come up again and
    // the descent would not end.
    QVERIFY(b->resourcesArr().first()->resourcesArr().isEmpty());
}

// A layer counts only when written exactly as a whole number from -2 to 2, so "+1", "01", " 1" and
// "1.0" all give "0", as does a missing value. With LAYOUT or GROUPS the two values stay in place;
// with another mode they are swapped, so POPUP with layer 2 and popUpLayer -1 gives capa -1 and
// capaPopUp 2. The mode is case sensitive, which is why "layout" swaps too.
void TestCatalogStructure::layerRule_data()
{
    QTest::addColumn<QString>("showMode");
    QTest::addColumn<QString>("layer");
    QTest::addColumn<QString>("popUpLayer");
    QTest::addColumn<QString>("capa");
    QTest::addColumn<QString>("capaPopUp");
    QTest::newRow("layout") << u"LAYOUT"_s << u"2"_s << u"-1"_s << u"2"_s << u"-1"_s;
    QTest::newRow("groups") << u"GROUPS"_s << u"-2"_s << u"1"_s << u"-2"_s << u"1"_s;
    QTest::newRow("popup reversed") << u"POPUP"_s << u"2"_s << u"-1"_s << u"-1"_s << u"2"_s;
    QTest::newRow("other mode reversed") << u"layout"_s << u"2"_s << u"-1"_s << u"-1"_s << u"2"_s;
    QTest::newRow("out of range") << u"LAYOUT"_s << u"3"_s << u"-3"_s << u"0"_s << u"0"_s;
    QTest::newRow("sign") << u"LAYOUT"_s << u"+1"_s << u"1"_s << u"0"_s << u"1"_s;
    QTest::newRow("leading zero") << u"LAYOUT"_s << u"01"_s << u"-0"_s << u"0"_s << u"0"_s;
    QTest::newRow("blank padded") << u"LAYOUT"_s << u" 1"_s << u"1.0"_s << u"0"_s << u"0"_s;
    QTest::newRow("missing") << u"POPUP"_s << QString() << QString() << u"0"_s << u"0"_s;
}

void TestCatalogStructure::layerRule()
{
    QFETCH(QString, showMode);
    QFETCH(QString, layer);
    QFETCH(QString, popUpLayer);
    QString settings = u"<s"_s;
    // A null text leaves the attribute out altogether, which is how the "missing" case differs
    // from an attribute that is present but empty.
    if (!layer.isNull())
        settings += u" layer=\""_s + layer + u"\""_s;
    if (!popUpLayer.isNull())
        settings += u" popUpLayer=\""_s + popUpLayer + u"\""_s;
    settings += u"/>"_s;
    // The row is loaded straight into a Resource, so its parent "P" does not have to exist as a
    // page.
    const RowDocument doc({resourceRow(S, u"R"_s, u"P"_s, u"TEXT"_s, u""_s, settings, {{u"TEXTO7"_s, showMode}})});
    Resource r;
    r.loadResourceInfo(doc.at(0));
    QTEST(r.capa(), "capa");
    QTEST(r.capaPopUp(), "capaPopUp");
}

// Settings may arrive escaped or as plain XML, and both forms must give the same values; the plus
// sign in "a+b" must not turn into a blank. An absent number is 0, while one that is present but
// not numeric is NaN.
void TestCatalogStructure::resourceSettings_data()
{
    QTest::addColumn<QString>("texto6"); // stored as is
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("w");
    QTest::addColumn<double>("transparent"); // NaN: not a number
    QTest::addColumn<QString>("buttonGroup");
    QTest::addColumn<QString>("tipoBoton");

    const QString plain = u"<s x=\"10\" width=\"20.5\" transparent=\"1\" buttonGroup=\"a+b\" tipoBoton=\"BOTON2\"/>"_s;
    QTest::newRow("encoded") << serverEscape(plain) << 10.0 << 20.5 << 1.0 << u"a+b"_s << u"BOTON2"_s;
    QTest::newRow("plain text") << plain << 10.0 << 20.5 << 1.0 << u"a+b"_s << u"BOTON2"_s;
    QTest::newRow("none") << u""_s << 0.0 << 0.0 << 0.0 << u""_s << u""_s;
    // Unescaped, this is an element that is never closed. The whole text is then discarded: x is
    // 0, not the 10 that could be read before the break.
    QTest::newRow("malformed") << u"%3Cs x%3D%2210%22"_s << 0.0 << 0.0 << 0.0 << u""_s << u""_s;
    QTest::newRow("transparent as a word")
        << serverEscape(u"<s transparent=\"true\"/>"_s) << 0.0 << 0.0 << std::nan("") << u""_s << u""_s;
}

void TestCatalogStructure::resourceSettings()
{
    QFETCH(QString, texto6);
    // The settings argument stays empty and TEXTO6 is given as an extra attribute, so the data row
    // alone decides how the text is encoded.
    const RowDocument doc({resourceRow(S, u"R"_s, u"5"_s, u"POPUP"_s, u""_s, {},
                                       {{u"TEXTO6"_s, texto6},
                                        {u"TEXTO8"_s, u"mail@example.com"_s},
                                        {u"TEXTO4"_s, u"4"_s},
                                        {u"TEXTO10"_s, serverEscape(u"<p k=\"v\"/>"_s)}})});
    Resource r;
    r.loadResourceInfo(doc.at(0));
    QTEST(r.x(), "x");
    QTEST(r.w(), "w");
    // None of the data rows sets y, so it has to be 0 even when other settings are present.
    QCOMPARE(r.y(), 0.0);
    QFETCH(double, transparent);
    if (std::isnan(transparent))
        QVERIFY(std::isnan(r.transparent()));
    else
        QCOMPARE(r.transparent(), transparent);
    QTEST(r.buttonGroup(), "buttonGroup");
    // Attributes of the settings element can also be looked up by name in bounds(), so tipoBoton
    // is checked there and not through a getter.
    QTEST(r.bounds().value(u"tipoBoton"_s), "tipoBoton");
    QCOMPARE(r.url_mail(), u"mail@example.com"_s);
    QCOMPARE(r.type(), u"POPUP"_s);
    QCOMPARE(r.orden(), 4.0);
    QCOMPARE(r.tiempoExposicion(), 5.0);
    QCOMPARE(r.jvtParams().value(u"k"_s), u"v"_s);
}

// A path that is absolute or climbs with ".." is treated as if no file were named, and a backslash
// counts as a separator too. What follows depends on the row: the page stays with empty paths, the
// IMAGE is dropped like one without a file, and the VIDEO stays without one.
void TestCatalogStructure::unsafeResourcePath()
{
    auto c = catalog();
    c->buildStructure({
        pageRow(S, u"5"_s, u"1"_s, {{u"PATHCONTENT"_s, u"/etc/passwd"_s}}),
        resourceRow(S, u"31"_s, u"5"_s, u"IMAGE"_s, u"uploads/../../x.jpg"_s), // dropped: no file
        resourceRow(S, u"32"_s, u"5"_s, u"VIDEO"_s, u"..\\x.mp4"_s),           // stays, without a file
    });
    const Page *p = c->pagesMap().value(u"5"_s);
    QVERIFY(p->pathContent().isEmpty());
    QVERIFY(p->fileName().isEmpty());
    QCOMPARE(ids(p->resourcesArr()), QStringList{u"32"_s});
    QVERIFY(p->resourcesArr().first()->fileName().isEmpty());
    QVERIFY(p->resourcesArr().first()->pathContent().isEmpty());
}

void TestCatalogStructure::readsStoredRowsByScheduler()
{
    StoredCatalogs stored;
    // the server's catalog id (9) differs from the scheduler id (42) that keys the rows
    stored.add(S, u"9"_s, U,
               {pageRow(S, u"1"_s, u"2"_s), pageRow(S, u"2"_s, u"1"_s),
                resourceRow(S, u"11"_s, u"1"_s, u"TEXT"_s, u""_s), pdfRow(u"doc.pdf"_s)});
    stored.add(u"43"_s, u"10"_s, u"U8"_s, {pageRow(u"43"_s, u"3"_s, u"1"_s)});

    auto c = catalog();
    QVERIFY(c->loadCatalogStructure());
    QCOMPARE(ids(c->pagesArr()), (QStringList{u"2"_s, u"1"_s}));
    QCOMPARE(ids(c->pagesMap().value(u"1"_s)->resourcesArr()), QStringList{u"11"_s});
    QCOMPARE(c->nativePathPdfDocument(), productFile(u"uploads/doc.pdf"_s));
}

void TestCatalogStructure::failedReadIsReported()
{
    auto c = catalog();
    c->buildStructure({pageRow(S, u"1"_s, u"1"_s)});
    // A value other than 0 makes it visible whether the failed load touched the shared total.
    Public::pageTotal = 5;
    // no tables yet: the select fails
    QVERIFY(!c->loadCatalogStructure());
    QCOMPARE(ids(c->pagesArr()), QStringList{u"1"_s}); // left as it was
    QCOMPARE(Public::pageTotal.get(), 5.0);

    // an empty catalog is a successful build without pages
    StoredCatalogs stored;
    stored.add(S, u"9"_s, U, {});
    // The same catalog object now succeeds: the old page is cleared and the total drops from 5 to
    // 0.
    QVERIFY(c->loadCatalogStructure());
    QVERIFY(c->pagesArr().isEmpty());
    QCOMPARE(Public::pageTotal.get(), 0.0);
}

void TestCatalogStructure::subCatalogGuard()
{
    // 9 holds sub-catalogs 10 and itself; 10 holds 9 and itself again
    StoredCatalogs stored;
    // TEXTO8 of a SUBCAT row names the catalog it opens, so these rows form both a two-step loop
    // and loops of one. Loading has to come to an end and still keep both SUBCAT resources on the
    // page.
    stored.add(S, u"9"_s, U,
               {pageRow(S, u"1"_s, u"1"_s),
                resourceRow(S, u"11"_s, u"1"_s, u"SUBCAT"_s, u""_s, {}, {{u"TEXTO8"_s, u"10"_s}}),
                resourceRow(S, u"12"_s, u"1"_s, u"SUBCAT"_s, u""_s, {}, {{u"TEXTO8"_s, u"9"_s}})});
    stored.add(u"43"_s, u"10"_s, u"U8"_s,
               {pageRow(u"43"_s, u"3"_s, u"1"_s), pageRow(u"43"_s, u"4"_s, u"2"_s),
                resourceRow(u"43"_s, u"31"_s, u"3"_s, u"SUBCAT"_s, u""_s, {}, {{u"TEXTO8"_s, u"9"_s}}),
                resourceRow(u"43"_s, u"32"_s, u"3"_s, u"SUBCAT"_s, u""_s, {}, {{u"TEXTO8"_s, u"10"_s}})});

    auto c = catalog();
    QVERIFY(c->loadCatalogStructure());
    QCOMPARE(ids(c->pagesArr()), QStringList{u"1"_s});
    QCOMPARE(ids(c->pagesArr().first()->resourcesArr()), (QStringList{u"11"_s, u"12"_s}));
    QCOMPARE(Public::pageTotal.get(), 1.0); // the sub-catalog's two pages leave it alone

    // a sub-catalog built on its own finds its scheduler id and header in the index
    Catalog sub;
    sub.setIdCatalogo(u"10"_s);
    // Passing true loads it as a sub-catalog: only the catalog id is known, and the rest is filled
    // in through the index entry written by add(). The global page total must stay at 1, the main
    // catalog's count, although two pages are built here.
    QVERIFY(sub.loadCatalogStructure(true));
    QCOMPARE(sub.idScheduler(), u"43"_s);
    QCOMPARE(sub.idUnivoco(), u"U8"_s);
    QCOMPARE(sub.firmaCatalogo(), u"0"_s);
    QCOMPARE(sub.nombre(), u"Catalog 10"_s);
    QCOMPARE(ids(sub.pagesArr()), (QStringList{u"3"_s, u"4"_s}));
    QCOMPARE(Public::pageTotal.get(), 1.0);

    // one that the index does not know builds empty
    Catalog unknown;
    unknown.setIdCatalogo(u"77"_s);
    // An id missing from the index is not an error: the call returns true with no pages, unlike
    // the failed select in failedReadIsReported().
    QVERIFY(unknown.loadCatalogStructure(true));
    QVERIFY(unknown.pagesArr().isEmpty());
}

QTEST_GUILESS_MAIN(TestCatalogStructure)
#include "tst_catalogstructure.moc"
