/*
 * Checks the page element that shows a web page or a PDF as an overlay above the stage: which
 * component a device gets, how the overlay keeps to its frame, which addresses it refuses and how
 * it is released. The popup tests build a Resource, paint it on a Stage, tap its link and then
 * look at the fake views, by how many are attached, where they lie and what they loaded. Three PDF
 * tests use the real desktop view instead. init() sets the global screen sizes that the expected
 * positions rest on, and cleanup() demands that no fake overlay is left, so a test must close what
 * it opened.
 */
#include "com/Page.h"
#include "com/Public.h"
#include "com/Resource.h"
#include "com/config/Configuracion.h"
#include "com/ui/GraphicsBubbling.h"
#include "components/ComponentFactory.h"
#include "components/GroupButton.h"
#include "components/HTMLControl.h"
#include "components/LinkResource.h"
#include "components/MultimediaGroup.h"
#include "components/PopUpContainer.h"
#include "components/PopupResource.h"
#include "components/ResourceButtonFace.h"
#include "platform/Folders.h"
#include "platform/PdfView.h"
#include "platform/WebView.h"
#include "platform/widgets/PdfViewDesktop.h"
#include "platform/widgets/PlayerPlugin.h"
#include "support/CatalogServer.h"
#include "support/PageArea.h"
#include "support/PageFixture.h"
#include "support/PlayerState.h"
#include "support/Screenshots.h"
#include "support/TestSupport.h"
#include "support/fakes/PlatformFakes.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

namespace {
// A window of 1280 x 800 (the stage) with a page area over it, showing a
// catalog authored 1000 x 800: popups open 140 to the right of their place.
struct Stage : PageStage {
    // QVERIFY can't report a failure out of a constructor, so the result is kept in ok. Tests have
    // to check it before they tap anything.
    Stage()
    {
        window.show();
        ok = QTest::qWaitForWindowExposed(&window);
    }
    // Follows the order parent, add, make. The result is null when the component made is not a
    // LinkResource.
    LinkResource *paint(Resource *r)
    {
        r->setParent(&page);
        page.addResource(r);
        page.makeResource(r, ComponentFactory::makeComponent(r));
        return qobject_cast<LinkResource *>(r->displayObject());
    }
    void tap(LinkResource *link) { tapCentre(link->face()->buttonContainer()); }

    bool ok = false;
};

// A link of 60 x 60 near the bottom left, whose popup takes 500 x 400 from (100, 100). The link
// starts at y 700 and the popup ends at y 500, so the open frame doesn't cover it.
Resource *popupItem(const QString &type, const QString &location)
{
    Resource *r = PageFixture::resource(QStringLiteral("31"), type, QStringLiteral("POPUP"));
    r->setX(10);
    r->setY(700);
    r->setW(60);
    r->setH(60);
    r->setPopUpX(100);
    r->setPopUpY(100);
    r->setPopUpW(500);
    r->setPopUpH(400);
    r->setCerrar(1);
    r->setMarco(1);
    // The address lives in a different field for each type: HTML reads url_mail, the rest read the
    // content path.
    if (type == QLatin1String("HTML"))
        r->setUrl_mail(location);
    else
        r->setPathContent(location);
    return r;
}

// The control exists as soon as the link is painted, before the popup is opened. It is taken as
// the first child of the popup's target. A missing step on the way gives null, so callers verify
// the result.
HTMLControl *controlOf(LinkResource *link)
{
    if (!link || !link->popup || !link->popup->target || link->popup->target->childItems().isEmpty())
        return nullptr;
    return qobject_cast<HTMLControl *>(link->popup->target->childItems().constFirst()->toGraphicsObject());
}

// Counts the fakes only. A real PdfViewDesktop is not included, so the tests that use one look at
// its widget instead.
int overlaysOnStage() { return platform::WebViewFake::attachedCount() + platform::PdfViewFake::attachedCount(); }

// With no view the result is an empty rectangle, which makes the comparison with a real frame
// fail.
QRectF overlayRect(HTMLControl *c)
{
    if (c->webView())
        return c->webView()->viewport();
    if (c->pdfView())
        return c->pdfView()->viewport();
    return {};
}
} // namespace

// The folders and the page fixture are made anew for each row and must outlive the Stage, which is
// a local of the test function and so is gone before cleanup() runs.
class TestHtmlControl : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void madeForWebPagesAndPdfOnTheDesktop_data();
    void madeForWebPagesAndPdfOnTheDesktop();
    void overlayFollowsTheFrame_data();
    void overlayFollowsTheFrame();
    void withoutSizeCoversItsOwner();
    void groupOverlayShowsAndReleases_data();
    void groupOverlayShowsAndReleases();
    void unsafeAddressesAreRefused_data();
    void unsafeAddressesAreRefused();
    void everyClosePathReleasesTheOverlay_data();
    void everyClosePathReleasesTheOverlay();
    void screenshotOfOpenPdfPopup();
    void escapeInTheDocumentClosesItsPopup();
    void pdfViewWithoutItsPluginOpensNothing();

private:
    // An empty name gives the address of the uploads folder itself with a slash at the end, which
    // unsafeAddressesAreRefused() builds on.
    QString productFileUrl(const QString &name) const
    {
        return QUrl::fromLocalFile(m_folders->folders().documents() + QStringLiteral("/Qorvane/uploads/") + name)
            .toString();
    }

    // the sample's PDF in the uploads folder
    bool copySamplePdf() const
    {
        const QString uploads = m_folders->folders().documents() + QStringLiteral("/Qorvane/uploads");
        const QString file = uploads + QStringLiteral("/r201_20_ficha.pdf");
        // QFile::copy doesn't overwrite and returns false when the target exists, so a file that
        // is already there counts as success before a copy is tried.
        return QDir().mkpath(uploads)
               && (QFile::exists(file)
                   || QFile::copy(CatalogServer::sampleFixtures()
                                      + QStringLiteral("/content/uploads/r201_20_ficha.pdf"),
                                  file));
    }
    // a popup link showing that PDF through the desktop's PDF view, which
    // *made is once the popup opens
    LinkResource *paintSamplePdfPopup(Stage &stage, platform::PdfViewDesktop *&made) const
    {
        // The factory may be called after the stage is gone, and a QPointer is null by then
        // instead of dangling.
        QPointer<QWidget> host = &stage.window;
        // The view is created when the popup opens, not when the link is painted, so made stays
        // null until the tap. It is captured by reference, so the caller's variable must still
        // exist when a view is created.
        platform::PdfView::setFactory([host, &made]() -> std::unique_ptr<platform::PdfView> {
            auto view = std::make_unique<platform::PdfViewDesktop>(host);
            made = view.get();
            return view;
        });
        return stage.paint(popupItem(QStringLiteral("PDF"), productFileUrl(QStringLiteral("r201_20_ficha.pdf"))));
    }

    std::unique_ptr<PlayerState> m_folders;
    std::unique_ptr<PageFixture> m_fixture;
};

void TestHtmlControl::init()
{
    m_folders = std::make_unique<PlayerState>();
    Configuracion::cargar(m_folders->folders().documents(), QString());
    m_fixture = std::make_unique<PageFixture>();
    // The catalog and the reference size are both 1000 x 800 and the device has the same height,
    // so nothing is scaled. Only the width differs, and half of the spare 280 gives the shift of
    // 140.
    m_fixture->catalog->setCatalogWidth(1000);
    m_fixture->catalog->setCatalogHeight(800);
    Public::widthScreenReference = 1000;
    Public::heightScreenReference = 800;
    Public::widthDeviceScreen = 1280;
    Public::heightDeviceScreen = 800;
}

// Checked before the fixture is taken down, so an overlay left behind is charged to the test that
// opened it and isn't hidden by the teardown.
void TestHtmlControl::cleanup()
{
    QCOMPARE(overlaysOnStage(), 0);
    m_fixture.reset();
    m_folders.reset();
}

void TestHtmlControl::madeForWebPagesAndPdfOnTheDesktop_data()
{
    QTest::addColumn<QString>("manufacturer");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("component");
    QTest::addColumn<int>("content");

    const int web = int(HTMLControl::Content::WebPage);
    const int pdf = int(HTMLControl::Content::PdfFile);
    QTest::newRow("html desktop") << "Windows 10"
                                  << "HTML"
                                  << "HTMLControl" << web;
    QTest::newRow("pdf desktop") << "Windows 10"
                                 << "PDF"
                                 << "HTMLControl" << pdf;
    // The content column is -1 in the rows that get another component. It is never compared there,
    // since the cast to HTMLControl fails.
    QTest::newRow("html android") << "Android"
                                  << "HTML"
                                  << "ViewerUrl" << -1;
    QTest::newRow("pdf android") << "Android"
                                 << "PDF"
                                 << "PDFAndroidExtensionVisualElement" << -1;
    QTest::newRow("pdf ios") << "iOS"
                             << "PDF"
                             << "ViewerUrl" << -1;
}

void TestHtmlControl::madeForWebPagesAndPdfOnTheDesktop()
{
    QFETCH(QString, manufacturer);
    QFETCH(QString, type);
    QFETCH(QString, component);
    QFETCH(int, content);
    // The device has to be set before the component is made, because the factory's choice depends
    // on it.
    PageFixture::useDevice(manufacturer);
    const QString location = type == QLatin1String("HTML") ? QStringLiteral("http://127.0.0.1:9/page.html")
                                                           : productFileUrl(QStringLiteral("ficha.pdf"));
    // Declared before the component, so it is destroyed after it and the component doesn't outlive
    // its resource.
    std::unique_ptr<Resource> r(popupItem(type, location));
    std::unique_ptr<PageComponent> made(ComponentFactory::makeComponent(r.get()));
    QVERIFY(made);
    // The class name is read from the meta object, so the test needs no header for the viewers of
    // the other devices.
    QCOMPARE(QString::fromLatin1(made->metaObject()->className()), component);
    if (auto *c = qobject_cast<HTMLControl *>(made.get())) {
        QCOMPARE(int(c->content()), content);
        QCOMPARE(c->location, location);
        QVERIFY(!c->isPlaceholder());
        // made, not shown: nothing on the stage until it stands in a shown frame
        QVERIFY(!c->isShowing());
    }
}

void TestHtmlControl::overlayFollowsTheFrame_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("web page") << "HTML";
    QTest::newRow("pdf") << "PDF";
}

// Opens the same popup twice. The second round shows that closing left the control fit for use and
// that its view again holds exactly one loaded address.
void TestHtmlControl::overlayFollowsTheFrame()
{
    QFETCH(QString, type);
    Stage stage;
    QVERIFY(stage.ok);
    const bool web = type == QLatin1String("HTML");
    const QString location = web ? QStringLiteral("http://127.0.0.1:9/page.html")
                                 : productFileUrl(QStringLiteral("f.pdf"));
    LinkResource *link = stage.paint(popupItem(type, location));
    HTMLControl *control = controlOf(link);
    QVERIFY(control);
    QVERIFY(!control->isShowing());

    for (int opening = 1; opening <= 2; ++opening) {
        stage.tap(link);
        QVERIFY(link->popup->isOpen());
        QVERIFY(control->isShowing());
        QCOMPARE(overlaysOnStage(), 1);
        // over the frame, which the stage centres: x 100 + (1280 - 1000) / 2
        QCOMPARE(overlayRect(control), QRectF(240, 100, 500, 400));
        // The casts hold because this test sets no factory of its own and runs on the platform
        // fakes, which record the addresses they were given.
        if (web)
            QCOMPARE(static_cast<platform::WebViewFake *>(control->webView())->loaded, QList<QUrl>{QUrl(location)});
        else
            QCOMPARE(static_cast<platform::PdfViewFake *>(control->pdfView())->loaded, QList<QUrl>{QUrl(location)});

        // the frame moves, the element resizes: the overlay goes with them
        link->popup->setPos(300, 150);
        // Compared with no event loop in between, so the overlay must move within the setPos call
        // itself.
        QCOMPARE(overlayRect(control), QRectF(300, 150, 500, 400));
        // Only the size changes here. The overlay keeps the corner (300, 150) and shrinks to 420 x
        // 300.
        control->setSize(420, 300);
        QCOMPARE(overlayRect(control), QRectF(300, 150, 420, 300));
        // Put back because the control is used again in the second round, which expects 500 x 400
        // at the start.
        control->setSize(500, 400);
        // the queued show of the frame's scene changes nothing more
        QCoreApplication::processEvents();
        QCOMPARE(overlaysOnStage(), 1);

        link->popup->closePopUp();
        QVERIFY(!control->isShowing());
        QCOMPARE(overlaysOnStage(), 0);
        // Showing can be queued, so a late show would put the overlay back after the close.
        // Running the events here would bring it to light.
        QCoreApplication::processEvents();
        QCOMPARE(overlaysOnStage(), 0);
    }
}

void TestHtmlControl::withoutSizeCoversItsOwner()
{
    // a group overlay gives its control no place of its own
    QWidget window;
    window.resize(800, 600);
    QGraphicsScene scene(0, 0, 800, 600);
    auto *view = new QGraphicsView(&scene, &window);
    view->setFrameShape(QFrame::NoFrame);
    view->setGeometry(0, 0, 800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto *overlay = new PageComponent;
    overlay->setPos(120, 80);
    overlay->setSize(300, 200);
    scene.addItem(overlay);
    auto *control = new HTMLControl(HTMLControl::Content::WebPage);
    // Set before the control gets its parent, since from then on it shows itself without a further
    // call.
    control->location = QStringLiteral("http://127.0.0.1:9/");
    control->setParentItem(overlay);
    // it shows by itself once it stands in a shown scene
    QVERIFY(!control->isShowing());
    // The check just above finds it still hidden, as the show waits for the event loop. That is
    // why this one has to poll.
    QTRY_VERIFY(control->isShowing());
    QCOMPARE(overlayRect(control), QRectF(120, 80, 300, 200));
    // Only the parent moves and the control's own position stays the same, so the control must
    // react to changes in scene position.
    overlay->setPos(140, 90);
    QCOMPARE(overlayRect(control), QRectF(140, 90, 300, 200));
    // Takes the control along as its child. This has to release the web view too, or cleanup()
    // would count one overlay left.
    delete overlay;
}

void TestHtmlControl::groupOverlayShowsAndReleases_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("web and video overlays closed") << "html group resources";
    QTest::newRow("page reset") << "reset";
    QTest::newRow("button remove") << "remove";
}

void TestHtmlControl::groupOverlayShowsAndReleases()
{
    QFETCH(QString, path);
    Stage stage;
    QVERIFY(stage.ok);
    Resource *r =
        PageFixture::placed(QStringLiteral("41"), QStringLiteral("HTML"), QStringLiteral("GROUPS"), {20, 20, 60, 60});
    r->setPopUpX(200);
    r->setPopUpY(120);
    r->setPopUpW(480);
    r->setPopUpH(360);
    r->setCerrar(1);
    r->setUrl_mail(QStringLiteral("http://127.0.0.1:9/page.html"));
    r->setParent(&stage.page);
    stage.page.makeGroupResource(r);
    // The button that makeGroupResource() has just added is the last in the list.
    GroupButton *button = stage.page.groupButtonsArr().constLast();
    QGraphicsObject *face = button->face()->buttonContainer();
    // The click goes to the graphics view at the mapped point, so the scene finds the item under
    // it as it would for a real pointer.
    QTest::mouseClick(stage.view->viewport(), Qt::LeftButton, {},
                      stage.view->mapFromScene(face->mapToScene(face->boundingRect().center())));
    auto *overlay = qobject_cast<PageComponent *>(r->displayObject());
    QVERIFY(overlay);
    // The overlay can have other children besides the control, so they are searched rather than
    // taking the first.
    HTMLControl *control = nullptr;
    for (QGraphicsItem *child : overlay->childItems())
        if (auto *c = qobject_cast<HTMLControl *>(child->toGraphicsObject()))
            control = c;
    QVERIFY(control);
    QTRY_VERIFY(control->isShowing());
    QCOMPARE(overlaysOnStage(), 1);
    // over the overlay, which the page area shows unscaled at the window's corner
    const QRectF expected = overlay->mapRectToScene(QRectF(0, 0, overlay->width(), overlay->height()));
    // The expected place comes from the overlay's own rectangle in the scene, so the check holds
    // wherever the page puts the overlay.
    QCOMPARE(overlayRect(control), expected);
    QCOMPARE(static_cast<platform::WebViewFake *>(control->webView())->loaded,
             QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1:9/page.html"))});

    // Three ways to end a group overlay. Each must release the view before it returns, as the
    // count below is taken without running events.
    if (path == QLatin1String("html group resources"))
        stage.page.removeAllHTMLGroupResources();
    else if (path == QLatin1String("reset"))
        stage.page.reset();
    else
        button->remove(false);
    QCOMPARE(overlaysOnStage(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(overlaysOnStage(), 0);
}

void TestHtmlControl::unsafeAddressesAreRefused_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("location");

    QTest::newRow("script") << "HTML"
                            << "javascript:alert(1)";
    QTest::newRow("file outside the product folder") << "HTML"
                                                     << "file:///etc/passwd";
    QTest::newRow("ftp") << "HTML"
                         << "ftp://127.0.0.1/x";
    QTest::newRow("data") << "HTML"
                          << "data:text/html,<b>x</b>";
    QTest::newRow("no scheme") << "HTML"
                               << "www.example.invalid";
    QTest::newRow("empty") << "HTML"
                           << "";
    QTest::newRow("pdf outside the product folder") << "PDF"
                                                    << "file:///etc/ficha.pdf";
    // The marker stands in for the uploads folder because Qt Test calls the data function before
    // init(), when m_folders doesn't exist yet. The test fills it in.
    QTest::newRow("pdf climbing out") << "PDF"
                                      << "@product/../../ficha.pdf";
    // The same kind of address is fine for an HTML item, as other tests show. For a PDF only a
    // file in the product folder will do.
    QTest::newRow("pdf over http") << "PDF"
                                   << "http://127.0.0.1:9/ficha.pdf";
}

void TestHtmlControl::unsafeAddressesAreRefused()
{
    QFETCH(QString, type);
    QFETCH(QString, location);
    // The two steps up leave uploads and then Qorvane, so the row names a ficha.pdf in the
    // documents folder, outside the product's own.
    location.replace(QStringLiteral("@product"), productFileUrl(QString()));
    Stage stage;
    QVERIFY(stage.ok);
    LinkResource *link = stage.paint(popupItem(type, location));
    HTMLControl *control = controlOf(link);
    QVERIFY(control);
    // Both messages must be announced before the tap that causes them. A message announced here
    // that never comes fails the test, so the refusal has to be logged as well as carried out.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("refused")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not shown")));
    stage.tap(link);
    // The address is refused when the control is to be shown, not when the link is painted. The
    // popup itself still opens, with nothing in it.
    QVERIFY(link->popup->isOpen());
    QVERIFY(!control->isShowing());
    QCOMPARE(overlaysOnStage(), 0);
    // nothing was loaded by any view made on the way
    for (const platform::WebViewFake *v : platform::WebViewFake::all())
        QVERIFY(v->loaded.isEmpty());
    link->popup->closePopUp();
}

void TestHtmlControl::everyClosePathReleasesTheOverlay_data()
{
    QTest::addColumn<QString>("path");
    // Each name is both the row's title and the key of a branch in the test. A name without a
    // branch would close nothing and fail at the first count of overlays.
    for (const char *path : {"close picture", "escape", "press outside", "page closes its popups", "page reset",
                             "control removed", "control hidden", "frame deleted", "remove"})
        QTest::newRow(path) << QString::fromLatin1(path);
}

void TestHtmlControl::everyClosePathReleasesTheOverlay()
{
    QFETCH(QString, path);
    Stage stage;
    QVERIFY(stage.ok);
    LinkResource *link = stage.paint(popupItem(QStringLiteral("PDF"), productFileUrl(QStringLiteral("f.pdf"))));
    // Some of the paths destroy the control or the popup. The QPointers turn null then, and the
    // checks at the end are skipped for what is gone.
    QPointer<HTMLControl> control = controlOf(link);
    QPointer<PopupResource> popup = link->popup;
    QVERIFY(control);
    stage.tap(link);
    QVERIFY(control->isShowing());
    QCOMPARE(overlaysOnStage(), 1);

    if (path == QLatin1String("close picture")) {
        PopUpContainer *window = popup->frameWindow();
        // The point lies 25 pixels in from the corner of the close picture. It is given in the
        // coordinates of the frame window's parent and has to be mapped into the frame window.
        const QPoint centre = window->mapFromParent(
            QPointF(popup->x() + popup->cerrarX() + 25, popup->y() + popup->cerrarY() + 25).toPoint());
        // The widget found at that point gets the click, so something lying over the picture would
        // take it and the popup would stay open.
        QWidget *under = window->childAt(centre);
        QVERIFY(under);
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(window, centre));
        QTRY_VERIFY(!popup->isOpen());
    } else if (path == QLatin1String("escape")) {
        QTest::keyClick(popup->frameWindow(), Qt::Key_Escape);
    } else if (path == QLatin1String("press outside")) {
        // The frame covers x 240 to 740 and y 100 to 500, so this point is well outside it.
        QTest::mouseClick(PopUpLayer::of(&stage.window)->veil(), Qt::LeftButton, {}, QPoint(50, 700));
    } else if (path == QLatin1String("page closes its popups")) {
        stage.page.removeAllPopUps();
    } else if (path == QLatin1String("page reset")) {
        stage.page.reset();
        // the page lets go of the link on the next turn of the event loop
        QTRY_COMPARE(overlaysOnStage(), 0);
    } else if (path == QLatin1String("control removed")) {
        // Takes the control out of its frame and stands it alone in the stage's scene. That scene
        // is visible, yet the control must not show itself there.
        control->setParentItem(nullptr);
        stage.scene.addItem(control);
        QCOMPARE(control->scene(), &stage.scene);
        QCOMPARE(overlaysOnStage(), 0);
        // Deleted by hand because the control no longer belongs to the popup. Its destructor takes
        // it out of the scene.
        delete control.data();
    } else if (path == QLatin1String("control hidden")) {
        control->hide();
    } else if (path == QLatin1String("frame deleted")) {
        delete link;
    } else if (path == QLatin1String("remove")) {
        control->remove();
    }
    QCOMPARE(overlaysOnStage(), 0);
    if (control)
        QVERIFY(!control->isShowing());
    // no queued show brings it back
    QCoreApplication::processEvents();
    QCOMPARE(overlaysOnStage(), 0);
    // Hiding or removing the control can leave the popup open. Closing it now must not bring an
    // overlay back either.
    if (popup)
        popup->closePopUp();
    QCOMPARE(overlaysOnStage(), 0);
}

// Uses the real PDF view in place of the fake, so the page is really drawn and can be checked in a
// grab of the window.
void TestHtmlControl::screenshotOfOpenPdfPopup()
{
    QVERIFY(copySamplePdf());
    Stage stage;
    QVERIFY(stage.ok);
    platform::PdfViewDesktop *made = nullptr;
    LinkResource *link = paintSamplePdfPopup(stage, made);
    HTMLControl *control = controlOf(link);
    QVERIFY(control);
    stage.tap(link);
    QVERIFY(control->isShowing());
    QVERIFY(made);
    // the document opened through the PDF plugin
    QVERIFY(made->isReady());
    QVERIFY(made->pageCount() > 1);
    QPointer<QWidget> view = made->view();
    QVERIFY(view);
    // Checked by class name, which spares the test the header of the PDF widgets.
    QVERIFY(view->inherits("QPdfView"));
    QVERIFY(view->isVisible());
    QCOMPARE(view->parentWidget(), &stage.window);
    QCOMPARE(view->geometry(), QRect(240, 100, 500, 400));

    // page 1 is drawn in the frame: its coloured card, not the view's background
    QImage shot;
    // The page is drawn some time after it is loaded, so each poll takes a new grab. The point is
    // 250 right of and 100 below the frame's corner, half way across it. A grey background has
    // almost no saturation, so a value above 40 means that the card is there. The extra
    // parentheses keep the comma from splitting the macro's argument.
    QTRY_VERIFY_WITH_TIMEOUT((shot = stage.window.grab().toImage(), shot.pixelColor(490, 200).hsvSaturation() > 40),
                             10000);
    QVERIFY(saveScreenshot(shot, QStringLiteral("htmlcontrol-pdf-popup.png")));
    // outside the frame the veil dims the page
    QVERIFY(shot.pixelColor(100, 700).lightness() < 200);

    link->popup->closePopUp();
    QVERIFY(!control->isShowing());
    // The widget may be destroyed or just hidden, and perhaps only later, so both outcomes are
    // accepted and waited for.
    QTRY_VERIFY(!view || !view->isVisible());
}

// A click into the PDF of a popup gives the document the focus; Escape then
// still closes the popup, while the document keeps its other keys.
void TestHtmlControl::escapeInTheDocumentClosesItsPopup()
{
    QVERIFY(copySamplePdf());
    Stage stage;
    QVERIFY(stage.ok);
    platform::PdfViewDesktop *made = nullptr;
    LinkResource *link = paintSamplePdfPopup(stage, made);
    HTMLControl *control = controlOf(link);
    QVERIFY(control);
    stage.tap(link);
    QVERIFY(made && made->isReady());
    QPointer<QWidget> view = made->view();
    QVERIFY(view && view->isVisible());
    QWindow *window = stage.window.windowHandle();

    // Sent to the window, not to the view, so the focus moves through Qt's normal handling of a
    // click.
    QTest::mouseClick(window, Qt::LeftButton, {}, view->geometry().center());
    // The focus may rest on the view or on one of its children, so both are accepted.
    QTRY_VERIFY(QApplication::focusWidget()
                && (QApplication::focusWidget() == view || view->isAncestorOf(QApplication::focusWidget())));
    auto *scroll = qobject_cast<QAbstractScrollArea *>(view.data());
    QVERIFY(scroll);
    // Page Down is the proof that the document gets the keys: the scroll bar has to move on from
    // here while the popup stays open.
    const int top = scroll->verticalScrollBar()->value();
    QTest::keyClick(window, Qt::Key_PageDown);
    QTRY_VERIFY(scroll->verticalScrollBar()->value() > top);
    QVERIFY(link->popup->isOpen());

    // The document still has the focus at this point, so the popup must catch Escape without
    // having the focus itself.
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(!link->popup->isOpen());
    QVERIFY(!control->isShowing());
    QTRY_VERIFY(!view || !view->isVisible());
    // A modal state left behind would go on blocking the page under the popup.
    QVERIFY(!PopUpLayer::hasModalPopUp(&stage.window));
}

// Without the PDF engine's plugin the view opens nothing and says why; the
// plugin found again serves the next view.
void TestHtmlControl::pdfViewWithoutItsPluginOpensNothing()
{
    const QString uploads = m_folders->folders().documents() + QStringLiteral("/Qorvane/uploads");
    QVERIFY(QDir().mkpath(uploads));
    const QString file = uploads + QStringLiteral("/r201_20_ficha.pdf");
    QVERIFY(
        QFile::exists(file)
        || QFile::copy(CatalogServer::sampleFixtures() + QStringLiteral("/content/uploads/r201_20_ficha.pdf"), file));
    QWidget host;
    QTemporaryDir empty;
    // An empty folder has no plugin in it. The setting counts while the view is being constructed,
    // so it must come first.
    platform::setPlayerPluginFolderForTests(empty.path());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("qzmpdf could not be loaded")));
    platform::PdfViewDesktop bare(&host);
    // Restored at once. The first view still has no engine after this, which shows that it doesn't
    // look for the plugin again later.
    platform::setPlayerPluginFolderForTests({});
    QVERIFY(!bare.view());
    QTest::ignoreMessage(QtWarningMsg, "no PDF engine to open \"file\"");
    QVERIFY(!bare.load(QUrl::fromLocalFile(file)));
    QCOMPARE(bare.pageCount(), 0);
    // Attaching a view without an engine must have no effect, so there is nothing to detach
    // afterwards.
    bare.attach();
    QVERIFY(!bare.isAttached());

    // Made while the first view still exists: the earlier failure must not be remembered for views
    // created later.
    platform::PdfViewDesktop again(&host);
    QVERIFY(again.view());
    QVERIFY(again.load(QUrl::fromLocalFile(file)));
    QVERIFY(again.isReady());
    QVERIFY(again.pageCount() > 1);
}

QTEST_MAIN(TestHtmlControl)
#include "tst_htmlcontrol.moc"
