/*
 * Keeps a platform web or PDF view lined up with a graphics item that paints nothing itself.
 * Changes of scene, position and visibility arrive in itemChange(), which queues a show, moves the
 * view or takes it down. Each show() and remove() raises the ticket that a queued show checks, so
 * the latest request wins. At most one view exists at a time, chosen by the content kind given at
 * construction.
 */
#include "components/HTMLControl.h"

#include "platform/PdfView.h"
#include "platform/WebView.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

Q_LOGGING_CATEGORY(lcHTMLControl, "components.HTMLControl")

HTMLControl::HTMLControl(Content content, QGraphicsItem *parent) : PageComponent(parent), m_content(content)
{
    // Needed for ItemScenePositionHasChanged; without it the view would stay behind when the item
    // or a parent moves.
    setFlag(QGraphicsItem::ItemSendsScenePositionChanges);
    setFlag(QGraphicsItem::ItemHasNoContents);
}

HTMLControl::~HTMLControl() { remove(false); }

QRectF HTMLControl::stageRect() const
{
    QSizeF size(width(), height());
    // A size counts as empty when either side is zero or less, so 300 x 0 takes both sides from
    // the parent component. With another kind of parent the size stays as it is.
    if (size.isEmpty())
        if (auto *owner = qobject_cast<const PageComponent *>(parentObject()))
            size = QSizeF(owner->width(), owner->height());
    const QRectF inScene = mapRectToScene(QRectF(QPointF(0, 0), size));
    const QPointF topLeft = stagePoint(this, inScene.topLeft());
    const QPointF bottomRight = stagePoint(this, inScene.bottomRight());
    return QRectF(topLeft, bottomRight).normalized();
}

// Returns true when a view is up afterwards. A view already showing is only moved, and its
// location is not loaded again. False means the control is hidden, the platform offers no view, or
// the load was refused.
bool HTMLControl::show()
{
    ++m_showTicket; // a show asked for now replaces a queued one
    if (isShowing()) {
        place();
        return true;
    }
    if (!isVisible())
        return false;
    const QUrl url(location);
    if (m_content == Content::PdfFile) {
        std::unique_ptr<platform::PdfView> view = platform::PdfView::create();
        if (!view)
            return false;
        // The view gets its place before loading and is attached only after the load is accepted;
        // a refused one is destroyed with the local pointer.
        view->setViewport(stageRect());
        if (!view->load(url)) {
            qCWarning(lcHTMLControl) << "PDF not shown" << url.scheme();
            return false;
        }
        m_pdfView = std::move(view);
        m_pdfView->attach();
    } else {
        std::unique_ptr<platform::WebView> view = platform::WebView::create();
        if (!view)
            return false;
        view->setViewport(stageRect());
        if (!view->load(url)) {
            qCWarning(lcHTMLControl) << "page not shown" << url.scheme();
            return false;
        }
        m_webView = std::move(view);
        m_webView->attach();
    }
    return true;
}

void HTMLControl::refresh() { place(); }

// Does nothing while no view is up, so size and position changes may call it at any time.
void HTMLControl::place()
{
    const QRectF rect = stageRect();
    if (m_webView)
        m_webView->setViewport(rect);
    if (m_pdfView)
        m_pdfView->setViewport(rect);
}

void HTMLControl::remove(bool)
{
    ++m_showTicket; // and a queued show does not bring the overlay back
    if (m_webView) {
        // Moved out of the member first, so a call back into this control during detach() finds no
        // view. The view is destroyed at the end of the block.
        std::unique_ptr<platform::WebView> view = std::move(m_webView);
        view->detach();
    }
    if (m_pdfView) {
        std::unique_ptr<platform::PdfView> view = std::move(m_pdfView);
        view->detach();
    }
}

bool HTMLControl::inShownScene() const
{
    if (!scene() || !isVisible())
        return false;
    // Only the first view of the scene is asked; a scene without views counts as not shown.
    const QList<QGraphicsView *> views = scene()->views();
    return !views.isEmpty() && views.constFirst()->isVisible();
}

void HTMLControl::showWhenShown()
{
    // the creator places the control after adding it: show once the event loop runs
    const int ticket = ++m_showTicket;
    QPointer<HTMLControl> self = this;
    QTimer::singleShot(0, this, [self, ticket] {
        if (self && self->m_showTicket == ticket && self->inShownScene())
            self->show();
    });
}

void HTMLControl::sizeChanged() { place(); }

void HTMLControl::removedFromParent() { remove(false); }

QVariant HTMLControl::itemChange(GraphicsItemChange change, const QVariant &value)
{
    switch (change) {
    case ItemSceneHasChanged:
        // The notice comes after the change, so scene() is already the new one, or null when the
        // item was taken out.
        if (!scene())
            remove(false);
        else
            showWhenShown();
        break;
    case ItemScenePositionHasChanged:
        place();
        break;
    case ItemVisibleHasChanged:
        // shown again after being hidden; a repeated notice of the same state changes nothing
        if (!isVisible()) {
            m_hidden = true;
            remove(false);
        } else if (m_hidden) {
            m_hidden = false;
            // Outside a scene nothing is queued; entering one later queues the show through the
            // case above.
            if (scene())
                showWhenShown();
        }
        break;
    default:
        break;
    }
    return PageComponent::itemChange(change, value);
}
