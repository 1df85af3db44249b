#pragma once

#include <QImage>
#include <QPointer>
#include <QString>

class PageRendererGroup;
class Resource;

// What a share is about: the pressed view sorted into the kinds the share
// functions tell apart, with the item's resource (or the slide in view of a
// slider) and the content path of the page in view.
struct ShareSubject {
    enum Kind { PageSlot, GoTo, Item, Slider, Other };

    Kind kind = Other;
    // the item's resource, or the slide in view for a slider
    QPointer<Resource> resource;
    // the content path of the picture of the page in view
    QString pageFile;

    static ShareSubject of(QObject *pressed, PageRendererGroup *visibleSlot);

    QString resourceType() const;
    QString resourceFile() const;
    // the slide's file, or the page's when the slide has none
    QString slideOrPageFile() const;
    // What the mobile share functions send for the slide in view: its file
    // for a picture (isFile true), otherwise a server link (to the movie for a
    // "SWF" slide, to the slide's or page's file for anything else).
    struct SlideShare {
        bool isFile;
        QString value;
    };
    SlideShare slideShare() const;

    // The selected server's address, port and web folder, "/", the content
    // path: no scheme, nothing encoded.
    static QString serverLink(const QString &contentPath);
    // The link Facebook and the clipboard share for the pressed view; empty
    // for a view that shares nothing.
    QString link() const;

    // The native path of a content path inside the product folder; empty
    // (and a log line) for a path that would leave it.
    static QString localPath(const QString &contentPath);
    // The page slot drawn over opaque white at its own size; a null image
    // (and a log line) when there is nothing to draw.
    static QImage capturePage(PageRendererGroup *slot);
    // The folder of the page screenshots, made when missing; empty (and a
    // log line) when it cannot be made.
    static QString screenshotFolder();
    // The page screenshot written as PNG into the screenshot folder under
    // name; its native path, or empty (and a log line) when the page could
    // not be captured or the file not written.
    static QString writePageScreenshot(PageRendererGroup *slot, const QString &name);

    static inline const QString SUBJECT = QStringLiteral("QZM Content");
    static inline const QString CHECK_ATTACHMENT = QStringLiteral("check the attachment");
    static inline const QString CHECK_LINK = QStringLiteral("check this link");
};
