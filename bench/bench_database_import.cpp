// Times writing an index of 10,000 catalogs and a content batch of 50,000
// rows through DataBaseHelper, beside the same rows written through the
// sqlite3 C API directly (one prepared statement per table, one
// transaction) and beside the sqlite3 command-line tool importing them from
// CSV. Every contender writes into its own copy of the same empty database,
// in the write-ahead log mode that DataBaseHelper sets (the direct writes and
// the command line with sqlite's default syncing, one flush at their commit); the
// three run in turn, three times, each round in another order, and the
// best time of each counts. The last line is DataBaseHelper's time over the
// direct writes.
#include "com/databases/sqlite/DataBaseHelper.h"
#include "platform/Folders.h"
#include "support/fakes/PlatformFakes.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>

namespace {

// holdsEveryRow compares both tables with these two counts after each round, so the item builders
// and the check have to use the same constants.
constexpr int kCatalogs = 10000;
constexpr int kContents = 50000;
// All contenders write under this one account. The name and server are not part of the items, so
// the CSV writer and the direct writes add them themselves.
const QString kUser = QStringLiteral("bench");
const QString kServer = QStringLiteral("LOCAL");

// The numbers in the text agree with the fields indexItems sets beside it: for i = 7 both have
// scheduler 7, CAT-7 and catalog id 500007.
QString headerRow(int i)
{
    return QStringLiteral(
               "<row IDUNIVOCO=\"CAT-%1\" IDSCHEDULER=\"%1\" CATALOG_ID=\"%2\" APP=\"CATALOGOMULTIMEDIA\" "
               "ESVENTANA=\"-1\" TEXTO6=\"Catalog %1\" TEXTO7=\"Spring collection, %1\" TEXTO8=\"H\" "
               "FILENAME=\"200_cover%1.jpg\" PATHCONTENT=\"imgTmp/200_cover%1.jpg\" "
               "ACTUALIZADO_CATALOG=\"2024%1\" CATALOG_SETTINGS=\"%3Csettings%20tipoCatalogo%3D%22QZM%22%2F%3E\"/>")
        .arg(i)
        .arg(i + 500000);
}

// Twenty consecutive numbers share one ESVENTANA, and TEXTO4 is the place within that group: i =
// 45 gives ESVENTANA 2 and TEXTO4 5. As i starts at 1, group 0 has only 19 rows.
QString contentRow(int i, int scheduler)
{
    return QStringLiteral(
               "<row IDUNIVOCO=\"R-%1\" IDSCHEDULER=\"%2\" IDCONTENT=\"%1\" IDRESOURCE=\"3\" ESVENTANA=\"%3\" "
               "TEXTO4=\"%4\" TEXTO5=\"Resource %1\" TIPOCONTENIDO=\"IMAGE\" FILENAME=\"res_%1.jpg\" "
               "PATHCONTENT=\"uploads/res_%1.jpg\" POSX=\"120\" POSY=\"340\" WIDTH=\"200\" HEIGHT=\"150\" "
               "SETTINGS=\"%3Csettings%20showMode%3D%22LAYOUT%22%2F%3E\"/>")
        .arg(i)
        .arg(scheduler)
        .arg(i / 20)
        .arg(i % 20);
}

// The items are made once, before any timer starts, and every contender gets the same list.
// Building the texts therefore costs none of them time.
IndexItemList indexItems()
{
    IndexItemList items;
    items.reserve(kCatalogs);
    for (int i = 1; i <= kCatalogs; ++i) {
        IndexItem item;
        item.idscheduler = QString::number(i);
        item.idunivoco = QStringLiteral("CAT-%1").arg(i);
        item.catalogid = QString::number(i + 500000);
        item.firmacatalogo = QStringLiteral("2024%1").arg(i);
        item.row = headerRow(i);
        items << item;
    }
    return items;
}

// All content rows belong to scheduler 4711, which is also one of the 10,000 catalogs in the
// index. Fields not set here keep the defaults of RowItem, and the CSV and the direct writes both
// take them from the item.
RowItemList contentItems()
{
    RowItemList items;
    items.reserve(kContents);
    for (int i = 1; i <= kContents; ++i) {
        RowItem item;
        item.pub_fechaini = QStringLiteral("2009-01-01");
        item.pub_fechafin = QStringLiteral("2100-01-01");
        item.pub_horafin = 86399000;
        item.horafin = 86399000;
        item.pub_tiemporepeticion = 86300;
        item.idunivoco = QStringLiteral("R-%1").arg(i);
        item.filename = QStringLiteral("res_%1.jpg").arg(i);
        item.actualizado = QStringLiteral("20240101");
        item.row = contentRow(i, 4711);
        item.idscheduler = QStringLiteral("4711");
        item.nombre = QStringLiteral("Resource %1").arg(i);
        item.app = QStringLiteral("CATALOGOMULTIMEDIA");
        item.tiempo_exposicion = QString::number(i / 20);
        items << item;
    }
    return items;
}

// Wraps the value in quotes and doubles the quotes inside, so a"b becomes "a""b". The row texts
// need this: they are full of quotes, and the index rows also contain commas.
QString csv(const QString &value)
{
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// The same rows as the helper writes them, every column in table order.
bool writeCsv(const QString &indexPath, const QString &contentsPath, const IndexItemList &catalogs,
              const RowItemList &contents)
{
    QFile indexFile(indexPath), contentsFile(contentsPath);
    if (!indexFile.open(QIODevice::WriteOnly) || !contentsFile.open(QIODevice::WriteOnly))
        return false;
    // The streams are declared after their files, so they are destroyed first and flush what they
    // still hold into files that are open. Only after this function returns are the CSV files sure
    // to be complete.
    QTextStream index(&indexFile), rows(&contentsFile);
    int id = 0;
    for (const IndexItem &c : catalogs) {
        // The import has no column list and fills the table from left to right, so the id has to
        // be written as well. The five zeros at the end stand in the columns that writeDirect sets
        // to FALSE four times and to 0.
        index << ++id << ',' << csv(kUser) << ',' << csv(kServer) << ',' << c.idscheduler << ',' << csv(c.idunivoco)
              << ',' << c.catalogid << ',' << c.firmacatalogo << ',' << csv(c.row) << ",0,0,0,0,0\n";
    }
    id = 0;
    for (const RowItem &r : contents) {
        // The 0 after the scheduler goes into SHOWING. The two empty fields after PUB_HORAFIN1
        // belong to columns the direct INSERT does not name; leaving them out would shift every
        // later value into the wrong column.
        rows << ++id << ',' << csv(kUser) << ',' << csv(kServer) << ',' << csv(r.idunivoco) << ',' << r.idscheduler
             << ",0," << csv(r.pub_fechaini) << ',' << csv(r.pub_fechafin) << ',' << r.pub_horaini << ','
             << r.pub_horafin << ',' << r.pub_horaini1 << ',' << r.pub_horafin1 << ",,," << r.pub_tiemporepeticion
             << ',' << r.pub_trcomercial << ',' << r.horaini << ',' << r.horafin << ',' << csv(r.filename) << ','
             << int(r.descargado) << ',' << int(r.esventana) << ',' << csv(r.actualizado) << ',' << csv(r.nombre) << ','
             << csv(r.app) << ',' << csv(r.tiempo_exposicion) << ',' << csv(r.row) << ",\n"; // no GENERACION
    }
    return true;
}

// Binds a text as UTF-8; the bytes live in the buffer until the next bind of that slot.
bool bindUtf8(sqlite3_stmt *st, int index, const QString &value, QByteArray &buffer)
{
    buffer = value.toUtf8();
    // SQLITE_STATIC spares sqlite a copy of the bytes, so the buffer must stay unchanged until the
    // statement has been stepped. Each slot bound at the same time needs a buffer of its own.
    return sqlite3_bind_text(st, index, buffer.constData(), int(buffer.size()), SQLITE_STATIC) == SQLITE_OK;
}

// The rows written with nothing between them and sqlite: one transaction,
// one prepared statement per table.
bool writeDirect(const QString &file, const IndexItemList &catalogs, const RowItemList &contents, qint64 *ns)
{
    sqlite3 *db = nullptr;
    // Without the create flag a missing file is an error here and does not become a new, empty
    // database.
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    // The time starts after opening and runs through BEGIN, preparing, all inserts and COMMIT. The
    // helper's timer also starts after its object is made, while the command line's includes
    // starting the process.
    QElapsedTimer timer;
    timer.start();
    sqlite3_stmt *index = nullptr, *rows = nullptr;
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    // From here each step runs only if all before it succeeded, so the first failure skips the
    // rest and ok carries it to the end. The INSERT leaves out the id, which sqlite then assigns.
    ok = ok
         && sqlite3_prepare_v2(db,
                               "INSERT INTO tbl_qor_catalogIndex (USERNAME, SERVERNAME, IDSCHEDULER, IDUNIVOCO, "
                               "CATALOGID, FIRMA, ROW, SINCRONIZADO, ACTUALIZACIONES, FAVORITO, OCULTO, RATING) "
                               "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, FALSE, FALSE, FALSE, FALSE, 0)",
                               -1, &index, nullptr)
                == SQLITE_OK;
    ok = ok
         && sqlite3_prepare_v2(db,
                               "INSERT INTO tbl_qor_contents (USERNAME, SERVERNAME, SHOWING, IDUNIVOCO, IDSCHEDULER, "
                               "PUB_FECHAINI, PUB_FECHAFIN, PUB_HORAINI, PUB_HORAFIN, PUB_HORAINI1, PUB_HORAFIN1, "
                               "PUB_TIEMPOREPETICION, PUB_TRCOMERCIAL, HORAINI, HORAFIN, FILENAME, DESCARGADO, "
                               "ESVENTANA, ACTUALIZADO, NOMBRE, APP, TIEMPO_EXPOSICION, ROW) VALUES (?1, ?2, FALSE, "
                               "?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, "
                               "?21, ?22)",
                               -1, &rows, nullptr)
                == SQLITE_OK;
    // The account's bytes stay bound in both statements; b holds the rest.
    QByteArray account[4], b[12];
    // Resetting a statement does not clear its bindings, so user and server are bound once and
    // serve every row. They have four buffers apart from b, because the loops overwrite b with
    // each row.
    ok = ok && bindUtf8(index, 1, kUser, account[0]) && bindUtf8(index, 2, kServer, account[1])
         && bindUtf8(rows, 1, kUser, account[2]) && bindUtf8(rows, 2, kServer, account[3]);
    for (const IndexItem &c : catalogs) {
        if (!ok)
            break;
        // An INSERT returns no rows, so one step has to end in SQLITE_DONE. The reset must come
        // before the next round, as sqlite rejects binding to a statement that has been stepped
        // and not reset.
        ok = bindUtf8(index, 3, c.idscheduler, b[0]) && bindUtf8(index, 4, c.idunivoco, b[1])
             && bindUtf8(index, 5, c.catalogid, b[2]) && bindUtf8(index, 6, c.firmacatalogo, b[3])
             && bindUtf8(index, 7, c.row, b[4]) && sqlite3_step(index) == SQLITE_DONE
             && sqlite3_reset(index) == SQLITE_OK;
    }
    sqlite3_finalize(index); // its texts' buffers serve the content rows next
    // Set to null because the cleanup below finalizes index again; finalizing a null statement
    // does nothing, finalizing the same one twice is not allowed.
    index = nullptr;
    for (const RowItem &r : contents) {
        if (!ok)
            break;
        ok = bindUtf8(rows, 3, r.idunivoco, b[2]) && bindUtf8(rows, 4, r.idscheduler, b[3])
             && bindUtf8(rows, 5, r.pub_fechaini, b[4]) && bindUtf8(rows, 6, r.pub_fechafin, b[5])
             && sqlite3_bind_int64(rows, 7, r.pub_horaini) == SQLITE_OK
             && sqlite3_bind_int64(rows, 8, r.pub_horafin) == SQLITE_OK
             && sqlite3_bind_int64(rows, 9, r.pub_horaini1) == SQLITE_OK
             && sqlite3_bind_int64(rows, 10, r.pub_horafin1) == SQLITE_OK
             && sqlite3_bind_int64(rows, 11, r.pub_tiemporepeticion) == SQLITE_OK
             && sqlite3_bind_int64(rows, 12, r.pub_trcomercial) == SQLITE_OK
             && sqlite3_bind_int64(rows, 13, r.horaini) == SQLITE_OK
             && sqlite3_bind_int64(rows, 14, r.horafin) == SQLITE_OK && bindUtf8(rows, 15, r.filename, b[6])
             && sqlite3_bind_int(rows, 16, r.descargado) == SQLITE_OK
             && sqlite3_bind_int(rows, 17, r.esventana) == SQLITE_OK && bindUtf8(rows, 18, r.actualizado, b[7])
             && bindUtf8(rows, 19, r.nombre, b[8]) && bindUtf8(rows, 20, r.app, b[9])
             && bindUtf8(rows, 21, r.tiempo_exposicion, b[10]) && bindUtf8(rows, 22, r.row, b[11])
             && sqlite3_step(rows) == SQLITE_DONE && sqlite3_reset(rows) == SQLITE_OK;
    }
    sqlite3_finalize(index);
    sqlite3_finalize(rows);
    // After a failure COMMIT is skipped, and closing the connection rolls the open transaction
    // back, so the file keeps none of the rows.
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    *ns = timer.nsecsElapsed();
    // The message belongs to the connection, so it is read before the connection is closed.
    if (!ok)
        std::fprintf(stderr, "direct writes failed: %s\n", sqlite3_errmsg(db));
    sqlite3_close(db);
    return ok;
}

// Compares the row counts of both tables, not what the rows contain. It guards the timings: a
// contender that lost rows would otherwise look fast.
bool holdsEveryRow(const QString &file)
{
    SqliteConnection check;
    SqliteStatement st;
    if (check.open(file))
        st = check.prepare(QStringLiteral("SELECT (SELECT COUNT(*) FROM tbl_qor_catalogIndex), "
                                          "(SELECT COUNT(*) FROM tbl_qor_contents)"));
    if (st.step() != SqliteStatement::Step::Row || st.columnValue(0).toInt() != kCatalogs
        || st.columnValue(1).toInt() != kContents) {
        std::fprintf(stderr, "%s does not hold every row\n", qPrintable(file));
        return false;
    }
    return true;
}

// Times in nanoseconds. runOnce fills one of these for a round; main keeps another with the
// smallest value of each field.
struct Run {
    qint64 helper = 0;
    qint64 direct = 0;
    qint64 cli = 0;
};

// One round of the three contenders, each into a fresh copy of the empty
// schema; the round's number turns the order in which they run, so that no
// contender always comes first onto a cold disk cache or last onto a warm one.
bool runOnce(int round, const QString &folder, const IndexItemList &catalogs, const RowItemList &contents,
             const QString &indexCsv, const QString &contentsCsv, Run *run, QString *order)
{
    // Every round gets its own folder, so the database that databasePath() names is new each time
    // and earlier rows cannot slow down or collide with the next round's.
    platform::Folders::install(std::make_unique<platform::FoldersFake>(folder));
    QDir(platform::Folders::instance().documents()).mkpath(QStringLiteral("Qorvane"));
    const QString directFile = folder + QStringLiteral("/direct.sql");
    const QString cliFile = folder + QStringLiteral("/cli.sql");
    {
        // The schema is written and its connection closed before the file is copied. In
        // write-ahead log mode, changes may still lie in a separate log file, which a copy of the
        // database file alone would miss; closing the last connection moves them over.
        DataBaseHelper schema(kUser, kServer);
        schema.initDataBase();
        schema.closeConnection();
    }
    // QFile::copy does not overwrite, so it returns false if the target exists already; the
    // separate folder of each round prevents that.
    if (!QFile::copy(DataBaseHelper::databasePath(), directFile)
        || !QFile::copy(DataBaseHelper::databasePath(), cliFile))
        return false;

    const auto helper = [&] {
        DataBaseHelper db(kUser, kServer);
        int failures = 0;
        // Errors come as signals, so they are counted while the inserts run and looked at after
        // the timer was read. Any error makes the round fail.
        QObject::connect(&db, &DataBaseHelper::error, &db, [&failures] { ++failures; });
        QElapsedTimer timer;
        timer.start();
        db.insertarNuevosCatalogosIndice(catalogs);
        db.insertarContenidos(contents);
        run->helper = timer.nsecsElapsed();
        db.closeConnection();
        if (failures) {
            std::fprintf(stderr, "DataBaseHelper reported %d errors\n", failures);
            return false;
        }
        return true;
    };
    const auto direct = [&] { return writeDirect(directFile, catalogs, contents, &run->direct); };
    const auto commandLine = [&] {
        QProcess cli;
        cli.setProgram(QStringLiteral("sqlite3"));
        // sqlite3 runs the arguments after the file name in order on one connection, so BEGIN and
        // COMMIT enclose both imports and there is one commit, as in writeDirect.
        cli.setArguments(
            {cliFile, QStringLiteral("BEGIN"), QStringLiteral(".import --csv %1 tbl_qor_catalogIndex").arg(indexCsv),
             QStringLiteral(".import --csv %1 tbl_qor_contents").arg(contentsCsv), QStringLiteral("COMMIT")});
        QElapsedTimer timer;
        timer.start();
        cli.start();
        // The wait ends after ten minutes at most. A program that cannot be started also ends up
        // here, since waitForFinished() then returns false.
        if (!cli.waitForFinished(600000) || cli.exitStatus() != QProcess::NormalExit || cli.exitCode() != 0) {
            std::fprintf(stderr, "sqlite3 failed: %s\n", cli.readAllStandardError().constData());
            return false;
        }
        run->cli = timer.nsecsElapsed();
        const QByteArray cliErrors = cli.readAllStandardError();
        // An import can complain about a row and still go on, so any text on the error channel
        // counts as a failure, even with exit code 0.
        if (!cliErrors.isEmpty()) {
            std::fprintf(stderr, "sqlite3: %s\n", cliErrors.constData());
            return false;
        }
        return true;
    };
    const std::pair<const char *, std::function<bool()>> contenders[] = {{"DataBaseHelper", helper},
                                                                         {"direct", direct},
                                                                         {"sqlite3", commandLine}};
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        // Round 0 runs helper, direct, sqlite3; round 1 direct, sqlite3, helper; round 2 sqlite3,
        // helper, direct. Over the three rounds each contender stands once in each place.
        const auto &[name, contender] = contenders[(round + i) % 3];
        names << QLatin1String(name);
        if (!contender())
            return false;
    }
    *order = names.join(QStringLiteral(", "));
    // The counts are read after all three have finished, so no check warms the cache or takes time
    // between two contenders.
    return holdsEveryRow(DataBaseHelper::databasePath()) && holdsEveryRow(directFile) && holdsEveryRow(cliFile);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    const IndexItemList catalogs = indexItems();
    const RowItemList contents = contentItems();
    const QString indexCsv = dir.filePath(QStringLiteral("index.csv"));
    const QString contentsCsv = dir.filePath(QStringLiteral("contents.csv"));
    if (!writeCsv(indexCsv, contentsCsv, catalogs, contents))
        return 1;

    std::printf("rows: %d catalogs, %d content rows\n", kCatalogs, kContents);
    Run best;
    for (int i = 1; i <= 3; ++i) {
        Run run;
        QString order;
        if (!runOnce(i - 1, dir.filePath(QStringLiteral("run%1").arg(i)), catalogs, contents, indexCsv, contentsCsv,
                     &run, &order))
            return 1;
        std::printf("run %d (%s): DataBaseHelper %.1f ms, direct sqlite3 C API %.1f ms, sqlite3 import %.1f ms\n", i,
                    qPrintable(order), run.helper / 1e6, run.direct / 1e6, run.cli / 1e6);
        std::fflush(stdout);
        // The first round sets the values outright: best starts at zero, and a minimum with zero
        // would stay zero for good.
        best.helper = i == 1 ? run.helper : std::min(best.helper, run.helper);
        best.direct = i == 1 ? run.direct : std::min(best.direct, run.direct);
        best.cli = i == 1 ? run.cli : std::min(best.cli, run.cli);
    }
    platform::Folders::install(nullptr);

    std::printf("DataBaseHelper: %.1f ms\n", best.helper / 1e6);
    std::printf("direct sqlite3 C API: %.1f ms\n", best.direct / 1e6);
    std::printf("sqlite3 import: %.1f ms\n", best.cli / 1e6);
    std::printf("ratio to the sqlite3 command line: %.2f\n", double(best.helper) / double(best.cli));
    // Above 1 means the helper took longer than the direct writes: 300 ms against 200 ms prints
    // 1.50. The two best times may stem from different rounds.
    std::printf("ratio: %.2f\n", double(best.helper) / double(best.direct));
    return 0;
}
