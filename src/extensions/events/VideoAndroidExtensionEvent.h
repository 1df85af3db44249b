/*
 * Carries a status code of the video plug-in to listeners as an event whose type is the code
 * itself; the constants are codes to compare with, while the constructor accepts other text too
 * and by default neither bubbles nor allows cancelling.
 */
#pragma once

#include "com/core/BubblingEvent.h"

// A status of the native video plug-in; the type is the plug-in's code.
class VideoAndroidExtensionEvent : public BubblingEvent {
public:
    static inline const QString VIDEO_OPEN = QStringLiteral("VIDEO_OPEN");
    static inline const QString VIDEO_CLOSE = QStringLiteral("VIDEO_CLOSE");
    static inline const QString VIDEO_PLAY = QStringLiteral("VIDEO_PLAY");
    static inline const QString VIDEO_STOP = QStringLiteral("VIDEO_STOP");
    static inline const QString VIDEO_PAUSE = QStringLiteral("VIDEO_PAUSE");
    static inline const QString VIDEO_RESUME = QStringLiteral("VIDEO_RESUME");

    explicit VideoAndroidExtensionEvent(const QString &type, bool bubbles = false, bool cancelable = false)
        : BubblingEvent(type, {}, bubbles, cancelable)
    {
    }
};
