#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// Owns one prepared statement; finalized when the object goes away.
class SqliteStatement {
public:
    enum class Step { Row, Done, Error };

    SqliteStatement() = default;
    explicit SqliteStatement(sqlite3_stmt *stmt) : m_stmt(stmt) {}
    ~SqliteStatement();
    SqliteStatement(SqliteStatement &&other) noexcept;
    SqliteStatement &operator=(SqliteStatement &&other) noexcept;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    bool isValid() const { return m_stmt != nullptr; }
    explicit operator bool() const { return isValid(); }

    // Index of a named parameter (":NAME"), 0 when the statement has none of that name.
    int parameterIndex(const char *name) const;

    // Binding by index; false when the index is not a parameter or sqlite refuses.
    bool bindText(int index, const QString &value);
    bool bindInt(int index, qint64 value);
    bool bindFlag(int index, bool value) { return bindInt(index, value ? 1 : 0); }
    // Binding by name: looks the name up first.
    bool bindText(const char *name, const QString &value) { return bindText(parameterIndex(name), value); }
    bool bindInt(const char *name, qint64 value) { return bindInt(parameterIndex(name), value); }
    bool bindFlag(const char *name, bool value) { return bindFlag(parameterIndex(name), value); }

    Step step();
    // Ready for the next run; bindings are kept until rebound.
    void reset();

    int columnCount() const;
    QString columnName(int column) const;
    // The column's declared type as the table states it ("" for expressions).
    QString columnDeclType(int column) const;
    // NULL gives an invalid QVariant; integers qint64, reals double, texts QString, blobs QByteArray.
    QVariant columnValue(int column) const;

private:
    sqlite3_stmt *m_stmt = nullptr;
    // The UTF-8 bytes of each bound text, kept until it is rebound.
    QList<QByteArray> m_texts;
};

// Owns one connection to a database file; closed when the object goes away.
class SqliteConnection {
public:
    SqliteConnection() = default;
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    // How long a statement waits for another connection's lock before it
    // fails as busy, unless a connection is given its own.
    static constexpr int DEFAULT_BUSY_TIMEOUT_MS = 5000;
    static int defaultBusyTimeout();
    // Tests lower it to see a lock that is never released fail quickly.
    static void setDefaultBusyTimeout(int ms);

    // Opens (creating when missing) the file. False with lastError() on failure.
    bool open(const QString &path);
    // Applies at once when open, else at the next open.
    void setBusyTimeout(int ms);
    int busyTimeout() const { return m_busyTimeoutMs; }
    // False with lastError() when sqlite reports a failure; the handle is released anyway.
    bool close();
    bool isOpen() const { return m_db != nullptr; }
    // False also after sqlite ended a transaction itself (a full disk, an
    // interrupted write), which leaves nothing to roll back.
    bool inTransaction() const;

    // An invalid statement with lastError() on failure.
    SqliteStatement prepare(const QString &sql);
    // Runs statements that take no parameters (transaction control, schema).
    bool exec(const QString &sql);

    // The message of the latest failure on this connection.
    QString lastError() const;
    // True when the latest failure found the file damaged or not a database.
    bool lastErrorIsDamage() const;

private:
    sqlite3 *m_db = nullptr;
    QString m_lastError;
    int m_busyTimeoutMs = defaultBusyTimeout();
};
