/*
 * Runs one showing of a PDF from construction to the pop of the view. The constructor sets the
 * orientation and queues a fade-in; only when that fade ends does fadeInEnd() create the single
 * viewer that fits the device, because its rectangle comes from the laid-out view. Later size
 * changes go through placeDocument(). Leaving goes through exit(), which removes the viewer, fades
 * out and then pops. Public::catalogCurrent is read anew at these stages instead of being kept,
 * and m_leaving stops both a second exit and a viewer being created once leaving has begun.
 */
#include "views/DocumentContentView.h"

#include "com/Catalog.h"
#include "com/DesktopUtils.h"
#include "com/Page.h"
#include "com/Public.h"
#include "com/config/Configuracion.h"
#include "com/core/BubblingEvent.h"
#include "components/BuildingCatalogPopUp.h"
#include "components/PDFAndroidExtensionVisualElement.h"
#include "components/ViewerUrl.h"
#include "components/events/PDFAndroidExtensionEvent.h"
#include "components/share/AndroidShareHelper.h"
#include "components/share/IOSShareHelper.h"
#include "platform/Stage.h"
#include "platform/WebView.h"
#include "platform/widgets/PdfPlugin.h"
#include "views/CatalogOrientation.h"
#include "views/ViewFade.h"

#include <QAbstractScrollArea>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

Q_LOGGING_CATEGORY(lcDocumentView, "views.DocumentContentView")

namespace {
bool isDesktop() { return Public::DEVICE_OS.get() == Public::OS_DESKTOP.get(); }
bool isAndroid() { return Public::DEVICE_OS.get() == Public::OS_ANDROID.get(); }
bool isIos() { return Public::DEVICE_OS.get() == Public::OS_IOS.get(); }

QToolButton *barButton(const QString &name, const QString &text, const QString &tip, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setMinimumSize(60, 40);
    b->setStyleSheet(QStringLiteral("QToolButton { color: white; font-size: 16px; font-weight: bold; }"));
    return b;
}
} // namespace

DocumentContentView::DocumentContentView(QWidget *parent) : NavigatorView(parent)
{
    setObjectName(NAME);
    setFocusPolicy(Qt::StrongFocus);
    // created fully transparent; it fades in once it is on the screen
    auto *opacity = new QGraphicsOpacityEffect(this);
    opacity->setOpacity(0);
    setGraphicsEffect(opacity);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
    setPalette(pal);

    // placeDocument() uses this container without a null check, so it has to exist before the
    // first resize event arrives.
    m_targetGroup = new QWidget(this);
    m_targetGroup->setObjectName(QStringLiteral("targetGroup"));

    // The order matters: this call reads m_notShare from the configuration, and
    // creationCompleteHandler() derives the mail flag from it.
    preinitializeHandler();
    creationCompleteHandler();
}

DocumentContentView::~DocumentContentView()
{
    // Covers a view that is destroyed without exit(). After exit() both viewers are already gone
    // and nothing happens here.
    closeAndroidOverlay();
    if (m_viewerUrl)
        m_viewerUrl->remove(false);
}

void DocumentContentView::preinitializeHandler()
{
    Catalog *c = Public::catalogCurrent.get();
    double w = Public::widthDeviceScreen, h = Public::heightDeviceScreen;
    // Written as a negation so that NaN is caught as well as zero and negative sizes. The stage
    // size, or 1024 x 768 without a stage, then takes their place.
    if (!(w > 0) || !(h > 0)) {
        platform::Stage *stage = platform::Stage::instance();
        const QSizeF s = stage ? stage->stageSize() : QSizeF(1024, 768);
        w = s.width();
        h = s.height();
    }
    const bool horizontal = c && c->orientation() == QLatin1String("H");
    // Sorts the two sides by the catalog's orientation: 800 x 1280 becomes 1280 x 800 for "H" and
    // stays 800 x 1280 for any other value or without a catalog. The local copies w and h keep the
    // second assignment independent of the first.
    Public::widthDeviceScreen = horizontal ? std::max(w, h) : std::min(w, h);
    Public::heightDeviceScreen = horizontal ? std::min(w, h) : std::max(w, h);
    m_notShare = Configuracion::getNotShare();
    setCatalogOrientation();
}

void DocumentContentView::setCatalogOrientation()
{
    // the aspect ratio is locked at the first opening only
    ::setCatalogOrientation(Public::catalogCurrent.get(), m_firstOpen);
}

void DocumentContentView::creationCompleteHandler()
{
    // The popup is reached through a guarded pointer, so one that has already been deleted is
    // skipped. The shared pointer is cleared afterwards in either case.
    if (BuildingCatalogPopUp *popup = Public::buildingCatalogPopUp.data())
        popup->close();
    Public::buildingCatalogPopUp.clear();
    m_shareViaMailEnabled = !m_notShare && isIos();
    // the view and the bar fade in once the view is laid out on the screen
    QTimer::singleShot(0, this, [this] {
        // Runs from the event loop, after the constructor has returned; with this view as the
        // timer's context the call is dropped if the view is deleted first. Without a navigator or
        // a bar, m_actionHeight stays 0.
        if (ViewNavigator *nav = navigator()) {
            if (nav->actionBar())
                m_actionHeight = nav->actionBar()->height();
            nav->setActionBarVisible(true, fadeDuration > 0);
        }
        fade(true, [this] { fadeInEnd(); });
    });
}

void DocumentContentView::fade(bool in, std::function<void()> done)
{
    fadeWidget(this, in, fadeDuration, std::move(done));
}

void DocumentContentView::fadeInEnd()
{
    // The user can leave while the fade-in is still running. Creating a viewer now would put it on
    // the screen after exit() has done its clearing.
    if (m_leaving)
        return;
    Catalog *c = Public::catalogCurrent.get();
    const QString source = c ? c->pathPdfDocument() : QString();
    const QString nativePath = c ? c->nativePathPdfDocument() : QString();
    // the view itself lies below the action bar: its whole rectangle is the document area
    m_area = rect();
    // From here on placeDocument() keeps m_area in step with the view; until now documentArea()
    // has been empty.
    m_shown = true;
    // The native viewers are placed in window coordinates, while m_area is in view coordinates.
    // For a view that starts 56 pixels below the window's top, origin is (0, 56) and m_area still
    // begins at (0, 0).
    const QPoint origin = window() ? mapTo(window(), QPoint(0, 0)) : QPoint();
    if (isAndroid()) {
        m_androidPdf = std::make_unique<PDFAndroidExtensionVisualElement>();
        m_androidPdf->setSource(source);
        EventListeners::listen(m_androidPdf.get(), PDFAndroidExtensionEvent::PDF_CLOSE, this, [this](BubblingEvent &) {
            // the native view has closed itself; the element lets go of it after this call
            QTimer::singleShot(0, this, [this] { exit(); });
        });
        m_androidPdf->setPdfX(origin.x());
        m_androidPdf->setPdfY(origin.y());
        m_androidPdf->setPdfWidth(m_area.width());
        m_androidPdf->setPdfHeight(m_area.height());
        m_androidPdf->applicationDPI = Public::APPLICATION_DPI;
        m_androidPdf->deviceDPI = Public::DEVICE_DPI;
        // Comes last, once the source, rectangle, both DPI values and the close listener are in
        // place.
        m_androidPdf->show();
    } else if (isIos()) {
        m_viewerUrl = std::make_unique<ViewerUrl>();
        m_viewerUrl->setSource(source, 0);
        m_viewerUrl->setPos(origin);
        m_viewerUrl->setSize(m_area.width(), m_area.height());
        m_viewerUrl->makeViewer();
        m_viewerUrl->refresh();
    } else if (isDesktop()) {
        m_pdf = platform::createPdfSurface(m_targetGroup);
        const QString file = !nativePath.isEmpty() ? nativePath : QUrl(source).toLocalFile();
        if (!m_pdf)
            qCWarning(lcDocumentView) << "no PDF engine: the document is not shown";
        else if (!m_pdf->load(file))
            qCWarning(lcDocumentView) << "the document could not be read";
        if (QWidget *view = pdfView()) {
            view->show();
            placeDocument();
            // The page view gets the keys first; those it does not accept travel up to
            // keyPressEvent() of this view.
            view->setFocus(Qt::OtherFocusReason);
        }
    }
    emit documentShown();
}

QWidget *DocumentContentView::pdfView() const { return m_pdf ? m_pdf->widget() : nullptr; }

void DocumentContentView::placeDocument()
{
    // The container is sized first because the page view then fills the container's own rectangle,
    // which starts at (0, 0). Before a viewer exists, this is all that a resize changes.
    m_targetGroup->setGeometry(rect());
    if (QWidget *view = pdfView())
        view->setGeometry(m_targetGroup->rect());
    if (m_viewerUrl && window()) {
        // Asked for again each time, since the web view sits in window coordinates and the view
        // may have moved within the window as well as changed size.
        m_viewerUrl->setPos(mapTo(window(), QPoint(0, 0)));
        m_viewerUrl->setSize(width(), height());
        m_viewerUrl->refresh();
    }
    if (m_shown)
        m_area = rect();
}

void DocumentContentView::resizeEvent(QResizeEvent *event)
{
    NavigatorView::resizeEvent(event);
    placeDocument();
}

void DocumentContentView::closeAndroidOverlay()
{
    if (!m_androidPdf)
        return;
    // Moving the element into a local empties the member before the native view closes, so a
    // nested call returns at the check above. The listener goes first as well; otherwise the
    // closing could come back as PDF_CLOSE and queue another exit().
    std::unique_ptr<PDFAndroidExtensionVisualElement> overlay = std::move(m_androidPdf);
    EventListeners::unlisten(overlay.get(), PDFAndroidExtensionEvent::PDF_CLOSE, this);
    // the element closes the native view, unless it has closed itself
    overlay.reset();
}

void DocumentContentView::exit()
{
    if (m_leaving)
        return;
    // Set before anything is torn down, so a request that arrives during the clearing or the
    // fade-out finds it.
    m_leaving = true;
    // nothing of the document may stay on the stage over the view below
    closeAndroidOverlay();
    if (m_viewerUrl) {
        m_viewerUrl->remove(false);
        m_viewerUrl.reset();
    }
    m_pdf.reset();
    // Widgets the surface leaves in the container are deleted from the event loop, because exit()
    // can be running inside a key event that came up from one of them.
    const auto children = m_targetGroup->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *w : children)
        w->deleteLater();
    // The pop waits for the end of the fade, so the view has to stay alive and on the navigator
    // until then.
    fade(false, [this] { fadeOutEnd(); });
}

void DocumentContentView::fadeOutEnd()
{
    Catalog *c = Public::catalogCurrent.get();
    // A document opened from another type of catalog only pops, and that catalog keeps its pages.
    // A missing catalog takes the same way out, so the view cannot get stuck on the screen.
    if (!c || c->tipoCatalogo() != Catalog::TIPOCATALOGO_DOCUMENTO) {
        if (ViewNavigator *nav = navigator())
            nav->popView(ViewNavigator::Transition::SlideUp);
        return;
    }
    c->clearPages();
    showHome();
}

void DocumentContentView::showHome()
{
    // May be null, hence the checks here and at the end. The pointer is held in a local, and after
    // the pop no member of this view is used any more.
    platform::Stage *stage = platform::Stage::instance();
    if (stage)
        stage->setOrientationLock(platform::Stage::ORIENTATION_ANY);
    // the window as it was before the document opened (full screen or not)
    if (isDesktop())
        DesktopUtils::restoreWindow();
    if (Catalog *c = Public::catalogCurrent.get())
        if (Page *p = c->pageCurrent())
            p->reset();
    if (ViewNavigator *nav = navigator())
        nav->popView(ViewNavigator::Transition::SlideRight);
    if (stage)
        stage->reclaimMemory(platform::Stage::RECLAIM_IF_IMMINENT);
}

void DocumentContentView::activate()
{
    // The constructor has already set the orientation for the first showing, so the first
    // activation skips it. On a later one m_firstOpen is false, and the call is made without
    // locking the aspect ratio again.
    if (!m_firstOpen && isIos())
        setCatalogOrientation();
    m_firstOpen = false;
    setFocus(Qt::OtherFocusReason);
}

bool DocumentContentView::backKeyPressed()
{
    // The key counts as handled even while the view is already leaving, when exit() does nothing.
    exit();
    return true;
}

void DocumentContentView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        event->accept();
        exit();
        return;
    }
    // Home and End, which the document's own view leaves to its parent: its
    // first and its last page
    auto *document = qobject_cast<QAbstractScrollArea *>(pdfView());
    // The cast gives null when there is no page view or it is not a scroll area, and the key then
    // goes to the base class. Control and the keypad flag are masked out, so Ctrl+Home works like
    // Home, while Shift+Home is passed on.
    if (document && (event->key() == Qt::Key_Home || event->key() == Qt::Key_End)
        && (event->modifiers() & ~(Qt::KeypadModifier | Qt::ControlModifier)) == Qt::NoModifier) {
        QScrollBar *bar = document->verticalScrollBar();
        bar->setValue(event->key() == Qt::Key_Home ? bar->minimum() : bar->maximum());
        event->accept();
        return;
    }
    NavigatorView::keyPressEvent(event);
}

void DocumentContentView::sendMail()
{
    // The button is merely hidden when mail is off, so a direct call has to be stopped here too.
    if (!m_shareViaMailEnabled)
        return;
    Catalog *c = Public::catalogCurrent.get();
    const QString nativePath = c ? c->nativePathPdfDocument() : QString();
    if (isIos())
        IOSShareHelper::sendPDFMail(QString(), MAIL_SUBJECT, MAIL_BODY, nativePath);
    else if (isAndroid())
        AndroidShareHelper::sendSimpleMail(QString(), MAIL_SUBJECT, MAIL_BODY, QStringLiteral("file://") + nativePath);
}

QWidget *DocumentContentView::createNavigationContent(QWidget *parent) const
{
    // The override is const, but the click has to reach a non-const slot. For the same reason the
    // button members are mutable; being QPointers, they turn null when the box is deleted with its
    // buttons.
    auto *self = const_cast<DocumentContentView *>(this);
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("documentNavigation"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    m_botonSalir = barButton(QStringLiteral("botonSalir"), tr("Back"), tr("Close the document"), box);
    connect(m_botonSalir, &QToolButton::clicked, self, &DocumentContentView::exit);
    row->addWidget(m_botonSalir);
    return box;
}

QWidget *DocumentContentView::createActionContent(QWidget *parent) const
{
    auto *self = const_cast<DocumentContentView *>(this);
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("documentActions"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    m_botonMail = barButton(QStringLiteral("botonMail"), tr("Mail"), tr("Send the document by mail"), box);
    // The flag is settled in the constructor, before this method can be called on the view, and is
    // not changed later.
    m_botonMail->setVisible(m_shareViaMailEnabled);
    connect(m_botonMail, &QToolButton::clicked, self, &DocumentContentView::sendMail);
    row->addWidget(m_botonMail);
    return box;
}
