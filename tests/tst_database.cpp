/*
 * Checks DataBaseHelper, the SQLite store of catalogs and their content rows per account, through
 * the signals it answers with and through the rows left in the file. A test case drives the helper
 * through call(), which counts the result, queryResult and error signals sent before the operation
 * returns. The stored state is then read over separate SqliteConnection objects (dump, rawValue,
 * ContentRows), so what they see is what the helper committed. The database lives under a
 * documents folder that init() sets up afresh through PlayerState for each test row, and open(),
 * seed() and storeOneRow() build the starting data on top of it.
 */
#include "com/databases/sqlite/DataBaseHelper.h"
#include "platform/Folders.h"
#include "support/PlayerState.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <thread>

namespace {

// What one call dispatched before it returned.
struct Answer {
    // The three counters are kept apart so that a call which answers twice, or with two kinds of
    // signal, can be told from one that answers once.
    int results = 0;
    int queries = 0;
    int errors = 0;
    // Holds the rows of the latest queryResult. It stays empty when the call answered result or
    // error, so an empty list means "no rows found" only together with onlyQuery().
    SqlRows rows;

    // The three checks demand exactly one signal of one kind and none of the others. A write that
    // sent both result and error would fail onlyResult() and onlyError() alike.
    bool onlyResult() const { return results == 1 && queries == 0 && errors == 0; }
    bool onlyQuery() const { return results == 0 && queries == 1 && errors == 0; }
    bool onlyError() const { return results == 0 && queries == 0 && errors == 1; }
};

// Runs one operation and gathers its answer. The connections have a local QObject as context, so
// they end when it is destroyed on return and the same helper can be passed in again without being
// counted twice. No event loop runs here, so an answer sent later would not be seen and the
// counters would stay at 0.
Answer call(DataBaseHelper &db, const std::function<void()> &operation)
{
    // Declared before the context object, and therefore destroyed after it: the handlers that hold
    // a reference to this variable are gone before it is.
    Answer a;
    QObject scope;
    QObject::connect(&db, &DataBaseHelper::result, &scope, [&a](const SQLEvent &e) {
        // A failing QCOMPARE returns from the handler alone. The counter is then not raised, so
        // the caller's only...() check fails as well.
        QCOMPARE(e.type(), SQLEvent::RESULT);
        ++a.results;
    });
    QObject::connect(&db, &DataBaseHelper::queryResult, &scope, [&a](const SQLQueryEvent &e) {
        QCOMPARE(e.type(), SQLQueryEvent::QUERY_RESULT);
        ++a.queries;
        a.rows = e.queryResults;
    });
    QObject::connect(&db, &DataBaseHelper::error, &scope, [&a](const SQLErrorEvent &e) {
        QCOMPARE(e.type(), SQLErrorEvent::ERROR);
        ++a.errors;
    });
    operation();
    return a;
}

// Builds a ROW text that names its owner, for example <row IDSCHEDULER="10" WHO="alice@S1"
// TAG="index"/>. The isolation test reads WHO when a select returns no account columns. The
// three-argument arg() fills the places in one pass, so a percent sign inside a value is not taken
// for a place marker.
QString rowXml(const QString &account, const QString &idScheduler, const QString &tag)
{
    return QStringLiteral("<row IDSCHEDULER=\"%1\" WHO=\"%2\" TAG=\"%3\"/>").arg(idScheduler, account, tag);
}

// Makes a content row with enough fields set to be stored. The unique id is derived from the
// catalog, so "10" gives "U10" and two rows of one catalog share it. Fields not assigned here keep
// the defaults of RowItem, which lifecycle relies on when it looks for a NULL column.
RowItem content(const QString &idScheduler, const QString &fileName, bool descargado, const QString &row,
                const QString &nombre = QStringLiteral("item"))
{
    RowItem item;
    item.idscheduler = idScheduler;
    item.idunivoco = QStringLiteral("U") + idScheduler;
    item.filename = fileName;
    item.descargado = descargado;
    item.row = row;
    item.nombre = nombre;
    item.pub_fechaini = QStringLiteral("2009-01-01");
    item.pub_horafin = 86399000;
    return item;
}

// Makes an index row whose ids differ from one another: scheduler "10" gives unique id "U10" and
// catalog id "710". A value written to the wrong column would therefore show up in the comparisons
// of lifecycle.
IndexItem catalog(const QString &idScheduler, const QString &firma, const QString &row)
{
    IndexItem item;
    item.idscheduler = idScheduler;
    item.idunivoco = QStringLiteral("U") + idScheduler;
    item.catalogid = QStringLiteral("7") + idScheduler;
    item.firmacatalogo = firma;
    item.row = row;
    return item;
}

// Raw rows of a table for one account, every column, by row id. The
// account columns are compared with IS so that rows without them match "".
QList<QVariantList> dump(const QString &table, const QString &user, const QString &server)
{
    // A connection of its own, so that uncommitted changes of the helper under test stay invisible
    // here.
    SqliteConnection raw;
    if (!raw.open(DataBaseHelper::databasePath()))
        return {};
    // A null user, QString(), selects the whole table without naming the account columns. That
    // form is needed for old tables that lack those columns, and it also serves to compare the
    // rows of all accounts at once. An empty but non-null text still takes the filtered form.
    const bool legacy = user.isNull();
    SqliteStatement st = raw.prepare(
        legacy ? QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table)
               : QStringLiteral("SELECT * FROM %1 WHERE USERNAME IS :U AND SERVERNAME IS :S ORDER BY id").arg(table));
    st.bindText(":U", user);
    st.bindText(":S", server);
    QList<QVariantList> rows;
    // Columns are read by position, so the lists follow the column order of the table. A column
    // added by an upgrade comes last in each list, which the upgrade tests use to strip it off
    // again.
    while (st.step() == SqliteStatement::Step::Row) {
        QVariantList row;
        for (int c = 0; c < st.columnCount(); ++c)
            row << st.columnValue(c);
        rows << row;
    }
    return rows;
}

// Changes the file behind the helper's back, for states its own methods would not produce. The
// text may hold several statements, as in legacyUpgrade. False means that the file did not open or
// that the SQL failed.
bool rawExec(const QString &sql)
{
    SqliteConnection raw;
    return raw.open(DataBaseHelper::databasePath()) && raw.exec(sql);
}

// Returns the first column of the first row. An invalid QVariant comes back when there is no row
// or the file does not open, and activation uses exactly that to express "the row is gone".
QVariant rawValue(const QString &sql)
{
    SqliteConnection raw;
    if (!raw.open(DataBaseHelper::databasePath()))
        return {};
    SqliteStatement st = raw.prepare(sql);
    return st.step() == SqliteStatement::Step::Row ? st.columnValue(0) : QVariant();
}

// NOMBRE of a catalog's content rows, shown or hidden, in the order stored.
struct ContentRows {
    // Filters by catalog and flag but not by account, so it fits tests that store rows for a
    // single account. The order by id makes the list comparable with the order of storing.
    static QStringList names(int idScheduler, bool showing)
    {
        SqliteConnection raw;
        if (!raw.open(DataBaseHelper::databasePath()))
            return {};
        SqliteStatement st = raw.prepare(QStringLiteral("SELECT NOMBRE FROM tbl_qor_contents WHERE IDSCHEDULER = :I "
                                                        "AND SHOWING = :S ORDER BY id"));
        st.bindInt(":I", idScheduler);
        st.bindFlag(":S", showing);
        QStringList names;
        while (st.step() == SqliteStatement::Step::Row)
            names << st.columnValue(0).toString();
        return names;
    }
};

// Reduces a select's answer to its ROW texts so that content and order can be compared in one
// step.
QStringList rowTexts(const SqlRows &rows)
{
    QStringList texts;
    for (const SqlRow &r : rows)
        texts << r.value(QStringLiteral("ROW")).toString();
    return texts;
}

} // namespace

// Qt Test runs the private slots in the order declared and calls a slot once per row of its _data
// partner, or once if it has none. init() and cleanup() surround each of those runs, so no run
// sees the database of another.
class TestDataBase : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void schema_data();
    void schema();
    void lifecycle();
    void isolation_data();
    void isolation();
    void purgeRule_data();
    void purgeRule();
    void activation_data();
    void activation();
    void legacyUpgrade();
    void generationUpgrade();
    void generations_data();
    void generations();
    void busyWrite_data();
    void busyWrite();
    void signatureRules_data();
    void signatureRules();
    void textIdMatchesNumber_data();
    void textIdMatchesNumber();
    void failedWriteLeavesNothing_data();
    void failedWriteLeavesNothing();
    void selectContenidoCatalogo();
    void unusableConnection_data();
    void unusableConnection();
    void damagedFileIsSetAside_data();
    void damagedFileIsSetAside();
    void lockedFileIsNotSetAside();

private:
    // A helper for "user@server", with its tables created.
    std::unique_ptr<DataBaseHelper> open(const QString &account);
    // Two catalogs for the account: 10 with one shown and one hidden row,
    // 11 with one hidden row; both use the file "shared.jpg".
    void seed(const QString &account);
    // The only content row of the file, stored by account with the flags given.
    void storeOneRow(const QString &account, const QString &idScheduler, bool descargado, bool showing);

    // Owns the folders in which the database file is placed. It is replaced before each run;
    // unusableConnection also uses it to find and remove the directory.
    std::unique_ptr<PlayerState> m_folders;
};

// Splits "alice@S1" into user "alice" and label "S1"; without an "@" the label would be empty. A
// failed set-up gives a warning and the helper is still returned, because QVERIFY leaves its
// function with a plain return and cannot be used in one that returns a value. The failure then
// surfaces at the caller's next check.
std::unique_ptr<DataBaseHelper> TestDataBase::open(const QString &account)
{
    const QStringList parts = account.split(QLatin1Char('@'));
    auto db = std::make_unique<DataBaseHelper>(parts.value(0), parts.value(1));
    const Answer a = call(*db, [&] { db->initDataBase(); });
    if (!a.onlyResult())
        qWarning() << "initDataBase did not answer result for" << account;
    return db;
}

// Leaves two index rows and three content rows for the account. Every content row is stored as not
// downloaded, so the tests that mark a file or purge a catalog have something to change.
void TestDataBase::seed(const QString &account)
{
    auto db = open(account);
    const Answer index = call(*db, [&] {
        db->insertarNuevosCatalogosIndice({catalog(QStringLiteral("10"), QStringLiteral("1"),
                                                   rowXml(account, QStringLiteral("10"), QStringLiteral("index"))),
                                           catalog(QStringLiteral("11"), QStringLiteral("1"),
                                                   rowXml(account, QStringLiteral("11"), QStringLiteral("index")))});
    });
    // The first content row has to be stored before the activation, since the activation is what
    // turns it from hidden to shown.
    const Answer shown = call(*db, [&] {
        db->insertarContenidos({content(QStringLiteral("10"), QStringLiteral("shared.jpg"), false,
                                        rowXml(account, QStringLiteral("10"), QStringLiteral("shown")))});
    });
    const Answer active = call(*db, [&] { db->activarContenidosDescargadosCatalogo(QStringLiteral("10")); });
    // Stored after the activation, so these two rows stay hidden. Swapping the two steps would
    // leave catalog 10 without a hidden row and change the counts that isolation expects.
    const Answer hidden = call(*db, [&] {
        db->insertarContenidos({content(QStringLiteral("10"), QStringLiteral("new.jpg"), false,
                                        rowXml(account, QStringLiteral("10"), QStringLiteral("hidden"))),
                                content(QStringLiteral("11"), QStringLiteral("shared.jpg"), false,
                                        rowXml(account, QStringLiteral("11"), QStringLiteral("hidden")))});
    });
    // A failure here returns from seed() alone and the calling test runs on, but Qt Test has
    // already recorded it as failed.
    QVERIFY(index.onlyResult() && shown.onlyResult() && active.onlyResult() && hidden.onlyResult());
}

// Prepares a table with a single row whose two flags are free to choose, including pairs that the
// normal store and activate sequence would not leave behind.
void TestDataBase::storeOneRow(const QString &account, const QString &idScheduler, bool descargado, bool showing)
{
    auto owner = open(account);
    QVERIFY(call(*owner, [&] {
                owner->insertarContenidos({content(idScheduler, "f.jpg", descargado, "<row/>")});
            }).onlyResult());
    // The flag is set directly in the file, because a stored row starts out hidden. The update has
    // no WHERE and relies on this being the sole row in the table.
    QVERIFY(rawExec(QStringLiteral("UPDATE tbl_qor_contents SET SHOWING = %1").arg(showing ? 1 : 0)));
}

// The directory must exist before a helper opens the file: unusableConnection removes it for the
// very purpose of making the opening fail.
void TestDataBase::init()
{
    m_folders = std::make_unique<PlayerState>();
    QVERIFY(QDir(m_folders->folders().documents()).mkpath(QStringLiteral("Qorvane")));
}

// Drops the folders after each run, so the next init() does not start while the old PlayerState is
// still alive.
void TestDataBase::cleanup() { m_folders.reset(); }

// Lists the name and declared type of the columns in table order. The order is part of the check,
// because dump() reads by position and generationUpgrade expects GENERACION to be the last column.
void TestDataBase::schema_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::newRow("contents") << "tbl_qor_contents"
                              << QStringList{"id INTEGER",
                                             "USERNAME TEXT",
                                             "SERVERNAME TEXT",
                                             "IDUNIVOCO TEXT",
                                             "IDSCHEDULER NUMBER",
                                             "SHOWING BOOLEAN",
                                             "PUB_FECHAINI TEXT",
                                             "PUB_FECHAFIN TEXT",
                                             "PUB_HORAINI NUMBER",
                                             "PUB_HORAFIN NUMBER",
                                             "PUB_HORAINI1 NUMBER",
                                             "PUB_HORAFIN1 NUMBER",
                                             "PUB_DAYSOFTHEWEEK TEXT",
                                             "PUB_REPEAT TEXT",
                                             "PUB_TIEMPOREPETICION NUMBER",
                                             "PUB_TRCOMERCIAL NUMBER",
                                             "HORAINI NUMBER",
                                             "HORAFIN NUMBER",
                                             "FILENAME TEXT",
                                             "DESCARGADO BOOLEAN",
                                             "ESVENTANA BOOLEAN",
                                             "ACTUALIZADO TEXT",
                                             "NOMBRE TEXT",
                                             "APP TEXT",
                                             "TIEMPO_EXPOSICION TEXT",
                                             "ROW XML",
                                             "GENERACION TEXT"};
    QTest::newRow("index") << "tbl_qor_catalogIndex" << QStringList{"id INTEGER",           "USERNAME TEXT",
                                                                    "SERVERNAME TEXT",      "IDSCHEDULER NUMBER",
                                                                    "IDUNIVOCO TEXT",       "CATALOGID NUMBER",
                                                                    "FIRMA NUMBER",         "ROW XML",
                                                                    "SINCRONIZADO BOOLEAN", "ACTUALIZACIONES BOOLEAN",
                                                                    "FAVORITO BOOLEAN",     "OCULTO BOOLEAN",
                                                                    "RATING NUMBER"};
    QTest::newRow("requests") << "tbl_qzm_solicitudes"
                              << QStringList{"IDSOLICITUDCLIENTE INTEGER", "NOMBRE TEXT",      "ESTADO TEXT",
                                             "COMENTARIOS TEXT",           "IDCOMPANY NUMBER", "PATHFIRMACLIENTE TEXT",
                                             "PATHFIRMASERVER TEXT",       "SERVERNAME TEXT",  "USERNAME TEXT"};
    QTest::newRow("request details") << "tbl_qzm_solicituddetalle"
                                     << QStringList{"IDDETALLE INTEGER", "IDSOLICITUDCLIENTE INTEGER",
                                                    "IDCOMPONENT NUMBER", "VALUE BOOLEAN"};
    QTest::newRow("request documents") << "tbl_qzm_solicituddocumento"
                                       << QStringList{"IDSOLICITUDDOCUMENTO INTEGER", "IDSOLICITUDCLIENTE INTEGER",
                                                      "IDCOMPONENT INTEGER",          "NOMBRE TEXT",
                                                      "PATHCONTENTCLIENTE TEXT",      "PATHCONTENTCSERVER TEXT"};
}

void TestDataBase::schema()
{
    QFETCH(QString, table);
    QFETCH(QStringList, columns);

    // The file is already set up and filled when the helper below runs the set-up again. That lets
    // the comparison catch a set-up that recreates tables or loses rows.
    seed(QStringLiteral("alice@S1"));
    const auto before = dump(QStringLiteral("tbl_qor_contents"), QStringLiteral("alice"), QStringLiteral("S1"));

    // A second run on a current file answers result and changes nothing.
    auto db = std::make_unique<DataBaseHelper>(QStringLiteral("alice"), QStringLiteral("S1"));
    QVERIFY(call(*db, [&] { db->initDataBase(); }).onlyResult());
    QCOMPARE(dump(QStringLiteral("tbl_qor_contents"), QStringLiteral("alice"), QStringLiteral("S1")), before);

    SqliteConnection raw;
    QVERIFY(raw.open(DataBaseHelper::databasePath()));
    SqliteStatement st = raw.prepare(QStringLiteral("SELECT name, type FROM pragma_table_info('%1')").arg(table));
    QStringList found;
    while (st.step() == SqliteStatement::Step::Row)
        found << st.columnValue(0).toString() + QLatin1Char(' ') + st.columnValue(1).toString();
    QCOMPARE(found, columns);
}

// The life of a catalog's content: store hidden, mark downloaded, show,
// read, drop. Each step is started from the handler of the previous one.
void TestDataBase::lifecycle()
{
    const QString account = QStringLiteral("alice@S1");
    auto db = open(account);
    // An empty index is a normal answer: one queryResult without rows, not an error.
    QVERIFY(call(*db, [&] { db->selectCatalogosIndice(); }).onlyQuery());

    const QString index = rowXml(account, "10", "index");
    const QString page = rowXml(account, "10", "page");
    const QString cover = rowXml(account, "10", "cover");
    // Stored as not downloaded, so that the later mark by file name makes a visible difference.
    // The cover is stored as downloaded and differs in ESVENTANA as well.
    RowItem pageItem = content("10", "page.jpg", false, page);
    pageItem.esventana = false;
    pageItem.pub_horaini1 = 42;
    RowItem coverItem = content("10", "cover.jpg", true, cover);
    coverItem.esventana = true;

    // Records the kind of each answer in the order received and doubles as the step counter for
    // the handler below.
    QStringList chain;
    SqlRows shown;
    QObject scope;
    // The length of the chain after appending picks the next step. Length 1 means the index row is
    // in, so the contents are stored; 2 marks the page; 3 activates; 4 selects, whose answer
    // arrives as "query". Each step runs inside the signal of the one before, so the helper must
    // have finished its transaction before it emits. After an error nothing is started and the
    // chain ends short.
    connect(db.get(), &DataBaseHelper::result, &scope, [&] {
        chain << QStringLiteral("result");
        if (chain.size() == 1)
            db->insertarContenidos({pageItem, coverItem});
        else if (chain.size() == 2)
            db->actualizarContenidoDescargado(QStringLiteral("page.jpg"));
        else if (chain.size() == 3)
            db->activarContenidosDescargadosCatalogo(QStringLiteral("10"));
        else if (chain.size() == 4)
            db->selectContenidoCatalogo(QStringLiteral("10"));
    });
    connect(db.get(), &DataBaseHelper::queryResult, &scope, [&](const SQLQueryEvent &e) {
        chain << QStringLiteral("query");
        shown = e.queryResults;
    });
    connect(db.get(), &DataBaseHelper::error, &scope, [&] { chain << QStringLiteral("error"); });
    // Starts the chain. The remaining steps are nested inside this call, so the whole sequence is
    // over when it returns.
    db->insertarNuevosCatalogosIndice({catalog("10", "5", index)});
    // Cuts the step handlers off, so that the answers to the calls below are not appended to the
    // chain.
    db->disconnect(&scope);

    QCOMPARE(chain, (QStringList{"result", "result", "result", "result", "query"}));
    // The page comes before the cover because it was stored first, and the index row closes the
    // list.
    QCOMPARE(rowTexts(shown), (QStringList{page, cover, index}));

    Answer a = call(*db, [&] { db->selectSingleCatalogosIndice(QStringLiteral("10")); });
    QVERIFY(a.onlyQuery());
    QCOMPARE(a.rows.size(), 1);
    const SqlRow idx = a.rows.first();
    // Activation is what set SINCRONIZADO and left ACTUALIZACIONES clear. The checks after these
    // two cover the values a newly inserted index row gets without being given them.
    QCOMPARE(idx.value("SINCRONIZADO"), QVariant(true));
    QCOMPARE(idx.value("ACTUALIZACIONES"), QVariant(false));
    QCOMPARE(idx.value("FAVORITO"), QVariant(false));
    QCOMPARE(idx.value("OCULTO"), QVariant(false));
    QCOMPARE(idx.value("RATING"), QVariant(qint64(0)));
    QCOMPARE(idx.value("IDSCHEDULER"), QVariant(qint64(10)));
    // The text "710" comes back as a number: a column declared NUMBER has numeric affinity in
    // SQLite, which converts text that looks like a number.
    QCOMPARE(idx.value("CATALOGID"), QVariant(qint64(710)));
    QCOMPARE(idx.value("IDUNIVOCO"), QVariant(QStringLiteral("U10")));
    QCOMPARE(idx.value("USERNAME"), QVariant(QStringLiteral("alice")));

    // Every field of the row item lands in its column; DESCARGADO follows the mark.
    const auto rows = dump(QStringLiteral("tbl_qor_contents"), QStringLiteral("alice"), QStringLiteral("S1"));
    QCOMPARE(rows.size(), 2);
    const QVariant pageShown = rawValue("SELECT SHOWING FROM tbl_qor_contents WHERE FILENAME = 'page.jpg'");
    QCOMPARE(pageShown, QVariant(qint64(1)));
    QCOMPARE(rawValue("SELECT DESCARGADO FROM tbl_qor_contents WHERE FILENAME = 'page.jpg'"), QVariant(qint64(1)));
    QCOMPARE(rawValue("SELECT ESVENTANA FROM tbl_qor_contents WHERE FILENAME = 'cover.jpg'"), QVariant(qint64(1)));
    QCOMPARE(rawValue("SELECT PUB_HORAINI1 FROM tbl_qor_contents WHERE FILENAME = 'page.jpg'"), QVariant(qint64(42)));
    QCOMPARE(rawValue("SELECT PUB_HORAFIN FROM tbl_qor_contents WHERE FILENAME = 'page.jpg'"),
             QVariant(qint64(86399000)));
    QCOMPARE(rawValue("SELECT PUB_FECHAINI FROM tbl_qor_contents WHERE FILENAME = 'page.jpg'"),
             QVariant(QStringLiteral("2009-01-01")));
    // content() does not set this field, and an unset text has to reach the column as NULL.
    QVERIFY(rawValue("SELECT PUB_REPEAT FROM tbl_qor_contents WHERE FILENAME = 'page.jpg'").isNull());

    // Deactivating deletes the catalog's content rows but keeps its index row, with both sync
    // flags cleared. The select below would return no first row if the index row went too.
    QVERIFY(call(*db, [&] { db->desactivarCatalogo(QStringLiteral("10")); }).onlyResult());
    QVERIFY(dump(QStringLiteral("tbl_qor_contents"), QStringLiteral("alice"), QStringLiteral("S1")).isEmpty());
    a = call(*db, [&] { db->selectSingleCatalogosIndice(QStringLiteral("10")); });
    QCOMPARE(a.rows.first().value("SINCRONIZADO"), QVariant(false));
    QCOMPARE(a.rows.first().value("ACTUALIZACIONES"), QVariant(false));

    // Empty lists commit an empty transaction.
    IndexItemList none;
    // The first two lists are named variables because the method has overloads for index items and
    // row items, and the declared type picks one.
    QVERIFY(call(*db, [&] { db->actualizarIndiceCatalogos(none, none, {}); }).onlyResult());
}

void TestDataBase::isolation_data()
{
    QTest::addColumn<QString>("operation");
    // The names are also the keys of the operation map in isolation(). A name missing there makes
    // at() throw, so both lists must be changed together.
    for (const char *op :
         {"eliminarIndiceCatalogos", "insertarNuevosCatalogosIndice", "actualizarIndiceCatalogos", "insertarContenidos",
          "eliminarContenidoBasura", "actualizarContenidoDescargado", "activarContenidosDescargadosCatalogo",
          "desactivarCatalogo", "selectCatalogosIndice", "selectSingleCatalogosIndice", "selectContenidoCatalogo"})
        QTest::newRow(op) << QString::fromLatin1(op);
}

// Two accounts on one label and one account on two labels hold the same
// catalogs; whatever alice@S1 does, the other two keep their rows.
void TestDataBase::isolation()
{
    QFETCH(QString, operation);
    // The accounts are chosen so that bob@S1 differs from alice@S1 in the user alone and alice@S2
    // in the label alone. A statement that forgets one of the two conditions touches one of them.
    const QStringList accounts{"alice@S1", "bob@S1", "alice@S2"};
    for (const QString &account : accounts)
        seed(account);

    // Joins index and content rows into one list, so a single comparison covers both tables.
    auto rowsOf = [](const QString &account) {
        const QStringList p = account.split('@');
        return dump("tbl_qor_catalogIndex", p[0], p[1]) + dump("tbl_qor_contents", p[0], p[1]);
    };
    QMap<QString, QList<QVariantList>> before;
    for (const QString &account : accounts)
        before[account] = rowsOf(account);

    auto db = open(QStringLiteral("alice@S1"));
    // Catalog 12 is new to the account, while 11 exists and gets another signature and ROW text.
    // Together with the removal of 10 this exercises all three parts of actualizarIndiceCatalogos
    // in one call.
    IndexItemList insertions{catalog("12", "1", rowXml("alice@S1", "12", "index"))};
    IndexItemList updates{catalog("11", "2", rowXml("alice@S1", "11", "changed"))};
    // The map holds an entry per operation, but building it runs none of them. The lambdas refer
    // to the helper and the lists above, which outlive the map.
    const std::map<QString, std::function<void()>> operations{
        {"eliminarIndiceCatalogos", [&] { db->eliminarIndiceCatalogos(); }},
        {"insertarNuevosCatalogosIndice", [&] { db->insertarNuevosCatalogosIndice(insertions); }},
        {"actualizarIndiceCatalogos",
         [&] { db->actualizarIndiceCatalogos(insertions, updates, {catalog("10", "", "")}); }},
        {"insertarContenidos", [&] { db->insertarContenidos({content("10", "x.jpg", false, "<row/>")}); }},
        {"eliminarContenidoBasura", [&] { db->eliminarContenidoBasura("10"); }},
        {"actualizarContenidoDescargado", [&] { db->actualizarContenidoDescargado("shared.jpg"); }},
        {"activarContenidosDescargadosCatalogo", [&] { db->activarContenidosDescargadosCatalogo("10"); }},
        {"desactivarCatalogo", [&] { db->desactivarCatalogo("10"); }},
        {"selectCatalogosIndice", [&] { db->selectCatalogosIndice(); }},
        {"selectSingleCatalogosIndice", [&] { db->selectSingleCatalogosIndice("10"); }},
        {"selectContenidoCatalogo", [&] { db->selectContenidoCatalogo("10"); }},
    };
    const Answer a = call(*db, operations.at(operation));
    const bool isSelect = operation.startsWith(QLatin1String("select"));
    QVERIFY(isSelect ? a.onlyQuery() : a.onlyResult());

    QCOMPARE(rowsOf("bob@S1"), before["bob@S1"]);
    QCOMPARE(rowsOf("alice@S2"), before["alice@S2"]);
    if (!isSelect) {
        // The account's own rows must change. Without this check a statement whose filter matches
        // nothing would pass as well isolated.
        QVERIFY(rowsOf("alice@S1") != before["alice@S1"]);
        // The mark goes by file name and not by catalog. "shared.jpg" occurs as the shown row of
        // catalog 10 and the hidden row of 11, so both of alice's rows on S1 are expected to be
        // marked.
        if (operation == "actualizarContenidoDescargado") // one file name in two catalogs
            QCOMPARE(rawValue("SELECT COUNT(*) FROM tbl_qor_contents WHERE USERNAME = 'alice' AND SERVERNAME = 'S1'"
                              " AND FILENAME = 'shared.jpg' AND DESCARGADO = 1")
                         .toInt(),
                     2);
        return;
    }
    QVERIFY(!a.rows.isEmpty());
    for (const SqlRow &row : a.rows) {
        // Index rows may carry the account columns and can be checked directly.
        // selectContenidoCatalogo returns the ROW text alone, so there the owner is read from the
        // WHO attribute that rowXml() wrote.
        if (row.contains("USERNAME")) {
            QCOMPARE(row.value("USERNAME").toString(), QStringLiteral("alice"));
            QCOMPARE(row.value("SERVERNAME").toString(), QStringLiteral("S1"));
        } else {
            QVERIFY2(row.value("ROW").toString().contains("WHO=\"alice@S1\""), qPrintable(row.value("ROW").toString()));
        }
    }
    // The index select finds catalogs 10 and 11. The content select finds the one shown row of
    // catalog 10 plus its index row, which also makes 2. The single select finds 1.
    const int expected = operation == "selectCatalogosIndice" ? 2 : operation == "selectContenidoCatalogo" ? 2 : 1;
    QCOMPARE(a.rows.size(), expected);
}

// The columns describe the one stored row; the purge itself is fixed to catalog 10 of alice@S1.
// Inside that scope a row survives only when both flags are true, and outside it the flags do not
// matter, which the last four rows show with flags that would otherwise mean deletion.
void TestDataBase::purgeRule_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("idScheduler");
    QTest::addColumn<bool>("descargado");
    QTest::addColumn<bool>("showing");
    QTest::addColumn<bool>("survives");
    QTest::newRow("shown and downloaded") << "alice@S1"
                                          << "10" << true << true << true;
    QTest::newRow("shown, file missing") << "alice@S1"
                                         << "10" << false << true << false;
    QTest::newRow("hidden, downloaded") << "alice@S1"
                                        << "10" << true << false << false;
    QTest::newRow("hidden, file missing") << "alice@S1"
                                          << "10" << false << false << false;
    QTest::newRow("other catalog, hidden") << "alice@S1"
                                           << "11" << false << false << true;
    QTest::newRow("other account, hidden") << "bob@S1"
                                           << "10" << true << false << true;
    QTest::newRow("other account, file missing") << "bob@S1"
                                                 << "10" << false << true << true;
    QTest::newRow("other label, hidden") << "alice@S2"
                                         << "10" << false << false << true;
}

// The purge deletes a row of the catalog when either flag is false, and
// only rows of the catalog and the account.
void TestDataBase::purgeRule()
{
    QFETCH(QString, account);
    QFETCH(QString, idScheduler);
    QFETCH(bool, descargado);
    QFETCH(bool, showing);
    QFETCH(bool, survives);

    storeOneRow(account, idScheduler, descargado, showing);
    // A failed QVERIFY in the helper method returns from that method alone, so the test has to ask
    // before it goes on with a table that was not prepared.
    if (QTest::currentTestFailed())
        return;

    auto db = open(QStringLiteral("alice@S1"));
    QVERIFY(call(*db, [&] { db->eliminarContenidoBasura("10"); }).onlyResult());
    // Counting the whole table is enough because storeOneRow() left exactly one row in it.
    QCOMPARE(rawValue("SELECT COUNT(*) FROM tbl_qor_contents").toInt(), survives ? 1 : 0);
}

// The row described here is present before alice@S1 activates catalog 10. In that scope a shown
// row is deleted as the old content and a hidden one takes its place; a row of another catalog,
// user or label keeps its flag.
void TestDataBase::activation_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("idScheduler");
    QTest::addColumn<bool>("showing");
    QTest::addColumn<QVariant>("after"); // SHOWING afterwards; invalid when the row is gone
    QTest::newRow("shown row goes") << "alice@S1"
                                    << "10" << true << QVariant();
    QTest::newRow("hidden row is shown") << "alice@S1"
                                         << "10" << false << QVariant(qint64(1));
    QTest::newRow("other catalog stays hidden") << "alice@S1"
                                                << "11" << false << QVariant(qint64(0));
    QTest::newRow("other catalog keeps shown") << "alice@S1"
                                               << "11" << true << QVariant(qint64(1));
    QTest::newRow("other account keeps shown") << "bob@S1"
                                               << "10" << true << QVariant(qint64(1));
    QTest::newRow("other account stays hidden") << "bob@S1"
                                                << "10" << false << QVariant(qint64(0));
    QTest::newRow("other label stays hidden") << "alice@S2"
                                              << "10" << false << QVariant(qint64(0));
}

void TestDataBase::activation()
{
    QFETCH(QString, account);
    QFETCH(QString, idScheduler);
    QFETCH(bool, showing);
    QFETCH(QVariant, after);

    // The row is stored as downloaded and by a different helper from the one that activates below.
    storeOneRow(account, idScheduler, true, showing);
    if (QTest::currentTestFailed())
        return;

    auto db = open(QStringLiteral("alice@S1"));
    // The update flag is set so that the activation has something to clear. The insert creates the
    // index row, the update then writes the flag, and the check after them proves that it is 1
    // before the activation.
    IndexItem flagged = catalog("10", "3", "<row/>");
    flagged.actualizaciones = true;
    IndexItemList none, upd{flagged};
    QVERIFY(call(*db, [&] { db->insertarNuevosCatalogosIndice({flagged}); }).onlyResult());
    QVERIFY(call(*db, [&] { db->actualizarIndiceCatalogos(none, upd, {}); }).onlyResult());
    QCOMPARE(rawValue("SELECT ACTUALIZACIONES FROM tbl_qor_catalogIndex"), QVariant(qint64(1)));

    // Called without an expected number of rows, activation also shows hidden rows that another
    // helper stored, as in the row "hidden row is shown".
    QVERIFY(call(*db, [&] { db->activarContenidosDescargadosCatalogo("10"); }).onlyResult());
    // When the row was deleted the select yields nothing and rawValue() returns an invalid
    // QVariant, which is what the expected value is in that case.
    QCOMPARE(rawValue("SELECT SHOWING FROM tbl_qor_contents"), after);
    // The index row is marked as synchronized even when the activation found no hidden row in its
    // scope, as in the runs with bob@S1.
    QCOMPARE(rawValue("SELECT SINCRONIZADO FROM tbl_qor_catalogIndex"), QVariant(qint64(1)));
    QCOMPARE(rawValue("SELECT ACTUALIZACIONES FROM tbl_qor_catalogIndex"), QVariant(qint64(0)));
}

// A file from before accounts were kept apart: the two account columns are
// added at the end, and the rows stored before belong to nobody.
void TestDataBase::legacyUpgrade()
{
    // The old tables lack the account columns and the generation column. One old content row is
    // shown and one is hidden, and the ids and file name are the ones the operations below ask
    // for, so a missing account filter would hit them.
    QVERIFY(rawExec(QStringLiteral(
        "CREATE TABLE tbl_qor_contents (id INTEGER PRIMARY KEY AUTOINCREMENT, IDUNIVOCO TEXT, IDSCHEDULER NUMBER, "
        "SHOWING BOOLEAN, FILENAME TEXT, DESCARGADO BOOLEAN, ROW XML);"
        "CREATE TABLE tbl_qor_catalogIndex (id INTEGER PRIMARY KEY AUTOINCREMENT, IDSCHEDULER NUMBER, "
        "IDUNIVOCO TEXT, CATALOGID NUMBER, FIRMA NUMBER, ROW XML, SINCRONIZADO BOOLEAN, ACTUALIZACIONES BOOLEAN);"
        "INSERT INTO tbl_qor_contents (IDSCHEDULER, SHOWING, FILENAME, DESCARGADO, ROW) "
        "  VALUES (10, 1, 'old.jpg', 0, '<row OLD=\"1\"/>'), (10, 0, 'old.jpg', 0, '<row OLD=\"2\"/>');"
        "INSERT INTO tbl_qor_catalogIndex (IDSCHEDULER, FIRMA, ROW, SINCRONIZADO) VALUES (10, 1, '<row OLD=\"i\"/>', 1);")));
    // The null user is needed here: the filtered form of dump() would name columns that do not
    // exist yet.
    const auto oldRows = dump("tbl_qor_contents", QString(), QString())
                         + dump("tbl_qor_catalogIndex", QString(), QString());

    // Shows that a plain raw connection leaves the journal mode as it is, so the change seen after
    // open() comes from the helper. The mode is stored in the file, which is why a separate
    // connection can read it.
    QCOMPARE(rawValue(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    auto db = open(QStringLiteral("alice@S1"));
    // The older file takes the write-ahead log at its first open.
    QCOMPARE(rawValue(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    SqliteConnection raw;
    QVERIFY(raw.open(DataBaseHelper::databasePath()));
    for (const QString table : {"tbl_qor_contents", "tbl_qor_catalogIndex"}) {
        SqliteStatement st = raw.prepare(QStringLiteral("SELECT name, type FROM pragma_table_info('%1')").arg(table));
        QStringList names;
        while (st.step() == SqliteStatement::Step::Row)
            names << st.columnValue(0).toString() + ' ' + st.columnValue(1).toString();
        // The content rows also get the generation of the sync that stored them.
        const QStringList added = table == u"tbl_qor_contents"
                                      ? QStringList{"USERNAME TEXT", "SERVERNAME TEXT", "GENERACION TEXT"}
                                      : QStringList{"USERNAME TEXT", "SERVERNAME TEXT"};
        // Compares the tail of the column list: with 3 added columns the last 3 entries, with 2
        // the last 2. Added columns in another order would fail.
        QCOMPARE(names.mid(names.size() - added.size()), added);
        QCOMPARE(names.count("USERNAME TEXT"), 1);
    }
    // A second run finds the columns and adds nothing.
    QVERIFY(call(*db, [&] { db->initDataBase(); }).onlyResult());

    // Each write is aimed at the ids and file name of the old rows. Their account columns are NULL
    // and equal no account, so nothing matches, and a write that matches nothing still answers
    // result.
    for (const auto &op : std::initializer_list<std::function<void()>>{
             [&] { db->eliminarIndiceCatalogos(); }, [&] { db->desactivarCatalogo("10"); },
             [&] { db->eliminarContenidoBasura("10"); }, [&] { db->actualizarContenidoDescargado("old.jpg"); },
             [&] { db->activarContenidosDescargadosCatalogo("10"); }})
        QVERIFY(call(*db, op).onlyResult());
    // The old rows do exist for catalog 10, so an empty answer proves that rows without an owner
    // are not handed to the account that signs in.
    for (const auto &op : std::initializer_list<std::function<void()>>{[&] { db->selectCatalogosIndice(); },
                                                                       [&] { db->selectSingleCatalogosIndice("10"); },
                                                                       [&] { db->selectContenidoCatalogo("10"); }}) {
        const Answer a = call(*db, op);
        QVERIFY(a.onlyQuery());
        QVERIFY(a.rows.isEmpty());
    }
    // The old rows carry NULL in the added columns and are untouched.
    QList<QVariantList> now;
    // Takes off the three columns added to the content table, which must be NULL, so that the rest
    // has the shape it had before the upgrade.
    for (auto row : dump("tbl_qor_contents", QString(), QString())) {
        for (int added = 0; added < 3; ++added)
            QVERIFY(row.takeLast().isNull());
        now << row;
    }
    // The index table gained two columns, the user and the label, so two values are removed here.
    for (auto row : dump("tbl_qor_catalogIndex", QString(), QString())) {
        QVERIFY(row.takeLast().isNull());
        QVERIFY(row.takeLast().isNull());
        now << row;
    }
    // Content rows come first and index rows second, as when the old rows were read. Equality
    // shows that values and ids were kept and that no further column was added.
    QCOMPARE(now, oldRows);
}

// A file made before syncs marked their rows: the first set-up, or else the
// first store, adds the generation column; the rows already there keep
// showing and are replaced by the next activation.
void TestDataBase::generationUpgrade()
{
    seed(QStringLiteral("alice@S1"));
    SqliteConnection raw;
    QVERIFY(raw.open(DataBaseHelper::databasePath()));
    // Dropping the column brings the file back to the older layout while keeping the seeded rows.
    QVERIFY(raw.exec(QStringLiteral("ALTER TABLE tbl_qor_contents DROP COLUMN GENERACION")));
    // A statement that names an unknown column cannot be prepared, so the truth value of the
    // returned statement serves as a test for the column.
    QVERIFY(!raw.prepare(QStringLiteral("SELECT GENERACION FROM tbl_qor_contents")));
    const auto before = dump(QStringLiteral("tbl_qor_contents"), QStringLiteral("alice"), QStringLiteral("S1"));

    // No set-up: storing adds the column.
    auto db = std::make_unique<DataBaseHelper>(QStringLiteral("alice"), QStringLiteral("S1"));
    // The helper was built without initDataBase(), so the store has to add the column on its own
    // before it can write the row.
    QVERIFY(call(*db, [&] { db->insertarContenidos({content("10", "n.jpg", true, "<row N=\"1\"/>")}); }).onlyResult());
    QVERIFY(raw.prepare(QStringLiteral("SELECT GENERACION FROM tbl_qor_contents")));
    auto after = dump(QStringLiteral("tbl_qor_contents"), QStringLiteral("alice"), QStringLiteral("S1"));
    QCOMPARE(after.size(), before.size() + 1);
    // The new row has the highest id and the generation is the last column, so the last value of
    // the last row must be the mark of this helper.
    QCOMPARE(after.last().last().toString(), db->generacion());
    for (int i = 0; i < before.size(); ++i) {
        // Rows stored before the column existed hold NULL in it. With that value removed they must
        // equal the earlier dump.
        QVERIFY(after[i].takeLast().isNull());
        QCOMPARE(after[i], before[i]);
    }
    // The expected number 1 counts the row this helper stored for catalog 10. The older rows have
    // no generation and do not count.
    QVERIFY(call(*db, [&] { db->activarContenidosDescargadosCatalogo("10", 1); }).onlyResult());
    QCOMPARE(ContentRows::names(10, true), QStringList{"item"});
    // The name alone proves little, since the seeded rows are called "item" too. The ROW text
    // tells the new row from them.
    QCOMPARE(rawValue("SELECT ROW FROM tbl_qor_contents WHERE SHOWING = 1 AND IDSCHEDULER = 10").toString(),
             QStringLiteral("<row N=\"1\"/>"));

    // With the set-up the column is added once, and a second run finds it.
    QVERIFY(raw.exec(QStringLiteral("ALTER TABLE tbl_qor_contents DROP COLUMN GENERACION")));
    // open() runs the set-up, this time with the column missing.
    auto other = open(QStringLiteral("alice@S1"));
    QVERIFY(raw.prepare(QStringLiteral("SELECT GENERACION FROM tbl_qor_contents")));
    QVERIFY(call(*other, [&] { other->initDataBase(); }).onlyResult());
    // Counts the columns of that name after two set-ups.
    QCOMPARE(rawValue("SELECT COUNT(*) FROM pragma_table_info('tbl_qor_contents') WHERE name = 'GENERACION'").toInt(),
             1);
}

void TestDataBase::generations_data()
{
    // What a second connection does between the first's store and its activation.
    QTest::addColumn<QStringList>("between");
    // Tells whether the first helper's activation is accepted. The two lists after it name the
    // shown and hidden rows of catalog 10 at the end.
    QTest::addColumn<bool>("activates");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    QTest::newRow("nothing") << QStringList{} << true << QStringList{"a1", "a2"} << QStringList{};
    // The rows of the second helper are left alone and stay hidden, ready for its own activation.
    QTest::newRow("stores its own rows") << QStringList{"store"} << true << QStringList{"a1", "a2"}
                                         << QStringList{"b1"};
    // The second activation shows b1 and removes "old", but has to spare the hidden rows a1 and
    // a2. The first activation then shows those and removes b1.
    QTest::newRow("shows its own rows") << QStringList{"store", "activate"} << true << QStringList{"a1", "a2"}
                                        << QStringList{};
    // The purge takes a1 and a2 because they are hidden, while "old" is shown and downloaded and
    // stays. The first activation then finds 0 of its 2 rows and is refused, so the old content
    // keeps showing.
    QTest::newRow("purges the catalog") << QStringList{"purge"} << false << QStringList{"old"} << QStringList{};
    QTest::newRow("purges and stores") << QStringList{"purge", "store"} << false << QStringList{"old"}
                                       << QStringList{"b1"};
    // After the purge b1 replaces "old". The late activation of the first helper must not take b1
    // away again.
    QTest::newRow("purges, stores and shows")
        << QStringList{"purge", "store", "activate"} << false << QStringList{"b1"} << QStringList{};
    // Deactivating removes shown and hidden rows alike, so catalog 10 ends up empty.
    QTest::newRow("deletes the catalog") << QStringList{"deactivate"} << false << QStringList{} << QStringList{};
}

// Two syncs of one catalog interleave: each activation shows only the rows
// its own connection stored, and one whose rows are gone changes nothing
// and answers error.
void TestDataBase::generations()
{
    QFETCH(QStringList, between);
    QFETCH(bool, activates);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);

    // Sets up content from an earlier sync. The row is stored as downloaded so that a purge by the
    // second helper does not delete it.
    auto earlier = open(QStringLiteral("alice@S1"));
    QVERIFY(
        call(*earlier, [&] { earlier->insertarNuevosCatalogosIndice({catalog("10", "1", "<row/>")}); }).onlyResult());
    QVERIFY(call(*earlier, [&] {
                earlier->insertarContenidos({content("10", "o.jpg", true, "<row/>", "old")});
            }).onlyResult());
    QVERIFY(call(*earlier, [&] { earlier->activarContenidosDescargadosCatalogo("10", 1); }).onlyResult());
    QVERIFY(rawExec(QStringLiteral("UPDATE tbl_qor_catalogIndex SET SINCRONIZADO = 0, ACTUALIZACIONES = 1")));

    auto first = open(QStringLiteral("alice@S1"));
    auto second = open(QStringLiteral("alice@S1"));
    // Both helpers stand for the same account, so the generation is the one thing that tells their
    // rows apart.
    QVERIFY(first->generacion() != second->generacion());
    // Its rows of another catalog do not count for this one.
    QVERIFY(call(*first, [&] {
                // Two of the three rows belong to catalog 10, hence the expected number 2 in the
                // activation below. Counting a11 as well would give 3 and refuse a good
                // activation.
                first->insertarContenidos({content("10", "a1.jpg", true, "<row/>", "a1"),
                                           content("11", "x.jpg", true, "<row/>", "a11"),
                                           content("10", "a2.jpg", true, "<row/>", "a2")});
            }).onlyResult());
    // Plays the steps of the second helper in order. The step name falls through to "deactivate"
    // when it is none of the other three.
    for (const QString &step : between) {
        std::function<void()> op;
        if (step == "store")
            op = [&] { second->insertarContenidos({content("10", "b1.jpg", true, "<row/>", "b1")}); };
        else if (step == "activate")
            op = [&] { second->activarContenidosDescargadosCatalogo("10", 1); };
        else if (step == "purge")
            op = [&] { second->eliminarContenidoBasura("10"); };
        else
            op = [&] { second->desactivarCatalogo("10"); };
        QVERIFY2(call(*second, op).onlyResult(), qPrintable(step));
    }
    // Resets the flags after the steps in between, because an activation or deactivation by the
    // second helper changes them. The values at the end then show whether the first activation
    // wrote to the index.
    QVERIFY(rawExec(QStringLiteral("UPDATE tbl_qor_catalogIndex SET SINCRONIZADO = 0, ACTUALIZACIONES = 1")));

    const Answer a = call(*first, [&] { first->activarContenidosDescargadosCatalogo("10", 2); });
    // Exactly one of the two answers must be given, so both are compared with the expectation.
    QCOMPARE(a.onlyResult(), activates);
    QCOMPARE(a.onlyError(), !activates);
    QCOMPARE(ContentRows::names(10, true), shown);
    QCOMPARE(ContentRows::names(10, false), hidden);
    // The row of catalog 11 stays hidden in every run: neither the steps in between nor the
    // activation of catalog 10 may touch it.
    QCOMPARE(ContentRows::names(11, false), QStringList{"a11"});
    // A refused activation leaves the flags as they were reset, 0 and 1; an accepted one turns
    // them into 1 and 0.
    QCOMPARE(rawValue("SELECT SINCRONIZADO FROM tbl_qor_catalogIndex").toInt(), activates ? 1 : 0);
    QCOMPARE(rawValue("SELECT ACTUALIZACIONES FROM tbl_qor_catalogIndex").toInt(), activates ? 0 : 1);
}

// The first row releases the lock while the writer is still waiting, the second keeps it until the
// writer has given up after its shortened timeout of 200 ms.
void TestDataBase::busyWrite_data()
{
    QTest::addColumn<int>("holdMs"); // -1: until the write has answered
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("lock released within the timeout") << 300 << SqliteConnection::DEFAULT_BUSY_TIMEOUT_MS << true;
    QTest::newRow("lock kept past the timeout") << -1 << 200 << false;
}

// Another connection holds the write lock: a write waits for it up to the
// busy timeout, and fails whole when it is not released in time.
void TestDataBase::busyWrite()
{
    QFETCH(int, holdMs);
    QFETCH(int, timeoutMs);
    QFETCH(bool, succeeds);

    // Set up before the other thread takes the lock, so that the insert is the first statement to
    // meet it.
    auto db = open(QStringLiteral("alice@S1"));
    db->setBusyTimeout(timeoutMs);
    // Tells the main thread that the lock has been tried for. The test must not start its write
    // before that.
    std::atomic<bool> locked{false};
    // Tells the holder that the write has answered, which ends the hold in the run with -1.
    std::atomic<bool> answered{false};
    // The holder uses a connection of its own in its own thread, since the main thread is blocked
    // inside the write. BEGIN IMMEDIATE takes the write lock at once instead of at the first
    // change.
    std::thread holder([&] {
        SqliteConnection other;
        const bool took = other.open(DataBaseHelper::databasePath()) && other.exec(QStringLiteral("BEGIN IMMEDIATE"));
        // Set even if the lock was not obtained; otherwise the main thread would wait here without
        // end. In that case the write meets no lock and the check of the elapsed time fails.
        locked = true;
        if (!took)
            return;
        if (holdMs >= 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        else
            while (!answered)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        other.exec(QStringLiteral("COMMIT"));
    });
    while (!locked)
        std::this_thread::yield();
    QElapsedTimer waited;
    waited.start();
    const Answer a = call(*db, [&] { db->insertarContenidos({content("10", "a.jpg", false, "<row/>")}); });
    // The lower bound below is half the nominal wait, 150 ms for a hold of 300 and 100 ms for a
    // timeout of 200, because part of the hold may pass before the timer starts.
    const qint64 elapsed = waited.elapsed();
    // Must come before join(): with a hold of -1 the other thread loops until it sees this flag.
    // No check that can return stands between the start of the thread and the join, as destroying
    // a joinable std::thread terminates the program.
    answered = true;
    holder.join();

    QCOMPARE(a.onlyResult(), succeeds);
    QCOMPARE(a.onlyError(), !succeeds);
    // The refused insert must leave no row behind, the delayed one exactly one.
    QCOMPARE(rawValue("SELECT COUNT(*) FROM tbl_qor_contents").toInt(), succeeds ? 1 : 0);
    // It met the lock and waited for it.
    QVERIFY2(elapsed >= (succeeds ? holdMs : timeoutMs) / 2, qPrintable(QString::number(elapsed)));
    // Giving up sooner than the default timeout shows that the value passed to setBusyTimeout()
    // was the one applied.
    if (!succeeds)
        QVERIFY2(elapsed < SqliteConnection::DEFAULT_BUSY_TIMEOUT_MS, qPrintable(QString::number(elapsed)));
    // Once the lock is gone the same connection writes again.
    QVERIFY(call(*db, [&] { db->eliminarContenidoBasura("10"); }).onlyResult());
}

// "stored" is the FIRMA value read back, including its type, and "itemAfter" is the text left in
// the caller's item after the call.
void TestDataBase::signatureRules_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("firma");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("itemAfter");
    // insertarNuevosCatalogosIndice writes the empty text as it is. The overloads of
    // actualizarIndiceCatalogos used in the next four rows replace it by 0.
    QTest::newRow("new index row keeps an empty signature") << "insertar"
                                                            << "" << QVariant(QString("")) << "";
    QTest::newRow("insertion makes it 0") << "insert"
                                          << "" << QVariant(qint64(0)) << "0";
    QTest::newRow("update makes it 0") << "update"
                                       << "" << QVariant(qint64(0)) << "0";
    QTest::newRow("row item update makes it 0") << "rowitem update"
                                                << "" << QVariant(qint64(0)) << "0";
    QTest::newRow("row item insertion makes it 0") << "rowitem insert"
                                                   << "" << QVariant(qint64(0)) << "0";
    // The numeric column turns the text "007" into the number 7, while the caller's item keeps its
    // three characters. The replacement applies to an empty signature, not to this one.
    QTest::newRow("leading zeros are lost") << "insert"
                                            << "007" << QVariant(qint64(7)) << "007";
    QTest::newRow("minus one") << "insertar"
                               << "-1" << QVariant(qint64(-1)) << "-1";
    // Numeric affinity converts a text only if it reads as a number, so "v2a" is kept as text.
    QTest::newRow("a text stays a text") << "update"
                                         << "v2a" << QVariant(QString("v2a")) << "v2a";
}

void TestDataBase::signatureRules()
{
    QFETCH(QString, operation);
    QFETCH(QString, firma);
    QFETCH(QVariant, stored);
    QFETCH(QString, itemAfter);

    auto db = open(QStringLiteral("alice@S1"));
    // Provides catalog 10 as the row that the update operations change.
    QVERIFY(call(*db, [&] { db->insertarNuevosCatalogosIndice({catalog("10", "1", "<row/>")}); }).onlyResult());

    // Insertions use the new id "20" and updates the existing "10", so that the select below finds
    // one row either way. "insertar" has to be named separately because it does not end in
    // "insert".
    IndexItem item = catalog(operation.endsWith("insert") || operation == "insertar" ? "20" : "10", firma, "<row/>");
    RowItem rowItem;
    rowItem.idscheduler = item.idscheduler;
    rowItem.firmacatalogo = firma;
    rowItem.row = item.row;
    // Named lists are needed for two reasons: their type selects the overload, and the call writes
    // the replaced signature back into them, which is checked at the end.
    IndexItemList list{item}, none;
    RowItemList rowList{rowItem}, noRows;
    std::function<void()> op;
    if (operation == "insertar")
        op = [&] { db->insertarNuevosCatalogosIndice(list); };
    else if (operation == "insert")
        op = [&] { db->actualizarIndiceCatalogos(list, none, {}); };
    else if (operation == "update")
        op = [&] { db->actualizarIndiceCatalogos(none, list, {}); };
    else if (operation == "rowitem insert")
        op = [&] { db->actualizarIndiceCatalogos(rowList, noRows, {}); };
    else
        op = [&] { db->actualizarIndiceCatalogos(noRows, rowList, {}); };
    QVERIFY(call(*db, op).onlyResult());

    const Answer a = call(*db, [&] { db->selectSingleCatalogosIndice(item.idscheduler); });
    QCOMPARE(a.rows.size(), 1);
    const QVariant value = a.rows.first().value("FIRMA");
    // The types are compared on their own because two QVariants of different types can still count
    // as equal.
    QCOMPARE(value.typeId(), stored.typeId());
    QCOMPARE(value, stored);
    // Looks at the list that was passed in: an empty signature must have become "0" there as well,
    // so that the caller holds what was stored.
    QCOMPARE(operation.startsWith("rowitem") ? rowList.first().firmacatalogo : list.first().firmacatalogo, itemAfter);
}

// Each row stores a catalog under one text and asks for it with another. "007" is held as 7 and
// "12.0" equals 12, so these match, whereas "twelve" and the empty text equal no number.
void TestDataBase::textIdMatchesNumber_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("matches");
    QTest::newRow("same text") << "12"
                               << "12" << true;
    QTest::newRow("leading zeros stored") << "007"
                                          << "7" << true;
    QTest::newRow("leading zeros asked") << "7"
                                         << "007" << true;
    QTest::newRow("decimal point") << "12"
                                   << "12.0" << true;
    QTest::newRow("other number") << "12"
                                  << "13" << false;
    QTest::newRow("not a number") << "12"
                                  << "twelve" << false;
    QTest::newRow("empty") << "12"
                           << "" << false;
}

// Scheduler ids live in a numeric column: any text that denotes the stored
// number reaches the catalog, in selects and in writes alike.
void TestDataBase::textIdMatchesNumber()
{
    QFETCH(QString, stored);
    QFETCH(QString, asked);
    QFETCH(bool, matches);

    auto db = open(QStringLiteral("alice@S1"));
    QVERIFY(
        call(*db, [&] { db->insertarNuevosCatalogosIndice({catalog(stored, "1", "<row I=\"1\"/>")}); }).onlyResult());
    QVERIFY(
        call(*db, [&] { db->insertarContenidos({content(stored, "a.jpg", true, "<row C=\"1\"/>")}); }).onlyResult());

    Answer a = call(*db, [&] { db->selectSingleCatalogosIndice(asked); });
    QCOMPARE(a.rows.size(), matches ? 1 : 0);
    // toLongLong() turns "007" into 7, the form in which the id is kept in the numeric column.
    if (matches)
        QCOMPARE(a.rows.first().value("IDSCHEDULER"), QVariant(stored.toLongLong()));

    // An id that matches no catalog is not an error for a write: the activation answers result and
    // changes nothing.
    QVERIFY(call(*db, [&] { db->activarContenidosDescargadosCatalogo(asked); }).onlyResult());
    a = call(*db, [&] { db->selectContenidoCatalogo(asked); });
    // A match gives the content row and the index row, which makes 2. Without a match neither may
    // appear.
    QCOMPARE(a.rows.size(), matches ? 2 : 0);

    QVERIFY(call(*db, [&] { db->desactivarCatalogo(asked); }).onlyResult());
    // With a matching id the one content row is deleted; otherwise it must still be there although
    // the call answered result.
    QCOMPARE(rawValue("SELECT COUNT(*) FROM tbl_qor_contents").toInt(), matches ? 0 : 1);
}

// The triggers make SQLite refuse one chosen statement. They are stored in the file, so they also
// act on the helper's connection although another one created them.
void TestDataBase::failedWriteLeavesNothing_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("trigger");
    // The condition lets ordinary rows through and refuses the one named "last", so the
    // transaction has already made changes when it fails.
    const QString onContents =
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON tbl_qor_contents WHEN NEW.NOMBRE = 'last' "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const QString onIndex =
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON tbl_qor_catalogIndex WHEN NEW.IDUNIVOCO = 'last' "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // Has no condition. Activation and deactivation change content rows as well as the index row,
    // so refusing the index update tests whether the content changes are undone with it.
    const QString onIndexUpdate = QStringLiteral(
        "CREATE TRIGGER refuse BEFORE UPDATE ON tbl_qor_catalogIndex BEGIN SELECT RAISE(ABORT, 'refused'); END");
    QTest::newRow("insertarContenidos") << "insertarContenidos" << onContents;
    QTest::newRow("insertarNuevosCatalogosIndice") << "insertarNuevosCatalogosIndice" << onIndex;
    QTest::newRow("actualizarIndiceCatalogos") << "actualizarIndiceCatalogos" << onIndex;
    QTest::newRow("activarContenidosDescargadosCatalogo") << "activarContenidosDescargadosCatalogo" << onIndexUpdate;
    QTest::newRow("desactivarCatalogo") << "desactivarCatalogo" << onIndexUpdate;
}

// A write refused on its last statement answers error inside the call,
// keeps none of its changes and leaves the connection ready for the next.
void TestDataBase::failedWriteLeavesNothing()
{
    QFETCH(QString, operation);
    QFETCH(QString, trigger);

    seed(QStringLiteral("alice@S1"));
    // Created after seeding, because seed() activates catalog 10 and the trigger on index updates
    // would refuse that.
    QVERIFY(rawExec(trigger));
    // Reads both tables for all accounts by passing a null user.
    auto all = [] {
        return dump("tbl_qor_catalogIndex", QString(), QString()) + dump("tbl_qor_contents", QString(), QString());
    };
    const auto before = all();

    auto db = open(QStringLiteral("alice@S1"));
    // The unique id "last" is what the trigger on the index table looks for. The item stands
    // second in the list, so catalog 12 is inserted before it.
    IndexItem last = catalog("13", "1", "<row/>");
    last.idunivoco = QStringLiteral("last");
    IndexItemList insertions{catalog("12", "1", "<row/>"), last};
    IndexItemList updates{catalog("11", "9", "<row changed=\"1\"/>")};
    std::function<void()> op;
    if (operation == "insertarContenidos")
        op = [&] {
            // The third row gets the name the trigger refuses, after two rows that must be rolled
            // back.
            db->insertarContenidos({content("10", "a.jpg", false, "<row/>"), content("10", "b.jpg", false, "<row/>"),
                                    content("10", "c.jpg", false, "<row/>", "last")});
        };
    else if (operation == "insertarNuevosCatalogosIndice")
        op = [&] { db->insertarNuevosCatalogosIndice(insertions); };
    else if (operation == "actualizarIndiceCatalogos")
        op = [&] { db->actualizarIndiceCatalogos(insertions, updates, {catalog("10", "", "")}); };
    else if (operation == "activarContenidosDescargadosCatalogo")
        op = [&] { db->activarContenidosDescargadosCatalogo("10"); };
    else
        op = [&] { db->desactivarCatalogo("10"); };

    QVERIFY(call(*db, op).onlyError());
    // Read through separate connections, so this shows that the file itself holds none of the
    // partial changes.
    QCOMPARE(all(), before);

    // Deletes the hidden row of catalog 11, which the triggers do not concern as they watch
    // inserts and updates. A transaction left open by the failed call would get in the way here,
    // and an uncommitted delete would not show in the comparison that follows.
    QVERIFY(call(*db, [&] { db->eliminarContenidoBasura("11"); }).onlyResult());
    QVERIFY(all() != before);
}

// Shown rows of the catalog in the order they were stored, then its index
// row; a ROW text that came before is left out.
void TestDataBase::selectContenidoCatalogo()
{
    auto db = open(QStringLiteral("alice@S1"));
    // A catalog without index row or contents gives an empty query answer, not an error.
    Answer a = call(*db, [&] { db->selectContenidoCatalogo("10"); });
    QVERIFY(a.onlyQuery());
    QVERIFY(a.rows.isEmpty());

    const QString index = "<row I=\"10\"/>";
    // Catalog 11 is stored before 10, so the index select at the end can tell the order of storing
    // from the order of the ids.
    QVERIFY(call(*db, [&] {
                db->insertarNuevosCatalogosIndice({catalog("11", "1", "<row I=\"11\"/>"), catalog("10", "1", index)});
            }).onlyResult());
    // The list contains the ROW text of "z" twice and a content row whose text equals the index
    // row of catalog 10. Both kinds of repetition have to be dropped from the answer.
    QVERIFY(call(*db, [&] {
                db->insertarContenidos({content("10", "z.jpg", true, "<row P=\"z\"/>"),
                                        content("10", "a.jpg", true, "<row P=\"a\"/>"),
                                        content("10", "z.jpg", true, "<row P=\"z\"/>"), content("10", "i", true, index),
                                        content("11", "o.jpg", true, "<row P=\"other\"/>")});
            }).onlyResult());
    // Both catalogs are activated, so the row of catalog 11 is shown too and is kept out of the
    // answer by its catalog, not by its flag.
    QVERIFY(call(*db, [&] { db->activarContenidosDescargadosCatalogo("10"); }).onlyResult());
    QVERIFY(call(*db, [&] { db->activarContenidosDescargadosCatalogo("11"); }).onlyResult());
    // Stored after the activation and therefore hidden, so it must not appear in the select.
    QVERIFY(
        call(*db, [&] { db->insertarContenidos({content("10", "h.jpg", true, "<row P=\"hidden\"/>")}); }).onlyResult());

    a = call(*db, [&] { db->selectContenidoCatalogo("10"); });
    QVERIFY(a.onlyQuery());
    // Four shown rows and the index row are reduced to three: the second "z" is dropped, and the
    // index text is listed once because a content row already brought it.
    QCOMPARE(rowTexts(a.rows), (QStringList{"<row P=\"z\"/>", "<row P=\"a\"/>", index}));
    // The content select returns the ROW column and nothing else.
    for (const SqlRow &row : a.rows)
        QCOMPARE(row.keys(), QStringList{"ROW"});

    a = call(*db, [&] { db->selectCatalogosIndice(); });
    // Index rows come in the order they were stored, 11 before 10.
    QCOMPARE(rowTexts(a.rows), (QStringList{"<row I=\"11\"/>", index}));
}

void TestDataBase::unusableConnection_data()
{
    QTest::addColumn<bool>("closed");
    QTest::newRow("file cannot be opened") << false;
    QTest::newRow("after closeConnection") << true;
}

// Every operation answers error once when there is no connection.
void TestDataBase::unusableConnection()
{
    QFETCH(bool, closed);
    // Without its directory the file cannot be created, as SQLite does not make directories.
    if (!closed)
        QVERIFY(QDir(m_folders->folders().documents() + "/Qorvane").removeRecursively());

    // In the first case the helper is built directly, because the set-up is itself one of the
    // operations expected to fail. In the second it works normally until it is closed.
    auto db = closed ? open(QStringLiteral("alice@S1"))
                     : std::make_unique<DataBaseHelper>(QStringLiteral("alice"), QStringLiteral("S1"));
    if (closed)
        db->closeConnection();
    IndexItemList items{catalog("10", "", "<row/>")};
    // Covers set-up, reads and writes alike. A new public operation of the helper belongs in this
    // list.
    const std::function<void()> operations[] = {
        [&] { db->initDataBase(); },
        [&] { db->selectCatalogosIndice(); },
        [&] { db->selectSingleCatalogosIndice("10"); },
        [&] { db->eliminarIndiceCatalogos(); },
        [&] { db->insertarNuevosCatalogosIndice(items); },
        [&] { db->actualizarIndiceCatalogos(items, items, items); },
        [&] { db->insertarContenidos({content("10", "a.jpg", false, "<row/>")}); },
        [&] { db->eliminarContenidoBasura("10"); },
        [&] { db->actualizarContenidoDescargado("a.jpg"); },
        [&] { db->activarContenidosDescargadosCatalogo("10"); },
        [&] { db->selectContenidoCatalogo("10"); },
        [&] { db->desactivarCatalogo("10"); },
    };
    // onlyError() also rules out a second error from the same call and a result sent along with
    // it.
    for (const auto &op : operations)
        QVERIFY(call(*db, op).onlyError());
    // Closing must also be possible when the helper is already closed or could not open its file.
    db->closeConnection();
}

void TestDataBase::damagedFileIsSetAside_data()
{
    QTest::addColumn<QString>("damage");
    QTest::newRow("not a database") << "garbage";
    QTest::newRow("schema page overwritten") << "schema";
}

// A damaged file would fail every sign-in: it goes aside under ".bad" with
// its bytes, and a new file takes the account's rows from then on.
void TestDataBase::damagedFileIsSetAside()
{
    QFETCH(QString, damage);
    const QString path = DataBaseHelper::databasePath();
    // Here no helper has run yet, so the bytes written become the whole file, without any SQLite
    // header.
    if (damage == QLatin1String("garbage")) {
        QVERIFY(writeFileBytes(path, QByteArray(8192, '\x5a')));
    } else {
        seed(QStringLiteral("alice@S1"));
        // the log into the file, so that the damage is not overlaid by it
        QVERIFY(rawExec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
        QByteArray bytes = readFileBytes(path);
        // Guards the loop below: the bytes up to 4096 must exist before they are overwritten in
        // place.
        QVERIFY(bytes.size() > 4096);
        // Starts at 100 because the first 100 bytes are the SQLite file header. With the header
        // intact the file still looks like a database, and the damage lies in the schema that
        // follows it on the first page.
        for (int i = 100; i < 4096; ++i)
            bytes[i] = char(0xa5 ^ i);
        QVERIFY(writeFileBytes(path, bytes));
    }
    // Taken before the helper touches the file, so that the copy set aside can be compared byte
    // for byte.
    const QByteArray damaged = readFileBytes(path);

    auto db = std::make_unique<DataBaseHelper>(QStringLiteral("alice"), QStringLiteral("S1"));
    // The damage is handled inside the set-up, and the caller sees an ordinary result.
    QVERIFY(call(*db, [&] { db->initDataBase(); }).onlyResult());
    QCOMPARE(readFileBytes(path + QStringLiteral(".bad")), damaged);
    QVERIFY(call(*db, [&] { db->insertarNuevosCatalogosIndice({catalog("10", "1", "<row/>")}); }).onlyResult());
    const Answer index = call(*db, [&] { db->selectCatalogosIndice(); });
    QVERIFY(index.onlyQuery());
    // One row is the catalog just inserted. In the "schema" run the two seeded index rows are gone
    // from the new file and remain only in the one set aside.
    QCOMPARE(index.rows.size(), 1);
    db->closeConnection();
    // Another connection finds the new file sound.
    auto next = open(QStringLiteral("alice@S1"));
    // Reads through a fresh helper after the first has closed, so the row must really be in the
    // file.
    QCOMPARE(call(*next, [&] { next->selectCatalogosIndice(); }).rows.size(), 1);
    next->closeConnection();
}

// A file another connection holds is not damaged: it stays, and a later
// start succeeds with its rows.
void TestDataBase::lockedFileIsNotSetAside()
{
    seed(QStringLiteral("alice@S1"));
    // Holds its transaction open across the first set-up attempt, which therefore cannot get the
    // write lock.
    SqliteConnection holder;
    QVERIFY(holder.open(DataBaseHelper::databasePath()));
    QVERIFY(holder.exec(QStringLiteral("BEGIN EXCLUSIVE")));
    auto db = std::make_unique<DataBaseHelper>(QStringLiteral("alice"), QStringLiteral("S1"));
    // Shortens the wait, so that the set-up gives up after about 100 ms rather than after the
    // default timeout.
    db->setBusyTimeout(100);
    QVERIFY(call(*db, [&] { db->initDataBase(); }).onlyError());
    // A busy file must be told apart from a damaged one. Setting it aside here would take the
    // account's rows away.
    QVERIFY(!QFileInfo::exists(DataBaseHelper::databasePath() + QStringLiteral(".bad")));
    QVERIFY(holder.exec(QStringLiteral("COMMIT")));
    // The same helper tries again after the lock is released, so a failed set-up must not leave it
    // unusable.
    QVERIFY(call(*db, [&] { db->initDataBase(); }).onlyResult());
    // Both seeded catalogs, 10 and 11, are still there, which an emptied or replaced file would
    // not show.
    QCOMPARE(call(*db, [&] { db->selectCatalogosIndice(); }).rows.size(), 2);
    db->closeConnection();
}

// Creates main() with a QCoreApplication, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestDataBase)
#include "tst_database.moc"
