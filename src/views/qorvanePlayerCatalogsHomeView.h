#pragma once

#include "com/Catalog.h"
#include "com/SettingsCallout.h"
#include "com/core/CatalogCheckerHelper.h"
#include "com/core/CatalogSyncHelper.h"
#include "com/core/IndexSyncHelper.h"
#include "components/AboutPopUp.h"
#include "components/BuildingCatalogPopUp.h"
#include "components/DownloadCatalogPopUp.h"
#include "components/FacebookSessionPopUp.h"
#include "views/CatalogLauncher.h"
#include "views/HomeCardRequests.h"
#include "views/HomeIndexTasks.h"
#include "views/HomeSettingsMenu.h"
#include "views/HomeUpdatePulse.h"
#include "views/HomeViewMenu.h"
#include "views/ViewNavigator.h"

#include <QToolButton>

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QVariantList>
#include <functional>

class CatalogItemRenderer;
class CatalogRendererList;
class ViewBackGroundStyle;

// The home view: the signed-in user's catalogs as cards. It opens a card's
// catalog (check, then the launch into the catalog view or the document
// view), downloads, updates and removes its content, refreshes the list
// from the server, lights its refresh button when the server's index has
// changed, and leads to the about box, the sign-out, the Facebook account,
// the login view and out of the application. It stays alive under the
// views it pushes. Each of these is a part of its own that the view
// composes: the card requests, the index tasks (refresh and sign-out), the
// update pulse, the settings menu, the view menu and the launch.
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
    SettingsCallout *settingsCallout() const { return m_settings->settingsCallout(); }
    ViewBackGroundStyle *skin() const { return m_skin; }

    // state
    DownloadCatalogPopUp *mPopUp() const { return m_cards->mPopUp(); }
    DownloadCatalogPopUp *uPopUp() const { return m_index->uPopUp(); }
    DownloadCatalogPopUp *alertPopUp() const { return m_alertPopUp; }
    BuildingCatalogPopUp *cPopUp() const { return m_launcher->cPopUp(); }
    AboutPopUp *aboutPopUp() const { return m_settings->aboutPopUp(); }
    FacebookSessionPopUp *facePopUp() const { return m_settings->facePopUp(); }
    CatalogCheckerHelper *checkerHelper() const { return m_cards->checkerHelper(); }
    CatalogSyncHelper *syncHelper() const { return m_cards->syncHelper(); }
    IndexSyncHelper *indexHelper() const { return m_index->indexHelper(); }
    Catalog *selectedCatalog() const { return m_cards->selectedCatalog(); }
    bool launching() const { return m_cards->launching(); }
    bool forceBackHome() const { return m_forceBackHome; }
    bool fullScreen() const { return m_fullScreen; }
    bool isUpdatePulsePlaying() const { return m_pulse->isPlaying(); }
    double glowUpdatesAlpha() const { return m_pulse->alpha(); }
    void setGlowUpdatesAlpha(double alpha) { m_pulse->setAlpha(alpha); }
    double alpha() const { return m_launcher->alpha(); }
    bool isOrientationWaitRunning() const { return m_launcher->isOrientationWaitRunning(); }
    QString currentState() const { return m_state; }

    // "V" when the view is higher than wide, "H" otherwise.
    QString getActualOrientation() const { return m_launcher->getActualOrientation(); }

    // The merge of the list with rows of the local index.
    static void mergeCatalogs(const QVariantList &rows) { HomeIndexTasks::mergeCatalogs(rows); }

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

    // refresh and sign-out, refused while a card request is under way
    void searchUpdates();
    void logoutStation();

    // launch
    void fadeOutView();
    void showAlert(const QString &text);
    void closeAlertPopUp();

    // leaving
    void irAHome();
    void onPopUpClosed();

    ViewBackGroundStyle *m_skin = nullptr;
    CatalogRendererList *m_list = nullptr;

    // the action bar's parts, made anew each time the view becomes active
    mutable QPointer<QToolButton> m_botonSalir;
    mutable QPointer<QToolButton> m_botonActualizaciones;
    mutable QPointer<QToolButton> m_botonSettings;
    mutable QPointer<QWidget> m_titleLogoContainer;

    // the parts; children of the view, deleted first when it goes
    HomeCardRequests *m_cards = nullptr;
    HomeIndexTasks *m_index = nullptr;
    HomeUpdatePulse *m_pulse = nullptr;
    HomeSettingsMenu *m_settings = nullptr;
    HomeViewMenu *m_menu = nullptr;
    CatalogLauncher *m_launcher = nullptr;

    QPointer<DownloadCatalogPopUp> m_alertPopUp;
    QMetaObject::Connection m_stageLink;

    bool m_created = false;
    bool m_forceBackHome = false;
    bool m_fullScreen = false;
    QString m_state = QStringLiteral("SMALL");
};
