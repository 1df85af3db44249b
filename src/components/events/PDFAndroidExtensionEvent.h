#pragma once

#include "com/core/BubblingEvent.h"

// A status of the native PDF plug-in; the type is the plug-in's code.
class PDFAndroidExtensionEvent : public BubblingEvent {
public:
    static inline const QString PDF_OPEN = QStringLiteral("PDF_OPEN");
    static inline const QString PDF_CLOSE = QStringLiteral("PDF_CLOSE");

    explicit PDFAndroidExtensionEvent(const QString &type, bool bubbles = false, bool cancelable = false)
        : BubblingEvent(type, {}, bubbles, cancelable)
    {
    }
};
