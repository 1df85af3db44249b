/*
 * Shows popups inside their top-level window and decides which input still reaches the rest of
 * that window while they are open. open() hands a popup to the window's layer, which keeps its
 * open popups in a list from bottom to top; stacking, veil, mask and input checks are worked out
 * from that list. add(), remove() and showOutside() end in restack(), which brings the widgets in
 * line with the list. While the list holds a popup the layer filters the events of the whole
 * application, and the filter goes when the list runs empty.
 */
#include "components/PopUpContainer.h"

#include "com/Public.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>

Q_LOGGING_CATEGORY(lcPopUpContainer, "components.PopUpContainer")

namespace {
// The layer's constructor sets this object name and of() searches for it, which is how a second
// open in the same window finds the first layer.
const char *const kLayerName = "popUpLayer";

// Dims the window below the top modal popup and takes the presses that land
// outside it.
class Veil : public QWidget {
public:
    explicit Veil(PopUpLayer *layer) : QWidget(layer), m_layer(layer)
    {
        setObjectName(QStringLiteral("popUpVeil"));
        hide();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // 255 * 0.4 gives an alpha of 102, blended over the window, so the view below stays
        // visible but dark.
        p.fillRect(rect(), QColor(0, 0, 0, qRound(255 * PopUpLayer::veilAlpha)));
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        // Accepted so that the press does not climb on to the layer. The popup is only told of it;
        // closing is left to whoever listens.
        event->accept();
        if (PopUpContainer *top = m_layer->topModalPopUp())
            emit top->mouseDownOutside();
    }
    void mouseReleaseEvent(QMouseEvent *event) override { event->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *event) override { event->accept(); }
    void wheelEvent(QWheelEvent *event) override { event->accept(); }

private:
    PopUpLayer *m_layer;
};

// The events that a modal popup can keep from the window. Other types, such as paint or timer
// events, pass the filter, so a blocked view still draws and updates.
bool isInputEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

// The child of ancestor that holds w (w itself when it is one); null when w
// is not below ancestor.
QWidget *childHolding(const QWidget *ancestor, QWidget *w)
{
    while (w && w->parentWidget() != ancestor)
        w = w->parentWidget();
    return w;
}
} // namespace

PopUpContainer::PopUpContainer(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground, false);
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

PopUpContainer::~PopUpContainer()
{
    // deleted while open: the layer forgets it and frees the window's input
    if (m_layer)
        m_layer->remove(this);
}

// The fields are set before the layer is called, because add() ends in restack(), which reads
// m_modal to place the veil. Centring follows add(), since it measures from the parent, which is
// the layer by then.
void PopUpContainer::open(QWidget *owner, bool modal)
{
    if (!owner || m_open)
        return;
    PopUpLayer *layer = PopUpLayer::of(owner->window(), true);
    // the popup's own choice of focus (a default button) goes first; moving
    // the popup into the layer forgets it
    QPointer<QWidget> focus = focusWidget();
    // A focus widget that does not lie below the popup is dropped, and the popup takes the focus
    // itself.
    if (focus && !isAncestorOf(focus))
        focus = nullptr;
    m_owner = owner;
    m_layer = layer;
    m_modal = modal;
    m_open = true;
    layer->add(this);
    centerOnOwner();
    if (focus)
        focus->setFocus(Qt::PopupFocusReason);
    else
        setFocus(Qt::PopupFocusReason);
    emit opened();
}

void PopUpContainer::close()
{
    if (!m_open)
        return;
    // Cleared first, so that a close() called again from a slot on closed() returns at once.
    m_open = false;
    hide();
    if (m_layer)
        m_layer->remove(this);
    // Cleared so that the destructor, which runs later from the event loop, does not call remove()
    // again.
    m_layer = nullptr;
    emit closed();
    // Deferred, because close() may run inside an event handler of the popup or of one of its
    // children.
    deleteLater();
}

void PopUpContainer::centerOnOwner()
{
    const QWidget *area = m_owner ? m_owner.data() : parentWidget();
    if (!area)
        return;
    QPoint origin;
    // The owner's top left corner seen from the layer, both taken through the window. An owner at
    // (100, 40) in a layer at (0, 0) gives (100, 40), which is added after the popup was placed
    // for an area of the owner's size alone.
    if (parentWidget() && area != parentWidget())
        origin = area->mapTo(area->window(), QPoint(0, 0)) - parentWidget()->mapTo(area->window(), QPoint(0, 0));
    // The moves below pass through the layer's event filter, which takes a move without this flag
    // as a placement by the holder and stops keeping the popup centred.
    m_centring = true;
    Public::centerPopup(this, area->width(), area->height());
    move(pos() + origin);
    m_centring = false;
    m_keepCentred = true;
}

void PopUpContainer::setStyle(const QString &name, const QString &value)
{
    if (name == QLatin1String("backgroundColor")) {
        m_background = QColor(value);
        m_backgroundSet = true;
    } else if (name == QLatin1String("backgroundAlpha"))
        m_backgroundAlpha = qBound(0.0, value.toDouble(), 1.0);
    else
        qCDebug(lcPopUpContainer) << "style not known" << name;
    update();
}

QString PopUpContainer::getStyle(const QString &name) const
{
    if (name == QLatin1String("backgroundColor"))
        return m_backgroundSet ? m_background.name() : QString();
    if (name == QLatin1String("backgroundAlpha"))
        return QString::number(m_backgroundAlpha);
    return {};
}

void PopUpContainer::setCurrentState(const QString &state)
{
    // Any state but MEDIUM becomes SMALL, so m_state holds one of the two. applyState() runs even
    // when the state stays the same.
    m_state = state == Public::MEDIUM.get() ? Public::MEDIUM.get() : Public::SMALL.get();
    applyState();
}

void PopUpContainer::paintEvent(QPaintEvent *)
{
    // The alpha starts at 0, so a popup paints no background until "backgroundAlpha" is set, even
    // when it has a colour.
    if (m_backgroundAlpha <= 0)
        return;
    QPainter p(this);
    QColor c = m_background;
    c.setAlphaF(float(m_backgroundAlpha));
    p.fillRect(rect(), c);
}

PopUpLayer::PopUpLayer(QWidget *window) : QWidget(window)
{
    setObjectName(QLatin1String(kLayerName));
    setGeometry(window->rect());
    m_veil = new Veil(this);
    hide();
}

PopUpLayer::~PopUpLayer()
{
    // the popups go with the layer (or the window); they must not call back
    for (PopUpContainer *p : findChildren<PopUpContainer *>(Qt::FindDirectChildrenOnly))
        p->m_layer = nullptr;
    if (m_filtering)
        qApp->removeEventFilter(this);
}

// Any widget of the window will do as the argument, since it is first taken to its top-level
// widget. Only direct children are searched. The new layer is a child of the window and goes with
// it.
PopUpLayer *PopUpLayer::of(QWidget *window, bool create)
{
    if (!window)
        return nullptr;
    window = window->window();
    if (auto *layer = window->findChild<PopUpLayer *>(QLatin1String(kLayerName), Qt::FindDirectChildrenOnly))
        return layer;
    return create ? new PopUpLayer(window) : nullptr;
}

bool PopUpLayer::hasModalPopUp(const QWidget *widget)
{
    const PopUpLayer *layer = widget ? of(const_cast<QWidget *>(widget)) : nullptr;
    return layer && layer->topModalPopUp();
}

QList<PopUpContainer *> PopUpLayer::popUps() const
{
    QList<PopUpContainer *> open;
    for (const QPointer<PopUpContainer> &p : m_popUps)
        if (p)
            open << p.data();
    return open;
}

// Walks from the top down, so popups that are not modal and lie above the modal one are skipped:
// for A modal, B modal, C not modal the answer is B.
PopUpContainer *PopUpLayer::topModalPopUp() const
{
    for (auto it = m_popUps.crbegin(); it != m_popUps.crend(); ++it)
        if (*it && (*it)->m_modal)
            return it->data();
    return nullptr;
}

void PopUpLayer::add(PopUpContainer *popup)
{
    // Taken out before it is appended, so a popup stands in the list once and at the top.
    m_popUps.removeAll(popup);
    m_popUps.append(popup);
    popup->setParent(this);
    if (!m_filtering) {
        // input of the whole window is checked while a popup is open
        qApp->installEventFilter(this);
        m_filtering = true;
    }
    // The layer follows the window's size only while its filter is installed, so after a time
    // without popups its size may be out of date.
    setGeometry(parentWidget()->rect());
    show();
    // above the navigator, the action bar and whatever was laid over them
    raise();
    // setParent() hid the popup, so it has to be shown again.
    popup->show();
    restack();
}

// Called from close() and from the popup's destructor. The popup still counts as alive in both, so
// its entry can be found by pointer; entries of popups already gone are dropped with it.
void PopUpLayer::remove(PopUpContainer *popup)
{
    m_popUps.removeAll(popup);
    m_popUps.removeAll(nullptr);
    restack();
}

void PopUpLayer::showOutside(PopUpContainer *popup, QWidget *widget)
{
    if (!popup || !widget)
        return;
    // The connection and the m_outside entry are made only when the widget first comes into the
    // layer; a later call just restacks. setParent() hides the widget, so the caller shows it
    // afterwards.
    if (widget->parentWidget() != this) {
        widget->setParent(this);
        popup->m_outside.removeAll(nullptr);
        popup->m_outside.append(widget);
        connect(popup, &QObject::destroyed, widget, &QObject::deleteLater);
    }
    restack();
}

const PopUpContainer *PopUpLayer::popUpOf(const QWidget *inLayer) const
{
    for (const QPointer<PopUpContainer> &p : m_popUps)
        if (p && (p == inLayer || p->m_outside.contains(inLayer)))
            return p;
    return nullptr;
}

// Raising from bottom to top leaves the last popup highest, with each popup's outside parts right
// above it. The veil is placed after that loop, because the raises would otherwise change what it
// lies under. The list is cleared of dead entries first, which is why the loops use p without a
// check.
void PopUpLayer::restack()
{
    m_popUps.removeAll(nullptr);
    for (const QPointer<PopUpContainer> &p : std::as_const(m_popUps)) {
        p->raise();
        for (const QPointer<QWidget> &w : std::as_const(p->m_outside))
            if (w)
                w->raise();
    }
    PopUpContainer *modal = topModalPopUp();
    if (modal) {
        m_veil->setGeometry(rect());
        m_veil->show();
        m_veil->stackUnder(modal);
        // The veil has to catch presses anywhere in the window, so a mask left from popups that
        // were not modal must go.
        clearMask();
    } else {
        m_veil->hide();
        // without a veil the window below takes the presses beside the popups
        QRegion region;
        for (const QPointer<PopUpContainer> &p : std::as_const(m_popUps)) {
            region += p->geometry();
            for (const QPointer<QWidget> &w : std::as_const(p->m_outside))
                if (w)
                    region += w->geometry();
        }
        // The mask is the union of the popups and their outside parts, so it has to be rebuilt
        // when one of them moves; eventFilter() does that for the popups.
        if (!region.isEmpty())
            setMask(region);
    }
    if (m_popUps.isEmpty()) {
        // The layer itself is kept, hidden, for the next open; only the application-wide filter is
        // taken off.
        hide();
        if (m_filtering) {
            qApp->removeEventFilter(this);
            m_filtering = false;
        }
    }
}

bool PopUpLayer::isOverlay(const QWidget *w) const
{
    QWidget *window = parentWidget();
    if (!w || !window || w->window() != window)
        return false;
    const QWidget *child = childHolding(window, const_cast<QWidget *>(w));
    if (!child || child == this)
        return false;
    const QObjectList &order = window->children();
    // Qt keeps sibling widgets in stacking order, later ones on top, and raise() moves a widget to
    // the end. A higher index than the layer's thus means that the widget lies over it.
    return order.indexOf(child) > order.indexOf(this);
}

bool PopUpLayer::escapeToTopPopUp(QObject *receiver, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    PopUpContainer *top = topModalPopUp();
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier || !top
        || !isOverlay(qobject_cast<QWidget *>(receiver)))
        return false;
    // the overlay does not see it: a web page would take it for itself
    if (event->type() == QEvent::KeyPress) {
        QWidget *to = top->focusWidget() && top->isAncestorOf(top->focusWidget()) ? top->focusWidget() : top;
        QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count());
        // The copy comes through this same filter, but its receiver lies in the layer, so
        // isOverlay() is false and it is not redirected again.
        QCoreApplication::sendEvent(to, &copy);
    }
    // Reached by a ShortcutOverride too. Accepting that one asks Qt to send Escape as an ordinary
    // key press instead of using it for a shortcut, and that press is then redirected above.
    event->accept();
    return true;
}

bool PopUpLayer::allowsInput(QObject *receiver) const
{
    auto *w = qobject_cast<QWidget *>(receiver);
    QWidget *window = parentWidget();
    if (!w || !window || w->window() != window)
        return true;
    QWidget *child = childHolding(window, w);
    if (!child)
        return false; // the window itself
    if (child != this)
        return isOverlay(w);
    QWidget *inLayer = childHolding(this, w);
    // The layer itself passes as well: it has to receive the keys that a popup leaves in order to
    // stop them.
    if (!inLayer || inLayer == m_veil)
        return true;
    const PopUpContainer *modal = topModalPopUp();
    const PopUpContainer *holder = popUpOf(inLayer);
    qsizetype modalAt = -1, at = -1;
    for (qsizetype i = 0; i < m_popUps.size(); ++i) {
        if (m_popUps[i] == modal)
            modalAt = i;
        if (holder && m_popUps[i] == holder)
            at = i;
    }
    // Compares places in the list. With A, B modal and C open, modalAt is 1: A at 0 is refused, B
    // and C pass. A widget in the layer that belongs to no popup stays at -1 and is refused as
    // well.
    return at >= modalAt;
}

bool PopUpLayer::pressHitsOutside(QObject *receiver, QEvent *event)
{
    // presses outside a popup that is not modal; the veil tells the others
    if (event->type() != QEvent::MouseButtonPress || m_popUps.isEmpty() || topModalPopUp())
        return false;
    auto *w = qobject_cast<QWidget *>(receiver);
    QWidget *window = parentWidget();
    if (!w || !window || w->window() != window)
        return false;
    // once per press: on its first receiver, the widget under the pointer
    const auto *mouse = static_cast<QMouseEvent *>(event);
    const QPoint at = window->mapFromGlobal(mouse->globalPosition().toPoint());
    QWidget *hit = window->childAt(at);
    // A press that is not accepted is offered to the parents in turn, and each offer comes through
    // the filter; only the one to the widget under the pointer counts. childAt() gives null where
    // only the window itself lies there.
    if ((hit ? hit : window) != w)
        return false;
    // Only the top popup is told, so a press in a popup lower in the list counts as outside too.
    PopUpContainer *top = m_popUps.constLast();
    if (w == top || top->isAncestorOf(w))
        return false;
    const QWidget *inLayer = childHolding(this, w);
    return !(inLayer && top->m_outside.contains(inLayer));
}

bool PopUpLayer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        // The layer is resized before the popups are centred, since a popup whose owner is gone is
        // centred on the layer.
        setGeometry(parentWidget()->rect());
        m_veil->setGeometry(rect());
        for (const QPointer<PopUpContainer> &p : std::as_const(m_popUps))
            if (p && p->m_keepCentred)
                p->centerOnOwner();
        return false;
    }
    if (!m_popUps.isEmpty() && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        // the window's own resize comes here before its layout resizes the
        // views: a popup centred over a view follows that view's new size
        if (event->type() == QEvent::Resize)
            for (const QPointer<PopUpContainer> &p : std::as_const(m_popUps))
                if (p && p->m_keepCentred && p->m_owner == watched)
                    p->centerOnOwner();
        for (const QPointer<PopUpContainer> &p : std::as_const(m_popUps))
            if (p == watched) {
                if (event->type() == QEvent::Move && !p->m_centring)
                    p->m_keepCentred = false; // placed by its holder
                // A moved or resized popup needs a new mask. With a modal popup open there is no
                // mask, so nothing has to be redone.
                if (!topModalPopUp())
                    restack();
                break;
            }
        return false;
    }
    if (!isInputEvent(event->type()))
        return false;
    // The return value does not stop the press; it goes on to its receiver. A slot may close the
    // popup here, so the checks below read the list afresh.
    if (pressHitsOutside(watched, event))
        emit m_popUps.constLast()->mouseDownOutside();
    // Has to come before allowsInput(), which lets overlays have their input and would pass Escape
    // on to them.
    if (escapeToTopPopUp(watched, event))
        return true;
    if (!topModalPopUp())
        return false;
    return !allowsInput(watched);
}

void PopUpLayer::keyPressEvent(QKeyEvent *event)
{
    // what a modal popup leaves goes no further than the layer
    if (topModalPopUp())
        event->accept();
    else
        event->ignore();
}

void PopUpLayer::keyReleaseEvent(QKeyEvent *event)
{
    if (topModalPopUp())
        event->accept();
    else
        event->ignore();
}
