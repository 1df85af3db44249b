/*
 * Sizes the application window for landscape or portrait content and puts it back afterwards.
 * setHorizontal and setVertical go through apply, which computes a window with fitWindow, moves it
 * into the available area with clampToArea and records the content size. rememberWindow is meant
 * to come before such a change and restoreWindow after it; both work on one static record, so a
 * second rememberWindow replaces the first.
 */
#include "com/DesktopUtils.h"

#include "platform/Stage.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcDesktopUtils, "com.DesktopUtils")

namespace {
struct WindowState {
    bool remembered = false;
    bool fullScreen = false;
    bool maximized = false;
    QRectF geometry;
    // the window was sized since it was remembered; the content it was sized for
    bool resized = false;
    QSizeF content;
};
WindowState &windowState()
{
    static WindowState state;
    return state;
}
} // namespace

QRectF DesktopUtils::fitWindow(const QSizeF &content, const QSize &frame, const QSize &screen)
{
    const double W = content.width(), H = content.height();
    const double fw = frame.width(), fh = frame.height();
    const double sx = screen.width(), sy = screen.height();
    double width = 0, height = 0;
    if (sx <= W + fw + 100) {
        const double f = (sx - 100) / W;
        width = W * f + fw;
        height = H * f + fh;
    } else {
        width = W + fw;
    }
    // Example: content 1024 x 768 with a 16 x 39 frame on a 1366 x 768 screen. The width fits,
    // giving 1040, but 768 <= 907, so g is 668 / 768 and the window becomes about 907 x 707.
    if (sy <= H + fh + 100) {
        const double g = (sy - 100) / H;
        width = W * g + fw;
        height = H * g + fh;
    } else {
        height = H + fh;
    }
    return {(sx - width) / 2, (sy - height) / 2 - 20, width, height};
}

QRectF DesktopUtils::clampToArea(const QRectF &window, const QSizeF &minimum, const QRectF &available)
{
    QRectF r(window.topLeft(), window.size().expandedTo(minimum));
    if (!available.isValid())
        return r;
    const auto clamp = [](double pos, double size, double start, double length) {
        // max is applied last, so a window larger than the area keeps its left or top edge at the
        // start: size 900 in 0 to 800 gives position 0.
        return std::max(start, std::min(pos, start + length - size));
    };
    r.moveLeft(clamp(r.x(), r.width(), available.x(), available.width()));
    r.moveTop(clamp(r.y(), r.height(), available.y(), available.height()));
    return r;
}

void DesktopUtils::apply(const QSizeF &content)
{
    platform::Stage *stage = platform::Stage::instance();
    if (!stage)
        return;
    const QRectF window = stage->windowGeometry();
    const QSizeF inner = stage->stageSize();
    // What the window has beyond its stage is the frame, measured on the current window.
    const QSize frame(int(window.width() - inner.width()), int(window.height() - inner.height()));
    const QRectF fitted = fitWindow(content, frame, stage->screenResolution());
    const QRectF placed = clampToArea(fitted, QSizeF(stage->minimumWindowSize()), QRectF(stage->availableScreenArea()));
    qCDebug(lcDesktopUtils) << "window" << fitted << "placed" << placed;
    stage->setWindowGeometry(placed);
    windowState().resized = true;
    windowState().content = content;
}

void DesktopUtils::rememberWindow()
{
    platform::Stage *stage = platform::Stage::instance();
    WindowState &state = windowState();
    // Cleared even without a stage, so no older state can be restored later.
    state = {};
    if (!stage)
        return;
    state.remembered = true;
    state.fullScreen = stage->isFullScreen();
    state.maximized = !state.fullScreen && stage->isMaximized();
    state.geometry = stage->windowGeometry();
}

void DesktopUtils::restoreWindow()
{
    platform::Stage *stage = platform::Stage::instance();
    const WindowState state = windowState();
    // Cleared before any resizing, because setHorizontal below writes to this same record through
    // apply.
    windowState() = {};
    if (!stage)
        return;
    if (!state.remembered) {
        // With nothing remembered, only a window last sized for portrait content is changed, to
        // 1024 x 768.
        if (state.resized && state.content.height() > state.content.width())
            setHorizontal();
        return;
    }
    qCDebug(lcDesktopUtils) << "window back to"
                            << (state.fullScreen  ? "full screen"
                                : state.maximized ? "maximized"
                                                  : "windowed")
                            << state.geometry;
    if (state.maximized) {
        // full screen and a portrait window both left the maximized state
        if (!stage->isMaximized() || stage->isFullScreen())
            stage->setMaximized(true);
        return;
    }
    if (stage->isFullScreen() != state.fullScreen)
        stage->setFullScreen(state.fullScreen);
    // Without a resize through apply the geometry is left alone, so a window the user has moved
    // meanwhile stays there.
    if (!state.fullScreen && state.resized && state.geometry.isValid())
        stage->setWindowGeometry(state.geometry);
}

void DesktopUtils::setHorizontal() { apply({1024, 768}); }

void DesktopUtils::setVertical() { apply({768, 1024}); }
