/*
 * Lays a resource's children out as pages of thumbnails and shows their full-size pictures in a
 * popup strip that comes to rest on one picture at a time. creationComplete sorts the children and
 * builds both sets from the same index, which is how a thumbnail finds its picture in the strip. A
 * tap goes from the page scroller through tappedAt and the thumbnail's click to openStrip, which
 * lends the row of pictures to a new popup. The row must be taken back with takeRow before that
 * popup is destroyed, or the popup's scroll area would delete the pictures with itself.
 */
#include "components/GalleryPresenterContainer.h"

#include "com/Constants.h"
#include "com/Public.h"
#include "com/Resource.h"
#include "com/core/BubblingEvent.h"
#include "components/BitmapImage.h"
#include "components/GalleryItemRenderer.h"
#include "components/GraphicsBitmap.h"
#include "components/HorizontalScroller.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcGalleryPresenterContainer, "components.GalleryPresenterContainer")

namespace {
constexpr double gap = 1; // between the rows of a page and the thumbnails of a row

// the angle of one wheel notch, in eighths of a degree
constexpr int wheelNotch = 120;

int stripWidth() { return qRound(Public::galleryWidth.get()); }
int stripHeight() { return qRound(Public::galleryHeight.get()); }

// Turns a configured count into a whole number from 1 to 1000: 2.9 gives 2, while 0, NaN and
// infinity give 1. The lower bound keeps the divisions by rows and columns defined, and the upper
// one keeps their product within int.
int wholeAtLeastOne(double v)
{
    if (!std::isfinite(v) || v < 1)
        return 1;
    return int(std::min(std::trunc(v), 1000.0));
}

// Puts NaN after the numbers and treats two NaN as equal. A plain < would break the strict weak
// ordering that std::stable_sort requires.
bool ordenLess(const Resource *a, const Resource *b)
{
    const double x = a->orden(), y = b->orden();
    if (std::isnan(x) || std::isnan(y))
        return !std::isnan(x) && std::isnan(y);
    return x < y;
}
} // namespace

GalleryStripPopUp::GalleryStripPopUp(QWidget *row, QWidget *parent)
    : PopUpContainer(parent), m_area(new QScrollArea(this))
{
    setObjectName(QStringLiteral("galleryStrip"));
    setStyle(QStringLiteral("backgroundColor"), QStringLiteral("#000000"));
    setStyle(QStringLiteral("backgroundAlpha"), QStringLiteral("1"));
    setFixedSize(stripWidth(), stripHeight());
    m_area->setGeometry(0, 0, stripWidth(), stripHeight());
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setWidgetResizable(false);
    // the keys are the strip's own: a focused scroll area would move it by a few pixels
    m_area->setFocusPolicy(Qt::NoFocus);
    m_area->setWidget(row);
    // takeRow hides the row explicitly, so without this call it would stay hidden when the strip
    // is opened a second time.
    row->show();
    // The last offset shows the last picture whole: five pictures 800 wide make a row of 4000 and
    // a range of 0 to 3200.
    m_area->horizontalScrollBar()->setRange(0, std::max(0, row->width() - stripWidth()));
    // a drag scrolls the strip; letting go snaps to a picture
    m_area->viewport()->installEventFilter(this);
    row->installEventFilter(this);
}

GalleryStripPopUp::~GalleryStripPopUp()
{
    // the pictures belong to the gallery
    takeRow();
}

int GalleryStripPopUp::horizontalScrollPosition() const { return m_area->horizontalScrollBar()->value(); }

void GalleryStripPopUp::setHorizontalScrollPosition(int position)
{
    // QScrollBar clamps a value to its range, so the range is brought up to date first; a stale
    // maximum would cut off the offset of a late picture.
    if (QWidget *row = m_area->widget())
        m_area->horizontalScrollBar()->setRange(0, std::max(0, row->width() - m_area->viewport()->width()));
    m_area->horizontalScrollBar()->setValue(position);
}

int GalleryStripPopUp::pictureWidth() const { return std::max(1, m_area->viewport()->width()); }

int GalleryStripPopUp::pictureCount() const
{
    const QWidget *row = m_area->widget();
    // Rounds up, so a partly filled last width still counts: 2400 over 800 is 3, and 2500 is 4.
    return row ? std::max(1, (row->width() + pictureWidth() - 1) / pictureWidth()) : 1;
}

int GalleryStripPopUp::currentPicture() const
{
    // While a snap is running its target counts as the current picture, so a second press of Right
    // during the move from 0 to 1 leads to 2. At rest the nearest picture counts: 1300 over 800 is
    // 1.6, which gives 2.
    if (m_snap && m_snap->state() == QAbstractAnimation::Running)
        return m_snap->endValue().toInt() / pictureWidth();
    return int(std::lround(double(m_area->horizontalScrollBar()->value()) / pictureWidth()));
}

void GalleryStripPopUp::snapTo(int index)
{
    QScrollBar *bar = m_area->horizontalScrollBar();
    // The inner clamp lets callers pass one step too far, such as -1 from the first picture, and
    // stay at the end; the outer one keeps the target within what the bar can reach, so the
    // comparison below can succeed.
    const int target = std::clamp(std::clamp(index, 0, pictureCount() - 1) * pictureWidth(), 0, bar->maximum());
    if (m_snap)
        m_snap->stop();
    if (target == bar->value())
        return;
    // One animation is created on first use and then reused; the popup is its parent and deletes
    // it.
    if (!m_snap) {
        m_snap = new QPropertyAnimation(bar, "value", this);
        m_snap->setDuration(200);
        m_snap->setEasingCurve(QEasingCurve::OutCubic);
    }
    m_snap->setStartValue(bar->value());
    m_snap->setEndValue(target);
    m_snap->start();
}

void GalleryStripPopUp::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        event->accept();
        emit closeRequested();
        return;
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        snapTo(currentPicture() - 1);
        break;
    case Qt::Key_Right:
    case Qt::Key_PageDown:
        snapTo(currentPicture() + 1);
        break;
    case Qt::Key_Home:
        snapTo(0);
        break;
    case Qt::Key_End:
        snapTo(pictureCount() - 1);
        break;
    // Other keys go to the base class unaccepted, so its own handling still applies.
    default:
        PopUpContainer::keyPressEvent(event);
        return;
    }
    event->accept();
}

bool GalleryStripPopUp::eventFilter(QObject *watched, QEvent *event)
{
    // the wheel reaches the row of pictures and goes no further
    const bool wheelOnRow = event->type() == QEvent::Wheel && watched == m_area->widget();
    if (watched != m_area->viewport() && !wheelOnRow)
        return PopUpContainer::eventFilter(watched, event);
    QScrollBar *bar = m_area->horizontalScrollBar();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *e = static_cast<QMouseEvent *>(event);
        if (e->button() != Qt::LeftButton)
            break;
        // A snap still running would go on moving the bar against the drag, and the value stored
        // below would be out of date at once.
        if (m_snap)
            m_snap->stop();
        m_pressed = true;
        m_pressX = e->position().toPoint().x();
        m_pressValue = bar->value();
        m_speed.press(e->timestamp(), m_pressX);
        return true;
    }
    case QEvent::MouseMove:
        if (m_pressed) {
            auto *e = static_cast<QMouseEvent *>(event);
            const int x = e->position().toPoint().x();
            m_speed.move(e->timestamp(), x);
            // The position is worked out from the press and not from the previous move, so
            // overshooting an end adds no drift. Dragging from x 500 to 300 raises the value by
            // 200. Both x values are in viewport coordinates, which do not move with the row.
            bar->setValue(m_pressValue - (x - m_pressX));
            return true;
        }
        break;
    case QEvent::MouseButtonRelease: {
        if (!m_pressed)
            break;
        m_pressed = false;
        auto *e = static_cast<QMouseEvent *>(event);
        const double speed = m_speed.release(e->timestamp(), e->position().toPoint().x());
        const int moved = e->position().toPoint().x() - m_pressX;
        // Speed and distance must both reach their limits, so a quick twitch in place or a long
        // slow drag settles on the nearest picture instead.
        if (std::abs(speed) >= HorizontalScroller::flickSpeed && std::abs(moved) >= HorizontalScroller::dragThreshold) {
            // a flick to the left brings the next picture, from the one the press began on
            const int from = int(std::lround(double(m_pressValue) / pictureWidth()));
            // Counting from the press keeps a long flick to one step: pressed at 800 and let go at
            // 1300 with pictures 800 wide, it goes to picture 2, whereas the nearest picture plus
            // one would be 3.
            snapTo(from + (speed < 0 ? 1 : -1));
        } else {
            snapTo(currentPicture());
        }
        return true;
    }
    case QEvent::Wheel: {
        // a notch a picture; turned away from the user (or to the left): the one before
        const QPoint d = static_cast<QWheelEvent *>(event)->angleDelta();
        // The stronger axis is added up across events, so devices that send small steps work too:
        // three events of 50 make 150, which is one notch with 30 left for the next event.
        m_wheelDelta += std::abs(d.x()) > std::abs(d.y()) ? d.x() : d.y();
        const int notches = m_wheelDelta / wheelNotch;
        m_wheelDelta -= notches * wheelNotch;
        if (notches != 0)
            snapTo(currentPicture() - notches);
        // The event is consumed even before a full notch is reached, or the scroll area would also
        // scroll by its own step.
        return true;
    }
    default:
        break;
    }
    return PopUpContainer::eventFilter(watched, event);
}

// Ends the loan of the row: it comes back hidden and without a parent, and the caller has to keep
// or delete it. Once the area is empty it returns null, so the destructor's call does nothing
// after an earlier one.
QWidget *GalleryStripPopUp::takeRow()
{
    if (m_snap)
        m_snap->stop();
    QWidget *row = m_area->takeWidget();
    if (row) {
        row->removeEventFilter(this);
        row->hide();
        row->setParent(nullptr);
    }
    return row;
}

GalleryPresenterContainer::GalleryPresenterContainer(QGraphicsItem *parent)
    : PageComponent(parent), m_listaScroller(new HorizontalScroller(this))
{
    setFlag(QGraphicsItem::ItemHasNoContents);
    setAcceptedMouseButtons(Qt::NoButton);
    connect(m_listaScroller, &HorizontalScroller::tapped, this, &GalleryPresenterContainer::tappedAt);
    // while its pages are dragged, the pages around it hold still
    connect(m_listaScroller, &HorizontalScroller::pressed, this, &GalleryPresenterContainer::pagesPressed);
    connect(m_listaScroller, &HorizontalScroller::released, this, &GalleryPresenterContainer::pagesReleased);
    connect(m_listaScroller, &HorizontalScroller::pressLost, this, &GalleryPresenterContainer::pagesReleased);
}

void GalleryPresenterContainer::pagesPressed()
{
    // Pages that cannot scroll have no drag to announce, so no begin event is sent and m_dragging
    // stays false.
    if (!m_listaScroller->horizontalScrollEnabled() || m_pageCount < 2)
        return;
    m_dragging = true;
    BubblingEvent begin(Constants::SLIDER__TOUCH_BEGIN, {}, true);
    EventListeners::dispatch(this, begin);
}

void GalleryPresenterContainer::pagesReleased()
{
    // Release, a lost press and removal all end up here; the flag lets just the first of them send
    // the end event that matches the begin.
    if (!m_dragging)
        return;
    m_dragging = false;
    BubblingEvent end(Constants::SLIDER__TOUCH_END, {}, true);
    EventListeners::dispatch(this, end);
}

GalleryPresenterContainer::~GalleryPresenterContainer()
{
    // The strip and the row are widgets outside the graphics item tree, so deleting the item's
    // children does not reach them. Taking the row out first leaves each to be deleted once.
    if (m_popUpScroller) {
        m_popUpScroller->takeRow();
        delete m_popUpScroller.data();
    }
    delete m_contPopUp.data();
}

PageComponent *GalleryPresenterContainer::listaGrupo() const { return m_listaScroller->content(); }

QList<PageComponent *> GalleryPresenterContainer::pages() const { return m_pages; }

QList<GalleryItemRenderer *> GalleryPresenterContainer::galleryItemsArray() const
{
    QList<GalleryItemRenderer *> out;
    // Thumbnails are deleted along with their page, which turns their entries null; those are
    // skipped.
    for (const QPointer<GalleryItemRenderer> &item : m_galleryItemsArray)
        if (item)
            out << item.data();
    return out;
}

QList<BitmapImage *> GalleryPresenterContainer::stripPictures() const
{
    return m_contPopUp ? m_contPopUp->findChildren<BitmapImage *>(Qt::FindDirectChildrenOnly) : QList<BitmapImage *>();
}

void GalleryPresenterContainer::creationComplete()
{
    if (!resource) {
        qCWarning(lcGalleryPresenterContainer) << "gallery without resource";
        return;
    }
    // Held by reference, so the sort reorders the very list that resourcesArr returns. Children
    // with equal orden keep their relative order.
    QList<Resource *> &children = resource->resourcesArr();
    std::stable_sort(children.begin(), children.end(), ordenLess);
    m_columns = wholeAtLeastOne(resource->columnsNumber());
    m_rows = wholeAtLeastOne(resource->rowsNumber());
    const int perPage = m_rows * m_columns;
    const int count = int(children.size());
    // Rounds up: 13 children at 2 rows of 3 make 3 pages, the last with one thumbnail. No children
    // make no pages.
    m_pageCount = (count + perPage - 1) / perPage;
    // all on one page: the pages do not scroll
    m_listaScroller->setHorizontalScrollEnabled(count > perPage);

    m_contPopUp = new QWidget;
    m_contPopUp->setObjectName(QStringLiteral("contPopUp"));
    m_contPopUp->setFixedSize(std::max(1, count) * stripWidth(), stripHeight());
    for (int p = 0; p < m_pageCount; ++p) {
        auto *page = new PageComponent(listaGrupo());
        page->setAcceptedMouseButtons(Qt::NoButton);
        // A row is made only if a child will fill its first place. With 13 children, the third
        // page starts at 12 and gets one row, because its second would start at 15.
        for (int r = 0; r < m_rows && p * perPage + r * m_columns < count; ++r) {
            auto *row = new PageComponent(page);
            row->setAcceptedMouseButtons(Qt::NoButton);
        }
        m_pages << page;
    }
    for (int i = 0; i < count; ++i) {
        Resource *child = children[i];
        auto *picture = new BitmapImage(m_contPopUp);
        picture->setSmooth(true);
        picture->setSource(GraphicsBitmap::localPath(child->pathContent()));
        picture->setElementWidth(stripWidth());
        picture->setElementHeight(stripHeight());
        picture->move(i * stripWidth(), 0);

        auto *thumb = new GalleryItemRenderer;
        thumb->orden = i;
        thumb->setId(child->idContent());
        thumb->imagenThumb()->setSource(child->pathContent());
        connect(thumb, &GalleryItemRenderer::clicked, this, &GalleryPresenterContainer::openStrip);
        m_galleryItemsArray << thumb;
        PageComponent *page = m_pages[i / perPage];
        const QList<QGraphicsItem *> pageRows = page->childItems();
        // With 2 rows of 3, child 10 goes to page 1, and 4 / 3 puts it in row 1. The column is not
        // stored: it follows from the order in which thumbnails join the row.
        thumb->setParentItem(pageRows[(i % perPage) / m_columns]);
    }
    // A size that arrived before the pages existed had nothing to place, so the layout is run
    // again here.
    layoutPages();
}

void GalleryPresenterContainer::sizeChanged()
{
    m_listaScroller->setSize(width(), height());
    layoutPages();
}

void GalleryPresenterContainer::layoutPages()
{
    const double W = width(), H = height();
    // The gap is added to the positions and not taken from the sizes: at a width of 900 with 3
    // columns, thumbnails 300 wide start at 0, 301 and 602.
    const double rowHeight = H / m_rows, thumbWidth = W / m_columns;
    for (int p = 0; p < m_pages.size(); ++p) {
        PageComponent *page = m_pages[p];
        page->setPos(p * W, 0);
        page->setSize(W, H);
        const QList<QGraphicsItem *> pageRows = page->childItems();
        for (int r = 0; r < pageRows.size(); ++r) {
            // The casts here rely on pages holding only rows, and rows only thumbnails, as
            // creationComplete builds them; another kind of child item would be misread.
            auto *row = static_cast<PageComponent *>(pageRows[r]->toGraphicsObject());
            row->setPos(0, r * (rowHeight + gap));
            row->setSize(W, rowHeight);
            const QList<QGraphicsItem *> thumbs = row->childItems();
            for (int c = 0; c < thumbs.size(); ++c) {
                auto *thumb = static_cast<PageComponent *>(thumbs[c]->toGraphicsObject());
                thumb->setSize(thumbWidth, rowHeight);
                thumb->setPos(c * (thumbWidth + gap), 0);
            }
        }
    }
}

// Compares in scene coordinates, so the scrolled position of the pages is already included. A tap
// in a gap between thumbnails hits none and does nothing.
void GalleryPresenterContainer::tappedAt(const QPointF &scenePos)
{
    for (const QPointer<GalleryItemRenderer> &item : std::as_const(m_galleryItemsArray))
        if (item && item->sceneBoundingRect().contains(scenePos)) {
            item->click();
            return;
        }
}

void GalleryPresenterContainer::openStrip(GalleryItemRenderer *item)
{
    // The row of pictures can sit in one strip at a time, so a tap while a strip is open is
    // ignored.
    if (!item || !m_contPopUp || m_popUpScroller)
        return;
    QGraphicsView *view = scene() && !scene()->views().isEmpty() ? scene()->views().constFirst() : nullptr;
    if (!view) {
        qCInfo(lcGalleryPresenterContainer) << "no view to open the strip over";
        return;
    }
    auto *strip = new GalleryStripPopUp(m_contPopUp);
    m_popUpScroller = strip;
    connect(strip, &PopUpContainer::mouseDownOutside, this, &GalleryPresenterContainer::closeStrip);
    connect(strip, &GalleryStripPopUp::closeRequested, this, &GalleryPresenterContainer::closeStrip);
    // the popup goes once closed; its pictures stay for the next opening
    connect(strip, &PopUpContainer::closed, this, [this, strip] { m_contPopUp = strip->takeRow(); });
    strip->open(view, true);
    // Jumps without animation to the tapped picture: orden 3 in a viewport 800 wide starts at
    // 2400.
    strip->setHorizontalScrollPosition(item->orden * strip->scroller()->viewport()->width());
}

void GalleryPresenterContainer::closeStrip()
{
    // The row is returned by the closed handler, which holds its own pointer to the strip and so
    // does not depend on m_popUpScroller being cleared here.
    if (m_popUpScroller)
        m_popUpScroller->close();
    m_popUpScroller = nullptr;
}

void GalleryPresenterContainer::removedFromParent()
{
    // Removal during a drag would otherwise leave the surrounding pages waiting for an end event.
    pagesReleased();
    // a strip left open would outlive its gallery
    closeStrip();
    disconnect(m_listaScroller, &HorizontalScroller::tapped, this, nullptr);
    for (const QPointer<GalleryItemRenderer> &item : std::as_const(m_galleryItemsArray))
        if (item)
            disconnect(item, nullptr, this, nullptr);
    m_galleryItemsArray.clear();
    // Only the pictures are deleted here; the empty row widget stays until the destructor.
    if (m_contPopUp)
        qDeleteAll(m_contPopUp->findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
    const QList<QGraphicsItem *> pagesNow = listaGrupo()->childItems();
    // Cleared before the deletions so that m_pages holds no pointer to a deleted page. Each page
    // takes its rows and thumbnails with it.
    m_pages.clear();
    for (QGraphicsItem *page : pagesNow)
        delete page;
}
