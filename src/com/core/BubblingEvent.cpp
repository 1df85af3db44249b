/*
 * Keeps listeners per element and carries an event from its target up through the ancestors. Each
 * element's listeners live in a registry object that is its child, created on the first listen()
 * and destroyed with the element. dispatch() calls deliver() on one element after another and
 * finds the next through parentOf(). Handlers may add or remove listeners or delete objects along
 * the way, so the walk holds guarded pointers and checks them again after each call.
 */
#include "com/core/BubblingEvent.h"

#include <QHash>

namespace {
struct Listener {
    QString type;
    QPointer<QObject> context;
    EventListeners::Handler handler;
    quint64 id;
};

// Registry kept as a hidden child of the element.
class ListenerRegistry : public QObject {
public:
    using QObject::QObject;
    QList<Listener> listeners;
    quint64 nextId = 1;
};

ListenerRegistry *registryOf(QObject *element, bool create)
{
    if (!element)
        return nullptr;
    static const QString name = QStringLiteral("__qzm_listeners");
    // The name identifies the registry among the element's direct children, so no other child may
    // carry it.
    auto *r = element->findChild<ListenerRegistry *>(name, Qt::FindDirectChildrenOnly);
    if (!r && create) {
        r = new ListenerRegistry(element);
        r->setObjectName(name);
    }
    return r;
}

std::function<QObject *(QObject *)> &graphicsResolver()
{
    static std::function<QObject *(QObject *)> r;
    return r;
}
} // namespace

void EventListeners::listen(QObject *element, const QString &type, QObject *context, Handler handler)
{
    auto *r = registryOf(element, true);
    if (!r)
        return;
    r->listeners.append({type, QPointer<QObject>(context), std::move(handler), r->nextId++});
}

void EventListeners::unlisten(QObject *element, const QString &type, QObject *context)
{
    // Also clears entries of this type whose context has been destroyed, whichever context was
    // asked for.
    if (auto *r = registryOf(element, false))
        r->listeners.removeIf(
            [&](const Listener &l) { return l.type == type && (!l.context || l.context == context); });
}

bool EventListeners::hasListener(QObject *element, const QString &type)
{
    auto *r = registryOf(element, false);
    if (!r)
        return false;
    for (const Listener &l : r->listeners)
        if (l.type == type && l.context)
            return true;
    return false;
}

void EventListeners::setGraphicsParentResolver(std::function<QObject *(QObject *)> resolver)
{
    graphicsResolver() = std::move(resolver);
}

QObject *EventListeners::parentOf(QObject *element)
{
    if (!element)
        return nullptr;
    if (auto &resolve = graphicsResolver()) {
        // answers element itself when it is not a graphics object
        QObject *up = resolve(element);
        // A null answer from the resolver is final and ends the climb; only getting element back
        // leads to the QObject parent.
        if (up != element)
            return up;
    }
    return element->parent();
}

bool EventListeners::deliver(QObject *element, BubblingEvent &event)
{
    // Guarded because a handler may delete the element, and its registry with it; the loop then
    // stops.
    QPointer<ListenerRegistry> r = registryOf(element, false);
    if (!r)
        return false;
    event.m_currentTarget = element;
    // a snapshot: handlers may add or remove listeners
    const QList<Listener> snapshot = r->listeners;
    for (const Listener &l : snapshot) {
        if (l.type != event.type() || !l.context)
            continue;
        if (!r)
            break;
        // Looks the id up in the live list, so a listener removed by an earlier handler is not
        // called. One added meanwhile is missing from the snapshot and waits for the next event.
        const bool stillThere =
            std::any_of(r->listeners.cbegin(), r->listeners.cend(), [&](const Listener &x) { return x.id == l.id; });
        if (!stillThere)
            continue;
        l.handler(event);
    }
    if (r)
        r->listeners.removeIf([](const Listener &l) { return !l.context; });
    // Acceptance is looked at only after the loop, so accepting keeps the event from the ancestors
    // but not from the remaining listeners of this element.
    return event.isAccepted();
}

bool EventListeners::dispatch(QObject *target, BubblingEvent &event)
{
    event.m_target = target;
    QPointer<QObject> node = target;
    // If a handler deletes the node, the guarded pointer turns null, parentOf() answers nullptr
    // and the walk ends.
    while (node) {
        if (deliver(node, event) || !event.bubbles())
            break;
        node = parentOf(node);
    }
    event.m_currentTarget = nullptr;
    // Independent of acceptance: an accepted event still returns true unless a cancelable one had
    // its default prevented.
    return !event.isDefaultPrevented();
}
