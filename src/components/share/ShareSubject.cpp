/*
 * Works out what a share is about and supplies the links, paths and page pictures that the share
 * helpers send. A caller first gets a ShareSubject from of(), then asks it for a link or a slide's
 * share, or reads its kind and files directly. The static functions stand apart from that:
 * localPath confines content paths to the product folder, and the screenshot functions draw a page
 * slot and prepare its folder. Failure is reported by an empty string or a null image, which
 * callers must test before going on.
 */
#include "components/share/ShareSubject.h"

#include "com/Page.h"
#include "com/PageRendererGroup.h"
#include "com/Resource.h"
#include "com/config/Configuracion.h"
#include "com/util/SafePath.h"
#include "components/GoToButton.h"
#include "components/GroupButton.h"
#include "components/ImageContainer.h"
#include "components/ImageCoverGroup.h"
#include "components/LinkResource.h"
#include "components/SliderContainer.h"
#include "components/SwfContainer.h"

#include <QBuffer>
#include <QDir>
#include <QGraphicsScene>
#include <QLoggingCategory>
#include <QPainter>
#include <QSaveFile>

// Defines the log category that the share helpers declare and write to as well, so it must be
// defined just once.
Q_LOGGING_CATEGORY(lcShare, "components.share")

ShareSubject ShareSubject::of(QObject *pressed, PageRendererGroup *visibleSlot)
{
    ShareSubject s;
    // The page file is filled in before the pressed view is examined, so it is there as a fallback
    // even when nothing recognisable was pressed.
    if (visibleSlot && visibleSlot->page())
        s.pageFile = visibleSlot->page()->fileName();
    if (!pressed)
        return s;
    // The first matching cast wins, so the order matters for a class that derives from another one
    // tested here. A view that matches none keeps the kind Other.
    if (dynamic_cast<PageRendererGroup *>(pressed)) {
        s.kind = PageSlot;
    } else if (dynamic_cast<GoToButton *>(pressed)) {
        s.kind = GoTo;
    } else if (auto *image = dynamic_cast<ImageContainer *>(pressed)) {
        s.kind = Item;
        s.resource = image->resource;
    } else if (auto *swf = dynamic_cast<SwfContainer *>(pressed)) {
        s.kind = Item;
        s.resource = swf->resource;
    } else if (auto *link = dynamic_cast<LinkResource *>(pressed)) {
        s.kind = Item;
        s.resource = link->resource;
    } else if (auto *group = dynamic_cast<GroupButton *>(pressed)) {
        s.kind = Item;
        s.resource = group->resource;
    } else if (auto *slider = dynamic_cast<SliderContainer *>(pressed)) {
        s.kind = Slider;
        // The slide is picked at this moment; if the slider moves on later, the subject still
        // refers to this one.
        s.resource = slider->currentSlideResource();
    }
    return s;
}

// The resource is a QPointer and turns null when its object is deleted. Both getters then give an
// empty string, which callers handle as an unknown type or a missing file.
QString ShareSubject::resourceType() const { return resource ? resource->type() : QString(); }

QString ShareSubject::resourceFile() const { return resource ? resource->fileName() : QString(); }

QString ShareSubject::slideOrPageFile() const
{
    const QString file = resourceFile();
    return file.isEmpty() ? pageFile : file;
}

ShareSubject::SlideShare ShareSubject::slideShare() const
{
    const QString type = resourceType();
    // A picture slide without a file of its own falls back to the page picture and is still marked
    // as a file. A "SWF" slide does not use that fallback, since a page picture is no movie.
    if (type == QLatin1String("IMAGE"))
        return {true, slideOrPageFile()};
    if (type == QLatin1String("SWF"))
        return {false, serverLink(resourceFile())};
    return {false, serverLink(slideOrPageFile())};
}

QString ShareSubject::serverLink(const QString &contentPath)
{
    // With the server path "host:8080/web" and the content path "a/b.jpg" this gives
    // "host:8080/web/a/b.jpg".
    return Configuracion::getServerPath() + QLatin1Char('/') + contentPath;
}

QString ShareSubject::link() const
{
    switch (kind) {
    case PageSlot:
    case GoTo:
        return serverLink(pageFile);
    case Item: {
        const QString type = resourceType();
        // An HTML item carries its own address, so the server path is not put in front of it.
        if (type == QLatin1String("HTML"))
            return resource ? resource->url_mail() : QString();
        if (type == QLatin1String("IMAGE") || type == QLatin1String("PDF") || type == QLatin1String("VIDEO")
            || type == QLatin1String("SWF"))
            return serverLink(resourceFile());
        // Any other type, and an item whose resource is gone, shares the page picture instead.
        return serverLink(pageFile);
    }
    case Slider:
        return serverLink(slideOrPageFile());
    case Other:
        break;
    }
    return QString();
}

QString ShareSubject::localPath(const QString &contentPath)
{
    // The resolved path is empty when contentPath would leave the product folder. Callers must use
    // the returned path and not join the folder and contentPath themselves.
    const QString path = SafePath::resolve(Configuracion::getPathAbsoluto(), contentPath);
    if (path.isEmpty()) {
        qCWarning(lcShare) << "not shared: the file is outside the product folder:" << contentPath;
        return QString();
    }
    return QDir::toNativeSeparators(path);
}

QImage ShareSubject::capturePage(PageRendererGroup *slot)
{
    if (!slot || !slot->scene() || slot->width() < 1 || slot->height() < 1) {
        qCWarning(lcShare) << "not shared: no page in view to capture";
        return QImage();
    }
    // Sizes are rounded up so that a fraction of a pixel is not cut off: a slot of 300.2 by 400
    // gets an image of 301 by 400.
    QImage image(QSize(qCeil(slot->width()), qCeil(slot->height())), QImage::Format_ARGB32);
    if (image.isNull()) {
        qCWarning(lcShare) << "not shared: the page picture could not be made";
        return QImage();
    }
    // A new QImage has undefined contents, so it must be filled before painting. White also shows
    // wherever the scene draws nothing.
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF own(0, 0, slot->width(), slot->height());
    // The source area is the slot's rectangle in scene coordinates, so a slot scaled to twice its
    // size in the scene is still fitted into an image of its own size. Other scene items lying
    // over that area are drawn too.
    slot->scene()->render(&painter, QRectF(QPointF(0, 0), image.size()), slot->mapRectToScene(own));
    return image;
}

QString ShareSubject::screenshotFolder()
{
    const QString folder = QDir(Configuracion::getPathDescargas()).filePath(QStringLiteral("tmpUploads"));
    // mkpath also succeeds when the folder already exists, so this can run before every
    // screenshot.
    if (!QDir().mkpath(folder)) {
        qCWarning(lcShare) << "cannot make the screenshot folder" << folder;
        return QString();
    }
    return folder;
}

QString ShareSubject::writePageScreenshot(PageRendererGroup *slot, const QString &name)
{
    const QString folder = screenshotFolder();
    if (folder.isEmpty())
        return QString();
    const QImage image = capturePage(slot);
    if (image.isNull())
        return QString();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    const QString path = QDir(folder).filePath(name);
    QSaveFile file(path);
    // The steps run in order and stop at the first failure. The PNG is encoded in memory first,
    // and QSaveFile replaces the target only on commit, so a failed write leaves an earlier
    // screenshot as it was.
    if (!image.save(&buffer, "PNG") || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()
        || !file.commit()) {
        qCWarning(lcShare) << "not shared: the page screenshot could not be written to" << path << file.errorString();
        return QString();
    }
    return QDir::toNativeSeparators(path);
}
