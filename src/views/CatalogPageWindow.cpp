/*
 * Keeps a row with one slot for each page but holds built content only around the current one. A
 * page change enters through procesarCambioPagina(), which for a larger move builds the current
 * page, tears down what lies outside the window and builds the rest one slot at a time, waiting
 * for each slot's report. It ends in an announcement posted to the event loop. m_generation rises
 * with each page change or cancel, so calls posted for older work drop out. Page numbers count
 * from 1, with 0 for none, while slot indexes count from 0.
 */
#include "views/CatalogPageWindow.h"

#include "com/Catalog.h"
#include "com/Constants.h"
#include "com/Page.h"
#include "com/PageRendererGroup.h"
#include "com/Public.h"
#include "com/config/Configuracion.h"
#include "com/core/BubblingEvent.h"
#include "components/ImageCoverGroup.h"
#include "components/PageComponent.h"
#include "platform/Stage.h"
#include "views/CatalogContentView.h"

#include <QGraphicsScene>
#include <QLoggingCategory>
#include <QTimer>
#include <cmath>

Q_DECLARE_LOGGING_CATEGORY(lcCatalogView)

namespace {
bool isAndroid() { return Public::DEVICE_OS.get() == Public::OS_ANDROID.get(); }
} // namespace

// The state of one rebuild between calls. from and to are inclusive slot indexes, next is where
// the build loop resumes, and generation ties posted calls to this rebuild.
struct CatalogPageWindow::Rebuild {
    quint64 generation;
    int centre, from, to;
    enum Phase { Centre, Teardown, Build } phase = Centre;
    int next = 0;
    // the slot whose "grupoMultimediaUpdateComplete" the rebuild waits for
    PageRendererGroup *waitingFor = nullptr;
};

CatalogPageWindow::CatalogPageWindow(CatalogContentView &view) : QObject(&view), m_view(view) {}

CatalogPageWindow::~CatalogPageWindow() = default;

void CatalogPageWindow::createSlots()
{
    CatalogPager *pager = m_view.m_listaScroller;
    if (!pager)
        return;
    const QSizeF area = m_view.m_pageArea;
    // Remembered so that the first position check does not mistake the starting width for a
    // resize.
    m_listaScrollerWidth = area.width();
    const QList<Page *> pages = m_view.m_catalog ? m_view.m_catalog->pagesArr() : QList<Page *>();
    PageComponent *row = pager->row();
    for (int i = 0; i < pages.size(); ++i) {
        Page *page = pages.at(i);
        auto *slot = new PageRendererGroup;
        slot->numeroPagina = page ? page->numeroPagina() : i + 1;
        slot->setSize(area.width(), area.height());
        // Slots stand edge to edge: with a width of 800 the third one starts at 1600.
        slot->setPos(i * area.width(), 0);
        slot->setParentItem(row);
        EventListeners::listen(slot, PageRendererGroup::GRUPO_MULTIMEDIA_UPDATE_COMPLETE, this,
                               [this, slot](BubblingEvent &) { slotBuilt(slot); });
        m_arrayElementos << slot;
    }
    pager->setPageGeometry(area.width(), area.height(), int(pages.size()));
    m_nroPaginaActual = pages.isEmpty() ? 0 : 1;
}

void CatalogPageWindow::cancel()
{
    // Calls already posted cannot be taken back; they compare this number and return.
    ++m_generation;
    m_rebuild.reset();
    m_announcementPending = false;
}

void CatalogPageWindow::tearDown()
{
    // First, so that no pending step builds pages again while they are being removed.
    cancel();
    for (PageRendererGroup *slot : std::as_const(m_arrayElementos))
        if (slot->estado() == Constants::PAGESTATE_INITIALIZED)
            slot->removeAllResourcesAndCovers();
}

void CatalogPageWindow::discardSlots()
{
    for (PageRendererGroup *slot : std::as_const(m_arrayElementos)) {
        // The slot lives on until the event loop deletes it, so its reports are cut off now.
        EventListeners::unlisten(slot, PageRendererGroup::GRUPO_MULTIMEDIA_UPDATE_COMPLETE, this);
        // Leaving the row makes the slot a top-level item of the scene, from which it is then
        // removed.
        slot->setParentItem(nullptr);
        if (QGraphicsScene *scene = slot->scene())
            scene->removeItem(slot);
        slot->deleteLater();
    }
    m_arrayElementos.clear();
}

void CatalogPageWindow::relayout()
{
    CatalogPager *pager = m_view.m_listaScroller;
    if (!pager || m_arrayElementos.isEmpty())
        return;
    // what lies over the page in window coordinates goes first
    if (PageRendererGroup *visible = slotAt(m_nroPaginaVisible))
        visible->closeHTMLGroupResources();
    // every built page is built again at the new scale
    tearDown();
    const double w = m_view.m_pageArea.width(), h = m_view.m_pageArea.height();
    for (int i = 0; i < m_arrayElementos.size(); ++i) {
        m_arrayElementos.at(i)->setSize(w, h);
        m_arrayElementos.at(i)->setPos(i * w, 0);
    }
    pager->setPageGeometry(w, h, int(m_arrayElementos.size()));
    // the new page width moves the scroll position to the current page
    calcularPaginaActual(pager->scrollPosition());
    // The page number stays the same, so this flag is what makes the next announcement treat the
    // page as changed.
    m_rebuiltInPlace = true;
    // Any value above 1 asks for the full rebuild; 2 is the smallest.
    procesarCambioPagina(2);
}

PageRendererGroup *CatalogPageWindow::slotAt(int pageNumber) const
{
    // Page 0, meaning no page, and numbers past the end give null, which callers check for.
    if (pageNumber < 1 || pageNumber > m_arrayElementos.size())
        return nullptr;
    return m_arrayElementos.at(pageNumber - 1);
}

bool CatalogPageWindow::isSlotBuilt(int pageNumber) const
{
    const PageRendererGroup *slot = slotAt(pageNumber);
    return slot && slot->estado() == Constants::PAGESTATE_INITIALIZED;
}

void CatalogPageWindow::calcularPaginaActual(double position)
{
    CatalogPager *pager = m_view.m_listaScroller;
    if (!pager)
        return;
    const double width = pager->pageWidth();
    if (!(width > 0))
        return;
    // Differences under one pixel count as the same width.
    if (std::abs(width - m_listaScrollerWidth) >= 1) {
        // a new viewport width keeps the current page in view
        m_listaScrollerWidth = width;
        pager->setScrollPosition(width * (m_nroPaginaActual - 1));
        return;
    }
    // At width 800 a position of 1700 gives floor(2.125) + 1, page 3. A negative position, pulled
    // past the start, gives page 1.
    const int n = int(std::max(0.0, std::floor(position / width))) + 1;
    if (n != m_nroPaginaActual) {
        qCDebug(lcCatalogView) << "Pagina " << n;
        qCDebug(lcCatalogView) << "Lista scroller width: " << width << " Current Value: " << position;
        m_nroPaginaActual = n;
        m_view.selectIndex(n - 1);
    }
}

// The window is cut off at both ends: with a cache of 2 and 10 slots, index 0 gives 0 to 2 and
// index 9 gives 7 to 9. With no slots, to is -1 and loops over it do not run.
void CatalogPageWindow::pageWindow(int centreIndex, int &from, int &to) const
{
    const int cache = int(Public::cacheSize);
    from = std::max(0, centreIndex - cache);
    to = std::min(int(m_arrayElementos.size()) - 1, centreIndex + cache);
}

void CatalogPageWindow::procesarCambioPagina(int cantidadScroll)
{
    if (m_arrayElementos.isEmpty())
        return;
    platform::Stage *stage = platform::Stage::instance();
    if (isAndroid() && stage)
        stage->setQuality(platform::Stage::QUALITY_LOW);
    // Stays up until notificarPaginVisible() hides it, once the page has been announced.
    m_view.showScrollBlocker();
    // Reported before the teardown, while the page being left is still built.
    if (Configuracion::getSendStatistics() && m_nroPaginaAnterior && m_nroPaginaActual
        && m_nroPaginaAnterior != m_nroPaginaActual && isSlotBuilt(m_nroPaginaAnterior))
        slotAt(m_nroPaginaAnterior)->statisticsClosePage();

    CatalogContentView::decodePicturesAhead(m_view.m_catalog, m_nroPaginaActual - 1);
    // a newer settle supersedes any rebuild or announcement still under way
    ++m_generation;
    m_rebuild.reset();
    // A move of at most one only announces the page; the built window stays as it is.
    if (cantidadScroll <= 1) {
        m_nroPaginaVisible = m_nroPaginaActual;
        scheduleAnnouncement();
        return;
    }
    m_rebuild = std::make_unique<Rebuild>();
    Rebuild *r = m_rebuild.get();
    r->generation = m_generation;
    // calcularPaginaActual() sets no upper limit on the page number, so the index is clamped
    // before it is used on the list.
    r->centre = std::clamp(m_nroPaginaActual - 1, 0, int(m_arrayElementos.size()) - 1);
    pageWindow(r->centre, r->from, r->to);
    PageRendererGroup *centre = m_arrayElementos.at(r->centre);
    if (centre->estado() != Constants::PAGESTATE_INITIALIZED) {
        // Set before the build starts, because the slot may report during that call and
        // slotBuilt() ignores slots nobody waits for.
        r->waitingFor = centre;
        centre->initiaizePage(m_view.m_catalog ? m_view.m_catalog->pagesArr().value(r->centre) : nullptr);
        return;
    }
    // The current page is already built, so the first phase is skipped.
    r->phase = Rebuild::Teardown;
    advanceRebuild();
}

void CatalogPageWindow::slotBuilt(PageRendererGroup *slot)
{
    // Drops reports that belong to a superseded rebuild or to no rebuild.
    if (!m_rebuild || m_rebuild->waitingFor != slot)
        return;
    m_rebuild->waitingFor = nullptr;
    if (m_rebuild->phase == Rebuild::Centre) {
        m_rebuild->phase = Rebuild::Teardown;
        m_rebuild->next = 0;
    }
    // go on from a fresh call, not from inside the slot's report
    const quint64 generation = m_rebuild->generation;
    // By the time the posted call runs, another page change may have replaced the rebuild; the
    // number tells them apart.
    QTimer::singleShot(0, this, [this, generation] {
        if (m_rebuild && m_rebuild->generation == generation)
            advanceRebuild();
    });
}

void CatalogPageWindow::advanceRebuild()
{
    Rebuild *r = m_rebuild.get();
    if (!r)
        return;
    // Copied because a listener called during the teardown may destroy the rebuild r points to.
    const quint64 generation = r->generation;
    if (r->phase == Rebuild::Teardown) {
        for (int i = 0; i < m_arrayElementos.size(); ++i) {
            PageRendererGroup *slot = m_arrayElementos.at(i);
            if ((i < r->from || i > r->to) && slot->estado() == Constants::PAGESTATE_INITIALIZED) {
                slot->removeAllResourcesAndCovers();
                if (m_rebuild.get() != r || m_generation != generation)
                    return; // a listener started something newer
            }
        }
        r->phase = Rebuild::Build;
        r->next = 0;
    }
    for (int i = r->next; i < m_arrayElementos.size(); ++i) {
        PageRendererGroup *slot = m_arrayElementos.at(i);
        if (i >= r->from && i <= r->to && slot->estado() != Constants::PAGESTATE_INITIALIZED) {
            // Builds one slot per call. For a window of 3 to 5 with 4 built, the first call builds
            // 3 and sets next to 4, the second passes 4 and builds 5, and the third finds nothing
            // left and finishes below.
            r->next = i + 1;
            r->waitingFor = slot;
            slot->initiaizePage(m_view.m_catalog ? m_view.m_catalog->pagesArr().value(i) : nullptr);
            return;
        }
    }
    m_nroPaginaVisible = m_nroPaginaActual;
    m_nroPaginaCentralCache = m_nroPaginaActual;
    m_rebuild.reset();
    scheduleAnnouncement();
}

void CatalogPageWindow::scheduleAnnouncement()
{
    m_announcementPending = true;
    const quint64 generation = m_generation;
    // Posted, so the announcement runs after the current call chain has ended; a cancel or newer
    // page change before then makes it return.
    QTimer::singleShot(0, this, [this, generation] {
        if (generation != m_generation || !m_announcementPending)
            return;
        m_announcementPending = false;
        m_view.notificarPaginVisible();
    });
}

void CatalogPageWindow::notificarPaginVisible()
{
    int from = 0, to = -1;
    pageWindow(m_nroPaginaActual - 1, from, to);
    // Neighbours stay built, so what runs on them has to be closed here.
    for (int i = from; i <= to; ++i)
        if (i != m_nroPaginaActual - 1 && isSlotBuilt(i + 1))
            m_arrayElementos.at(i)->closeGroupResourcesRepeatAnimation();
    // Must be worked out before m_nroPaginaAnterior is overwritten further down.
    const bool changed = m_nroPaginaActual != m_nroPaginaAnterior;
    // Reads and clears the flag together, so it counts for one announcement only.
    const bool rebuiltInPlace = std::exchange(m_rebuiltInPlace, false);
    PageRendererGroup *visible = slotAt(m_nroPaginaVisible);
    if (visible && isSlotBuilt(m_nroPaginaVisible))
        visible->notificarPaginaVisible(changed || rebuiltInPlace);
    if (Configuracion::getSendStatistics() && m_nroPaginaAnterior && m_nroPaginaActual && changed
        && isSlotBuilt(m_nroPaginaActual))
        slotAt(m_nroPaginaActual)->statisticsOpenPage();
    // From here the announced page is the one the next change leaves.
    m_nroPaginaAnterior = m_nroPaginaActual;
    if (m_view.m_catalog && visible)
        m_view.m_catalog->setPageCurrent(visible->page());
    m_view.hideScrollBlocker();
    platform::Stage *stage = platform::Stage::instance();
    if (isAndroid() && stage)
        stage->setQuality(Public::defaultAppQuality);
    if (stage)
        stage->reclaimMemory(platform::Stage::RECLAIM_IF_IMMINENT);
    emit m_view.pageAnnounced(m_nroPaginaVisible);
}

void CatalogPageWindow::jumpToIndex(int index)
{
    CatalogPager *pager = m_view.m_listaScroller;
    if (!pager || index < 0 || index >= m_arrayElementos.size())
        return;
    // With a reference width of 800 and an adjustment of 2, index 3 gives 2400 + 8 = 2408, which
    // lies in page 4 when pages are 800 wide.
    pager->setScrollPosition(index * Public::widthScreenReference.get() + (index + 1) * Public::indiceAjusteScroller);
    m_view.cambioPaginaForzado();
}

void CatalogPageWindow::cambioPaginaForzado()
{
    // Closed before the rebuild, while m_nroPaginaVisible still names the page being left.
    if (PageRendererGroup *visible = slotAt(m_nroPaginaVisible))
        visible->closeHTMLGroupResources();
    procesarCambioPagina(2);
}
