/*
 * Wraps sqlite's C handles in two owning classes, so that statements and connections are released
 * with their objects. A connection is opened first and prepare() hands out statements; the caller
 * then binds, steps, reads columns while a row is current, and resets before the next run.
 * Failures come back as false, an invalid statement or Step::Error, and the text is read from the
 * connection through lastError(). Methods of an invalid statement answer without calling sqlite.
 */
#include "com/databases/sqlite/SqliteConnection.h"

#include <QFile>
#include <sqlite3.h>

#include <utility>

SqliteStatement::~SqliteStatement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

// The source is left with a null handle, so only one object finalizes the statement. Moving the
// list keeps the text buffers at the addresses sqlite was given.
SqliteStatement::SqliteStatement(SqliteStatement &&other) noexcept
    : m_stmt(std::exchange(other.m_stmt, nullptr)), m_texts(std::move(other.m_texts))
{
}

SqliteStatement &SqliteStatement::operator=(SqliteStatement &&other) noexcept
{
    if (this != &other) {
        // The old statement is finalized while the texts it points to still exist in m_texts.
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_stmt = std::exchange(other.m_stmt, nullptr);
        m_texts = std::move(other.m_texts);
    }
    return *this;
}

int SqliteStatement::parameterIndex(const char *name) const
{
    return m_stmt ? sqlite3_bind_parameter_index(m_stmt, name) : 0;
}

bool SqliteStatement::bindText(int index, const QString &value)
{
    if (!m_stmt || index <= 0)
        return false;
    // The database stores UTF-8: converting here spares sqlite a copy and its
    // own, slower conversion. The statement keeps the bytes while they are bound.
    // A null QString would bind NULL; an empty text is still a text.
    QByteArray utf8 = value.toUtf8();
    const char *data = utf8.isNull() ? "" : utf8.constData();
    if (sqlite3_bind_text(m_stmt, index, data, int(utf8.size()), SQLITE_STATIC) != SQLITE_OK)
        return false;
    // Parameter indexes start at 1 and list slots at 0: binding index 3 first grows the list to
    // three entries and fills slot 2.
    if (m_texts.size() < index)
        m_texts.resize(index);
    // The previous bytes are dropped only after sqlite has taken the new pointer; a refused bind
    // leaves them in place.
    m_texts[index - 1] = std::move(utf8);
    return true;
}

bool SqliteStatement::bindInt(int index, qint64 value)
{
    if (!m_stmt || index <= 0)
        return false;
    return sqlite3_bind_int64(m_stmt, index, value) == SQLITE_OK;
}

SqliteStatement::Step SqliteStatement::step()
{
    if (!m_stmt)
        return Step::Error;
    switch (sqlite3_step(m_stmt)) {
    case SQLITE_ROW:
        return Step::Row;
    case SQLITE_DONE:
        return Step::Done;
    default:
        return Step::Error;
    }
}

void SqliteStatement::reset()
{
    // The return code is ignored because it only repeats the failure that the last step() already
    // reported.
    if (m_stmt)
        sqlite3_reset(m_stmt);
}

int SqliteStatement::columnCount() const { return m_stmt ? sqlite3_column_count(m_stmt) : 0; }

QString SqliteStatement::columnName(int column) const
{
    return m_stmt ? QString::fromUtf8(sqlite3_column_name(m_stmt, column)) : QString();
}

QString SqliteStatement::columnDeclType(int column) const
{
    const char *type = m_stmt ? sqlite3_column_decltype(m_stmt, column) : nullptr;
    return type ? QString::fromUtf8(type) : QString();
}

QVariant SqliteStatement::columnValue(int column) const
{
    if (!m_stmt)
        return {};
    // The stored value decides, not the declared column type, so one column can give different
    // types in different rows. The type must be asked before the reads below, which may convert
    // the value.
    switch (sqlite3_column_type(m_stmt, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_stmt, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_stmt, column));
    case SQLITE_TEXT: {
        // Read as stored (UTF-8); Qt's conversion is much faster than sqlite's.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
        return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_stmt, column)));
    }
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_stmt, column));
        return QVariant(QByteArray(data, sqlite3_column_bytes(m_stmt, column)));
    }
    default:
        return {};
    }
}

namespace {
int s_defaultBusyTimeoutMs = SqliteConnection::DEFAULT_BUSY_TIMEOUT_MS;
}

int SqliteConnection::defaultBusyTimeout() { return s_defaultBusyTimeoutMs; }

// Reaches only connections constructed afterwards, since each copies the default into its own
// m_busyTimeoutMs. A negative value becomes 0, which means no waiting at all.
void SqliteConnection::setDefaultBusyTimeout(int ms) { s_defaultBusyTimeoutMs = qMax(0, ms); }

void SqliteConnection::setBusyTimeout(int ms)
{
    m_busyTimeoutMs = qMax(0, ms);
    if (m_db)
        sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
}

SqliteConnection::~SqliteConnection()
{
    if (m_db)
        sqlite3_close_v2(m_db);
}

bool SqliteConnection::open(const QString &path)
{
    if (m_db)
        close();
    const QByteArray file = QFile::encodeName(path);
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // Even a failed open usually yields a handle, which holds the message and still has to be
        // closed. The text is copied because the handle is gone afterwards.
        m_lastError = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        return false;
    }
    m_db = db;
    m_lastError.clear();
    // Another connection's short write waits instead of failing at once.
    sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
    return true;
}

bool SqliteConnection::close()
{
    if (!m_db)
        return true;
    sqlite3 *db = std::exchange(m_db, nullptr);
    // sqlite3_close refuses while statements are not finalized; the message must be read before
    // the handle is given up below.
    if (sqlite3_close(db) == SQLITE_OK)
        return true;
    m_lastError = QString::fromUtf8(sqlite3_errmsg(db));
    // Statements still open keep the handle alive until they are finalized.
    sqlite3_close_v2(db);
    return false;
}

SqliteStatement SqliteConnection::prepare(const QString &sql)
{
    m_lastError.clear();
    if (!m_db) {
        m_lastError = QStringLiteral("database is not open");
        return {};
    }
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *stmt = nullptr;
    // m_lastError stays empty here, so lastError() takes the message from the live handle; ask for
    // it before running anything else on this connection.
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        return {};
    }
    // Only the first statement of the text is compiled. Blank text gives a null handle without an
    // error, hence an invalid statement.
    return SqliteStatement(stmt);
}

bool SqliteConnection::exec(const QString &sql)
{
    m_lastError.clear();
    if (!m_db) {
        m_lastError = QStringLiteral("database is not open");
        return false;
    }
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        return false;
    }
    return true;
}

QString SqliteConnection::lastError() const
{
    if (m_db && m_lastError.isEmpty())
        return QString::fromUtf8(sqlite3_errmsg(m_db));
    return m_lastError;
}

bool SqliteConnection::lastErrorIsDamage() const
{
    if (!m_db)
        return false;
    // The low byte is the primary code: the extended code 267 masks to 11, SQLITE_CORRUPT.
    const int code = sqlite3_errcode(m_db) & 0xff;
    return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

bool SqliteConnection::inTransaction() const { return m_db && sqlite3_get_autocommit(m_db) == 0; }
