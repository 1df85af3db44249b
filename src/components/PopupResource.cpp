/*
 * Runs a popup frame that is a graphics item while closed or open, and borrows a window in the
 * popup layer for the time it is open. open() moves the item into the scene of a new
 * PopupFrameWindow, and closePopUp() takes it out again before that window goes, so the same frame
 * can be opened many times. Changes of position, size or state end in layoutWindow(), which fits
 * the window and its mask to the frame and the close picture. Closing on outside input starts only
 * after relocateClose() was called on the open frame.
 */
#include "components/PopupResource.h"

#include "com/Public.h"
#include "com/core/BubblingEvent.h"
#include "components/FramePicture.h"
#include "components/IconTapArea.h"
#include "components/PopUpContainer.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QTouchEvent>
#include <cmath>

Q_LOGGING_CATEGORY(lcPopupResource, "components.PopupResource")

namespace {
constexpr double kCloseSide = 50;
// the frame picture is drawn 400 x 300 with a border of 6, stretched to the frame
constexpr double kFramePictureWidth = 400;
constexpr double kFramePictureHeight = 300;
constexpr double kFramePictureBorder = 6;
// Added to the scaled border in frameBorder(), in stage units, and not scaled itself.
constexpr double kAir = 4;
} // namespace

// The open frame in the popup layer: a view over a scene in stage
// coordinates that holds the frame. Its mask is the frame and the close
// picture, so a press anywhere else lands on the layer's veil.
class PopupFrameWindow : public PopUpContainer {
public:
    explicit PopupFrameWindow(PopupResource *frame) : m_frame(frame)
    {
        setObjectName(QStringLiteral("popupResourceFrame"));
        m_scene = new QGraphicsScene(this);
        m_view = new QGraphicsView(m_scene, this);
        m_view->setFrameShape(QFrame::NoFrame);
        m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_view->setStyleSheet(QStringLiteral("background: transparent"));
        m_view->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        m_view->viewport()->setAttribute(Qt::WA_AcceptTouchEvents);
        // The filter watches moves on the viewport, because the view hands them to the scene's
        // items and they would not reach this window.
        m_view->viewport()->installEventFilter(this);
        setFocusPolicy(Qt::StrongFocus);
    }

    QGraphicsScene *scene() const { return m_scene; }
    QGraphicsView *view() const { return m_view; }

    // Shows the scene rectangle bounds (stage coordinates) with the given mask.
    void place(const QRect &bounds, const QRegion &mask)
    {
        // Stage coordinates serve as layer coordinates here, and the scene rectangle starts at the
        // same point, so the view shows the frame unshifted. A move made here also ends the
        // centring that open() began, since the layer sees it as a placement by the holder.
        setGeometry(bounds);
        m_view->setGeometry(0, 0, bounds.width(), bounds.height());
        m_view->setSceneRect(bounds);
        setMask(mask);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape && m_frame) {
            event->accept();
            m_frame->closePopUp();
            return;
        }
        // Other keys go on to the layer, which stops them while the popup is modal.
        PopUpContainer::keyPressEvent(event);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_view->viewport() || !m_frame)
            return PopUpContainer::eventFilter(watched, event);
        if (event->type() == QEvent::TouchUpdate) {
            const auto *touch = static_cast<QTouchEvent *>(event);
            // Each point is taken from the viewport to this window, and pos() then takes it to the
            // layer: (10, 20) in a window at (100, 50) becomes (110, 70). The event is only
            // watched and still reaches the items.
            for (const QEventPoint &p : touch->points())
                m_frame->touchMoved(QPointF(m_view->viewport()->mapTo(this, p.position().toPoint())) + pos());
        } else if (event->type() == QEvent::MouseMove) {
            // a touch that no item takes arrives as mouse events made from it
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->device() && mouse->device()->type() == QInputDevice::DeviceType::TouchScreen)
                m_frame->touchMoved(QPointF(m_view->viewport()->mapTo(this, mouse->position().toPoint())) + pos());
        }
        return PopUpContainer::eventFilter(watched, event);
    }

private:
    QPointer<PopupResource> m_frame;
    QGraphicsScene *m_scene;
    QGraphicsView *m_view;
};

PopupResource::PopupResource(QGraphicsItem *parent) : PageComponent(parent)
{
    m_imgMarco = new FramePicture(framePicture, this);
    target = new PageComponent(this);
    m_img = new IconItem(this);
    m_img->setSource(closePicture);
    // Without this the picture could take presses meant for the tap area that lies on it.
    m_img->setAcceptedMouseButtons(Qt::NoButton);
    // the close picture takes its own taps
    auto *closeArea = new IconTapArea(m_img);
    closeArea->setObjectName(QStringLiteral("closeArea"));
    closeArea->icon()->hide();
    connect(closeArea, &IconTapArea::tapped, this, [this] {
        // the tap ends inside the frame's own scene: close after it
        QMetaObject::invokeMethod(this, &PopupResource::closePopUp, Qt::QueuedConnection);
    });
    applyState();
    // Moving the open frame item moves its window along; while closed, layoutWindow() returns at
    // once.
    connect(this, &QGraphicsObject::xChanged, this, &PopupResource::layoutWindow);
    connect(this, &QGraphicsObject::yChanged, this, &PopupResource::layoutWindow);
}

PopupResource::~PopupResource()
{
    // An item being destroyed must not stay in the scene, which is deleted later with the window.
    // The window is closed directly, so no "closePopup" is dispatched from here.
    if (m_scene && scene() == m_scene)
        m_scene->removeItem(this);
    if (m_window)
        m_window->close();
}

void PopupResource::setCurrentState(const QString &state)
{
    m_state = state == Public::MEDIUM.get() ? Public::MEDIUM.get() : Public::SMALL.get();
    applyState();
}

void PopupResource::applyState()
{
    // both states give the close picture 50 x 50
    m_img->setSide(kCloseSide);
    // The tap area is not kept in a field, so it is found among the picture's children.
    for (QGraphicsItem *child : m_img->childItems())
        if (auto *area = qobject_cast<IconTapArea *>(child->toGraphicsObject()))
            area->setSize(kCloseSide, kCloseSide);
    layoutWindow();
}

void PopupResource::creationComplete()
{
    // The pointer turns null with the deletion, and sizeChanged() and frameBorder() test it for
    // that reason.
    if (!marcoVisible)
        delete m_imgMarco.data();
    m_img->setVisible(cerrarVisible);
}

void PopupResource::sizeChanged()
{
    if (auto *marco = static_cast<FramePicture *>(m_imgMarco.data()))
        marco->setSize(width(), height());
    if (target)
        target->setSize(width(), height());
    layoutWindow();
}

// m_open is set before layoutWindow(), which does nothing without it. The window's own open()
// centres it over the widget first, and layoutWindow() then puts it at the frame's stage position.
// The view gets the focus so that keys reach the scene; those left over climb to the window, where
// Escape closes the frame.
void PopupResource::open(QWidget *over)
{
    if (m_open || !over)
        return;
    auto *window = new PopupFrameWindow(this);
    m_window = window;
    m_scene = window->scene();
    m_scene->addItem(this);
    m_open = true;
    window->open(over, true);
    layoutWindow();
    window->view()->setFocus(Qt::PopupFocusReason);
    if (!isInitialized()) {
        initialize();
        emit frameCreated();
    } else {
        emit frameShown();
    }
}

// The picture's border grows with each side of the frame separately. At 800 x 450 the sides take 6
// * 800 / 400 + 4 = 16, top and bottom 6 * 450 / 300 + 4 = 13.
QMarginsF PopupResource::frameBorder() const
{
    if (!m_imgMarco || !marcoVisible)
        return {};
    const double side = kFramePictureBorder * width() / kFramePictureWidth + kAir;
    const double top = kFramePictureBorder * height() / kFramePictureHeight + kAir;
    return {side, top, side, top};
}

QRectF PopupResource::closeRect() const
{
    if (!cerrarVisible || !m_img->isVisible())
        return {};
    return {x() + m_cerrarX, y() + m_cerrarY, m_img->side(), m_img->side()};
}

// The window spans both rectangles and the mask cuts out the rest. A frame of 400 x 300 at (100,
// 100) with the close picture at (500, 50) gives bounds of 450 x 350 at (100, 50); in the mask the
// frame then starts at (0, 50) and the picture at (400, 0).
void PopupResource::layoutWindow()
{
    auto *window = static_cast<PopupFrameWindow *>(m_window.data());
    if (!window || !m_open)
        return;
    const QRect frame = frameRect().toAlignedRect();
    const QRect close = closeRect().toAlignedRect();
    QRect bounds = frame.united(close);
    // A frame without a size still gets a window of one pixel.
    if (bounds.isEmpty())
        bounds = QRect(frame.topLeft(), QSize(1, 1));
    QRegion mask = QRegion(frame.translated(-bounds.topLeft()));
    if (!close.isEmpty())
        mask += QRegion(close.translated(-bounds.topLeft()));
    window->place(bounds, mask);
}

// Inside, a frame 400 wide has the picture at (345, 5). Outside, it stands off the top right
// corner at (400, -50), moves to the left side when it would pass the reference width, and below
// the frame when it would rise above the stage: at y 30, 30 - 50 is negative.
void PopupResource::relocateClose(const QString &inside)
{
    const double cw = m_img->side();
    const double ch = m_img->side();
    if (inside == QLatin1String("1") || !cerrarVisible) {
        m_cerrarX = width() - (cw + 5);
        m_cerrarY = 5;
    } else {
        m_cerrarX = width();
        m_cerrarY = -ch;
        if (x() + width() + cw > Public::widthScreenReference.get())
            m_cerrarX = -cw;
        if (y() - ch < 0)
            m_cerrarY = height();
    }
    m_img->setPos(m_cerrarX, m_cerrarY);
    // Before the frame is opened there is no window, so the call only places the picture.
    // closePopUp() disarms, so each opening needs its own call.
    if (m_window && !m_armed) {
        m_armed = true;
        connect(m_window.data(), &PopUpContainer::mouseDownOutside, this, &PopupResource::closePopUp,
                Qt::UniqueConnection);
    }
    layoutWindow();
}

void PopupResource::touchMoved(const QPointF &windowPoint)
{
    if (!m_armed || !m_open)
        return;
    // Queued, because this runs inside the view's event handling. Several moves may queue several
    // calls; those after the first find m_open false and return.
    if (!frameRect().contains(windowPoint) && !closeRect().contains(windowPoint))
        QMetaObject::invokeMethod(this, &PopupResource::closePopUp, Qt::QueuedConnection);
}

void PopupResource::closePopUp()
{
    if (!m_open)
        return;
    // Cleared first, so a second call made while the window closes returns at once.
    m_open = false;
    m_armed = false;
    if (m_window) {
        disconnect(m_window.data(), &PopUpContainer::mouseDownOutside, this, &PopupResource::closePopUp);
        if (m_scene && scene() == m_scene)
            m_scene->removeItem(this);
        m_window->close();
    }
    m_window = nullptr;
    m_scene = nullptr;
    qCDebug(lcPopupResource) << "popup closed";
    // Dispatched last, when isOpen() is already false and frameWindow() null for the listeners.
    BubblingEvent closed(CLOSE_POPUP);
    EventListeners::dispatch(this, closed);
}
