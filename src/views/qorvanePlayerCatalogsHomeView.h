#pragma once

#include "com/core/events/SyncOperationErrorEvent.h"
#include "com/core/events/SyncOperationResultEvent.h"
#include "com/descargas/events/DownloadInformationUpdateEvent.h"
#include "com/Catalog.h"
#include "com/core/CatalogCheckerHelper.h"
#include "com/core/CatalogSyncHelper.h"
#include "com/core/IndexSyncHelper.h"
#include "components/AboutPopUp.h"
#include "components/BuildingCatalogPopUp.h"
#include "components/DownloadCatalogPopUp.h"
#include "components/FacebookSessionPopUp.h"
#include "views/CatalogLauncher.h"
#include "views/ViewNavigator.h"

#include <QGraphicsDropShadowEffect>
#include <QToolButton>

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <functional>

class CatalogItemRenderer;
class CatalogRendererList;
class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QVariantAnimation;
class QVBoxLayout;
class SettingsCallout;
class ViewBackGroundStyle;

// The home view: the signed-in user's catalogs as cards. It opens a card's
// catalog (check, then the launch into the catalog view or the document
// view), downloads, updates and removes its content, refreshes the list
// from the server, lights its refresh button when the server's index has
// changed, and leads to the about box, the sign-out, the Facebook account,
// the login view and out of the application. It stays alive under the
// views it pushes.
class qorvanePlayerCatalogsHomeView : public NavigatorView {
    Q_OBJECT
    Q_PROPERTY(double glowUpdatesAlpha READ glowUpdatesAlpha WRITE setGlowUpdatesAlpha)
public:
    static inline const QString NAME = QStringLiteral("qorvanePlayerCatalogsHomeView");
    // The viewers the launch ends in, by their registered names.
    static inline const QString CATALOG_VIEW = CatalogLauncher::CATALOG_VIEW;
    static inline const QString DOCUMENT_VIEW = CatalogLauncher::DOCUMENT_VIEW;

    explicit qorvanePlayerCatalogsHomeView(QWidget *parent = nullptr);
    ~qorvanePlayerCatalogsHomeView() override;
    DestructionPolicy destructionPolicy() const override { return DestructionPolicy::Never; }
    QList<ViewMenuItem> viewMenuItems() const override;
    // Never so narrow that a card loses its controls at the right, nor so
    // low that no card shows whole.
    QSize minimumSizeHint() const override;

    // What "Salir" calls; QCoreApplication::quit by default.
    static void setQuitForTests(std::function<void()> quit);

    // the pause between "Launching Content" and the launch
    int launchDelay = 300;
    // the launch, with its own intervals
    CatalogLauncher *launcher() const { return m_launcher; }

    // parts
    CatalogRendererList *list() const { return m_list; }
    // The renderers of the rows in view (and a small margin), in row order.
    QList<CatalogItemRenderer *> renderers() const;
    QToolButton *botonSalir() const { return m_botonSalir; }
    QToolButton *botonActualizaciones() const { return m_botonActualizaciones; }
    QToolButton *botonSettings() const { return m_botonSettings; }
    QWidget *titleLogoContainer() const { return m_titleLogoContainer; }
    SettingsCallout *settingsCallout() const { return m_settingsCallout; }
    ViewBackGroundStyle *skin() const { return m_skin; }

    // state
    DownloadCatalogPopUp *mPopUp() const { return m_mPopUp; }
    DownloadCatalogPopUp *uPopUp() const { return m_uPopUp; }
    DownloadCatalogPopUp *alertPopUp() const { return m_alertPopUp; }
    BuildingCatalogPopUp *cPopUp() const { return m_launcher->cPopUp(); }
    AboutPopUp *aboutPopUp() const { return m_aboutPopUp; }
    FacebookSessionPopUp *facePopUp() const { return m_facePopUp; }
    CatalogCheckerHelper *checkerHelper() const { return m_checkerHelper; }
    CatalogSyncHelper *syncHelper() const { return m_syncHelper; }
    IndexSyncHelper *indexHelper() const { return m_indexHelper; }
    Catalog *selectedCatalog() const { return m_selectedCatalog; }
    bool launching() const { return m_launching; }
    bool forceBackHome() const { return m_forceBackHome; }
    bool fullScreen() const { return m_fullScreen; }
    bool isUpdatePulsePlaying() const;
    double glowUpdatesAlpha() const { return m_glowUpdatesAlpha; }
    void setGlowUpdatesAlpha(double alpha);
    double alpha() const { return m_launcher->alpha(); }
    bool isOrientationWaitRunning() const { return m_launcher->isOrientationWaitRunning(); }
    QString currentState() const { return m_state; }

    // "V" when the view is higher than wide, "H" otherwise.
    QString getActualOrientation() const { return m_launcher->getActualOrientation(); }

    // The merge of the list with rows of the local index.
    static void mergeCatalogs(const QVariantList &rows);

protected:
    void activate() override;
    void deactivate() override;
    QString viewTitle() const override { return {}; }
    QWidget *createNavigationContent(QWidget *parent) const override;
    QWidget *createActionContent(QWidget *parent) const override;
    void keyPressEvent(QKeyEvent *event) override;
    // a right click anywhere on the view opens the view menu
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool backKeyPressed() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void cComplete();
    void setThemeResources();
    void onStageResized();
    void centerPopUps();
    QSize popUpSize(int w, int h) const;
    DownloadCatalogPopUp *newProgressPopUp(const QString &tittle, bool withButton);

    // card requests
    void playCatalogHandler(Catalog *catalog);
    void onCheckUndownloadedFilesOk(const SyncOperationResultEvent &event);
    void onCheckUndownloadedFilesError(const SyncOperationErrorEvent &event);
    void cancelOpenCatalog();
    void sincronizeCatalogRquestHandler(Catalog *catalog);
    void onCatalogoActualizadoOK(const SyncOperationResultEvent &event);
    void onCatalogoActualizadoERROR(const SyncOperationErrorEvent &event);
    void downloadCancelRequestHandler();
    void deleteCatalogRquestHandler(Catalog *catalog);
    void onUpdatePorcentajeDescarga(const DownloadInformationUpdateEvent &event);

    // refresh and sign-out
    void searchUpdates();
    void onIndiceActualizadoOK(const SyncOperationResultEvent &event);
    void onIndiceActualizadoERROR(const SyncOperationErrorEvent &event);
    void updatesCancelRequestHandler();
    void logoutStation();
    void onUpdatesTimerEvent(const QString &firmaServicio);
    void startUpdatePulse();
    void fadeOutUpdatePulse();

    // settings callout and its popups
    void openSettingsCallout();
    void closeSettingsCallout();
    void onCalloutEntry(const QString &type);
    void openAboutPopUp();
    void openFacebookPopUp();
    void facePopUpClickOutSide();
    void facePopupClose();

    // launch
    void fadeOutView();
    void showAlert(const QString &text);

    // leaving and popups
    void irAHome();
    void closePopUp();
    void closeUpdatesPopUp();
    void closeAlertPopUp();
    void menuItemClick(const QString &label);
    [[nodiscard]] bool mostrarMensajeErrorDescarga(DownloadCatalogPopUp *popup, const QString &errorType);
    void disposeChecker();
    void disposeSyncHelper();
    void disposeIndexHelper();

    ViewBackGroundStyle *m_skin = nullptr;
    CatalogRendererList *m_list = nullptr;
    SettingsCallout *m_settingsCallout = nullptr;

    // the action bar's parts, made anew each time the view becomes active
    mutable QPointer<QToolButton> m_botonSalir;
    mutable QPointer<QToolButton> m_botonActualizaciones;
    mutable QPointer<QToolButton> m_botonSettings;
    mutable QPointer<QWidget> m_titleLogoContainer;
    mutable QPointer<QGraphicsDropShadowEffect> m_glowUpdates;

    QPointer<DownloadCatalogPopUp> m_mPopUp;
    QPointer<DownloadCatalogPopUp> m_uPopUp;
    QPointer<DownloadCatalogPopUp> m_alertPopUp;
    CatalogLauncher *m_launcher = nullptr;
    QPointer<AboutPopUp> m_aboutPopUp;
    QPointer<FacebookSessionPopUp> m_facePopUp;
    QPointer<CatalogCheckerHelper> m_checkerHelper;
    QPointer<CatalogSyncHelper> m_syncHelper;
    QPointer<IndexSyncHelper> m_indexHelper;
    QPointer<Catalog> m_selectedCatalog;
    QList<QMetaObject::Connection> m_taskLinks;
    QMetaObject::Connection m_stageLink;

    bool m_created = false;
    bool m_launching = false;
    bool m_checkDone = false;
    bool m_forceBackHome = false;
    bool m_fullScreen = false;
    QString m_state = QStringLiteral("SMALL");

    QVariantAnimation *m_glowAnimateUpdates = nullptr;
    QVariantAnimation *m_glowAnimateUpdatesOFF = nullptr;
    double m_glowUpdatesAlpha = 0;
};
