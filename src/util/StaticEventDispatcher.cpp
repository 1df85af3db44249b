/*
 * Forwards each call to EventListeners with one shared QObject as the target, so senders and
 * listeners need no reference to each other. That object is created at the first use and is not
 * deleted.
 */
#include "util/StaticEventDispatcher.h"

QObject *StaticEventDispatcher::bus()
{
    static QObject *dispatcher = new QObject; // lives for the run
    return dispatcher;
}

void StaticEventDispatcher::addEventListener(const QString &type, QObject *context, EventListeners::Handler listener)
{
    EventListeners::listen(bus(), type, context, std::move(listener));
}

void StaticEventDispatcher::removeEventListener(const QString &type, QObject *context)
{
    EventListeners::unlisten(bus(), type, context);
}

bool StaticEventDispatcher::dispatchEvent(BubblingEvent &event) { return EventListeners::dispatch(bus(), event); }

bool StaticEventDispatcher::hasEventListener(const QString &type) { return EventListeners::hasListener(bus(), type); }
