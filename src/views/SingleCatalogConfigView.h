#pragma once

#include "com/core/CatalogUpdaterHelper.h"
#include "com/core/IndexSyncHelper.h"
#include "com/util/Observable.h"
#include "views/CatalogLauncher.h"
#include "views/ViewNavigator.h"

#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

class BusyIndicator;
class Catalog;
class DownloadCatalogPopUpSkin;
class LoginHelper;
class QLabel;
class QProgressBar;
class QPushButton;
class ViewBackGroundStyle;

// The single-catalog view: signs in under the fixed account "SINGLECATALOG",
// asks the server for the header of the start mode's catalog, downloads its
// content when no complete copy is stored or the copy is outdated, and opens
// the catalog directly. Without the server it opens the stored copy. It
// shows its own box (message, busy indicator, progress, counters, one
// button) and stays alive under the catalog it opens.
class SingleCatalogConfigView : public NavigatorView {
    Q_OBJECT
    QZM_OBSERVABLE(double, cantidadDescargasPopUp, setCantidadDescargasPopUp)
    QZM_OBSERVABLE(double, cantidadDescargadosPopUp, setCantidadDescargadosPopUp)
    QZM_OBSERVABLE(double, porcentajeDescargado, setPorcentajeDescargado)
    QZM_OBSERVABLE(double, totalArchivosPorDescargar, setTotalArchivosPorDescargar)
    QZM_OBSERVABLE(double, totalArchivosDescargados, setTotalArchivosDescargados)
    QZM_OBSERVABLE(bool, cantidadDescargasVisible, setCantidadDescargasVisible)
public:
    static inline const QString NAME = QStringLiteral("SingleCatalogConfigView");
    static inline const QString ACCOUNT = QStringLiteral("SINGLECATALOG");
    static inline const QString ERROR_UPDATING = QStringLiteral("Error Updating Catalog!");

    explicit SingleCatalogConfigView(QWidget *parent = nullptr);
    ~SingleCatalogConfigView() override;
    DestructionPolicy destructionPolicy() const override { return DestructionPolicy::Never; }

    // the launch, with its own intervals
    CatalogLauncher *launcher() const { return m_launcher; }

    void setAlertMode(const QString &text);

    QLabel *messageLabel() const { return m_messageLabel; }
    BusyIndicator *busyIndicator() const { return m_busyIndicator; }
    QProgressBar *downloadProgress() const { return m_downloadProgress; }
    QLabel *downloadedLabel() const { return m_downloadedLabel; }
    QPushButton *eventButton() const { return m_eventButton; }
    QWidget *box() const { return m_box; }
    ViewBackGroundStyle *skin() const { return m_skin; }
    CatalogUpdaterHelper *syncHelper() const { return m_syncHelper; }
    IndexSyncHelper *indexHelper() const { return m_indexHelper; }
    BuildingCatalogPopUp *cPopUp() const { return m_launcher->cPopUp(); }
    QString currentState() const { return m_state; }
    bool launching() const { return m_launching; }
    QString getActualOrientation() const { return m_launcher->getActualOrientation(); }
    // room for the box with its button, which is all the view shows
    QSize minimumSizeHint() const override;

protected:
    void activate() override;
    QString viewTitle() const override { return {}; }
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void creationComplete();
    void cargarModelo();
    void habilitarConfiguracion();
    void inicializarBaseDatos();
    void descargarActualizarCatalogo();
    void downloadSingleCatalogOK(const SyncOperationResultEvent &event);
    void downloadSingleCatalogERROR();
    void onStoredRow(const SyncOperationResultEvent &event);
    void actualizarCatalogo(const QVariantMap &row);
    void updateSingleCatalogOK(const SyncOperationResultEvent &event);
    void updatedSingleCatalogERROR();
    void onUpdatePorcentajeDescarga(const DownloadInformationUpdateEvent &event);
    void setEventLabelPopup(const QString &kind);
    void cancelBusquedaSingleCatalogo();
    void retryBusquedaSingleCatalogo();
    void restart();
    void showAlertWithRetry();
    void dropStep();
    void disposeSyncHelper();
    Catalog *makeCurrent(const QVariantMap &indexRow);
    void refresh();
    void applyState();

    // launch
    void ocultarVista();

    ViewBackGroundStyle *m_skin = nullptr;
    QWidget *m_box = nullptr;
    DownloadCatalogPopUpSkin *m_boxSkin = nullptr;
    QLabel *m_messageLabel = nullptr;
    BusyIndicator *m_busyIndicator = nullptr;
    QProgressBar *m_downloadProgress = nullptr;
    QLabel *m_downloadedLabel = nullptr;
    QPushButton *m_eventButton = nullptr;

    LoginHelper *m_loginHelper = nullptr;
    QPointer<IndexSyncHelper> m_indexHelper;
    QPointer<CatalogUpdaterHelper> m_syncHelper;
    QVariantMap m_targetUpdateCatalog;
    CatalogLauncher *m_launcher = nullptr;
    QList<QMetaObject::Connection> m_step;
    QMetaObject::Connection m_progress;
    QMetaObject::Connection m_buttonAction;
    QString m_state = QStringLiteral("SMALL");
    bool m_created = false;
    bool m_dataBaseReady = false;
    bool m_launching = false;
    bool m_launched = false;
};
