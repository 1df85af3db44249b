#include "views/CatalogPager.h"

#include "components/PageComponent.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {
// the pointer's speed at the release is measured over this last stretch, in ms
constexpr qint64 speedWindow = 80;
// one notch of a mouse wheel
constexpr int wheelNotch = 120;
} // namespace

CatalogPager::CatalogPager(QWidget *parent) : QGraphicsView(parent), m_row(new PageComponent)
{
    setObjectName(QStringLiteral("listaScroller"));
    setScene(new QGraphicsScene(this));
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setRenderHint(QPainter::SmoothPixmapTransform);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    setBackgroundBrush(Qt::NoBrush);
    setStyleSheet(QStringLiteral("background: transparent;"));
    // the keys stay with the catalog view, which turns the pages by them
    setFocusPolicy(Qt::NoFocus);
    m_row->setObjectName(QStringLiteral("listaGrupo"));
    scene()->addItem(m_row);
}

CatalogPager::~CatalogPager()
{
    if (m_rest) {
        m_rest->disconnect(this);
        m_rest->stop();
    }
}

void CatalogPager::setPageGeometry(double pageWidth, double pageHeight, int pageCount)
{
    m_pageWidth = pageWidth;
    m_pageHeight = pageHeight;
    m_pageCount = pageCount;
    // the row stays; the view scrolls over it, so that no item is indexed anew
    scene()->setSceneRect(0, 0, std::max(1, pageCount) * pageWidth, pageHeight);
    if (!m_layoutPending) {
        // the layout is complete once the event loop has laid out the view
        m_layoutPending = true;
        QTimer::singleShot(0, this, [this] {
            m_layoutPending = false;
            emit layoutCompleted();
        });
    }
}

double CatalogPager::maxScrollPosition() const { return std::max(0.0, (m_pageCount - 1) * m_pageWidth); }

int CatalogPager::nearestPage(double position) const
{
    if (!(m_pageWidth > 0))
        return 0;
    return std::clamp(int(std::lround(position / m_pageWidth)), 0, std::max(0, m_pageCount - 1));
}

void CatalogPager::setScrollPosition(double position)
{
    if (!m_moving) {
        // a move from outside (a jump) ends the user's swipe or turn: the
        // mover settles the page itself
        if (m_rest) {
            m_rest->disconnect(this);
            m_rest->stop();
        }
        if (m_state == State::Dragging)
            m_state = State::Idle;
        m_userScrolling = false;
    }
    if (m_pageWidth > 0) {
        // the arithmetic of a move may miss a page boundary by a hair
        const double pages = std::round(position / m_pageWidth);
        if (std::abs(position - pages * m_pageWidth) < 1e-3)
            position = pages * m_pageWidth;
    }
    if (position == m_position)
        return;
    m_position = position;
    horizontalScrollBar()->setValue(int(std::lround(position)));
    emit positionChanged(position);
}

void CatalogPager::moveRow(double position)
{
    m_moving = true;
    setScrollPosition(position);
    m_moving = false;
}

void CatalogPager::setHorizontalScrolling(bool on)
{
    if (on == m_scrolling)
        return;
    m_scrolling = on;
    if (on)
        return;
    if (m_state == State::Dragging)
        // a swipe under way comes to rest on its nearest page
        settleOn(nearestPage(m_position));
    else if (m_state == State::Pressed)
        // the press stays with the page items
        m_state = State::Idle;
}

void CatalogPager::startUserScroll()
{
    if (m_userScrolling)
        return;
    m_userScrolling = true;
    emit userScrollStarted();
}

void CatalogPager::turnPages(int pages)
{
    if (!m_scrolling || !(m_pageWidth > 0) || m_state != State::Idle || pages == 0)
        return;
    const int from = m_rest ? m_restPage : nearestPage(m_position);
    const int to = std::clamp(from + pages, 0, std::max(0, m_pageCount - 1));
    if (to == from)
        return;
    startUserScroll();
    settleOn(to);
}

void CatalogPager::settleOn(int page)
{
    m_state = State::Idle;
    m_restPage = page;
    if (m_rest) {
        m_rest->disconnect(this);
        m_rest->stop();
    }
    const double target = page * m_pageWidth;
    if (restDuration <= 0 || std::abs(target - m_position) < 0.5) {
        moveRow(target);
        // reported from a fresh call, as after an animation
        QTimer::singleShot(0, this, [this] {
            if (!m_rest && m_state == State::Idle && m_userScrolling)
                rested();
        });
        return;
    }
    auto *rest = new QVariantAnimation(this);
    rest->setStartValue(m_position);
    rest->setEndValue(target);
    rest->setDuration(restDuration);
    rest->setEasingCurve(QEasingCurve::OutCubic);
    connect(rest, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) { moveRow(v.toDouble()); });
    connect(rest, &QVariantAnimation::finished, this, &CatalogPager::rested);
    m_rest = rest;
    rest->start(QAbstractAnimation::DeleteWhenStopped);
}

void CatalogPager::rested()
{
    m_rest = nullptr;
    if (!m_userScrolling)
        return;
    m_userScrolling = false;
    emit cameToRest();
}

void CatalogPager::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    // the page width is the slots' own (setPageGeometry); a new viewport
    // keeps the scroll position those slots are laid out for
    horizontalScrollBar()->setValue(int(std::lround(m_position)));
}

void CatalogPager::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    emit pressStarted(pos);
    if (event->button() != Qt::LeftButton || m_state != State::Idle) {
        QGraphicsView::mousePressEvent(event);
        emit pressed(pos);
        return;
    }
    m_pressPos = pos;
    m_samples = {{qint64(event->timestamp()), event->position().x()}};
    if (m_rest && m_scrolling) {
        // a press on the row still moving catches it; the swipe goes on from here
        m_rest->disconnect(this);
        m_rest->stop();
        m_dragPage = m_restPage;
        m_dragOrigin = m_position;
        m_state = State::Dragging;
        event->accept();
        emit pressed(pos);
        return;
    }
    QGraphicsView::mousePressEvent(event);
    // an item that scrolls by itself has turned paging off by now
    if (m_scrolling && m_pageWidth > 0) {
        m_state = State::Pressed;
        m_dragOrigin = m_position;
        m_dragPage = nearestPage(m_position);
    }
    emit pressed(pos);
}

void CatalogPager::startDrag()
{
    // the item under the press lets it go: no tap or click comes of it
    if (QGraphicsItem *holder = scene()->mouseGrabberItem())
        holder->ungrabMouse();
    m_state = State::Dragging;
    startUserScroll();
}

void CatalogPager::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF at = event->position();
    if (m_state == State::Pressed && (event->buttons() & Qt::LeftButton)) {
        const QPoint d = at.toPoint() - m_pressPos;
        if (std::abs(d.x()) >= QApplication::startDragDistance() && std::abs(d.x()) >= std::abs(d.y()))
            startDrag();
    }
    if (m_state != State::Dragging) {
        QGraphicsView::mouseMoveEvent(event);
        return;
    }
    event->accept();
    m_samples.append({qint64(event->timestamp()), at.x()});
    while (m_samples.size() > 2 && m_samples.last().time - m_samples.first().time > speedWindow)
        m_samples.removeFirst();
    // one page either way of the page the swipe began on
    const double low = std::max(0.0, (m_dragPage - 1) * m_pageWidth);
    const double high = std::min(maxScrollPosition(), (m_dragPage + 1) * m_pageWidth);
    moveRow(std::clamp(m_dragOrigin - (at.x() - m_pressPos.x()), low, high));
}

double CatalogPager::releaseSpeed(qint64 timestamp) const
{
    const Sample *first = nullptr;
    for (const Sample &s : m_samples)
        if (timestamp - s.time <= speedWindow) {
            first = &s;
            break;
        }
    if (!first || timestamp <= first->time)
        return 0;
    return (m_samples.last().x - first->x) / double(timestamp - first->time);
}

void CatalogPager::endDrag(qint64 timestamp)
{
    const double speed = releaseSpeed(timestamp);
    const double offset = m_position - m_dragPage * m_pageWidth;
    int target = m_dragPage;
    if (std::abs(speed) >= flickSpeed)
        // a pointer flicked to the left brings the next page
        target = m_dragPage + (speed < 0 ? 1 : -1);
    else if (std::abs(offset) > m_pageWidth / 2)
        target = m_dragPage + (offset > 0 ? 1 : -1);
    settleOn(std::clamp(target, 0, std::max(0, m_pageCount - 1)));
}

void CatalogPager::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_state == State::Dragging) {
        event->accept();
        m_samples.append({qint64(event->timestamp()), event->position().x()});
        endDrag(qint64(event->timestamp()));
        return;
    }
    if (event->button() == Qt::LeftButton)
        m_state = State::Idle;
    QGraphicsView::mouseReleaseEvent(event);
}

void CatalogPager::mouseDoubleClickEvent(QMouseEvent *event)
{
    emit doubleTapped(mapToScene(event->position().toPoint()));
    if (m_state != State::Dragging)
        QGraphicsView::mouseDoubleClickEvent(event);
}

void CatalogPager::wheelEvent(QWheelEvent *event)
{
    // the wheel turns pages, a notch a page; nothing on the page takes it
    event->accept();
    if (!m_scrolling || m_state != State::Idle) {
        m_wheelDelta = 0;
        return;
    }
    const QPoint d = event->angleDelta();
    m_wheelDelta += std::abs(d.x()) > std::abs(d.y()) ? d.x() : d.y();
    const int notches = m_wheelDelta / wheelNotch;
    if (notches == 0)
        return;
    m_wheelDelta -= notches * wheelNotch;
    // turned away from the user (or to the left): the page before
    turnPages(-notches);
}

void CatalogPager::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        // not a scroll of the view: the catalog view turns the pages
        event->ignore();
        return;
    default:
        QGraphicsView::keyPressEvent(event);
    }
}
