/*
 * Opens the content of a link item when its button face is tapped, either as a full-screen
 * document or in a popup frame. For a popup, the tap computes the frame's rectangle and opens it;
 * the frame's first signal then places it and starts whatever kind of content it holds. The
 * popup's close event leads to the matching shutdown of that content. Opening and closing both
 * find the content as the first child of the popup's target, so the two type chains have to be
 * kept in step.
 */
#include "components/LinkResource.h"

#include "com/Catalog.h"
#include "com/Constants.h"
#include "com/Public.h"
#include "com/Resource.h"
#include "com/config/Configuracion.h"
#include "com/core/BubblingEvent.h"
#include "com/statistics/events/MultimediaItemNotificationEvent.h"
#include "com/util/RowText.h"
#include "components/CustomLabel.h"
#include "components/GroupContainer.h"
#include "components/HTMLControl.h"
#include "components/PDFAndroidExtensionVisualElement.h"
#include "components/PopupResource.h"
#include "components/ResourceButtonFace.h"
#include "components/VideoAndroidExtensionVisualElement.h"
#include "components/VideoPlayer.h"
#include "components/ViewerUrl.h"
#include "components/events/PDFAndroidExtensionEvent.h"
#include "extensions/events/ExtensionTouchEvent.h"
#include "extensions/events/VideoAndroidExtensionEvent.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLoggingCategory>
#include <cmath>

Q_LOGGING_CATEGORY(lcLinkResource, "components.LinkResource")

namespace {
// Half the difference of two sides; 0 while either is unknown.
double halfDifference(double device, double reference)
{
    // A device side of 1280 against a reference of 1024 gives 128, the margin on one side. A side
    // that is not a number makes the result non-finite, and the frame then stays unshifted on that
    // axis.
    const double d = (device - reference) / 2;
    return std::isfinite(d) ? d : 0;
}
} // namespace

LinkResource::LinkResource(QGraphicsItem *parent)
    : PageComponent(parent), m_face(new ResourceButtonFace(ButtonIconSet::linkIcons(), this))
{
    setRelaysPresses(true);
    m_face->relayPressesFrom(this);
    connect(m_face, &ResourceButtonFace::tapped, this, &LinkResource::img_clickHandler);
}

LinkResource::~LinkResource() = default;

void LinkResource::creationComplete()
{
    m_face->draw(resource, buttonX, buttonY, buttonWidth, buttonHeight);
    if (popup) {
        // Removing the listener first keeps one handler on the popup if this method runs more than
        // once.
        EventListeners::unlisten(popup, PopupResource::CLOSE_POPUP, this);
        EventListeners::listen(popup, PopupResource::CLOSE_POPUP, this,
                               [this](BubblingEvent &) { closePopupHandler(); });
    }
}

void LinkResource::removedFromParent()
{
    // the frame is not closed here: the page closes its popups
    m_face->release();
}

void LinkResource::img_clickHandler()
{
    if (!resource)
        return;
    // Reported before the way of opening is chosen, so a tap counts for full-screen items and
    // popups alike, even when nothing can be opened afterwards.
    if (Configuracion::getSendStatistics()) {
        MultimediaItemNotificationEvent event(MultimediaItemNotificationEvent::NOTIFICATION_EVENT,
                                              StatisticsRecord::forItem(Public::catalogCurrent.get(), resource), true);
        EventListeners::dispatch(this, event);
    }
    if (resource->fullScreen() == 1) {
        openFullScreen();
        return;
    }
    // A tap while the frame is open is ignored; going on would compute and shift its rectangle
    // again under the content on show.
    if (!popup || popup->isOpen())
        return;
    QWidget *over = scene() && !scene()->views().isEmpty() ? scene()->views().constFirst() : nullptr;
    if (!over) {
        qCWarning(lcLinkResource) << "no view to open the popup over" << resource->idContent();
        return;
    }
    // Has to come before the shifts below, which are added in place to the popup's coordinates.
    Public::calculateDimensions(resource, popup);
    // the page frame is centred on the screen, and the popup layer is in screen coordinates
    popup->popUpX += halfDifference(Public::widthDeviceScreen.get(), Public::widthScreenReference.get());
    popup->popUpY += halfDifference(Public::heightDeviceScreen.get(), Public::heightScreenReference.get());
    // the first of the two moments places the frame; both are single-shot
    disconnect(popup, &PopupResource::frameCreated, this, nullptr);
    // Connections left from an opening that sent neither signal would otherwise add up with the
    // new ones.
    disconnect(popup, &PopupResource::frameShown, this, nullptr);
    // Connected before open(), so a signal sent while it runs is caught too. A single-shot
    // connection ends only itself; the handler cuts the other one.
    connect(popup, &PopupResource::frameCreated, this, &LinkResource::cCompletePopup_Handler, Qt::SingleShotConnection);
    connect(popup, &PopupResource::frameShown, this, &LinkResource::cCompletePopup_Handler, Qt::SingleShotConnection);
    popup->open(over);
}

void LinkResource::openFullScreen()
{
    Catalog *catalog = Public::catalogCurrent.get();
    const QString url = RowText::productFileUrl(resource->fileName());
    if (!catalog || url.isEmpty()) {
        qCWarning(lcLinkResource) << "no document to show for item" << resource->idContent();
        return;
    }
    // Both forms of the location, URL and native path, are stored in the catalog before the
    // request goes out, because the event itself carries no data about the document.
    catalog->setPathPdfDocument(url);
    catalog->setNativePathPdfDocument(RowText::productFilePath(resource->fileName()));
    BubblingEvent event(Constants::DOCUMENT_FULLSCREEN_REQUEST, {}, true);
    EventListeners::dispatch(this, event);
}

// Gives null when the popup is gone, has no target, or the target's first child is not a
// PageComponent. Callers need no check of their own, since qobject_cast of null is null and none
// of their branches is then taken.
PageComponent *LinkResource::element() const
{
    if (!popup || !popup->target)
        return nullptr;
    const QList<QGraphicsItem *> children = popup->target->childItems();
    if (children.isEmpty())
        return nullptr;
    return qobject_cast<PageComponent *>(children.constFirst()->toGraphicsObject());
}

void LinkResource::cCompletePopup_Handler()
{
    if (!popup)
        return;
    // Whichever signal came first, the other must not place the frame and start the content a
    // second time in this opening.
    disconnect(popup, &PopupResource::frameCreated, this, nullptr);
    disconnect(popup, &PopupResource::frameShown, this, nullptr);
    // The frame gets its place and size before the content is looked at, since the viewer branch
    // reads them back from the popup.
    popup->setPos(popup->popUpX, popup->popUpY);
    popup->setSize(popup->popUpWidth, popup->popUpHeight);
    PageComponent *content = element();
    if (auto *viewer = qobject_cast<ViewerUrl *>(content)) {
        // the native web view is placed in stage coordinates
        viewer->setPos(popup->x(), popup->y());
        // On Android the viewer's size is divided by the density ratio: a frame 600 wide at a
        // ratio of 1.5 gives 400. An unknown or zero ratio falls back to the plain size instead of
        // dividing by it.
        if (Public::DEVICE_OS.get() == Public::OS_ANDROID.get() && std::isfinite(Public::DPI_RATIO)
            && Public::DPI_RATIO > 0)
            viewer->setSize(popup->width() / Public::DPI_RATIO, popup->height() / Public::DPI_RATIO);
        else
            viewer->setSize(popup->width(), popup->height());
        viewer->makeViewer();
        viewer->refresh();
    } else if (auto *html = qobject_cast<HTMLControl *>(content)) {
        // its overlay lies over the window at the frame's place
        html->show();
    } else if (auto *label = qobject_cast<CustomLabel *>(content)) {
        // the frame picture shows through the text: keep the text off its border
        label->setPadding(popup->frameBorder());
    } else if (auto *video = qobject_cast<VideoAndroidExtensionVisualElement *>(content)) {
        // listeners are renewed at each opening, never stacked
        EventListeners::unlisten(video, VideoAndroidExtensionEvent::VIDEO_CLOSE, this);
        EventListeners::unlisten(video, ExtensionTouchEvent::TOUCH_BEGIN, this);
        // The guarded pointer lets the listener notice that the element has been deleted, which a
        // raw captured pointer could not.
        QPointer<VideoAndroidExtensionVisualElement> v = video;
        EventListeners::listen(video, VideoAndroidExtensionEvent::VIDEO_CLOSE, this, [this, v](BubblingEvent &) {
            if (!v)
                return;
            // Once the video reports its close, both listeners go, so a later touch event from it
            // no longer closes the popup through this link. The frame itself is left open here.
            EventListeners::unlisten(v, VideoAndroidExtensionEvent::VIDEO_CLOSE, this);
            EventListeners::unlisten(v, ExtensionTouchEvent::TOUCH_BEGIN, this);
        });
        EventListeners::listen(video, ExtensionTouchEvent::TOUCH_BEGIN, this, [this](BubblingEvent &) {
            if (popup)
                popup->closePopUp();
        });
        // The rectangle and both densities are handed over before show(), so they are in place
        // when the element starts.
        video->setVideoX(popup->popUpX);
        video->setVideoY(popup->popUpY);
        video->setVideoWidth(popup->popUpWidth);
        video->setVideoHeight(popup->popUpHeight);
        video->applicationDPI = Public::APPLICATION_DPI;
        video->deviceDPI = Public::DEVICE_DPI;
        video->show();
    } else if (auto *pdf = qobject_cast<PDFAndroidExtensionVisualElement *>(content)) {
        EventListeners::unlisten(pdf, PDFAndroidExtensionEvent::PDF_CLOSE, this);
        QPointer<PDFAndroidExtensionVisualElement> p = pdf;
        // Unlike the video's close, the PDF's own close also closes the frame.
        EventListeners::listen(pdf, PDFAndroidExtensionEvent::PDF_CLOSE, this, [this, p](BubblingEvent &) {
            if (p)
                EventListeners::unlisten(p, PDFAndroidExtensionEvent::PDF_CLOSE, this);
            if (popup)
                popup->closePopUp();
        });
        pdf->setPdfX(popup->popUpX);
        pdf->setPdfY(popup->popUpY);
        pdf->setPdfWidth(popup->popUpWidth);
        pdf->setPdfHeight(popup->popUpHeight);
        pdf->applicationDPI = Public::APPLICATION_DPI;
        pdf->deviceDPI = Public::DEVICE_DPI;
        pdf->show();
    }
    // Done last and for any content, even none. A missing resource, or a value other than "1",
    // counts as "0".
    popup->relocateClose(resource && resource->botonCerrarAdentro() == QLatin1String("1") ? QStringLiteral("1")
                                                                                          : QStringLiteral("0"));
}

// The counterpart of cCompletePopup_Handler. Video players and groups appear only here because
// opening the frame does nothing special for them, and a label needs no shutdown.
void LinkResource::closePopupHandler()
{
    PageComponent *content = element();
    if (auto *viewer = qobject_cast<ViewerUrl *>(content))
        viewer->remove();
    else if (auto *html = qobject_cast<HTMLControl *>(content))
        html->remove();
    else if (auto *video = qobject_cast<VideoAndroidExtensionVisualElement *>(content))
        video->remove();
    else if (auto *player = qobject_cast<VideoPlayer *>(content))
        player->stop(); // the frame stays for the next opening, silent
    else if (auto *pdf = qobject_cast<PDFAndroidExtensionVisualElement *>(content))
        pdf->remove(); // nothing once the PDF has reported its close
    else if (auto *group = qobject_cast<GroupContainer *>(content))
        group->closeHTMLGroupResources();
}
