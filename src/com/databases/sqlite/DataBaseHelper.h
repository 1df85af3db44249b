#pragma once

#include "com/databases/sqlite/IndexItem.h"
#include "com/databases/sqlite/SqliteConnection.h"
#include "com/databases/sqlite/events/SQLErrorEvent.h"
#include "com/databases/sqlite/events/SQLEvent.h"
#include "com/databases/sqlite/events/SQLQueryEvent.h"
#include "com/service/RowItem.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The local database "Qorvane/Contents.sql" in the documents folder: the
// catalog index and the content rows of every account on every server.
// Every statement is limited to the account name and server label given at
// construction. Each operation dispatches exactly one of result, queryResult
// or error before it returns; a listener may start the next operation from
// inside its handler.
class DataBaseHelper : public QObject {
    Q_OBJECT
public:
    static constexpr const char *DATABASE_FILE = "Qorvane/Contents.sql";

    // Opens (creating when missing) the file in the documents folder. A file
    // that cannot be opened makes every operation answer error.
    DataBaseHelper(const QString &userName, const QString &serverLabel, QObject *parent = nullptr);
    ~DataBaseHelper() override;

    static QString databasePath();

    QString userName() const { return m_userName; }
    QString serverLabel() const { return m_serverLabel; }
    // Marks the content rows this connection stores, so that a sync shows
    // only its own rows; made at construction, unique to the object.
    QString generacion() const { return m_generacion; }
    // How long a statement waits for another connection's lock.
    void setBusyTimeout(int ms);

    void initDataBase();

    void selectCatalogosIndice();
    void selectSingleCatalogosIndice(const QString &idscheduler);
    void eliminarIndiceCatalogos();
    // Stores each item's signature as given, an empty one empty.
    void insertarNuevosCatalogosIndice(const IndexItemList &items);
    // Deletions, then updates, then insertions. An empty signature of an
    // update or insertion is written as "0" and left as "0" in the item.
    void actualizarIndiceCatalogos(IndexItemList &insertions, IndexItemList &updates, const IndexItemList &deletions);
    void actualizarIndiceCatalogos(RowItemList &insertions, RowItemList &updates, const RowItemList &deletions);

    void insertarContenidos(const RowItemList &items);
    void eliminarContenidoBasura(const QString &idScheduler);
    void actualizarContenidoDescargado(const QString &fileName);
    // The same mark for several files, in one transaction.
    void actualizarContenidoDescargado(const QStringList &fileNames);
    void activarContenidosDescargadosCatalogo(const QString &idScheduler);
    // The activation of a sync: drops the catalog's shown rows and shows the
    // storedRows rows this connection stored for it, in one transaction.
    // When fewer are left (another sync of the catalog purged them) nothing
    // changes and it answers error.
    void activarContenidosDescargadosCatalogo(const QString &idScheduler, qint64 storedRows);
    // The catalog's shown content rows, then its index row; each distinct
    // ROW text once. Records hold the one field "ROW".
    void selectContenidoCatalogo(const QString &idScheduler);
    // The same ROW texts, answered directly (no signal); nothing, and a log
    // line, when they cannot be read.
    [[nodiscard]] std::optional<QStringList> contenidoCatalogoRows(const QString &idScheduler);
    // How many content rows the catalog shows, answered directly; nothing,
    // and a log line, when they cannot be counted.
    [[nodiscard]] std::optional<qint64> shownContentRows(const QString &idScheduler);
    void desactivarCatalogo(const QString &idScheduler);

    void closeConnection();

signals:
    void result(const SQLEvent &event);
    void queryResult(const SQLQueryEvent &event);
    void error(const SQLErrorEvent &event);

private:
    // When a commit reaches the disk: at the log's next checkpoint (a power
    // cut may take it back, with every commit after it), or before the
    // answer, for writes that the caller records outside the database (the
    // index, whose signature goes into the settings).
    enum class Flush { AtCheckpoint, AtCommit };

    bool isUsable(const char *operation);
    bool useWriteAheadLog();
    // The tables and indexes in one transaction; false with the reason.
    bool createTables(QString *detail, bool *damaged);
    // Moves a damaged file (and its log) aside under ".bad" and opens a new one.
    bool setAsideDamagedFile(const QString &detail);
    // Runs body inside one transaction: commit and result, or rollback and error.
    void write(const char *operation, const std::function<bool()> &body, Flush flush = Flush::AtCheckpoint);
    void select(const char *operation, const QString &sql, const QString &idScheduler = QString(),
                bool distinctRow = false);
    // The statements' rows one after the other, as one answer.
    void select(const char *operation, const QList<QString> &sqls, const QString &idScheduler, bool distinctRow);
    void fail(const char *operation, const QString &detail);

    SqliteStatement prepareForAccount(const QString &sql);
    // Binds :IDSCHEDULER too when the statement names it.
    SqliteStatement prepareForCatalog(const QString &sql, const QString &idScheduler);
    bool run(const QString &sql, const QString &idScheduler = QString());
    template <typename Item>
    bool insertIndexRows(const QList<Item> &items);
    template <typename Item>
    void updateIndex(const char *operation, QList<Item> &insertions, QList<Item> &updates,
                     const QList<Item> &deletions);
    void addMissingAccountColumns();
    bool addMissingGenerationColumn();

    SqliteConnection m_conn;
    QString m_userName;
    QString m_serverLabel;
    QString m_generacion;
    // Why the latest write body failed, when it is not sqlite's own error.
    QString m_failure;
    bool m_hasGeneration = false;
    bool m_closed = false;
    bool m_writeAheadLog = false;
};
