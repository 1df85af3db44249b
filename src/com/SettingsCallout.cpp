/*
 * Shows a small menu in a bubble under an anchor button and reports what the user does through
 * signals. The entries are built at the first open(), and setCurrentState picks their size before
 * or after that. While the callout is open, an event filter on the whole application keeps it
 * under its anchor, handles the entries' keys and catches presses outside. Choosing an entry or
 * pressing outside just emits a signal here; hiding the callout and removing the filter is the
 * work of close().
 */
#include "com/SettingsCallout.h"

#include "com/Constants.h"
#include "com/Public.h"
#include "com/config/Configuracion.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Serves as the arrow's height and half its width. The layout's top margin and the painted box
// both start below it, so they must change together.
constexpr int kArrow = 12;
}

SettingsCallout::SettingsCallout(QWidget *parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("settingsCallout"));
    setAttribute(Qt::WA_TranslucentBackground);
    hide();
}

SettingsCallout::~SettingsCallout() { qApp->removeEventFilter(this); }

void SettingsCallout::createContent()
{
    m_created = true;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12 + kArrow, 12, 12);
    layout->setSpacing(8);
    auto entry = [this, layout](const QString &name, const QString &caption, const QString &type) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setMinimumWidth(220);
        // Captures type by value, since the reference parameter does not last until the click.
        connect(b, &QPushButton::clicked, this, [this, type] { emit entryClicked(type); });
        layout->addWidget(b);
        return b;
    };
    m_botonAbout = entry(QStringLiteral("botonAbout"), tr("About"), ABOUT_CLICK);
    m_botonLogOut = entry(QStringLiteral("botonLogOut"), tr("Log out"), LOGOUT_CLICK);
    m_botonFacebook = entry(QStringLiteral("botonFacebook"), tr("Facebook account"), FACEBOOK_CLICK);
    // fixed for the life of the callout, as things stand at its first opening
    m_osConfiguration = !Configuracion::getNotShare() && Public::DEVICE_OS.get() != Public::OS_ANDROID.get();
    m_logoutVisible = Public::tipoAcceso != Constants::STARTMODE_AUTOLOGIN;
    // A hidden button takes no room in the layout and is passed over by the arrow keys in
    // entryKey.
    m_botonLogOut->setVisible(m_logoutVisible);
    m_botonFacebook->setVisible(m_osConfiguration);
    applyState();
}

void SettingsCallout::setCurrentState(const QString &state)
{
    // Whatever is not MEDIUM becomes SMALL, so applyState has two cases to tell apart. Before the
    // first opening the state is just stored, and createContent applies it.
    m_state = state == Public::MEDIUM.get() ? Public::MEDIUM.get() : Public::SMALL.get();
    if (m_created)
        applyState();
}

// Needs the three buttons to exist. SMALL gets the larger entries: 22 pixel text and 53 high,
// against 18 and 44.
void SettingsCallout::applyState()
{
    QFont f;
    f.setPixelSize(m_state == Public::SMALL.get() ? 22 : 18);
    for (QPushButton *b : {m_botonAbout, m_botonLogOut, m_botonFacebook}) {
        b->setFont(f);
        b->setMinimumHeight(m_state == Public::SMALL.get() ? 53 : 44);
    }
    adjustSize();
}

void SettingsCallout::open(QWidget *anchor)
{
    if (!anchor)
        return;
    if (!m_created)
        createContent();
    m_anchor = anchor;
    // Reparenting hides a widget, so show() has to follow. place() maps into this parent and uses
    // the callout's width, hence its position after setParent and adjustSize.
    setParent(anchor->window());
    m_open = true;
    adjustSize();
    place();
    show();
    raise();
    if (m_botonAbout)
        m_botonAbout->setFocus();
    // Opening again while open does not double the filter; Qt moves an installed one to the front.
    qApp->installEventFilter(this);
}

void SettingsCallout::close()
{
    if (!m_open)
        return;
    m_open = false;
    qApp->removeEventFilter(this);
    hide();
}

void SettingsCallout::place()
{
    QWidget *w = parentWidget();
    if (!w || !m_anchor)
        return;
    const QPoint below = m_anchor->mapTo(w, QPoint(m_anchor->width() / 2, m_anchor->height()));
    // The 30 matches the arrow tip in paintEvent, drawn 30 from the right edge. With the anchor's
    // centre at 500 and a width of 244, x is 286 and the tip lies at 286 + 214 = 500.
    int x = below.x() - width() + 30;
    // In a window narrower than the callout the upper bound would be negative; qMax holds it at 0,
    // so the left edge stays visible.
    x = qBound(0, x, qMax(0, w->width() - width()));
    move(x, below.y());
}

bool SettingsCallout::eventFilter(QObject *watched, QEvent *event)
{
    // the arrow stays under its button as the window changes size and the
    // button, or a box that holds it, moves
    if (m_open && m_anchor && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        auto *moved = qobject_cast<QWidget *>(watched);
        // The callout's own moves are left out, as place() causes them itself. An ancestor counts
        // because its move or resize can shift the anchor.
        if (moved && moved != this && (moved == m_anchor || moved->isAncestorOf(m_anchor)))
            place();
    }
    if (m_open && event->type() == QEvent::KeyPress
        && (watched == m_botonAbout || watched == m_botonLogOut || watched == m_botonFacebook))
        return entryKey(static_cast<QPushButton *>(watched), static_cast<QKeyEvent *>(event));
    if (m_open && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin)) {
        auto *widget = qobject_cast<QWidget *>(watched);
        // Presses inside the callout, in other windows or on objects that are not widgets go on as
        // usual.
        if (widget && widget != this && !isAncestorOf(widget) && widget->window() == window()) {
            // the press outside closes the callout and goes no further
            emit mouseDownOutside();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void SettingsCallout::keyPressEvent(QKeyEvent *event)
{
    // Escape gives the same signal as a press outside. It gets here from a focused entry because
    // entryKey returns false for it.
    if (event->key() == Qt::Key_Escape) {
        emit mouseDownOutside();
        return;
    }
    QFrame::keyPressEvent(event);
}

bool SettingsCallout::entryKey(QPushButton *entry, QKeyEvent *event)
{
    // the entries as in a menu: Enter chooses the one with the focus, the
    // arrow keys go from one to the next (a button would leave the callout)
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // A held key is swallowed without choosing the entry again.
        if (!event->isAutoRepeat())
            entry->click();
        return true;
    }
    if (key != Qt::Key_Down && key != Qt::Key_Up)
        return false;
    QList<QPushButton *> shown;
    for (QPushButton *b : {m_botonAbout, m_botonLogOut, m_botonFacebook})
        if (b && b->isVisible())
            shown << b;
    // Focus stops at both ends: Up on the first entry gives -1 and leaves it there, but the key
    // still counts as handled.
    const qsizetype next = shown.indexOf(entry) + (key == Qt::Key_Down ? 1 : -1);
    if (next >= 0 && next < shown.size())
        shown.at(next)->setFocus(Qt::TabFocusReason);
    return true;
}

void SettingsCallout::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by one pixel so that the 1.5 wide outline is not cut off at the edges.
    const QRectF box = QRectF(rect()).adjusted(1, kArrow, -1, -1);
    QPainterPath path;
    path.addRoundedRect(box, 8, 8);
    const double tip = qBound(20.0, double(width() - 30), double(width() - 20));
    QPainterPath arrow;
    arrow.moveTo(tip - kArrow, box.top() + 1);
    arrow.lineTo(tip, 1);
    arrow.lineTo(tip + kArrow, box.top() + 1);
    arrow.closeSubpath();
    // The arrow's base reaches one pixel into the box, so the union has a single outline without a
    // line between the two.
    path = path.united(arrow);
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 1.5));
    p.setBrush(QColor(0x2b, 0x2b, 0x2b, 235));
    p.drawPath(path);
}
