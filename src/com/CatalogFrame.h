#pragma once

#include <QSizeF>
#include <QString>

class Catalog;

// The frame a catalog is authored in and its fit into a screen area. One
// rule for the page area and the resource scaling alike.
class CatalogFrame {
public:
    CatalogFrame() = delete;

    // 1024 x 768 for "H", 768 x 1024 for "V"; an empty size for any other
    // orientation (no frame ratio at all).
    static QSizeF defaultFrame(const QString &orientation);
    // The catalog's own frame, or the default frame of its orientation when
    // either side is 0 (or not a positive number).
    static QSizeF of(const Catalog *catalog);
    // The largest rectangle of the frame's aspect ratio inside the area; the
    // area itself for an empty frame.
    static QSizeF fit(const QSizeF &area, const QSizeF &frame);
};
