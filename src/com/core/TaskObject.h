#pragma once

#include "com/core/events/SyncOperationErrorEvent.h"
#include "com/core/events/SyncOperationResultEvent.h"
#include "com/databases/sqlite/DataBaseHelper.h"
#include "com/descargas/DownloadManager.h"
#include "com/descargas/Downloader.h"
#include "com/descargas/events/DownloadInformationUpdateEvent.h"
#include "com/descargas/events/FileDownloaderEvent.h"
#include "com/service/JvtServiceInvoker.h"
#include "com/service/RowItem.h"

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <optional>

// What the synchronisation task objects share: they own a database
// connection for the stored account and selected server, a downloader bound
// to the downloads folder and, for the kinds that ask the server, an
// invoker. Each operation answers exactly once with operationComplete or
// operationError; a cancelled chain answers nothing. After dispose the object
// reports nothing more; it may be deleted (deleteLater) from inside any of
// its own handlers.
class TaskObject : public QObject {
    Q_OBJECT
public:
    ~TaskObject() override;

    // Stops the running batch and its retries, and drops the chain in
    // progress: no answer follows. The caller disposes the object next.
    void cancelarDescargasPendientes();
    // Releases the connection, the invoker and the downloader; the object is
    // silent from then on.
    void dispose();
    bool isDisposed() const { return m_disposed; }

    DataBaseHelper *dataBaseHelper() const { return m_dataBaseHelper; }
    JvtServiceInvoker *serviceInvoker() const { return m_serviceInvoker; }
    Downloader *downloaderHelper() const { return m_downloaderHelper; }

    // Arrivals are marked downloaded in groups of at most maxGroup names,
    // each written at the latest intervalMs after its first arrival; every
    // pending mark is written before the operation answers and when the
    // batch is cancelled or the object disposed.
    void setMarkGrouping(int intervalMs, int maxGroup);

    // File names handed to the downloader in the last run; absent while none.
    const std::optional<QStringList> &collectionNoBackUp() const { return m_collectionNoBackUp; }

    // Whether the downloads folder (getPathDescargas) holds a file of that
    // name; a name that fails the path rules is never present.
    static bool fileInDownloads(const QString &fileName);
    // A stored or server signature or id against a server text, by value
    // when both denote numbers.
    static bool sameValue(const QVariant &stored, const QString &server)
    {
        return valueKey(stored) == valueKey(server);
    }
    // The text under which equal values meet: a number in one canonical
    // form, any other text as it is.
    static QString valueKey(const QVariant &value);

signals:
    void operationComplete(const SyncOperationResultEvent &event);
    void operationError(const SyncOperationErrorEvent &event);
    void downloadInfoUpdate(const DownloadInformationUpdateEvent &event);
    // Only the content sync passes arrivals on.
    void fileDownloadComplete(const FileDownloaderEvent &event);

protected:
    // One download entry: the FILENAME and PATHCONTENT of its row, and the
    // name listed in the result.
    struct Entry {
        QString rowFileName;
        QString pathContent;
        QString fileName;
    };

    TaskObject(bool withInvoker, QObject *parent);

    // The entry of a row's file when its FILENAME passes the file-name rule
    // and its PATHCONTENT the content-path rule; nothing (and a log line)
    // when either fails, and the row counts as having no file.
    static std::optional<Entry> downloadEntry(const QString &rowFileName, const QString &pathContent,
                                              const QString &fileName);

    void complete(const std::optional<QVariantList> &result = std::nullopt);
    void fail(const QString &errorType);

    // Runs one database operation and returns what it answered before it
    // returned: the rows of a select (empty for a write), or nothing on error.
    std::optional<SqlRows> runDb(const std::function<void(DataBaseHelper &)> &operation);

    // A select answered with its rows as records (an empty list when none),
    // a write answered without result; a failure as ERROR_OPERATION_ERROR.
    void answerRows(const std::function<void(DataBaseHelper &)> &select);
    void answerWrite(const std::function<void(DataBaseHelper &)> &write);

    // Sends the catalog query; a list answer (rows or no new data) reaches
    // onList, every failure answers with its code.
    void queryList(const QString &firma, const QString &catalogId, const QString &contentFilter,
                   std::function<void(const ServicioXMLEvent &)> onList);
    // Sends the logout query; the server's confirmation reaches onOk.
    void queryLogout(std::function<void()> onOk);

    // Starts the batch with entries already stripped of repeats; the
    // entries' names become collectionNoBackUp. Arrivals are marked
    // downloaded in the database when markArrivals is set. onAllDownloaded
    // runs once, when every file is present.
    void startDownloads(const QList<Entry> &entries, bool markArrivals, std::function<void()> onAllDownloaded);
    // Runs step once the handler under way has returned (and what it holds,
    // such as a large answer, has gone); a cancel or dispose before drops it.
    void afterReturn(std::function<void()> step);
    static QList<Entry> withoutRepeats(const QList<Entry> &entries);
    // A new run starts with no file handed to the downloader.
    void forgetCollection() { m_collectionNoBackUp.reset(); }

    // The chain shared by the content sync and the catalog updater: purge,
    // query, store unshown, fetch the missing files, activate.
    void runContentSync(const QString &idScheduler, const QString &idCatalogo, const QString &contentFilter,
                        const QList<Entry> &leadingEntries, bool reportArrivals);

    QString idCatalogo;
    QString idScheduler;
    RowItemList arrayResultadoSRV;
    QList<Entry> arrayDescargas;

private:
    void clearStep();
    void onResourceUpdated(const ResourceUpdatedEvent &event);
    void onDownloadAllOk();
    void activate();
    void writePendingMarks();

    QPointer<DataBaseHelper> m_dataBaseHelper;
    QPointer<JvtServiceInvoker> m_serviceInvoker;
    QPointer<Downloader> m_downloaderHelper;
    QList<QMetaObject::Connection> m_step;
    std::function<void()> m_onAllDownloaded;
    std::optional<QStringList> m_collectionNoBackUp;
    QStringList m_pendingMarks;
    QTimer *m_markTimer = nullptr;
    int m_markGroupMax = 256;
    bool m_downloading = false;
    bool m_markArrivals = false;
    bool m_reportArrivals = false;
    bool m_disposed = false;
};
