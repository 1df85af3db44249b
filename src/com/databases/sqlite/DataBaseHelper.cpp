/*
 * Keeps the catalog index and content rows of one account in a local SQLite file and reports each
 * outcome by signal. The tables must exist before anything else works, so initDataBase() comes
 * first. Content rows are stored hidden, marked as their files arrive, and then activated, which
 * swaps them for the rows shown before. Changes pass through write(), which wraps a body in one
 * transaction; signalled reads pass through select(), while two readers return their answer
 * directly. The account, the row generation and the connection state are shared by all these
 * paths.
 */
#include "com/databases/sqlite/DataBaseHelper.h"

#include "platform/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QSet>
#include <QUuid>
#include <algorithm>

Q_LOGGING_CATEGORY(lcDataBaseHelper, "com.databases.sqlite.DataBaseHelper")

namespace {

// These two names serve only addMissingAccountColumns(). The SQL texts below spell the tables out
// themselves, so renaming a table means changing both.
const QString kContents = QStringLiteral("tbl_qor_contents");
const QString kIndex = QStringLiteral("tbl_qor_catalogIndex");

// IF NOT EXISTS lets the list run at each start, but it leaves an existing table as it is: a
// column added here reaches older files only through an ALTER TABLE step such as
// addMissingGenerationColumn(). The declared type BOOLEAN matters to select(), which uses it to
// recognise flags. NUMBER gives a column numeric affinity, so an id bound as the text "12" is
// stored as 12.
const QString kCreateTables[] = {
    QStringLiteral("CREATE TABLE IF NOT EXISTS tbl_qor_contents ("
                   "id INTEGER PRIMARY KEY AUTOINCREMENT, USERNAME TEXT, SERVERNAME TEXT, "
                   "IDUNIVOCO TEXT, IDSCHEDULER NUMBER, SHOWING BOOLEAN, "
                   "PUB_FECHAINI TEXT, PUB_FECHAFIN TEXT, "
                   "PUB_HORAINI NUMBER, PUB_HORAFIN NUMBER, PUB_HORAINI1 NUMBER, PUB_HORAFIN1 NUMBER, "
                   "PUB_DAYSOFTHEWEEK TEXT, PUB_REPEAT TEXT, "
                   "PUB_TIEMPOREPETICION NUMBER, PUB_TRCOMERCIAL NUMBER, HORAINI NUMBER, HORAFIN NUMBER, "
                   "FILENAME TEXT, DESCARGADO BOOLEAN, ESVENTANA BOOLEAN, "
                   "ACTUALIZADO TEXT, NOMBRE TEXT, APP TEXT, TIEMPO_EXPOSICION TEXT, ROW XML, GENERACION TEXT)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS tbl_qor_catalogIndex ("
                   "id INTEGER PRIMARY KEY AUTOINCREMENT, USERNAME TEXT, SERVERNAME TEXT, "
                   "IDSCHEDULER NUMBER, IDUNIVOCO TEXT, CATALOGID NUMBER, FIRMA NUMBER, ROW XML, "
                   "SINCRONIZADO BOOLEAN, ACTUALIZACIONES BOOLEAN, FAVORITO BOOLEAN, OCULTO BOOLEAN, "
                   "RATING NUMBER)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS tbl_qzm_solicitudes ("
                   "IDSOLICITUDCLIENTE INTEGER PRIMARY KEY AUTOINCREMENT, NOMBRE TEXT, ESTADO TEXT, "
                   "COMENTARIOS TEXT, IDCOMPANY NUMBER, PATHFIRMACLIENTE TEXT, PATHFIRMASERVER TEXT, "
                   "SERVERNAME TEXT, USERNAME TEXT)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS tbl_qzm_solicituddetalle ("
                   "IDDETALLE INTEGER PRIMARY KEY AUTOINCREMENT, IDSOLICITUDCLIENTE INTEGER, "
                   "IDCOMPONENT NUMBER, VALUE BOOLEAN)"),
    QStringLiteral("CREATE TABLE IF NOT EXISTS tbl_qzm_solicituddocumento ("
                   "IDSOLICITUDDOCUMENTO INTEGER PRIMARY KEY AUTOINCREMENT, IDSOLICITUDCLIENTE INTEGER, "
                   "IDCOMPONENT INTEGER, NOMBRE TEXT, PATHCONTENTCLIENTE TEXT, PATHCONTENTCSERVER TEXT)"),
    // The downloaded mark looks rows up by file name, once per arrival.
    QStringLiteral("CREATE INDEX IF NOT EXISTS idx_qor_contents_filename ON tbl_qor_contents (FILENAME)"),
};

// Every statement below is limited to the account of the object.
#define ACCOUNT "USERNAME = :USERNAME AND SERVERNAME = :SERVERNAME"
// Macros rather than string constants, because only adjacent literals can be joined inside
// QStringLiteral at compile time.
#define CATALOG ACCOUNT " AND IDSCHEDULER = :IDSCHEDULER"

// Ids grow with each insertion, so ordering by id returns the rows in the order they were stored.
const QString kSelectIndex = QStringLiteral("SELECT * FROM tbl_qor_catalogIndex WHERE " ACCOUNT " ORDER BY id");
const QString kSelectSingleIndex = QStringLiteral("SELECT * FROM tbl_qor_catalogIndex WHERE " CATALOG " ORDER BY id");
const QString kDeleteIndex = QStringLiteral("DELETE FROM tbl_qor_catalogIndex WHERE " ACCOUNT);
const QString kDeleteCatalogIndex = QStringLiteral("DELETE FROM tbl_qor_catalogIndex WHERE " CATALOG);
// A new index row starts with all four flags off and a rating of 0; activation later sets
// SINCRONIZADO.
const QString kInsertIndex = QStringLiteral(
    "INSERT INTO tbl_qor_catalogIndex (USERNAME, SERVERNAME, IDSCHEDULER, IDUNIVOCO, CATALOGID, FIRMA, ROW, "
    "SINCRONIZADO, ACTUALIZACIONES, FAVORITO, OCULTO, RATING) VALUES (:USERNAME, :SERVERNAME, :IDSCHEDULER, "
    ":IDUNIVOCO, :CATALOGID, :FIRMA, :ROW, FALSE, FALSE, FALSE, FALSE, 0)");
// SINCRONIZADO, FAVORITO, OCULTO and RATING are left out on purpose of the update: they survive
// it, whereas a delete followed by an insert would reset them.
const QString kUpdateIndex =
    QStringLiteral("UPDATE tbl_qor_catalogIndex SET ROW = :ROW, FIRMA = :FIRMA, ACTUALIZACIONES = :ACTUALIZACIONES "
                   "WHERE " CATALOG);

// The order is a contract with insertarContenidos(), which binds the 20 values by position. A new
// column needs an entry here, a bind there and a place in the table definition; without the bind
// it is stored as NULL.
const char *const kContentColumns[] = {
    "IDUNIVOCO",   "IDSCHEDULER",  "PUB_FECHAINI", "PUB_FECHAFIN",         "PUB_HORAINI",
    "PUB_HORAFIN", "PUB_HORAINI1", "PUB_HORAFIN1", "PUB_TIEMPOREPETICION", "PUB_TRCOMERCIAL",
    "HORAINI",     "HORAFIN",      "FILENAME",     "DESCARGADO",           "ESVENTANA",
    "ACTUALIZADO", "NOMBRE",       "APP",          "TIEMPO_EXPOSICION",    "ROW",
};

// Builds the insert from kContentColumns, so that column and placeholder cannot drift apart. The
// text begins "INSERT INTO tbl_qor_contents (USERNAME, SERVERNAME, SHOWING, GENERACION, IDUNIVOCO,
// ..." and its values ":USERNAME, :SERVERNAME, FALSE, :GENERACION, :IDUNIVOCO, ...".
QString insertContentStatement()
{
    QStringList columns{QStringLiteral("USERNAME"), QStringLiteral("SERVERNAME"), QStringLiteral("SHOWING"),
                        QStringLiteral("GENERACION")};
    // Must stay parallel to the list above. SHOWING is the fixed value FALSE: a stored row stays
    // out of the catalog's answers until an activation shows it.
    QStringList values{QStringLiteral(":USERNAME"), QStringLiteral(":SERVERNAME"), QStringLiteral("FALSE"),
                       QStringLiteral(":GENERACION")};
    for (const char *column : kContentColumns) {
        columns << QLatin1String(column);
        values << QLatin1Char(':') + QLatin1String(column);
    }
    return QStringLiteral("INSERT INTO tbl_qor_contents (%1) VALUES (%2)")
        .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")));
}

// Takes the hidden rows whatever their generation, so it also removes rows that another connection
// has stored but not yet activated. That is why the activation of a sync counts its rows first.
const QString kDeleteUnfinished =
    QStringLiteral("DELETE FROM tbl_qor_contents WHERE " CATALOG " AND (DESCARGADO = FALSE OR SHOWING = FALSE)");
// The control row of an answer replaces the one stored before.
const QString kDeleteControlRows =
    QStringLiteral("DELETE FROM tbl_qor_contents WHERE " ACCOUNT " AND IDUNIVOCO = 'TERMINALCONTROL'");
// Not limited to a catalog: when several rows of the account share a file, one arrival marks them
// all.
const QString kMarkDownloaded =
    QStringLiteral("UPDATE tbl_qor_contents SET DESCARGADO = TRUE WHERE " ACCOUNT " AND FILENAME = :FILENAME");
const QString kCountShown =
    QStringLiteral("SELECT COUNT(*) FROM tbl_qor_contents WHERE " CATALOG " AND SHOWING = TRUE");
// Has to run before the hidden rows are shown; afterwards it would delete the new rows along with
// the old ones.
const QString kDeleteShown = QStringLiteral("DELETE FROM tbl_qor_contents WHERE " CATALOG " AND SHOWING = TRUE");
// Shows hidden rows of any generation, unlike kShowOwnHidden.
const QString kShowHidden =
    QStringLiteral("UPDATE tbl_qor_contents SET SHOWING = TRUE WHERE " CATALOG " AND SHOWING = FALSE");
// The rows one connection stored: another sync's purge may have removed them.
#define OWN CATALOG " AND GENERACION = :GENERACION AND SHOWING = FALSE"
// Shares its condition with kShowOwnHidden, so within one transaction the count is exactly the
// number of rows that the update will show.
const QString kCountOwnHidden = QStringLiteral("SELECT COUNT(*) FROM tbl_qor_contents WHERE " OWN);
const QString kShowOwnHidden = QStringLiteral("UPDATE tbl_qor_contents SET SHOWING = TRUE WHERE " OWN);
#undef OWN
// A catalog without an index row is no failure: the update then changes nothing and still
// completes.
const QString kMarkSynchronised =
    QStringLiteral("UPDATE tbl_qor_catalogIndex SET SINCRONIZADO = TRUE, ACTUALIZACIONES = FALSE WHERE " CATALOG);
// Hidden rows go as well as shown ones, since SHOWING is not tested.
const QString kDeleteCatalogContents = QStringLiteral("DELETE FROM tbl_qor_contents WHERE " CATALOG);
const QString kMarkUnsynchronised =
    QStringLiteral("UPDATE tbl_qor_catalogIndex SET SINCRONIZADO = FALSE, ACTUALIZACIONES = FALSE WHERE " CATALOG);
// Shown content rows in row order, then the index row; a ROW text seen before is left out.
// Repeats are dropped while reading (select with distinctRow), and each part
// is read in the order of its primary key, which sqlite scans without
// sorting: both much cheaper than grouping or sorting the long ROW texts in SQL.
const QString kSelectContents[] = {
    QStringLiteral("SELECT ROW FROM tbl_qor_contents WHERE " CATALOG " AND SHOWING = TRUE ORDER BY id"),
    QStringLiteral("SELECT ROW FROM tbl_qor_catalogIndex WHERE " CATALOG " ORDER BY id"),
};

#undef CATALOG
#undef ACCOUNT

// A text with its hash worked out once: a growing set of long ROW texts
// would hash every one of them again at each growth.
struct HashedText {
    QString text;
    // Worked out without the seed of any set, so it can be compared between objects and reused at
    // each rehash.
    size_t hash;
    explicit HashedText(const QString &t) : text(t), hash(qHash(t)) {}
    // Differing hashes settle the comparison at once; the long texts are compared only when the
    // hashes agree.
    bool operator==(const HashedText &other) const { return hash == other.hash && text == other.text; }
};

// Found by QSet for its element type. Mixing the seed into the stored hash keeps the cost
// constant, however long the text is.
size_t qHash(const HashedText &t, size_t seed) { return t.hash ^ seed; }

// Values of BOOLEAN columns are read as flags.
QVariant readValue(const SqliteStatement &st, int column, bool flag)
{
    // An invalid value is passed on unchanged, so a missing flag stays distinguishable from a
    // false one.
    QVariant value = st.columnValue(column);
    if (!flag || !value.isValid())
        return value;
    // Numeric affinity leaves words as text, so a flag may arrive as a string. QVariant reads an
    // empty string, "0" and "false" as false and other text as true; numbers are true unless zero.
    if (value.typeId() == QMetaType::QString)
        return QVariant(value.toBool());
    return QVariant(value.toDouble() != 0.0);
}

} // namespace

DataBaseHelper::DataBaseHelper(const QString &userName, const QString &serverLabel, QObject *parent)
    : QObject(parent), m_userName(userName), m_serverLabel(serverLabel),
      m_generacion(QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    // A failure is only logged, because no listener can be connected while the object is still
    // being constructed. Later operations then answer error through isUsable().
    if (!m_conn.open(databasePath())) {
        qCWarning(lcDataBaseHelper) << "cannot open the database:" << m_conn.lastError();
        return;
    }
    m_writeAheadLog = useWriteAheadLog();
}

// Write-ahead log with normal syncing: a commit writes no journal file and
// waits for no flush to disk, and survives a crash of the process; after a
// power cut the latest commits may be missing, never the file's soundness
// (what is left is the state after some earlier commit). A file that cannot
// take the log keeps the rollback journal with full syncing.
bool DataBaseHelper::useWriteAheadLog()
{
    SqliteStatement mode = m_conn.prepare(QStringLiteral("PRAGMA journal_mode = WAL"));
    const bool wal = mode && mode.step() == SqliteStatement::Step::Row
                     && mode.columnValue(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) == 0;
    // The statement was stepped to its row but not to its end; dropping it leaves nothing pending
    // when the next one runs.
    mode = {};
    if (!wal) {
        qCInfo(lcDataBaseHelper) << "the database keeps its rollback journal:" << m_conn.lastError();
        return false;
    }
    return m_conn.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
}

DataBaseHelper::~DataBaseHelper() = default;

QString DataBaseHelper::databasePath()
{
    return QDir(platform::Folders::instance().documents()).filePath(QLatin1String(DATABASE_FILE));
}

bool DataBaseHelper::isUsable(const char *operation)
{
    // On false the error signal has already gone out. Callers must simply return, or the operation
    // would answer twice.
    if (m_conn.isOpen())
        return true;
    // m_closed tells a deliberate closeConnection() from a file that could not be opened.
    fail(operation, m_closed ? QStringLiteral("connection closed") : QStringLiteral("database not open"));
    return false;
}

void DataBaseHelper::setBusyTimeout(int ms) { m_conn.setBusyTimeout(ms); }

void DataBaseHelper::fail(const char *operation, const QString &detail)
{
    // The detail goes to the log alone; the event carries just the error kind. Callers return
    // straight after this, because a listener may already have run another operation on this
    // object by the time emit comes back.
    qCWarning(lcDataBaseHelper) << operation << "failed:" << detail;
    emit error(SQLErrorEvent(SQLErrorEvent::ERROR));
}

// The body returns false to have its changes undone. It must not call another operation that
// writes: BEGIN inside an open transaction fails, and a signal would go out before the outer
// commit. Statements made in the body are its locals, so they are gone before COMMIT runs.
void DataBaseHelper::write(const char *operation, const std::function<bool()> &body, Flush flush)
{
    if (!isUsable(operation))
        return;
    // With the log, this commit and every one before it reach the disk
    // before the answer.
    const bool flushNow = flush == Flush::AtCommit && m_writeAheadLog;
    // Has to precede BEGIN, since SQLite does not let the syncing level change inside a
    // transaction.
    if (flushNow && !m_conn.exec(QStringLiteral("PRAGMA synchronous = FULL"))) {
        fail(operation, m_conn.lastError());
        return;
    }
    // A guard, so that normal syncing comes back on each way out below, failures included.
    const auto normal = qScopeGuard([this, flushNow] {
        if (flushNow && !m_conn.exec(QStringLiteral("PRAGMA synchronous = NORMAL")))
            qCWarning(lcDataBaseHelper) << "normal syncing not restored:" << m_conn.lastError();
    });
    // The write lock is taken at the start: a transaction that read first
    // could not wait for another writer and would fail at once.
    if (!m_conn.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        fail(operation, m_conn.lastError());
        return;
    }
    // Otherwise a reason left by an earlier write could be reported for this one.
    m_failure.clear();
    // COMMIT is tried only when the body succeeded. A commit that fails, for instance on a full
    // disk, takes the same path as a failed body.
    if (!body() || !m_conn.exec(QStringLiteral("COMMIT"))) {
        // Read before ROLLBACK, which would replace the connection's last error. A reason set by
        // the body takes precedence, as SQLite itself has no error to tell in that case.
        const QString detail = m_failure.isEmpty() ? m_conn.lastError() : std::exchange(m_failure, {});
        // SQLite ends the transaction by itself on some errors, such as a full disk; a ROLLBACK
        // would then fail for want of a transaction.
        if (m_conn.inTransaction() && !m_conn.exec(QStringLiteral("ROLLBACK")))
            qCWarning(lcDataBaseHelper) << operation << "rollback failed:" << m_conn.lastError();
        fail(operation, detail);
        return;
    }
    // Sent after the commit, so a listener can read the new state and begin a transaction of its
    // own. A write that matched no row also ends here.
    emit result(SQLEvent(SQLEvent::RESULT));
}

void DataBaseHelper::select(const char *operation, const QString &sql, const QString &idScheduler, bool distinctRow)
{
    select(operation, QList<QString>{sql}, idScheduler, distinctRow);
}

void DataBaseHelper::select(const char *operation, const QList<QString> &sqls, const QString &idScheduler,
                            bool distinctRow)
{
    if (!isUsable(operation))
        return;
    // Rows are collected from all statements before anything is sent. An error halfway discards
    // them, so a listener gets either the complete answer or an error.
    SqlRows rows;
    // Declared outside the loop so that repeats are recognised across statements: content rows A,
    // B, A followed by an index row B give A, B.
    QSet<HashedText> seenRows;
    for (const QString &sql : sqls) {
        SqliteStatement st = prepareForCatalog(sql, idScheduler);
        if (!st) {
            fail(operation, m_conn.lastError());
            return;
        }
        const int columns = st.columnCount();
        QStringList names;
        QList<bool> flags;
        for (int c = 0; c < columns; ++c) {
            names << st.columnName(c);
            // SQLite has no boolean storage class, so the declared column type is the only sign
            // that a 0 or 1 is a flag.
            flags << (st.columnDeclType(c).compare(QLatin1String("BOOLEAN"), Qt::CaseInsensitive) == 0);
        }
        // With -1 the filter below is off, either because it was not asked for or because the
        // statement has no ROW column.
        const int rowColumn = distinctRow ? names.indexOf(QStringLiteral("ROW")) : -1;
        SqliteStatement::Step step;
        while ((step = st.step()) == SqliteStatement::Step::Row) {
            SqlRow row;
            for (int c = 0; c < columns; ++c)
                row.insert(names[c], readValue(st, c, flags[c]));
            if (rowColumn >= 0) {
                HashedText text(row.value(names[rowColumn]).toString());
                if (seenRows.contains(text))
                    continue;
                seenRows.insert(std::move(text));
            }
            rows.append(std::move(row));
        }
        // The loop ends both at the last row and on an error; only this test tells a complete read
        // from one cut short.
        if (step == SqliteStatement::Step::Error) {
            fail(operation, m_conn.lastError());
            return;
        }
    }
    // Each statement was local to its pass of the loop, so no read is still open when a listener
    // starts the next operation.
    emit queryResult(SQLQueryEvent(SQLQueryEvent::QUERY_RESULT, rows));
}

SqliteStatement DataBaseHelper::prepareForAccount(const QString &sql)
{
    // Each SQL text given here names both placeholders. A failed prepare or bind yields an empty
    // statement, which callers test before trusting the outcome.
    SqliteStatement st = m_conn.prepare(sql);
    if (st && !(st.bindText(":USERNAME", m_userName) && st.bindText(":SERVERNAME", m_serverLabel)))
        return {};
    return st;
}

SqliteStatement DataBaseHelper::prepareForCatalog(const QString &sql, const QString &idScheduler)
{
    SqliteStatement st = prepareForAccount(sql);
    // SQLite numbers parameters from 1 and gives 0 for an unknown name. Statements for the whole
    // account, such as kSelectIndex, have no such parameter, and their idScheduler is ignored.
    const int index = st.parameterIndex(":IDSCHEDULER");
    // Bound as text, yet it matches numeric ids: the column's affinity turns "12" into 12 for the
    // comparison.
    if (index > 0 && !st.bindText(index, idScheduler))
        return {};
    return st;
}

bool DataBaseHelper::run(const QString &sql, const QString &idScheduler)
{
    SqliteStatement st = prepareForCatalog(sql, idScheduler);
    // Meant for statements that return no rows; one that yields a row would count as failed.
    // Changing zero rows is a success.
    return st && st.step() == SqliteStatement::Step::Done;
}

void DataBaseHelper::initDataBase()
{
    if (!isUsable("initDataBase"))
        return;
    QString detail;
    bool damaged = false;
    // A damaged file would fail every start from now on; what it held is
    // fetched again from the server, and the file is kept aside.
    bool created = createTables(&detail, &damaged);
    // Only damage leads to the file being moved. After any other failure, such as a lock held
    // elsewhere, the file stays in place and the error is reported. Creation is retried once, so a
    // second failure cannot loop.
    if (!created && damaged && setAsideDamagedFile(detail))
        created = createTables(&detail, &damaged);
    if (!created) {
        fail("initDataBase", detail);
        return;
    }
    // Comes after table creation, which does not touch the columns of tables already there. On a
    // fresh file both steps find their columns and change nothing.
    addMissingAccountColumns();
    // The result can be ignored here because insertarContenidos() tries again before it needs the
    // column.
    addMissingGenerationColumn();
    emit result(SQLEvent(SQLEvent::RESULT));
}

bool DataBaseHelper::createTables(QString *detail, bool *damaged)
{
    // The outcome of BEGIN seeds the flag, so when the lock cannot be had, no table is created
    // outside a transaction.
    bool created = m_conn.exec(QStringLiteral("BEGIN IMMEDIATE"));
    for (const QString &sql : kCreateTables) {
        if (!created)
            break;
        created = m_conn.exec(sql);
    }
    if (created && m_conn.exec(QStringLiteral("COMMIT")))
        return true;
    *detail = m_conn.lastError();
    *damaged = m_conn.lastErrorIsDamage();
    // Reached only after the reason and the damage mark were read, as ROLLBACK would overwrite
    // them. No transaction is open if BEGIN itself failed.
    if (m_conn.inTransaction())
        m_conn.exec(QStringLiteral("ROLLBACK"));
    return false;
}

bool DataBaseHelper::setAsideDamagedFile(const QString &detail)
{
    const QString path = databasePath();
    const QString aside = path + QStringLiteral(".bad");
    qCWarning(lcDataBaseHelper) << "the database file is damaged (" << detail << "), set aside as" << aside;
    // Closed first because some systems refuse to rename an open file, and on others the
    // connection would go on using the moved one. closeConnection() is not used, as it would mark
    // the object as deliberately closed.
    m_conn.close();
    bool moved = true;
    // The log files go with it: a new file must not take up the old one's log.
    for (const QLatin1String suffix :
         {QLatin1String(""), QLatin1String("-wal"), QLatin1String("-shm"), QLatin1String("-journal")}) {
        if (!QFileInfo::exists(path + suffix))
            continue;
        // QFile::rename does not overwrite, so an earlier copy has to go first; just the latest
        // damaged file is kept. The suffix follows ".bad", as in "Contents.sql.bad-wal", so the
        // log still matches the name of its database.
        QFile::remove(aside + suffix);
        if (!QFile::rename(path + suffix, aside + suffix)) {
            qCWarning(lcDataBaseHelper) << "cannot set aside" << path + suffix;
            // The loop carries on with the remaining files; the failure is reported at the end.
            moved = false;
        }
    }
    // Opened again even when a move failed, so that later operations still have a connection.
    if (!m_conn.open(path)) {
        qCWarning(lcDataBaseHelper) << "cannot open the database:" << m_conn.lastError();
        return false;
    }
    // The syncing level belongs to the connection, so it has to be set up again after reopening.
    m_writeAheadLog = useWriteAheadLog();
    // False keeps initDataBase() from retrying on what may still be the damaged file or its log.
    return moved;
}

// Files from before accounts were kept apart lack the two account columns;
// their old rows keep both empty and so belong to no account.
void DataBaseHelper::addMissingAccountColumns()
{
    // The two arrays are read in pairs: index and USERNAME, index and SERVERNAME, then the same
    // for the contents table.
    const QString tables[] = {kIndex, kIndex, kContents, kContents};
    const QString columns[] = {QStringLiteral("USERNAME"), QStringLiteral("SERVERNAME"), QStringLiteral("USERNAME"),
                               QStringLiteral("SERVERNAME")};
    for (int i = 0; i < 4; ++i) {
        // Preparing compiles the SELECT without reading a row, and an unknown column is enough to
        // make it fail. The temporary statement is gone before the ALTER TABLE runs.
        if (m_conn.prepare(QStringLiteral("SELECT %1 FROM %2").arg(columns[i], tables[i])))
            continue;
        if (!m_conn.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 TEXT").arg(tables[i], columns[i])))
            qCWarning(lcDataBaseHelper) << "cannot add" << columns[i] << "to" << tables[i] << ":" << m_conn.lastError();
    }
}

// Files from before each sync marked its rows lack the generation column;
// their rows keep it empty, which no sync shows as its own.
bool DataBaseHelper::addMissingGenerationColumn()
{
    // Remembered after the first success, which spares later insertions the check.
    if (m_hasGeneration)
        return true;
    const QString check = QStringLiteral("SELECT GENERACION FROM tbl_qor_contents");
    if (!m_conn.prepare(check)) {
        // Another connection may add it at the same moment; the check decides.
        if (!m_conn.exec(QStringLiteral("ALTER TABLE tbl_qor_contents ADD COLUMN GENERACION TEXT")))
            qCWarning(lcDataBaseHelper) << "cannot add GENERACION to tbl_qor_contents:" << m_conn.lastError();
        // Decides regardless of how ALTER TABLE ended: if another connection added the column
        // first, that statement fails but this check passes.
        if (!m_conn.prepare(check))
            return false;
    }
    m_hasGeneration = true;
    return true;
}

void DataBaseHelper::selectCatalogosIndice() { select("selectCatalogosIndice", kSelectIndex); }

void DataBaseHelper::selectSingleCatalogosIndice(const QString &idscheduler)
{
    select("selectSingleCatalogosIndice", kSelectSingleIndex, idscheduler);
}

void DataBaseHelper::selectContenidoCatalogo(const QString &idScheduler)
{
    select("selectContenidoCatalogo", QList<QString>(std::begin(kSelectContents), std::end(kSelectContents)),
           idScheduler, true);
}

std::optional<qint64> DataBaseHelper::shownContentRows(const QString &idScheduler)
{
    // isUsable() is avoided because it would emit error, while this method answers only through
    // its return value.
    if (!m_conn.isOpen()) {
        qCWarning(lcDataBaseHelper) << "shownContentRows failed:"
                                    << (m_closed ? QStringLiteral("connection closed")
                                                 : QStringLiteral("database not open"));
        return std::nullopt;
    }
    SqliteStatement st = prepareForCatalog(kCountShown, idScheduler);
    // COUNT yields a row even when nothing matches, so the absence of one means failure. A catalog
    // with nothing shown gives 0, which callers must keep apart from an empty optional.
    if (!st || st.step() != SqliteStatement::Step::Row) {
        qCWarning(lcDataBaseHelper) << "shownContentRows failed:" << m_conn.lastError();
        return std::nullopt;
    }
    return st.columnValue(0).toLongLong();
}

std::optional<QStringList> DataBaseHelper::contenidoCatalogoRows(const QString &idScheduler)
{
    // Applies the same statements and the same dropping of repeats as selectContenidoCatalogo(),
    // without building records. A change to one has to be made in the other, or their answers will
    // differ.
    constexpr const char *operation = "selectContenidoCatalogo";
    if (!m_conn.isOpen()) {
        qCWarning(lcDataBaseHelper) << operation << "failed:"
                                    << (m_closed ? QStringLiteral("connection closed")
                                                 : QStringLiteral("database not open"));
        return std::nullopt;
    }
    QStringList texts;
    QSet<HashedText> seen;
    for (const QString &sql : kSelectContents) {
        SqliteStatement st = prepareForCatalog(sql, idScheduler);
        if (!st) {
            qCWarning(lcDataBaseHelper) << operation << "failed:" << m_conn.lastError();
            return std::nullopt;
        }
        SqliteStatement::Step step;
        while ((step = st.step()) == SqliteStatement::Step::Row) {
            // Both statements select ROW alone, so it is column 0.
            HashedText text(st.columnValue(0).toString());
            if (seen.contains(text))
                continue;
            // Copied into the list before the move below empties it.
            texts.append(text.text);
            seen.insert(std::move(text));
        }
        // The texts read so far are dropped, so a caller cannot mistake part of a catalog for the
        // whole.
        if (step == SqliteStatement::Step::Error) {
            qCWarning(lcDataBaseHelper) << operation << "failed:" << m_conn.lastError();
            return std::nullopt;
        }
    }
    return texts;
}

void DataBaseHelper::eliminarIndiceCatalogos()
{
    // Clears the index of the whole account; its content rows are left alone.
    write(
        "eliminarIndiceCatalogos", [this] { return run(kDeleteIndex); }, Flush::AtCommit);
}

// Has no transaction of its own and must be called from a body given to write(). It accepts any
// item type that offers the five fields bound below.
template <typename Item>
bool DataBaseHelper::insertIndexRows(const QList<Item> &items)
{
    // Success, so that updateIndex() still commits when it has only deletions or updates.
    if (items.isEmpty())
        return true;
    SqliteStatement st = prepareForAccount(kInsertIndex);
    if (!st)
        return false;
    // Looked up once, as the numbers stay the same for each run of the prepared statement.
    const int idScheduler = st.parameterIndex(":IDSCHEDULER");
    const int idUnivoco = st.parameterIndex(":IDUNIVOCO");
    const int catalogId = st.parameterIndex(":CATALOGID");
    const int firma = st.parameterIndex(":FIRMA");
    const int row = st.parameterIndex(":ROW");
    for (const Item &item : items) {
        if (!(st.bindText(idScheduler, item.idscheduler) && st.bindText(idUnivoco, item.idunivoco)
              && st.bindText(catalogId, item.catalogid) && st.bindText(firma, item.firmacatalogo)
              && st.bindText(row, item.row))
            || st.step() != SqliteStatement::Step::Done)
            return false;
        // Readies the statement for the next item. The account was bound only once, before the
        // loop, so this relies on bindings outliving a reset.
        st.reset();
    }
    return true;
}

void DataBaseHelper::insertarNuevosCatalogosIndice(const IndexItemList &items)
{
    write(
        "insertarNuevosCatalogosIndice", [this, &items] { return insertIndexRows(items); }, Flush::AtCommit);
}

template <typename Item>
void DataBaseHelper::updateIndex(const char *operation, QList<Item> &insertions, QList<Item> &updates,
                                 const QList<Item> &deletions)
{
    // Changes the caller's lists before the transaction begins, so the "0" stays in the items even
    // if the write then fails. Deletions need no such step, since only their idscheduler is used.
    for (QList<Item> *list : {&updates, &insertions}) {
        for (Item &item : *list) {
            if (item.firmacatalogo.isEmpty())
                item.firmacatalogo = QStringLiteral("0");
        }
    }
    write(
        operation,
        [&, this] {
            // Going first lets a catalog be replaced: if 7 is in both deletions and insertions,
            // its old row goes and the new one starts with fresh flags. The reverse order would
            // delete the new row too.
            if (!deletions.isEmpty()) {
                SqliteStatement st = prepareForAccount(kDeleteCatalogIndex);
                const int idScheduler = st.parameterIndex(":IDSCHEDULER");
                for (const Item &item : deletions) {
                    if (!st.bindText(idScheduler, item.idscheduler) || st.step() != SqliteStatement::Step::Done)
                        return false;
                    st.reset();
                }
            }
            // An update whose catalog has no index row changes nothing and is not turned into an
            // insertion.
            if (!updates.isEmpty()) {
                SqliteStatement st = prepareForAccount(kUpdateIndex);
                const int idScheduler = st.parameterIndex(":IDSCHEDULER");
                const int row = st.parameterIndex(":ROW");
                const int firma = st.parameterIndex(":FIRMA");
                const int actualizaciones = st.parameterIndex(":ACTUALIZACIONES");
                for (const Item &item : updates) {
                    if (!(st.bindText(idScheduler, item.idscheduler) && st.bindText(row, item.row)
                          && st.bindText(firma, item.firmacatalogo)
                          && st.bindFlag(actualizaciones, item.actualizaciones))
                        || st.step() != SqliteStatement::Step::Done)
                        return false;
                    st.reset();
                }
            }
            // Part of the same transaction, so a failed insertion also brings back the rows
            // deleted and updated above.
            return insertIndexRows(insertions);
        },
        Flush::AtCommit);
}

void DataBaseHelper::actualizarIndiceCatalogos(IndexItemList &insertions, IndexItemList &updates,
                                               const IndexItemList &deletions)
{
    updateIndex("actualizarIndiceCatalogos", insertions, updates, deletions);
}

void DataBaseHelper::actualizarIndiceCatalogos(RowItemList &insertions, RowItemList &updates,
                                               const RowItemList &deletions)
{
    updateIndex("actualizarIndiceCatalogos", insertions, updates, deletions);
}

void DataBaseHelper::insertarContenidos(const RowItemList &items)
{
    // A database that was not set up again since it was made by an older
    // player gets the column here.
    if (m_conn.isOpen() && !addMissingGenerationColumn()) {
        // Answers and returns, as going on would produce a second answer. A connection that is not
        // open skips this branch and is reported by write() instead.
        fail("insertarContenidos", m_conn.lastError());
        return;
    }
    write("insertarContenidos", [this, &items] {
        // An empty list still commits and answers result, so the caller is not left waiting.
        if (items.isEmpty())
            return true;
        // The old control rows go only when a new one arrives, and once before the loop, so that
        // the rows of this list are not deleted. Sharing the transaction means other connections
        // see either the old row or the new one.
        if (std::any_of(items.cbegin(), items.cend(),
                        [](const RowItem &i) { return i.idunivoco == u"TERMINALCONTROL"; })) {
            SqliteStatement del = prepareForAccount(kDeleteControlRows);
            if (!del || del.step() != SqliteStatement::Step::Done)
                return false;
        }
        // The text does not depend on the object, so it is built once and shared.
        static const QString sql = insertContentStatement();
        SqliteStatement st = prepareForAccount(sql);
        if (!st)
            return false;
        constexpr int count = int(std::size(kContentColumns));
        int p[count];
        for (int i = 0; i < count; ++i) {
            // The named variable keeps the bytes alive while their pointer is in use.
            const QByteArray name = QByteArray(":") + kContentColumns[i];
            p[i] = st.parameterIndex(name.constData());
        }
        // The same for all rows of this object. The activation with storedRows finds its rows by
        // this value.
        if (!st.bindText(":GENERACION", m_generacion))
            return false;
        for (const RowItem &item : items) {
            // Bound in the order of kContentColumns.
            const bool bound = st.bindText(p[0], item.idunivoco) && st.bindText(p[1], item.idscheduler)
                               && st.bindText(p[2], item.pub_fechaini) && st.bindText(p[3], item.pub_fechafin)
                               && st.bindInt(p[4], item.pub_horaini) && st.bindInt(p[5], item.pub_horafin)
                               && st.bindInt(p[6], item.pub_horaini1) && st.bindInt(p[7], item.pub_horafin1)
                               && st.bindInt(p[8], item.pub_tiemporepeticion) && st.bindInt(p[9], item.pub_trcomercial)
                               && st.bindInt(p[10], item.horaini) && st.bindInt(p[11], item.horafin)
                               && st.bindText(p[12], item.filename) && st.bindFlag(p[13], item.descargado)
                               && st.bindFlag(p[14], item.esventana) && st.bindText(p[15], item.actualizado)
                               && st.bindText(p[16], item.nombre) && st.bindText(p[17], item.app)
                               && st.bindText(p[18], item.tiempo_exposicion) && st.bindText(p[19], item.row);
            // The first failing item undoes the whole list, so after a result all items are stored
            // and their number can serve as storedRows.
            if (!bound || st.step() != SqliteStatement::Step::Done)
                return false;
            st.reset();
        }
        return true;
    });
}

void DataBaseHelper::eliminarContenidoBasura(const QString &idScheduler)
{
    // Belongs before the new rows of a catalog are stored; run afterwards it would delete them
    // too, as they are still hidden.
    write("eliminarContenidoBasura", [&, this] { return run(kDeleteUnfinished, idScheduler); });
}

void DataBaseHelper::actualizarContenidoDescargado(const QString &fileName)
{
    actualizarContenidoDescargado(QStringList{fileName});
}

void DataBaseHelper::actualizarContenidoDescargado(const QStringList &fileNames)
{
    write("actualizarContenidoDescargado", [&, this] {
        SqliteStatement st = prepareForAccount(kMarkDownloaded);
        const int name = st.parameterIndex(":FILENAME");
        if (!st)
            return false;
        // A name that matches no row is not an error, and an empty list commits without a change.
        for (const QString &fileName : fileNames) {
            if (!st.bindText(name, fileName) || st.step() != SqliteStatement::Step::Done)
                return false;
            st.reset();
        }
        return true;
    });
}

void DataBaseHelper::activarContenidosDescargadosCatalogo(const QString &idScheduler)
{
    write("activarContenidosDescargadosCatalogo", [&, this] {
        // The order matters: shown rows are deleted, then the hidden ones take their place. If a
        // step fails, the rest is skipped and the rollback brings the old rows back.
        return run(kDeleteShown, idScheduler) && run(kShowHidden, idScheduler) && run(kMarkSynchronised, idScheduler);
    });
}

void DataBaseHelper::activarContenidosDescargadosCatalogo(const QString &idScheduler, qint64 storedRows)
{
    write("activarContenidosDescargadosCatalogo", [&, this] {
        // Counted inside the transaction, where the write lock keeps other connections from
        // removing rows between the count and the update.
        SqliteStatement count = prepareForCatalog(kCountOwnHidden, idScheduler);
        if (!count || !count.bindText(":GENERACION", m_generacion) || count.step() != SqliteStatement::Step::Row)
            return false;
        const qint64 left = count.columnValue(0).toLongLong();
        // More rows than expected are refused as well. If this object stored 5 rows twice without
        // activating them and passes 5, the count is 10 and the catalog stays as it was.
        if (left != storedRows) {
            // The statements themselves succeeded, so SQLite has no error to report and the reason
            // is handed to write() this way.
            m_failure = QStringLiteral("%1 of the %2 rows this connection stored are left; another sync removed them")
                            .arg(left)
                            .arg(storedRows);
            return false;
        }
        SqliteStatement show = prepareForCatalog(kShowOwnHidden, idScheduler);
        // Deletes the old rows before showing the new ones, which would otherwise be deleted too.
        // Hidden rows of other generations stay hidden.
        return run(kDeleteShown, idScheduler) && show && show.bindText(":GENERACION", m_generacion)
               && show.step() == SqliteStatement::Step::Done && run(kMarkSynchronised, idScheduler);
    });
}

void DataBaseHelper::desactivarCatalogo(const QString &idScheduler)
{
    // The index row remains, with both flags cleared, so the catalog can still be listed and
    // synchronised again.
    write("desactivarCatalogo",
          [&, this] { return run(kDeleteCatalogContents, idScheduler) && run(kMarkUnsynchronised, idScheduler); });
}

void DataBaseHelper::closeConnection()
{
    // Set before closing, so that later operations report a closed connection. No signal is sent,
    // and a failed close is only logged.
    m_closed = true;
    if (!m_conn.close())
        qCDebug(lcDataBaseHelper) << "closing the database failed:" << m_conn.lastError();
}
