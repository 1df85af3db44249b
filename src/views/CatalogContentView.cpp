/*
 * Shows the pages of one catalog in a horizontal pager and ties the pager to the index bar, zoom,
 * keys, statistics and the navigator. The constructor works out the page area, builds the parts
 * and creates the page slots; when the pager reports its first layout, the view fades in.
 * Activation opens the statistics and starts the application-wide input filter, and deactivation
 * undoes both. Leaving closes the statistics while the pages still exist, fades out, tears the
 * pages down and only then pops the view. Page numbers count from 1, list and jump indexes from 0.
 */
#include "views/CatalogContentView.h"

#include "com/Catalog.h"
#include "com/CatalogFrame.h"
#include "com/Constants.h"
#include "com/DesktopUtils.h"
#include "com/Page.h"
#include "com/PageRendererGroup.h"
#include "com/Public.h"
#include "com/Resource.h"
#include "com/config/Configuracion.h"
#include "com/core/BubblingEvent.h"
#include "com/nativeutils/NativeUtilsInterface.h"
#include "com/statistics/StatisticsHelper.h"
#include "com/ui/GraphicsBubbling.h"
#include "components/BuildingCatalogPopUp.h"
#include "components/GoToButton.h"
#include "components/GraphicsBitmap.h"
#include "components/GroupButton.h"
#include "components/GroupButtonContainer.h"
#include "components/ImageCoverGroup.h"
#include "components/PageComponent.h"
#include "components/PopUpContainer.h"
#include "components/ViewBackGroundStyle.h"
#include "platform/Stage.h"
#include "views/CatalogOrientation.h"
#include "views/ViewFade.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QListView>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QTimer>
#include <QToolButton>
#include <QWindow>
#include <cmath>

Q_LOGGING_CATEGORY(lcCatalogView, "views.CatalogContentView")

namespace {
bool isDesktop() { return Public::DEVICE_OS.get() == Public::OS_DESKTOP.get(); }
bool isAndroid() { return Public::DEVICE_OS.get() == Public::OS_ANDROID.get(); }
bool isIos() { return Public::DEVICE_OS.get() == Public::OS_IOS.get(); }
} // namespace

// ---------------------------------------------------------------- view

CatalogContentView::CatalogContentView(QWidget *parent) : NavigatorView(parent)
{
    setObjectName(NAME);
    installGraphicsBubbling();
    m_followTimer.setSingleShot(true);
    connect(&m_followTimer, &QTimer::timeout, this, &CatalogContentView::followWindow);
    // May be null; the view then has an empty title and no pages.
    m_catalog = Public::catalogCurrent.get();
    m_pageWindow = new CatalogPageWindow(*this);
    m_updateFlow = new CatalogUpdateFlow(*this);
    m_longPress = new CatalogLongPress(*this);
    // the window closed (or the player left) with the catalog open: what was
    // shown so far goes to a statistics file, which a later pass sends
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (Configuracion::getSendStatistics() && m_isOpenStatistics)
            notificarCierreEstadistico();
    });
    // created fully transparent; it fades in after the first layout
    auto *opacity = new QGraphicsOpacityEffect(this);
    opacity->setOpacity(0);
    setGraphicsEffect(opacity);

    // Must come before the parts are laid out, because it computes the page area that
    // layoutParts() reads.
    preinitializeHandler();

    // the theme's gradient and picture behind the pages
    auto *skin = new ViewBackGroundStyle(this);
    m_background = skin->background();
    m_backgroun = skin->backgroun();
    m_scrollerContainer = new QWidget(skin->contentGroup());
    m_scrollerContainer->setObjectName(QStringLiteral("scrollerContainer"));
    m_listaScroller = new CatalogPager(m_scrollerContainer);
    // Over the pages, below the index bar, for good: it takes the input
    // while a turn settles and lets it through otherwise. Showing and hiding
    // it would repaint the whole page area at every turn.
    m_scrollBlocker = new QWidget(m_scrollerContainer);
    m_scrollBlocker->setObjectName(QStringLiteral("scrollBlocker"));
    m_scrollBlocker->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Built after the blocker, since a later sibling is stacked higher: the bar still takes
    // presses while the blocker holds back those meant for the pages.
    buildIndexBar();
    layoutParts();

    listenPager();

    creationCompleteHandler();
}

CatalogContentView::~CatalogContentView()
{
    m_pageWindow->cancel();
    GraphicsBitmap::decodeAhead({});
    GraphicsBitmap::holdWhileWanted({});
    qApp->removeEventFilter(this);
    // Another catalog view may have registered itself in the meantime, and its entry must stay.
    if (Public::currentCataogContentView == this)
        Public::currentCataogContentView = nullptr;
    // removal from the display
    Public::pageIndex = 0;
    if (m_grupoBarra)
        m_grupoBarra->setPages({});
}

// Settles the device area, the page area and the orientation before any part is built, and
// publishes both areas in Public.
void CatalogContentView::preinitializeHandler()
{
    Public::groupClicEnabled = true;
    platform::Stage *stage = platform::Stage::instance();
    double w = Public::widthDeviceScreen, h = Public::heightDeviceScreen;
    // Written as a negated comparison so that NaN is replaced too, not only zero or a negative
    // size. Without a stage the fallback is 1024 by 768.
    if (!(w > 0) || !(h > 0)) {
        const QSizeF s = stage ? stage->stageSize() : QSizeF(1024, 768);
        w = s.width();
        h = s.height();
    }
    const bool horizontal = m_catalog && m_catalog->orientation() == QLatin1String("H");
    QSizeF device;
    if (isDesktop()) {
        if (stage && stage->isFullScreen()) {
            // full screen stays, for either orientation
            device = stage->screenResolution();
        } else {
            // a landscape catalog keeps the user's window; a portrait one
            // turns it (it turns back when the view is left)
            if (!horizontal)
                DesktopUtils::setVertical();
            device = stage ? stage->stageSize() : QSizeF(w, h);
        }
    } else if (horizontal) {
        // The stored size may come from either orientation, so the longer side becomes the width:
        // 768 by 1024 turns into 1024 by 768. The portrait branch does the reverse.
        device = QSizeF(std::max(w, h), std::min(w, h));
    } else {
        device = QSizeF(std::min(w, h), std::max(w, h));
    }
    Public::widthDeviceScreen = device.width();
    Public::heightDeviceScreen = device.height();

    m_pageArea = CatalogFrame::fit(device, CatalogFrame::of(m_catalog));
    Public::widthScreenReference = m_pageArea.width();
    Public::heightScreenReference = m_pageArea.height();
    setCatalogOrientation();
    // The connection is kept so that showHome() can cut it before the window is restored, and so
    // that it is made only once.
    if (isDesktop() && stage && !m_fullScreenConnection)
        m_fullScreenConnection =
            connect(stage, &platform::Stage::fullScreenChanged, this, &CatalogContentView::onFullScreen);
}

void CatalogContentView::setCatalogOrientation()
{
    // the aspect ratio is locked at the first opening only
    ::setCatalogOrientation(m_catalog, m_firstOpen);
}

void CatalogContentView::creationCompleteHandler()
{
    // When the application was started straight into a catalog there is no back button, and
    // backKeyPressed() sends the application to the background.
    m_botonVolverVisible = Public::tipoAcceso != Constants::STARTMODE_CATALOG;
    m_grupoBarra->backButton()->setVisible(m_botonVolverVisible);
    playCurrentCatalog();
}

void CatalogContentView::buildIndexBar()
{
    m_grupoBarra = new CatalogIndexBar(m_catalog ? m_catalog->nombre() : QString(), m_scrollerContainer);
    connect(m_grupoBarra->listIndex(), &QListView::clicked, this, &CatalogContentView::listIndex_clickHandler);
    connect(m_grupoBarra->backButton(), &QToolButton::clicked, this, &CatalogContentView::imgVolver_clickHandler);
    connect(m_grupoBarra->updateButton(), &QToolButton::clicked, this, &CatalogContentView::updateCurrentCatalogClick);
    // the keys come back to the view, which turns the pages by them
    connect(m_grupoBarra, &CatalogIndexBar::goingOutOfSight, this, [this] {
        // Focus moves only if the bar holds it now; with no focused widget isAncestorOf() is false
        // and nothing changes.
        if (m_grupoBarra->isAncestorOf(QApplication::focusWidget()) && isActive())
            setFocus(Qt::OtherFocusReason);
    });
}

void CatalogContentView::layoutParts()
{
    // Rounded up so that a fractional area is not cut: in a view 1920 wide, an area of 1439.3
    // becomes 1440 and leaves 240 on either side.
    const QSize area(int(std::ceil(m_pageArea.width())), int(std::ceil(m_pageArea.height())));
    // the page area centred in the view
    m_scrollerContainer->setGeometry((width() - area.width()) / 2, (height() - area.height()) / 2, area.width(),
                                     area.height());
    // the theme's picture lies behind the pages only; the bands beside the
    // page area (a full screen of another shape) show the gradient
    m_backgroun->setGeometry(m_scrollerContainer->geometry());
    if (m_listaScroller)
        m_listaScroller->setGeometry(0, 0, area.width(), area.height());
    m_scrollBlocker->setGeometry(0, 0, area.width(), area.height());
    m_grupoBarra->place(m_pageArea.height(), area.width());
}

void CatalogContentView::resizeEvent(QResizeEvent *event)
{
    NavigatorView::resizeEvent(event);
    layoutParts();
    if (isDesktop() && !m_leaving) {
        // Each resize restarts the wait, so followWindow() runs once the window has been still for
        // this long. Until then layoutParts() only centres the old page area anew.
        m_followTimer.setInterval(std::max(0, resizeDelay));
        m_followTimer.start();
    }
}

void CatalogContentView::followWindow()
{
    if (!isDesktop() || m_leaving || width() <= 0 || height() <= 0)
        return;
    // covered by the document view: the resize that waits for its showing
    // brings it here again
    if (!isVisible())
        return;
    // only a change of the window after the first layout, not the view
    // taking its place at the opening
    if (m_followedSize.isEmpty() || size() == m_followedSize)
        return;
    // Noted before the comparison with the device area, so that a size that needs no work is not
    // looked at again.
    m_followedSize = size();
    const QSizeF device(width(), height());
    if (std::abs(device.width() - Public::widthDeviceScreen.get()) < 1
        && std::abs(device.height() - Public::heightDeviceScreen.get()) < 1)
        return;
    // the device area is the view, and the page area the largest rectangle
    // of the catalog's frame inside it, as at the opening
    Public::widthDeviceScreen = device.width();
    Public::heightDeviceScreen = device.height();
    const QSizeF area = CatalogFrame::fit(device, CatalogFrame::of(m_catalog));
    // Pages are laid out anew only if their own area changed by a unit or more. With a 4:3 frame,
    // a window going from 1600 by 900 to 1700 by 900 keeps its area of 1200 by 900 and only the
    // bands grow.
    const bool sameArea = std::abs(area.width() - m_pageArea.width()) < 1
                          && std::abs(area.height() - m_pageArea.height()) < 1;
    qCDebug(lcCatalogView) << "window" << device << "page area" << area;
    m_pageArea = area;
    Public::widthScreenReference = area.width();
    Public::heightScreenReference = area.height();
    layoutParts();
    if (!sameArea)
        relayoutPages();
}

void CatalogContentView::relayoutPages() { m_pageWindow->relayout(); }

// ---------------------------------------------------------------- pages

void CatalogContentView::playCurrentCatalog()
{
    m_groupClicked = false;
    m_horizontalScrollingEnabled = m_catalog && m_catalog->notScroll() ? HORIZONTAL_OFF : HORIZONTAL_ON;
    if (m_listaScroller)
        m_listaScroller->setHorizontalScrolling(m_horizontalScrollingEnabled == HORIZONTAL_ON);
    if (ViewNavigator *nav = navigator())
        nav->setActionBarVisible(false, false);
    if (m_listaScroller && !m_waitingLayout) {
        // The flag keeps a repeated call from connecting twice while a layout is awaited. The
        // connection precedes inicializarPaginas(), so a layout completed during the page creation
        // is heard.
        m_waitingLayout = true;
        connect(m_listaScroller, &CatalogPager::layoutCompleted, this, &CatalogContentView::onScrollerUpdateComplete,
                Qt::SingleShotConnection);
    }
    inicializarPaginas();
}

void CatalogContentView::onScrollerUpdateComplete()
{
    m_waitingLayout = false;
    // Set at the first layout only; while it is empty, followWindow() ignores resizes.
    if (m_followedSize.isEmpty())
        m_followedSize = size();
    if (BuildingCatalogPopUp *popup = Public::buildingCatalogPopUp.data())
        popup->close();
    Public::buildingCatalogPopUp.clear();
    // Deferred to the event loop, so the fade starts after the pager's signal has returned.
    QTimer::singleShot(0, this, [this] { fadeView(true, {}); });
}

void CatalogContentView::inicializarPaginas()
{
    if (!m_listaScroller)
        return;
    m_grupoBarra->setPages(m_catalog ? m_catalog->pagesArr() : QList<Page *>());
    m_pageWindow->createSlots();
    holdPicturesNearTheView(m_catalog);
    selectIndex(0);
    // Unique, because playing the catalog again on the same pager would otherwise report each
    // position twice.
    connect(m_listaScroller, &CatalogPager::positionChanged, this, &CatalogContentView::scrollerPositionChange,
            Qt::UniqueConnection);
    if (!arrayElementos().isEmpty())
        procesarCambioPagina(2);
    // The row lies above the page items, so their bubbling events are heard here once for all
    // pages. stopAndCloseCurrentCatalog() removes the same five types; a type added here must be
    // added there too.
    PageComponent *row = m_listaScroller->row();
    EventListeners::listen(row, GoToButton::GO_TO_PAGE, this, [this](BubblingEvent &e) { onGoToButtonClick(e); });
    EventListeners::listen(row, GroupButtonContainer::GROUP_CONTAINER_CLICKED, this,
                           [this](BubblingEvent &) { onGroupContainerClicked(); });
    EventListeners::listen(row, Constants::SLIDER__TOUCH_BEGIN, this,
                           [this](BubblingEvent &) { onSliderTouchBegin(); });
    EventListeners::listen(row, Constants::SLIDER__TOUCH_END, this, [this](BubblingEvent &) { onSliderTouchEnd(); });
    EventListeners::listen(row, PageRendererGroup::ZOOM_EFFECT_END, this,
                           [this](BubblingEvent &) { onZoomEffectEnd(); });
}

// Arrives between the pager's pressStarted and pressed signals and tells
// listaScroller_mouseDownHandler() that a group overlay took the press, so the overlays stay open.
void CatalogContentView::onGroupContainerClicked() { m_groupClicked = true; }

// A slider needs the horizontal drag for itself, so pages cannot be swiped until its touch ends.
void CatalogContentView::onSliderTouchBegin() { setPaging(false); }

void CatalogContentView::onSliderTouchEnd() { restorePaging(); }

void CatalogContentView::onZoomEffectEnd()
{
    PageRendererGroup *slot = slotAt(nroPaginaActual());
    // Swiping returns only when the zoom has ended in the out state; a page still zoomed in keeps
    // it off, as the double tap left it.
    if (slot && slot->zoomState() == Constants::ZOOM_STATE_OUT)
        restorePaging();
}

bool CatalogContentView::isSettling() const
{
    // The blocker's own input attribute is the record of a settling turn; there is no second flag
    // that could disagree with it.
    return m_scrollBlocker && !m_scrollBlocker->testAttribute(Qt::WA_TransparentForMouseEvents);
}

void CatalogContentView::scrollerPositionChange(double position)
{
    // The HTML resources are closed before the current page is worked out from the new position,
    // while the visible page is still the one they belong to.
    if (position >= 50)
        if (PageRendererGroup *visible = slotAt(nroPaginaVisible()))
            visible->closeHTMLGroupResources();
    calcularPaginaActual(position);
}

void CatalogContentView::selectIndex(int index) { m_grupoBarra->selectIndex(index); }

void CatalogContentView::changeOnScrollBar(bool started)
{
    if (started) {
        // the swipe has taken the press from the page item under it: the
        // long press ends as on a release
        m_longPress->scrollStarted();
        return;
    }
    // At rest, the distance between the cached centre page and the current one is processed:
    // centre 3 and current 5 give 2, and a swipe that fell back to the centre page gives 0.
    procesarCambioPagina(std::abs(nroPaginaCentralCache() - nroPaginaActual()));
}

void CatalogContentView::showScrollBlocker() { m_scrollBlocker->setAttribute(Qt::WA_TransparentForMouseEvents, false); }

void CatalogContentView::hideScrollBlocker() { m_scrollBlocker->setAttribute(Qt::WA_TransparentForMouseEvents); }

namespace {

// Appends the page's own picture first and then its IMAGE resources; a null page or resource is
// passed over.
void addPicturesOf(const Page *page, QStringList *sources)
{
    if (!page)
        return;
    *sources << page->pathContent();
    for (const Resource *r : page->resourcesArr())
        if (r && r->type() == QLatin1String("IMAGE"))
            *sources << r->pathContent();
}

} // namespace

// Hands over the sources of the whole catalog, not only those beside the current page; a null
// catalog hands over an empty list.
void CatalogContentView::holdPicturesNearTheView(const Catalog *catalog)
{
    QStringList sources;
    if (catalog)
        for (const Page *page : catalog->pagesArr())
            addPicturesOf(page, &sources);
    GraphicsBitmap::holdWhileWanted(sources);
}

void CatalogContentView::decodePicturesAhead(const Catalog *catalog, int pageIndex)
{
    // the page and the two a turn or a drag shows next
    const QList<Page *> pages = catalog ? catalog->pagesArr() : QList<Page *>();
    QStringList sources;
    // The range is clipped at both ends: of 10 pages, index 0 gives 0 and 1, index 9 gives 8 and
    // 9. With no pages the upper bound is -1 and the loop does not run.
    for (int i = std::max(0, pageIndex - 1); i <= std::min(int(pages.size()) - 1, pageIndex + 1); ++i)
        addPicturesOf(pages.at(i), &sources);
    GraphicsBitmap::decodeAhead(sources);
}

void CatalogContentView::onGoToButtonClick(BubblingEvent &event)
{
    auto *button = qobject_cast<GoToButton *>(event.target());
    if (!button || !button->resource || !m_catalog)
        return;
    // Accepted before the search, so a target that matches no page still ends the event here,
    // without a jump.
    event.accept();
    // For this button the field url_mail carries the idContent of the target page.
    const QString target = button->resource->url_mail();
    const QList<Page *> pages = m_catalog->pagesArr();
    for (int i = 0; i < pages.size(); ++i) {
        if (pages.at(i) && pages.at(i)->idContent() == target) {
            if (barShowing())
                hideBarra();
            jumpToIndex(i);
            return;
        }
    }
}

// Keeps the view's own state and the pager's in step; the state is stored even when the pager is
// gone.
void CatalogContentView::setPaging(bool on)
{
    m_horizontalScrollingEnabled = on ? HORIZONTAL_ON : HORIZONTAL_OFF;
    if (m_listaScroller)
        m_listaScroller->setHorizontalScrolling(on);
}

// Ends a temporary lock. Use this rather than setPaging(true), which would also free a catalog
// that forbids scrolling.
void CatalogContentView::restorePaging() { setPaging(!(m_catalog && m_catalog->notScroll())); }

void CatalogContentView::listenPager()
{
    connect(m_listaScroller, &CatalogPager::userScrollStarted, this, [this] { changeOnScrollBar(true); });
    connect(m_listaScroller, &CatalogPager::cameToRest, this, [this] { changeOnScrollBar(false); });
    // a press begins with no group overlay heard from; the page items then
    // have it, the overlays among them saying so, before the pager's rule runs
    connect(m_listaScroller, &CatalogPager::pressStarted, this, [this] { m_groupClicked = false; });
    connect(m_listaScroller, &CatalogPager::pressed, this, &CatalogContentView::listaScroller_mouseDownHandler);
    connect(m_listaScroller, &CatalogPager::doubleTapped, this, &CatalogContentView::listaGrupo_doubleClickHandler);
}

void CatalogContentView::listaScroller_mouseDownHandler()
{
    if (barShowing())
        hideBarra();
    // A press that no overlay claimed closes the resources that close on a press outside them; a
    // slot not built yet is left alone.
    if (!m_groupClicked)
        if (PageRendererGroup *visible = slotAt(nroPaginaVisible()); visible && isSlotBuilt(nroPaginaVisible()))
            visible->removeAllCloseOutsideGroupResources();
    m_groupClicked = false;
}

void CatalogContentView::listaGrupo_doubleClickHandler(const QPointF &scenePos)
{
    if (!Public::zoomEnabled)
        return;
    PageRendererGroup *slot = slotAt(nroPaginaActual());
    if (!slot || !isSlotBuilt(nroPaginaActual()))
        return;
    // Swiping is locked before the page grows, so a drag cannot turn it meanwhile;
    // onZoomEffectEnd() frees it again after zooming out.
    if (slot->zoomState() == Constants::ZOOM_STATE_OUT)
        setPaging(false);
    const QPointF p = slot->mapFromScene(scenePos);
    slot->changeZoomStateToPoint(p.x(), p.y());
}

// ---------------------------------------------------------------- keys

bool CatalogContentView::pageKeyPressed(QWidget *receiver, QKeyEvent *event)
{
    // keys typed in this window, not into a popup over it, nor into the index
    // list while it shows
    if (!isActive() || m_leaving || !m_listaScroller || receiver->window() != window()
        || PopUpLayer::hasModalPopUp(this))
        return false;
    // A popup can live inside this same window and so pass the window test above; the walk up the
    // parents finds it.
    for (QWidget *w = receiver; w; w = w->parentWidget())
        if (qobject_cast<PopUpContainer *>(w) || qobject_cast<PopUpLayer *>(w))
            return false;
    // The keypad flag is let through so that arrows and Enter on the keypad work; with any other
    // modifier the key goes on to its receiver.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    if (barShowing()) {
        // the open index bar closes before the catalog is left
        if (event->key() == Qt::Key_Escape) {
            // A bar already fading out still consumes the key; otherwise a second Escape during
            // the fade would go on and could leave the catalog.
            if (!m_grupoBarra->isFadingOut())
                hideBarra();
            return true;
        }
        // Enter in the page index goes to the page picked with the arrows
        QListView *list = listIndex();
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
            && (receiver == list || list->isAncestorOf(receiver))) {
            if (!m_grupoBarra->isFadingOut())
                listIndex_clickHandler();
            return true;
        }
        // Other keys inside the bar, such as the arrows in its list, stay with it. Keys typed
        // elsewhere turn pages even while the bar shows.
        if (m_grupoBarra->isAncestorOf(receiver))
            return false;
    }
    // The number of pages is also the number of the last page.
    const int last = int(arrayElementos().size());
    // True consumes the key, false lets it go on. A page key pressed while a turn settles is
    // consumed without effect, so turns do not pile up.
    switch (event->key()) {
    case Qt::Key_Escape:
        // an open group overlay closes before the catalog is left
        return closeTopmostGroupOverlay();
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        if (!isSettling())
            m_listaScroller->turnPages(-1);
        return true;
    case Qt::Key_Right:
    case Qt::Key_PageDown:
        if (!isSettling())
            m_listaScroller->turnPages(1);
        return true;
    case Qt::Key_Home:
    case Qt::Key_End: {
        const int target = event->key() == Qt::Key_Home ? 1 : last;
        // A jump obeys the same lock as a swipe, so Home and End do nothing while zoomed in or in
        // a catalog that forbids scrolling. With 12 pages, End has target 12 and jumps to index
        // 11.
        if (!isSettling() && m_listaScroller->horizontalScrolling() && !m_listaScroller->isUserScrolling()
            && target != nroPaginaActual())
            jumpToIndex(target - 1);
        return true;
    }
    default:
        return false;
    }
}

bool CatalogContentView::closeTopmostGroupOverlay()
{
    PageRendererGroup *visible = slotAt(nroPaginaVisible());
    if (!visible || !isSlotBuilt(nroPaginaVisible()) || !visible->scene())
        return false;
    // front to back: the first overlay of the visible page that is not closing already
    const QList<QGraphicsItem *> items = visible->scene()->items(Qt::DescendingOrder);
    // An overlay is closed through its button, so the buttons of the visible page are gathered
    // first; items of neighbouring pages in the same scene are left out.
    QList<GroupButton *> buttons;
    for (QGraphicsItem *item : items)
        if (auto *button = qobject_cast<GroupButton *>(item->toGraphicsObject()); button && visible->isAncestorOf(item))
            buttons << button;
    for (QGraphicsItem *item : items) {
        auto *overlay = qobject_cast<GroupButtonContainer *>(item->toGraphicsObject());
        if (!overlay || !overlay->isVisible() || !visible->isAncestorOf(item))
            continue;
        // Only a button that both owns and currently displays this overlay may close it. An
        // overlay without one, or already closing, is passed over for the next one behind it; each
        // key press closes one at most.
        for (GroupButton *button : std::as_const(buttons)) {
            if (button->groupContainer() != overlay || !button->resource || button->resource->displayObject() != overlay
                || button->animandoSalida())
                continue;
            // one still opening takes the key too; its button lets it open first
            button->remove();
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- index bar

double CatalogContentView::barSectorLine() const
{
    const QWidget *top = this->window();
    const int y = m_scrollerContainer->mapTo(top, QPoint(0, 0)).y();
    // The strip that calls up the bar starts 30 above the lower edge of the page area, in window
    // coordinates: height 768 and offset 20 give 758.
    return Public::heightScreenReference.get() + y - 30;
}

void CatalogContentView::bandPress(const QPoint &windowPos)
{
    if (windowPos.y() > barSectorLine()) {
        m_downInBarSector = true;
        // Swiping is off for the length of this drag, so that pulling up the bar does not also
        // turn the page.
        setPaging(false);
    }
}

void CatalogContentView::bandRelease(const QPoint &windowPos)
{
    if (!m_downInBarSector)
        return;
    m_downInBarSector = false;
    restorePaging();
    // The release must lie above the line, so a tap within the strip shows nothing: with the line
    // at 758, a press at 765 released at 700 opens the bar.
    if (windowPos.y() < barSectorLine() && !barShowing())
        showBarra();
}

void CatalogContentView::showBarra()
{
    if (PageRendererGroup *visible = slotAt(nroPaginaVisible()))
        visible->closeHTMLGroupResources();
    // the page in view, whatever the arrows left picked in the list last time
    selectIndex(nroPaginaActual() - 1);
    m_grupoBarra->fadeIn(barFadeDuration);
}

void CatalogContentView::hideBarra() { m_grupoBarra->fadeOut(barFadeDuration); }

void CatalogContentView::listIndex_clickHandler()
{
    // Nothing selected is -1, and the bar then stays open.
    if (m_grupoBarra->selectedIndex() >= 0)
        hideBarraAndGo();
}

void CatalogContentView::hideBarraAndGo()
{
    m_grupoBarra->fadeOut(barFadeDuration, [this] {
        // Read when the fade has ended, so the selection at that moment counts, and the jump
        // starts only after the bar is gone.
        const int selected = m_grupoBarra->selectedIndex();
        if (selected >= 0)
            jumpToIndex(selected);
    });
}

// ---------------------------------------------------------------- activation and leaving

void CatalogContentView::activate()
{
    qCDebug(lcCatalogView) << "Activating catalog view";
    // The flag keeps a repeated activation from opening a second record; deactivate() clears it by
    // closing.
    if (Configuracion::getSendStatistics() && !m_isOpenStatistics)
        notificarInicioEstadistico();
    // Takes back the policy that documentFullScreenRequest() sets to keep this view alive below
    // the document view.
    setDestructionPolicy(DestructionPolicy::Auto);
    if (!m_listeningStage) {
        m_listeningStage = true;
        // Installed on the application, the filter sees keys and presses before their receivers
        // do, whichever widget they go to; deactivate() removes it.
        qApp->installEventFilter(this);
    }
    if (!m_listeningDocument) {
        // Unlike the input filter, this listener stays through deactivation, so its flag is not
        // reset there.
        m_listeningDocument = true;
        EventListeners::listen(this, Constants::DOCUMENT_FULLSCREEN_REQUEST, this, [this](BubblingEvent &e) {
            e.accept();
            documentFullScreenRequest();
        });
    }
    Public::currentCataogContentView = this;
    // Long presses are heard only if neither the configuration nor the catalog forbids sharing.
    m_longPress->listenLongPress(!Configuracion::getNotShare() && !(m_catalog && m_catalog->notShare()));
    if (ViewNavigator *nav = navigator())
        nav->setActionBarVisible(false, false);
    // The first opening set the orientation in preinitializeHandler(); this is for coming back.
    // The flag is cleared only after this test, and from then on the aspect ratio is not locked
    // again.
    if (!m_firstOpen && isIos())
        setCatalogOrientation();
    m_firstOpen = false;
    setFocus(Qt::OtherFocusReason);
}

void CatalogContentView::deactivate()
{
    qCDebug(lcCatalogView) << "Deactivate catalog view handler";
    if (Public::currentCataogContentView == this)
        Public::currentCataogContentView = nullptr;
    if (m_listeningStage) {
        m_listeningStage = false;
        qApp->removeEventFilter(this);
    }
    // The release of a press in the strip may go unseen once the filter is gone; it must not count
    // at the next activation.
    m_downInBarSector = false;
    // a long press under way ends here: no chooser opens over the next view
    m_longPress->pressDelayer().stop();
    m_longPress->pressTimer().stop();
    m_longPress->listenLongPress(false);
    // If imgVolver_clickHandler() has closed the statistics already, the flag is down and nothing
    // is reported twice.
    if (Configuracion::getSendStatistics() && !arrayElementos().isEmpty() && m_isOpenStatistics) {
        notificarCierreEstadistico();
        sendStatistics();
    }
}

bool CatalogContentView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && pageKeyPressed(static_cast<QWidget *>(watched), static_cast<QKeyEvent *>(event)))
        return true;
    // Moves are taken from the native window only, since the filter also sees the same move
    // delivered to widgets.
    if (event->type() == QEvent::MouseMove && m_longPress->isListeningMoves() && window()
        && watched == window()->windowHandle())
        mainContainer_mouseMoveHandler();
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease) {
        // the stage's own report of the press, in window coordinates
        QWidget *top = window();
        if (top && watched == top->windowHandle()) {
            const QPoint pos = static_cast<QMouseEvent *>(event)->position().toPoint();
            if (event->type() == QEvent::MouseButtonPress)
                bandPress(pos);
            else
                bandRelease(pos);
        }
    }
    return NavigatorView::eventFilter(watched, event);
}

bool CatalogContentView::backKeyPressed()
{
    if (Public::tipoAcceso == Constants::STARTMODE_CATALOG) {
        // the application goes to the background; the catalog stays as it is
        NativeUtilsInterface().showHome();
        return true;
    }
    imgVolver_clickHandler();
    return true;
}

void CatalogContentView::imgVolver_clickHandler()
{
    if (m_leaving)
        return;
    // Set before anything else: it blocks a second click during the fade, page keys, and pages
    // being laid out for a window that changes while leaving.
    m_leaving = true;
    if (Configuracion::getSendStatistics()) {
        // Done before the fade, while the page slots exist; closing the record reads the visible
        // slot, which volverAlHome() tears down.
        notificarCierreEstadistico();
        sendStatistics();
    }
    if (PageRendererGroup *visible = slotAt(nroPaginaVisible()))
        visible->closeHTMLGroupResources();
    fadeView(false, [this] { volverAlHome(); });
}

void CatalogContentView::fadeView(bool in, std::function<void()> done)
{
    // The old fade is stopped first, so that two animations do not drive the same opacity.
    if (m_viewFade)
        m_viewFade->stop();
    m_viewFade = fadeWidget(this, in, fadeDuration, std::move(done));
}

void CatalogContentView::volverAlHome()
{
    stopAndCloseCurrentCatalog();
    showHome();
}

void CatalogContentView::stopAndCloseCurrentCatalog(bool removeScroller)
{
    m_pageWindow->tearDown();
    GraphicsBitmap::decodeAhead({});
    GraphicsBitmap::holdWhileWanted({});
    m_horizontalScrollingEnabled = HORIZONTAL_OFF;
    if (m_listaScroller) {
        m_listaScroller->setHorizontalScrolling(false);
        // Cuts the pager off from this view before the slots go, the wait for a first layout
        // included, hence the flag reset below.
        disconnect(m_listaScroller, nullptr, this, nullptr);
        PageComponent *row = m_listaScroller->row();
        for (const QString &type :
             {GoToButton::GO_TO_PAGE, GroupButtonContainer::GROUP_CONTAINER_CLICKED, PageRendererGroup::ZOOM_EFFECT_END,
              Constants::SLIDER__TOUCH_BEGIN, Constants::SLIDER__TOUCH_END})
            EventListeners::unlisten(row, type, this);
    }
    m_waitingLayout = false;
    // The slots and the index entries go before clearPages() empties the catalog they show.
    m_pageWindow->discardSlots();
    m_grupoBarra->setPages({});
    if (Catalog *c = Public::catalogCurrent.get())
        c->clearPages();
    hideScrollBlocker();
    if (removeScroller && m_listaScroller) {
        m_listaScroller->hide();
        m_listaScroller->deleteLater();
        // The pointer is tested by setPaging(), layoutParts() and the key handling, which then do
        // without the pager.
        m_listaScroller = nullptr;
    }
}

void CatalogContentView::showHome()
{
    platform::Stage *stage = platform::Stage::instance();
    if ((isAndroid() || isIos()) && stage)
        stage->setOrientationLock(platform::Stage::ORIENTATION_ANY);
    if (isDesktop()) {
        // Disconnected and stopped before the window is restored, so that its change of size or
        // state does not come back into this view.
        disconnect(m_fullScreenConnection);
        m_fullScreenConnection = {};
        m_followTimer.stop();
        // the window as it was before the catalog opened
        DesktopUtils::restoreWindow();
    }
    if (Catalog *c = Public::catalogCurrent.get())
        if (Page *p = c->pageCurrent())
            p->reset();
    // The pop may lead to this view's destruction; after it only the local stage pointer is used,
    // no member.
    if (ViewNavigator *nav = navigator())
        nav->popView(ViewNavigator::Transition::SlideRight);
    if (stage)
        stage->reclaimMemory(platform::Stage::RECLAIM_FULL);
}

// Leaving full screen also leaves the catalog; entering it changes nothing here.
void CatalogContentView::onFullScreen(bool fullScreen)
{
    if (fullScreen || !isActive() || m_leaving)
        return;
    // The pager disappears at once and does not take part in the fade.
    if (m_listaScroller)
        m_listaScroller->hide();
    imgVolver_clickHandler();
}

void CatalogContentView::documentFullScreenRequest()
{
    ViewNavigator *nav = navigator();
    if (!nav || !ViewNavigator::isRegistered(DOCUMENT_VIEW))
        return;
    // This view must outlive the document view pushed over it; activate() restores the usual
    // policy on return.
    setDestructionPolicy(DestructionPolicy::Never);
    const int before = nav->transitionDuration();
    // The duration is changed for this push alone. A duration of 0 means no animation and is left
    // so.
    if (before > 0)
        nav->setTransitionDuration(300);
    nav->pushView(DOCUMENT_VIEW, ViewNavigator::Transition::SlideUp);
    if (before > 0)
        nav->setTransitionDuration(before);
}

// ---------------------------------------------------------------- statistics

StatisticsRecord CatalogContentView::catalogRecord() const { return StatisticsRecord::forCatalog(m_catalog); }

void CatalogContentView::notificarInicioEstadistico()
{
    // Catalog first, then its page; closing goes the other way round, so a page record lies within
    // its catalog's. A page not built yet opens no record here.
    m_isOpenStatistics = true;
    StatisticsHelper::openCatalog(catalogRecord());
    if (isSlotBuilt(nroPaginaActual()))
        slotAt(nroPaginaActual())->statisticsOpenPage();
}

void CatalogContentView::notificarCierreEstadistico()
{
    m_isOpenStatistics = false;
    if (isSlotBuilt(nroPaginaVisible()))
        slotAt(nroPaginaVisible())->statisticsClosePage();
    StatisticsHelper::closeCatalog(catalogRecord());
    // The collected events are processed only after page and catalog are both closed, so that the
    // pass includes the closing ones.
    StatisticsHelper::procesarEventos();
}

// Ends the running record and opens a new one at once, so what was read so far can be sent while
// the catalog stays open.
void CatalogContentView::closeAndOpenStatistics()
{
    notificarCierreEstadistico();
    notificarInicioEstadistico();
}

void CatalogContentView::sendStatistics() { StatisticsHelper::openSendFiles(int(Public::filesPerIteration)); }

void CatalogContentView::stopWaitingForLayout()
{
    // Only the wait for the layout is cut, the pager's other signals stay connected; with the flag
    // down, playCurrentCatalog() can wait again.
    if (m_waitingLayout && m_listaScroller) {
        m_waitingLayout = false;
        disconnect(m_listaScroller, &CatalogPager::layoutCompleted, this,
                   &CatalogContentView::onScrollerUpdateComplete);
    }
}

// Goes down to the first view directly, without the fade and the page teardown that
// imgVolver_clickHandler() goes through.
void CatalogContentView::irAHome()
{
    if (ViewNavigator *nav = navigator())
        nav->popToFirstView(ViewNavigator::Transition::SlideRight);
}
