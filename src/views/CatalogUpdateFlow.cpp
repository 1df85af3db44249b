/*
 * Runs the update of the open catalog from a popup, in two requests to one helper. The first
 * fetches the catalog's current entry and compares signatures; the second, made when they differ,
 * downloads the new version, after which the view is torn down, reloaded and played again. The
 * links of each stage are kept in one list and dropped before the next, so that an answer reaches
 * the handler of its own stage. The popup's closing is the common end: it releases the helper,
 * resets the state and decides whether the view stays or goes home.
 */
#include "views/CatalogUpdateFlow.h"

#include "com/Catalog.h"
#include "com/Constants.h"
#include "com/PageRendererGroup.h"
#include "com/Public.h"
#include "com/RowDocument.h"
#include "com/config/Configuracion.h"
#include "com/core/BubblingEvent.h"
#include "com/core/CatalogUpdaterHelper.h"
#include "com/descargas/events/DownloadCancelEvent.h"
#include "com/util/RowText.h"
#include "com/util/SafePath.h"
#include "com/util/SettingsElement.h"
#include "components/ImageCoverGroup.h"
#include "components/UpdateCatalogPopUp.h"
#include "views/CatalogContentView.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>

Q_DECLARE_LOGGING_CATEGORY(lcCatalogView)

namespace {
bool isIos() { return Public::DEVICE_OS.get() == Public::OS_IOS.get(); }
} // namespace

CatalogUpdateFlow::CatalogUpdateFlow(CatalogContentView &view) : QObject(&view), m_view(view) {}

UpdateCatalogPopUp *CatalogUpdateFlow::uPopUp() const { return m_uPopUp; }

CatalogUpdaterHelper *CatalogUpdateFlow::syncHelper() const { return m_syncHelper; }

void CatalogUpdateFlow::updateCurrentCatalogClick()
{
    // A popup still held means an update is under way, so a second click does nothing until
    // onUpdateCatalogPopUpClose has cleared the pointer.
    if (m_uPopUp || m_view.m_leaving || !m_view.m_catalog)
        return;
    auto *popup = new UpdateCatalogPopUp;
    popup->setTittle(QStringLiteral("Looking for Updates"));
    popup->resize(qRound(434 * Public::scaleH), qRound(247 * Public::scaleV));
    popup->setBotonCancelarVisible(true);
    m_uPopUp = popup;
    m_updateLinks << connect(popup, &PopUpContainer::opened, this, &CatalogUpdateFlow::onUpdateCatalogPopUpOpen,
                             Qt::SingleShotConnection);
    // A bubbling event and not a Qt connection: dropUpdateLinks does not reach it, and the close
    // handler has to unlisten it by itself.
    EventListeners::listen(popup, DownloadCancelEvent::DOWNLOAD_CANCEL_REQUEST, this,
                           [this](BubblingEvent &) { updatesCatalogCancelRequestHandler(); });
    popup->setCantidadDescargadosPopUp(0);
    popup->setCantidadDescargasPopUp(0);
    popup->setPorcentajeDescargado(0);
    popup->open(&m_view, true);
    popup->centerOnOwner();
}

void CatalogUpdateFlow::onUpdateCatalogPopUpOpen()
{
    if (!m_uPopUp)
        return;
    // An open statistics session is closed and sent before the catalog is replaced; the close
    // handler starts a new one if the view stays.
    if (Configuracion::getSendStatistics() && !m_view.arrayElementos().isEmpty() && m_view.isOpenStatistics()) {
        m_view.notificarCierreEstadistico();
        m_view.sendStatistics();
    }
    m_view.hideBarra();
    // Kept out of m_updateLinks on purpose: the handlers drop those links before they close the
    // popup, and the cleanup must still run then.
    connect(m_uPopUp, &PopUpContainer::closed, this, &CatalogUpdateFlow::onUpdateCatalogPopUpClose,
            Qt::SingleShotConnection);
    if (PageRendererGroup *visible = m_view.slotAt(m_view.nroPaginaVisible()))
        visible->closeHTMLGroupResources();
    auto *helper = new CatalogUpdaterHelper(this);
    m_syncHelper = helper;
    m_updateLinks << connect(helper, &TaskObject::operationComplete, this, &CatalogUpdateFlow::downloadSingleCatalogOK)
                  << connect(helper, &TaskObject::operationError, this, &CatalogUpdateFlow::downloadSingleCatalogERROR);
    const QString idScheduler = m_view.m_catalog ? m_view.m_catalog->idScheduler() : QString();
    const bool single = Public::tipoAcceso == Constants::STARTMODE_CATALOG;
    helper->downloadSingleCatalog(idScheduler, single ? idScheduler : QStringLiteral("-1"));
}

// Must come first in each handler that ends a stage. Both stages answer through operationComplete
// and operationError of the same helper, so a link left over from the first would take the
// second's answer as well.
void CatalogUpdateFlow::dropUpdateLinks()
{
    for (const QMetaObject::Connection &c : std::as_const(m_updateLinks))
        disconnect(c);
    m_updateLinks.clear();
}

void CatalogUpdateFlow::downloadSingleCatalogOK(const SyncOperationResultEvent &event)
{
    dropUpdateLinks();
    if (!m_uPopUp)
        return;
    // A missing result and an empty list end alike, in the alert; the popup stays open to show it.
    const QVariantList items = event.result.value_or(QVariantList());
    if (items.isEmpty()) {
        m_uPopUp->setAlertMode(QStringLiteral("Error Updating Catalog!"));
        return;
    }
    const QVariantMap item = items.first().toMap();
    // the signatures are texts of numbers: "7" and "7.0" name one version
    const QString local = m_view.m_catalog ? m_view.m_catalog->firmaCatalogo() : QString();
    if (TaskObject::valueKey(local) == TaskObject::valueKey(item.value(QStringLiteral("firmacatalogo")).toString())) {
        m_uPopUp->close();
        return;
    }
    // Kept for updateSingleCatalogOK, which takes the row and the new signature from this first
    // answer, not from the event that ends the download.
    m_targetUpdateCatalog = item;
    CatalogUpdaterHelper *helper = m_syncHelper;
    // Linked before the download is started, so that an answer given during the call is not
    // missed.
    m_updateLinks << connect(helper, &TaskObject::operationComplete, this, &CatalogUpdateFlow::updateSingleCatalogOK)
                  << connect(helper, &TaskObject::operationError, this, &CatalogUpdateFlow::updatedSingleCatalogERROR)
                  << connect(helper, &TaskObject::downloadInfoUpdate, this,
                             &CatalogUpdateFlow::onUpdatePorcentajeDescarga);
    helper->descargarActualizarCatalogo(item);
}

void CatalogUpdateFlow::downloadSingleCatalogERROR(const SyncOperationErrorEvent &event)
{
    dropUpdateLinks();
    updateFailed(event.errorType);
}

void CatalogUpdateFlow::onUpdatePorcentajeDescarga(const DownloadInformationUpdateEvent &event)
{
    if (!m_uPopUp)
        return;
    m_uPopUp->setCantidadDescargasVisible(true);
    m_uPopUp->setPorcentajeDescargado(event.porcentajeDescargado);
    m_uPopUp->setCantidadDescargasPopUp(event.cantidadDescargas);
    m_uPopUp->setCantidadDescargadosPopUp(event.cantidadDescargados);
    m_uPopUp->setTotalArchivosDescargados(event.totalArchivosDescargados);
    m_uPopUp->setTotalArchivosPorDescargar(event.totalArchivosPorDescargar);
}

void CatalogUpdateFlow::updatedSingleCatalogERROR(const SyncOperationErrorEvent &event)
{
    dropUpdateLinks();
    updateFailed(event.errorType);
}

// The common end of both stages' errors. The popup stays open with its alert; after a session
// error m_forceBackHome takes the view home once the popup is closed.
void CatalogUpdateFlow::updateFailed(const QString &errorType)
{
    if (!m_uPopUp)
        return;
    if (errorType == SyncOperationErrorEvent::ERROR_CREDENTIALS_ERROR) {
        m_uPopUp->setAlertMode(QStringLiteral("Invalid Credentials!"));
    } else if (errorType == SyncOperationErrorEvent::ERROR_SESSION_ERROR) {
        m_uPopUp->setAlertMode(QStringLiteral("The account is being used in another device!"), QStringLiteral("OK"));
        m_forceBackHome = true;
        // no page stays behind the alert
        m_view.stopAndCloseCurrentCatalog();
    } else {
        m_uPopUp->setAlertMode(QStringLiteral("Error Updating Catalog!"));
    }
}

void CatalogUpdateFlow::updateSingleCatalogOK(const SyncOperationResultEvent &event)
{
    // The download is over and the new version is about to be put in place, so cancelling is no
    // longer offered.
    if (m_uPopUp)
        m_uPopUp->setBotonCancelarVisible(false);
    dropUpdateLinks();
    if (isIos() && event.result)
        Public::setFilesToNoBackUp(event.fileNames());
    // A copy, since the close handler clears m_targetUpdateCatalog and the item is still read
    // further down.
    const QVariantMap item = m_targetUpdateCatalog;
    if (Public::tipoAcceso == Constants::STARTMODE_CATALOG)
        Configuracion::setFirmaServicio(item.value(QStringLiteral("firmacatalogo")).toString());
    refreshCatalogEntry(item);

    m_view.stopAndCloseCurrentCatalog(false);
    if (m_view.m_listaScroller)
        m_view.m_listaScroller->setScrollPosition(0);
    RowDocument::Row header;
    RowDocument::Row::read(item.value(QStringLiteral("row")).toString(), &header);
    const SettingsElement settings =
        SettingsElement::fromEncoded(header.value(RowDocument::CATALOG_SETTINGS).toString());
    if (Catalog *catalog = m_view.m_catalog) {
        // The text "1" sets a flag; any other value clears it.
        catalog->setNotShare(settings.value(QStringLiteral("notShare")) == QLatin1String("1"));
        catalog->setNotScroll(settings.value(QStringLiteral("notScroll")) == QLatin1String("1"));
        if (!catalog->loadCatalogStructure()) {
            qCWarning(lcCatalogView) << "the updated catalog could not be read again";
            // no empty pager: the alert of a failed opening, then back
            m_view.stopAndCloseCurrentCatalog();
            // Playing and the queued finish are both skipped, so catalogUpdated is not emitted;
            // closing the alert leads home through this flag.
            m_leaveAfterAlert = true;
            if (m_uPopUp)
                m_uPopUp->setAlertMode(QStringLiteral("The catalog could not be opened."), QStringLiteral("OK"));
            return;
        }
    }
    // the teardown let go of the pager's signals; take them again
    if (m_view.m_listaScroller)
        m_view.listenPager();
    m_view.playCurrentCatalog();
    // Runs once control is back in the event loop, after this handler has returned; with this
    // object as context it is dropped if the flow is destroyed first.
    QTimer::singleShot(0, this, &CatalogUpdateFlow::finalizarActualizacionCatalogo);
}

// Brings the first entry of the catalog list with the same id up to date; with no match the list
// stays as it is. Ids are compared by valueKey, like the signatures. The favourite mark and the
// rating are reset along with the rest.
void CatalogUpdateFlow::refreshCatalogEntry(const QVariantMap &item)
{
    const QString id = item.value(QStringLiteral("idscheduler")).toString();
    Catalog *entry = nullptr;
    for (Catalog *c : Public::catalogsArr.get())
        if (c && TaskObject::valueKey(c->idScheduler()) == TaskObject::valueKey(id)) {
            entry = c;
            break;
        }
    if (!entry)
        return;
    RowDocument::Row header;
    RowDocument::Row::read(item.value(QStringLiteral("row")).toString(), &header);
    entry->setSincronizado(true);
    entry->setActualizaciones(false);
    entry->setOculto(false);
    entry->setFavorito(false);
    entry->setRating(0);
    entry->setNombre(header.value(RowDocument::TEXTO6).toString());
    entry->setDescripcion(header.value(RowDocument::TEXTO7).toString());
    // a cover that is unnamed or not in place shows the default cover, as for a new catalog
    const QString cover = header.value(RowDocument::FILENAME).toString();
    const QString coverPath =
        cover.isEmpty() ? QString() : SafePath::resolve(RowText::productFolder() + QStringLiteral("/uploads"), cover);
    if (!coverPath.isEmpty() && QFileInfo::exists(coverPath))
        entry->setPathContent(RowText::fileUrl(coverPath));
    else
        entry->setPathContent(entry->orientation() == QLatin1String("H") ? Catalog::DEFAULT_COVER_H
                                                                         : Catalog::DEFAULT_COVER_V);
    entry->setFirmaCatalogo(item.value(QStringLiteral("firmacatalogo")).toString());
}

// The view's signal is emitted even when the popup is already gone.
void CatalogUpdateFlow::finalizarActualizacionCatalogo()
{
    m_view.stopWaitingForLayout();
    if (m_uPopUp)
        m_uPopUp->close();
    emit m_view.catalogUpdated();
}

void CatalogUpdateFlow::updatesCatalogCancelRequestHandler()
{
    // no answer may reach the view while the popup is closing
    dropUpdateLinks();
    if (m_syncHelper)
        m_syncHelper->cancelarDescargasPendientes();
    if (m_uPopUp)
        m_uPopUp->close();
}

void CatalogUpdateFlow::onUpdateCatalogPopUpClose()
{
    dropUpdateLinks();
    if (CatalogUpdaterHelper *helper = m_syncHelper) {
        // Cleared before the helper is cancelled and disposed of, so that a handler run meanwhile
        // finds no helper to use.
        m_syncHelper = nullptr;
        helper->cancelarDescargasPendientes();
        helper->dispose();
        // Deleted later, not at once: the popup can be closed from a slot the helper's own signal
        // is still calling, as when the signatures match.
        helper->deleteLater();
    }
    if (m_uPopUp)
        EventListeners::unlisten(m_uPopUp, DownloadCancelEvent::DOWNLOAD_CANCEL_REQUEST, this);
    m_uPopUp = nullptr;
    m_targetUpdateCatalog.clear();
    // Going home after a session error takes precedence over leaving after a failed reload;
    // neither restarts the statistics.
    if (m_forceBackHome) {
        m_view.irAHome();
        return;
    }
    if (m_leaveAfterAlert) {
        m_leaveAfterAlert = false;
        // Set before the home view is shown, so that updateCurrentCatalogClick refuses a new
        // update from then on.
        m_view.m_leaving = true;
        m_view.showHome();
        return;
    }
    if (Configuracion::getSendStatistics() && !m_view.isOpenStatistics())
        m_view.notificarInicioEstadistico();
}
