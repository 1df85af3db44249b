/*
 * Turns a resource into the graphics component that displays it. A request first looks for a
 * replacement maker in one table shared by the whole process, and otherwise falls back to the
 * built-in choice, which compares the type text and for some types the device kind. Group buttons,
 * popups and links take a second path: a default object is built first, and made() decides whether
 * it or the replacement's result survives. Both paths end by logging placeholders, and the caller
 * gets a bare pointer to place.
 */
#include "components/ComponentFactory.h"

#include "com/Public.h"
#include "com/Resource.h"
#include "components/CustomLabel.h"
#include "components/GalleryPresenterContainer.h"
#include "components/GoToButton.h"
#include "components/GraphicsBitmap.h"
#include "components/GroupButton.h"
#include "components/GroupContainer.h"
#include "components/HTMLControl.h"
#include "components/ImageContainer.h"
#include "components/LinkResource.h"
#include "components/MailSender.h"
#include "components/PDFAndroidExtensionVisualElement.h"
#include "components/PopupResource.h"
#include "components/SliderContainer.h"
#include "components/SwfContainer.h"
#include "components/VideoAndroidExtensionVisualElement.h"
#include "components/VideoPlayer.h"
#include "components/ViewerUrl.h"
#include "platform/widgets/MovieLoaderElement.h"

#include <QHash>
#include <QLoggingCategory>
#include <cmath>

Q_LOGGING_CATEGORY(lcComponentFactory, "components.ComponentFactory")

namespace {
// The table is a function-local static, built on first use, so a maker may be registered during
// static initialisation of another file without depending on the order.
QHash<QString, ComponentFactory::Maker> &overrides()
{
    static QHash<QString, ComponentFactory::Maker> m;
    return m;
}

bool isDevice(const QString &kind) { return Public::DEVICE_OS.get() == kind; }

// Shared by the types that open in a viewer: "VIDEO" and "PDF" on iOS, and "HTML" off the desktop.
// They differ only in the address passed in.
ViewerUrl *viewer(Resource *r, const QString &url)
{
    auto *v = new ViewerUrl;
    v->setSource(url, r->autoPlay());
    v->showMode = r->showMode();
    return v;
}

HTMLControl *htmlControl(HTMLControl::Content content, const QString &location)
{
    auto *c = new HTMLControl(content);
    c->location = location;
    return c;
}

// The type comparison is exact and case-sensitive, so "image" counts as unknown. A null result is
// a normal answer that the caller must handle.
PageComponent *builtIn(Resource *r)
{
    const QString type = r->type();
    // The device kind is read anew on each call, so a change of DEVICE_OS counts from the next
    // component on.
    const bool android = isDevice(Public::OS_ANDROID), ios = isDevice(Public::OS_IOS),
               desktop = isDevice(Public::OS_DESKTOP);
    if (type == QLatin1String("IMAGE")) {
        auto *c = new ImageContainer;
        auto *img = new GraphicsBitmap;
        img->setSmooth(true);
        img->setSource(r->pathContent());
        c->setImg(img);
        c->resource = r;
        c->setCacheMode(QGraphicsItem::ItemCoordinateCache);
        return c;
    }
    if (type == QLatin1String("VIDEO")) {
        if (android) {
            auto *v = new VideoAndroidExtensionVisualElement;
            v->setSource(r->pathContent());
            return v;
        }
        if (ios)
            return viewer(r, r->pathContent());
        if (desktop) {
            auto *v = new VideoPlayer;
            v->setSource(r->pathContent());
            return v;
        }
        return nullptr;
    }
    if (type == QLatin1String("HTML")) {
        // Unlike "VIDEO" and "PDF", this type has no null case: a device that is not the desktop,
        // even an unknown one, gets the viewer.
        if (desktop)
            return htmlControl(HTMLControl::Content::WebPage, r->url_mail());
        return viewer(r, r->url_mail());
    }
    if (type == QLatin1String("PDF")) {
        if (android) {
            auto *p = new PDFAndroidExtensionVisualElement;
            p->setSource(r->pathContent());
            return p;
        }
        if (ios)
            return viewer(r, r->pathContent());
        if (desktop)
            return htmlControl(HTMLControl::Content::PdfFile, r->pathContent());
        return nullptr;
    }
    if (type == QLatin1String("GOTO")) {
        auto *b = new GoToButton;
        QVariantMap rect;
        // The call fills the map that the next lines read. A key it does not contain reads as 0,
        // because an invalid QVariant converts to 0.
        Public::calculateDimensions(r, rect);
        b->resource = r;
        b->buttonX = rect.value(QStringLiteral("x")).toDouble();
        b->buttonY = rect.value(QStringLiteral("y")).toDouble();
        b->buttonWidth = rect.value(QStringLiteral("width")).toDouble();
        b->buttonHeight = rect.value(QStringLiteral("height")).toDouble();
        b->setCacheMode(QGraphicsItem::ItemCoordinateCache);
        return b;
    }
    if (type == QLatin1String("MAIL")) {
        auto *m = new MailSender;
        m->direccion = r->url_mail();
        // Here the component itself is handed over for sizing, so width() and height() must be
        // read after this call. The position comes from the resource instead.
        Public::calculateDimensions(r, m);
        m->buttonX = r->x();
        m->buttonY = r->y();
        m->buttonWidth = m->width();
        m->buttonHeight = m->height();
        // A value of 1 hides the button with alpha 0; other values give 1.
        m->buttonAlpha = r->transparent() == 1 ? 0 : 1;
        m->setCacheMode(QGraphicsItem::ItemCoordinateCache);
        return m;
    }
    if (type == QLatin1String("SWF")) {
        auto *s = new SwfContainer;
        s->resource = r;
        s->swfLoader()->setSource(r->pathContent());
        return s;
    }
    if (type == QLatin1String("PAGE_SLI")) {
        // Tested before anything is allocated, so an empty slider leaves no object behind.
        if (r->resourcesArr().isEmpty())
            return nullptr;
        auto *s = new SliderContainer;
        s->resource = r;
        return s;
    }
    if (type == QLatin1String("PAGE_GRO")) {
        auto *g = new GroupContainer;
        g->groupResource = r;
        return g;
    }
    if (type == QLatin1String("PAGE_GAL")) {
        auto *g = new GalleryPresenterContainer;
        g->resource = r;
        return g;
    }
    if (type == QLatin1String("TEXT")) {
        auto *l = new CustomLabel;
        const SettingsElement &s = r->bounds();
        l->fontFamily = s.value(QLatin1String("tipoFuente"));
        l->fontColor = s.value(QLatin1String("colorFuente"));
        const double size = s.number(QLatin1String("tamanoFuente"));
        // Converting NaN or infinity to int is undefined, so both become 0. The fraction is
        // dropped: 14.9 gives 14, while 0.5 gives 0, which the label then draws at its default
        // size.
        l->fontSize = std::isfinite(size) ? int(std::trunc(size)) : 0;
        l->fontAlpha = s.value(QLatin1String("fontAlpha"));
        l->text = r->url_mail();
        return l;
    }
    // "AUDIO", "MAP", "PLUGIN_EXPO", "SUBCAT" and unknown types show nothing
    return nullptr;
}

// Takes ownership of the fallback and returns exactly one live object. A replacement that is a T
// wins and the fallback is deleted; one of another class is deleted and the fallback returned. A
// maker that returns null also ends at the fallback, since casting and deleting null are harmless.
template <typename T>
T *made(const QString &kind, Resource *r, T *fallback)
{
    // For a kind without an entry value() gives an empty function, which tests false. The maker is
    // copied out of the table, so it may itself call setMaker() without destroying the function
    // that is running.
    if (const ComponentFactory::Maker maker = overrides().value(kind)) {
        PageComponent *c = maker(r);
        if (auto *t = qobject_cast<T *>(c)) {
            delete fallback;
            return t;
        }
        delete c;
    }
    return fallback;
}

// Accepts null, because makeComponent() passes on whatever the maker or builtIn() returned.
void logPlaceholder(const PageComponent *c, const Resource *r)
{
    if (c && c->isPlaceholder())
        qCInfo(lcComponentFactory).noquote()
            << "placeholder" << c->placeholderKind() << "for" << r->type() << "item" << r->idContent();
}
} // namespace

PageComponent *ComponentFactory::makeComponent(Resource *resource)
{
    if (!resource)
        return nullptr;
    PageComponent *c = nullptr;
    // A replacement has the last word: when it returns null, builtIn() is not tried.
    if (const Maker maker = overrides().value(resource->type()))
        c = maker(resource);
    else
        c = builtIn(resource);
    logPlaceholder(c, resource);
    return c;
}

GroupButton *ComponentFactory::makeGroupButton(Resource *resource)
{
    GroupButton *b = made<GroupButton>(GROUP_BUTTON, resource, new GroupButton);
    // Set after made(), so a replacement button gets the resource too, whatever its maker had put
    // there.
    b->resource = resource;
    logPlaceholder(b, resource);
    return b;
}

PopupResource *ComponentFactory::makePopupResource(Resource *resource)
{
    // The popup comes back as made() chose it; no resource field is assigned at this point.
    PopupResource *p = made<PopupResource>(POPUP_FRAME, resource, new PopupResource);
    logPlaceholder(p, resource);
    return p;
}

LinkResource *ComponentFactory::makeLinkResource(Resource *resource)
{
    LinkResource *l = made<LinkResource>(LINK_BUTTON, resource, new LinkResource);
    l->resource = resource;
    logPlaceholder(l, resource);
    return l;
}

// Replaces an earlier maker of the same kind. Components already made are not touched.
void ComponentFactory::setMaker(const QString &kind, Maker maker)
{
    if (maker)
        overrides().insert(kind, std::move(maker));
    else
        overrides().remove(kind);
}

void ComponentFactory::resetMakers() { overrides().clear(); }
