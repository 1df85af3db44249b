#pragma once

#include "com/core/IndexSyncHelper.h"
#include "com/core/events/SyncOperationErrorEvent.h"
#include "com/core/events/SyncOperationResultEvent.h"
#include "com/descargas/events/DownloadInformationUpdateEvent.h"
#include "components/DownloadCatalogPopUp.h"
#include "views/HomeTask.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>

class QWidget;

// The home view's work on the catalog index: the refresh of the list from
// the server and the sign-out, each with its progress popup.
class HomeIndexTasks : public QObject {
    Q_OBJECT
public:
    // view: the owner of the popups; state: their layout state
    HomeIndexTasks(QWidget *view, const QString &state);
    ~HomeIndexTasks() override;

    void searchUpdates();
    void logoutStation();
    // Closes the progress popup, when one is open.
    void closeUpdatesPopUp();
    void showProgress(const DownloadInformationUpdateEvent &event);

    // The merge of the list with rows of the local index.
    static void mergeCatalogs(const QVariantList &rows);

    DownloadCatalogPopUp *uPopUp() const { return m_uPopUp; }
    IndexSyncHelper *indexHelper() const { return m_indexHelper.get(); }

signals:
    // the server's index has been brought over: the update pulse can go
    void indexUpdated();
    void progress(const DownloadInformationUpdateEvent &event);
    // the sign-out has been accepted
    void signedOut();
    // an account-in-use error
    void sessionLost();
    // the progress popup has been closed
    void popUpClosed();

private:
    void onIndiceActualizadoOK(const SyncOperationResultEvent &event);
    void onIndiceActualizadoERROR(const SyncOperationErrorEvent &event);
    void updatesCancelRequestHandler();
    void openPopUp(const QString &tittle, bool withButton, void (HomeIndexTasks::*onCancel)());

    QWidget *m_view;
    QString m_state;
    QPointer<DownloadCatalogPopUp> m_uPopUp;
    HomeTask<IndexSyncHelper> m_indexHelper;
};
