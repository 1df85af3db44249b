#pragma once

#include <QRectF>
#include <QSize>
#include <QSizeF>

// Sizes and centres the desktop window for landscape or portrait content,
// keeping it on the screen.
class DesktopUtils {
public:
    DesktopUtils() = delete;

    static void setHorizontal(); // 1024 x 768 content
    static void setVertical();   // 768 x 1024 content

    // The window's display state (full screen, maximized, or its place and
    // size) before a catalog opens, and the return to it when the catalog is
    // left: full screen or maximized as it was, and the place and size it had
    // when the window was sized for the catalog. Without a remembered state, a window sized for
    // portrait content is sized for landscape content again.
    static void rememberWindow();
    static void restoreWindow();

    // The window rectangle for content of the given size on a screen, the
    // window's decorations being frame (window size minus stage size).
    static QRectF fitWindow(const QSizeF &content, const QSize &frame, const QSize &screen);
    // The window grown to its minimum size and moved, at its size, into the
    // available area: its top left corner never leaves it, and the rest only
    // when the window is larger than the area.
    static QRectF clampToArea(const QRectF &window, const QSizeF &minimum, const QRectF &available);

private:
    static void apply(const QSizeF &content);
};
