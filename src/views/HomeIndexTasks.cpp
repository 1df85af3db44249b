/*
 * Runs the refresh of the catalog index and the sign-out, which share one helper and one popup, so
 * neither starts while the other still holds either of them. A refresh has two steps on the same
 * helper: the update, then a read of the index, whose rows mergeCatalogs() folds into
 * Public::catalogsArr. Catalog objects that remain in the list are updated in place, so pointers
 * to them stay valid. A failed update keeps the helper until the popup is answered, while a failed
 * sign-out drops it at once.
 */
#include "views/HomeIndexTasks.h"

#include "com/Catalog.h"
#include "com/Public.h"
#include "com/core/BubblingEvent.h"
#include "com/descargas/events/DownloadCancelEvent.h"
#include "views/HomePopUps.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

HomeIndexTasks::HomeIndexTasks(QWidget *view, const QString &state) : QObject(view), m_view(view), m_state(state) {}

HomeIndexTasks::~HomeIndexTasks()
{
    // a refresh or sign-out still running ends with the view
    m_indexHelper.cancelAndDispose();
}

void HomeIndexTasks::openPopUp(const QString &tittle, bool withButton, void (HomeIndexTasks::*onCancel)())
{
    // The handler given as onCancel is called without a null check, so every caller has to pass
    // one, even for a popup opened without a button.
    m_uPopUp = HomePopUps::newProgressPopUp(m_view, m_state, tittle, withButton);
    EventListeners::listen(m_uPopUp, DownloadCancelEvent::DOWNLOAD_CANCEL_REQUEST, this,
                           [this, onCancel](BubblingEvent &e) {
                               e.accept();
                               (this->*onCancel)();
                           });
    m_uPopUp->open(m_view, true);
    m_uPopUp->centerOnOwner();
}

void HomeIndexTasks::showProgress(const DownloadInformationUpdateEvent &event)
{
    HomePopUps::showProgress(m_uPopUp, event);
}

// --- refresh ---

void HomeIndexTasks::searchUpdates()
{
    // Both are tested because they end at different times: after a failed sign-out the helper is
    // gone while the popup still shows the error.
    if (m_indexHelper || m_uPopUp)
        return;
    openPopUp(QStringLiteral("Looking for Updates"), true, &HomeIndexTasks::updatesCancelRequestHandler);
    IndexSyncHelper *helper = m_indexHelper.start(new IndexSyncHelper(this));
    m_indexHelper.listen(&TaskObject::downloadInfoUpdate, this, &HomeIndexTasks::progress);
    m_indexHelper.listen(&TaskObject::operationComplete, this, &HomeIndexTasks::onIndiceActualizadoOK);
    m_indexHelper.listen(&TaskObject::operationError, this, &HomeIndexTasks::onIndiceActualizadoERROR);
    // The work starts last, when the handlers for its progress, success and failure are connected.
    helper->actualizarIndiceCatalogos();
}

void HomeIndexTasks::onIndiceActualizadoOK(const SyncOperationResultEvent &event)
{
    // the update's listeners give way to those of the index read
    m_indexHelper.unlisten();
    if (event.result && Public::DEVICE_OS.get() == Public::OS_IOS.get())
        Public::setFilesToNoBackUp(event.fileNames());
    emit indexUpdated();
    IndexSyncHelper *helper = m_indexHelper.get();
    m_indexHelper.listen(&TaskObject::operationComplete, this, [this](const SyncOperationResultEvent &read) {
        // The rows are taken out before the helper is disposed of. A missing result becomes an
        // empty list, which mergeCatalogs() treats as no change.
        const QVariantList rows = read.result.value_or(QVariantList());
        m_indexHelper.dispose();
        mergeCatalogs(rows);
        // Closing comes after the merge, so receivers of popUpClosed() already see the new list.
        closeUpdatesPopUp();
    });
    // A failed read ends without a message and leaves the list in memory as it was, although the
    // update itself succeeded.
    m_indexHelper.listen(&TaskObject::operationError, this, [this] {
        m_indexHelper.dispose();
        closeUpdatesPopUp();
    });
    helper->selectIndiceCatalogos();
}

void HomeIndexTasks::onIndiceActualizadoERROR(const SyncOperationErrorEvent &event)
{
    // the task stays until the user answers
    m_indexHelper.unlisten();
    if (HomePopUps::mostrarMensajeErrorDescarga(m_uPopUp, event.errorType))
        emit sessionLost();
}

void HomeIndexTasks::updatesCancelRequestHandler()
{
    // Also answers the popup after a failed update, when the helper is still held but no longer
    // listened to.
    if (m_indexHelper)
        m_indexHelper->cancelarDescargasPendientes();
    m_indexHelper.dispose();
    closeUpdatesPopUp();
}

void HomeIndexTasks::mergeCatalogs(const QVariantList &rows)
{
    if (rows.isEmpty())
        return; // an empty read keeps the list as it is
    // Ids from the rows and from the entries both pass through valueKey(), so they are compared in
    // the same form. Example: entries A, B and a second A, with rows A and C, give A, A, C before
    // sorting. B is dropped, the first A takes the row, the second A is kept unchanged and C is
    // added.
    QSet<QString> ids;
    for (const QVariant &row : rows)
        ids.insert(TaskObject::valueKey(row.toMap().value(QStringLiteral("IDSCHEDULER"))));
    QList<Catalog *> list;
    // the first entry of each scheduler id takes that id's row
    QHash<QString, Catalog *> byId;
    for (Catalog *c : Public::catalogsArr.get()) {
        if (!c)
            continue;
        const QString id = TaskObject::valueKey(c->idScheduler());
        if (!ids.contains(id))
            continue;
        list << c;
        if (!byId.contains(id))
            byId.insert(id, c);
    }
    for (const QVariant &v : rows) {
        // Serves as the parser of the row. It is deleted again when an entry with its id exists;
        // otherwise it joins the list itself.
        auto *fresh = new Catalog(QCoreApplication::instance());
        fresh->loadCatalogInfo(v.toMap());
        const QString id = TaskObject::valueKey(fresh->idScheduler());
        Catalog *entry = byId.value(id);
        if (!entry) {
            list << fresh;
            // Registered at once, so a second row with the same id updates this entry instead of
            // adding another.
            byId.insert(id, fresh);
            continue;
        }
        // Only the fields copied here follow the index; the rest of an existing entry keeps its
        // state. A new field that should change with a refresh has to be added to this block.
        entry->setSincronizado(fresh->sincronizado());
        entry->setActualizaciones(fresh->actualizaciones());
        entry->setOculto(fresh->oculto());
        entry->setFavorito(fresh->favorito());
        entry->setRating(fresh->rating());
        entry->setNombre(fresh->nombre());
        entry->setDescripcion(fresh->descripcion());
        entry->setPathContent(fresh->pathContent());
        entry->setTipoCatalogo(fresh->tipoCatalogo());
        entry->setCatalogFormat(fresh->catalogFormat());
        entry->setCatalogWidth(fresh->catalogWidth());
        entry->setCatalogHeight(fresh->catalogHeight());
        delete fresh;
    }
    // the list deletes the entries it no longer holds, later
    Public::catalogsArr = list;
    // Comes last, since new entries were appended at the end and the copied fields can affect the
    // order.
    Public::sortCatalogArr();
}

// --- sign-out ---

void HomeIndexTasks::logoutStation()
{
    if (m_indexHelper || m_uPopUp)
        return;
    // the popup's button, shown with an alert, only closes it
    openPopUp(QStringLiteral("Logging Out"), false, &HomeIndexTasks::closeUpdatesPopUp);
    IndexSyncHelper *helper = m_indexHelper.start(new IndexSyncHelper(this));
    m_indexHelper.listen(&TaskObject::operationComplete, this, [this] {
        m_indexHelper.dispose();
        closeUpdatesPopUp();
        // Emitted after the helper and popup have been let go, so the receiver finds no task under
        // way.
        emit signedOut();
    });
    m_indexHelper.listen(&TaskObject::operationError, this, [this](const SyncOperationErrorEvent &event) {
        // The helper is not needed for the answer, as the popup's handler only closes it. Until
        // then the open popup alone keeps new tasks from starting.
        m_indexHelper.dispose();
        if (HomePopUps::mostrarMensajeErrorDescarga(m_uPopUp, event.errorType))
            emit sessionLost();
    });
    helper->logoutStation();
}

void HomeIndexTasks::closeUpdatesPopUp()
{
    if (DownloadCatalogPopUp *p = m_uPopUp) {
        // Emptied and unlistened before close(), so that closing cannot lead back into the cancel
        // handler or close the popup twice.
        m_uPopUp = nullptr;
        EventListeners::unlisten(p, DownloadCancelEvent::DOWNLOAD_CANCEL_REQUEST, this);
        p->close();
    }
    emit popUpClosed();
}
