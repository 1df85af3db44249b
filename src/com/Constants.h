/*
 * Holds the strings by which components recognise requests, states and modes, as one shared
 * definition in place of literals repeated at each use. They are plain QString values compared by
 * content, so the compiler does not stop a string of one group from being passed where another is
 * expected.
 */
#pragma once

#include <QString>

// Event-type and mode strings shared between components.
class Constants {
public:
    // There is no state to hold, so the class cannot be constructed; the strings are read through
    // the class name.
    Constants() = delete;

    // catalog card requests (bubbling)
    static inline const QString CATALOG_SYNC_REQUEST = QStringLiteral("CATALOG_SYNC_REQUEST");
    static inline const QString CATALOG_PLAY_REQUEST = QStringLiteral("CATALOG_PLAY_REQUEST");
    static inline const QString CATALOG_DELETE_REQUEST = QStringLiteral("CATALOG_DELETE_REQUEST");
    // Distinct from DOCUMENT_FULLSCREEN_REQUEST below: a comparison with one does not match the
    // other.
    static inline const QString CATALOG_FULLSCREEN_REQUEST = QStringLiteral("CATALOG_FULLSCREEN_REQUEST");
    // viewer requests
    static inline const QString DOCUMENT_FULLSCREEN_REQUEST = QStringLiteral("DOCUMENT_FULLSCREEN_REQUEST");
    // The doubled underscore is part of the value, as in SINGLE__ITEM, so a literal written
    // elsewhere has to repeat it exactly.
    static inline const QString SLIDER__TOUCH_BEGIN = QStringLiteral("SLIDER__TOUCH_BEGIN");
    static inline const QString SLIDER__TOUCH_END = QStringLiteral("SLIDER__TOUCH_END");
    static inline const QString SHOW_BAR_REQUEST = QStringLiteral("SHOW_BAR_REQUEST");
    // popup close requests
    static inline const QString CLOSE_SHARE_REQUEST = QStringLiteral("CLOSE_SHARE_REQUEST");
    static inline const QString CLOSE_ABOUT_REQUEST = QStringLiteral("CLOSE_ABOUT_REQUEST");
    static inline const QString CLOSE_MESSAGE_REQUEST = QStringLiteral("CLOSE_MESSAGE_REQUEST");
    static inline const QString CLOSE_FACEBOOK_REQUEST = QStringLiteral("CLOSE_FACEBOOK_REQUEST");
    static inline const QString CLOSE_WEBVIEW_REQUEST = QStringLiteral("CLOSE_WEBVIEW_REQUEST");
    // page slot states
    static inline const QString PAGESTATE_NOT_INITIALIZED = QStringLiteral("PAGESTATE_NOT_INITIALIZED");
    static inline const QString PAGESTATE_INITIALIZED = QStringLiteral("PAGESTATE_INITIALIZED");
    static inline const QString ZOOM_STATE_IN = QStringLiteral("ZOOM_STATE_IN");
    static inline const QString ZOOM_STATE_OUT = QStringLiteral("ZOOM_STATE_OUT");
    // share modes
    static inline const QString SINGLE__ITEM = QStringLiteral("SINGLE__ITEM");
    static inline const QString PAGE__SCREENSHOOT = QStringLiteral("PAGE__SCREENSHOOT");
    // start modes and access types
    static inline const QString STARTMODE_LOGIN = QStringLiteral("STARTMODE_LOGIN");
    static inline const QString STARTMODE_CATALOG = QStringLiteral("STARTMODE_CATALOG");
    static inline const QString STARTMODE_AUTOLOGIN = QStringLiteral("STARTMODE_AUTOLOGIN");
    // content filters of the catalog query
    static inline const QString CONTENTFILTER_HEADER = QStringLiteral("HEADER");
    // The two filter values leave out the prefix: this one is BODY, not CONTENTFILTER_BODY, while
    // the other strings in this class equal their constant's name.
    static inline const QString CONTENTFILTER_BODY = QStringLiteral("BODY");
};
