#pragma once

#include <QString>

// A file is in place in the downloads folder under its final name.
class ResourceUpdatedEvent {
public:
    static inline const QString RESOURCE_UPDATED = QStringLiteral("resourceUpdated");

    ResourceUpdatedEvent() = default;
    ResourceUpdatedEvent(const QString &type, const QString &filename) : type(type), filename(filename) {}

    QString type;
    QString filename;
    bool bubbles = false;
    bool cancelable = false;
};
