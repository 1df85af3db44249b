/*
 * Serves a card's open, download and removal requests along one pattern: open a progress popup,
 * start a helper task, connect its handlers, then ask it for the work. A finished download or
 * removal disposes of the task and closes the popup. A finished open check leaves the popup and
 * m_launching as they are for the launch that follows checked(). After a failed check or download
 * the task is kept without listeners until the popup's cancel request disposes of it.
 */
#include "views/HomeCardRequests.h"

#include "com/Public.h"
#include "com/config/Configuracion.h"
#include "com/core/BubblingEvent.h"
#include "com/descargas/events/DownloadCancelEvent.h"
#include "com/util/SafePath.h"
#include "views/HomePopUps.h"

#include <QDir>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHomeCardRequests, "views.HomeCardRequests")

HomeCardRequests::HomeCardRequests(QWidget *view, const QString &state) : QObject(view), m_view(view), m_state(state) {}

HomeCardRequests::~HomeCardRequests()
{
    // task objects still running end with the view
    m_checkerHelper.cancelAndDispose();
    m_syncHelper.cancelAndDispose();
}

void HomeCardRequests::openPopUp(const QString &tittle, bool withButton, void (HomeCardRequests::*onCancel)())
{
    // The popup is remembered before it opens, so the handlers can reach it from the start. A null
    // onCancel, as used for removal, means that no cancel request is listened for.
    m_mPopUp = HomePopUps::newProgressPopUp(m_view, m_state, tittle, withButton);
    if (onCancel)
        EventListeners::listen(m_mPopUp, DownloadCancelEvent::DOWNLOAD_CANCEL_REQUEST, this,
                               [this, onCancel](BubblingEvent &e) {
                                   e.accept();
                                   (this->*onCancel)();
                               });
    m_mPopUp->open(m_view, true);
    m_mPopUp->centerOnOwner();
}

void HomeCardRequests::showProgress(const DownloadInformationUpdateEvent &event)
{
    HomePopUps::showProgress(m_mPopUp, event);
}

// --- open check ---

void HomeCardRequests::playCatalogHandler(Catalog *catalog)
{
    if (m_launching || !catalog)
        return;
    m_launching = true;
    m_selectedCatalog = catalog;
    // A catalog without synchronized content is not opened: it is remembered as the selected one,
    // but there is no popup, no check and no signal, and the launch flag is released again.
    if (!catalog->sincronizado()) {
        m_launching = false;
        return;
    }
    // Reset for each run; a value left from an earlier completed check would make
    // cancelOpenCatalog() ignore the button.
    m_checkDone = false;
    Public::catalogCurrent = QPointer<Catalog>(catalog);
    openPopUp(QStringLiteral("Checking Catalog"), true, &HomeCardRequests::cancelOpenCatalog);
    CatalogCheckerHelper *checker = m_checkerHelper.start(new CatalogCheckerHelper(this));
    m_checkerHelper.listen(&TaskObject::operationComplete, this, &HomeCardRequests::onCheckUndownloadedFilesOk);
    m_checkerHelper.listen(&TaskObject::operationError, this, &HomeCardRequests::onCheckUndownloadedFilesError);
    m_checkerHelper.listen(&TaskObject::downloadInfoUpdate, this, &HomeCardRequests::progress);
    // Asked for only after the three handlers are connected, so that even an immediate result is
    // received.
    checker->getCatalogUndownloadedFiles(catalog->idScheduler());
}

void HomeCardRequests::onCheckUndownloadedFilesOk(const SyncOperationResultEvent &event)
{
    m_checkerHelper.dispose();
    // The file names are read only when the operation delivered a result, and the backup marking
    // applies to iOS alone.
    if (event.result && Public::DEVICE_OS.get() == Public::OS_IOS.get())
        Public::setFilesToNoBackUp(event.fileNames());
    // From now on a cancel request is ignored. m_launching stays true, which keeps further
    // requests out until setLaunching(false) is called.
    m_checkDone = true;
    if (m_mPopUp)
        m_mPopUp->setMessage(QStringLiteral("Launching Content"));
    emit checked();
}

void HomeCardRequests::onCheckUndownloadedFilesError(const SyncOperationErrorEvent &event)
{
    qCDebug(lcHomeCardRequests) << "open check failed" << event.errorType;
    // the checker stays until the user answers
    m_checkerHelper.unlisten();
    if (m_mPopUp)
        m_mPopUp->setAlertMode(QStringLiteral("Error Checking Catalog!"));
}

void HomeCardRequests::cancelOpenCatalog()
{
    if (m_checkDone)
        return; // "Launching Content": the launch goes on
    m_launching = false;
    // Cancelling needs the task object, so it comes before dispose(). The check covers a task that
    // no longer exists.
    if (m_checkerHelper)
        m_checkerHelper->cancelarDescargasPendientes();
    m_checkerHelper.dispose();
    closePopUp();
}

// --- download or update ---

void HomeCardRequests::sincronizeCatalogRquestHandler(Catalog *catalog)
{
    // The popup is part of the test because it can outlive the work, for example while an error is
    // still being shown.
    if (!catalog || m_syncHelper || m_mPopUp || m_launching)
        return; // one task at a time
    m_selectedCatalog = catalog;
    openPopUp(QStringLiteral("Downloading Content"), true, &HomeCardRequests::downloadCancelRequestHandler);
    CatalogSyncHelper *sync = m_syncHelper.start(new CatalogSyncHelper(this));
    m_syncHelper.listen(&TaskObject::operationComplete, this, &HomeCardRequests::onCatalogoActualizadoOK);
    m_syncHelper.listen(&TaskObject::operationError, this, &HomeCardRequests::onCatalogoActualizadoERROR);
    m_syncHelper.listen(&TaskObject::downloadInfoUpdate, this, &HomeCardRequests::progress);
    // Each file is marked as it arrives, so files already stored are covered even if the download
    // later fails or is cancelled. A name for which SafePath gives no path is passed over.
    m_syncHelper.listen(&TaskObject::fileDownloadComplete, this, [](const FileDownloaderEvent &e) {
        if (e.fileName.isEmpty() || Public::DEVICE_OS.get() != Public::OS_IOS.get())
            return;
        const QString file = SafePath::resolve(Configuracion::getPathDescargas(), e.fileName);
        if (!file.isEmpty())
            Public::setFileToNoBackupByFileURL(QDir::toNativeSeparators(file));
    });
    sync->descargarActualizarCatalogo(catalog->idScheduler(), catalog->idCatalogo());
}

void HomeCardRequests::onCatalogoActualizadoOK(const SyncOperationResultEvent &event)
{
    // The catalog can be deleted while the download runs; the guarded pointer is then null and the
    // id is empty.
    const QString idScheduler = m_selectedCatalog ? m_selectedCatalog->idScheduler() : QString();
    // Done before closePopUp(), so receivers of popUpClosed() find the catalog's entry already
    // updated.
    Public::actualizarCatalogoSincronizado(idScheduler);
    if (event.result && Public::DEVICE_OS.get() == Public::OS_IOS.get())
        Public::setFilesToNoBackUp(event.fileNames());
    m_syncHelper.dispose();
    closePopUp();
}

void HomeCardRequests::onCatalogoActualizadoERROR(const SyncOperationErrorEvent &event)
{
    // the task stays until the user answers
    m_syncHelper.unlisten();
    // A true return marks the error that ends the session. The popup stays open in either case,
    // and it blocks new downloads until it is answered.
    if (HomePopUps::mostrarMensajeErrorDescarga(m_mPopUp, event.errorType))
        emit sessionLost();
}

void HomeCardRequests::downloadCancelRequestHandler()
{
    // Answers the button both during the download and after a failure, when the task is still held
    // but no longer listened to.
    if (m_syncHelper)
        m_syncHelper->cancelarDescargasPendientes();
    m_syncHelper.dispose();
    closePopUp();
}

// --- removal ---

void HomeCardRequests::deleteCatalogRquestHandler(Catalog *catalog)
{
    if (!catalog || m_syncHelper || m_mPopUp || m_launching)
        return;
    m_selectedCatalog = catalog;
    openPopUp(QStringLiteral("Deleting Catalog"), false, nullptr);
    CatalogSyncHelper *sync = m_syncHelper.start(new CatalogSyncHelper(this));
    // Copied into the handler below, so the removal can be recorded even if the Catalog object is
    // gone by the time the task completes.
    const QString idScheduler = catalog->idScheduler();
    m_syncHelper.listen(&TaskObject::operationComplete, this, [this, idScheduler] {
        Public::desactivarCatalogoSincronizado(idScheduler);
        m_syncHelper.dispose();
        closePopUp();
    });
    m_syncHelper.listen(&TaskObject::operationError, this, [this] {
        // no message; the entry stays as it was
        m_syncHelper.dispose();
        closePopUp();
    });
    sync->desactivarCatalogo(idScheduler);
}

void HomeCardRequests::closePopUp()
{
    if (DownloadCatalogPopUp *p = m_mPopUp) {
        // Emptied before close(), so a nested call finds no popup to close again. Removing the
        // listener keeps the closing itself from being taken for a cancel request.
        m_mPopUp = nullptr;
        EventListeners::unlisten(p, DownloadCancelEvent::DOWNLOAD_CANCEL_REQUEST, this);
        p->close();
    }
    // Emitted on every call, even when no popup was open.
    emit popUpClosed();
}
