/*
 * Drives one top-level window on behalf of the stage: queries and setters go directly to the
 * window, and an event filter turns its resizes, state changes and unhandled keys into stage
 * signals. The window is held by a guarded pointer that becomes null when the window is destroyed,
 * so the public methods test it first. Geometry is exchanged as the outer frame, decorations
 * included, whereas the stage size is the client area.
 */
#include "platform/widgets/StageDesktop.h"

#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QPalette>
#include <QResizeEvent>
#include <QScreen>
#include <algorithm>
#include <optional>

Q_LOGGING_CATEGORY(lcStageDesktop, "platform.StageDesktop")

namespace platform {

StageDesktop::StageDesktop(QWidget *window) : m_window(window)
{
    if (m_window) {
        m_window->installEventFilter(this);
        // Starting value for the comparison in eventFilter, so a window that is already full
        // screen does not report a change at its next state event.
        m_fullScreen = m_window->isFullScreen();
    }
}

void StageDesktop::reclaimMemory(double imminence) { qCDebug(lcStageDesktop) << "memory reclaim hint" << imminence; }

QSizeF StageDesktop::stageSize() const { return m_window ? QSizeF(m_window->size()) : QSizeF(); }

bool StageDesktop::isFullScreen() const { return m_window && m_window->isFullScreen(); }

void StageDesktop::setFullScreen(bool on)
{
    if (!m_window)
        return;
    // Both calls also show a window that was hidden.
    if (on)
        m_window->showFullScreen();
    else
        m_window->showNormal();
}

bool StageDesktop::isMaximized() const { return m_window && m_window->isMaximized(); }

void StageDesktop::setMaximized(bool on)
{
    if (!m_window)
        return;
    if (on)
        m_window->showMaximized();
    else
        m_window->showNormal();
}

QRectF StageDesktop::windowGeometry() const
{
    if (!m_window)
        return {};
    // frameGeometry only knows the decorations once the window has been shown
    return QRectF(m_window->frameGeometry());
}

void StageDesktop::setWindowGeometry(const QRectF &geometry)
{
    if (!m_window)
        return;
    const QRect frame = m_window->frameGeometry();
    const QRect client = m_window->geometry();
    const int frameW = frame.width() - client.width();
    const int frameH = frame.height() - client.height();
    // resize() takes the client size, so the decorations are subtracted first: 800 x 600 with a
    // frame 10 wider and 40 taller gives a client of 790 x 560. The lower bound of 1 covers a
    // request smaller than the decorations.
    m_window->resize(qMax(1, qRound(geometry.width()) - frameW), qMax(1, qRound(geometry.height()) - frameH));
    // For a top-level window move() places the frame's corner, so the position needs no such
    // correction.
    m_window->move(qRound(geometry.x()), qRound(geometry.y()));
}

void StageDesktop::setWindowBackground(quint32 rgb)
{
    if (!m_window)
        return;
    QPalette p = m_window->palette();
    // fromRgb ignores the top byte, so the colour is opaque whatever alpha the value carries.
    p.setColor(QPalette::Window, QColor::fromRgb(rgb));
    m_window->setPalette(p);
    m_window->setAutoFillBackground(true);
}

void StageDesktop::setWindowVisible(bool visible)
{
    if (m_window)
        m_window->setVisible(visible);
}

QSize StageDesktop::screenResolution() const
{
    QScreen *s = m_window && m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    // Screen geometry is in device-independent pixels; the ratio turns it into physical ones, so
    // 1280 x 720 at 1.5 gives 1920 x 1080.
    return s ? s->geometry().size() * s->devicePixelRatio() : QSize();
}

QRect StageDesktop::availableScreenArea() const
{
    QScreen *s = m_window && m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    return s ? s->availableGeometry() : QRect();
}

QSize StageDesktop::minimumWindowSize() const
{
    if (!m_window)
        return {};
    // The larger value wins in each direction: a hint of 300 x 200 and a minimum of 400 x 100 give
    // 400 x 200. With neither set the result is empty, and an empty size is returned without the
    // frame added.
    const QSize client = m_window->minimumSizeHint().expandedTo(m_window->minimumSize());
    if (!client.isValid() || client.isEmpty())
        return {};
    const QRect frame = m_window->frameGeometry();
    const QRect inner = m_window->geometry();
    return client + QSize(frame.width() - inner.width(), frame.height() - inner.height());
}

void StageDesktop::keepGrownWindowOnScreen(const QSize &before)
{
    const QSize now = m_window->size();
    const QSize minimum = m_window->minimumSize();
    // Growth counts only when the new size lands exactly on the minimum. With a minimum width of
    // 900, going from 800 to 900 qualifies, while a drag from 800 to 1000 does not and the window
    // is left where it is.
    const bool grownToMinimum = (now.width() > before.width() && now.width() == minimum.width())
                                || (now.height() > before.height() && now.height() == minimum.height());
    if (!before.isValid() || !grownToMinimum || !m_window->isVisible()
        || (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QRect area = availableScreenArea();
    const QRect frame = m_window->frameGeometry();
    if (!area.isValid() || area.contains(frame))
        return;
    QPoint to = frame.topLeft();
    // right() is the last pixel inside the area, hence the + 1. In an area 0 to 1919 wide, a frame
    // 600 wide at 1500 moves to 1320. If the frame is wider than the area, the outer max wins and
    // its left edge stays in view.
    to.setX(std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width())));
    to.setY(std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height())));
    if (to != frame.topLeft()) {
        qCDebug(lcStageDesktop) << "window grown to" << now << "moved into the screen to" << to;
        m_window->move(to);
    }
}

bool StageDesktop::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_window)
        return Stage::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        // Runs before the signal, so listeners to resized() are called after any correcting move
        // has been requested.
        keepGrownWindowOnScreen(static_cast<QResizeEvent *>(event)->oldSize());
        emit resized();
        break;
    case QEvent::WindowStateChange:
        // Maximizing and minimizing send this event too; only a real change of the full-screen
        // state is passed on.
        if (m_window->isFullScreen() != m_fullScreen) {
            m_fullScreen = m_window->isFullScreen();
            emit fullScreenChanged(m_fullScreen);
        }
        break;
    case QEvent::KeyPress: {
        // a key that no widget of the window took
        auto *key = static_cast<QKeyEvent *>(event);
        // A held key acts once, and combinations such as Shift+Escape are not device keys.
        if (key->isAutoRepeat() || key->modifiers() != Qt::NoModifier)
            break;
        std::optional<DeviceKeyEvent::Key> device;
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Back)
            device = DeviceKeyEvent::Key::Back;
        else if (key->key() == Qt::Key_Menu)
            device = DeviceKeyEvent::Key::Menu;
        if (!device)
            break;
        // The event lives on the stack, so a listener must handle it during the emit and must not
        // keep the pointer. If it prevents the default, the key press stops here.
        DeviceKeyEvent e(*device);
        emit deviceKeyDown(&e);
        if (e.isDefaultPrevented())
            return true;
        break;
    }
    default:
        break;
    }
    return Stage::eventFilter(watched, event);
}

} // namespace platform
