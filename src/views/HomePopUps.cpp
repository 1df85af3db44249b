/*
 * Builds the home view's progress popup, feeds it a task's download figures and turns it into an
 * alert when the task fails. The functions keep no state: the caller holds the popup, opens it,
 * and passes it back in with each event or error. A null popup is accepted once a task is running,
 * since the popup may be closed before the task ends.
 */
#include "views/HomePopUps.h"

#include "com/Public.h"
#include "com/core/events/SyncOperationErrorEvent.h"
#include "com/descargas/events/DownloadInformationUpdateEvent.h"
#include "components/DownloadCatalogPopUp.h"

namespace HomePopUps {

QSize popUpSize(const QString &state, int w, int h)
{
    if (state == Public::SMALL.get())
        return {w, h};
    // With both factors at 1.5, 434 by 247 becomes 651 by 371, as qRound takes 370.5 up.
    return {qRound(w * Public::scaleH), qRound(h * Public::scaleV)};
}

DownloadCatalogPopUp *newProgressPopUp(QWidget *parent, const QString &state, const QString &tittle, bool withButton)
{
    auto *popup = new DownloadCatalogPopUp(parent);
    popup->resize(popUpSize(state, 434, 247));
    popup->setCurrentState(state);
    popup->setTittle(tittle);
    popup->setCantidadDescargadosPopUp(0);
    popup->setCantidadDescargasPopUp(0);
    popup->setPorcentajeDescargado(0);
    popup->setBotonCancelarVisible(withButton);
    return popup;
}

bool mostrarMensajeErrorDescarga(DownloadCatalogPopUp *popup, const QString &errorType)
{
    // Worked out before the null check, so the caller learns of a session error even when no popup
    // is left to show it.
    const bool session = errorType == SyncOperationErrorEvent::ERROR_SESSION_ERROR;
    if (!popup)
        return session;
    if (errorType == SyncOperationErrorEvent::ERROR_CREDENTIALS_ERROR)
        popup->setAlertMode(QStringLiteral("Invalid Credentials!"));
    else if (session)
        popup->setAlertMode(QStringLiteral("The account is being used in another device!"), QStringLiteral("OK"));
    else
        popup->setAlertMode(QStringLiteral("Connection Error. Please retry."));
    return session;
}

void showProgress(DownloadCatalogPopUp *popup, const DownloadInformationUpdateEvent &event)
{
    if (!popup)
        return;
    popup->setCantidadDescargasVisible(true);
    popup->setPorcentajeDescargado(event.porcentajeDescargado);
    popup->setCantidadDescargasPopUp(event.cantidadDescargas);
    popup->setCantidadDescargadosPopUp(event.cantidadDescargados);
    popup->setTotalArchivosDescargados(event.totalArchivosDescargados);
    popup->setTotalArchivosPorDescargar(event.totalArchivosPorDescargar);
}

} // namespace HomePopUps
