/*
 * Shows a resource's child images and animations as slides, in a kind read from its "sliderType":
 * a swiped row with dots, a stack turned by dragging, or a stack that cross-fades on a timer.
 * creationComplete sorts the children, adds the first slide and, outside a layout, calls start; a
 * layout slider waits for startSlider. start adds the remaining slides and sets up what its kind
 * needs. m_arrayImagenes holds the slides in order and m_imagenActual the index that scrolling,
 * dragging or the timer moves. Swipes and drags are framed by bubbling begin and end events, and
 * removedFromParent stops the activity and forgets the slides.
 */
#include "components/SliderContainer.h"

#include "com/Constants.h"
#include "com/Public.h"
#include "com/Resource.h"
#include "com/core/BubblingEvent.h"
#include "com/share/events/ItemSelectEvent.h"
#include "components/GraphicsBitmap.h"
#include "components/HorizontalScroller.h"
#include "components/SwfContainer.h"

#include <QBrush>
#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QLoggingCategory>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QTimer>
#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcSliderContainer, "components.SliderContainer")

namespace {
constexpr double dotsHeight = 40;
constexpr double dotSide = 6;
constexpr double dotGap = 9;

// Orders by orden with NaN last. NaN compares false with every number, which would break the
// strict weak ordering std::stable_sort relies on; here it counts as larger than a number and
// equal to another NaN, so such children keep their given order at the end.
bool ordenLess(const Resource *a, const Resource *b)
{
    const double x = a->orden(), y = b->orden();
    if (std::isnan(x) || std::isnan(y))
        return !std::isnan(x) && std::isnan(y);
    return x < y;
}

// The cover over the slides until the slider has laid them out: a dimmed
// face with a turning busy mark.
class LoadingCover : public PageComponent {
public:
    explicit LoadingCover(QGraphicsItem *parent) : PageComponent(parent)
    {
        // Without mouse buttons of its own, the cover lets presses through to what lies below it.
        setAcceptedMouseButtons(Qt::NoButton);
        m_turn.setInterval(80);
        QObject::connect(&m_turn, &QTimer::timeout, this, [this] {
            m_step = (m_step + 1) % 12;
            update();
        });
        m_turn.start();
    }
    void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        const QRectF r = boundingRect();
        if (r.isEmpty())
            return;
        p->fillRect(r, QColor(0, 0, 0, 90));
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->translate(r.center());
        // The mark is at most 40 across and shrinks with a small cover: 300 x 30 gives a radius of
        // 15.
        const double radius = std::min({r.width(), r.height(), 40.0}) / 2;
        for (int i = 0; i < 12; ++i) {
            QColor c(Qt::white);
            // The spoke just before m_step is the brightest and the one at m_step the faintest.
            // With m_step 3, spoke 2 gets 11 and so an alpha of 1.0, spoke 3 gets 0 and so 0.15;
            // each tick moves the pattern on by one spoke, or 30 degrees.
            c.setAlphaF(float(0.15 + 0.85 * ((i + 12 - m_step) % 12) / 11.0));
            p->setPen(QPen(c, radius / 5, Qt::SolidLine, Qt::RoundCap));
            p->drawLine(QPointF(0, -radius * 0.45), QPointF(0, -radius * 0.9));
            p->rotate(30);
        }
        p->restore();
    }

private:
    QTimer m_turn;
    int m_step = 0;
};
} // namespace

// The drag surface of the 360-degree kind, over the whole slider.
class SliderDragSurface : public PageComponent {
public:
    explicit SliderDragSurface(SliderContainer *slider) : PageComponent(slider), m_slider(slider)
    {
        setAcceptedMouseButtons(Qt::LeftButton);
    }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override
    {
        // Accepting the press makes the surface the mouse grabber, which is what brings the moves
        // and the release here.
        event->accept();
        // The item event goes out before the slider's own touch event, at the press and at the
        // release alike.
        relayPress(m_slider, ItemSelectEvent::ITEM_MOUSE_DOWN, event->scenePos());
        m_slider->dragBegan(stagePoint(this, event->scenePos()));
    }
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override
    {
        m_slider->dragMoved(stagePoint(this, event->scenePos()));
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override
    {
        relayPress(m_slider, ItemSelectEvent::ITEM_MOUSE_UP, event->scenePos());
        m_slider->dragEnded();
    }
    // a release anywhere reaches the grabbing surface; a lost grab ends the drag too
    bool sceneEvent(QEvent *event) override
    {
        if (event->type() == QEvent::UngrabMouse)
            m_slider->dragEnded();
        return PageComponent::sceneEvent(event);
    }

private:
    SliderContainer *m_slider;
};

SliderContainer::SliderContainer(QGraphicsItem *parent) : PageComponent(parent)
{
    setRelaysPresses(true);
    // Both hosts are made here because the kind is not known yet; creationComplete deletes the one
    // that is not used.
    m_grupoScroller = new PageComponent(this);
    m_grupoScroller->setAcceptedMouseButtons(Qt::NoButton);
    m_listaScroller = new HorizontalScroller(m_grupoScroller);
    // Scrolling stays off until start has put the remaining slides into the row.
    m_listaScroller->setHorizontalScrollEnabled(false);
    m_grupoFade = new PageComponent(this);
    m_grupoFade->setAcceptedMouseButtons(Qt::NoButton);
    m_loader = new LoadingCover(this);
    // Above the dots and the drag surface, which are both at 1.
    m_loader->setZValue(2);
    m_timer.setInterval(5000);
    connect(m_listaScroller, &HorizontalScroller::pressed, this, &SliderContainer::swipePressed);
    connect(m_listaScroller, &HorizontalScroller::released, this, [this](const QPointF &p) {
        relayPress(this, ItemSelectEvent::ITEM_MOUSE_UP, p);
        swipeEnded();
    });
    // A lost press ends the swipe like a release, but relays no ITEM_MOUSE_UP.
    connect(m_listaScroller, &HorizontalScroller::pressLost, this, &SliderContainer::swipeEnded);
}

SliderContainer::~SliderContainer() = default;

// Keeps one entry for each slide, null where the element is gone, so the positions match those of
// slideResources.
QList<PageComponent *> SliderContainer::arrayImagenes() const
{
    QList<PageComponent *> out;
    for (const Slide &s : m_arrayImagenes)
        out << s.element.data();
    return out;
}

QList<Resource *> SliderContainer::slideResources() const
{
    QList<Resource *> out;
    for (const Slide &s : m_arrayImagenes)
        out << s.resource.data();
    return out;
}

Resource *SliderContainer::currentSlideResource() const
{
    // Also the answer while there are no slides, such as after removedFromParent has cleared the
    // list.
    if (m_imagenActual < 0 || m_imagenActual >= m_arrayImagenes.size())
        return nullptr;
    return m_arrayImagenes[m_imagenActual].resource;
}

int SliderContainer::slideIndexAt(double position, double slideWidth, int count)
{
    // without slides or width there is nothing to count
    if (count <= 0 || !(slideWidth > 0) || !std::isfinite(position))
        return 0;
    // Half a width is added so that the index changes when a slide is halfway in. With slides 320
    // wide, position 470 gives 630 / 320 and so index 1, while 500 gives 660 / 320 and so index 2.
    const double centred = std::trunc(position + slideWidth / 2);
    const double index = std::trunc(centred / slideWidth);
    // Clamped while still a double, since converting a value too large for int would be undefined.
    return int(std::clamp(index, 0.0, double(count - 1)));
}

// Counts steps of 50 to the nearest whole number, halves rounded up, with the sign turned round:
// 24 gives 0, 25 gives -1, 80 gives -2, -25 gives 0 and -26 gives 1.
int SliderContainer::dragStep(double dx)
{
    const int r = int(std::floor(dx / 50 + 0.5));
    return r == 0 ? 0 : -r;
}

bool SliderContainer::isLayout() const { return resource && resource->showMode() == Resource::SHOWMODE_LAYOUT; }

// Animations are slides in the normal kind alone; the stacked kinds take images. The answer
// depends on m_tipoSlider, so the kind has to be read before this is asked.
bool SliderContainer::isSlide(const Resource *child) const
{
    if (!child || child->showMode() != Resource::SHOWMODE_LAYOUT)
        return false;
    return child->type() == QLatin1String("IMAGE")
           || (child->type() == QLatin1String("SWF") && m_tipoSlider == SLIDERTYPE_NORMAL);
}

// calculateDimensions hands its results back through the map; a key it does not set reads as 0.
QSizeF SliderContainer::popUpSize() const
{
    QVariantMap rect;
    Public::calculateDimensions(resource, rect);
    return {rect.value(QStringLiteral("popUpWidth")).toDouble(), rect.value(QStringLiteral("popUpHeight")).toDouble()};
}

void SliderContainer::creationComplete()
{
    if (!resource) {
        qCWarning(lcSliderContainer) << "slider without resource";
        return;
    }
    // Comes before the children are looked at, because isSlide and addSlide both go by the kind.
    m_tipoSlider = resource->bounds().value(QLatin1String("sliderType"));
    if (m_tipoSlider == SLIDERTYPE_NORMAL) {
        delete m_grupoFade;
        m_grupoFade = nullptr;
    } else {
        // The scroller is a child item of this group and is deleted with it, so both pointers are
        // cleared.
        delete m_grupoScroller;
        m_grupoScroller = nullptr;
        m_listaScroller = nullptr;
    }
    // A reference, so the sort changes the resource's own list and start later finds the children
    // already in order.
    QList<Resource *> &children = resource->resourcesArr();
    std::stable_sort(children.begin(), children.end(), ordenLess);
    for (Resource *child : std::as_const(children))
        if (isSlide(child)) {
            addSlide(child);
            break;
        }
    m_state = STATE_CREATED;
    sizeChanged();
    if (!isLayout())
        start();
}

void SliderContainer::startSlider() { start(); }

void SliderContainer::start()
{
    // A second call while the slider runs would add the slides twice. A call before the resource
    // is set or the component is initialized does nothing and can be repeated later.
    if (m_state == STATE_RUNNING || !resource || !isInitialized())
        return;
    m_imagenActual = 0;
    // the cover goes on the frame after the slides' next layout pass
    m_waitingLayout = true;
    // Runs from the event loop, after this method has returned with all slides in place.
    QTimer::singleShot(0, this, &SliderContainer::layoutPassed);
    const bool layout = isLayout();
    if (m_tipoSlider == SLIDERTYPE_NORMAL && !m_arrayImagenes.isEmpty()) {
        Slide &first = m_arrayImagenes.first();
        // In a layout the first slide was added to follow the slider's size. From here on it has a
        // fixed size like the slides added below, and sizeChanged leaves it alone.
        first.fillsSlider = false;
        if (first.element) {
            const QSizeF size = layout ? QSizeF(width(), height()) : popUpSize();
            first.element->setSize(size.width(), size.height());
        }
    }
    const QList<Resource *> children = resource->resourcesArr();
    bool skippedFirst = false;
    for (Resource *child : children) {
        if (!isSlide(child))
            continue;
        // This slide came in with creationComplete. The flag skips it one time, so a resource
        // listed twice still gets its second slide.
        if (!skippedFirst && !m_arrayImagenes.isEmpty() && m_arrayImagenes.first().resource == child) {
            skippedFirst = true;
            continue;
        }
        addSlide(child);
    }
    if (m_tipoSlider == SLIDERTYPE_NORMAL) {
        // Needs the complete list, as it makes one dot for each slide.
        buildDots();
        m_horizontalScrollEnabled = QStringLiteral("on");
        m_listaScroller->setHorizontalScrollEnabled(true);
    } else if (m_tipoSlider == SLIDERTYPE_360) {
        m_swiper = new SliderDragSurface(this);
        m_swiper->setSize(width(), height());
        m_swiper->setZValue(1);
    } else if (m_tipoSlider == SLIDERTYPE_AUTOPLAY) {
        // removedFromParent cuts this connection again, so a slider that has been taken out no
        // longer advances.
        connect(&m_timer, &QTimer::timeout, this, &SliderContainer::autoplayTick, Qt::UniqueConnection);
        m_timer.start();
    }
    m_state = STATE_RUNNING;
}

void SliderContainer::addSlide(Resource *child)
{
    PageComponent *element = nullptr;
    if (child->type() == QLatin1String("IMAGE")) {
        auto *picture = new GraphicsBitmap;
        picture->setSmooth(true);
        picture->setSource(child->pathContent());
        element = picture;
    } else {
        auto *swf = new SwfContainer;
        swf->resource = child;
        swf->swfLoader()->setSource(child->pathContent());
        // the slider relays the presses on its slides
        swf->setAcceptedMouseButtons(Qt::NoButton);
        element = swf;
    }
    element->setPos(0, 0);
    const bool normal = m_tipoSlider == SLIDERTYPE_NORMAL;
    // Marks slides that sizeChanged keeps at the slider's size. Outside a layout a slide has the
    // popup size, and in a row the slides after the first keep the size the slider has now.
    bool fills = false;
    if (!isLayout()) {
        const QSizeF size = popUpSize();
        element->setSize(size.width(), size.height());
    } else if (normal && !m_arrayImagenes.isEmpty()) {
        element->setSize(width(), height());
    } else {
        fills = true;
        element->setSize(width(), height());
    }
    if (normal) {
        element->setParentItem(m_listaScroller->content());
    } else {
        // Images stacked after the first start out transparent, so the first is the one seen until
        // showSlide or autoplayTick changes the opacities.
        if (child->type() == QLatin1String("IMAGE") && !m_arrayImagenes.isEmpty())
            element->setOpacity(0);
        element->setParentItem(m_grupoFade);
    }
    m_arrayImagenes.append({element, child, fills});
    // The slide has to be in the list by now, since placeRow walks the list to find its x.
    placeRow();
}

// Each slide starts where the one before it ends: three slides 320 wide stand at 0, 320 and 640.
// An element that is gone leaves no gap.
void SliderContainer::placeRow()
{
    if (m_tipoSlider != SLIDERTYPE_NORMAL)
        return;
    double x = 0;
    for (const Slide &s : std::as_const(m_arrayImagenes)) {
        if (!s.element)
            continue;
        s.element->setX(x);
        x += s.element->width();
    }
}

void SliderContainer::sizeChanged()
{
    const double w = width(), h = height();
    // Which parts exist depends on the kind and on how far the slider has been set up, so each is
    // checked.
    if (m_grupoScroller) {
        m_grupoScroller->setSize(w, h);
        m_listaScroller->setSize(w, h);
    }
    if (m_grupoFade)
        m_grupoFade->setSize(w, h);
    if (m_swiper)
        m_swiper->setSize(w, h);
    if (m_loader)
        m_loader->setSize(w, h);
    for (const Slide &s : std::as_const(m_arrayImagenes))
        if (s.fillsSlider && s.element)
            s.element->setSize(w, h);
    // Follows the resizing above, because the offsets are sums of the slide widths.
    placeRow();
    if (m_dots) {
        // The strip lies along the bottom edge of the slides: a height of 600 puts it at 560.
        const double top = (isLayout() ? h : popUpSize().height()) - dotsHeight;
        m_dots->setPos(0, top);
        m_dots->setSize(w, dotsHeight);
        // Centres the row of dots. Four dots take 4 * 6 + 3 * 9 = 51, so in a width of 320 the
        // first stands at 134.5 and each next one 15 further right. The lower bound keeps an empty
        // row from getting a negative gap.
        const double row = m_dotItems.size() * dotSide + std::max<qsizetype>(0, m_dotItems.size() - 1) * dotGap;
        double x = (w - row) / 2;
        for (QGraphicsEllipseItem *dot : std::as_const(m_dotItems)) {
            dot->setRect(x, (dotsHeight - dotSide) / 2, dotSide, dotSide);
            x += dotSide + dotGap;
        }
    }
}

void SliderContainer::buildDots()
{
    m_dots = new PageComponent(this);
    m_dots->setAcceptedMouseButtons(Qt::NoButton);
    m_dots->setZValue(1);
    for (int i = 0; i < m_arrayImagenes.size(); ++i) {
        auto *dot = new QGraphicsEllipseItem(m_dots);
        dot->setPen(Qt::NoPen);
        // The first dot is the active one because start has just set the index to 0.
        dot->setBrush(QColor(i == 0 ? dotColorActive : dotColor));
        m_dotItems << dot;
    }
    // Gives the new strip and its dots their places, which sizeChanged works out.
    sizeChanged();
    connect(m_listaScroller, &HorizontalScroller::horizontalScrollPositionChanged, this,
            &SliderContainer::scrollChanged, Qt::UniqueConnection);
}

void SliderContainer::scrollChanged(double position)
{
    if (m_arrayImagenes.isEmpty())
        return;
    m_imagenActual = slideIndexAt(position, width(), cantidadItems());
    markDot(m_imagenActual);
}

void SliderContainer::markDot(int index)
{
    // Paints all dots anew, so the mark of the earlier slide goes without its index being needed.
    for (int i = 0; i < m_dotItems.size(); ++i)
        m_dotItems[i]->setBrush(QColor(i == index ? dotColorActive : dotColor));
}

void SliderContainer::layoutPassed()
{
    // removedFromParent clears the flag, so a slider taken out before this pass does not go on to
    // drop its cover.
    if (!m_waitingLayout)
        return;
    m_waitingLayout = false;
    QTimer::singleShot(0, this, [this] {
        delete m_loader;
        // sizeChanged checks this pointer and would otherwise resize a deleted cover.
        m_loader = nullptr;
    });
}

void SliderContainer::showSlide(int from, int to)
{
    m_imagenAnterior = from;
    m_imagenActual = to;
    // Hiding comes first: with a single slide both indexes are the same, and it has to end up
    // visible. An index out of range yields an empty slide, and its step is left out.
    if (PageComponent *old = m_arrayImagenes.value(from).element)
        old->setOpacity(0);
    if (PageComponent *now = m_arrayImagenes.value(to).element)
        now->setOpacity(1);
}

void SliderContainer::autoplayTick()
{
    const int count = cantidadItems();
    if (count <= 1)
        return;
    // Wraps round at the end: with three slides, 2 is followed by 0.
    const int from = m_imagenActual, to = (m_imagenActual + 1) % count;
    m_imagenAnterior = from;
    m_imagenActual = to;
    // A fade still running is halted where it is; the new one starts from the opacities it leaves
    // behind.
    if (m_fade)
        m_fade->stop();
    // An interrupted fade can leave a third slide partly visible, so all but the new pair are
    // hidden.
    for (int i = 0; i < count; ++i)
        if (i != from && i != to && m_arrayImagenes[i].element)
            m_arrayImagenes[i].element->setOpacity(0);
    PageComponent *in = m_arrayImagenes[to].element, *out = m_arrayImagenes[from].element;
    // The index has already moved on, so a missing element costs its fades but does not hold up
    // the later ticks.
    if (!in || !out)
        return;
    // The group and its two animations are made at the first fade and then given new targets at
    // each tick.
    if (!m_fade) {
        m_fade = new QParallelAnimationGroup(this);
        m_fadeIn = new QPropertyAnimation(m_fade);
        m_fadeOut = new QPropertyAnimation(m_fade);
        for (QPropertyAnimation *a : {m_fadeIn.data(), m_fadeOut.data()}) {
            a->setPropertyName("opacity");
            m_fade->addAnimation(a);
        }
    }
    m_fadeIn->setTargetObject(in);
    m_fadeIn->setDuration(fadeDuration);
    // Starting from the present opacity avoids a jump when the fade before was cut short.
    m_fadeIn->setStartValue(in->opacity());
    m_fadeIn->setEndValue(1.0);
    m_fadeOut->setTargetObject(out);
    m_fadeOut->setDuration(fadeDuration);
    m_fadeOut->setStartValue(out->opacity());
    m_fadeOut->setEndValue(0.0);
    m_fade->start();
}

void SliderContainer::dragBegan(const QPointF &stagePos)
{
    m_dragging = true;
    BubblingEvent begin(Constants::SLIDER__TOUCH_BEGIN, {}, true);
    EventListeners::dispatch(this, begin);
    // m_xInicial stays at the press and gives the step count; m_xFinal follows the pointer and
    // gives the direction.
    m_xInicial = m_xFinal = stagePos.x();
}

void SliderContainer::dragMoved(const QPointF &stagePos)
{
    if (!m_dragging)
        return;
    const double x = stagePos.x();
    const int step = dragStep(x - m_xInicial);
    const int count = cantidadItems();
    // Turns one slide when the step changes, however far the move went. With the press at 100 and
    // a last step of 0, a move to 130 gives -1 and turns, 140 gives -1 again and does not, and 180
    // gives -2 and turns once more.
    if ((!m_lastUpdateFrame || *m_lastUpdateFrame != step) && count > 0 && x != m_xFinal) {
        // Moving right goes forward, moving left back. Adding count keeps the remainder from going
        // negative: with five slides, 0 goes back to 4.
        const int to = x > m_xFinal ? (m_imagenActual + 1) % count : (m_imagenActual - 1 + count) % count;
        showSlide(m_imagenActual, to);
    }
    m_lastUpdateFrame = step;
    m_xFinal = x;
}

void SliderContainer::dragEnded()
{
    // A release is followed by the loss of the mouse grab, and both arrive here; the flag lets one
    // end event out for each drag.
    if (!m_dragging)
        return;
    m_dragging = false;
    BubblingEvent end(Constants::SLIDER__TOUCH_END, {}, true);
    EventListeners::dispatch(this, end);
}

void SliderContainer::swipePressed(const QPointF &scenePos)
{
    relayPress(this, ItemSelectEvent::ITEM_MOUSE_DOWN, scenePos);
    // With fewer than two slides there is nothing to swipe: the press is relayed, but no touch
    // events are sent, as swipeEnded finds m_swiping unset.
    if (m_state != STATE_RUNNING || cantidadItems() < 2)
        return;
    m_swiping = true;
    BubblingEvent begin(Constants::SLIDER__TOUCH_BEGIN, {}, true);
    EventListeners::dispatch(this, begin);
}

void SliderContainer::swipeEnded()
{
    // Pairs each end event with a begin event, whether the press was released or lost.
    if (!m_swiping)
        return;
    m_swiping = false;
    BubblingEvent end(Constants::SLIDER__TOUCH_END, {}, true);
    EventListeners::dispatch(this, end);
}

void SliderContainer::removedFromParent()
{
    // Animations are stopped while the list can still lead to them; it is cleared at the end.
    for (const Slide &s : std::as_const(m_arrayImagenes))
        if (auto *swf = qobject_cast<SwfContainer *>(s.element.data()))
            swf->unloadAndStop();
    m_timer.stop();
    disconnect(&m_timer, nullptr, this, nullptr);
    if (m_fade)
        m_fade->stop();
    m_waitingLayout = false;
    if (m_listaScroller)
        disconnect(m_listaScroller, &HorizontalScroller::horizontalScrollPositionChanged, this, nullptr);
    if (m_swiper) {
        // Giving up the grab sends the surface an UngrabMouse event, which runs dragEnded. A drag
        // under way therefore still sends its end event, as long as this happens before m_dragging
        // is reset below.
        if (m_swiper->scene() && m_swiper->scene()->mouseGrabberItem() == m_swiper)
            m_swiper->ungrabMouse();
        m_swiper->setAcceptedMouseButtons(Qt::NoButton);
    }
    m_dragging = false;
    // Drops the entries, not the elements, which remain children of their host item.
    m_arrayImagenes.clear();
}
