#pragma once

#include "com/Catalog.h"
#include "com/core/CatalogCheckerHelper.h"
#include "com/core/CatalogSyncHelper.h"
#include "com/core/events/SyncOperationErrorEvent.h"
#include "com/core/events/SyncOperationResultEvent.h"
#include "com/descargas/events/DownloadInformationUpdateEvent.h"
#include "components/DownloadCatalogPopUp.h"
#include "views/HomeTask.h"

#include <QObject>
#include <QPointer>

class QWidget;

// What the home view does for a card: the open check, the download or update
// of the catalog's content and the removal of its stored content, each with
// its progress popup. One request at a time. The launch that follows a
// completed open check is the view's.
class HomeCardRequests : public QObject {
    Q_OBJECT
public:
    // view: the owner of the popups; state: their layout state
    HomeCardRequests(QWidget *view, const QString &state);
    ~HomeCardRequests() override;

    void playCatalogHandler(Catalog *catalog);
    void sincronizeCatalogRquestHandler(Catalog *catalog);
    void deleteCatalogRquestHandler(Catalog *catalog);
    // Closes the progress popup, when one is open.
    void closePopUp();
    void showProgress(const DownloadInformationUpdateEvent &event);

    DownloadCatalogPopUp *mPopUp() const { return m_mPopUp; }
    CatalogCheckerHelper *checkerHelper() const { return m_checkerHelper.get(); }
    CatalogSyncHelper *syncHelper() const { return m_syncHelper.get(); }
    Catalog *selectedCatalog() const { return m_selectedCatalog; }
    // an accepted open request is under way, until the viewer is pushed
    bool launching() const { return m_launching; }
    void setLaunching(bool launching) { m_launching = launching; }

signals:
    // the open check is done and the popup says "Launching Content"
    void checked();
    void progress(const DownloadInformationUpdateEvent &event);
    // an account-in-use error
    void sessionLost();
    // the progress popup has been closed
    void popUpClosed();

private:
    void onCheckUndownloadedFilesOk(const SyncOperationResultEvent &event);
    void onCheckUndownloadedFilesError(const SyncOperationErrorEvent &event);
    void cancelOpenCatalog();
    void onCatalogoActualizadoOK(const SyncOperationResultEvent &event);
    void onCatalogoActualizadoERROR(const SyncOperationErrorEvent &event);
    void downloadCancelRequestHandler();
    void openPopUp(const QString &tittle, bool withButton, void (HomeCardRequests::*onCancel)());

    QWidget *m_view;
    QString m_state;
    QPointer<DownloadCatalogPopUp> m_mPopUp;
    HomeTask<CatalogCheckerHelper> m_checkerHelper;
    HomeTask<CatalogSyncHelper> m_syncHelper;
    QPointer<Catalog> m_selectedCatalog;
    bool m_launching = false;
    bool m_checkDone = false;
};
