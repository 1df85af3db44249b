#pragma once

#include <QRectF>
#include <QSize>
#include <QSizeF>

// Sizes and centres the desktop window for landscape or portrait content.
class DesktopUtils {
public:
    DesktopUtils() = delete;

    static void setHorizontal(); // 1024 x 768 content
    static void setVertical();   // 768 x 1024 content

    // The window rectangle for content of the given size on a screen, the
    // window's decorations being frame (window size minus stage size).
    static QRectF fitWindow(const QSizeF &content, const QSize &frame, const QSize &screen);

private:
    static void apply(const QSizeF &content);
};
