#pragma once

#include "com/core/BubblingEvent.h"

// The application-wide event bus.
class StaticEventDispatcher {
public:
    StaticEventDispatcher() = delete; // a singleton held by the class

    static inline const QString CATALOGS_LOAD_OK = QStringLiteral("CATALOGS_LOAD_OK");

    // The listener lives as long as its context (a weak reference).
    static void addEventListener(const QString &type, QObject *context, EventListeners::Handler listener);
    static void removeEventListener(const QString &type, QObject *context);
    static bool dispatchEvent(BubblingEvent &event);
    static bool hasEventListener(const QString &type);

private:
    static QObject *bus();
};
