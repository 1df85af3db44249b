#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

class CatalogContentView;
class CatalogUpdaterHelper;
class DownloadInformationUpdateEvent;
class SyncOperationErrorEvent;
class SyncOperationResultEvent;
class UpdateCatalogPopUp;

// The update of the open catalog from inside the catalog view: the update
// popup, the header check, the update with its progress, the rebuild of the
// pages from the first page, and the alerts of a failure. The popup and the
// task object are made new for each run and live until the popup closes.
class CatalogUpdateFlow : public QObject {
    Q_OBJECT
public:
    explicit CatalogUpdateFlow(CatalogContentView &view);

    // a tap on the update button; nothing while a run is under way or the
    // view is being left
    void updateCurrentCatalogClick();

    UpdateCatalogPopUp *uPopUp() const;
    CatalogUpdaterHelper *syncHelper() const;
    // the account is in use on another device: the view returns to the
    // first view when the alert closes
    bool forceBackHome() const { return m_forceBackHome; }

private:
    void onUpdateCatalogPopUpOpen();
    void downloadSingleCatalogOK(const SyncOperationResultEvent &event);
    void downloadSingleCatalogERROR(const SyncOperationErrorEvent &event);
    void onUpdatePorcentajeDescarga(const DownloadInformationUpdateEvent &event);
    void updateSingleCatalogOK(const SyncOperationResultEvent &event);
    void updatedSingleCatalogERROR(const SyncOperationErrorEvent &event);
    void updateFailed(const QString &errorType);
    void refreshCatalogEntry(const QVariantMap &item);
    void finalizarActualizacionCatalogo();
    void updatesCatalogCancelRequestHandler();
    void onUpdateCatalogPopUpClose();
    void dropUpdateLinks();

    CatalogContentView &m_view;
    QPointer<UpdateCatalogPopUp> m_uPopUp;
    QPointer<CatalogUpdaterHelper> m_syncHelper;
    QVariantMap m_targetUpdateCatalog;
    bool m_forceBackHome = false;
    // the updated catalog could not be read again: the view is left once
    // the alert is dismissed
    bool m_leaveAfterAlert = false;
    // the handlers of the step under way, on the popup and the task object
    QList<QMetaObject::Connection> m_updateLinks;
};
