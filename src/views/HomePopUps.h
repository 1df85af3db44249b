#pragma once

#include <QSize>
#include <QString>

class DownloadCatalogPopUp;
class DownloadInformationUpdateEvent;
class QWidget;

// What the parts of the home view share about their popups.
namespace HomePopUps {

// A popup's size in the layout state: as given in "SMALL", scaled by the
// size class in "MEDIUM".
QSize popUpSize(const QString &state, int w, int h);

// A progress popup of the home view, not yet open: the title, counters and
// percentage at 0, the button shown or hidden.
DownloadCatalogPopUp *newProgressPopUp(QWidget *parent, const QString &state, const QString &tittle, bool withButton);

// Turns popup into the alert for a task's error type. True for the
// account-in-use error, after which the view returns to the first view.
[[nodiscard]] bool mostrarMensajeErrorDescarga(DownloadCatalogPopUp *popup, const QString &errorType);

// Shows a task's download progress in popup, when there is one.
void showProgress(DownloadCatalogPopUp *popup, const DownloadInformationUpdateEvent &event);

} // namespace HomePopUps
