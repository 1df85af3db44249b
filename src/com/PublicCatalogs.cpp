// Public's helpers over the catalog list and the open catalog.
#include "com/Catalog.h"
#include "com/CatalogFrame.h"
#include "com/Public.h"

#include <QCollator>

namespace {
// A null object or a property it does not have reads as the empty text here, and as 0 in number()
// below.
QString text(const QObject *o, const char *name) { return o ? o->property(name).toString() : QString(); }
double number(const QObject *o, const char *name) { return o ? o->property(name).toDouble() : 0.0; }

// Hands each result to set, so both overloads of calculateDimensions share this arithmetic. With a
// page area 1000 wide and a frame 500 wide, an x of 50 becomes 50 * 1000 / 500 = 100.
template <typename Set>
void scale(const QObject *resource, Set set)
{
    if (!resource)
        return;
    const double W = Public::widthScreenReference, H = Public::heightScreenReference;
    // a catalog without any frame is laid out in the page area itself
    QSizeF frame = CatalogFrame::of(Public::catalogCurrent.get());
    // A size counts as empty when either side is zero or less, which could not serve as a divisor;
    // taking the page area as the frame makes the factor 1.
    if (frame.isEmpty())
        frame = QSizeF(W, H);
    const double cw = frame.width(), ch = frame.height();
    // multiplication first, as the frame values are authored
    set("x", number(resource, "x") * W / cw);
    set("width", number(resource, "w") * W / cw);
    set("y", number(resource, "y") * H / ch);
    set("height", number(resource, "h") * H / ch);
    const QString showMode = text(resource, "showMode");
    // A MAIL item gets no popup rectangle even in a popup show mode, so the target keeps what it
    // had under those names.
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
    // A name that the target's class does not declare becomes a dynamic property of it.
    scale(resource, [target](const char *name, double v) { target->setProperty(name, v); });
}

void Public::calculateDimensions(const QObject *resource, QVariantMap &target)
{
    scale(resource, [&target](const char *name, double v) { target.insert(QString::fromLatin1(name), v); });
}

// Goes through the whole list without stopping at a match, so entries sharing the scheduler id are
// all updated. Null entries are passed over.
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
    // Digits compare as characters, so "10" sorts before "9".
    collator.setNumericMode(false);
    // observers hear of the new order also when it stays the same
    catalogsArr.sort([&collator](const Catalog *a, const Catalog *b) {
        // A null entry compares as an empty name and so comes before the named ones. Equal names
        // must give false here, as sorting needs a strict order.
        return collator.compare(a ? a->nombre() : QString(), b ? b->nombre() : QString()) < 0;
    });
}

void Public::resetCatalogsForTests()
{
    catalogsArr = QList<Catalog *>();
    catalogCurrent = QPointer<Catalog>();
}
