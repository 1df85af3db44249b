// Public's helpers over the catalog list and the open catalog.
#include "com/Catalog.h"
#include "com/Public.h"

#include <QCollator>

namespace {
QString text(const QObject *o, const char *name) { return o ? o->property(name).toString() : QString(); }
double number(const QObject *o, const char *name) { return o ? o->property(name).toDouble() : 0.0; }

struct Frame {
    double width, height;
};

Frame currentFrame()
{
    const Catalog *c = Public::catalogCurrent.get();
    double cw = c ? c->catalogWidth() : 0;
    double ch = c ? c->catalogHeight() : 0;
    if (!(cw > 0) || !(ch > 0)) {
        // a catalog without a frame is authored in the default one of its orientation
        const bool horizontal = c && c->orientation() == QLatin1String("H");
        cw = horizontal ? 1024 : 768;
        ch = horizontal ? 768 : 1024;
    }
    return {cw, ch};
}

template <typename Set>
void scale(const QObject *resource, Set set)
{
    if (!resource)
        return;
    const Frame f = currentFrame();
    const double W = Public::widthScreenReference, H = Public::heightScreenReference;
    const double cw = f.width, ch = f.height;
    // multiplication first, as the frame values are authored
    set("x", number(resource, "x") * W / cw);
    set("width", number(resource, "w") * W / cw);
    set("y", number(resource, "y") * H / ch);
    set("height", number(resource, "h") * H / ch);
    const QString showMode = text(resource, "showMode");
    if (text(resource, "type") != QLatin1String("MAIL")
        && (showMode == QLatin1String("POPUP") || showMode == QLatin1String("GROUPS"))) {
        set("popUpX", number(resource, "popUpX") * W / cw);
        set("popUpWidth", number(resource, "popUpW") * W / cw);
        set("popUpY", number(resource, "popUpY") * H / ch);
        set("popUpHeight", number(resource, "popUpH") * H / ch);
    }
}
} // namespace

void Public::calculateDimensions(const QObject *resource, QObject *target)
{
    if (!target)
        return;
    scale(resource, [target](const char *name, double v) { target->setProperty(name, v); });
}

void Public::calculateDimensions(const QObject *resource, QVariantMap &target)
{
    scale(resource, [&target](const char *name, double v) { target.insert(QString::fromLatin1(name), v); });
}

void Public::actualizarCatalogoSincronizado(const QString &idScheduler)
{
    for (Catalog *c : catalogsArr.get())
        if (c && c->idScheduler() == idScheduler) {
            c->setSincronizado(true);
            c->setActualizaciones(false);
        }
}

void Public::desactivarCatalogoSincronizado(const QString &idScheduler)
{
    for (Catalog *c : catalogsArr.get())
        if (c && c->idScheduler() == idScheduler) {
            c->setSincronizado(false);
            c->setActualizaciones(false);
        }
}

void Public::sortCatalogArr()
{
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    // observers hear of the new order also when it stays the same
    catalogsArr.sort([&collator](const Catalog *a, const Catalog *b) {
        return collator.compare(a ? a->nombre() : QString(), b ? b->nombre() : QString()) < 0;
    });
}

void Public::resetCatalogsForTests()
{
    catalogsArr = QList<Catalog *>();
    catalogCurrent = QPointer<Catalog>();
}
