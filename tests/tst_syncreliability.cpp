// A content sync killed with SIGKILL at several points and started again:
// the database stays sound, the shown generation is always complete and
// byte-identical to the server's files, and nothing is written outside the
// downloads folder but the database itself. One kill lands between files'
// arrival and their grouped downloaded mark: the next sync finds those
// files in place and does not fetch them again.
// Two syncs of one catalog on one home folder, in two processes or in one,
// the second started at several points of the first: the catalog shows one
// whole version afterwards, and a sync whose rows the other purged says so.
#include "com/config/Configuracion.h"
#include "com/core/CatalogSyncHelper.h"
#include "com/core/IndexSyncHelper.h"
#include "com/databases/sqlite/DataBaseHelper.h"
#include "platform/Folders.h"
#include "platform/SecretStore.h"
#include "support/CatalogServer.h"
#include "support/SyncFixture.h"
#include "support/SyncProbe.h"
#include "support/TestSupport.h"
#include "support/fakes/PlatformFakes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const char *kChildRoot = "QZM_SYNC_CHILD_ROOT";
const char *kChildPort = "QZM_SYNC_CHILD_PORT";
const char *kChildHoldMarks = "QZM_SYNC_CHILD_HOLD_MARKS";
// A second sync of the catalog starts in the same process after this many arrivals.
const char *kChildPairAfter = "QZM_SYNC_CHILD_PAIR_AFTER";

SyncFixture::Catalog bigCatalog(const QString &firma, int renamedFrom)
{
    SyncFixture::Catalog c;
    c.id = u"301"_s;
    c.scheduler = u"9301"_s;
    c.firma = firma;
    c.fileSize = 6000;
    for (int i = 1; i <= 150; ++i)
        c.pages << (i >= renamedFrom ? u"g2_%1.jpg"_s : u"g1_%1.jpg"_s).arg(i);
    return c;
}

void say(const char *line)
{
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// The child: signs in over the given folders and runs the catalog's content sync.
// With holdMarks the downloaded marks wait until the batch ends. With
// pairAfter >= 0 a second sync ("B"; the first is "A") starts in the same
// process after that many arrivals of the first, and the child ends when
// both have answered. Lines: SYNC, GEN <generation>, FILE, DONE, ERROR <code>.
int runChild(const QString &root, const QString &port, bool holdMarks, int pairAfter)
{
    platform::Folders::install(std::make_unique<platform::FoldersFake>(root));
    platform::SecretStore::install(std::make_unique<platform::SecretStoreFake>());
    Configuracion::setBuiltInServersForTests(u"Local|127.0.0.1|%1|JVT|webQzm"_s.arg(port));
    Configuracion::cargar(platform::Folders::instance().documents() + u"/Qorvane"_s, QString());
    if (const auto server = Configuracion::getServerEspecifico(u"Local"_s))
        Configuracion::configurarDatos(u"ana"_s, *server, u"secreto"_s, true, u"STARTMODE_LOGIN"_s, false);
    QDir().mkpath(platform::Folders::instance().documents() + u"/Qorvane"_s);

    int exitCode = -1;
    auto *index = new IndexSyncHelper;
    auto *sync = new CatalogSyncHelper;
    CatalogSyncHelper *second = nullptr;
    if (holdMarks)
        sync->setMarkGrouping(600000, 1000000);
    const bool pair = pairAfter >= 0;
    int answers = 0;
    bool failed = false;
    const auto tell = [pair](const char *who, const QByteArray &line) {
        say((pair ? QByteArray(who) + ' ' + line : line).constData());
    };
    const auto answered = [&](bool ok) {
        failed = failed || !ok;
        if (!pair || ++answers == 2 || !second)
            exitCode = failed ? 1 : 0;
    };
    const auto watch = [&](CatalogSyncHelper *helper, const char *who) {
        QObject::connect(helper, &TaskObject::operationComplete, helper, [=] {
            tell(who, "DONE");
            answered(true);
        });
        QObject::connect(helper, &TaskObject::operationError, helper, [=](const SyncOperationErrorEvent &e) {
            tell(who, "ERROR " + e.errorType.toUtf8());
            answered(false);
        });
    };
    watch(sync, "A");
    int arrivals = 0;
    QObject::connect(sync, &TaskObject::fileDownloadComplete, sync, [&] {
        tell("A", "FILE");
        if (pair && ++arrivals == pairAfter) {
            second = new CatalogSyncHelper;
            watch(second, "B");
            tell("B", "GEN " + second->dataBaseHelper()->generacion().toUtf8());
            second->descargarActualizarCatalogo(u"9301"_s, u"301"_s);
        }
    });
    QObject::connect(index, &TaskObject::operationError, index, [&] { exitCode = 2; });
    // The database set-up answers before it returns; the index sync answers
    // later, and only then does the content sync start, as after a sign-in.
    int indexSteps = 0;
    QObject::connect(index, &TaskObject::operationComplete, index, [&, index] {
        if (++indexSteps == 1) {
            index->actualizarIndiceCatalogos(false);
            return;
        }
        index->dispose();
        say("SYNC");
        tell("A", "GEN " + sync->dataBaseHelper()->generacion().toUtf8());
        sync->descargarActualizarCatalogo(u"9301"_s, u"301"_s);
    });
    index->initDataBase();
    while (exitCode < 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    sync->dispose();
    delete sync;
    delete second;
    delete index;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return exitCode;
}

} // namespace

class TestSyncReliability : public QObject {
    Q_OBJECT
private slots:
    void killedSyncsLeaveCompleteGenerations();
    void interleavedSyncsShowOneWholeVersion_data();
    void interleavedSyncsShowOneWholeVersion();

private:
    // Runs the child; kills it once it has reported `files` arrivals (-1: let it finish).
    void runChildUntil(int files, bool *finished, bool holdMarks = false);
    void checkState(const QString &when);
    // Kills a sync whose marks wait, after some arrivals: the files are in
    // place, their rows unmarked. Returns the names of those files.
    QStringList killBeforeMarks(const QString &when);
    int fetches(const QString &fileName);

    TempFolders m_root; // the child works over the same folders
    std::unique_ptr<CatalogServer> m_server;
    QList<SyncFixture::Catalog> m_served; // every generation the server has had
};

void TestSyncReliability::runChildUntil(int files, bool *finished, bool holdMarks)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildRoot), m_root.root());
    env.insert(QString::fromLatin1(kChildPort), QString::number(m_server->port()));
    if (holdMarks)
        env.insert(QString::fromLatin1(kChildHoldMarks), u"1"_s);
    child.setProcessEnvironment(env);
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted(10000));
    int arrived = -1; // "SYNC" counts as the start of the sync
    QByteArray pending;
    const QDeadlineTimer deadline(60000);
    while (child.state() == QProcess::Running && !deadline.hasExpired()) {
        child.waitForReadyRead(100);
        pending += child.readAllStandardOutput();
        while (pending.contains('\n')) {
            const QByteArray line = pending.left(pending.indexOf('\n'));
            pending.remove(0, line.size() + 1);
            if (line == "SYNC" || line == "FILE")
                ++arrived;
        }
        if (files >= 0 && arrived >= files) {
            child.kill(); // SIGKILL
            break;
        }
    }
    child.waitForFinished(10000);
    *finished = child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

void TestSyncReliability::checkState(const QString &when)
{
    const QString documents = m_root.root() + u"/documents"_s;
    const QString uploads = documents + u"/Qorvane/uploads"_s;
    QCOMPARE(ContentDb::integrityCheck(), u"ok"_s);

    // Every shown row's file is in place with the server's bytes.
    const QStringList shown = ContentDb::fileNames(u"9301"_s, true);
    for (const QString &name : shown) {
        if (name.isEmpty() || name == "NULL"_L1)
            continue;
        QFile f(uploads + u"/"_s + name);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(when + u": shown file missing "_s + name));
        QCOMPARE(f.readAll(), SyncFixture::bytesOf(m_served.last(), name));
    }
    // A shown generation is whole: the files of exactly one generation, each
    // once, or none.
    if (!shown.isEmpty()) {
        QStringList files;
        for (const QString &name : shown) {
            if (!name.isEmpty() && name != "NULL"_L1)
                files << name;
        }
        files.sort();
        const bool matches = std::any_of(m_served.cbegin(), m_served.cend(), [&](const SyncFixture::Catalog &c) {
            QStringList expected = SyncFixture::contentFiles(c);
            expected.sort();
            return files == expected;
        });
        QVERIFY2(matches, qPrintable(when + u": the shown rows are no one generation"_s));
    }
    // Every finished file is whole; nothing else was written in the documents folder.
    for (const QString &name : filesUnder(uploads))
        QCOMPARE(QFile(uploads + u"/"_s + name).size(), qint64(m_served.last().fileSize));
    QStringList outside;
    for (const QString &file : filesUnder(documents)) {
        if (!file.startsWith("Qorvane/uploads/"_L1) && !file.startsWith("Qorvane/Contents.sql"_L1))
            outside << file;
    }
    QVERIFY2(outside.isEmpty(), qPrintable(when + u": written outside: "_s + outside.join(u", "_s)));
}

QStringList TestSyncReliability::killBeforeMarks(const QString &when)
{
    const QString uploads = m_root.root() + u"/documents/Qorvane/uploads"_s;
    const QSet<QString> before = filesUnder(uploads);
    bool finished = false;
    runChildUntil(20, &finished, true);
    checkState(when);
    if (QTest::currentTestFailed())
        return {};
    [&] { QVERIFY2(!finished, qPrintable(when + u": the sync ended before the kill"_s)); }();
    QStringList arrived = (filesUnder(uploads) - before).values();
    arrived.sort();
    [&] { QVERIFY2(arrived.size() >= 20, qPrintable(when + u": too few files arrived"_s)); }();
    for (const QString &name : std::as_const(arrived)) {
        const QVariantList marks = ContentDb::column(
            u"SELECT DESCARGADO FROM tbl_qor_contents WHERE IDSCHEDULER = 9301 AND NOT SHOWING AND FILENAME = '%1'"_s
                .arg(name));
        [&] {
            QVERIFY2(!marks.isEmpty(), qPrintable(when + u": no stored row names "_s + name));
            QVERIFY2(!marks.contains(QVariant(qint64(1))),
                     qPrintable(when + u": the mark of "_s + name + u" was written before the kill"_s));
        }();
    }
    return arrived;
}

int TestSyncReliability::fetches(const QString &fileName)
{
    int n = 0;
    for (const auto &v : m_server->requests()) {
        const QJsonObject request = v.toObject();
        n += request.value("method"_L1).toString() == "GET"_L1
             && request.value("path"_L1).toString().endsWith(u"/"_s + fileName);
    }
    return n;
}

void TestSyncReliability::killedSyncsLeaveCompleteGenerations()
{
    const QString fixtureDir = m_root.root() + u"/fixture"_s;
    SyncFixture first(fixtureDir);
    first.addAccount({u"ana"_s, u"secreto"_s, u"1"_s, u"0"_s, u"0"_s, {u"301"_s}, {}});
    m_served << bigCatalog(u"1"_s, 1000);
    first.addCatalog(m_served.last());
    QVERIFY(first.write());
    m_server = std::make_unique<CatalogServer>(fixtureDir);
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->startError()));
    // Slightly slow transfers, so that a kill lands where it is aimed.
    QVERIFY(m_server->addFault(u".jpg"_s, u"delay"_s, 3, -1));

    // Two generations: killed at the start, early, midway and near the end,
    // then let finish.
    for (int generation = 1; generation <= 2; ++generation) {
        if (generation == 2) {
            SyncFixture second(m_root.root() + u"/fixture2"_s);
            second.addAccount({u"ana"_s, u"secreto"_s, u"2"_s, u"0"_s, u"0"_s, {u"301"_s}, {}});
            m_served << bigCatalog(u"2"_s, 76);
            second.addCatalog(m_served.last());
            QVERIFY(second.write());
            QVERIFY(m_server->switchFixtures(second.dir()));
        }
        // Killed after files arrived and before their marks were written.
        const QStringList unmarked = killBeforeMarks(u"generation %1, killed before the marks"_s.arg(generation));
        if (QTest::currentTestFailed())
            return;
        // Files this generation fetches: all 300 at first, the 150 renamed ones then.
        const int toFetch = generation == 1 ? 300 : 150;
        for (int files : {0, 7, toFetch / 5, toFetch / 2, toFetch - 10, -1}) {
            bool finished = false;
            runChildUntil(files, &finished);
            const QString when = u"generation %1, killed after %2 files"_s.arg(generation).arg(files);
            checkState(when);
            if (QTest::currentTestFailed())
                return;
            if (files >= 0 && files <= toFetch / 2) {
                QVERIFY2(!finished, qPrintable(when + u": the sync ended before the kill"_s));
                // Killed mid-way: the previous generation is still the one shown.
                QCOMPARE(ContentDb::fileNames(u"9301"_s, true).filter(u"g2_"_s).isEmpty(), true);
            }
            if (files < 0) {
                QVERIFY2(finished, qPrintable(when));
                QCOMPARE(ContentDb::count(u"9301"_s, false), 0);
                QCOMPARE(ContentDb::fileNames(u"9301"_s, true).filter(u"g2_"_s).isEmpty(), generation == 1);
                // The files whose marks were lost were found in place, not fetched again.
                for (const QString &name : unmarked)
                    QCOMPARE(fetches(name), 1);
            }
        }
    }
}

namespace {

// A child process whose stdout lines are collected as they come.
class Child {
public:
    Child(const QString &root, quint16 port, int pairAfter = -1)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildRoot), root);
        env.insert(QString::fromLatin1(kChildPort), QString::number(port));
        if (pairAfter >= 0)
            env.insert(QString::fromLatin1(kChildPairAfter), QString::number(pairAfter));
        m_process.setProcessEnvironment(env);
        m_process.setStandardErrorFile(QProcess::nullDevice());
        m_process.start(QCoreApplication::applicationFilePath(), {});
    }
    ~Child()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    const QStringList &lines()
    {
        m_pending += m_process.readAllStandardOutput();
        qsizetype end;
        while ((end = m_pending.indexOf('\n')) >= 0) {
            m_lines << QString::fromUtf8(m_pending.left(end));
            m_pending.remove(0, end + 1);
        }
        return m_lines;
    }
    bool has(const QString &line) { return lines().contains(line); }
    // The generation of the sync that printed "<who>GEN <generation>".
    QString generation(const QString &who = QString())
    {
        const QString prefix = who + u"GEN "_s;
        for (const QString &line : lines()) {
            if (line.startsWith(prefix))
                return line.mid(prefix.size());
        }
        return {};
    }
    bool finished() { return m_process.state() == QProcess::NotRunning; }
    int exitCode() const { return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1; }

private:
    QProcess m_process;
    QByteArray m_pending;
    QStringList m_lines;
};

int requestsFor(CatalogServer &server, const QString &pathEnd, const QString &query = QString())
{
    int n = 0;
    for (const auto &v : server.requests()) {
        const QJsonObject r = v.toObject();
        n += query.isEmpty() ? r.value("path"_L1).toString().endsWith(pathEnd)
                             : r.value("query"_L1).toString().contains(query);
    }
    return n;
}

} // namespace

void TestSyncReliability::interleavedSyncsShowOneWholeVersion_data()
{
    // Where the first sync is when the second one starts.
    QTest::addColumn<QString>("offset");
    QTest::addColumn<bool>("firstSucceeds");
    QTest::newRow("before the rows are stored") << u"query"_s << true;
    QTest::newRow("during the download") << u"download"_s << false;
    QTest::newRow("at the activation") << u"activation"_s << true;
    QTest::newRow("one process, during the download") << u"pair"_s << false;
}

void TestSyncReliability::interleavedSyncsShowOneWholeVersion()
{
    QFETCH(QString, offset);
    QFETCH(bool, firstSucceeds);

    // A home folder and a server of its own; the catalog's files come slowly.
    const QString root = m_root.root() + u"/"_s + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_');
    platform::Folders::install(std::make_unique<platform::FoldersFake>(root));
    const auto restoreFolders =
        qScopeGuard([this] { platform::Folders::install(std::make_unique<platform::FoldersFake>(m_root.root())); });
    SyncFixture::Catalog version;
    version.id = u"301"_s;
    version.scheduler = u"9301"_s;
    version.firma = u"1"_s;
    version.fileSize = 4000;
    for (int i = 1; i <= 40; ++i)
        version.pages << u"g1_%1.jpg"_s.arg(i);
    SyncFixture fixture(root + u"/fixture"_s);
    fixture.addAccount({u"ana"_s, u"secreto"_s, u"1"_s, u"0"_s, u"0"_s, {u"301"_s}, {}});
    fixture.addCatalog(version);
    QVERIFY(fixture.write());
    CatalogServer server(fixture.dir());
    QVERIFY2(server.isRunning(), qPrintable(server.startError()));
    QVERIFY(server.addFault(u".jpg"_s, u"delay"_s, 5, -1));
    // The downloader takes the files in the order of their names.
    QStringList files = SyncFixture::contentFiles(version);
    files.sort();
    const QString middleFile = u"/"_s + files.at(files.size() / 2);
    const QString lastFile = u"/"_s + files.last();
    const QString catalogQuery = u"getCampaignAndResources20121106_CATALOG_BY_PARAM"_s;
    const int rowsOfVersion = 2 * int(version.pages.size()) + 2; // header, pages, thumbnails, web row

    std::unique_ptr<Child> first, second;
    const int timeout = 90000;
    if (offset == "query"_L1) {
        // The first has purged and waits for its rows; the second stores its own meanwhile.
        QVERIFY(server.addFault(catalogQuery, u"hold"_s, 0, 2));
        first = std::make_unique<Child>(root, server.port());
        QTRY_COMPARE_WITH_TIMEOUT(requestsFor(server, {}, catalogQuery), 1, timeout); // its index
        QVERIFY(server.release(catalogQuery));
        QTRY_COMPARE_WITH_TIMEOUT(requestsFor(server, {}, catalogQuery), 2, timeout); // its rows
        QVERIFY(first->has(u"SYNC"_s));
        second = std::make_unique<Child>(root, server.port());
        QTRY_VERIFY_WITH_TIMEOUT(ContentDb::count(version.scheduler, false) == rowsOfVersion, timeout);
        QVERIFY(server.release(catalogQuery));
    } else if (offset == "download"_L1) {
        // The first has stored its rows and waits for a file; the second purges them.
        QVERIFY(server.addFault(middleFile, u"hold"_s, 0, 1));
        first = std::make_unique<Child>(root, server.port());
        QTRY_COMPARE_WITH_TIMEOUT(requestsFor(server, middleFile), 1, timeout);
        second = std::make_unique<Child>(root, server.port());
        QTRY_VERIFY_WITH_TIMEOUT(second->finished(), timeout);
        QVERIFY(server.release(middleFile));
    } else if (offset == "activation"_L1) {
        // The second has started and waits before its purge while the first
        // gets its last file and activates.
        QVERIFY(server.addFault(lastFile, u"hold"_s, 0, 1));
        first = std::make_unique<Child>(root, server.port());
        QTRY_COMPARE_WITH_TIMEOUT(requestsFor(server, lastFile), 1, timeout);
        const int queries = requestsFor(server, {}, catalogQuery);
        QVERIFY(server.addFault(catalogQuery, u"hold"_s, 0, 1));
        second = std::make_unique<Child>(root, server.port());
        QTRY_COMPARE_WITH_TIMEOUT(requestsFor(server, {}, catalogQuery), queries + 1, timeout);
        QVERIFY(server.release(lastFile));
        QTRY_VERIFY_WITH_TIMEOUT(first->finished(), timeout);
        QVERIFY(server.release(catalogQuery));
    } else {
        first = std::make_unique<Child>(root, server.port(), 10);
    }
    QTRY_VERIFY_WITH_TIMEOUT(first->finished(), timeout);
    if (second)
        QTRY_VERIFY_WITH_TIMEOUT(second->finished(), timeout);

    // Who answered what: the sync whose rows the other purged says so.
    struct Outcome {
        QString generation;
        bool done;
        bool failed;
    };
    QList<Outcome> outcomes;
    if (second) {
        for (Child *child : {first.get(), second.get()})
            outcomes << Outcome{child->generation(), child->has(u"DONE"_s),
                                child->has(u"ERROR ERROR_OPERATION_ERROR"_s)};
    } else {
        for (const QString &who : {u"A "_s, u"B "_s})
            outcomes << Outcome{first->generation(who), first->has(who + u"DONE"_s),
                                first->has(who + u"ERROR ERROR_OPERATION_ERROR"_s)};
    }
    QVERIFY2(!outcomes[0].generation.isEmpty() && !outcomes[1].generation.isEmpty(),
             qPrintable(first->lines().join(u'|')));
    QCOMPARE(outcomes[0].done, firstSucceeds);
    QCOMPARE(outcomes[0].failed, !firstSucceeds);
    QVERIFY(outcomes[1].done);

    // One whole version is shown, stored by a sync that succeeded.
    QCOMPARE(ContentDb::integrityCheck(), u"ok"_s);
    const QVariantList shownGenerations =
        ContentDb::column(u"SELECT DISTINCT GENERACION FROM tbl_qor_contents WHERE IDSCHEDULER = 9301 AND SHOWING"_s);
    QCOMPARE(shownGenerations.size(), 1);
    const QString shown = shownGenerations.first().toString();
    QVERIFY(std::any_of(outcomes.cbegin(), outcomes.cend(),
                        [&](const Outcome &o) { return o.done && o.generation == shown; }));
    QCOMPARE(ContentDb::count(version.scheduler, true), rowsOfVersion);
    QStringList shownFiles = ContentDb::fileNames(version.scheduler, true).filter(u".jpg"_s);
    shownFiles.sort();
    QCOMPARE(shownFiles, files);
    const QString uploads = root + u"/documents/Qorvane/uploads/"_s;
    for (const QString &name : std::as_const(files)) {
        QFile f(uploads + name);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(u"shown file missing "_s + name));
        QCOMPARE(f.readAll(), SyncFixture::bytesOf(version, name));
    }
    QCOMPARE(ContentDb::index(version.scheduler, u"SINCRONIZADO"_s), QVariant(qint64(1)));
}

int main(int argc, char **argv)
{
    const QByteArray root = qgetenv(kChildRoot);
    if (!root.isEmpty()) {
        QCoreApplication app(argc, argv);
        bool paired = false;
        const int pairAfter = qEnvironmentVariableIntValue(kChildPairAfter, &paired);
        return runChild(QString::fromLocal8Bit(root), QString::fromLocal8Bit(qgetenv(kChildPort)),
                        qEnvironmentVariableIsSet(kChildHoldMarks), paired ? pairAfter : -1);
    }
    QCoreApplication app(argc, argv);
    TestSyncReliability test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_syncreliability.moc"
