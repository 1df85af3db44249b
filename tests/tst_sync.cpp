/*
 * Runs the task objects that sign in, refresh the catalog index, download content, update one
 * catalog, check for missing files and log out, all against a local CatalogServer that serves
 * generated fixtures. A typical test publishes catalogs with serveIndex(), runs one operation on a
 * new task through run(), and then compares its answer, the database, the files on disk and the
 * requests the server saw. Calling serveIndex() again plays a change on the server and clears the
 * request log, while the device keeps its database and files. Tests that cancel build their task
 * by hand, because run() waits for an answer that a cancelled task never gives.
 */
#include "com/config/Configuracion.h"
#include "com/core/CatalogCheckerHelper.h"
#include "com/core/CatalogSyncHelper.h"
#include "com/core/CatalogUpdaterHelper.h"
#include "com/core/IndexSyncHelper.h"
#include "platform/Folders.h"
#include "support/AccountFixture.h"
#include "support/CatalogServer.h"
#include "support/PlayerState.h"
#include "support/SyncFixture.h"
#include "support/SyncProbe.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QScopeGuard>
#include <QtTest>

#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

using Catalog = SyncFixture::Catalog;
using Account = SyncFixture::Account;

const QString kCode = u"ERROR_CONNECTION_ERROR"_s;

// Asked at each use instead of kept in a constant, which would be set before init() has made the
// player's state.
QString uploads() { return Configuracion::getPathDescargas(); }

// Names of a result list, in order.
QStringList names(const std::optional<QVariantList> &result)
{
    // A missing result and an empty list both come out as an empty list here. Tests that care
    // about the difference compare onlyResult() with std::nullopt.
    QStringList out;
    if (result) {
        for (const QVariant &v : *result)
            out << v.toString();
    }
    return out;
}

// Derives the other names from the id: "101" gets the scheduler id "9101" and the pages
// "c101_p1.jpg" and "c101_p2.jpg". Content is addressed by the scheduler id in most calls and in
// the tables.
Catalog catalog(const QString &id, const QString &firma, const QString &cover, int pages = 2)
{
    Catalog c;
    c.id = id;
    c.scheduler = u"9"_s + id;
    c.firma = firma;
    c.cover = cover;
    for (int i = 1; i <= pages; ++i)
        c.pages << u"c%1_p%2.jpg"_s.arg(id).arg(i);
    return c;
}

} // namespace

class TestSync : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void sameValue_data();
    void sameValue();

    void indexRunFollowsTheServer();
    void indexRefusals_data();
    void indexRefusals();
    void failedIndexWriteStoresNoSignature();
    void cancelledIndexRunAnswersNothing();
    void coversOfACancelledRunComeWithTheNext();

    void contentSyncSwapsGenerations();
    void droppedConnectionResumes();
    void missingServerFileIsSkipped();
    void cancelledSyncKeepsShownGeneration();
    void catalogGoneFromTheServer_data();
    void catalogGoneFromTheServer();
    void groupedMarks();

    void updaterChecksHeaderAndUpdates();
    void checkerFetchesOnlyMissingFiles();
    void hostileRowsNeverLeaveTheFolders();
    void updaterWithServerIgnoringTheFilter();
    void indexWithoutHeadersEmptiesTheIndex();

    void logout_data();
    void logout();

private:
    // Serves the fixture's folder (again) and signs in as that account.
    void serve(const SyncFixture &fixture, const QString &user = u"ana"_s, const QString &password = u"secreto"_s);
    // Runs one operation on a new task object and waits for its answer.
    template <typename Task>
    std::unique_ptr<TaskAnswers> run(const std::function<void(Task &)> &operation, Task **keep = nullptr);
    // GET paths seen since the last reset.
    QStringList gets();
    // Serves ana's index of these catalogs under the account signature.
    void serveIndex(const QString &name, const QString &signature, const QList<Catalog> &catalogs,
                    const QString &sendStatistics = u"1"_s, const QString &notShare = u"0"_s);
    // The flag is negated on its way, so the default call ends up as
    // actualizarIndiceCatalogos(false).
    void signIn(bool wholeIndex = true);
    // The refusal cases: ana (free), luis (held by another device), no server.
    void refusalRows(bool withConfirmed);
    // Reads the user and password columns of the current data row itself, so it works only in
    // tests whose table comes from refusalRows().
    void serveRefusalRow(const QStringList &catalogs);
    void syncCatalog(const Catalog &c);

    // Lives as long as the test object and isn't renewed by init(); each fixture goes into its own
    // named folder below it.
    QTemporaryDir m_dir;
    std::unique_ptr<PlayerState> m_state;
    std::unique_ptr<CatalogServer> m_server;
    std::unique_ptr<AccountFixture> m_account;
    // Keeps finished tasks alive until cleanup(), so a test can start a second operation on the
    // same object.
    std::vector<std::unique_ptr<TaskObject>> m_tasks;
};

void TestSync::init() { m_state = std::make_unique<PlayerState>(); }

void TestSync::cleanup()
{
    // The tasks go first, while the server, the account and the player state they work with still
    // exist. The state goes last, as it was made first.
    m_tasks.clear();
    m_account.reset();
    m_server.reset();
    m_state.reset();
}

// The first call starts the server and creates the account; later ones only switch the folder
// being served, so port and account stay the same. User and password therefore count in the first
// call of a test only.
void TestSync::serve(const SyncFixture &fixture, const QString &user, const QString &password)
{
    QVERIFY(fixture.write());
    if (!m_server) {
        m_server = std::make_unique<CatalogServer>(fixture.dir());
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->startError()));
    } else {
        QVERIFY(m_server->switchFixtures(fixture.dir()));
    }
    if (!m_account) {
        m_account = std::make_unique<AccountFixture>(user, password, m_server->port());
        // The start views make the product folder before any task object runs.
        QVERIFY(QDir().mkpath(platform::Folders::instance().documents() + u"/Qorvane"_s));
    }
    // Clears the requests logged so far, so gets() afterwards shows only what the next operation
    // asks for.
    QVERIFY(m_server->reset());
}

void TestSync::serveIndex(const QString &name, const QString &signature, const QList<Catalog> &catalogs,
                          const QString &sendStatistics, const QString &notShare)
{
    SyncFixture fixture(m_dir.filePath(name));
    QStringList ids;
    for (const Catalog &c : catalogs) {
        fixture.addCatalog(c);
        ids << c.id;
    }
    // The account lists the ids in the order of the catalogs given, which is the order the index
    // tests expect. The empty last field means that no other device holds the account.
    fixture.addAccount({u"ana"_s, u"secreto"_s, signature, sendStatistics, notShare, ids, {}});
    serve(fixture);
}

template <typename Task>
std::unique_ptr<TaskAnswers> TestSync::run(const std::function<void(Task &)> &operation, Task **keep)
{
    auto *task = new Task;
    m_tasks.emplace_back(task);
    // Intervals are lowered before the operation starts, so that retries and waits are short from
    // the first request on.
    lowerIntervals(task);
    // The recorder has to be attached before the operation runs, because some operations answer
    // before the call returns.
    auto answers = std::make_unique<TaskAnswers>(task);
    operation(*task);
    // QTRY_VERIFY leaves by a plain return, which a function with a return value can't contain,
    // hence the lambda. On a timeout the failure is recorded and the caller still gets the
    // recorder, with no answers in it.
    [&] { QTRY_VERIFY_WITH_TIMEOUT(answers->answers() > 0, 20000); }();
    if (keep)
        *keep = task;
    return answers;
}

QStringList TestSync::gets()
{
    QStringList out;
    for (const auto &v : m_server->requests()) {
        const QJsonObject r = v.toObject();
        // Drops the first folder from the path: "/JVT/imgTmp/200_c101.png" becomes
        // "imgTmp/200_c101.png".
        if (r.value("method"_L1).toString() == "GET"_L1)
            out << r.value("path"_L1).toString().section(u'/', 2, -1);
    }
    return out;
}

void TestSync::signIn(bool wholeIndex)
{
    auto init = run<IndexSyncHelper>([](IndexSyncHelper &t) { t.initDataBase(); });
    // The tables must exist before the index is written, so initDataBase() comes first and has to
    // complete.
    QCOMPARE(init->completes.size(), 1);
    auto index = run<IndexSyncHelper>([wholeIndex](IndexSyncHelper &t) { t.actualizarIndiceCatalogos(!wholeIndex); });
    QCOMPARE(index->errors, QStringList());
}

void TestSync::syncCatalog(const Catalog &c)
{
    // The scheduler id goes first and the catalog id second. Both are strings, so swapping them
    // would compile.
    auto a = run<CatalogSyncHelper>([&](CatalogSyncHelper &t) { t.descargarActualizarCatalogo(c.scheduler, c.id); });
    QCOMPARE(a->errors, QStringList());
    QCOMPARE(a->completes.size(), 1);
}

void TestSync::sameValue_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("server");
    QTest::addColumn<bool>("same");
    // The database hands signatures back as numbers where it can, while the server sends text.
    // Values are compared as numbers when both sides are numeric, so 7 equals "7", "07" and "7.0".
    QTest::newRow("number and its text") << QVariant(qint64(7)) << u"7"_s << true;
    QTest::newRow("leading zero") << QVariant(qint64(7)) << u"07"_s << true;
    QTest::newRow("decimal point") << QVariant(qint64(7)) << u"7.0"_s << true;
    QTest::newRow("real") << QVariant(1.5) << u"1.50"_s << true;
    QTest::newRow("other number") << QVariant(qint64(7)) << u"8"_s << false;
    QTest::newRow("text signature") << QVariant(u"C1-2"_s) << u"C1-2"_s << true;
    // A text that isn't a number never equals a stored number.
    QTest::newRow("text against number") << QVariant(qint64(-1)) << u"C1"_s << false;
    // A catalog without a signature is stored with -1, so "-1" from the server counts as the same
    // value.
    QTest::newRow("missing signature") << QVariant(qint64(-1)) << u"-1"_s << true;
}

void TestSync::sameValue()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, server);
    QFETCH(bool, same);
    QCOMPARE(TaskObject::sameValue(stored, server), same);
}

void TestSync::indexRunFollowsTheServer()
{
    // 101 and 102 have covers; 103 shares 102's cover and has no signature;
    // 104 has no cover.
    Catalog c101 = catalog(u"101"_s, u"5"_s, u"c101.png"_s), c102 = catalog(u"102"_s, u"7"_s, u"shared.png"_s),
            c103 = catalog(u"103"_s, QString(), u"shared.png"_s), c104 = catalog(u"104"_s, u"3"_s, QString());
    serveIndex(u"first"_s, u"100"_s, {c101, c102, c103, c104});

    auto init = run<IndexSyncHelper>([](IndexSyncHelper &t) { t.initDataBase(); });
    // Creating the tables completes without a result, which differs from an empty list.
    QCOMPARE(init->onlyResult(), std::nullopt);
    auto run1 = run<IndexSyncHelper>([](IndexSyncHelper &t) { t.actualizarIndiceCatalogos(false); });
    // Covers are fetched under the name with "200_" in front. The one shared by 102 and 103
    // appears once, and 104 adds nothing.
    QCOMPARE(names(run1->onlyResult()), QStringList({"200_c101.png", "200_shared.png"}));
    QCOMPARE(gets(), QStringList({"imgTmp/200_c101.png", "imgTmp/200_shared.png"}));
    QCOMPARE(readFileBytes(uploads() + "/200_shared.png"), SyncFixture::bytesOf(c102, "200_shared.png"));
    QCOMPARE(ContentDb::column("SELECT IDSCHEDULER FROM tbl_qor_catalogIndex ORDER BY id"),
             QVariantList({9101, 9102, 9103, 9104}));
    // The empty signature of 103 is stored as -1.
    QCOMPARE(ContentDb::index(c103.scheduler, "FIRMA"), QVariant(-1));
    QCOMPARE(ContentDb::column("SELECT COUNT(*) FROM tbl_qor_catalogIndex WHERE SINCRONIZADO OR ACTUALIZACIONES"),
             QVariantList({0}));
    // The account signature and both switches are stored once the run has finished. The later runs
    // depend on this signature.
    QCOMPARE(Configuracion::getFirmaServicio(), u"100"_s);
    QVERIFY(Configuracion::getSendStatistics());
    QVERIFY(!Configuracion::getNotShare());

    auto listed = run<IndexSyncHelper>([](IndexSyncHelper &t) { t.selectIndiceCatalogos(); });
    // Held in a variable because the checks below use the optional and its first row more than
    // once.
    const auto rows = listed->onlyResult();
    QVERIFY(rows);
    QCOMPARE(rows->size(), 4);
    QCOMPARE(rows->first().toMap().value("IDSCHEDULER").toString(), u"9101"_s);
    QVERIFY(rows->first().toMap().value("ROW").toString().contains("FILENAME=\"200_c101.png\""_L1));

    // Only these three get content, 104 stays in the index without it. That difference decides
    // below who is marked as having an update.
    for (const Catalog &c : {c101, c102, c103})
        syncCatalog(c);

    // Changed: 101 and 102 (synchronised), 104 (not); 103 is gone; 105 is new.
    c101.firma = u"6"_s;
    c102.firma = u"8"_s;
    c104.firma = u"4"_s;
    const Catalog c105 = catalog(u"105"_s, u"1"_s, u"c105.png"_s);
    // Both switches are turned round against the first fixture, so the checks show that the new
    // values really replaced the old ones.
    serveIndex(u"second"_s, u"101"_s, {c101, c102, c104, c105}, u"0"_s, u"1"_s);
    // Counted before the refresh, since 103 disappears from the index during it.
    const int rows103 = ContentDb::count(c103.scheduler, true);
    QVERIFY(rows103 > 0);

    auto run2 = run<IndexSyncHelper>([](IndexSyncHelper &t) { t.actualizarIndiceCatalogos(); });
    // Only 105 needs a cover. The signatures of 101, 102 and 104 changed too, but a cover that is
    // already on disk isn't fetched again.
    QCOMPARE(names(run2->onlyResult()), QStringList({"200_c105.png"}));
    QCOMPARE(gets(), QStringList({"imgTmp/200_c105.png"}));
    QCOMPARE(ContentDb::column("SELECT IDSCHEDULER FROM tbl_qor_catalogIndex ORDER BY IDSCHEDULER"),
             QVariantList({9101, 9102, 9104, 9105}));
    // In the order 9101, 9102, 9104, 9105: the two downloaded catalogs get the update mark. 104
    // changed as well but has no content to update, and 105 is new.
    QCOMPARE(ContentDb::column("SELECT ACTUALIZACIONES FROM tbl_qor_catalogIndex ORDER BY IDSCHEDULER"),
             QVariantList({1, 1, 0, 0}));
    QCOMPARE(ContentDb::index(c101.scheduler, "FIRMA"), QVariant(6));
    QCOMPARE(ContentDb::count(c103.scheduler, true), rows103); // content of a removed catalog stays
    QVERIFY(QFile::exists(uploads() + "/" + c103.pages.first()));
    QCOMPARE(Configuracion::getFirmaServicio(), u"101"_s);
    QVERIFY(!Configuracion::getSendStatistics());
    QVERIFY(Configuracion::getNotShare());

    // The same signatures written otherwise; 102's cover is deleted on the device.
    c101.firma = u"06"_s;
    c102.firma = u"8.0"_s;
    serveIndex(u"third"_s, u"102"_s, {c101, c102, c104, c105}, u"0"_s, u"1"_s);
    // The file is deleted although no catalog row has really changed, so the refresh must look at
    // the disk and not only at signatures.
    QVERIFY(QFile::remove(uploads() + "/200_shared.png"));
    const QVariantList firmas = ContentDb::column("SELECT FIRMA FROM tbl_qor_catalogIndex ORDER BY IDSCHEDULER");

    auto run3 = run<IndexSyncHelper>([](IndexSyncHelper &t) { t.actualizarIndiceCatalogos(); });
    QCOMPARE(names(run3->onlyResult()), QStringList({"200_shared.png"}));
    QCOMPARE(gets(), QStringList({"imgTmp/200_shared.png"}));
    // "06" and "8.0" equal the stored 6 and 8, so neither is written over them.
    QCOMPARE(ContentDb::column("SELECT FIRMA FROM tbl_qor_catalogIndex ORDER BY IDSCHEDULER"), firmas);
    // Rewritten for its cover only: the pending update of 102 is kept.
    QCOMPARE(ContentDb::column("SELECT ACTUALIZACIONES FROM tbl_qor_catalogIndex ORDER BY IDSCHEDULER"),
             QVariantList({1, 1, 0, 0}));

    // Nothing new under the stored signature; the switches are stored anyway.
    serveIndex(u"fourth"_s, u"102"_s, {c101, c102, c104, c105});
    auto run4 = run<IndexSyncHelper>([](IndexSyncHelper &t) { t.actualizarIndiceCatalogos(); });
    // No result at all tells the caller that nothing is new; an empty list would mean a refresh
    // that fetched no covers.
    QCOMPARE(run4->onlyResult(), std::nullopt);
    QVERIFY(gets().isEmpty());
    QCOMPARE(ContentDb::column("SELECT COUNT(*) FROM tbl_qor_catalogIndex"), QVariantList({4}));
    QVERIFY(Configuracion::getSendStatistics());
    QVERIFY(!Configuracion::getNotShare());
}

// One table for two tests: indexRefusals leaves the confirmed row out, logout includes it.
void TestSync::refusalRows(bool withConfirmed)
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("serverUp");
    QTest::addColumn<QString>("code"); // "" when the server confirms
    if (withConfirmed)
        QTest::newRow("confirmed") << u"ana"_s << u"secreto"_s << true << QString();
    QTest::newRow("refused account") << u"ana"_s << u"wrong"_s << true << u"ERROR_CREDENTIALS_ERROR"_s;
    QTest::newRow("account in use elsewhere") << u"luis"_s << u"clave"_s << true << u"ERROR_SESSION_ERROR"_s;
    QTest::newRow("no server") << u"ana"_s << u"secreto"_s << false << kCode;
}

void TestSync::serveRefusalRow(const QStringList &catalogs)
{
    // QFETCH reads the data row of the running test, so a helper can use it without getting the
    // values as arguments.
    QFETCH(QString, user);
    QFETCH(QString, password);
    SyncFixture fixture(m_dir.filePath(u"refusals"_s));
    fixture.addAccount({u"ana"_s, u"secreto"_s, u"100"_s, u"1"_s, u"0"_s, catalogs, {}});
    // The last field names another device as the holder of this account, which is what leads to
    // the session error.
    fixture.addAccount({u"luis"_s, u"clave"_s, u"200"_s, u"1"_s, u"0"_s, catalogs, u"DEVICE-OTHER"_s});
    for (const QString &id : catalogs)
        fixture.addCatalog(catalog(id, u"1"_s, u"c"_s + id + u".png"_s));
    serve(fixture, user, password);
}

void TestSync::indexRefusals_data() { refusalRows(false); }

void TestSync::indexRefusals()
{
    QFETCH(bool, serverUp);
    QFETCH(QString, code);
    serveRefusalRow({u"101"_s});
    // The server is stopped only after the account was set up with its port, so the request goes
    // to a port where nobody listens.
    if (!serverUp)
        m_server.reset();

    auto init = run<IndexSyncHelper>([](IndexSyncHelper &t) { t.initDataBase(); });
    QCOMPARE(init->completes.size(), 1);
    auto index = run<IndexSyncHelper>([](IndexSyncHelper &t) { t.actualizarIndiceCatalogos(false); });
    QCOMPARE(index->errors, QStringList{code});
    QVERIFY(index->completes.isEmpty());
    // A refused refresh leaves no trace: no index rows, no stored signature and no files.
    QCOMPARE(ContentDb::column("SELECT COUNT(*) FROM tbl_qor_catalogIndex"), QVariantList({0}));
    QCOMPARE(Configuracion::getFirmaServicio(), QString());
    QVERIFY(filesUnder(uploads()).isEmpty());
}

void TestSync::failedIndexWriteStoresNoSignature()
{
    // The "not share" switch is on in this fixture, so that its storing can be told apart from the
    // failed index write.
    serveIndex(u"locked"_s, u"100"_s, {catalog(u"101"_s, u"1"_s, u"c101.png"_s)}, u"1"_s, u"1"_s);
    auto init = run<IndexSyncHelper>([](IndexSyncHelper &t) { t.initDataBase(); });
    QCOMPARE(init->completes.size(), 1);

    // Another connection holds the write lock past the busy timeout: reads
    // pass, the index write fails.
    SqliteConnection::setDefaultBusyTimeout(100);
    // Restores the timeout on each way out, also when a check below returns early.
    const auto restoreTimeout =
        qScopeGuard([] { SqliteConnection::setDefaultBusyTimeout(SqliteConnection::DEFAULT_BUSY_TIMEOUT_MS); });
    sqlite3 *other = nullptr;
    QCOMPARE(sqlite3_open(DataBaseHelper::databasePath().toUtf8().constData(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once but still lets other connections read, so the
    // task fails at its write and not earlier.
    QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    auto failed = run<IndexSyncHelper>([](IndexSyncHelper &t) { t.actualizarIndiceCatalogos(false); });
    QCOMPARE(failed->errors, QStringList{u"ERROR_OPERATION_ERROR"_s});
    QVERIFY(failed->completes.isEmpty());
    // The lock has to be released before the retry further down, which writes the same table.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // No signature is stored, because a stored "100" would make the next refresh believe that it
    // has nothing to fetch.
    QCOMPARE(Configuracion::getFirmaServicio(), QString());
    QVERIFY(Configuracion::getNotShare()); // switches are stored at once
    // Covers are requested only after the index is written, so a failed write asks for none.
    QVERIFY(gets().filter("imgTmp"_L1).isEmpty());

    // The next refresh with the stored signature still gets the whole index.
    auto retry = run<IndexSyncHelper>([](IndexSyncHelper &t) { t.actualizarIndiceCatalogos(); });
    // The default call would give no result if the signature had been stored; the full list shows
    // that it wasn't.
    QCOMPARE(names(retry->onlyResult()), QStringList({"200_c101.png"}));
    QCOMPARE(ContentDb::column("SELECT COUNT(*) FROM tbl_qor_catalogIndex"), QVariantList({1}));
    QCOMPARE(Configuracion::getFirmaServicio(), u"100"_s);
}

void TestSync::cancelledIndexRunAnswersNothing()
{
    serveIndex(u"cancel-index"_s, u"100"_s,
               {catalog(u"101"_s, u"1"_s, u"c101.png"_s), catalog(u"102"_s, u"1"_s, u"c102.png"_s)});
    auto init = run<IndexSyncHelper>([](IndexSyncHelper &t) { t.initDataBase(); });
    QCOMPARE(init->completes.size(), 1);

    // Cancelled while the query is out, and once while the covers come in.
    for (const QString &match : {JvtServiceInvoker::QUERY_LIST, u"imgTmp/200_c102.png"_s}) {
        // Clears the fault and the request log of the previous round, since both rounds count
        // their requests from zero.
        QVERIFY(m_server->reset());
        // The answer is held back until after the cancel.
        QVERIFY(m_server->addFault(match, u"hold"_s, 0, -1));
        // Built by hand because it is cancelled and never answers, so run() would wait in vain.
        auto *task = new IndexSyncHelper;
        lowerIntervals(task);
        // A live invoker would send the query again after this timeout.
        task->serviceInvoker()->setRequestTimeout(200);
        TaskAnswers answers(task);
        if (match.startsWith("imgTmp"_L1)) {
            // In the cover round the cancel is triggered from the task's own progress signal.
            // deleteLater() is needed there, since deleting the sender inside its signal would
            // pull it away under the running call.
            connect(task, &TaskObject::downloadInfoUpdate, task, [task] {
                task->cancelarDescargasPendientes();
                task->dispose();
                task->deleteLater();
            });
        }
        // Turns null when the task is really deleted, which happens in the event loop some time
        // after deleteLater().
        const QPointer<IndexSyncHelper> alive(task);
        // Counts the queries only; cover downloads are GET requests and don't add to it.
        auto posts = [this] {
            int n = 0;
            for (const auto &v : m_server->requests())
                n += v.toObject().value("method"_L1).toString() == "POST"_L1;
            return n;
        };
        task->actualizarIndiceCatalogos(false);
        if (!match.startsWith("imgTmp"_L1)) {
            QTRY_COMPARE(posts(), 1); // the query is out
            task->cancelarDescargasPendientes();
            task->dispose();
            task->deleteLater();
            // Cancelled before the answer came, so no signature can have been stored.
            QCOMPARE(Configuracion::getFirmaServicio(), QString());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!alive, 10000);
        // The moment a live invoker would have sent again passes, then the
        // held answer comes late.
        QVERIFY(waitPastInterval(200));
        QVERIFY(m_server->releaseAndSettle(match) >= 0);
        QCOMPARE(answers.answers(), 0);
        // A cancel during the query leaves the index empty. During the covers the index has
        // already been written, so its two rows stay.
        QCOMPARE(ContentDb::column("SELECT COUNT(*) FROM tbl_qor_catalogIndex"),
                 QVariantList({match.startsWith("imgTmp"_L1) ? 2 : 0}));
        // Nothing was sent again after the cancel: no timer or retry outlived it.
        QCOMPARE(posts(), 1);
        // At most one request: a cancelled cover isn't tried again.
        QVERIFY(gets().count(u"imgTmp/200_c102.png"_s) <= 1);
    }
    // The held cover was released after the cancel, and still no file may appear under its final
    // name.
    QVERIFY(!QFile::exists(uploads() + "/200_c102.png"));
}

// A refresh cancelled while the covers of new catalogs come in keeps the
// signature it started from: the next refresh gets the whole index again
// and fetches those covers, instead of "no new data" and covers never shown.
void TestSync::coversOfACancelledRunComeWithTheNext()
{
    const Catalog c101 = catalog(u"101"_s, u"1"_s, u"c101.png"_s), c102 = catalog(u"102"_s, u"1"_s, u"c102.png"_s);
    serveIndex(u"before"_s, u"100"_s, {c101});
    signIn();
    // The starting point: the signature that must survive the cancelled refresh.
    QCOMPARE(Configuracion::getFirmaServicio(), u"100"_s);

    serveIndex(u"after"_s, u"101"_s, {c101, c102});
    QVERIFY(m_server->addFault(u"imgTmp/200_c102.png"_s, u"hold"_s, 0, -1));
    auto *task = new IndexSyncHelper;
    lowerIntervals(task);
    TaskAnswers answers(task);
    const QPointer<IndexSyncHelper> alive(task);
    task->actualizarIndiceCatalogos();
    // the index is written and the new catalog's cover is on its way
    QTRY_VERIFY_WITH_TIMEOUT(gets().contains(u"imgTmp/200_c102.png"_s), 10000);
    // The index already holds both catalogs at this moment, while the signature below is still the
    // old one. The signature is thus written later than the rows.
    QCOMPARE(ContentDb::column("SELECT COUNT(*) FROM tbl_qor_catalogIndex"), QVariantList({2}));
    task->cancelarDescargasPendientes();
    task->dispose();
    task->deleteLater();
    QTRY_VERIFY(!alive);
    QCOMPARE(answers.answers(), 0);
    // The stored "100" differs from the server's "101", so the next default refresh isn't answered
    // with "nothing new".
    QCOMPARE(Configuracion::getFirmaServicio(), u"100"_s);
    QVERIFY(!QFile::exists(uploads() + "/200_c102.png"));

    // Lifts the hold from the cover, so the next run can fetch it.
    QVERIFY(m_server->reset());
    auto next = run<IndexSyncHelper>([](IndexSyncHelper &t) { t.actualizarIndiceCatalogos(); });
    // 102 is no longer new in the index, yet its cover comes along because the file is missing on
    // disk.
    QCOMPARE(names(next->onlyResult()), QStringList{u"200_c102.png"_s});
    QCOMPARE(readFileBytes(uploads() + "/200_c102.png"), SyncFixture::bytesOf(c102, "200_c102.png"));
    QCOMPARE(Configuracion::getFirmaServicio(), u"101"_s);
}

void TestSync::contentSyncSwapsGenerations()
{
    Catalog c101 = catalog(u"101"_s, u"1"_s, u"c101.png"_s, 3);
    serveIndex(u"content1"_s, u"100"_s, {c101});
    signIn();
    // Drops the cover request of the sign-in from the log, so that only content requests are
    // counted below.
    QVERIFY(m_server->reset());

    // Header, three thumbnails, three pages and the web item (the control
    // row is stored too, without a scheduler id).
    constexpr int rowsPerSync = 8;
    CatalogSyncHelper *task = nullptr;
    // Takes two numbers at each arrival, the shown rows and then the hidden ones, to watch the
    // state of the table during the download.
    QList<int> shownWhileFetching;
    auto first = run<CatalogSyncHelper>(
        [&](CatalogSyncHelper &t) {
            connect(&t, &TaskObject::fileDownloadComplete, &t, [&] {
                shownWhileFetching << ContentDb::count(c101.scheduler, true) << ContentDb::count(c101.scheduler, false);
            });
            t.descargarActualizarCatalogo(c101.scheduler, c101.id);
        },
        &task);
    const QStringList expected = SyncFixture::contentFiles(c101);
    // The result lists the files in the order of their rows, while arrivals may come in another
    // order. Those are compared sorted for this reason.
    QCOMPARE(names(first->onlyResult()), expected);
    QStringList arrived = first->arrivals, sorted = expected;
    arrived.sort();
    sorted.sort();
    QCOMPARE(arrived, sorted);
    // At the first arrival no row is shown and all 8 are stored hidden. They are shown together
    // once the files are in, so a half-loaded catalog never appears.
    QCOMPARE(shownWhileFetching.mid(0, 2), QList<int>({0, rowsPerSync}));
    QVERIFY(!first->progress.isEmpty());
    QCOMPARE(first->progress.last().totalArchivosPorDescargar, double(expected.size()));
    for (const QString &name : expected)
        QCOMPARE(readFileBytes(uploads() + "/" + name), SyncFixture::bytesOf(c101, name));
    QCOMPARE(ContentDb::count(c101.scheduler, true), rowsPerSync);
    QCOMPARE(ContentDb::count(c101.scheduler, false), 0);
    QCOMPARE(ContentDb::index(c101.scheduler, "SINCRONIZADO"), QVariant(1));
    QCOMPARE(ContentDb::index(c101.scheduler, "ACTUALIZACIONES"), QVariant(0));
    // The web item carries the text 'NULL' as its file name. It is marked as downloaded although
    // nothing was fetched, since it has no file to wait for.
    QCOMPARE(ContentDb::column("SELECT DESCARGADO FROM tbl_qor_contents WHERE FILENAME = 'NULL'"), QVariantList({1}));
    QCOMPARE(gets().size(), expected.size()); // the web item is never fetched

    // The shown rows and the index row, read back for the viewer.
    auto shown = run<CatalogSyncHelper>([&](CatalogSyncHelper &t) { t.selectContenidoCatalogo(c101.scheduler); });
    const auto records = shown->onlyResult();
    QVERIFY(records);
    // The index row has the very text of the stored header row: listed once.
    QCOMPARE(records->size(), rowsPerSync);
    QVERIFY(records->first().toMap().value("ROW").toString().contains("ESVENTANA=\"-1\""_L1));

    // The server changes one page; the second sync fetches only its files.
    c101.pages[1] = u"c101_p2b.jpg"_s;
    c101.firma = u"2"_s;
    serveIndex(u"content2"_s, u"101"_s, {c101});
    auto second =
        run<CatalogSyncHelper>([&](CatalogSyncHelper &t) { t.descargarActualizarCatalogo(c101.scheduler, c101.id); });
    // A page brings two files, its thumbnail with "160_" in front and the page itself. The other
    // pages and the web item bring none, as nothing about them is missing on disk.
    QCOMPARE(names(second->onlyResult()), QStringList({"160_c101_p2b.jpg", "c101_p2b.jpg"}));
    QStringList fetched = gets();
    fetched.sort();
    QCOMPARE(fetched, QStringList({"docs/c101_p2b.jpg", "imgTmp/160_c101_p2b.jpg"}));
    const QStringList shownFiles = ContentDb::fileNames(c101.scheduler, true);
    QVERIFY(shownFiles.contains(u"c101_p2b.jpg"_s));
    QVERIFY(!shownFiles.contains(u"c101_p2.jpg"_s));
    // The number of shown rows stays the same, so the new generation has replaced the old one and
    // not been added to it.
    QCOMPARE(shownFiles.size(), rowsPerSync);

    // Removing the catalog drops its rows and keeps the files.
    auto removed = run<CatalogSyncHelper>([&](CatalogSyncHelper &t) { t.desactivarCatalogo(c101.scheduler); });
    QCOMPARE(removed->onlyResult(), std::nullopt);
    // The rows and the synchronised mark go, while the files stay on disk for a later download.
    QCOMPARE(ContentDb::count(c101.scheduler, true), 0);
    QCOMPARE(ContentDb::index(c101.scheduler, "SINCRONIZADO"), QVariant(0));
    QVERIFY(QFile::exists(uploads() + "/c101_p2b.jpg"));
}

void TestSync::droppedConnectionResumes()
{
    Catalog c101 = catalog(u"101"_s, u"1"_s, QString(), 2);
    // Far larger than the 70000 in the first fault, so the drop falls inside the file and a rest
    // remains to be fetched.
    c101.fileSize = 300000;
    serveIndex(u"drop"_s, u"100"_s, {c101});
    signIn();
    QVERIFY(m_server->addFault(u"docs/c101_p1.jpg"_s, u"drop"_s, 70000, 1));
    // The thumbnail is dropped twice in a row, so one retry alone isn't enough.
    QVERIFY(m_server->addFault(u"imgTmp/160_c101_p2.jpg"_s, u"drop"_s, 1000, 2));

    auto a =
        run<CatalogSyncHelper>([&](CatalogSyncHelper &t) { t.descargarActualizarCatalogo(c101.scheduler, c101.id); });
    QCOMPARE(names(a->onlyResult()), SyncFixture::contentFiles(c101));
    // Comparing the bytes shows that the parts were joined without a gap or an overlap.
    for (const QString &name : SyncFixture::contentFiles(c101))
        QCOMPARE(readFileBytes(uploads() + "/" + name), SyncFixture::bytesOf(c101, name));
    // At least two requests: the dropped one and the one that fetched the rest.
    QVERIFY(gets().count(u"docs/c101_p1.jpg"_s) >= 2);
    QCOMPARE(ContentDb::column("SELECT COUNT(*) FROM tbl_qor_contents WHERE SHOWING AND NOT DESCARGADO"),
             QVariantList({0}));
}

void TestSync::missingServerFileIsSkipped()
{
    Catalog c101 = catalog(u"101"_s, u"1"_s, QString(), 2);
    serveIndex(u"missing"_s, u"100"_s, {c101});
    // Removed after the fixture was written, so the rows still name the page while the server has
    // no file for it.
    QVERIFY(QFile::remove(m_dir.filePath(u"missing/content/docs/c101_p2.jpg"_s)));
    signIn();

    auto a =
        run<CatalogSyncHelper>([&](CatalogSyncHelper &t) { t.descargarActualizarCatalogo(c101.scheduler, c101.id); });
    // The result lists the missing page too, but it never arrives as a file. The catalog counts as
    // synchronised, and only this row keeps DESCARGADO at 0, which tells it apart from the others.
    QCOMPARE(names(a->onlyResult()), SyncFixture::contentFiles(c101));
    QVERIFY(!a->arrivals.contains(u"c101_p2.jpg"_s));
    QCOMPARE(ContentDb::index(c101.scheduler, "SINCRONIZADO"), QVariant(1));
    QCOMPARE(ContentDb::column("SELECT DESCARGADO FROM tbl_qor_contents WHERE SHOWING AND FILENAME = 'c101_p2.jpg'"),
             QVariantList({0}));
}

void TestSync::catalogGoneFromTheServer_data()
{
    QTest::addColumn<bool>("downloadedBefore");
    QTest::newRow("never downloaded") << false;
    QTest::newRow("downloaded before") << true;
}

// The server answers a catalog it no longer publishes with its control row
// alone: a catalog that shows nothing is not reported as downloaded, one
// downloaded before keeps what it shows.
void TestSync::catalogGoneFromTheServer()
{
    QFETCH(bool, downloadedBefore);
    const Catalog c101 = catalog(u"101"_s, u"1"_s, QString(), 2), c102 = catalog(u"102"_s, u"1"_s, QString(), 2);
    serveIndex(u"both"_s, u"100"_s, {c101, c102});
    signIn();
    if (downloadedBefore)
        syncCatalog(c102);
    // Empty for the catalog that was never downloaded. In both cases the list must be the same
    // after the attempt.
    const QStringList shown = ContentDb::fileNames(c102.scheduler, true);
    serveIndex(u"one"_s, u"101"_s, {c101});

    auto a =
        run<CatalogSyncHelper>([&](CatalogSyncHelper &t) { t.descargarActualizarCatalogo(c102.scheduler, c102.id); });
    if (downloadedBefore) {
        QCOMPARE(a->errors, QStringList());
        QCOMPARE(a->completes.size(), 1);
    } else {
        // With nothing to show, the attempt ends as a connection error, so the user isn't told
        // that the catalog is there.
        QCOMPARE(a->errors, QStringList{kCode});
        QCOMPARE(a->completes.size(), 0);
    }
    QCOMPARE(ContentDb::fileNames(c102.scheduler, true), shown);
    // The answer leaves no hidden rows behind either.
    QCOMPARE(ContentDb::count(c102.scheduler, false), 0);
    QCOMPARE(ContentDb::index(c102.scheduler, "SINCRONIZADO"), QVariant(downloadedBefore ? 1 : 0));
    QCOMPARE(gets(), QStringList());
}

void TestSync::cancelledSyncKeepsShownGeneration()
{
    Catalog c101 = catalog(u"101"_s, u"1"_s, QString(), 3);
    serveIndex(u"gen1"_s, u"100"_s, {c101});
    signIn();
    syncCatalog(c101);
    // What the viewer shows before the cancelled sync, and must still show after it.
    const QStringList oldGeneration = ContentDb::fileNames(c101.scheduler, true);

    Catalog next = c101;
    next.firma = u"2"_s;
    // All pages get new names, so no file of the first generation can stand in for one of the
    // second.
    next.pages = QStringList({"n1.jpg", "n2.jpg", "n3.jpg"});
    serveIndex(u"gen2"_s, u"101"_s, {next});
    // The last two pages are held back, so the cancel comes mid-batch.
    QVERIFY(m_server->addFault(u"docs/n3.jpg"_s, u"hold"_s, 0, -1));
    QVERIFY(m_server->addFault(u"docs/n2.jpg"_s, u"hold"_s, 0, -1));

    auto *task = new CatalogSyncHelper;
    lowerIntervals(task);
    TaskAnswers answers(task);
    QSet<QString> filesAtCancel;
    int eventsAtCancel = -1;
    // Cancels at the second arrival. The check on eventsAtCancel keeps a further signal from
    // cancelling again and overwriting the snapshots.
    connect(task, &TaskObject::fileDownloadComplete, task, [&] {
        if (answers.arrivals.size() < 2 || eventsAtCancel >= 0)
            return;
        task->cancelarDescargasPendientes();
        task->dispose();
        task->deleteLater();
        // Taken after the cancel, so that files it may clear away don't count as present.
        filesAtCancel = filesUnder(uploads());
        eventsAtCancel = int(answers.arrivals.size() + answers.progress.size());
    });
    task->descargarActualizarCatalogo(next.scheduler, next.id);
    QTRY_VERIFY_WITH_TIMEOUT(eventsAtCancel >= 0, 20000);
    // The moment of a retry passes, then the held transfers answer late.
    QVERIFY(waitPastInterval(50));
    QVERIFY(m_server->releaseAndSettle(u"docs/n2.jpg"_s) >= 0);
    QVERIFY(m_server->releaseAndSettle(u"docs/n3.jpg"_s) >= 0);
    QCOMPARE(answers.answers(), 0);
    // The sum has to stay as it was: no arrival and no progress may be reported once the task is
    // cancelled.
    QCOMPARE(int(answers.arrivals.size() + answers.progress.size()), eventsAtCancel);
    // The late answers must not add files either.
    QCOMPARE(filesUnder(uploads()), filesAtCancel);
    QCOMPARE(ContentDb::fileNames(c101.scheduler, true), oldGeneration);
    // The hidden rows of the unfinished sync stay in the table, and the viewer isn't affected by
    // them.
    QVERIFY(ContentDb::count(c101.scheduler, false) > 0);
    QCOMPARE(ContentDb::index(c101.scheduler, "SINCRONIZADO"), QVariant(1));

    // The next sync purges the unfinished rows and shows the new generation.
    QVERIFY(m_server->reset());
    auto again =
        run<CatalogSyncHelper>([&](CatalogSyncHelper &t) { t.descargarActualizarCatalogo(next.scheduler, next.id); });
    QCOMPARE(again->errors, QStringList());
    // Neither the leftovers of the cancelled run nor any rows of this one remain hidden.
    QCOMPARE(ContentDb::count(c101.scheduler, false), 0);
    const QStringList shown = ContentDb::fileNames(c101.scheduler, true);
    QCOMPARE(shown.size(), oldGeneration.size());
    for (const QString &name : SyncFixture::contentFiles(next)) {
        QVERIFY(shown.contains(name));
        QCOMPARE(readFileBytes(uploads() + "/" + name), SyncFixture::bytesOf(next, name));
    }
    // Files that had arrived before the cancel are not fetched again.
    const QStringList fetched = gets();
    // The pattern is tied to the slash and the end of the path: "n1.jpg" matches "docs/n1.jpg" but
    // not "imgTmp/160_n1.jpg", which is a file of its own.
    for (const QString &name : filesAtCancel)
        QVERIFY2(fetched.filter(QRegularExpression(u"/"_s + QRegularExpression::escape(name) + u"$"_s)).isEmpty(),
                 qPrintable(name));
}

// The downloaded marks of arrivals are written in groups: never before the
// file is in place, all before the answer, and those pending at a cancel too.
void TestSync::groupedMarks()
{
    Catalog c101 = catalog(u"101"_s, u"1"_s, QString(), 3);
    serveIndex(u"marks1"_s, u"100"_s, {c101});
    signIn();
    // Reads the mark of a file in the hidden generation, where the rows are while the sync is
    // still running.
    const auto marked = [&](const QString &name) {
        return ContentDb::column(
            u"SELECT DESCARGADO FROM tbl_qor_contents WHERE NOT SHOWING AND FILENAME = '%1'"_s.arg(name));
    };

    // Groups of two, no interval: each second arrival writes both marks.
    QStringList arrived;
    QList<QVariantList> marksAtArrival;
    bool inPlace = true;
    auto first = run<CatalogSyncHelper>([&](CatalogSyncHelper &t) {
        // The interval of 600000 ms can't run out during the test, so only the group size of two
        // causes a write.
        t.setMarkGrouping(600000, 2);
        // Each arrival first looks up the mark of the file before it and then its own. Six files
        // give 1 + 5 x 2 = 11 entries.
        connect(&t, &TaskObject::fileDownloadComplete, &t, [&](const FileDownloaderEvent &e) {
            inPlace = inPlace && QFile::exists(uploads() + u"/"_s + e.fileName);
            if (!arrived.isEmpty())
                marksAtArrival << marked(arrived.last());
            arrived << e.fileName;
            marksAtArrival << marked(e.fileName);
        });
        t.descargarActualizarCatalogo(c101.scheduler, c101.id);
    });
    QCOMPARE(first->errors, QStringList());
    QCOMPARE(arrived.size(), 6);
    QVERIFY(inPlace);
    // At each arrival: its own row unmarked; the one before marked when it closed a group.
    const QVariantList no{qint64(0)}, yes{qint64(1)};
    // Traced by arrival: the third finds the second file marked and the fifth finds the fourth,
    // because each of those closed a pair. The fourth and sixth find the one before them still
    // unmarked. No file sees its own mark, since marks are written after the signal.
    QCOMPARE(marksAtArrival, QList<QVariantList>({no, no, no, yes, no, no, no, yes, no, no, no}));
    // The last pair is written before the answer, so no shown row is left unmarked.
    QCOMPARE(ContentDb::column("SELECT COUNT(*) FROM tbl_qor_contents WHERE SHOWING AND NOT DESCARGADO"),
             QVariantList({0}));

    // A long interval and a cancel after two arrivals: both marks are written by the cancel.
    Catalog next = c101;
    next.firma = u"2"_s;
    next.pages = QStringList({"m1.jpg", "m2.jpg", "m3.jpg"});
    serveIndex(u"marks2"_s, u"101"_s, {next});
    QVERIFY(m_server->addFault(u"m3.jpg"_s, u"delay"_s, 1500, -1));
    // The delays leave time after the first page's two files, so the cancel falls with exactly two
    // marks waiting.
    QVERIFY(m_server->addFault(u"m2.jpg"_s, u"delay"_s, 1500, -1));
    auto *task = new CatalogSyncHelper;
    lowerIntervals(task);
    // Neither the interval nor the size of 1000 is reached here, so only the cancel can write the
    // marks.
    task->setMarkGrouping(600000, 1000);
    TaskAnswers answers(task);
    QStringList pending;
    bool cancelled = false;
    connect(task, &TaskObject::fileDownloadComplete, task,
            [&](const FileDownloaderEvent &e) { pending << e.fileName; });
    // Cancelled while the third file comes in.
    connect(task, &TaskObject::downloadInfoUpdate, task, [&] {
        // Progress is also reported before two files are in, and possibly after the cancel; both
        // cases are passed over.
        if (pending.size() < 2 || cancelled)
            return;
        cancelled = true;
        // Still unmarked at this point, which proves that the marks found at the end come from the
        // cancel.
        for (const QString &name : std::as_const(pending))
            QCOMPARE(marked(name), no);
        task->cancelarDescargasPendientes();
        task->dispose();
        task->deleteLater();
    });
    task->descargarActualizarCatalogo(next.scheduler, next.id);
    QTRY_VERIFY_WITH_TIMEOUT(cancelled, 20000);
    QCOMPARE(pending.size(), 2);
    QCOMPARE(answers.answers(), 0);
    // The files are already on disk, so without these marks the database would claim they are
    // missing.
    for (const QString &name : std::as_const(pending))
        QCOMPARE(marked(name), yes);
}

void TestSync::updaterChecksHeaderAndUpdates()
{
    Catalog c101 = catalog(u"101"_s, u"1"_s, u"c101.png"_s, 2);
    Catalog c106 = catalog(u"106"_s, QString(), u"c106.png"_s, 1);
    serveIndex(u"upd1"_s, u"100"_s, {c101});
    signIn();
    syncCatalog(c101);
    // Kept to show below that the header check really rewrites the stored row.
    const QVariant row101 = ContentDb::index(c101.scheduler, "ROW");

    // Unchanged: the item comes back without has-updates, nothing is written.
    auto same =
        run<CatalogUpdaterHelper>([&](CatalogUpdaterHelper &t) { t.downloadSingleCatalog(c101.scheduler, "-1"); });
    const auto sameItems = same->onlyResult();
    QVERIFY(sameItems && sameItems->size() == 1);
    QCOMPARE(sameItems->first().toMap().value("idscheduler").toString(), c101.scheduler);
    // The key is left out when there is no update, not set to false, so callers have to test for
    // its presence.
    QVERIFY(!sameItems->first().toMap().contains("actualizaciones"));

    // A scheduler id the server does not send: an empty list.
    auto none = run<CatalogUpdaterHelper>([&](CatalogUpdaterHelper &t) { t.downloadSingleCatalog(u"9999"_s, "-1"); });
    // An empty list, not a missing result: the server answered but didn't have the catalog.
    QCOMPARE(none->onlyResult(), QVariantList());

    // The server changes 101 and now lists 106 (without a signature).
    c101.firma = u"2"_s;
    c101.pages << u"c101_p3.jpg"_s;
    serveIndex(u"upd2"_s, u"101"_s, {c101, c106});

    auto added = run<CatalogUpdaterHelper>(
        [&](CatalogUpdaterHelper &t) { t.downloadSingleCatalog(c106.scheduler, c106.scheduler); });
    const auto addedItems = added->onlyResult();
    QVERIFY(addedItems && addedItems->size() == 1);
    // This path stores a missing signature as 0, while the index refresh stores -1.
    QCOMPARE(addedItems->first().toMap().value("firmacatalogo").toString(), u"0"_s);
    QCOMPARE(ContentDb::index(c106.scheduler, "FIRMA"), QVariant(0));
    QCOMPARE(ContentDb::index(c106.scheduler, "SINCRONIZADO"), QVariant(0));
    QVERIFY(gets().isEmpty()); // the header check fetches no cover

    // The header check brings no cover, so the update below has to notice that the file is gone.
    QVERIFY(QFile::remove(uploads() + "/200_c101.png"));
    // Keeps the task of the header check, because the update is started on that same object.
    CatalogUpdaterHelper *updater = nullptr;
    auto header = run<CatalogUpdaterHelper>(
        [&](CatalogUpdaterHelper &t) { t.downloadSingleCatalog(c101.scheduler, c101.scheduler); }, &updater);
    const auto items = header->onlyResult();
    QVERIFY(items && items->size() == 1);
    const QVariantMap item = items->first().toMap();
    // The item now carries the update mark, and it is handed on unchanged as the argument of the
    // update.
    QCOMPARE(item.value("actualizaciones"), QVariant(true));
    QCOMPARE(ContentDb::index(c101.scheduler, "ACTUALIZACIONES"), QVariant(1));
    QCOMPARE(ContentDb::index(c101.scheduler, "FIRMA"), QVariant(2));
    QVERIFY(ContentDb::index(c101.scheduler, "ROW") != row101);

    // The update on the same object: the cover first, then the new page's files.
    TaskAnswers update(updater);
    updater->descargarActualizarCatalogo(item);
    QTRY_VERIFY_WITH_TIMEOUT(update.answers() > 0, 20000);
    // The cover comes first, then the two files of the added page. The files of the first two
    // pages are on disk and aren't listed.
    QCOMPARE(names(update.onlyResult()), QStringList({"200_c101.png", "160_c101_p3.jpg", "c101_p3.jpg"}));
    // This task reports its files in the result only and sends no signal for each one.
    QVERIFY(update.arrivals.isEmpty());
    QCOMPARE(readFileBytes(uploads() + "/200_c101.png"), SyncFixture::bytesOf(c101, "200_c101.png"));
    QCOMPARE(ContentDb::index(c101.scheduler, "SINCRONIZADO"), QVariant(1));
    QCOMPARE(ContentDb::index(c101.scheduler, "ACTUALIZACIONES"), QVariant(0));
    QVERIFY(ContentDb::fileNames(c101.scheduler, true).contains(u"c101_p3.jpg"_s));

    auto single = run<CatalogUpdaterHelper>([&](CatalogUpdaterHelper &t) { t.selectSingleCatalogo(c101.scheduler); });
    const auto stored = single->onlyResult();
    QVERIFY(stored && stored->size() == 1);
    QCOMPARE(stored->first().toMap().value("CATALOGID").toString(), c101.id);

    // Rows the purge is for: one not shown, one shown but not downloaded.
    const int shownRows = ContentDb::count(c101.scheduler, true);
    {
        sqlite3 *db = nullptr;
        QCOMPARE(sqlite3_open(DataBaseHelper::databasePath().toUtf8().constData(), &db), SQLITE_OK);
        // Both rows use the catalog's scheduler id, as arg() fills in each %1. They differ in the
        // two flags: the first is hidden but downloaded, the second shown but not downloaded.
        const QByteArray seed = u"INSERT INTO tbl_qor_contents (USERNAME, SERVERNAME, IDUNIVOCO, IDSCHEDULER, SHOWING, "
                                "DESCARGADO, FILENAME, ROW) VALUES "
                                "('ana', 'Local', 'SEED-UNSHOWN', '%1', 0, 1, 'u.jpg', '<row/>'), "
                                "('ana', 'Local', 'SEED-UNDOWNLOADED', '%1', 1, 0, 'd.jpg', '<row/>')"_s
                                    .arg(c101.scheduler)
                                    .toUtf8();
        QCOMPARE(sqlite3_exec(db, seed.constData(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    // The undownloaded row counts as shown and the other as hidden, so each count rises by one
    // before the purge.
    QCOMPARE(ContentDb::count(c101.scheduler, true), shownRows + 1);
    QCOMPARE(ContentDb::count(c101.scheduler, false), 1);
    auto purge =
        run<CatalogUpdaterHelper>([&](CatalogUpdaterHelper &t) { t.eliminarContenidoCatalogo(c101.scheduler); });
    QCOMPARE(purge->onlyResult(), std::nullopt);
    QCOMPARE(ContentDb::count(c101.scheduler, true), shownRows); // shown, downloaded rows stay
    QCOMPARE(ContentDb::count(c101.scheduler, false), 0);
    QCOMPARE(ContentDb::column(u"SELECT COUNT(*) FROM tbl_qor_contents WHERE IDUNIVOCO LIKE 'SEED-%'"_s),
             QVariantList({0}));
}

void TestSync::checkerFetchesOnlyMissingFiles()
{
    Catalog c101 = catalog(u"101"_s, u"1"_s, u"c101.png"_s, 3);
    serveIndex(u"check"_s, u"100"_s, {c101});
    signIn();
    syncCatalog(c101);

    // All present: the answer comes before the call returns, with no result.
    {
        // run() would also accept a later answer, so the task is used directly to show that it
        // comes at once.
        auto *task = new CatalogCheckerHelper;
        m_tasks.emplace_back(task);
        TaskAnswers answers(task);
        task->getCatalogUndownloadedFiles(c101.scheduler);
        QCOMPARE(answers.onlyResult(), std::nullopt);
        QVERIFY(answers.progress.isEmpty());
    }

    // One page and the cover are removed, whereas the page's thumbnail stays and must not be
    // fetched again.
    QVERIFY(QFile::remove(uploads() + "/c101_p2.jpg"));
    QVERIFY(QFile::remove(uploads() + "/200_c101.png"));
    QVERIFY(m_server->reset());
    auto check =
        run<CatalogCheckerHelper>([&](CatalogCheckerHelper &t) { t.getCatalogUndownloadedFiles(c101.scheduler); });
    // The header row names the cover: it comes first among the shown rows.
    QCOMPARE(names(check->onlyResult()), QStringList({"200_c101.png", "c101_p2.jpg"}));
    QStringList fetched = gets();
    fetched.sort();
    // Exactly the two missing files are requested, each from its own folder.
    QCOMPARE(fetched, QStringList({"docs/c101_p2.jpg", "imgTmp/200_c101.png"}));
    QVERIFY(!check->progress.isEmpty());
    // Like the updater, the checker reports progress but no single arrivals.
    QVERIFY(check->arrivals.isEmpty());
    QCOMPARE(readFileBytes(uploads() + "/c101_p2.jpg"), SyncFixture::bytesOf(c101, "c101_p2.jpg"));

    // A scheduler id without rows.
    auto empty = run<CatalogCheckerHelper>([](CatalogCheckerHelper &t) { t.getCatalogUndownloadedFiles(u"777"_s); });
    // Without rows there is nothing to check, and the task still answers instead of waiting.
    QCOMPARE(empty->onlyResult(), std::nullopt);
}

// Rows that name files in ways the rules refuse, and rows that must not be
// fetched, beside good ones: the sync still answers, nothing is asked for
// outside the web folder or under a derived name of a refused one, and the
// refused rows count as having no file, also for the checker.
void TestSync::hostileRowsNeverLeaveTheFolders()
{
    using Row = QList<QPair<QString, QString>>;
    // 5000 characters, far more than common file systems allow for one name.
    const QString longName(5000, u'n');
    Catalog c105 = catalog(u"105"_s, u"1"_s, u"c105.png"_s, 1);
    const auto row = [](const QString &id, const QString &fileName, const QString &path, const QString &extra = {}) {
        Row r{{"IDUNIVOCO", id},
              {"APP", "CATALOGOMULTIMEDIA"},
              {"ESVENTANA", "5"},
              {"FILENAME", fileName},
              {"PATHCONTENT", path}};
        // Splits "KEY=value" at the first equals sign, so the value itself may contain others.
        if (!extra.isEmpty())
            r.append({extra.section(u'=', 0, 0), extra.section(u'=', 1)});
        return r;
    };
    // X1 has a name that is too long. X2 and X3 hide ".." in percent codes:
    // "a/%2e%2e/%2e%2e/x3.bin" decodes to "a/../../x3.bin", one level above the start. X4 has a
    // path inside its file name. X5 belongs to another application, X6 and X7 share one file name,
    // X8 has a coded blank, and X9 and X10 name no file.
    c105.extraRows = {
        row(u"X1"_s, longName, u"docs/long.bin"_s),
        row(u"X2"_s, u"x2.bin"_s, u"%2e%2e/x2.bin"_s),
        row(u"X3"_s, u"x3.bin"_s, u"a/%2e%2e/%2e%2e/x3.bin"_s),
        Row{{"IDUNIVOCO", "X4"},
            {"APP", "CATALOGOMULTIMEDIA"},
            {"ESVENTANA", "0"},
            {"IDCONTENT", "1059"},
            {"FILENAME", "../x4.jpg"},
            {"PATHCONTENT", "docs/x4.jpg"}},
        Row{{"IDUNIVOCO", "X5"},
            {"APP", "OTRA"},
            {"ESVENTANA", "5"},
            {"FILENAME", "other.bin"},
            {"PATHCONTENT", "docs/other.bin"}},
        row(u"X6"_s, u"twin.bin"_s, u"docs/twin.bin"_s),
        row(u"X7"_s, u"twin.bin"_s, u"docs/twin-elsewhere.bin"_s),
        row(u"X8"_s, u"with blank.bin"_s, u"docs/with%20blank.bin"_s),
        row(u"X9"_s, u"null"_s, u"docs/null"_s, u"TIPOCONTENIDO=HTML"_s),
        row(u"X10"_s, u"  "_s, u"docs/blank"_s, u"TIPOCONTENIDO=HTML"_s),
    };
    // Most of the files that must not be fetched do exist on the server, so a wrong request would
    // succeed and show up in the lists below.
    c105.extraFiles = {u"docs/long.bin"_s, u"docs/other.bin"_s, u"docs/twin.bin"_s,    u"docs/with blank.bin"_s,
                       u"docs/null"_s,     u"docs/x4.jpg"_s,    u"imgTmp/160_x4.jpg"_s};
    serveIndex(u"hostile"_s, u"100"_s, {c105});
    signIn();
    QVERIFY(m_server->reset());

    auto sync =
        run<CatalogSyncHelper>([&](CatalogSyncHelper &t) { t.descargarActualizarCatalogo(c105.scheduler, c105.id); });
    QCOMPARE(sync->errors, QStringList());
    // "twin.bin" is listed once for its two rows, and the file name with a blank is the decoded
    // one.
    QCOMPARE(names(sync->onlyResult()), QStringList({"160_c105_p1.jpg", "c105_p1.jpg", "twin.bin", "with blank.bin"}));
    // Collects full paths, since gets() cuts off the first folder that is checked here.
    QStringList paths;
    for (const auto &v : m_server->requests())
        paths << v.toObject().value("path"_L1).toString();
    for (const QString &path : std::as_const(paths)) {
        QVERIFY2(path.startsWith(u"/JVT/"_s), qPrintable(path));
        QVERIFY2(!path.contains(u".."_s), qPrintable(path));
    }
    QStringList fetched = gets(); // in the engine's order

    fetched.sort();
    // The second twin path isn't requested, because the first row already supplies that file name.
    // The thumbnail derived from X4 is missing as well, although the server has it.
    QCOMPARE(fetched,
             QStringList({"docs/c105_p1.jpg", "docs/twin.bin", "docs/with blank.bin", "imgTmp/160_c105_p1.jpg"}));
    QCOMPARE(readFileBytes(uploads() + u"/with blank.bin"_s), SyncFixture::bytesOf(c105, u"docs/with blank.bin"_s));
    QVERIFY(!QFile::exists(m_dir.filePath(u"x2.bin"_s)));

    // Every row is stored and shown; the refused ones count as having no
    // file, both rows of the twin file are marked, the other application's
    // row is not.
    const auto downloaded = [](const QString &id) {
        return ContentDb::value(
            u"SELECT DESCARGADO FROM tbl_qor_contents WHERE IDUNIVOCO = '%1' AND SHOWING"_s.arg(id));
    };
    for (const QString &id : {u"X1"_s, u"X2"_s, u"X3"_s, u"X4"_s, u"X6"_s, u"X7"_s, u"X8"_s})
        QVERIFY2(downloaded(id).toBool(), qPrintable(id));
    // Not fetched by the sync and not marked, which leaves it for the checker.
    QCOMPARE(downloaded(u"X5"_s).toBool(), false);

    // The checker looks at file names only: it fetches the other
    // application's file once, passes over "null" and blank names, and
    // never asks for the refused ones, then or at a later open.
    QVERIFY(m_server->reset());
    auto check =
        run<CatalogCheckerHelper>([&](CatalogCheckerHelper &t) { t.getCatalogUndownloadedFiles(c105.scheduler); });
    QCOMPARE(names(check->onlyResult()), QStringList({"other.bin"}));
    QCOMPARE(gets(), QStringList({"docs/other.bin"}));
    QVERIFY(m_server->reset());
    // Now the other application's file is on disk too, so a second check finds nothing to do.
    auto again =
        run<CatalogCheckerHelper>([&](CatalogCheckerHelper &t) { t.getCatalogUndownloadedFiles(c105.scheduler); });
    QCOMPARE(again->onlyResult(), std::nullopt);
    QCOMPARE(gets(), QStringList());

    // A second sync replaces the stored control row instead of adding one.
    syncCatalog(c105);
    QCOMPARE(ContentDb::column(u"SELECT COUNT(*) FROM tbl_qor_contents WHERE IDUNIVOCO = 'TERMINALCONTROL'"_s),
             QVariantList({1}));
}

// The header and then the body query on one invoker get the same rows from
// a server that ignores CONTENT_FILTER: the body answer is still a new one,
// stored, fetched and shown.
void TestSync::updaterWithServerIgnoringTheFilter()
{
    const Catalog c107 = catalog(u"107"_s, u"1"_s, u"c107.png"_s, 2);
    serveIndex(u"nofilter"_s, u"100"_s, {c107});
    signIn();
    // Both faults stay on for all list queries of this test, so the header query and the body
    // query are affected alike.
    QVERIFY(m_server->addFault(JvtServiceInvoker::QUERY_LIST, u"ignore-filter"_s, 0, -1));
    // Rows that already hold every attribute the reading adds, so that the
    // second answer's text equals the first's.
    QVERIFY(m_server->addFault(JvtServiceInvoker::QUERY_LIST, u"complete-rows"_s, 0, -1));
    CatalogUpdaterHelper *updater = nullptr;
    auto header = run<CatalogUpdaterHelper>(
        [&](CatalogUpdaterHelper &t) { t.downloadSingleCatalog(c107.scheduler, c107.scheduler); }, &updater);
    const auto items = header->onlyResult();
    QVERIFY(items && items->size() == 1);

    TaskAnswers update(updater);
    updater->descargarActualizarCatalogo(items->first().toMap());
    QTRY_VERIFY_WITH_TIMEOUT(update.answers() > 0, 20000);
    QCOMPARE(update.errors, QStringList());
    // The cover isn't listed because the sign-in has already fetched it.
    QCOMPARE(names(update.onlyResult()),
             QStringList({"160_c107_p1.jpg", "c107_p1.jpg", "160_c107_p2.jpg", "c107_p2.jpg"}));
    const QStringList shown = ContentDb::fileNames(c107.scheduler, true);
    for (const QString &f : SyncFixture::contentFiles(c107)) {
        QVERIFY2(shown.contains(f), qPrintable(f));
        QCOMPARE(readFileBytes(uploads() + u'/' + f), SyncFixture::bytesOf(c107, f));
    }
    QCOMPARE(ContentDb::index(c107.scheduler, "SINCRONIZADO"), QVariant(1));
}

// An answer whose rows hold no catalog header of the player's application
// leaves the account without catalogs.
void TestSync::indexWithoutHeadersEmptiesTheIndex()
{
    const Catalog c101 = catalog(u"101"_s, u"1"_s, u"c101.png"_s, 1);
    const Catalog c102 = catalog(u"102"_s, u"1"_s, u"c102.png"_s, 1);
    serveIndex(u"before"_s, u"100"_s, {c101, c102});
    signIn();
    // Two catalogs are stored first, since an empty index at the end would prove nothing
    // otherwise.
    QCOMPARE(ContentDb::column(u"SELECT COUNT(*) FROM tbl_qor_catalogIndex"_s), QVariantList({2}));

    Catalog other = catalog(u"109"_s, u"1"_s, u"c109.png"_s, 1);
    // The rows arrive normally but belong to another application, so none of them becomes an index
    // entry.
    other.app = u"OTRA"_s;
    serveIndex(u"after"_s, u"101"_s, {other});
    auto index = run<IndexSyncHelper>([](IndexSyncHelper &t) { t.actualizarIndiceCatalogos(false); });
    QCOMPARE(index->errors, QStringList());
    // This counts as a successful refresh, not as an error, and the old entries are removed.
    QCOMPARE(index->completes.size(), 1);
    QCOMPARE(ContentDb::column(u"SELECT COUNT(*) FROM tbl_qor_catalogIndex"_s), QVariantList({0}));
}

void TestSync::logout_data() { refusalRows(true); }

void TestSync::logout()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, serverUp);
    QFETCH(QString, code);
    serveRefusalRow({});
    // Differs from the signatures in both accounts, so the check can tell that the stored value
    // was left alone.
    Configuracion::setFirmaServicio(u"55"_s);
    if (!serverUp)
        m_server.reset();

    auto a = run<IndexSyncHelper>([](IndexSyncHelper &t) { t.logoutStation(); });
    // Only a confirmed logout clears the account and its signature.
    if (code.isEmpty()) {
        QCOMPARE(a->onlyResult(), std::nullopt);
        QCOMPARE(Configuracion::getTerminal(), QString());
        QCOMPARE(Configuracion::getPass(), QString());
        QCOMPARE(Configuracion::getFirmaServicio(), QString());
    } else {
        QCOMPARE(a->errors, QStringList{code});
        QVERIFY(a->completes.isEmpty());
        // After a refusal or without a server the user stays signed in with the same account,
        // password and signature.
        QCOMPARE(Configuracion::getTerminal(), user);
        QCOMPARE(Configuracion::getPass(), password);
        QCOMPARE(Configuracion::getFirmaServicio(), u"55"_s);
    }
}

// The include below brings in the code moc generates, which is needed because the Q_OBJECT class
// is defined in a .cpp file.
QTEST_MAIN(TestSync)
#include "tst_sync.moc"
