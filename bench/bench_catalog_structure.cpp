// Times the structure build of a large catalog (500 pages of 20 resources
// each, settings included) read from the local database, beside an anchor
// that reads the same rows with the sqlite3 C API (the same two queries,
// their texts made strings) and parses each with a bare QXmlStreamReader
// pass; best of three of each, the order of the two alternating between
// runs (three, or as many as the first argument asks for). An item reads
// its settings when they are first used (the page on screen): the build is
// timed alone and, for comparison, followed by a first use of every item's
// settings. Beside the wall times, the CPU time of the thread: on a busy
// machine the wall time of work this short mostly shows the other load.
#include "com/Catalog.h"
#include "com/Page.h"
#include "com/Resource.h"
#include "com/config/Configuracion.h"
#include "com/databases/sqlite/DataBaseHelper.h"
#include "com/util/RowText.h"
#include "platform/Folders.h"
#include "platform/SecretStore.h"
#include "support/fakes/PlatformFakes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <time.h>

namespace {

// Each page brings a page row, a thumbnail row and kResourcesPerPage resource rows, so 500 pages
// make 500 * 22 = 11000 rows. main fails the run when the build yields another number of pages.
constexpr int kPages = 500;
constexpr int kResourcesPerPage = 20;
constexpr int kDefaultRuns = 3;
// The stored rows, the anchor's third query parameter and the Catalog built in main all use this
// one key. If they differed, the queries would select nothing.
const QString kScheduler = QStringLiteral("4711");
const QString kUnivoco = QStringLiteral("CAT-4711");

// Percent-encodes the text except for letters, digits, '~' and the characters listed here. The
// result is plain ASCII, so reading it as Latin-1 loses nothing: <params a="1"/> becomes
// %3Cparams%20a%3D%221%22/%3E.
QString escape(const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text, "@*_+-./")); }

// Builds one row element that carries its data as attributes, in the order of the list. The stream
// writer escapes markup characters in the values, so a caller passes them raw. No XML declaration
// is written, because the document is never started.
QString row(const QList<std::pair<QString, QString>> &attributes)
{
    QString text;
    QXmlStreamWriter w(&text);
    w.writeStartElement(QStringLiteral("row"));
    for (const auto &[name, value] : attributes)
        w.writeAttribute(name, value);
    w.writeEndElement();
    return text;
}

// Makes the rows in storage order: a page, its thumbnail, then its resources. The ids come from
// one counter, so they don't repeat: the first page is 100001, its resources are 100002 to 100021,
// and the second page is 100022.
QStringList catalogRows()
{
    QStringList rows;
    const QString types[] = {QStringLiteral("IMAGE"), QStringLiteral("TEXT"), QStringLiteral("VIDEO"),
                             QStringLiteral("GOTO"), QStringLiteral("HTML")};
    const QString modes[] = {QStringLiteral("LAYOUT"), QStringLiteral("POPUP"), QStringLiteral("GROUPS")};
    int id = 100000;
    for (int p = 0; p < kPages; ++p) {
        const QString pageId = QString::number(++id);
        // TEXTO4 counts down from 500 to 1 while the rows are stored upwards, so the order of this
        // field is the reverse of the stored order. TEXTO6 changes every 20 pages, and the first
        // page of each such group has "1" in TEXTO7, the others an empty text.
        rows << row({{QStringLiteral("IDCONTENT"), pageId},
                     {QStringLiteral("IDRESOURCE"), QStringLiteral("1")},
                     {QStringLiteral("ESVENTANA"), QStringLiteral("0")},
                     {QStringLiteral("IDSCHEDULER"), kScheduler},
                     {QStringLiteral("IDUNIVOCO"), QStringLiteral("U") + pageId},
                     {QStringLiteral("TEXTO4"), QString::number(kPages - p)},
                     {QStringLiteral("TEXTO5"), QStringLiteral("Page %1").arg(p + 1)},
                     {QStringLiteral("TEXTO6"), QStringLiteral("Chapter %1").arg(p / 20)},
                     {QStringLiteral("TEXTO7"), p % 20 == 0 ? QStringLiteral("1") : QString()},
                     {QStringLiteral("FILENAME"), QStringLiteral("page_%1.jpg").arg(pageId)},
                     {QStringLiteral("PATHCONTENT"), QStringLiteral("uploads/page_%1.jpg").arg(pageId)}});
        // The thumbnail hangs on its page through ESVENTANA, as the resources do. Its id is the
        // page's with a T in front, so it takes no number from the counter, and its IDUNIVOCO is
        // the catalog's rather than one of its own.
        rows << row({{QStringLiteral("IDCONTENT"), QStringLiteral("T") + pageId},
                     {QStringLiteral("ESVENTANA"), pageId},
                     {QStringLiteral("IDSCHEDULER"), kScheduler},
                     {QStringLiteral("IDUNIVOCO"), kUnivoco},
                     {QStringLiteral("TEXTO5"), QStringLiteral("THUMBNAIL")},
                     {QStringLiteral("FILENAME"), QStringLiteral("160_page_%1.jpg").arg(pageId)}});
        for (int r = 0; r < kResourcesPerPage; ++r) {
            const QString resId = QString::number(++id);
            // Position, layer and group vary with r: for r = 19 they are x 570, y 380, layer 2 and
            // group g1. The x values matter to main, which adds up what the items return for x and
            // stops when the sum is not above zero.
            const QString settings =
                QStringLiteral("<settings x=\"%1\" y=\"%2\" width=\"120\" height=\"80\" popUpX=\"10\" popUpY=\"20\" "
                               "popUpWidth=\"600\" popUpHeight=\"400\" layer=\"%3\" popUpLayer=\"1\" transparent=\"0\" "
                               "cerrar=\"1\" marco=\"1\" cerrarAdentro=\"1\" buttonGroup=\"g%4\" tipoBoton=\"BOTON2\" "
                               "moveIn=\"ARRIBA\" durationIn=\"0.5\" fadeOut=\"FADE\"/>")
                    .arg(r * 30)
                    .arg(r * 20)
                    .arg(r % 5 - 2)
                    .arg(r % 3);
            // The type repeats every 5 resources and the mode every 3, so the pair repeats only
            // after 15. The 20 resources of a page therefore meet every pairing of the two arrays.
            const QString type = types[r % 5];
            // The settings and params are XML inside an attribute, percent-encoded first. A single
            // parse of the row yields them as text only; using them takes a decoding and a second
            // parse. Just the GOTO items, r = 3, 8, 13 and 18, have a TEXTO8, the id of their own
            // page.
            rows << row({{QStringLiteral("IDCONTENT"), resId},
                         {QStringLiteral("IDRESOURCE"), QStringLiteral("7")},
                         {QStringLiteral("ESVENTANA"), pageId},
                         {QStringLiteral("IDSCHEDULER"), kScheduler},
                         {QStringLiteral("IDUNIVOCO"), QStringLiteral("U") + resId},
                         {QStringLiteral("FILENAME"), QStringLiteral("res_%1.jpg").arg(resId)},
                         {QStringLiteral("PATHCONTENT"), QStringLiteral("uploads/res_%1.jpg").arg(resId)},
                         {QStringLiteral("TEXTO4"), QString::number(r)},
                         {QStringLiteral("TEXTO5"), QStringLiteral("Item %1").arg(resId)},
                         {QStringLiteral("TEXTO6"), escape(settings)},
                         {QStringLiteral("TEXTO7"), modes[r % 3]},
                         {QStringLiteral("TEXTO8"), type == QStringLiteral("GOTO") ? pageId : QString()},
                         {QStringLiteral("TEXTO9"), type},
                         {QStringLiteral("TEXTO10"), escape(QStringLiteral("<params a=\"1\"/>"))}});
        }
    }
    return rows;
}

// CPU time of the calling thread.
double threadCpuMs()
{
    // A single reading says nothing by itself; callers subtract two of them taken on the same
    // thread. Time spent waiting or in other threads is not in it.
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Walks the whole text and counts the attributes, which gives the callers a result that proves the
// parse did something. Malformed XML also ends the loop, since atEnd() turns true on an error; the
// count so far is returned.
qsizetype parse(const QString &text)
{
    qsizetype attributes = 0;
    QXmlStreamReader reader(text);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            attributes += reader.attributes().size();
    }
    return attributes;
}

// Parses texts already in memory, so neither the database nor the conversion from UTF-8 is in this
// time. An empty result is only reported; the time is returned all the same.
double bareParseMs(const QStringList &rows)
{
    QElapsedTimer t;
    t.start();
    qsizetype attributes = 0;
    for (const QString &text : rows)
        attributes += parse(text);
    const double ms = t.nsecsElapsed() / 1e6;
    if (attributes == 0)
        std::printf("no attributes read\n");
    return ms;
}

// The anchor: the rows the build reads, fetched with the sqlite3 C API and
// parsed. -1 when the database cannot be read.
double sqliteAnchorMs(const QString &database, qsizetype *rowsRead, double *cpuMs)
{
    const double cpuAtStart = threadCpuMs();
    static const char *const queries[] = {
        "SELECT ROW FROM tbl_qor_contents WHERE USERNAME = ?1 AND SERVERNAME = ?2 AND IDSCHEDULER = ?3 "
        "AND SHOWING = TRUE ORDER BY id",
        "SELECT ROW FROM tbl_qor_catalogIndex WHERE USERNAME = ?1 AND SERVERNAME = ?2 AND IDSCHEDULER = ?3 "
        "ORDER BY id",
    };
    // These three buffers have to outlive both statements: they are bound as SQLITE_STATIC, which
    // makes sqlite keep the pointers instead of copying the bytes.
    const QByteArray user = Configuracion::getTerminal().toUtf8();
    const QByteArray server = Configuracion::getServerSeleccionado()->label.toUtf8();
    const QByteArray scheduler = kScheduler.toUtf8();
    QElapsedTimer t;
    t.start();
    sqlite3 *db = nullptr;
    // sqlite may hand out a handle even when opening fails, so it is closed on that path too.
    // *rowsRead and *cpuMs are not written then; the caller sets them beforehand.
    if (sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    qsizetype attributes = 0;
    *rowsRead = 0;
    bool ok = true;
    for (const char *sql : queries) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            ok = false;
            break;
        }
        sqlite3_bind_text(st, 1, user.constData(), int(user.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 2, server.constData(), int(server.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 3, scheduler.constData(), int(scheduler.size()), SQLITE_STATIC);
        // An error ends this loop just as the last row does. The caller notices a short read by
        // comparing *rowsRead with the rows it stored.
        while (sqlite3_step(st) == SQLITE_ROW) {
            // The text is asked for before its length, so that the byte count belongs to the UTF-8
            // form. The pointer holds only until the next step, and fromUtf8 copies the bytes
            // before that.
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(st, 0));
            const QString row = QString::fromUtf8(text, sqlite3_column_bytes(st, 0));
            attributes += parse(row);
            ++*rowsRead;
        }
        sqlite3_finalize(st);
    }
    // Closing belongs to the measured time, which runs from opening the file to here. Both
    // statements are finalized by now; sqlite refuses to close a connection that still has open
    // ones.
    sqlite3_close(db);
    const double ms = t.nsecsElapsed() / 1e6;
    *cpuMs = threadCpuMs() - cpuAtStart;
    if (!ok || attributes == 0)
        return -1;
    return ms;
}

// Stores the rows as a finished content sync of the account leaves them.
bool storeCatalog(const QStringList &rows)
{
    // The account is taken from the configuration, as in sqliteAnchorMs, so the anchor finds the
    // rows under the same user and server names. Errors arrive as a signal; the handler is
    // connected before initDataBase() so that a failed setup counts too.
    DataBaseHelper db(Configuracion::getTerminal(), Configuracion::getServerSeleccionado()->label);
    bool failed = false;
    QObject::connect(&db, &DataBaseHelper::error, [&failed] { failed = true; });
    db.initDataBase();
    const QString header = row({{QStringLiteral("IDUNIVOCO"), kUnivoco},
                                {QStringLiteral("IDSCHEDULER"), kScheduler},
                                {QStringLiteral("ESVENTANA"), QStringLiteral("-1")},
                                {QStringLiteral("TEXTO5"), QStringLiteral("CATALOGOMULTIMEDIA_") + kScheduler},
                                {QStringLiteral("TEXTO6"), QStringLiteral("Large catalog")}});
    db.insertarNuevosCatalogosIndice({IndexItem{kScheduler, kUnivoco, kScheduler, {}, QStringLiteral("1"), header}});
    RowItemList items;
    for (const QString &text : rows) {
        RowItem item;
        item.idscheduler = kScheduler;
        item.row = text;
        item.descargado = true;
        items << item;
    }
    // The rows have to be in the table before they can be activated. The anchor's first query
    // takes only rows with SHOWING = TRUE, so with rows left inactive main would stop at its row
    // count.
    db.insertarContenidos(items);
    db.activarContenidosDescargadosCatalogo(kScheduler);
    db.closeConnection();
    return !failed;
}

// Reads one settings field of every item, as showing every page would.
double readEverySetting(const QList<Resource *> &resources)
{
    // The items nest, so the sum goes down through each item's own list; an empty list gives 0 and
    // ends the descent.
    double sum = 0;
    for (const Resource *r : resources)
        sum += r->x() + readEverySetting(r->resourcesArr());
    return sum;
}

// The fastest run: the least disturbed by other work on the machine.
double fastest(const QList<double> &v) { return *std::min_element(v.begin(), v.end()); }

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    auto folders = std::make_unique<platform::FoldersFake>(dir.path());
    // The path is read before the fake is moved into install(), because folders is null
    // afterwards. Both fakes are in place before the configuration is loaded.
    const QString product = folders->documents() + QStringLiteral("/Qorvane");
    platform::Folders::install(std::move(folders));
    platform::SecretStore::install(std::make_unique<platform::SecretStoreFake>());
    QDir().mkpath(product);
    Configuracion::cargar(product, QString());
    Configuracion::configurarDatos(QStringLiteral("bench"), Configuracion::getServers().value(0), QString(), false,
                                   QString(), false);
    if (!Configuracion::getServerSeleccionado()) {
        std::printf("no server to store the catalog for\n");
        return 1;
    }

    const QStringList rows = catalogRows();
    std::printf("rows: %lld\n", static_cast<long long>(rows.size()));
    if (!storeCatalog(rows)) {
        std::printf("the rows could not be stored\n");
        return 1;
    }

    // Text that is not a number converts to 0 and is raised to 1, so "abc", "0" and "-2" all give
    // one run; without an argument there are three.
    const int runs = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : kDefaultRuns;
    QList<double> ours, withSettings, reference, anchor, oursCpu, anchorCpu;
    for (int run = 0; run < runs; ++run) {
        // the order alternates, so that neither always runs on a warmer cache
        const auto runAnchor = [&] {
            qsizetype read = 0;
            double cpu = 0;
            const double ms = sqliteAnchorMs(DataBaseHelper::databasePath(), &read, &cpu);
            // The anchor also reads the catalog's row in the index table, so it counts 11001
            // against the 11000 in rows. That is why only a smaller number is a failure.
            if (ms < 0 || read < rows.size())
                return false;
            anchor << ms;
            anchorCpu << cpu;
            reference << bareParseMs(rows);
            return true;
        };
        // Even runs start with the anchor and odd runs end with it: with three runs the order is
        // anchor first, build first, anchor first.
        if (run % 2 == 0 && !runAnchor()) {
            std::printf("the anchor could not read the rows\n");
            return 1;
        }
        // A new catalog for each run, so no settings read in an earlier run can be reused.
        Catalog catalog;
        catalog.setIdScheduler(kScheduler);
        catalog.setIdUnivoco(kUnivoco);
        QElapsedTimer t;
        const double cpuAtStart = threadCpuMs();
        t.start();
        const bool built = catalog.loadCatalogStructure();
        // The timer keeps running after this reading. The value taken after the settings loop
        // therefore includes the build, while ours and oursCpu cover the build alone.
        ours << t.nsecsElapsed() / 1e6;
        oursCpu << threadCpuMs() - cpuAtStart;
        double sum = 0;
        for (const Page *page : catalog.pagesArr())
            sum += readEverySetting(page->resourcesArr());
        withSettings << t.nsecsElapsed() / 1e6;
        // The results are checked after the timers have been read, so the checks cost no measured
        // time. Using the sum also keeps the settings reads from being work without effect.
        if (sum <= 0) {
            std::printf("no item has its settings\n");
            return 1;
        }
        if (!built) {
            std::printf("the build could not read the rows\n");
            return 1;
        }
        if (catalog.pagesArr().size() != kPages) {
            std::printf("build made %lld pages\n", static_cast<long long>(catalog.pagesArr().size()));
            return 1;
        }
        if (run % 2 == 1 && !runAnchor()) {
            std::printf("the anchor could not read the rows\n");
            return 1;
        }
    }
    // Each best time is picked on its own, so the two sides of a ratio may come from different
    // runs. A ratio below 1 means the build was faster: 30 ms against 40 ms prints 0.75.
    const double a = fastest(ours), b = fastest(anchor), c = fastest(reference);
    std::printf("structure build from the database: %.1f ms\n", a);
    std::printf("the build, then every item's settings read: %.1f ms (%.2f of the anchor)\n", fastest(withSettings),
                fastest(withSettings) / b);
    std::printf("anchor, the same rows read with the sqlite3 C API and parsed: %.1f ms\n", b);
    std::printf("bare XML parse of the row texts in memory: %.1f ms (build %.2f of it)\n", c, a / c);
    std::printf("CPU time of the thread (best of %d): build %.1f ms, anchor %.1f ms, ratio %.2f\n", runs,
                fastest(oursCpu), fastest(anchorCpu), fastest(oursCpu) / fastest(anchorCpu));
    std::printf("ratio (build / anchor): %.2f\n", a / b);
    return 0;
}
