/*
 * Works out the size a catalog is laid out at, from its own measures or its orientation, and
 * scales that size to a given area by comparing width-to-height ratios.
 */
#include "com/CatalogFrame.h"

#include "com/Catalog.h"

QSizeF CatalogFrame::defaultFrame(const QString &orientation)
{
    if (orientation == QLatin1String("H"))
        return {1024, 768};
    if (orientation == QLatin1String("V"))
        return {768, 1024};
    return {};
}

QSizeF CatalogFrame::of(const Catalog *catalog)
{
    if (!catalog)
        return {};
    const double w = catalog->catalogWidth();
    const double h = catalog->catalogHeight();
    if (w > 0 && h > 0)
        return {w, h};
    return defaultFrame(catalog->orientation());
}

QSizeF CatalogFrame::fit(const QSizeF &area, const QSizeF &frame)
{
    // Written as negated comparisons so that NaN is caught along with zero, before either
    // division.
    if (!(frame.width() > 0) || !(frame.height() > 0) || !(area.height() > 0))
        return area;
    const double rd = area.width() / area.height();
    const double rf = frame.width() / frame.height();
    // The side in shorter supply sets the scale: a 1024 x 768 frame in 1920 x 1080 becomes 1440 x
    // 1080.
    if (rd > rf)
        return {area.height() * rf, area.height()};
    if (rd < rf)
        return {area.width(), area.width() / rf};
    return area;
}
