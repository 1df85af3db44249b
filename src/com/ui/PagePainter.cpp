// The page painter: the operations of Page that make, place and take away
// the components of its resources.
#include "com/Page.h"

#include "com/Public.h"
#include "com/Resource.h"
#include "com/core/BubblingEvent.h"
#include "components/ComponentFactory.h"
#include "components/GroupButton.h"
#include "components/GroupButtonContainer.h"
#include "components/GroupContainer.h"
#include "components/LinkResource.h"
#include "components/MultimediaGroup.h"
#include "components/PopupResource.h"
#include "components/SliderContainer.h"
#include "components/SwfContainer.h"
#include "util/MultimediaReadyEvent.h"

#include <QLoggingCategory>
#include <QTimer>
#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcPage, "com.Page")

namespace {
bool isType(const Resource *r, const char *type) { return r->type() == QLatin1String(type); }

// The nested page of a group container, when it has one.
Page *nestedPageOf(QObject *component)
{
    // The cast gives null for a null pointer or another type, so callers can pass a display object
    // that was not set.
    auto *container = qobject_cast<GroupContainer *>(component);
    return container ? container->groupContainer.data() : nullptr;
}

// The nested page inside the open content of a "PAGE_GRO" group button.
Page *openNestedPageOf(const GroupButton *button)
{
    // Goes from the button's resource to its display object, the content's media and the page
    // inside; a missing step on the way gives null.
    if (!button->resource)
        return nullptr;
    auto *open = qobject_cast<GroupButtonContainer *>(button->resource->displayObject());
    return open ? nestedPageOf(open->media) : nullptr;
}

// Releases a component taken off the page; later, since the teardown may
// come from one of its own handlers.
void release(QGraphicsObject *component) { component->deleteLater(); }
} // namespace

MultimediaGroup *Page::viewContainer() const { return m_viewContainer; }

void Page::setViewContainer(MultimediaGroup *group)
{
    if (m_viewContainer != group)
        m_viewContainer = group;
}

// Builds the page in one go: sorts the resources, makes and places a component or group button for
// each that qualifies, then reports. Nothing from an earlier painting is taken away here, so a
// page that is painted already needs reset first.
void Page::paintResources()
{
    MultimediaGroup *group = m_viewContainer;
    if (!group)
        return;
    // orden descending; a value that is no number comes first
    std::stable_sort(m_resourcesArr.begin(), m_resourcesArr.end(), [](const Resource *a, const Resource *b) {
        // A plain x > y is false both ways for a NaN, which would make it equal to every number
        // and break the ordering the sort requires. Values 1, NaN, 3 become NaN, 3, 1; equal
        // values keep their present order.
        const double x = a->orden(), y = b->orden();
        if (std::isnan(x) || std::isnan(y))
            return std::isnan(x) && !std::isnan(y);
        return x > y;
    });
    // Works on a copy, so the loop does not depend on the member list staying unchanged while
    // components are made.
    const QList<Resource *> resources = m_resourcesArr;
    for (Resource *r : resources) {
        const QString mode = r->showMode();
        if (mode == Resource::SHOWMODE_LAYOUT && (isType(r, "VIDEO") || isType(r, "HTML") || isType(r, "PDF")))
            continue;
        // Handled before the factory call, because a group resource is represented by its button
        // and needs no component yet.
        if (mode == Resource::SHOWMODE_GROUPS) {
            makeGroupResource(r);
            continue;
        }
        PageComponent *component = ComponentFactory::makeComponent(r);
        if (!component)
            continue;
        if (isType(r, "GOTO") || isType(r, "MAIL")) {
            // go-to and mail buttons stand on the page in any show mode
            r->setDisplayObject(component);
            Public::addMediaToLayerContainer(group, component, r->capa());
        } else {
            // Sorted out before the lists below are filled, so that they do not take in a
            // component that is deleted at once.
            if (mode != Resource::SHOWMODE_LAYOUT && mode != Resource::SHOWMODE_POPUP) {
                delete component;
                continue;
            }
            // Remembered so that notificarPaginaVisible can start the sliders and pass the call on
            // to nested pages without searching the layers.
            if (auto *slider = qobject_cast<SliderContainer *>(component))
                m_slidersArray.append(slider);
            if (auto *nested = qobject_cast<GroupContainer *>(component))
                m_groupArray.append(nested);
            makeResource(r, component);
        }
    }
    // a nested group page waits for no report; every other page reports,
    // also one without an id, so that its slot can finish its build
    if (!m_groupPage) {
        if (m_idContent.isEmpty())
            qCInfo(lcPage) << "page without id painted" << m_nombre;
        // Sent after the loop, so that a receiver finds the components in place.
        MultimediaReadyEvent ready(MultimediaReadyEvent::MULTIMEDIA_READY, m_numeroPagina, true);
        EventListeners::dispatch(group, ready);
    }
}

// Layout places the component itself. Popup wraps it: the component goes into a popup frame, the
// frame belongs to a link button, and the link is what stands on the page. With a null argument or
// no view container nothing happens.
void Page::makeResource(Resource *resource, PageComponent *component)
{
    MultimediaGroup *group = m_viewContainer;
    if (!group || !resource || !component)
        return;
    const QString mode = resource->showMode();
    if (mode == Resource::SHOWMODE_LAYOUT) {
        Public::calculateDimensions(resource, component);
        resource->setDisplayObject(component);
        Public::addMediaToLayerContainer(group, component, resource->capa());
        return;
    }
    if (mode == Resource::SHOWMODE_POPUP) {
        PopupResource *popup = ComponentFactory::makePopupResource(resource);
        Public::calculateDimensions(resource, popup);
        // Relative to the frame: the content starts at its corner and fills the popup's inner
        // size, while the position on the page belongs to the frame.
        component->setPos(0, 0);
        component->setSize(popup->popUpWidth, popup->popUpHeight);
        if (PageComponent *content = popup->target) {
            // Taken before the component joins, so that the first entry is one of the target's own
            // children; the component is then stacked beneath it and does not cover them.
            const QList<QGraphicsItem *> before = content->childItems();
            component->setParentItem(content);
            if (!before.isEmpty())
                component->stackBefore(before.constFirst());
        }
        popup->cerrarVisible = resource->cerrar() == 1;
        popup->marcoVisible = resource->marco() == 1;
        LinkResource *link = ComponentFactory::makeLinkResource(resource);
        // The link covers the same rectangle as its popup, so calculateDimensions must have run on
        // the popup before these lines.
        link->buttonX = popup->x();
        link->buttonY = popup->y();
        link->buttonWidth = popup->width();
        link->buttonHeight = popup->height();
        link->resource = resource;
        link->popup = popup;
        // the link button owns its popup frame
        popup->setParent(link);
        // The link and not the component is the display object. When reset releases it, the popup
        // goes too, being its QObject child.
        resource->setDisplayObject(link);
        Public::addMediaToLayerContainer(group, link, resource->capa());
        return;
    }
    // any other show mode places nothing
    delete component;
}

// Puts a button on the page in place of the content. The button knows its resource and the view
// container, and it reports through an event when the others of its group have to close.
void Page::makeGroupResource(Resource *resource)
{
    MultimediaGroup *group = m_viewContainer;
    if (!group || !resource)
        return;
    // These get no button and so do not appear in m_groupButtonsArr either.
    if (isType(resource, "PDF") || (isType(resource, "PAGE_SLI") && resource->resourcesArr().isEmpty()))
        return;
    GroupButton *button = ComponentFactory::makeGroupButton(resource);
    QVariantMap rect;
    Public::calculateDimensions(resource, rect);
    // A key missing from the map reads as 0.
    button->buttonX = rect.value(QStringLiteral("x")).toDouble();
    button->buttonY = rect.value(QStringLiteral("y")).toDouble();
    button->buttonWidth = rect.value(QStringLiteral("width")).toDouble();
    button->buttonHeight = rect.value(QStringLiteral("height")).toDouble();
    button->resource = resource;
    button->_refViewContainer = group;
    // The listener checks this pointer, since the button may be gone by the time a report arrives.
    QPointer<GroupButton> weak = button;
    EventListeners::listen(button, GroupButton::CLOSE_GROUP_ASOCIATES_RESOURCES, this, [this, weak](BubblingEvent &) {
        if (weak)
            groupButtonReported(weak);
    });
    Public::addMediaToLayerContainer(group, button, resource->capa());
    m_groupButtonsArr.append(button);
}

void Page::groupButtonReported(GroupButton *button)
{
    // the last reporter wins; the delay counts from the first report
    m_resourseTarget = button->resource;
    QTimer &timer = timerTransiciones();
    // This runs for every report. Without the unique connection, three reports would make
    // closeGroupMates run three times for one timeout.
    connect(&timer, &QTimer::timeout, this, &Page::closeGroupMates, Qt::UniqueConnection);
    if (!timer.isActive())
        timer.start();
}

void Page::closeGroupMates()
{
    // Stopped first, so that the timer does not fire again and the next report can start a new
    // delay.
    if (m_timerTransiciones)
        m_timerTransiciones->stop();
    Resource *target = m_resourseTarget;
    if (!target)
        return;
    // With A, B and C in one group and C reporting last, A and B are removed and C stays. The
    // comparison goes by content id, so another button with C's content stays as well.
    const QString groupName = target->buttonGroup();
    const QString id = target->idContent();
    const QList<QPointer<GroupButton>> buttons = m_groupButtonsArr;
    for (const QPointer<GroupButton> &b : buttons) {
        if (b && b->resource && b->resource->buttonGroup() == groupName && b->resource->idContent() != id)
            b->remove(true);
    }
}

void Page::removeAllGroupResources()
{
    // The list is copied and each pointer checked in its turn, because remove may run code that
    // changes the list or deletes a button. The other loops over group buttons follow the same
    // pattern.
    const QList<QPointer<GroupButton>> buttons = m_groupButtonsArr;
    for (const QPointer<GroupButton> &b : buttons)
        if (b)
            b->remove(true);
}

// Closes HTML and video content at any depth. Nested pages are reached in two ways: through group
// buttons whose content is open, and through group containers that stand directly on the page. The
// nested group itself stays as it is.
void Page::removeAllHTMLGroupResources()
{
    const QList<QPointer<GroupButton>> buttons = m_groupButtonsArr;
    for (const QPointer<GroupButton> &b : buttons) {
        if (!b || !b->resource)
            continue;
        if (isType(b->resource, "HTML") || isType(b->resource, "VIDEO"))
            b->remove();
        else if (isType(b->resource, "PAGE_GRO"))
            if (Page *nested = openNestedPageOf(b))
                nested->removeAllHTMLGroupResources();
    }
    const QList<Resource *> resources = m_resourcesArr;
    for (Resource *r : resources) {
        // Layout groups have no button, so they are found through their resource's display object.
        if (isType(r, "PAGE_GRO") && r->showMode() == Resource::SHOWMODE_LAYOUT)
            if (Page *nested = nestedPageOf(r->displayObject()))
                nested->removeAllHTMLGroupResources();
    }
}

void Page::removeAllPopUps()
{
    if (!m_viewContainer)
        return;
    // Collected before any popup is closed, since closing may change the layers being walked.
    // Links that are direct children of a layer are found, which is how makeResource places them.
    QList<QPointer<LinkResource>> links;
    for (MultimediaLayer *layer : m_viewContainer->layers())
        for (QGraphicsItem *item : layer->childItems())
            if (auto *link = qobject_cast<LinkResource *>(item->toGraphicsObject()))
                links.append(link);
    for (const QPointer<LinkResource> &link : links)
        if (link && link->popup)
            link->popup->closePopUp();
}

void Page::removeAllCloseOutsideGroupResources()
{
    const QList<QPointer<GroupButton>> buttons = m_groupButtonsArr;
    for (const QPointer<GroupButton> &b : buttons)
        if (b && b->resource && b->resource->cerrarAfuera() == 1)
            b->remove(true);
}

void Page::removeAllGroupResourcesRepeatAnimation()
{
    const QList<QPointer<GroupButton>> buttons = m_groupButtonsArr;
    for (const QPointer<GroupButton> &b : buttons)
        if (b && b->resource && b->resource->bounds().number(QLatin1String("repeatAnimation")) == 1)
            b->remove(false);
}

void Page::notificarPaginaVisible(bool pageChanged)
{
    const QList<QPointer<SliderContainer>> sliders = m_slidersArray;
    // Sliders inside popups are in this list too, as paintResources adds them in either mode; the
    // mode check leaves them out here.
    for (const QPointer<SliderContainer> &s : sliders)
        if (s && s->resource && s->resource->showMode() == Resource::SHOWMODE_LAYOUT)
            s->startSlider();
    // Buttons marked as opened open when the page has changed, not on a mere repeat of the call.
    if (pageChanged) {
        const QList<QPointer<GroupButton>> buttons = m_groupButtonsArr;
        for (const QPointer<GroupButton> &b : buttons)
            if (b && b->resource && b->resource->bounds().number(QLatin1String("opened")) == 1)
                b->createAndOperResource();
    }
    const QList<QPointer<GroupContainer>> groups = m_groupArray;
    for (const QPointer<GroupContainer> &g : groups)
        if (g && g->groupContainer)
            g->groupContainer->notificarPaginaVisible(false);
}

// Takes the painted components off the page and forgets them, so that paintResources can build it
// again. The resources themselves stay.
void Page::reset()
{
    // A pending group close must not run against a page that is being taken down.
    if (m_timerTransiciones)
        m_timerTransiciones->stop();
    if (MultimediaGroup *group = m_viewContainer) {
        const QList<QPointer<GroupButton>> buttons = m_groupButtonsArr;
        for (const QPointer<GroupButton> &b : buttons)
            if (b)
                b->remove(false);
        const QList<Resource *> resources = m_resourcesArr;
        for (Resource *r : resources) {
            auto *component = qobject_cast<PageComponent *>(r->displayObject());
            if (!component)
                continue;
            // Video, HTML and SWF content is shut down while its component is still on the page,
            // before it leaves the layer.
            if ((isType(r, "VIDEO") || isType(r, "HTML")) && component->offersRemove())
                component->remove();
            else if (auto *swf = qobject_cast<SwfContainer *>(component); swf && isType(r, "SWF"))
                swf->unloadAndStop();
            if (Public::getElementIndexInLayer(group, component, r->capa()) < 0)
                continue; // not where it should be: left alone
            Public::removeElementFromLayer(group, component, r->capa());
            // Cleared before the deferred deletion, so that no later call finds a component
            // through the resource that is about to go.
            r->setDisplayObject(nullptr);
            release(component);
        }
    }
    // Done without a view container too, so the next painting starts with empty lists.
    m_slidersArray.clear();
    m_groupButtonsArr.clear();
    m_groupArray.clear();
}

// Refreshes the present components in place; none is made, moved or taken away, and those that do
// not offer a refresh are passed over.
void Page::refresh()
{
    if (!m_viewContainer)
        return;
    const QList<Resource *> resources = m_resourcesArr;
    for (Resource *r : resources)
        if (auto *component = qobject_cast<PageComponent *>(r->displayObject());
            component && component->offersRefresh())
            component->refresh();
}
