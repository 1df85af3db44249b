#pragma once

#include "com/core/CatalogUpdaterHelper.h"
#include "components/UpdateCatalogPopUp.h"
#include "util/UpdatesTimerHelper.h"
#include "views/CatalogIndexBar.h"
#include "views/CatalogLongPress.h"
#include "views/CatalogPageWindow.h"
#include "views/CatalogPager.h"
#include "views/CatalogUpdateFlow.h"
#include "views/ViewNavigator.h"

#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QTimer>
#include <memory>

class BubblingEvent;
class Catalog;
class PageComponent;
class PageRendererGroup;
class QGraphicsScene;
class QKeyEvent;
class QListView;
struct StatisticsRecord;
class QToolButton;
class SharePopup;

// The view that shows an open multimedia catalog page by page: the page area
// fitted to the screen, the pager with its window of built pages around the
// current page, the index bar at the bottom, the back paths and the usage
// statistics of the open catalog.
class CatalogContentView : public NavigatorView, public UpdatesTimerHelper::CatalogView {
    Q_OBJECT
public:
    static inline const QString NAME = QStringLiteral("CatalogContentView");
    static inline const QString DOCUMENT_VIEW = QStringLiteral("DocumentContentView");
    static inline const QString HORIZONTAL_ON = QStringLiteral("on");
    static inline const QString HORIZONTAL_OFF = QStringLiteral("off");

    explicit CatalogContentView(QWidget *parent = nullptr);
    ~CatalogContentView() override;

    // start showing catalogCurrent of Public (again after an update)
    void playCurrentCatalog();
    // tears the open catalog down; the pager stays when removeScroller is false
    void stopAndCloseCurrentCatalog(bool removeScroller = true);
    // leaves the view back to the one below it
    void showHome();
    void hideBarra();
    void showBarra();

    // statistics of the open catalog
    void notificarInicioEstadistico();
    void notificarCierreEstadistico();
    void closeAndOpenStatistics() override;
    bool isOpenStatistics() const { return m_isOpenStatistics; }

    // The back button's path: statistics closed and sent, fade-out, teardown
    // and pop. A second request while leaving is ignored.
    void imgVolver_clickHandler();
    // The device's back key (Escape on the desktop). True: taken.
    bool backKeyPressed() override;
    // The window's full-screen state changed; leaving it while the view is
    // active leaves the view.
    void onFullScreen(bool fullScreen);

    // The pictures of the catalog's pages are held only near the page in
    // view: the page at that index and its two neighbours, decoded off the
    // event thread ahead of a turn; the others are let go.
    static void holdPicturesNearTheView(const Catalog *catalog);
    static void decodePicturesAhead(const Catalog *catalog, int pageIndex);

    // Jumps to the slot index at once and settles with a rebuild.
    void jumpToIndex(int index) { m_pageWindow->jumpToIndex(index); }

    // state, for the layout and for tests
    const QList<PageRendererGroup *> &arrayElementos() const { return m_pageWindow->arrayElementos(); }
    // the slot of page n (from 1); nullptr when absent or out of range
    PageRendererGroup *slotAt(int pageNumber) const { return m_pageWindow->slotAt(pageNumber); }
    bool isSlotBuilt(int pageNumber) const { return m_pageWindow->isSlotBuilt(pageNumber); }
    int nroPaginaActual() const { return m_pageWindow->nroPaginaActual(); }
    int nroPaginaVisible() const { return m_pageWindow->nroPaginaVisible(); }
    int nroPaginaCentralCache() const { return m_pageWindow->nroPaginaCentralCache(); }
    QString horizontalScrollingEnabled() const { return m_horizontalScrollingEnabled; }
    QString verticalScrollEnabled() const { return QStringLiteral("off"); }
    bool isSettling() const;
    bool barShowing() const { return m_grupoBarra->barShowing(); }
    bool botonVolverVisible() const { return m_botonVolverVisible; }
    bool firstOpen() const { return m_firstOpen; }
    bool isLeaving() const { return m_leaving; }
    // the line below which a press starts the index-bar gesture, in window coordinates
    double barSectorLine() const;

    CatalogPager *listaScroller() const { return m_listaScroller; }
    QWidget *scrollerContainer() const { return m_scrollerContainer; }
    QWidget *scrollBlocker() const { return m_scrollBlocker; }
    CatalogIndexBar *grupoBarra() const { return m_grupoBarra; }
    QWidget *barraSkin() const { return m_grupoBarra->barraSkin(); }
    QListView *listIndex() const { return m_grupoBarra->listIndex(); }
    QToolButton *backButton() const { return m_grupoBarra->backButton(); }
    QToolButton *updateButton() const { return m_grupoBarra->updateButton(); }
    QWidget *backgroun() const { return m_backgroun; }

    // The long press: the wait before the press animation (400 ms) and the
    // animation's run before the share chooser opens (650 ms).
    QTimer &pressDelayer() { return m_longPress->pressDelayer(); }
    QTimer &pressTimer() { return m_longPress->pressTimer(); }
    // a scroll of the pager began after the press under way
    bool preventSharePopup() const { return m_longPress->preventSharePopup(); }
    void setPreventSharePopup(bool on) { m_longPress->setPreventSharePopup(on); }

    // The long press on the page and its items, and the share chooser it
    // opens. While sharing is forbidden (the server's switch or the
    // catalog's) the view hears no presses.
    bool isListeningPresses() const { return m_longPress->isListeningPresses(); }
    QWidget *touchLoader() const { return m_longPress->touchLoader(); }
    QObject *longClickReference() const { return m_longPress->longClickReference(); }
    int moveMouseCount() const { return m_longPress->moveMouseCount(); }
    SharePopup *sPopUp() const { return m_longPress->sPopUp(); }

    // The fades' lengths in ms (tests lower them; 0 ends at once).
    int fadeDuration = 300;
    int barFadeDuration = 250;
    // On the desktop the page area follows the window: this long after the
    // last change of the view's size the pages are laid out again (ms).
    int resizeDelay = 150;
    QSizeF pageArea() const { return m_pageArea; }

    // In-viewer update of the open catalog: the update popup, the header
    // check, the update with its progress and the rebuild from the first page.
    void updateCurrentCatalogClick() { m_updateFlow->updateCurrentCatalogClick(); }
    UpdateCatalogPopUp *uPopUp() const { return m_updateFlow->uPopUp(); }
    CatalogUpdaterHelper *syncHelper() const { return m_updateFlow->syncHelper(); }
    bool forceBackHome() const { return m_updateFlow->forceBackHome(); }

signals:
    // the in-viewer update has rebuilt the pages
    void catalogUpdated();
    // every settle has been announced (the page window is at rest)
    void pageAnnounced(int pageNumber);

protected:
    void activate() override;
    void deactivate() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    friend class CatalogLongPress;
    friend class CatalogPageWindow;
    friend class CatalogUpdateFlow;

    void preinitializeHandler();
    void setCatalogOrientation();
    void creationCompleteHandler();
    void inicializarPaginas();
    void layoutParts();
    void buildIndexBar();
    void followWindow();
    void relayoutPages();

    void scrollerPositionChange(double position);
    void calcularPaginaActual(double position) { m_pageWindow->calcularPaginaActual(position); }
    void changeOnScrollBar(bool started);
    void onScrollerUpdateComplete();
    void procesarCambioPagina(int cantidadScroll) { m_pageWindow->procesarCambioPagina(cantidadScroll); }
    void notificarPaginVisible() { m_pageWindow->notificarPaginVisible(); }
    void cambioPaginaForzado() { m_pageWindow->cambioPaginaForzado(); }
    // the cover over the pager while the page window settles
    void showScrollBlocker();
    void hideScrollBlocker();

    void onGoToButtonClick(BubblingEvent &event);
    void onGroupContainerClicked();
    void onSliderTouchBegin();
    void onSliderTouchEnd();
    void onZoomEffectEnd();
    void listenPager();
    // the desktop's keys on the page: arrows and page keys turn a page, Home
    // and End go to the first and last page, Escape closes a group overlay
    bool pageKeyPressed(QWidget *receiver, QKeyEvent *event);
    bool closeTopmostGroupOverlay();
    void listaScroller_mouseDownHandler();
    void listaGrupo_doubleClickHandler(const QPointF &scenePos);
    void listIndex_clickHandler();
    void hideBarraAndGo();
    void fadeView(bool in, std::function<void()> done);
    void volverAlHome();
    void documentFullScreenRequest();
    void bandPress(const QPoint &windowPos);
    void bandRelease(const QPoint &windowPos);
    void restorePaging();
    void setPaging(bool on);
    void selectIndex(int index);
    StatisticsRecord catalogRecord() const;
    void sendStatistics();

    // the first layout of the pager is no longer awaited
    void stopWaitingForLayout();
    // back to the navigator's first view
    void irAHome();

    QPointer<Catalog> m_catalog;
    QSizeF m_pageArea;
    QString m_horizontalScrollingEnabled = HORIZONTAL_ON;
    bool m_groupClicked = false;
    bool m_firstOpen = true;
    bool m_downInBarSector = false;
    bool m_botonVolverVisible = true;
    bool m_isOpenStatistics = false;
    bool m_leaving = false;
    bool m_waitingLayout = false;
    bool m_listeningStage = false;
    bool m_listeningDocument = false;
    QMetaObject::Connection m_fullScreenConnection;

    // long press and share chooser: the handlers of the view's events, done
    // by the long press
    void itemPage_MouseDown(BubblingEvent &event) { m_longPress->itemPage_MouseDown(event); }
    void itemPage_MouseUp(BubblingEvent &event) { m_longPress->itemPage_MouseUp(event); }
    void handleTouch() { m_longPress->handleTouch(); }
    void mainContainer_mouseMoveHandler() { m_longPress->mainContainer_mouseMoveHandler(); }
    void pressTimerHandler() { m_longPress->pressTimerHandler(); }
    void cancelSharePopup(BubblingEvent &) { m_longPress->cancelSharePopup(); }
    void facebookShareHandler(BubblingEvent &event) { m_longPress->facebookShareHandler(event); }
    void mailShareHandler(BubblingEvent &event) { m_longPress->mailShareHandler(event); }
    void androidShareHandler(BubblingEvent &event) { m_longPress->androidShareHandler(event); }
    void copyShareHandler(BubblingEvent &event) { m_longPress->copyShareHandler(event); }
    void twitterShareHandler(BubblingEvent &event) { m_longPress->twitterShareHandler(event); }
    CatalogLongPress *m_longPress = nullptr;

    CatalogPageWindow *m_pageWindow = nullptr;

    QWidget *m_background = nullptr;
    QWidget *m_backgroun = nullptr;
    QWidget *m_scrollerContainer = nullptr;
    QPointer<CatalogPager> m_listaScroller;
    QWidget *m_scrollBlocker = nullptr;
    CatalogIndexBar *m_grupoBarra = nullptr;
    QPointer<QPropertyAnimation> m_viewFade;

    CatalogUpdateFlow *m_updateFlow = nullptr;

    QTimer m_followTimer;
    // the view's size the pages were last laid out for; empty until the
    // first layout
    QSize m_followedSize;
};
