// The page painter: what each resource makes by type, show mode and device,
// where it goes, in which order, and how the page lets go of it again.
#include "com/Page.h"
#include "com/Public.h"
#include "com/Resource.h"
#include "com/RowDocument.h"
#include "com/core/BubblingEvent.h"
#include "com/share/events/ItemSelectEvent.h"
#include "components/ComponentFactory.h"
#include "components/CustomLabel.h"
#include "components/GoToButton.h"
#include "components/GroupButton.h"
#include "components/GroupButtonContainer.h"
#include "components/GroupContainer.h"
#include "components/ImageContainer.h"
#include "components/LinkResource.h"
#include "components/MailSender.h"
#include "components/MultimediaGroup.h"
#include "components/PopupResource.h"
#include "components/SliderContainer.h"
#include "components/SwfContainer.h"
#include "platform/MovieLoader.h"
#include "support/PageFixture.h"
#include "support/PlaceholderComponent.h"
#include "support/PlayerState.h"
#include "support/RowFixtures.h"
#include "support/Waits.h"
#include "support/fakes/PlatformFakes.h"
#include "util/MultimediaReadyEvent.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QSignalSpy>
#include <QTest>

namespace {
// Gives a short name for a painted object. A null pointer or an object that is no PageComponent
// gives an empty string, which the callers read as nothing shown.
QString describe(QObject *o)
{
    auto *c = qobject_cast<PageComponent *>(o);
    if (!c)
        return {};
    // Placeholders are told apart before the class name is used, since a placeholder should be
    // named by the kind it stands in for and not by its own class.
    if (auto *p = qobject_cast<PlaceholderComponent *>(c))
        return QStringLiteral("Placeholder:") + p->placeholderKind();
    // The name comes from the nearest class that has Q_OBJECT. The Recording classes below lack
    // that macro, so a RecordingGroupButton would be described by its base class.
    return QString::fromLatin1(c->metaObject()->className());
}

// "Class" for a component in place, "LinkResource>Class" for a popup item.
QString describeShown(Resource *r)
{
    // For a popup item the object on the page is just the link button. The real content is the
    // first child of the popup's target, so the cast to LinkResource is tried first.
    QObject *shown = r->displayObject();
    if (auto *link = qobject_cast<LinkResource *>(shown)) {
        QString inner;
        // If the popup or its content is missing, inner stays empty and the result is
        // "LinkResource>", which matches no expected name and so fails the comparison.
        if (link->popup && link->popup->target && !link->popup->target->childItems().isEmpty())
            inner = describe(link->popup->target->childItems().constFirst()->toGraphicsObject());
        return QStringLiteral("LinkResource>") + inner;
    }
    return describe(shown);
}

// Lists the components of one layer in stacking order, lowest first. Children that are no
// PageComponent are skipped, so the list can be shorter than childItems().
QStringList layerContent(MultimediaLayer *layer)
{
    QStringList out;
    for (QGraphicsItem *item : layer->childItems())
        if (auto *c = qobject_cast<PageComponent *>(item->toGraphicsObject()))
            out << describe(c);
    return out;
}

// A group button that records what the page asks of it.
class RecordingGroupButton : public GroupButton {
public:
    // One entry per remove() call, holding its animated flag. Comparing the whole list checks the
    // number of calls and the flag at once; an empty list means the button was left alone.
    QList<bool> removes;
    int opens = 0;
    // The base method is not called, so a "removed" button stays as it was and later passes of the
    // same test can count further calls on it.
    void remove(bool animated) override { removes << animated; }
    void createAndOperResource() override { ++opens; }
    // Sends the event a group button uses to tell the page that its group mates should close,
    // without any content having to be opened first.
    void report()
    {
        BubblingEvent e(CLOSE_GROUP_ASOCIATES_RESOURCES, {}, true);
        EventListeners::dispatch(this, e);
    }
};

// Counts close requests instead of closing, so a test can see that the page asks again even when
// the popup was already asked before.
class RecordingPopup : public PopupResource {
public:
    int closes = 0;
    void closePopUp() override { ++closes; }
};

// Counts starts without running the real slider, so no slide change can happen during a test.
class RecordingSlider : public SliderContainer {
public:
    int starts = 0;
    void startSlider() override { ++starts; }
};
} // namespace

// A typical test builds a MultimediaGroup and a Page, adds resources, calls setViewContainer() and
// then paintResources(), and inspects the layers and the page's lists. Where both are locals, the
// group is declared before the page, so the page is destroyed first and its group is still alive
// while it lets go.
class TestPagePainter : public QObject {
    Q_OBJECT
private slots:
    // Runs before each test function and also before each data row, so a device or a maker chosen
    // by one row starts from a new fixture in the next.
    void init()
    {
        m_state = std::make_unique<PlayerState>();
        m_fixture = std::make_unique<PageFixture>();
        // The fake loader records the addresses it is asked to load. A SwfContainer painted in a
        // test therefore needs no real movie.
        platform::MovieLoader::setFactory([] { return std::make_unique<platform::MovieLoaderFake>(); });
    }
    // Runs after the test function has returned, when its local pages and groups are already gone.
    // The order is fixture, pending deletions, player state.
    void cleanup()
    {
        m_fixture.reset();
        // components released during the test go now
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The player state goes last, so component destructors run by the posted events above
        // still find it in place.
        m_state.reset();
    }

    // Qt Test pairs a slot with the one of the same name plus _data: the data slot fills the
    // table, then the test slot runs once per row. Renaming one without the other breaks the pair.
    void componentByTypeModeAndDevice_data();
    void componentByTypeModeAndDevice();
    void placeholdersAreNamedAndDrawBounds();
    void layoutItemsAreScaledIntoTheirLayer();
    void storedLayersPlaceEachShowMode_data();
    void storedLayersPlaceEachShowMode();
    void popupItemsGetALinkButtonAndAFrame();
    void ordenDescendingPutsTheLowestInFront();
    void readyIsReportedOnceBubblingFromTheGroup();
    void pageWithoutIdReportsUnlessNestedGroupPage();
    void nothingWithoutAGroup();
    void resetTakesComponentsOffAndKeepsResources();
    void resetOfUnpaintedPageEmptiesLists();
    void groupRuleClosesMatesAfterTheDelay();
    void groupRuleLastReporterWins();
    void visiblePageStartsSlidersAndOpensOpenedContent();
    void closeOutsideAndRepeatAnimationPickTheirButtons();
    void pressesRelayAsItemSelectEventsInStageCoordinates();
    void nestedPagesCloseTheirWebContentAndHearTheNotification();
    void removeAllPopUpsClosesEveryLinkButtonsPopup();

private:
    std::unique_ptr<PlayerState> m_state;
    std::unique_ptr<PageFixture> m_fixture;
};

// Table of what one item turns into. An empty expected value means that nothing is painted, a
// plain class name means a component in place, and "LinkResource>X" means a link button whose
// popup holds X.
void TestPagePainter::componentByTypeModeAndDevice_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("withChildren");
    QTest::addColumn<QString>("expected");
    // Three device strings the painter knows how to tell apart and one that it does not, for the
    // branches where no component fits the device.
    const QString win = QStringLiteral("Windows 10"), android = QStringLiteral("Android 13"),
                  ios = QStringLiteral("iOS 17"), other = QStringLiteral("Plan 9");
    // Turns the literals into the QString columns. The values must be streamed in the order in
    // which the columns were added above.
    auto row = [](const char *name, const char *type, const char *mode, const QString &device, bool children,
                  const char *expected) {
        QTest::newRow(name) << QString::fromLatin1(type) << QString::fromLatin1(mode) << device << children
                            << QString::fromLatin1(expected);
    };
    row("image layout", "IMAGE", "LAYOUT", win, false, "ImageContainer");
    row("image popup", "IMAGE", "POPUP", win, false, "LinkResource>ImageContainer");
    row("image groups", "IMAGE", "GROUPS", win, false, "GroupButton");
    // A show mode outside LAYOUT, POPUP and GROUPS paints nothing, even for a type that has a
    // component in those three.
    row("image other mode", "IMAGE", "FLOATING", win, false, "");
    // Video has no component in place: the same type that fills a popup on a known device leaves
    // the layer empty in LAYOUT.
    row("video layout", "VIDEO", "LAYOUT", win, false, "");
    row("video popup desktop", "VIDEO", "POPUP", win, false, "LinkResource>VideoPlayer");
    row("video popup android", "VIDEO", "POPUP", android, false, "LinkResource>VideoAndroidExtensionVisualElement");
    row("video popup ios", "VIDEO", "POPUP", ios, false, "LinkResource>ViewerUrl");
    // With no player for the device the link button is left out too, so the user gets no button
    // that opens an empty popup.
    row("video popup unknown device", "VIDEO", "POPUP", other, false, "");
    row("video groups", "VIDEO", "GROUPS", android, false, "GroupButton");
    row("html layout", "HTML", "LAYOUT", win, false, "");
    row("html popup desktop", "HTML", "POPUP", win, false, "LinkResource>HTMLControl");
    // Web pages use ViewerUrl on both mobile devices, while a PDF below has an extension element
    // of its own on Android and ViewerUrl on iOS.
    row("html popup android", "HTML", "POPUP", android, false, "LinkResource>ViewerUrl");
    row("html popup ios", "HTML", "POPUP", ios, false, "LinkResource>ViewerUrl");
    row("pdf layout", "PDF", "LAYOUT", win, false, "");
    row("pdf popup desktop", "PDF", "POPUP", win, false, "LinkResource>HTMLControl");
    row("pdf popup android", "PDF", "POPUP", android, false, "LinkResource>PDFAndroidExtensionVisualElement");
    row("pdf popup ios", "PDF", "POPUP", ios, false, "LinkResource>ViewerUrl");
    row("pdf popup unknown device", "PDF", "POPUP", other, false, "");
    // A PDF gets no group button, unlike images, video and audio, so GROUPS cannot be treated as a
    // mode that works for every type.
    row("pdf groups", "PDF", "GROUPS", win, false, "");
    row("goto layout", "GOTO", "LAYOUT", win, false, "GoToButton");
    // Go-to and mail items are buttons themselves. In POPUP mode they stand directly in the layer,
    // with no LinkResource around them.
    row("goto popup", "GOTO", "POPUP", win, false, "GoToButton");
    row("goto groups", "GOTO", "GROUPS", win, false, "GroupButton");
    row("mail popup", "MAIL", "POPUP", ios, false, "MailSender");
    row("swf layout", "SWF", "LAYOUT", win, false, "SwfContainer");
    row("swf popup", "SWF", "POPUP", android, false, "LinkResource>SwfContainer");
    row("text layout", "TEXT", "LAYOUT", win, false, "CustomLabel");
    row("slider layout", "PAGE_SLI", "LAYOUT", win, true, "SliderContainer");
    // A slider without children has nothing to slide and is not made in any of the three modes, so
    // the rows that expect one set withChildren.
    row("slider layout childless", "PAGE_SLI", "LAYOUT", win, false, "");
    row("slider popup childless", "PAGE_SLI", "POPUP", win, false, "");
    row("slider groups", "PAGE_SLI", "GROUPS", win, true, "GroupButton");
    row("slider groups childless", "PAGE_SLI", "GROUPS", win, false, "");
    row("group layout", "PAGE_GRO", "LAYOUT", win, true, "GroupContainer");
    row("gallery layout", "PAGE_GAL", "LAYOUT", win, true, "GalleryPresenterContainer");
    // These types are accepted but have no component for the given mode. Audio shows the
    // difference: nothing in LAYOUT, a group button in GROUPS.
    row("audio layout", "AUDIO", "LAYOUT", win, false, "");
    row("map popup", "MAP", "POPUP", win, false, "");
    row("plugin layout", "PLUGIN_EXPO", "LAYOUT", win, false, "");
    row("subcat popup", "SUBCAT", "POPUP", win, false, "");
    row("audio groups", "AUDIO", "GROUPS", win, false, "GroupButton");
    row("unknown type", "SOUND", "LAYOUT", win, false, "");
}

// Paints a page with a single item and compares what lands in its layer with the row's expected
// name.
void TestPagePainter::componentByTypeModeAndDevice()
{
    QFETCH(QString, type);
    QFETCH(QString, mode);
    QFETCH(QString, device);
    QFETCH(bool, withChildren);
    QFETCH(QString, expected);
    // The device must be chosen before painting, because the component is picked during
    // paintResources().
    PageFixture::useDevice(device);

    MultimediaGroup group;
    Page page;
    page.setIdContent(QStringLiteral("501"));
    // The item is placed in layer "1", which is the group's capaMedioMas. That is why the check
    // below reads that layer first.
    Resource *r = PageFixture::placed(QStringLiteral("601"), type, mode, {100, 200, 300, 100}, QStringLiteral("1"));
    if (withChildren)
        addChild(r, PageFixture::resource(QStringLiteral("602"), QStringLiteral("IMAGE"), QStringLiteral("LAYOUT")));
    page.addResource(r);
    page.setViewContainer(&group);
    page.paintResources();

    const QStringList shown = layerContent(group.capaMedioMas);
    // Nothing shown has to hold on both sides: the layer is empty and the item keeps no display
    // object.
    if (expected.isEmpty()) {
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join(u',')));
        QCOMPARE(r->displayObject(), nullptr);
        return;
    }
    QCOMPARE(shown.size(), 1);
    // Group buttons are looked up through the page's groupButtonsArr. The page must have handed
    // the button its resource and its group, as the button needs both to open content later.
    if (expected == QLatin1String("GroupButton")) {
        QCOMPARE(shown.constFirst(), expected);
        QCOMPARE(page.groupButtonsArr().size(), 1);
        auto *button = page.groupButtonsArr().constFirst().data();
        QCOMPARE(button->resource.data(), r);
        QCOMPARE(button->_refViewContainer.data(), &group);
        // Stage sizes are halved on the way to the screen here: x 100, y 200, width 300 and height
        // 100 become 50, 100, 150 and 50.
        QCOMPARE(QRectF(button->buttonX, button->buttonY, button->buttonWidth, button->buttonHeight),
                 QRectF(50, 100, 150, 50));
        return;
    }
    QCOMPARE(describeShown(r), expected);
    // The other four layers must stay empty, so a component that was added twice or put in a wrong
    // layer is noticed.
    for (const QString &other : {QStringLiteral("-2"), QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("2")})
        QVERIFY(layerContent(group.layer(other)).isEmpty());
}

// Checks a placeholder end to end: the page paints it like a real component, a message names it,
// and its bounds become visible.
void TestPagePainter::placeholdersAreNamedAndDrawBounds()
{
    MultimediaGroup group;
    Page page;
    page.setIdContent(QStringLiteral("501"));
    Resource *r = PageFixture::placed(QStringLiteral("601"), QStringLiteral("PAGE_GAL"), QStringLiteral("LAYOUT"),
                                      {0, 0, 200, 100});
    // The maker replaces the normal component for this type. It must be set before painting, since
    // the page asks the factory while it paints.
    ComponentFactory::setMaker(QStringLiteral("PAGE_GAL"), [](Resource *) {
        return new PlaceholderComponent(QStringLiteral("GalleryPresenterContainer"));
    });
    page.addResource(r);
    page.setViewContainer(&group);
    // Has to come before paintResources(). Qt Test also fails the test if the announced message
    // never arrives, so this line is a check and not just a way to keep the log quiet.
    QTest::ignoreMessage(QtInfoMsg, "placeholder GalleryPresenterContainer for PAGE_GAL item 601");
    page.paintResources();

    auto *c = qobject_cast<PageComponent *>(r->displayObject());
    QVERIFY(c && c->isPlaceholder());
    // The item of 200 by 100 is halved to 100 by 50, so an image of 120 by 60 holds all of it with
    // a margin.
    QImage image(120, 60, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // Painted straight into the image with neither style option nor widget, so the placeholder's
    // paint() must manage without them.
    c->paint(&p, nullptr, nullptr);
    p.end();
    // its bounds are drawn: the frame's corner differs from the white background
    QVERIFY(image.pixelColor(0, 0) != QColor(Qt::white));
    // A second point, halfway across and near the top, must be drawn as well, so a mark in the
    // corner alone is not enough.
    QVERIFY(image.pixelColor(50, 5) != QColor(Qt::white));
}

// Checks three items in three layers at once: the layer chosen by capa, the halved geometry, and
// the drawing order between the layers.
void TestPagePainter::layoutItemsAreScaledIntoTheirLayer()
{
    MultimediaGroup group;
    Page page;
    page.setIdContent(QStringLiteral("501"));
    // Layer "-2" is capaFondo at the back and "2" is capaAdelante at the front. The image is added
    // after the text here, so the hit test below depends on the layers and not on layer contents
    // alone.
    Resource *back = PageFixture::placed(QStringLiteral("1"), QStringLiteral("TEXT"), QStringLiteral("LAYOUT"),
                                         {100, 60, 400, 80}, QStringLiteral("-2"));
    Resource *front = PageFixture::placed(QStringLiteral("2"), QStringLiteral("IMAGE"), QStringLiteral("LAYOUT"),
                                          {0, 0, 1024, 768}, QStringLiteral("2"));
    // a "GROUPS" button stands in its capa, not in capaPopUp
    Resource *groups = PageFixture::placed(QStringLiteral("3"), QStringLiteral("IMAGE"), QStringLiteral("GROUPS"),
                                           {10, 10, 20, 20}, QStringLiteral("-1"), QStringLiteral("2"));
    page.addResource(back);
    page.addResource(front);
    page.addResource(groups);
    page.setViewContainer(&group);
    page.paintResources();

    QCOMPARE(layerContent(group.capaFondo), QStringList{QStringLiteral("CustomLabel")});
    QCOMPARE(layerContent(group.capaAdelante), QStringList{QStringLiteral("ImageContainer")});
    QCOMPARE(layerContent(group.capaMedioMenos), QStringList{QStringLiteral("GroupButton")});
    auto *label = qobject_cast<PageComponent *>(back->displayObject());
    // The box 100, 60, 400, 80 is halved to position 50, 30 and size 200 by 40.
    QCOMPARE(label->pos(), QPointF(50, 30));
    QCOMPARE(QSizeF(label->width(), label->height()), QSizeF(200, 40));
    auto *image = qobject_cast<ImageContainer *>(front->displayObject());
    QVERIFY(image->isInitialized());
    // The picture is a child of its container and fills it: 1024 by 768 becomes 512 by 384.
    QCOMPARE(image->img()->parentItem(), image);
    QCOMPARE(QSizeF(image->img()->width(), image->img()->height()), QSizeF(512, 384));
    QVERIFY(image->img()->smooth());
    QCOMPARE(image->cacheMode(), QGraphicsItem::ItemCoordinateCache);
    // the front layer lies over the back one: a point covered by both hits the image first
    QGraphicsScene scene;
    scene.addItem(&group);
    // The point 60, 40 lies inside the label, which spans 50 to 250 and 30 to 70, and inside the
    // full-size image. QGraphicsScene::items() returns the topmost item first.
    const QList<QGraphicsItem *> hits = scene.items(QPointF(60, 40));
    // A missed label fails too: its index would then be -1, and no valid image index is below
    // that.
    QVERIFY(hits.indexOf(image) >= 0 && hits.indexOf(image) < hits.indexOf(label));
    // A scene deletes the items it still holds. The group is a local variable, so it must be taken
    // out before the scene is destroyed.
    scene.removeItem(&group);
}

// Covers the path from stored settings to the layer. The two attributes differ in the rows that
// have both, so taking the wrong one puts the component in a visible wrong place.
void TestPagePainter::storedLayersPlaceEachShowMode_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("layer");
    QTest::newRow("layout takes layer") << "IMAGE"
                                        << "LAYOUT"
                                        << "<s layer=\"2\" popUpLayer=\"-1\"/>"
                                        << "2";
    QTest::newRow("popup button takes popUpLayer") << "IMAGE"
                                                   << "POPUP"
                                                   << "<s layer=\"2\" popUpLayer=\"-1\"/>"
                                                   << "-1";
    QTest::newRow("group button takes layer") << "IMAGE"
                                              << "GROUPS"
                                              << "<s layer=\"-2\" popUpLayer=\"1\"/>"
                                              << "-2";
    // The show mode decides which attribute counts, not the presence of a popup: a go-to button
    // opens none but still follows popUpLayer in POPUP mode.
    QTest::newRow("go-to in popup mode takes popUpLayer") << "GOTO"
                                                          << "POPUP"
                                                          << "<s layer=\"1\" popUpLayer=\"-2\"/>"
                                                          << "-2";
    // Layers run from -2 to 2. A stored 3 is not clamped to the nearest layer but falls back to
    // the middle one, 0.
    QTest::newRow("layer out of range is 0") << "TEXT"
                                             << "LAYOUT"
                                             << "<s layer=\"3\"/>"
                                             << "0";
    QTest::newRow("no settings is 0") << "SWF"
                                      << "LAYOUT"
                                      << ""
                                      << "0";
}

// Builds the item from a stored row rather than with setters, so the reading of the settings is
// tested together with the painting.
void TestPagePainter::storedLayersPlaceEachShowMode()
{
    QFETCH(QString, type);
    QFETCH(QString, mode);
    QFETCH(QString, settings);
    QFETCH(QString, layer);
    platform::MovieLoader::setFactory([] { return std::make_unique<platform::MovieLoaderFake>(); });
    // The show mode travels in the TEXTO7 field of the row, while the layers are in the settings
    // text.
    const RowDocument doc(
        {RowFixtures::resourceRow(QStringLiteral("7201"), QStringLiteral("601"), QStringLiteral("501"), type,
                                  QStringLiteral("uploads/a.png"), settings, {{QStringLiteral("TEXTO7"), mode}})});
    QCOMPARE(doc.size(), 1);
    auto *r = new Resource;
    // The same id as the first one in the row, set before the row is read.
    r->setIdScheduler(QStringLiteral("7201"));
    r->loadResourceInfo(doc.at(0));
    MultimediaGroup group;
    Page page;
    page.setIdContent(QStringLiteral("501"));
    page.addResource(r);
    page.setViewContainer(&group);
    page.paintResources();
    // Exact counts are compared for all layers of the group: one child in the expected layer and
    // none elsewhere.
    for (MultimediaLayer *l : group.layers()) {
        const bool expected = l == group.layer(layer);
        QCOMPARE(l->childItems().size(), expected ? 1 : 0);
    }
}

// Follows one popup item through its parts: the link button in the page's layer, the popup frame
// kept outside the page, and the content inside the frame's target.
void TestPagePainter::popupItemsGetALinkButtonAndAFrame()
{
    MultimediaGroup group;
    Page page;
    page.setIdContent(QStringLiteral("501"));
    Resource *r = PageFixture::placed(QStringLiteral("601"), QStringLiteral("IMAGE"), QStringLiteral("POPUP"),
                                      {80, 500, 120, 80}, QStringLiteral("1"), QStringLiteral("0"));
    // The frame has its own box, apart from the button's box given above. 212, 84, 600, 600 is
    // halved to 106, 42, 300, 300.
    r->setPopUpX(212);
    r->setPopUpY(84);
    r->setPopUpW(600);
    r->setPopUpH(600);
    // Close button and border get opposite values, so a mix-up of the two flags would show in the
    // checks below.
    r->setCerrar(1);
    r->setMarco(0);
    page.addResource(r);
    page.setViewContainer(&group);
    page.paintResources();

    auto *link = qobject_cast<LinkResource *>(r->displayObject());
    QVERIFY(link);
    // The item has capa "1" and capaPopUp "0", and the button stands in layer 1. For items read
    // from stored settings it is the popUpLayer value that ends up deciding this layer.
    QCOMPARE(link->parentItem(), group.capaMedioMas);
    QCOMPARE(QRectF(link->buttonX, link->buttonY, link->buttonWidth, link->buttonHeight), QRectF(40, 250, 60, 40));
    QCOMPARE(link->resource.data(), r);
    PopupResource *popup = link->popup;
    QVERIFY(popup);
    QCOMPARE(popup->parentItem(), nullptr); // no part of the page's layout
    QCOMPARE(QRectF(popup->popUpX, popup->popUpY, popup->popUpWidth, popup->popUpHeight), QRectF(106, 42, 300, 300));
    QVERIFY(popup->cerrarVisible);
    QVERIFY(!popup->marcoVisible);
    auto *content = qobject_cast<ImageContainer *>(popup->target->childItems().constFirst()->toGraphicsObject());
    QVERIFY(content);
    // The content takes the size of the frame, 300 by 300, and not that of the button, 60 by 40.
    QCOMPARE(QSizeF(content->width(), content->height()), QSizeF(300, 300));

    // the link button holds its popup: both go with it
    QPointer<PopupResource> weakPopup = popup;
    // The item forgets its component at once, but the objects are deleted later through the event
    // loop. That is why the next check is immediate and the one after it waits.
    page.reset();
    QCOMPARE(r->displayObject(), nullptr);
    QTRY_VERIFY(!weakPopup);
}

// Checks both results of the sorting: the order of the page's own resource list and the stacking
// in the layer.
void TestPagePainter::ordenDescendingPutsTheLowestInFront()
{
    MultimediaGroup group;
    Page page;
    page.setIdContent(QStringLiteral("501"));
    // NaN stands for an item without orden. It compares false with every number, so the sort has
    // to treat it apart; a bare less-than would give no valid order.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Added out of order on purpose: 1, 3, none, 2 must become none, 3, 2, 1, with the item
    // without orden at the very back.
    const QList<std::pair<QString, double>> items{{QStringLiteral("one"), 1},
                                                  {QStringLiteral("three"), 3},
                                                  {QStringLiteral("none"), nan},
                                                  {QStringLiteral("two"), 2}};
    for (const auto &[id, orden] : items)
        page.addResource(PageFixture::resource(id, QStringLiteral("TEXT"), QStringLiteral("LAYOUT"), orden));
    page.setViewContainer(&group);
    page.paintResources();

    QStringList order;
    for (Resource *r : page.resourcesArr())
        order << r->idContent();
    QCOMPARE(order, (QStringList{"none", "three", "two", "one"}));
    // painted in that order: each goes on top, so orden 1 lies in front
    QStringList stack;
    // childItems() runs from the lowest item to the topmost. Each one is traced back to its
    // resource through the display object, as the components carry no id here.
    for (QGraphicsItem *item : group.capaMedio->childItems())
        for (Resource *r : page.resourcesArr())
            if (r->displayObject() == item->toGraphicsObject())
                stack << r->idContent();
    QCOMPARE(stack, (QStringList{"none", "three", "two", "one"}));
}

// The ready event must leave the group and arrive at an ancestor, with the group still as its
// target and the page's number in it.
void TestPagePainter::readyIsReportedOnceBubblingFromTheGroup()
{
    QGraphicsObject *holder = new PageComponent;
    auto *group = new MultimediaGroup(holder);
    Page page;
    page.setIdContent(QStringLiteral("501"));
    page.setNumeroPagina(4);
    page.setViewContainer(group);
    QList<double> heard;
    QObject context;
    // Listening on the holder instead of the group is what proves the bubbling; a listener on the
    // group would hear an event that does not travel.
    EventListeners::listen(holder, MultimediaReadyEvent::MULTIMEDIA_READY, &context, [&](BubblingEvent &e) {
        auto *ready = dynamic_cast<MultimediaReadyEvent *>(&e);
        // Inside a lambda QVERIFY leaves just the lambda. The failure is still recorded, and the
        // list checked below stays empty as well.
        QVERIFY(ready);
        QCOMPARE(e.target(), group);
        heard << ready->pageNumber;
    });
    // The page has no resources. Painting nothing still counts as done and is reported, or a
    // listener waiting for the page would wait forever.
    page.paintResources();
    QCOMPARE(heard, QList<double>{4});
    // The group goes with its parent while the page still exists, so the page must cope with a
    // view container that disappears before it does.
    delete holder;
}

// A missing content id alone does not silence a page; a missing id on a page marked as group page
// does. Both are painted either way.
void TestPagePainter::pageWithoutIdReportsUnlessNestedGroupPage()
{
    MultimediaGroup group;
    int heard = 0;
    QObject context;
    EventListeners::listen(&group, MultimediaReadyEvent::MULTIMEDIA_READY, &context, [&](BubblingEvent &) { ++heard; });
    Page page;
    page.addResource(PageFixture::resource(QStringLiteral("1"), QStringLiteral("TEXT"), QStringLiteral("LAYOUT")));
    page.setViewContainer(&group);
    page.paintResources();
    QCOMPARE(heard, 1);
    QCOMPARE(group.capaMedio->childItems().size(), 1);

    Page nested;
    nested.setGroupPage(true);
    nested.addResource(PageFixture::resource(QStringLiteral("2"), QStringLiteral("TEXT"), QStringLiteral("LAYOUT")));
    nested.setViewContainer(&group);
    nested.paintResources();
    QCOMPARE(heard, 1);
    // Two children, since painting the second page adds to the shared layer and does not clear
    // what the first one put there.
    QCOMPARE(group.capaMedio->childItems().size(), 2);
}

// Without a view container, painting, reset, refresh and closing popups must all do nothing, and
// the page must keep its resources.
void TestPagePainter::nothingWithoutAGroup()
{
    Page page;
    page.setIdContent(QStringLiteral("501"));
    Resource *r = PageFixture::resource(QStringLiteral("1"), QStringLiteral("TEXT"), QStringLiteral("LAYOUT"));
    page.addResource(r);
    page.paintResources();
    QCOMPARE(r->displayObject(), nullptr);
    page.reset();
    page.refresh();
    page.removeAllPopUps();
    QCOMPARE(page.resourcesArr().size(), 1);
}

// Walks through a whole cycle of painting, resetting and painting again, with one item for each
// way of letting go: movie, plain component, group button and slider.
void TestPagePainter::resetTakesComponentsOffAndKeepsResources()
{
    MultimediaGroup group;
    Page page;
    page.setIdContent(QStringLiteral("501"));
    Resource *swf = PageFixture::resource(QStringLiteral("1"), QStringLiteral("SWF"), QStringLiteral("LAYOUT"));
    swf->setPathContent(QStringLiteral("file:///nowhere/movie.swf"));
    Resource *text = PageFixture::resource(QStringLiteral("2"), QStringLiteral("TEXT"), QStringLiteral("LAYOUT"));
    Resource *groups = PageFixture::resource(QStringLiteral("3"), QStringLiteral("IMAGE"), QStringLiteral("GROUPS"));
    Resource *slider = PageFixture::resource(QStringLiteral("4"), QStringLiteral("PAGE_SLI"), QStringLiteral("LAYOUT"));
    addChild(slider, PageFixture::resource(QStringLiteral("5"), QStringLiteral("IMAGE"), QStringLiteral("LAYOUT")));
    for (Resource *r : {swf, text, groups, slider})
        page.addResource(r);
    auto *recording = new RecordingGroupButton;
    // The maker hands out the same button on every call. That works because the page has a single
    // GROUPS item.
    ComponentFactory::setMaker(ComponentFactory::GROUP_BUTTON, [recording](Resource *) { return recording; });
    page.setViewContainer(&group);
    page.paintResources();
    QCOMPARE(page.slidersArray().size(), 1);
    QCOMPARE(page.groupButtonsArr().size(), 1);

    auto *swfComponent = qobject_cast<SwfContainer *>(swf->displayObject());
    QVERIFY(swfComponent && swfComponent->swfLoader());
    // The cast succeeds because init() installed the fake factory, which gives access to the
    // recorded loads.
    auto *loader = qobject_cast<platform::MovieLoaderFake *>(swfComponent->swfLoader()->loader());
    QCOMPARE(loader->loads, QStringList{QStringLiteral("file:///nowhere/movie.swf")});
    // Weak pointers tell when the objects are really gone. The loader must vanish during reset(),
    // while the label may wait for the event loop.
    QPointer<platform::MovieLoaderFake> weakLoader = loader;
    QPointer<QObject> label = text->displayObject();

    page.reset();
    // Reset removes group buttons without animation, in contrast to the group rule, which closes
    // them animated.
    QCOMPARE(recording->removes, QList<bool>{false});
    // the movie was unloaded and its loader dropped before the component went
    QVERIFY(!weakLoader);
    QCOMPARE(swf->displayObject(), nullptr);
    QCOMPARE(text->displayObject(), nullptr);
    QCOMPARE(group.capaMedio->childItems().size(), 1); // the group button stays for the slot to empty
    QTRY_VERIFY(!label);
    QVERIFY(page.slidersArray().isEmpty());
    QVERIFY(page.groupButtonsArr().isEmpty());
    QCOMPARE(page.resourcesArr().size(), 4);

    // painted again from the same resources
    ComponentFactory::resetMakers();
    // Clears the group button that reset() left in its layer, so the second painting starts from
    // empty layers.
    group.removeAllLayersElements();
    page.paintResources();
    QVERIFY(qobject_cast<CustomLabel *>(text->displayObject()));
    QCOMPARE(page.groupButtonsArr().size(), 1);
}

// Reset is also valid on a page that has a group but was never painted: there is no component to
// take off, and the resources stay.
void TestPagePainter::resetOfUnpaintedPageEmptiesLists()
{
    MultimediaGroup group;
    Page page;
    page.addResource(PageFixture::resource(QStringLiteral("1"), QStringLiteral("TEXT"), QStringLiteral("LAYOUT")));
    page.setViewContainer(&group);
    page.reset();
    QVERIFY(page.groupButtonsArr().isEmpty());
    QCOMPARE(page.resourcesArr().size(), 1);
}

// Two buttons share a group name and a third has another. When one of the pair reports, its mate
// closes after the page's delay; the reporter and the stranger stay open.
void TestPagePainter::groupRuleClosesMatesAfterTheDelay()
{
    MultimediaGroup group;
    Page page;
    page.setIdContent(QStringLiteral("501"));
    // A short interval keeps the test quick, yet leaves the moment before the timeout observable,
    // as nothing fires until the event loop runs.
    page.timerTransiciones().setInterval(20);
    QList<RecordingGroupButton *> buttons;
    // The buttons are collected in the order in which the page creates them, and the checks below
    // rely on that being the order of adding: a, b, c.
    ComponentFactory::setMaker(ComponentFactory::GROUP_BUTTON, [&buttons](Resource *) {
        buttons << new RecordingGroupButton;
        return buttons.constLast();
    });
    auto add = [&](const char *id, const char *groupName) {
        Resource *r = PageFixture::resource(QString::fromLatin1(id), QStringLiteral("IMAGE"), QStringLiteral("GROUPS"));
        r->setButtonGroup(QString::fromLatin1(groupName));
        page.addResource(r);
    };
    add("a", "");
    add("b", "");
    add("c", "others");
    page.setViewContainer(&group);
    page.paintResources();
    QCOMPARE(buttons.size(), 3);

    buttons[0]->report();
    QVERIFY(buttons[1]->removes.isEmpty()); // not before the delay
    QTRY_COMPARE(buttons[1]->removes, QList<bool>{true});
    QVERIFY(buttons[0]->removes.isEmpty());
    QVERIFY(buttons[2]->removes.isEmpty());
    // The delay runs once per report. A timer still active here would close the mates again and
    // again.
    QVERIFY(!page.timerTransiciones().isActive());
}

// Two mates report within one delay. The later one stays open, and the earlier one is closed a
// single time.
void TestPagePainter::groupRuleLastReporterWins()
{
    MultimediaGroup group;
    Page page;
    page.setIdContent(QStringLiteral("501"));
    page.timerTransiciones().setInterval(30);
    QList<RecordingGroupButton *> buttons;
    ComponentFactory::setMaker(ComponentFactory::GROUP_BUTTON, [&buttons](Resource *) {
        buttons << new RecordingGroupButton;
        return buttons.constLast();
    });
    for (const char *id : {"a", "b"}) {
        Resource *r = PageFixture::resource(QString::fromLatin1(id), QStringLiteral("IMAGE"), QStringLiteral("GROUPS"));
        r->setButtonGroup(QStringLiteral("menu"));
        page.addResource(r);
    }
    page.setViewContainer(&group);
    page.paintResources();

    // No event is processed between the two reports, so both arrive before the timer can fire and
    // the second replaces the first as the one to keep.
    buttons[0]->report();
    buttons[1]->report();
    QTRY_COMPARE(buttons[0]->removes.size(), 1);
    QVERIFY(buttons[1]->removes.isEmpty());
    // the moment of a second pass of the page's delay passes
    QVERIFY(waitPastInterval(30));
    QCOMPARE(buttons[0]->removes.size(), 1);
}

// Tells apart the two effects of the visibility notice: sliders in place start on every notice,
// whereas content marked as opened opens just when the flag is true.
void TestPagePainter::visiblePageStartsSlidersAndOpensOpenedContent()
{
    MultimediaGroup group;
    Page page;
    page.setIdContent(QStringLiteral("501"));
    QList<RecordingSlider *> sliders;
    ComponentFactory::setMaker(QStringLiteral("PAGE_SLI"), [&sliders](Resource *r) {
        auto *s = new RecordingSlider;
        // The maker sets the resource itself, so that startsOf() can find a slider by its item.
        // The group button maker below leaves this to the page.
        s->resource = r;
        sliders << s;
        return s;
    });
    QList<RecordingGroupButton *> buttons;
    ComponentFactory::setMaker(ComponentFactory::GROUP_BUTTON, [&buttons](Resource *) {
        buttons << new RecordingGroupButton;
        return buttons.constLast();
    });
    Resource *layoutSlider =
        PageFixture::resource(QStringLiteral("s1"), QStringLiteral("PAGE_SLI"), QStringLiteral("LAYOUT"));
    Resource *popupSlider =
        PageFixture::resource(QStringLiteral("s2"), QStringLiteral("PAGE_SLI"), QStringLiteral("POPUP"));
    for (Resource *s : {layoutSlider, popupSlider}) {
        // The child is needed for the slider to be made at all.
        addChild(s, PageFixture::resource(QStringLiteral("x"), QStringLiteral("IMAGE"), QStringLiteral("LAYOUT")));
        page.addResource(s);
    }
    page.addResource(PageFixture::resource(QStringLiteral("g1"), QStringLiteral("IMAGE"), QStringLiteral("GROUPS"), 0,
                                           QStringLiteral("<s opened=\"1\"/>")));
    page.addResource(PageFixture::resource(QStringLiteral("g2"), QStringLiteral("IMAGE"), QStringLiteral("GROUPS"), 0,
                                           QStringLiteral("<s opened=\"0\"/>")));
    page.setViewContainer(&group);
    page.paintResources();
    QCOMPARE(sliders.size(), 2);
    QCOMPARE(page.slidersArray().size(), 2);

    // With false the slider in place starts, but nothing is opened. The slider inside a popup is
    // left alone, since it is not visible yet.
    page.notificarPaginaVisible(false);
    const auto startsOf = [&](Resource *r) {
        for (RecordingSlider *s : sliders)
            if (s->resource == r)
                return s->starts;
        // -1 separates a slider that was never made from one that was made but not started, which
        // gives 0.
        return -1;
    };
    QCOMPARE(startsOf(layoutSlider), 1);
    QCOMPARE(startsOf(popupSlider), 0);
    QCOMPARE(buttons[0]->opens + buttons[1]->opens, 0);

    page.notificarPaginaVisible(true);
    // The second notice starts the slider in place again, bringing the count from 1 to 2.
    QCOMPARE(startsOf(layoutSlider), 2);
    int openedOnes = 0, others = 0;
    for (RecordingGroupButton *b : buttons)
        (b->resource->idContent() == QLatin1String("g1") ? openedOnes : others) += b->opens;
    QCOMPARE(openedOnes, 1);
    QCOMPARE(others, 0);
}

// Each bulk close has its own way to pick buttons: the close-outside flag, the repeatAnimation
// setting, or the content type. The last call takes them all.
void TestPagePainter::closeOutsideAndRepeatAnimationPickTheirButtons()
{
    MultimediaGroup group;
    Page page;
    page.setIdContent(QStringLiteral("501"));
    QList<RecordingGroupButton *> buttons;
    ComponentFactory::setMaker(ComponentFactory::GROUP_BUTTON, [&buttons](Resource *) {
        buttons << new RecordingGroupButton;
        return buttons.constLast();
    });
    // The orden values 3, 2 and 1 differ, so the painting order is fixed and does not rest on how
    // ties are sorted.
    Resource *outside =
        PageFixture::resource(QStringLiteral("o"), QStringLiteral("IMAGE"), QStringLiteral("GROUPS"), 3);
    outside->setCerrarAfuera(1);
    page.addResource(outside);
    page.addResource(PageFixture::resource(QStringLiteral("r"), QStringLiteral("SWF"), QStringLiteral("GROUPS"), 2,
                                           QStringLiteral("<s repeatAnimation=\"1\"/>")));
    page.addResource(PageFixture::resource(QStringLiteral("h"), QStringLiteral("HTML"), QStringLiteral("GROUPS"), 1));
    page.setViewContainer(&group);
    page.paintResources();
    auto byId = [&](const char *id) {
        for (RecordingGroupButton *b : buttons)
            if (b->resource->idContent() == QLatin1String(id))
                return b;
        return static_cast<RecordingGroupButton *>(nullptr);
    };

    page.removeAllCloseOutsideGroupResources();
    QCOMPARE(byId("o")->removes, QList<bool>{true});
    QVERIFY(byId("r")->removes.isEmpty() && byId("h")->removes.isEmpty());
    page.removeAllGroupResourcesRepeatAnimation();
    // Buttons with a repeated animation are removed without animation, while the close-outside
    // pass before it used true.
    QCOMPARE(byId("r")->removes, QList<bool>{false});
    page.removeAllHTMLGroupResources();
    QCOMPARE(byId("h")->removes.size(), 1);
    QCOMPARE(byId("o")->removes.size(), 1);
    // Reaches buttons that an earlier pass already asked to close, and does so animated: the last
    // flag for the repeat-animation button changes from false to true.
    page.removeAllGroupResources();
    for (RecordingGroupButton *b : buttons)
        QCOMPARE(b->removes.constLast(), true);
}

// Sends real mouse events through a view and follows them up to the window. It needs a shown
// window, as the events pass through the widgets, the scene and the component.
void TestPagePainter::pressesRelayAsItemSelectEventsInStageCoordinates()
{
    QWidget window;
    window.resize(700, 500);
    auto *view = new QGraphicsView(&window);
    // The view is as large as the scene and has neither frame nor scroll bars, so view and scene
    // coordinates are equal. Its offset of 40, 30 is what separates them from the window's
    // coordinates.
    view->setGeometry(40, 30, 600, 420);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QGraphicsScene scene(0, 0, 600, 420);
    view->setScene(&scene);
    auto *holder = new PageComponent;
    holder->setPos(10, 20);
    scene.addItem(holder);
    auto *group = new MultimediaGroup(holder);

    Page page;
    page.setIdContent(QStringLiteral("501"));
    Resource *image = PageFixture::placed(QStringLiteral("1"), QStringLiteral("IMAGE"), QStringLiteral("LAYOUT"),
                                          {200, 200, 200, 200}, QStringLiteral("2"));
    Resource *label = PageFixture::placed(QStringLiteral("2"), QStringLiteral("TEXT"), QStringLiteral("LAYOUT"),
                                          {600, 200, 200, 200}, QStringLiteral("2"));
    page.addResource(image);
    page.addResource(label);
    page.setViewContainer(group);
    page.paintResources();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    struct Heard {
        QString type;
        QObject *target;
        QPointF point;
    };
    QList<Heard> heard;
    QObject context;
    // The listeners sit on the window, so an event is heard here just if it climbs from the
    // component out of the scene to the widgets.
    for (const QString &type : {ItemSelectEvent::ITEM_MOUSE_DOWN, ItemSelectEvent::ITEM_MOUSE_UP})
        EventListeners::listen(&window, type, &context, [&](BubblingEvent &e) {
            auto *select = dynamic_cast<ItemSelectEvent *>(&e);
            QVERIFY(select);
            heard.append({e.type(), e.target(), select->touchPoint});
        });

    // the image lies at (100, 100) of the group, the group at (10, 20) of the scene
    const QPoint inView(130, 140);
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, inView);
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, inView + QPoint(5, 0));
    QCOMPARE(heard.size(), 2);
    QCOMPARE(heard[0].type, ItemSelectEvent::ITEM_MOUSE_DOWN);
    QCOMPARE(heard[0].target, image->displayObject());
    QCOMPARE(heard[0].point, QPointF(170, 170));
    QCOMPARE(heard[1].type, ItemSelectEvent::ITEM_MOUSE_UP);
    QCOMPARE(heard[1].target, image->displayObject());
    // The release was 5 further right, so the point must come from the release itself and not be
    // kept from the press.
    QCOMPARE(heard[1].point, QPointF(175, 170));

    // the text label relays nothing
    heard.clear();
    // The label covers 310 to 410 by 120 to 220 in the scene, so this press does hit it; silence
    // is not due to a miss.
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(330, 140));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(330, 140));
    QVERIFY(heard.isEmpty());
    // The holder is taken out of the scene before it is deleted, and its group goes with it while
    // the page still exists.
    scene.removeItem(holder);
    delete holder;
}

// Sets up two nested pages, one in a group container in place and one behind an open group button,
// and checks what the outer page passes on to each.
void TestPagePainter::nestedPagesCloseTheirWebContentAndHearTheNotification()
{
    QList<RecordingGroupButton *> buttons;
    ComponentFactory::setMaker(ComponentFactory::GROUP_BUTTON, [&buttons](Resource *) {
        buttons << new RecordingGroupButton;
        return buttons.constLast();
    });
    auto byId = [&](const char *id) {
        // The resource is checked for null first, as this list collects the buttons of three
        // pages.
        for (RecordingGroupButton *b : buttons)
            if (b->resource && b->resource->idContent() == QLatin1String(id))
                return b;
        return static_cast<RecordingGroupButton *>(nullptr);
    };
    // a nested group page with a web page and an opening overlay of its own
    MultimediaGroup nestedGroup;
    Page nested;
    nested.setGroupPage(true);
    nested.addResource(PageFixture::resource(QStringLiteral("nh"), QStringLiteral("HTML"), QStringLiteral("GROUPS")));
    nested.addResource(PageFixture::resource(QStringLiteral("no"), QStringLiteral("IMAGE"), QStringLiteral("GROUPS"), 0,
                                             QStringLiteral("<s opened=\"1\"/>")));
    nested.setViewContainer(&nestedGroup);
    nested.paintResources();
    // and one inside the open overlay of a group button
    MultimediaGroup overlayGroup;
    Page overlayPage;
    overlayPage.setGroupPage(true);
    // A video, not a web page: closing web content has to cover this type too.
    overlayPage.addResource(
        PageFixture::resource(QStringLiteral("ov"), QStringLiteral("VIDEO"), QStringLiteral("GROUPS")));
    overlayPage.setViewContainer(&overlayGroup);
    overlayPage.paintResources();

    MultimediaGroup group;
    Page page;
    page.setIdContent(QStringLiteral("501"));
    Resource *inPlace =
        PageFixture::resource(QStringLiteral("gro"), QStringLiteral("PAGE_GRO"), QStringLiteral("LAYOUT"));
    Resource *asButton =
        PageFixture::resource(QStringLiteral("grb"), QStringLiteral("PAGE_GRO"), QStringLiteral("GROUPS"));
    page.addResource(inPlace);
    page.addResource(asButton);
    page.setViewContainer(&group);
    page.paintResources();
    // The group container is made although the item has no children, unlike a slider. The test
    // then puts its own nested page into it.
    QCOMPARE(page.groupArray().size(), 1);
    page.groupArray().constFirst()->groupContainer = &nested;
    // the button's content is open: the item shows its overlay container
    GroupButtonContainer open;
    // Imitates an open button by hand. The outer page must get from the item's display object to
    // the container's media, and from there to the page inside.
    GroupContainer overlayContainer;
    overlayContainer.groupContainer = &overlayPage;
    open.media = &overlayContainer;
    asButton->setDisplayObject(&open);

    page.removeAllHTMLGroupResources();
    QCOMPARE(byId("nh")->removes.size(), 1);
    QCOMPARE(byId("ov")->removes.size(), 1);
    // The nested image button is no web content and stays open.
    QVERIFY(byId("no")->removes.isEmpty());

    // the notification reaches the nested page without the page-change flag
    page.notificarPaginaVisible(true);
    QCOMPARE(byId("no")->opens, 0);
    nested.notificarPaginaVisible(true);
    QCOMPARE(byId("no")->opens, 1);
    // The container is a local destroyed before the page, so the item must drop its pointer first.
    asButton->setDisplayObject(nullptr);
}

// Puts two popup items in the backmost and the frontmost layer, so a search limited to one layer
// would miss one of them.
void TestPagePainter::removeAllPopUpsClosesEveryLinkButtonsPopup()
{
    QList<RecordingPopup *> popups;
    // Replaces just the frame; the link buttons and the contents are the normal ones, and the page
    // must reach the frames through the buttons.
    ComponentFactory::setMaker(ComponentFactory::POPUP_FRAME, [&popups](Resource *) {
        popups << new RecordingPopup;
        return popups.constLast();
    });
    MultimediaGroup group;
    Page page;
    page.setIdContent(QStringLiteral("501"));
    Resource *a = PageFixture::resource(QStringLiteral("a"), QStringLiteral("IMAGE"), QStringLiteral("POPUP"));
    a->setCapa(QStringLiteral("-2"));
    Resource *b = PageFixture::resource(QStringLiteral("b"), QStringLiteral("TEXT"), QStringLiteral("POPUP"));
    b->setCapa(QStringLiteral("2"));
    page.addResource(a);
    page.addResource(b);
    page.setViewContainer(&group);
    page.paintResources();
    QCOMPARE(popups.size(), 2);
    page.removeAllPopUps();
    page.removeAllPopUps(); // closing a closed popup again is harmless
    // Two calls give two closes per popup: the page passes every request on, and it is up to the
    // popup to ignore one that is not needed.
    for (RecordingPopup *p : popups)
        QCOMPARE(p->closes, 2);
}

// Supplies main() with the application object that widgets and graphics items need. The moc file
// is included below because the Q_OBJECT class is declared in this source file and not in a
// header.
QTEST_MAIN(TestPagePainter)
#include "tst_page_painter.moc"
