/*
 * Runs chains of asynchronous work for its subclasses, joining database calls, server queries and
 * a download batch into operations that end in complete or fail. Database work is answered inside
 * runDb; server queries and deferred steps keep their subscriptions in m_step, which clearStep
 * drops before the next step or the answer. The content sync purges, queries, stores the rows,
 * fetches missing files through startDownloads and then activates; arrivals are marked in groups
 * on the way. The flags m_downloading and m_disposed turn late downloader signals into no-ops, so
 * a cancel or dispose ends a chain silently.
 */
#include "com/core/TaskObject.h"

#include "com/config/Configuracion.h"
#include "com/databases/sqlite/DataBaseHelper.h"
#include "com/service/JvtServiceInvoker.h"
#include "com/util/RowText.h"
#include "com/util/SafePath.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QSet>
#include <QXmlStreamAttributes>
#include <algorithm>

Q_LOGGING_CATEGORY(lcTaskObject, "com.core.TaskObject")

using namespace Qt::StringLiterals;

// The terminal, server label and end point are read once here, with empty text for the server
// parts when none is selected. Without an invoker, queryList and queryLogout answer
// ERROR_CONNECTION_ERROR straight away.
TaskObject::TaskObject(bool withInvoker, QObject *parent) : QObject(parent), m_markTimer(new QTimer(this))
{
    m_markTimer->setSingleShot(true);
    m_markTimer->setInterval(250);
    connect(m_markTimer, &QTimer::timeout, this, &TaskObject::writePendingMarks);
    const auto server = Configuracion::getServerSeleccionado();
    const QString label = server ? server->label : QString();
    m_dataBaseHelper = new DataBaseHelper(Configuracion::getTerminal(), label, this);
    if (withInvoker)
        m_serviceInvoker = new JvtServiceInvoker(this);
    m_downloaderHelper = new Downloader(Configuracion::getPathDescargas(), server ? server->endPoint : QString(), this);
    connect(m_downloaderHelper, &Downloader::resourceUpdated, this, &TaskObject::onResourceUpdated);
    connect(m_downloaderHelper, &Downloader::downloadAllOk, this, &TaskObject::onDownloadAllOk);
    connect(m_downloaderHelper, &Downloader::downloadProgress, this, [this](const DownloadProgressEvent &p) {
        if (m_downloading && !m_disposed)
            emit downloadInfoUpdate(DownloadInformationUpdateEvent::fromProgress(p));
    });
}

TaskObject::~TaskObject() { dispose(); }

void TaskObject::setMarkGrouping(int intervalMs, int maxGroup)
{
    // Out-of-range values are clamped: a group of 0 becomes 1, so each arrival is written at once,
    // and a negative interval becomes 0.
    m_markTimer->setInterval(qMax(0, intervalMs));
    m_markGroupMax = qMax(1, maxGroup);
}

void TaskObject::cancelarDescargasPendientes()
{
    // Files that have already arrived get their marks, since these are written first.
    // m_downloading falls before the downloader is told, so anything it still reports is ignored.
    writePendingMarks();
    clearStep();
    m_downloading = false;
    m_onAllDownloaded = nullptr;
    if (m_downloaderHelper)
        m_downloaderHelper->cancelarDescargasPendientes();
}

void TaskObject::dispose()
{
    if (m_disposed)
        return;
    // Has to come before m_disposed is set, because runDb refuses to work on a disposed object.
    // The second flush, inside the cancel below, then finds an empty list.
    writePendingMarks();
    m_disposed = true;
    cancelarDescargasPendientes();
    if (Downloader *downloader = m_downloaderHelper) {
        // Cut off first, so that nothing the downloader emits while shutting down reaches this
        // object; deleteLater instead of delete because dispose may be running inside one of its
        // signals.
        disconnect(downloader, nullptr, this, nullptr);
        downloader->dispose();
        downloader->deleteLater();
    }
    if (JvtServiceInvoker *invoker = m_serviceInvoker) {
        disconnect(invoker, nullptr, this, nullptr);
        invoker->deleteLater();
    }
    if (DataBaseHelper *db = m_dataBaseHelper) {
        db->closeConnection();
        db->deleteLater();
    }
    m_downloaderHelper = nullptr;
    m_serviceInvoker = nullptr;
    m_dataBaseHelper = nullptr;
}

void TaskObject::complete(const std::optional<QVariantList> &result)
{
    // Dropping the subscriptions before the emit keeps a late signal of the same step from
    // answering twice; the emit stays last because a handler may dispose the object.
    clearStep();
    if (!m_disposed)
        emit operationComplete(SyncOperationResultEvent(SyncOperationResultEvent::OPERATION_COMPLETE, result));
}

void TaskObject::fail(const QString &errorType)
{
    clearStep();
    qCInfo(lcTaskObject) << "operation failed:" << errorType;
    if (!m_disposed)
        emit operationError(SyncOperationErrorEvent(SyncOperationErrorEvent::OPERATION_ERROR, errorType));
}

void TaskObject::clearStep()
{
    for (const auto &c : std::as_const(m_step))
        disconnect(c);
    m_step.clear();
}

// Turns the helper's signals into a return value. It relies on the answer being emitted while
// operation runs: one that comes later finds no subscriber, and the outcome None is returned as
// nothing, just like an error.
std::optional<SqlRows> TaskObject::runDb(const std::function<void(DataBaseHelper &)> &operation)
{
    if (!m_dataBaseHelper || m_disposed)
        return std::nullopt;
    enum class Outcome { None, Done, Failed } outcome = Outcome::None;
    SqlRows rows;
    // Declared after outcome and rows, thus destroyed before them: the lambdas hold references to
    // both.
    QObject scope;
    // The first answer wins; the scope ends every subscription on return.
    connect(m_dataBaseHelper, &DataBaseHelper::result, &scope, [&](const SQLEvent &) {
        if (outcome == Outcome::None)
            outcome = Outcome::Done;
    });
    connect(m_dataBaseHelper, &DataBaseHelper::queryResult, &scope, [&](const SQLQueryEvent &e) {
        if (outcome == Outcome::None) {
            outcome = Outcome::Done;
            rows = e.queryResults;
        }
    });
    connect(m_dataBaseHelper, &DataBaseHelper::error, &scope, [&](const SQLErrorEvent &) {
        if (outcome == Outcome::None)
            outcome = Outcome::Failed;
    });
    operation(*m_dataBaseHelper);
    if (outcome != Outcome::Done)
        return std::nullopt;
    return rows;
}

void TaskObject::answerRows(const std::function<void(DataBaseHelper &)> &select)
{
    const auto rows = runDb(select);
    if (!rows) {
        fail(SyncOperationErrorEvent::ERROR_OPERATION_ERROR);
        return;
    }
    QVariantList list;
    for (const SqlRow &row : *rows)
        list.append(row);
    complete(list);
}

void TaskObject::answerWrite(const std::function<void(DataBaseHelper &)> &write)
{
    if (runDb(write))
        complete();
    else
        fail(SyncOperationErrorEvent::ERROR_OPERATION_ERROR);
}

void TaskObject::queryList(const QString &firma, const QString &catalogId, const QString &contentFilter,
                           std::function<void(const ServicioXMLEvent &)> onList)
{
    clearStep();
    if (!m_serviceInvoker) {
        fail(SyncOperationErrorEvent::ERROR_CONNECTION_ERROR);
        return;
    }
    m_step << connect(m_serviceInvoker, &JvtServiceInvoker::servicioXml, this,
                      [this, onList](const ServicioXMLEvent &e) {
                          // Must precede onList, which may subscribe a step of its own; clearing
                          // afterwards would cut that one off.
                          clearStep();
                          onList(e);
                      });
    m_step << connect(m_serviceInvoker, &JvtServiceInvoker::servicio, this, [this](const ServicioEvent &e) {
        // A list answer's SERVICIO_EXITOSO only announces the list outcome.
        if (e.type == ServicioEvent::SERVICIO_FALLIDO)
            fail(SyncOperationErrorEvent::ERROR_CONNECTION_ERROR);
        else if (e.type == ServicioEvent::LOGIN_FAILED)
            fail(e.aditionalInformation == "NOK_SESSION"_L1 ? SyncOperationErrorEvent::ERROR_SESSION_ERROR
                                                            : SyncOperationErrorEvent::ERROR_CREDENTIALS_ERROR);
    });
    m_step << connect(m_serviceInvoker, &JvtServiceInvoker::invokeError, this,
                      [this](const JvtSrvInvokeERROR &) { fail(SyncOperationErrorEvent::ERROR_CONNECTION_ERROR); });
    // Sent only after the three subscriptions exist, so an answer given during the call itself is
    // not missed.
    m_serviceInvoker->invoke(firma, catalogId, contentFilter);
}

void TaskObject::afterReturn(std::function<void()> step)
{
    clearStep();
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    m_step << connect(timer, &QTimer::timeout, this, [this, step = std::move(step)] {
        clearStep();
        step();
    });
    // Kept out of m_step: when a cancel drops the step, the timer still fires and removes itself.
    connect(timer, &QTimer::timeout, timer, &QObject::deleteLater);
    timer->start(0);
}

void TaskObject::queryLogout(std::function<void()> onOk)
{
    clearStep();
    if (!m_serviceInvoker) {
        fail(SyncOperationErrorEvent::ERROR_CONNECTION_ERROR);
        return;
    }
    // Unlike in queryList, SERVICIO_EXITOSO is itself the answer here, and a type that is neither
    // success nor LOGIN_FAILED counts as a connection error.
    m_step << connect(m_serviceInvoker, &JvtServiceInvoker::servicio, this, [this, onOk](const ServicioEvent &e) {
        if (e.type == ServicioEvent::SERVICIO_EXITOSO) {
            clearStep();
            onOk();
        } else if (e.type == ServicioEvent::LOGIN_FAILED) {
            fail(e.aditionalInformation == "NOK_SESSION"_L1 ? SyncOperationErrorEvent::ERROR_SESSION_ERROR
                                                            : SyncOperationErrorEvent::ERROR_CREDENTIALS_ERROR);
        } else {
            fail(SyncOperationErrorEvent::ERROR_CONNECTION_ERROR);
        }
    });
    m_step << connect(m_serviceInvoker, &JvtServiceInvoker::invokeError, this,
                      [this](const JvtSrvInvokeERROR &) { fail(SyncOperationErrorEvent::ERROR_CONNECTION_ERROR); });
    m_serviceInvoker->invokeLogout();
}

bool TaskObject::fileInDownloads(const QString &fileName)
{
    if (fileName.isEmpty())
        return false;
    const QString path = SafePath::resolve(Configuracion::getPathDescargas(), fileName);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

std::optional<TaskObject::Entry> TaskObject::downloadEntry(const QString &rowFileName, const QString &pathContent,
                                                           const QString &fileName)
{
    QString why;
    if (!Downloader::acceptsFileName(rowFileName, &why) || !Downloader::acceptsFileName(fileName, &why)) {
        qCWarning(lcTaskObject) << "file name refused, the row has no file:" << rowFileName.left(300) << why;
        return std::nullopt;
    }
    if (!Downloader::acceptsContentPath(pathContent, &why)) {
        qCWarning(lcTaskObject) << "content path refused, the row has no file:" << pathContent.left(300) << why;
        return std::nullopt;
    }
    return Entry{rowFileName, pathContent, fileName};
}

QString TaskObject::valueKey(const QVariant &value)
{
    // The prefixes keep numbers and other text apart. The texts 7, 7.0 and 7 with spaces around it
    // all give n:7, while 7a gives t:7a; 17 significant digits keep distinct doubles distinct.
    const QString text = value.toString();
    bool number = false;
    const double d = text.trimmed().toDouble(&number);
    return number ? u"n:"_s + QString::number(d, 'g', 17) : u"t:"_s + text;
}

QList<TaskObject::Entry> TaskObject::withoutRepeats(const QList<Entry> &entries)
{
    QList<Entry> kept;
    QSet<QString> seen;
    for (const Entry &e : entries) {
        // Repeats are judged by rowFileName, the name the downloader receives, and the first wins:
        // entries for a, b, a leave a, b in that order.
        if (seen.contains(e.rowFileName))
            continue;
        seen.insert(e.rowFileName);
        kept.append(e);
    }
    return kept;
}

void TaskObject::startDownloads(const QList<Entry> &entries, bool markArrivals, std::function<void()> onAllDownloaded)
{
    QStringList names;
    QList<DownloadItem> items;
    for (const Entry &e : entries) {
        names.append(e.fileName);
        items.append(DownloadItem{e.rowFileName, e.pathContent});
    }
    // The state is complete before start is called, in case the downloader reports from within it.
    // An empty list gets no special answer here, so callers test for it first and finish by
    // themselves.
    m_collectionNoBackUp = names;
    m_markArrivals = markArrivals;
    m_onAllDownloaded = std::move(onAllDownloaded);
    m_downloading = true;
    if (m_downloaderHelper)
        m_downloaderHelper->start(items);
}

void TaskObject::onResourceUpdated(const ResourceUpdatedEvent &event)
{
    if (!m_downloading || m_disposed)
        return;
    // A receiver of fileDownloadComplete may cancel, dispose or even delete this object, so self
    // is tested before any member is touched again.
    QPointer<TaskObject> self(this);
    if (m_reportArrivals) {
        emit fileDownloadComplete(
            FileDownloaderEvent(FileDownloaderEvent::FILE_DOWNLOAD_COMPLETE_EVENT, event.filename));
        if (!self || m_disposed || !m_downloading)
            return;
    }
    // The mark's outcome is not awaited: a row left unmarked is purged by the
    // next content sync, which finds its file in place.
    if (!m_markArrivals)
        return;
    m_pendingMarks.append(event.filename);
    // Later arrivals do not restart the timer, so the delay counts from the first: with 250 ms,
    // names arriving at 0, 100 and 200 ms are written together at 250. With a limit of 256, a
    // burst of 300 names gives one write of 256 and leaves 44 to the timer or the end of the
    // batch.
    if (m_pendingMarks.size() >= m_markGroupMax)
        writePendingMarks();
    else if (!m_markTimer->isActive())
        m_markTimer->start();
}

void TaskObject::writePendingMarks()
{
    m_markTimer->stop();
    if (m_pendingMarks.isEmpty())
        return;
    const QStringList names = std::exchange(m_pendingMarks, {});
    runDb([&](DataBaseHelper &db) { db.actualizarContenidoDescargado(names); });
}

void TaskObject::onDownloadAllOk()
{
    if (!m_downloading || m_disposed)
        return;
    m_downloading = false;
    // Flushed before the continuation, so that activate runs against a database that has been
    // given this batch's marks.
    writePendingMarks();
    // Taken out before it is called, since the continuation may start a new batch and store its
    // own callback.
    auto next = std::exchange(m_onAllDownloaded, nullptr);
    if (next)
        next();
}

void TaskObject::runContentSync(const QString &scheduler, const QString &catalog, const QString &contentFilter,
                                const QList<Entry> &leadingEntries, bool reportArrivals)
{
    idScheduler = scheduler;
    idCatalogo = catalog;
    arrayDescargas = leadingEntries;
    arrayResultadoSRV.clear();
    forgetCollection();
    m_reportArrivals = reportArrivals;

    if (!runDb([&](DataBaseHelper &db) { db.eliminarContenidoBasura(idScheduler); })) {
        fail(SyncOperationErrorEvent::ERROR_OPERATION_ERROR);
        return;
    }
    queryList(QString(), idCatalogo, contentFilter, [this](const ServicioXMLEvent &answer) {
        if (answer.type == ServicioXMLEvent::NO_NEW_DATA_EVENT) {
            // The server has no rows of the catalog (it no longer publishes
            // it): one shown before stays as it is; one that shows nothing
            // would open empty, so that is no success.
            const std::optional<qint64> shown = m_dataBaseHelper ? m_dataBaseHelper->shownContentRows(idScheduler)
                                                                 : std::nullopt;
            if (!shown) {
                fail(SyncOperationErrorEvent::ERROR_OPERATION_ERROR);
            } else if (*shown == 0) {
                qCWarning(lcTaskObject) << "the server has no rows of catalog" << idCatalogo;
                fail(SyncOperationErrorEvent::ERROR_CONNECTION_ERROR);
            } else {
                complete();
            }
            return;
        }
        arrayResultadoSRV = answer.resultado;
        for (RowItem &item : arrayResultadoSRV) {
            if (item.app != "CATALOGOMULTIMEDIA"_L1 || item.descargado)
                continue;
            // descargado set in this loop means that no download is awaited: either the file is in
            // place or, further down, its names or path were refused and none will come.
            if (fileInDownloads(item.filename)) {
                item.descargado = true;
                continue;
            }
            QXmlStreamAttributes attributes;
            RowText::readElement(item.row, &attributes);
            const auto entry = downloadEntry(attributes.value("FILENAME"_L1).toString(),
                                             attributes.value("PATHCONTENT"_L1).toString(), item.filename);
            if (entry)
                arrayDescargas.append(*entry);
            else
                item.descargado = true;
        }
        // Leading entries stand first in the list, so theirs win over the same file asked for by a
        // row.
        arrayDescargas = withoutRepeats(arrayDescargas);
        // Rows are stored before the batch starts, because arrivals are marked by file name in
        // rows that must exist by then.
        if (!runDb([this](DataBaseHelper &db) { db.insertarContenidos(arrayResultadoSRV); })) {
            fail(SyncOperationErrorEvent::ERROR_OPERATION_ERROR);
            return;
        }
        if (arrayDescargas.isEmpty()) {
            activate();
            return;
        }
        startDownloads(arrayDescargas, true, [this] { activate(); });
    });
}

void TaskObject::activate()
{
    // Only the rows this run stored are shown; the activation fails when
    // another sync of the catalog purged some of them meanwhile.
    const qint64 stored =
        std::count_if(arrayResultadoSRV.cbegin(), arrayResultadoSRV.cend(), [this](const RowItem &item) {
            // Identical text is settled cheaply; sameValue then lets 12 match 12.0.
            return item.idscheduler == idScheduler || sameValue(item.idscheduler, idScheduler);
        });
    if (!runDb([this, stored](DataBaseHelper &db) { db.activarContenidosDescargadosCatalogo(idScheduler, stored); })) {
        fail(SyncOperationErrorEvent::ERROR_OPERATION_ERROR);
        return;
    }
    if (m_collectionNoBackUp)
        complete(QVariant(*m_collectionNoBackUp).toList());
    else
        complete();
}
