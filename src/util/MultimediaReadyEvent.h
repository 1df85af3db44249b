#pragma once

#include "com/core/BubblingEvent.h"

// A page has painted its resources into its group.
class MultimediaReadyEvent : public BubblingEvent {
public:
    static inline const QString MULTIMEDIA_READY = QStringLiteral("MULTIMEDIA_READY");

    explicit MultimediaReadyEvent(const QString &type, double pageNumber, bool bubbles = false, bool cancelable = false)
        : BubblingEvent(type, pageNumber, bubbles, cancelable), pageNumber(pageNumber)
    {
    }

    double pageNumber;
};
