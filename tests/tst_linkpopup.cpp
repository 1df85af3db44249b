/*
 * Checks the popup items of a page, from the button face drawn on the page to the frame that opens
 * over it. Most tests build a resource with popupItem, let Stage paint it into a LinkResource, tap
 * its face and then look at the link's PopupResource and at the window it opens in the PopUpLayer.
 * init sets screen sizes in Public that all of them share, and the expected frame positions follow
 * from these, so they must be set before anything is painted. Video items talk to a fake native
 * extension, which records the calls and plays back status messages. The last tests do the same
 * with pages of the sample catalog, and the final two show them in a real catalog view.
 */
#include "com/Catalog.h"
#include "com/Constants.h"
#include "com/Page.h"
#include "com/PageRendererGroup.h"
#include "com/Public.h"
#include "com/Resource.h"
#include "com/config/Configuracion.h"
#include "com/core/BubblingEvent.h"
#include "com/statistics/StatisticsHelper.h"
#include "com/statistics/events/MultimediaItemNotificationEvent.h"
#include "com/ui/GraphicsBubbling.h"
#include "components/ComponentFactory.h"
#include "components/GroupContainer.h"
#include "components/ImageContainer.h"
#include "components/ImageCoverGroup.h"
#include "components/LinkResource.h"
#include "components/MultimediaGroup.h"
#include "components/PopUpContainer.h"
#include "components/PopupResource.h"
#include "components/ResourceButtonFace.h"
#include "components/VideoAndroidExtensionVisualElement.h"
#include "extensions/events/ExtensionTouchEvent.h"
#include "platform/DeviceFacts.h"
#include "platform/Folders.h"
#include "platform/NativeExtensions.h"
#include "platform/Stage.h"
#include "qzm_build_settings.h"
#include "support/PageArea.h"
#include "support/PageFixture.h"
#include "support/PlayerState.h"
#include "support/PointerInput.h"
#include "support/RowFixtures.h"
#include "support/SampleCatalogView.h"
#include "support/Screenshots.h"
#include "support/TestSupport.h"
#include "support/fakes/PlatformFakes.h"
#include "views/CatalogContentView.h"
#include "views/CatalogPager.h"
#include "views/ViewNavigator.h"

#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPainter>
#include <QTest>
#include <QXmlStreamReader>

namespace {
// A window of 1280 x 800 (the stage) with a page area over it, one page
// group in it, and the page that paints popup items into that group.
struct Stage : PageStage {
    // Paints a popup item whose element is content; its link.
    LinkResource *paint(Resource *r, PageComponent *content)
    {
        // The page becomes the owner of the resource, so tests that paint an item never delete it
        // themselves.
        r->setParent(&page);
        page.makeResource(r, content);
        // makeResource leaves the item it built as the display object of the resource. The cast
        // gives null when that is something other than a link.
        return qobject_cast<LinkResource *>(r->displayObject());
    }
    void tap(LinkResource *link) { tapCentre(link->face()->buttonContainer()); }
};

// A nested group that counts the requests to close its overlays.
class CountingGroup : public GroupContainer {
public:
    int closes = 0;
    // Does not call the base class: the count alone shows whether the request arrived.
    void closeHTMLGroupResources() override { ++closes; }
};

// A picture element that fills its frame.
class Swatch : public PageComponent {
public:
    void paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        // A plain colour that screenshotOfOpenFrame looks for again in the middle of the open
        // frame, so the two belong together.
        p->fillRect(boundingRect(), QColor(30, 160, 60));
    }
};

// rect is where the button lies on the page and popup is the frame it opens, both in the catalog's
// own coordinates. The caller owns the result until Stage::paint gives it to the page.
Resource *popupItem(const QString &id, const QString &type, QRectF rect, QRectF popup, const QString &settings = {})
{
    Resource *r = PageFixture::resource(id, type, QStringLiteral("POPUP"), 0, settings);
    r->setX(rect.x());
    r->setY(rect.y());
    r->setW(rect.width());
    r->setH(rect.height());
    r->setPopUpX(popup.x());
    r->setPopUpY(popup.y());
    r->setPopUpW(popup.width());
    r->setPopUpH(popup.height());
    r->setCerrar(1);
    r->setMarco(1);
    // Every type gets a .pdf name built from its id: id 17 gives "uploads/17.pdf" and the name
    // "Item 17", which the click record is compared with.
    r->setFileName(QStringLiteral("uploads/") + id + QStringLiteral(".pdf"));
    r->setName(QStringLiteral("Item ") + id);
    return r;
}

// The fake's list of calls grows through the whole test and is not emptied between openings, so
// callers compare with a running total.
int callsOf(const platform::NativeExtensionsFake &ext, const QString &function)
{
    int n = 0;
    for (const auto &c : ext.calls)
        n += c.function == function ? 1 : 0;
    return n;
}

// Puts the sample's content files whose names start with one of prefixes in place.
bool copySampleFiles(const QString &documents, const QStringList &prefixes)
{
    QStringList patterns;
    for (const QString &p : prefixes)
        patterns << QStringLiteral("uploads/") + p + u'*';
    // The result has to exceed the number of prefixes: with two of them it must be at least 3.
    return putSampleContent(documents, patterns) > prefixes.size();
}
} // namespace

class TestLinkPopup : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void face_data();
    void face();
    void faceReleasedWhenRemoved();

    void placement();
    void closeButton_data();
    void closeButton();
    void waysOfClosing();
    void openingsNeverStackListeners();
    void androidVideoTouchClosesThePopup();
    void nestedGroupClosesItsOverlays();
    void requestsBubbleThroughTheLink();
    void clickRecordAndFullScreen_data();
    void clickRecordAndFullScreen();
    void screenshotOfOpenFrame();
    void samplePageOfPopups();
    void popupOverTheCatalogView();
    void textInAFramedPopupKeepsOffItsBorder();

private:
    Page *showSamplePage(Catalog &catalog, const QString &pageId, QWidget &window, CatalogContentView *&view);

    std::unique_ptr<PlayerState> m_folders;
    std::unique_ptr<PageFixture> m_fixture;
    // Not owned. The installed extensions belong to NativeExtensions, and init points this at a
    // new fake before each test.
    platform::NativeExtensionsFake *m_ext = nullptr;
};

void TestLinkPopup::init()
{
    // The player state comes first, because the configuration is loaded from its folders.
    m_folders = std::make_unique<PlayerState>();
    Configuracion::cargar(m_folders->folders().documents(), QString());
    m_fixture = std::make_unique<PageFixture>();
    // a catalog authored 1000 x 800 in a page frame of 1000 x 800 on a screen of 1280 x 800
    m_fixture->catalog->setCatalogWidth(1000);
    m_fixture->catalog->setCatalogHeight(800);
    Public::widthScreenReference = 1000;
    Public::heightScreenReference = 800;
    // The screen is 280 wider than the page frame of 1000 and equally high. An open popup is
    // therefore expected half of that, 140, further right and at the same height: x 100 becomes
    // 240.
    Public::widthDeviceScreen = 1280;
    Public::heightDeviceScreen = 800;
    auto ext = std::make_unique<platform::NativeExtensionsFake>();
    // The plain pointer is taken before the move, which leaves ext empty.
    m_ext = ext.get();
    platform::NativeExtensions::install(std::move(ext));
}

void TestLinkPopup::cleanup()
{
    // The fixture goes before the folders, against the order of init. showSamplePage may have
    // released it already; resetting an empty pointer does nothing.
    m_fixture.reset();
    m_folders.reset();
}

void TestLinkPopup::face_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("tipoBoton");
    QTest::addColumn<double>("transparent");
    QTest::addColumn<QSizeF>("size");
    // The expected sides fit four fifths of the shorter edge, cut to a whole number and held at
    // 45: an edge of 30 gives 24, 3 gives 2 from 2.4, and 60 gives 45 instead of 48.
    QTest::addColumn<int>("side");
    QTest::addColumn<QString>("picture"); // the type picture, "" when taken out
    QTest::addColumn<QString>("movie");   // the animation, "-" when taken out
    QTest::addColumn<double>("opacity");

    const ButtonIconSet &i = ButtonIconSet::linkIcons();
    QTest::newRow("100x30 empty kind") << "IMAGE"
                                       << "" << 0.0 << QSizeF(100, 30) << 24 << i.iconImage << "-" << 1.0;
    QTest::newRow("200x300 capped") << "VIDEO"
                                    << "DEFAULT" << 0.0 << QSizeF(200, 300) << 45 << i.iconVideo << "-" << 1.0;
    QTest::newRow("56.9x100") << "HTML"
                              << "DEFAULT" << 0.0 << QSizeF(56.9, 100) << 45 << i.iconWeb << "-" << 1.0;
    QTest::newRow("3x3") << "PDF"
                         << "" << 0.0 << QSizeF(3, 3) << 2 << i.iconPdf << "-" << 1.0;
    // TEXT has no picture of its own in this table, and like an unknown type it is expected to
    // show the image icon.
    QTest::newRow("text draws image") << "TEXT"
                                      << "" << 0.0 << QSizeF(60, 60) << 45 << i.iconImage << "-" << 1.0;
    QTest::newRow("unknown type") << "MAP_X"
                                  << "" << 0.0 << QSizeF(60, 60) << 45 << i.iconImage << "-" << 1.0;
    QTest::newRow("gallery") << "PAGE_GAL"
                             << "" << 0.0 << QSizeF(60, 60) << 45 << i.iconGallery << "-" << 1.0;
    QTest::newRow("group") << "PAGE_GRO"
                           << "" << 0.0 << QSizeF(60, 60) << 45 << i.iconGroup << "-" << 1.0;
    QTest::newRow("slider") << "PAGE_SLI"
                            << "" << 0.0 << QSizeF(60, 60) << 45 << i.iconSlider << "-" << 1.0;
    // Transparent does not take the picture away. It stays in the face with an opacity of 0, and
    // the type icon is used although a button kind is named.
    QTest::newRow("transparent BOTON3") << "SWF"
                                        << "BOTON3" << 1.0 << QSizeF(60, 60) << 45 << i.iconSwf << "-" << 0.0;
    // The number in the kind counts from 1 and the icon list from 0, so BOTON3 is entry 2 and
    // BOTON9 entry 8.
    QTest::newRow("BOTON3") << "IMAGE"
                            << "BOTON3" << 0.0 << QSizeF(60, 60) << 45 << "" << i.iconBoton[2] << 1.0;
    QTest::newRow("BOTON9") << "IMAGE"
                            << "BOTON9" << 0.0 << QSizeF(60, 60) << 45 << "" << i.iconBoton[8] << 1.0;
    // A kind without an icon still gets its animation item, but with an empty source and no
    // picture. That is why the movie column tells "" from "-".
    QTest::newRow("BOTON10 no icon") << "IMAGE"
                                     << "BOTON10" << 0.0 << QSizeF(60, 60) << 45 << ""
                                     << "" << 1.0;
    // The kind is matched with its case: "boton1" finds no icon, where BOTON1 has one.
    QTest::newRow("lower case no icon") << "IMAGE"
                                        << "boton1" << 0.0 << QSizeF(60, 60) << 45 << ""
                                        << "" << 1.0;
}

void TestLinkPopup::face()
{
    QFETCH(QString, type);
    QFETCH(QString, tipoBoton);
    QFETCH(double, transparent);
    QFETCH(QSizeF, size);
    QFETCH(int, side);
    QFETCH(QString, picture);
    QFETCH(QString, movie);
    QFETCH(double, opacity);

    // An empty kind leaves the attribute out altogether, so the face has to supply the default
    // itself.
    const QString settings = tipoBoton.isEmpty() ? QStringLiteral("<settings/>")
                                                 : QStringLiteral("<settings tipoBoton=\"%1\"/>").arg(tipoBoton);
    // Nothing paints this resource into a page, so the test owns it. The face declared after it is
    // destroyed first.
    std::unique_ptr<Resource> r(PageFixture::resource(QStringLiteral("1"), type, QStringLiteral("POPUP"), 0, settings));
    r->setTransparent(transparent);
    ResourceButtonFace faceItem(ButtonIconSet::linkIcons());
    faceItem.draw(r.get(), 10, 20, size.width(), size.height());

    // The button is a square even where the item is not: 100 x 30 gives 24 in both directions.
    QCOMPARE(faceItem.realButtonWidth(), side);
    QCOMPARE(faceItem.realButtonHeight(), side);
    QCOMPARE(faceItem.buttonContainer()->pos(), QPointF(10, 20));
    if (picture.isEmpty()) {
        QVERIFY(!faceItem.img());
    } else {
        QVERIFY(faceItem.img());
        QCOMPARE(faceItem.img()->source(), picture);
        QVERIFY(faceItem.img()->hasPicture());
        QCOMPARE(faceItem.img()->opacity(), opacity);
        QCOMPARE(faceItem.imgSource(), picture);
    }
    if (movie == QLatin1String("-")) {
        QVERIFY(!faceItem.swf());
        QVERIFY(!faceItem.swfClick());
    } else {
        QVERIFY(faceItem.swf());
        QVERIFY(faceItem.swfClick());
        QCOMPARE(faceItem.swf()->source(), movie);
        // Only a kind with an icon has a picture; for the others the item exists but stays empty.
        QCOMPARE(faceItem.swf()->hasPicture(), !movie.isEmpty());
    }
    // an empty kind reads "DEFAULT" for every later reader
    QCOMPARE(r->bounds().value(QLatin1String("tipoBoton")),
             tipoBoton.isEmpty() ? QStringLiteral("DEFAULT") : tipoBoton);
}

void TestLinkPopup::faceReleasedWhenRemoved()
{
    Stage stage;
    Resource *r = popupItem(QStringLiteral("7"), QStringLiteral("IMAGE"), {100, 100, 80, 80}, {100, 100, 400, 300},
                            QStringLiteral("<settings tipoBoton=\"BOTON1\"/>"));
    LinkResource *link = stage.paint(r, new Swatch);
    QVERIFY(link && link->face()->swf());
    QVERIFY(link->face()->swf()->hasPicture());
    // Taking the link off the page must be enough for the face to let go of its animation and the
    // click area; no other call is made in between.
    link->setParentItem(nullptr);
    QVERIFY(!link->face()->swf());
    QVERIFY(!link->face()->swfClick());
    delete link;
}

void TestLinkPopup::placement()
{
    Stage stage;
    stage.show();
    Resource *r = popupItem(QStringLiteral("11"), QStringLiteral("IMAGE"), {10, 700, 60, 60}, {100, 100, 500, 400});
    LinkResource *link = stage.paint(r, new Swatch);
    QVERIFY(link);
    PopupResource *popup = link->popup;
    QVERIFY(popup);
    // built: the frame holds the item rectangle, the link the same as its button
    QCOMPARE(popup->frameRect(), QRectF(10, 700, 60, 60));
    QCOMPARE(link->boundingRect(), QRectF(10, 700, 60, 60));

    // Opened twice, because the shift must be worked out from the item's own rectangle each time.
    // Added to the previous result, it would put the second frame at x 380.
    for (int opening = 1; opening <= 2; ++opening) {
        stage.tap(link);
        QVERIFY2(popup->isOpen(), qPrintable(QString::number(opening)));
        // 100 plus half the free width of 280 is 240. The height has nothing to spare, so y stays
        // at 100.
        QCOMPARE(popup->frameRect(), QRectF(240, 100, 500, 400));
        PopUpContainer *window = popup->frameWindow();
        QVERIFY(window);
        QCOMPARE(window->parentWidget(), PopUpLayer::of(&stage.window));
        QVERIFY(window->isModal());
        // the frame and the close picture above its top right corner
        QCOMPARE(window->geometry(), QRect(240, 50, 550, 450));
        QVERIFY(PopUpLayer::hasModalPopUp(&stage.window));
        // the element fills the frame
        QCOMPARE(popup->target->width(), 500.0);
        popup->closePopUp();
        QVERIFY(!popup->isOpen());
        // A modal popup left in the layer would go on blocking the page below after the frame has
        // closed.
        QVERIFY(!PopUpLayer::hasModalPopUp(&stage.window));
    }
}

void TestLinkPopup::closeButton_data()
{
    QTest::addColumn<QRectF>("frame");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("inside");
    QTest::addColumn<QPointF>("expected");

    // Inside, the picture keeps 5 from the corner: 400 - 50 - 5 gives x 345, and y is 5.
    QTest::newRow("inside") << QRectF(100, 100, 400, 300) << true << "1" << QPointF(345, 5);
    // A hidden close picture is placed inside even though outside was asked for.
    QTest::newRow("hidden, outside asked") << QRectF(100, 100, 400, 300) << false << "0" << QPointF(345, 5);
    QTest::newRow("outside top right") << QRectF(100, 100, 400, 300) << true << "0" << QPointF(400, -50);
    // Outside on the right it would end at 600 + 380 + 50 = 1030, past the reference width of
    // 1000, so it moves to the left of the frame, at -50.
    QTest::newRow("right edge passes the frame") << QRectF(600, 100, 380, 300) << true << "0" << QPointF(-50, -50);
    // Above the frame it would begin at 20 - 50 = -30, off the screen, so it moves below the
    // frame, at the frame's height of 300.
    QTest::newRow("near the top") << QRectF(100, 20, 400, 300) << true << "0" << QPointF(400, 300);
    QTest::newRow("both corrections") << QRectF(600, 20, 380, 300) << true << "0" << QPointF(-50, 300);
}

void TestLinkPopup::closeButton()
{
    QFETCH(QRectF, frame);
    QFETCH(bool, visible);
    QFETCH(QString, inside);
    QFETCH(QPointF, expected);

    PopupResource popup;
    popup.cerrarVisible = visible;
    popup.setPos(frame.topLeft());
    popup.setSize(frame.width(), frame.height());
    // Only the wish for inside or outside is passed. Place, size and visibility are taken from the
    // popup, so they have to be set before this call.
    popup.relocateClose(inside);
    QCOMPARE(QPointF(popup.cerrarX(), popup.cerrarY()), expected);
    QCOMPARE(popup.img()->pos(), expected);
    QCOMPARE(popup.img()->side(), 50.0);
    // A change of state must not resize the close picture.
    popup.setCurrentState(QStringLiteral("MEDIUM"));
    QCOMPARE(popup.img()->side(), 50.0);
}

void TestLinkPopup::waysOfClosing()
{
    Stage stage;
    stage.show();
    Resource *r = popupItem(QStringLiteral("12"), QStringLiteral("IMAGE"), {10, 700, 60, 60}, {100, 100, 500, 400});
    LinkResource *link = stage.paint(r, new Swatch);
    PopupResource *popup = link->popup;
    int closes = 0;
    QObject listener;
    // Counts over the whole test, so each way of closing has to add exactly one. A second event
    // for the same closing would show in the next comparison.
    EventListeners::listen(popup, PopupResource::CLOSE_POPUP, &listener, [&](BubblingEvent &) { ++closes; });

    // a press outside the frame, on the veil
    stage.tap(link);
    QVERIFY(popup->isOpen() && popup->closesOnOutsideInput());
    // The frame covers x 240 to 740, so x 50 is on the veil beside it.
    QTest::mouseClick(PopUpLayer::of(&stage.window)->veil(), Qt::LeftButton, {}, QPoint(50, 600));
    QVERIFY(!popup->isOpen());
    QCOMPARE(closes, 1);
    // a second close, and the page's close of its popups, do nothing more
    popup->closePopUp();
    // The page closes its popups whether or not they are open, and one that is already closed must
    // not announce its end again.
    stage.page.removeAllPopUps();
    QCOMPARE(closes, 1);

    // a press inside the frame keeps it open; the close picture closes it
    stage.tap(link);
    QVERIFY(popup->isOpen());
    PopUpContainer *window = popup->frameWindow();
    // Window coordinates: with the window at 240, 50 the press lands at 340, 250, well inside the
    // frame.
    QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(100, 200));
    QVERIFY(popup->isOpen());
    // 25 is half the side of the close picture, so this is its centre, in the coordinates of the
    // layer the window lies in.
    const QPointF closeCentre = QPointF(popup->x() + popup->cerrarX() + 25, popup->y() + popup->cerrarY() + 25);
    // QTest sends a click straight to the widget it is given and does not look for the child under
    // the point, so the child is found first and the point is mapped into it.
    QTest::mouseClick(window->childAt(window->mapFromParent(closeCentre.toPoint())), Qt::LeftButton, {},
                      window->childAt(window->mapFromParent(closeCentre.toPoint()))
                          ->mapFrom(window, window->mapFromParent(closeCentre.toPoint())));
    QTRY_VERIFY(!popup->isOpen());
    QCOMPARE(closes, 2);

    // Escape
    stage.tap(link);
    QVERIFY(popup->isOpen());
    QTest::keyClick(popup->frameWindow(), Qt::Key_Escape);
    QVERIFY(!popup->isOpen());
    QCOMPARE(closes, 3);

    // a touch that moves out of the frame
    stage.tap(link);
    QVERIFY(popup->isOpen());
    QPointingDevice *touch = QTest::createTouchDevice();
    QWidget *viewport = popup->frameWindow()->findChild<QGraphicsView *>()->viewport();
    QTest::touchEvent(viewport, touch).press(0, QPoint(100, 200));
    // Each touchEvent statement sends its step when the temporary object ends, so press, moves and
    // release arrive as separate events.
    QTest::touchEvent(viewport, touch).move(0, QPoint(200, 200));
    QVERIFY(popup->isOpen());
    // The first move stayed within the frame and must not close it. x 600 is past the frame's
    // width of 500.
    QTest::touchEvent(viewport, touch).move(0, QPoint(600, 200));
    QTest::touchEvent(viewport, touch).release(0, QPoint(600, 200));
    QTRY_VERIFY(!popup->isOpen());
    QCOMPARE(closes, 4);
    // createTouchDevice leaves the device to the caller. It is deleted once the events have been
    // handled.
    delete touch;
}

void TestLinkPopup::openingsNeverStackListeners()
{
    PageFixture::useDevice(QStringLiteral("Android"));
    // These two values come back as the last two arguments of setSize, 160 and 320.
    Public::APPLICATION_DPI = 160;
    Public::DEVICE_DPI = 320;
    Stage stage;
    stage.show();
    // The fractions are there to show the cutting: 100.9 + 140 is 240.9 and is sent as 240, and
    // 100.5 is sent as 100.
    Resource *r = popupItem(QStringLiteral("13"), QStringLiteral("VIDEO"), {10, 700, 60, 60}, {100.9, 100.5, 500, 400});
    auto *video = new VideoAndroidExtensionVisualElement;
    video->setSource(QStringLiteral("file:///sd/Qorvane/uploads/clip%20uno.mp4"));
    LinkResource *link = stage.paint(r, video);

    for (int opening = 1; opening <= 3; ++opening) {
        stage.tap(link);
        QVERIFY(link->popup->isOpen());
        // One open call per opening. If the link added its listeners again each time without
        // removing the old ones, the second tap would bring the total to 3 instead of 2.
        QCOMPARE(callsOf(*m_ext, QStringLiteral("open")), opening);
        link->popup->closePopUp();
        QCOMPARE(callsOf(*m_ext, QStringLiteral("close")), opening);
        // the plug-in reports its view closed
        auto *ctx = qobject_cast<platform::NativeExtensionsFake::Context *>(m_ext->contexts().constLast());
        // closePopUp has only asked the extension to close. The element lets go of its bridge when
        // this status arrives, and the next opening starts from there.
        ctx->emitStatus(QStringLiteral("VIDEO_CLOSE"));
        QVERIFY(!video->bridge());
    }
    // the rectangle sent: the popup rectangle moved by half the free width, cut to whole numbers
    const auto setSize = std::find_if(m_ext->calls.cbegin(), m_ext->calls.cend(),
                                      [](const auto &c) { return c.function == QLatin1String("setSize"); });
    // Checked before the iterator is read, as the end of the list must not be dereferenced.
    QVERIFY(setSize != m_ext->calls.cend());
    QCOMPARE(setSize->args, (QVariantList{240, 100, 500, 400, 160, 320}));
    QCOMPARE(m_ext->calls.first().args, QVariantList{QStringLiteral("Qorvane/uploads/clip%20uno.mp4")});
}

void TestLinkPopup::androidVideoTouchClosesThePopup()
{
    PageFixture::useDevice(QStringLiteral("Android"));
    Stage stage;
    stage.show();
    Resource *r = popupItem(QStringLiteral("14"), QStringLiteral("VIDEO"), {10, 700, 60, 60}, {100, 100, 500, 400});
    auto *video = new VideoAndroidExtensionVisualElement;
    LinkResource *link = stage.paint(r, video);
    stage.tap(link);
    auto *ctx = qobject_cast<platform::NativeExtensionsFake::Context *>(m_ext->contexts().constLast());
    // "VIDEO_CLOSE" alone leaves the frame open and ends the link's listening
    ctx->emitStatus(QStringLiteral("VIDEO_CLOSE"));
    QVERIFY(link->popup->isOpen());
    // The element must not keep the link's listener after the video has gone, or the next opening
    // would add a second one.
    QVERIFY(!EventListeners::hasListener(video, ExtensionTouchEvent::TOUCH_BEGIN));
    link->popup->closePopUp();

    // a touch-begin of the native video closes the frame
    stage.tap(link);
    // The second opening works with the newest context, so the pointer is fetched again and the
    // one from the first opening is not reused.
    ctx = qobject_cast<platform::NativeExtensionsFake::Context *>(m_ext->contexts().constLast());
    ctx->emitStatus(QStringLiteral("ACTION_DOWN"), QStringLiteral("0,10,10"));
    // This also shows that the link listens again after the status above had ended its listening.
    QVERIFY(!link->popup->isOpen());
}

void TestLinkPopup::nestedGroupClosesItsOverlays()
{
    Stage stage;
    stage.show();
    Resource *r = popupItem(QStringLiteral("15"), QStringLiteral("PAGE_GRO"), {10, 700, 60, 60}, {100, 100, 500, 400});
    auto *group = new CountingGroup;
    LinkResource *link = stage.paint(r, group);
    stage.tap(link);
    // Opening alone must not ask the group to close anything; the request belongs to the closing,
    // and it comes once.
    QCOMPARE(group->closes, 0);
    link->popup->closePopUp();
    QCOMPARE(group->closes, 1);
    // the element stays in the frame for the next opening
    QCOMPARE(link->popup->target->childItems().value(0), group);
}

void TestLinkPopup::requestsBubbleThroughTheLink()
{
    Stage stage;
    stage.show();
    Resource *r = popupItem(QStringLiteral("16"), QStringLiteral("IMAGE"), {10, 700, 60, 60}, {100, 100, 500, 400});
    auto *content = new Swatch;
    LinkResource *link = stage.paint(r, content);
    stage.tap(link);
    QVERIFY(link->popup->isOpen());
    QObject *heardOn = nullptr;
    QObject listener;
    // The listener sits on the page's group, while the element is shown in the popup's own window.
    // The event has to find its way back through the link to get here.
    EventListeners::listen(stage.group, QStringLiteral("someRequest"), &listener,
                           [&](BubblingEvent &e) { heardOn = e.target(); });
    BubblingEvent request(QStringLiteral("someRequest"), {}, true);
    EventListeners::dispatch(content, request);
    // The target is still the element that sent the request, so a listener further up can tell
    // where it came from, even though it passed through the link.
    QCOMPARE(heardOn, content);
}

void TestLinkPopup::clickRecordAndFullScreen_data()
{
    QTest::addColumn<QString>("statistics");
    QTest::addColumn<double>("fullScreen");
    QTest::newRow("statistics off") << "0" << 0.0;
    QTest::newRow("statistics on") << "1" << 0.0;
    QTest::newRow("statistics on, full screen") << "1" << 1.0;
    QTest::newRow("statistics off, full screen") << "0" << 1.0;
}

void TestLinkPopup::clickRecordAndFullScreen()
{
    QFETCH(QString, statistics);
    QFETCH(double, fullScreen);
    Configuracion::setSendStatistics(statistics);
    Stage stage;
    stage.show();
    Resource *r = popupItem(QStringLiteral("17"), QStringLiteral("PDF"), {10, 700, 60, 60}, {100, 100, 500, 400});
    // The space and the accent show whether the path is escaped as a URL and brought back
    // unchanged.
    r->setFileName(QStringLiteral("uploads/ficha técnica.pdf"));
    r->setFullScreen(fullScreen);
    LinkResource *link = stage.paint(r, new Swatch);

    QStringList heard;
    std::optional<StatisticsRecord> record;
    QObject listener;
    EventListeners::listen(stage.view, MultimediaItemNotificationEvent::NOTIFICATION_EVENT, &listener,
                           [&](BubblingEvent &e) {
                               heard << e.type();
                               // The listener receives the base event, so the cast finds the
                               // record. It is copied, because the event does not outlive its
                               // dispatch.
                               if (auto *click = dynamic_cast<MultimediaItemNotificationEvent *>(&e))
                                   record = click->statisticEvent;
                           });
    EventListeners::listen(stage.view, Constants::DOCUMENT_FULLSCREEN_REQUEST, &listener,
                           [&](BubblingEvent &e) { heard << e.type(); });
    stage.tap(link);

    QStringList expected;
    if (statistics == QLatin1String("1"))
        expected << MultimediaItemNotificationEvent::NOTIFICATION_EVENT;
    if (fullScreen == 1)
        expected << Constants::DOCUMENT_FULLSCREEN_REQUEST;
    // Both listeners write to one list, so this checks the order as well: the click is recorded
    // before full screen is asked for.
    QCOMPARE(heard, expected);
    // An item set to full screen asks the page for it and does not open its own frame.
    QCOMPARE(link->popup->isOpen(), fullScreen != 1);
    if (record) {
        QCOMPARE(record->idContent, QStringLiteral("17"));
        QCOMPARE(record->idPlaylist, QStringLiteral("7201"));
        QCOMPARE(record->pathContent, QStringLiteral("uploads/ficha técnica.pdf"));
        QCOMPARE(record->nombreItem, QStringLiteral("Item 17"));
        QCOMPARE(record->nombreCatalog, QStringLiteral("Colección"));
        QVERIFY(record->date.isValid());
    }
    const QString product = m_folders->folders().documents() + QStringLiteral("/Qorvane");
    if (fullScreen == 1) {
        QCOMPARE(m_fixture->catalog->nativePathPdfDocument(), product + QStringLiteral("/uploads/ficha técnica.pdf"));
        // pathPdfDocument holds a URL and nativePathPdfDocument a plain path, so the URL is turned
        // into a local file before the two can name the same place.
        QCOMPARE(QUrl(m_fixture->catalog->pathPdfDocument()).toLocalFile(),
                 product + QStringLiteral("/uploads/ficha técnica.pdf"));
    } else {
        QVERIFY(m_fixture->catalog->pathPdfDocument().isEmpty());
        link->popup->closePopUp();
    }
}

void TestLinkPopup::screenshotOfOpenFrame()
{
    Stage stage;
    stage.show();
    Resource *r = popupItem(QStringLiteral("18"), QStringLiteral("IMAGE"), {40, 40, 80, 80}, {250, 150, 500, 400});
    LinkResource *link = stage.paint(r, new Swatch);
    stage.tap(link);
    QVERIFY(link->popup->isOpen());
    QCoreApplication::processEvents();

    const QImage shot = stage.window.grab().toImage();
    QVERIFY(saveScreenshot(shot, QStringLiteral("linkpopup-open-frame.png")));
    // the element inside the frame, at the frame moved by half the free width
    const QColor inside = shot.pixelColor(390 + 250, 150 + 200);
    QVERIFY2(inside.green() > 130 && inside.red() < 60, qPrintable(inside.name()));
    // the window below is dimmed by the veil
    const QColor outside = shot.pixelColor(100, 700);
    QVERIFY2(outside.lightness() < 200, qPrintable(outside.name()));
    // the close picture is dark, above the top right corner
    const QColor close = shot.pixelColor(390 + 500 + 25, 150 - 25 + 12);
    QVERIFY2(close.lightness() < 90, qPrintable(close.name()));
    link->popup->closePopUp();
}

void TestLinkPopup::samplePageOfPopups()
{
    QVERIFY(copySampleFiles(m_folders->folders().documents(),
                            {QStringLiteral("p201_ventanas"), QStringLiteral("r201_20_")}));
    m_fixture->catalog->setCatalogWidth(1024);
    m_fixture->catalog->setCatalogHeight(768);
    // Page frame and screen are the same size here, so there is no free width and the frames open
    // at exactly the rectangles of the sample.
    Public::widthScreenReference = 1024;
    Public::heightScreenReference = 768;
    Public::widthDeviceScreen = 1024;
    Public::heightDeviceScreen = 768;
    m_fixture->catalog->buildStructure(sampleBodyRows(QStringLiteral("201")));
    Page *page = m_fixture->catalog->pagesMap().value(QStringLiteral("5201"));
    QVERIFY(page);

    QWidget window;
    window.resize(1024, 768);
    QGraphicsScene scene(0, 0, 1024, 768);
    auto *view = new QGraphicsView(&scene, &window);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setGeometry(0, 0, 1024, 768);
    auto *slot = new PageRendererGroup;
    slot->setSize(1024, 768);
    scene.addItem(slot);
    bool painted = false;
    QObject listener;
    // Listens before the page is handed to the slot, as the end of painting could otherwise be
    // announced before anyone hears it.
    EventListeners::listen(slot, PageRendererGroup::GRUPO_MULTIMEDIA_UPDATE_COMPLETE, &listener,
                           [&](BubblingEvent &) { painted = true; });
    slot->initiaizePage(page);
    QTRY_VERIFY(painted);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // Looks the item up by id each time. The id must exist on the page, since the resource is used
    // without a check; null comes back only when its display object is not a link.
    auto link = [page](const char *id) {
        return qobject_cast<LinkResource *>(page->getResource(QString::fromLatin1(id))->displayObject());
    };
    const ButtonIconSet &icons = ButtonIconSet::linkIcons();
    QVERIFY(link("20001") && link("20002") && link("20003") && link("20004") && link("20005") && link("20006")
            && link("20007") && link("20008"));
    QCOMPARE(link("20001")->face()->imgSource(), icons.iconImage);
    QCOMPARE(link("20002")->face()->swf()->source(), icons.iconBoton[0]);
    // The sample's transparent item: its picture is there but cannot be seen.
    QCOMPARE(link("20003")->face()->img()->opacity(), 0.0);
    QCOMPARE(link("20004")->face()->imgSource(), icons.iconGroup);
    QCOMPARE(link("20006")->face()->imgSource(), icons.iconPdf);
    // The nested group is the first child of the frame's target even before the popup has been
    // opened. A QGraphicsItem is no QObject, so it is turned into a graphics object before the
    // cast.
    QVERIFY(qobject_cast<GroupContainer *>(link("20004")->popup->target->childItems().value(0)->toGraphicsObject()));
    QVERIFY(saveScreenshot(&window, QStringLiteral("linkpopup-sample-page.png")));

    // the picture opens in its frame, the close picture outside its top right corner
    QGraphicsObject *face = link("20001")->face()->buttonContainer();
    // The face lies in the scene and the click goes to the viewport, so its centre is mapped
    // twice: from the face to the scene, then from the scene to the view.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->mapFromScene(face->mapToScene(face->boundingRect().center())));
    PopupResource *popup = link("20001")->popup;
    QVERIFY(popup->isOpen());
    QCOMPARE(popup->frameRect(), QRectF(212, 134, 600, 450));
    QCOMPARE(QPointF(popup->cerrarX(), popup->cerrarY()), QPointF(600, -50));
    QCoreApplication::processEvents();
    QVERIFY(saveScreenshot(&window, QStringLiteral("linkpopup-sample-open.png")));
    popup->closePopUp();

    // the nested group opens in its frame too, its close picture inside
    face = link("20004")->face()->buttonContainer();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->mapFromScene(face->mapToScene(face->boundingRect().center())));
    QVERIFY(link("20004")->popup->isOpen());
    QCoreApplication::processEvents();
    QVERIFY(saveScreenshot(&window, QStringLiteral("linkpopup-sample-group.png")));
    link("20004")->popup->closePopUp();
    // The slot is emptied while the scene, the window and the page it shows all still exist.
    slot->removeAllResourcesAndCovers();
}

// The sample "Colección Primavera" built into catalog and shown in a catalog
// view over window, settled on the page pageId; null when a step failed.
Page *TestLinkPopup::showSamplePage(Catalog &catalog, const QString &pageId, QWidget &window, CatalogContentView *&view)
{
    if (!copySampleFiles(m_folders->folders().documents(), {QStringLiteral("p201_"), QStringLiteral("r201_")}))
        return nullptr;
    // The fixture's catalog makes room for the one passed in; the screen sizes set for it are no
    // longer what this view is measured by.
    m_fixture.reset();
    installDesktopDevice();
    buildSampleCatalog(catalog, QStringLiteral("201"), QStringLiteral("Colección Primavera"));
    Page *page = catalog.pagesMap().value(pageId);
    if (!page)
        return nullptr;
    // Set before the view is made, so that the view finds the current catalog as it is built.
    Public::catalogCurrent = QPointer<Catalog>(&catalog);
    showCatalogView(window, view);
    // A check that fails in showCatalogView returns only from there, so the state of the test is
    // asked for before the view is used.
    if (QTest::currentTestFailed() || !view)
        return nullptr;
    view->jumpToIndex(int(catalog.pagesArr().indexOf(page)));
    return QTest::qWaitFor([view] { return !view->isSettling(); }) ? page : nullptr;
}

void TestLinkPopup::popupOverTheCatalogView()
{
    Catalog catalog;
    {
        // The inner block ends the window and its view before the catalog, whose pages they show,
        // is destroyed.
        QWidget window;
        CatalogContentView *view = nullptr;
        Page *page = showSamplePage(catalog, QStringLiteral("5201"), window, view);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(page);
        QCOMPARE(catalog.pageCurrent(), page);

        auto *link = qobject_cast<LinkResource *>(page->getResource(QStringLiteral("20002"))->displayObject());
        QVERIFY(link);
        CatalogPager *pager = view->listaScroller();
        QGraphicsObject *face = link->face()->buttonContainer();
        QTest::mouseClick(pager->viewport(), Qt::LeftButton, {},
                          pager->mapFromScene(face->mapToScene(face->boundingRect().center())));
        PopupResource *popup = link->popup;
        QTRY_VERIFY(popup->isOpen());
        QCOMPARE(popup->frameRect(), QRectF(112, 84, 800, 600));
        // the close picture inside the top right corner
        QCOMPARE(QPointF(popup->cerrarX(), popup->cerrarY()), QPointF(745, 5));
        QCoreApplication::processEvents();
        QVERIFY(saveScreenshot(&window, QStringLiteral("linkpopup-catalog-view.png")));

        // the view's jump to another page closes it
        view->jumpToIndex(0);
        // The popup floats over the view and not on the page, so leaving the page has to close it
        // expressly.
        QTRY_VERIFY(!popup->isOpen());
    }
    Public::catalogCurrent = QPointer<Catalog>();
}

// The text of a popup lies over the frame picture, which shows through it:
// the text is kept off the picture's border.
void TestLinkPopup::textInAFramedPopupKeepsOffItsBorder()
{
    Catalog catalog;
    {
        QWidget window;
        CatalogContentView *view = nullptr;
        Page *page = showSamplePage(catalog, QStringLiteral("5251"), window, view);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(page);
        auto *link = qobject_cast<LinkResource *>(page->getResource(QStringLiteral("25020"))->displayObject());
        QVERIFY(link);
        CatalogPager *pager = view->listaScroller();
        QGraphicsObject *face = link->face()->buttonContainer();
        PointerInput pointer(pager->viewport());
        const QPoint at = pager->mapFromScene(face->mapToScene(face->boundingRect().center()));
        pointer.press(at);
        pointer.release(at, 60);
        PopupResource *popup = link->popup;
        QTRY_VERIFY(popup->isOpen());
        QCOMPARE(popup->frameRect(), QRectF(262, 234, 500, 300));
        QVERIFY(popup->imgMarco());
        const QImage shot = window.grab().toImage();
        QVERIFY(saveScreenshot(shot, QStringLiteral("linkpopup-text.png")));

        // the text's own colour, 1F3A5F, found only inside the border
        const QRect frame = popup->frameRect().toRect();
        // The frame runs from 262 to 762 and from 234 to 534. Without the border this leaves 269.5
        // to 754.5 across and 240 to 528 down.
        const QRectF inside = popup->frameRect().marginsRemoved(QMarginsF(7.5, 6, 7.5, 6));
        int textPixels = 0;
        for (int y = frame.top(); y <= frame.bottom(); ++y)
            for (int x = frame.left(); x <= frame.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // Adds up the differences of the three channels. A pixel off by 10 in each makes
                // 30 and counts as text; one off by 20 in each makes 60 and is passed over, as the
                // paler edges of letters are.
                if (qAbs(c.red() - 0x1F) + qAbs(c.green() - 0x3A) + qAbs(c.blue() - 0x5F) > 40)
                    continue;
                ++textPixels;
                // Half a pixel is added to test the centre of the pixel: column 269 has its centre
                // at 269.5, just on the border's inner edge, and is the first that may hold text.
                QVERIFY2(inside.contains(QPointF(x + 0.5, y + 0.5)),
                         qPrintable(QStringLiteral("text at %1, %2").arg(x).arg(y)));
            }
        // Without enough matching pixels the loop above would have proved nothing, for instance if
        // the text had not been drawn at all.
        QVERIFY(textPixels > 100);
        popup->closePopUp();
    }
    Public::catalogCurrent = QPointer<Catalog>();
}

QTEST_MAIN(TestLinkPopup)
#include "tst_linkpopup.moc"
