/*
 * Lets synchronisation tests observe a task and its results from outside. TaskAnswers collects the
 * task's signals into lists, ContentDb reads the database through a connection of its own for each
 * query, and filesUnder lists what reached the disk. lowerIntervals is meant to run before the
 * task starts work, so that its retries and timeouts use the short values.
 */
#include "support/SyncProbe.h"

#include "com/databases/sqlite/DataBaseHelper.h"
#include "com/descargas/DownloadManager.h"
#include "com/descargas/Downloader.h"
#include "com/service/JvtServiceInvoker.h"

#include <QDir>
#include <QDirIterator>
#include <QtTest>

#include <sqlite3.h>

TaskAnswers::TaskAnswers(TaskObject *task)
{
    // A QCOMPARE that fails returns from the lambda, so an event of the wrong type fails the test
    // and is not recorded. With this as context, the connections end when the TaskAnswers object
    // goes.
    connect(task, &TaskObject::operationComplete, this, [this](const SyncOperationResultEvent &e) {
        QCOMPARE(e.type, SyncOperationResultEvent::OPERATION_COMPLETE);
        completes.append(e.result);
    });
    connect(task, &TaskObject::operationError, this, [this](const SyncOperationErrorEvent &e) {
        QCOMPARE(e.type, SyncOperationErrorEvent::OPERATION_ERROR);
        errors.append(e.errorType);
    });
    connect(task, &TaskObject::downloadInfoUpdate, this, [this](const DownloadInformationUpdateEvent &e) {
        QCOMPARE(e.type, DownloadInformationUpdateEvent::DOWNLOAD_INFOUPDATE_PORCENTAJE);
        progress.append(e);
    });
    connect(task, &TaskObject::fileDownloadComplete, this, [this](const FileDownloaderEvent &e) {
        QCOMPARE(e.type, FileDownloaderEvent::FILE_DOWNLOAD_COMPLETE_EVENT);
        arrivals.append(e.fileName);
    });
}

std::optional<QVariantList> TaskAnswers::onlyResult() const
{
    if (completes.size() != 1 || !errors.isEmpty()) {
        qWarning() << "expected one complete, got" << completes.size() << "completes and errors" << errors;
        // The marker stands in for a result, so that the caller's comparison fails. The returned
        // optional is empty only when the one complete itself carried no result.
        return QVariantList{QStringLiteral("<not one complete>")};
    }
    return completes.first();
}

QVariantList ContentDb::column(const QString &sql)
{
    QVariantList out;
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(DataBaseHelper::databasePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr)
        != SQLITE_OK) {
        // SQLite can hand out a handle even when opening fails, and it must be closed as well;
        // closing a null handle does nothing.
        sqlite3_close(db);
        return out;
    }
    // A player writing at the same moment is waited for.
    sqlite3_busy_timeout(db, SqliteConnection::DEFAULT_BUSY_TIMEOUT_MS);
    sqlite3_stmt *st = nullptr;
    // A statement that cannot be prepared yields an empty list, just like a query without rows.
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            // The stored type is kept, so integers compare as numbers; text and blobs both arrive
            // as strings.
            switch (sqlite3_column_type(st, 0)) {
            case SQLITE_INTEGER:
                out.append(qint64(sqlite3_column_int64(st, 0)));
                break;
            case SQLITE_FLOAT:
                out.append(sqlite3_column_double(st, 0));
                break;
            case SQLITE_NULL:
                // A NULL still takes its place in the list, keeping one entry per row. Through
                // value(), NULL and a missing row look the same: an invalid QVariant.
                out.append(QVariant());
                break;
            default:
                out.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))));
            }
        }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

QString ContentDb::integrityCheck() { return value(QStringLiteral("PRAGMA integrity_check")).toString(); }

QStringList ContentDb::fileNames(const QString &idScheduler, bool showing)
{
    QStringList names;
    // The id is converted to a number before it enters the SQL text; one that is not numeric
    // becomes 0.
    const QVariantList values = column(
        QStringLiteral("SELECT FILENAME FROM tbl_qor_contents WHERE IDSCHEDULER = %1 AND SHOWING = %2 ORDER BY id")
            .arg(idScheduler.toLongLong())
            .arg(showing ? 1 : 0));
    for (const QVariant &v : values)
        names.append(v.toString());
    return names;
}

int ContentDb::count(const QString &idScheduler, bool showing) { return int(fileNames(idScheduler, showing).size()); }

QVariant ContentDb::index(const QString &idScheduler, const QString &columnName)
{
    // A column name cannot be a bound parameter, so it goes into the statement as given.
    return value(QStringLiteral("SELECT %1 FROM tbl_qor_catalogIndex WHERE IDSCHEDULER = %2")
                     .arg(columnName)
                     .arg(idScheduler.toLongLong()));
}

QSet<QString> filesUnder(const QString &folder)
{
    QSet<QString> files;
    const QDir base(folder);
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString rel = base.relativeFilePath(it.next());
        // The slash limits the exclusion to the temporary folder itself; a sibling whose name
        // merely begins the same is kept.
        if (!rel.startsWith(DownloadManager::TEMP_FOLDER + QLatin1Char('/')))
            files.insert(rel);
    }
    return files;
}

void lowerIntervals(TaskObject *task)
{
    // The task must already have its downloader helper; a download manager or service invoker not
    // yet present is left out.
    if (auto *manager = task->downloaderHelper()->downloadHelper()) {
        manager->setRetryInterval(50);
        manager->setMoveRetryInterval(20);
    }
    if (task->serviceInvoker())
        task->serviceInvoker()->setRequestTimeout(3000);
}
