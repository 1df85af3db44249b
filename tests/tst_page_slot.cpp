// The page slot: its build and teardown, the press relay over the page
// picture, the page's statistics and click records, and the zoom; and a
// sample page painted into a slot, written as a screenshot.
#include "com/Catalog.h"
#include "com/Constants.h"
#include "com/Page.h"
#include "com/PageRendererGroup.h"
#include "com/Public.h"
#include "com/Resource.h"
#include "com/config/Configuracion.h"
#include "com/core/BubblingEvent.h"
#include "com/share/events/ItemSelectEvent.h"
#include "com/statistics/StatisticsHelper.h"
#include "com/statistics/events/MultimediaItemNotificationEvent.h"
#include "components/ComponentFactory.h"
#include "components/CustomLabel.h"
#include "components/GroupButton.h"
#include "components/ImageContainer.h"
#include "components/ImageCoverGroup.h"
#include "components/MultimediaGroup.h"
#include "components/SwfContainer.h"
#include "platform/Folders.h"
#include "platform/MovieLoader.h"
#include "support/PageFixture.h"
#include "support/PlayerState.h"
#include "support/SampleCatalogView.h"
#include "support/Screenshots.h"
#include "support/StatisticsSupport.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "util/MultimediaReadyEvent.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QRegularExpression>
#include <QTest>

namespace {
// Every event type a slot sees, in order.
class SlotLog {
public:
    // Make the log before the action whose events matter, since what the slot dispatched earlier
    // isn't recorded. The listeners write through this, so the log has to stay where it was built.
    explicit SlotLog(PageRendererGroup *slot)
    {
        // The type is copied into each listener, because the list it comes from is gone once the
        // loop has ended.
        for (const QString &type : {ImageCoverGroup::COVER_CREATION_COMPLETE, MultimediaReadyEvent::MULTIMEDIA_READY,
                                    PageRendererGroup::GRUPO_MULTIMEDIA_UPDATE_COMPLETE,
                                    PageRendererGroup::ALL_MULTIMEDIA_REMOVED, PageRendererGroup::ZOOM_EFFECT_END})
            EventListeners::listen(slot, type, &m_context, [this, type](BubblingEvent &) { events << type; });
    }
    // Tests clear this to count from a new point, for instance just before a teardown.
    QStringList events;

private:
    // Declared after events, so it is destroyed before the list that the listeners append to.
    QObject m_context;
};

// Takes the place of the real group button through the component factory. Its remove only notes
// the animated flag and doesn't call the base class, so a test can tell how often and in which way
// the page closed it.
class RecordingGroupButton : public GroupButton {
public:
    QList<bool> removes;
    void remove(bool animated) override { removes << animated; }
};

// Builds a page with one text resource. For id 501 the picture is uploads/501.jpg and the resource
// is 501-t. The caller owns the returned page. An empty id is allowed and gives uploads/.jpg and
// -t.
Page *makePage(const QString &id, const QString &name, double number)
{
    auto *page = new Page;
    page->setIdContent(id);
    page->setNombre(name);
    page->setNumeroPagina(number);
    page->setFileName(QStringLiteral("uploads/") + id + QStringLiteral(".jpg"));
    // This is the one component each page paints by itself. Tests that count a single child in the
    // middle layer depend on it.
    page->addResource(PageFixture::placed(id + QStringLiteral("-t"), QStringLiteral("TEXT"), QStringLiteral("LAYOUT"),
                                          {0, 0, 200, 50}));
    return page;
}

// The `row` elements of the body of a fixture catalog file, as written there.
QStringList bodyRowTexts(const QString &file)
{
    const QString text = QString::fromUtf8(readFileBytes(file));
    // Matching starts at the body, so row elements ahead of it are left out.
    const qsizetype from = text.indexOf(QLatin1String("<body>"));
    QStringList rows;
    // Matches self-closing rows, including those spread over several lines, because the class
    // excludes nothing but the closing bracket. A row with an opening and a closing tag is not
    // picked up.
    static const QRegularExpression row(QStringLiteral("<row [^>]*/>"));
    for (auto it = row.globalMatch(text, from); it.hasNext();)
        rows << it.next().captured(0);
    return rows;
}
} // namespace

// Each test gets its own folders, page fixture, scene and unbuilt slot from init. A test drives
// the slot with initiaizePage, lets the event loop run until the update-complete event is logged,
// and calls removeAllResourcesAndCovers before its local page goes out of scope.
class TestPageSlot : public QObject {
    Q_OBJECT
private slots:
    // Builds in the order folders, fixture, scene, slot; cleanup takes them down the other way
    // round.
    void init()
    {
        m_folders = std::make_unique<PlayerState>();
        m_fixture = std::make_unique<PageFixture>();
        m_scene = std::make_unique<QGraphicsScene>(0, 0, 512, 384);
        m_slot = new PageRendererGroup;
        m_slot->setSize(512, 384);
        // Differs from the numbers 1 and 2 that the test pages carry, so the statistics test can
        // tell the slot's number from the page's own.
        m_slot->numeroPagina = 3;
        m_scene->addItem(m_slot);
    }
    void cleanup()
    {
        // Deleting the scene deletes the slot in it, which leaves m_slot dangling until the next
        // init. The deferred deletes are then flushed while the fixture and the folders still
        // exist, so no component outlives them into the next test.
        m_scene.reset();
        // components released during the test go now
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_fixture.reset();
        m_folders.reset();
    }

    void buildPaintsAfterTheCoverAndReportsOnce();
    void teardownEmptiesTheSlotAndBuildsAgain();
    void teardownDuringABuildPaintsNothingLater();
    void pageWithoutIdStillEndsItsBuild();
    void closeHTMLGroupResourcesOnlyWhenBuilt();
    void pressesOnThePagePictureComeFromTheSlot();
    void unbuiltSlotShowsTheBackgroundAndRelaysPresses();
    void pageStatisticsAndClickRecords();
    void zoomTogglesOnlyWhenAnAnimationEnds();
    void samplePageScreenshot();

private:
    // a frameless view of the slot's scene inside the window, at 20,50
    QGraphicsView *slotView(QWidget &window)
    {
        // The window owns the view; the scene is only borrowed. A point in the slot is 20 further
        // right and 50 further down in the window, so slot point 100,10 is window point 120,60.
        auto *view = new QGraphicsView(m_scene.get(), &window);
        view->setGeometry(20, 50, 512, 384);
        // Without a frame and scroll bars the viewport is the full 512 by 384, so a viewport
        // position equals a scene position in the tests' clicks.
        view->setFrameShape(QFrame::NoFrame);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // Fixed to the slot's area. Otherwise items reaching beyond it could change the scene's
        // extent and shift what the view shows.
        view->setSceneRect(0, 0, 512, 384);
        return view;
    }

    std::unique_ptr<PlayerState> m_folders;
    std::unique_ptr<PageFixture> m_fixture;
    std::unique_ptr<QGraphicsScene> m_scene;
    // Owned by m_scene after init has added it, so it is not deleted here.
    PageRendererGroup *m_slot = nullptr;
};

// The build has two parts. The call itself sets the state, the page and the cover; the resources
// are painted later, from the event loop, once the cover has been laid out. The checks before the
// first wait cover the first part, those after it the second.
void TestPageSlot::buildPaintsAfterTheCoverAndReportsOnce()
{
    SlotLog log(m_slot);
    std::unique_ptr<Page> page(makePage(QStringLiteral("501"), QStringLiteral("Portada"), 1));
    Resource *text = page->resourcesArr().constFirst();
    // Before the first build the zoom state is empty, which is neither in nor out.
    QCOMPARE(m_slot->zoomState(), QString());

    m_slot->initiaizePage(page.get());
    // built at once, painted only after the cover's first layout pass
    QCOMPARE(m_slot->estado(), Constants::PAGESTATE_INITIALIZED);
    QCOMPARE(m_slot->zoomState(), Constants::ZOOM_STATE_OUT);
    QCOMPARE(m_slot->page(), page.get());
    QCOMPARE(page->viewContainer(), m_slot->grupoMultimedia());
    QVERIFY(m_slot->cover());
    QCOMPARE(m_slot->cover()->imageSource, page->pathContent());
    // No component exists yet, because the event loop hasn't run since the build call.
    QCOMPARE(text->displayObject(), nullptr);
    QTRY_COMPARE(log.events.size(), 3);
    // The order matters: the cover is complete before the page's media are ready, and the
    // update-complete event comes last, which is why other tests wait for that one.
    QCOMPARE(log.events, (QStringList{"coverCreationComplete", "MULTIMEDIA_READY", "grupoMultimediaUpdateComplete"}));
    QVERIFY(qobject_cast<CustomLabel *>(text->displayObject()));

    // a later layout pass of the cover paints nothing again
    m_slot->setSize(600, 450);
    QTRY_COMPARE(log.events.size(), 4);
    // The fourth event alone would not prove that nothing follows it, so everything already posted
    // is let through before the count is taken again.
    QVERIFY(waitPastPostedEvents());
    QCOMPARE(log.events.size(), 4);
    QCOMPARE(log.events.constLast(), QStringLiteral("coverCreationComplete"));
    // A second painting would have put a second label here and made it two.
    QCOMPARE(m_slot->grupoMultimedia()->capaMedio->childItems().size(), 1);
    // The page is destroyed at the end of this function but the slot lives until cleanup, so the
    // slot has to let go of the page first.
    m_slot->removeAllResourcesAndCovers();
}

// Checks what is gone when the teardown call returns, what goes later through the event loop, and
// that the same slot then takes another page without leftovers from the first.
void TestPageSlot::teardownEmptiesTheSlotAndBuildsAgain()
{
    SlotLog log(m_slot);
    std::unique_ptr<Page> first(makePage(QStringLiteral("501"), QStringLiteral("Uno"), 1));
    std::unique_ptr<Page> second(makePage(QStringLiteral("502"), QStringLiteral("Dos"), 2));
    auto *button = new RecordingGroupButton;
    // The maker hands out the same button on every call, so just one resource in this test may ask
    // for a group button. The second page has none.
    ComponentFactory::setMaker(ComponentFactory::GROUP_BUTTON, [button](Resource *) { return button; });
    first->addResource(PageFixture::resource(QStringLiteral("g"), QStringLiteral("IMAGE"), QStringLiteral("GROUPS")));
    // The guarded pointer turns null when the button is deleted. The raw pointer may be used only
    // until then.
    QPointer<RecordingGroupButton> weakButton = button;

    m_slot->initiaizePage(first.get());
    QTRY_VERIFY(log.events.contains(PageRendererGroup::GRUPO_MULTIMEDIA_UPDATE_COMPLETE));
    // Guarded pointers to the cover and the label, read again below to see that both were really
    // deleted and not merely detached.
    QPointer<ImageCoverGroup> cover = m_slot->cover();
    QPointer<QObject> label = first->getResource(QStringLiteral("501-t"))->displayObject();
    QVERIFY(label);
    // From here on the log holds what the teardown and the second build dispatch.
    log.events.clear();

    m_slot->removeAllResourcesAndCovers();
    // Compared with no wait, so the event has to be dispatched inside the teardown call.
    QCOMPARE(log.events, QStringList{"allMultimediaRemoved"});
    QCOMPARE(button->removes, QList<bool>{false}); // closed without animation by the page's reset
    QCOMPARE(m_slot->estado(), Constants::PAGESTATE_NOT_INITIALIZED);
    QCOMPARE(m_slot->page(), nullptr);
    QVERIFY(m_slot->grupoCover()->childItems().isEmpty());
    // The layers themselves stay with the slot for the next build; what is emptied is their
    // content.
    for (MultimediaLayer *layer : m_slot->grupoMultimedia()->layers())
        QVERIFY(layer->childItems().isEmpty());
    // Resources outlive their components, so each must drop its pointer at teardown or it would
    // soon point to a deleted object.
    for (Resource *r : first->resourcesArr())
        QCOMPARE(r->displayObject(), nullptr);
    QTRY_VERIFY(!cover && !label && !weakButton); // released
    // The page keeps its own text resource and the added group resource. Teardown removes
    // components, not the page's data.
    QCOMPARE(first->resourcesArr().size(), 2);

    m_slot->initiaizePage(second.get());
    QTRY_VERIFY(log.events.contains(PageRendererGroup::GRUPO_MULTIMEDIA_UPDATE_COMPLETE));
    // The log was cleared before the teardown, so one is the second build's own event. Two would
    // mean that the first build had painted again.
    QCOMPARE(log.events.count(PageRendererGroup::GRUPO_MULTIMEDIA_UPDATE_COMPLETE), 1);
    QCOMPARE(m_slot->cover()->imageSource, second->pathContent());
    QVERIFY(second->resourcesArr().constFirst()->displayObject());
    QCOMPARE(m_slot->grupoMultimedia()->capaMedio->childItems().size(), 1);
    m_slot->removeAllResourcesAndCovers();
    // One for each of the two teardowns since the log was cleared.
    QCOMPARE(log.events.count(PageRendererGroup::ALL_MULTIMEDIA_REMOVED), 2);
}

// Build and teardown happen with no event loop in between, so the layout pass that would start the
// painting is still pending. It must find nothing to do: no cover event is logged and the resource
// never gets a component.
void TestPageSlot::teardownDuringABuildPaintsNothingLater()
{
    SlotLog log(m_slot);
    std::unique_ptr<Page> page(makePage(QStringLiteral("501"), QStringLiteral("Uno"), 1));
    m_slot->initiaizePage(page.get());
    m_slot->removeAllResourcesAndCovers();
    QVERIFY(waitPastPostedEvents());
    QCOMPARE(log.events, QStringList{"allMultimediaRemoved"});
    QCOMPARE(page->resourcesArr().constFirst()->displayObject(), nullptr);
}

// The page has an empty id and a picture path of uploads/.jpg. Its build must still come to the
// update-complete event, because whoever waits for that event would otherwise wait without end.
void TestPageSlot::pageWithoutIdStillEndsItsBuild()
{
    SlotLog log(m_slot);
    std::unique_ptr<Page> page(makePage(QString(), QStringLiteral("Sin id"), 1));
    m_slot->initiaizePage(page.get());
    QTRY_VERIFY(log.events.contains(PageRendererGroup::GRUPO_MULTIMEDIA_UPDATE_COMPLETE));
    m_slot->removeAllResourcesAndCovers();
}

// Makes the same call in three states: before a build, on a built page and after the teardown. The
// button is expected to be closed in the built state; the outer calls have to return without a
// page to work on.
void TestPageSlot::closeHTMLGroupResourcesOnlyWhenBuilt()
{
    QList<RecordingGroupButton *> buttons;
    // Every button made is kept in the list, so the test can check that the build asked for
    // exactly one.
    ComponentFactory::setMaker(ComponentFactory::GROUP_BUTTON, [&buttons](Resource *) {
        buttons << new RecordingGroupButton;
        return buttons.constLast();
    });
    std::unique_ptr<Page> page(makePage(QStringLiteral("501"), QStringLiteral("Uno"), 1));
    page->addResource(PageFixture::resource(QStringLiteral("h"), QStringLiteral("HTML"), QStringLiteral("GROUPS")));
    m_slot->closeHTMLGroupResources(); // not built: nothing
    SlotLog log(m_slot);
    m_slot->initiaizePage(page.get());
    QTRY_VERIFY(log.events.contains(PageRendererGroup::GRUPO_MULTIMEDIA_UPDATE_COMPLETE));
    QCOMPARE(buttons.size(), 1);
    m_slot->closeHTMLGroupResources();
    // Checked before the teardown, since the teardown releases the button and closes group buttons
    // itself.
    QCOMPARE(buttons[0]->removes.size(), 1);
    m_slot->removeAllResourcesAndCovers();
    // The slot has no page any more, as before the first build, so the call must not reach for the
    // released button.
    m_slot->closeHTMLGroupResources();
}

// A press on the page picture has to be reported by the slot, while one on an image is reported by
// that image. Both are heard at the window, so the event must pass from the scene through the view
// to the widget that holds it.
void TestPageSlot::pressesOnThePagePictureComeFromTheSlot()
{
    QWidget window;
    window.resize(640, 480);
    QGraphicsView *view = slotView(window);
    std::unique_ptr<Page> page(makePage(QStringLiteral("501"), QStringLiteral("Uno"), 1));
    // Placed at 600,400, outside the 512 by 384 slot, so it can be hit only because placement is
    // scaled to the slot. At half size it covers 300 to 400 across and 200 to 300 down, which
    // holds the point 350,250 pressed below.
    page->addResource(PageFixture::placed(QStringLiteral("img"), QStringLiteral("IMAGE"), QStringLiteral("LAYOUT"),
                                          {600, 400, 200, 200}, QStringLiteral("1")));
    SlotLog log(m_slot);
    m_slot->initiaizePage(page.get());
    QTRY_VERIFY(log.events.contains(PageRendererGroup::GRUPO_MULTIMEDIA_UPDATE_COMPLETE));
    window.show();
    // Mouse events are sent only once the window is really up.
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QList<std::tuple<QString, QObject *, QPointF>> heard;
    QObject context;
    // Listening on the window and not on the slot is what makes this a test of the bubbling as
    // well.
    for (const QString &type : {ItemSelectEvent::ITEM_MOUSE_DOWN, ItemSelectEvent::ITEM_MOUSE_UP})
        EventListeners::listen(&window, type, &context, [&](BubblingEvent &e) {
            heard.append({e.type(), e.target(), static_cast<ItemSelectEvent &>(e).touchPoint});
        });
    // the page picture itself (the label at the top left relays nothing)
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(100, 10));
    // Released 4 right and 2 below the press, so a touch point merely remembered from the press
    // would be noticed: 104,12 in the slot becomes 124,62 in the window.
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(104, 12));
    QCOMPARE(heard.size(), 2);
    QCOMPARE(std::get<0>(heard[0]), ItemSelectEvent::ITEM_MOUSE_DOWN);
    QCOMPARE(std::get<1>(heard[0]), m_slot);
    QCOMPARE(std::get<2>(heard[0]), QPointF(120, 60));
    QCOMPARE(std::get<0>(heard[1]), ItemSelectEvent::ITEM_MOUSE_UP);
    QCOMPARE(std::get<1>(heard[1]), m_slot);
    QCOMPARE(std::get<2>(heard[1]), QPointF(124, 62));

    // an image on the page reports itself: nested in the slot, it reaches the window
    heard.clear();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(350, 250));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(350, 250));
    // Two events and not four: the slot adds no press or release of its own when an item on the
    // page has reported one.
    QCOMPARE(heard.size(), 2);
    QCOMPARE(std::get<1>(heard[0]), page->getResource(QStringLiteral("img"))->displayObject());
    QCOMPARE(std::get<2>(heard[0]), QPointF(370, 300));
    m_slot->removeAllResourcesAndCovers();
    // Removing the item hands its ownership to the caller; adding it again gives it back to the
    // scene, which deletes it in cleanup.
    m_scene->removeItem(m_slot);
    m_scene->addItem(m_slot);
}

// Runs the same colour and press checks twice, on a slot that was never built and on one built and
// torn down, so a teardown that left the slot blank or deaf would show up.
void TestPageSlot::unbuiltSlotShowsTheBackgroundAndRelaysPresses()
{
    QWidget window;
    window.resize(640, 480);
    QGraphicsView *view = slotView(window);
    // Black behind the scene, so the expected light colour can only come from the slot's own
    // painting.
    view->setBackgroundBrush(Qt::black);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QColor background(236, 236, 232);
    // Grabs the viewport anew on each call and reads its middle pixel, 256,192 of 512 by 384.
    const auto shown = [view] { return view->viewport()->grab().toImage().pixelColor(256, 192); };

    // a slot a fast drag shows before it is built: the page background, and
    // nothing held for it yet (a long catalog has a slot for every page)
    QVERIFY(m_slot->childItems().isEmpty());
    QCOMPARE(shown(), background);
    QList<std::pair<QString, QObject *>> heard;
    QObject context;
    for (const QString &type : {ItemSelectEvent::ITEM_MOUSE_DOWN, ItemSelectEvent::ITEM_MOUSE_UP})
        EventListeners::listen(&window, type, &context, [&](BubblingEvent &e) {
            heard.append({e.type(), e.target()});
        });
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(256, 192));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(256, 192));
    // Kept as one value because both halves of the test must give the same answer. The target is
    // the slot itself, as it has no child to press.
    const QList<std::pair<QString, QObject *>> fromTheSlot{{ItemSelectEvent::ITEM_MOUSE_DOWN, m_slot},
                                                           {ItemSelectEvent::ITEM_MOUSE_UP, m_slot}};
    QCOMPARE(heard, fromTheSlot);

    // built once and torn down, it looks and answers the same
    std::unique_ptr<Page> page(makePage(QStringLiteral("502"), QStringLiteral("Dos"), 2));
    SlotLog log(m_slot);
    m_slot->initiaizePage(page.get());
    QTRY_VERIFY(log.events.contains(PageRendererGroup::GRUPO_MULTIMEDIA_UPDATE_COMPLETE));
    m_slot->removeAllResourcesAndCovers();
    QCOMPARE(shown(), background);
    heard.clear();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, QPoint(256, 192));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, QPoint(256, 192));
    QCOMPARE(heard, fromTheSlot);
}

// The slot completes click records that bubble through it with its page's name and order, and it
// writes the time the page was open. The test reads the event right after the dispatch, then the
// rows that end up in the stored file.
void TestPageSlot::pageStatisticsAndClickRecords()
{
    Configuracion::resetForTests();
    std::unique_ptr<Page> page(makePage(QStringLiteral("501"), QStringLiteral("Portada"), 2));
    SlotLog log(m_slot);
    m_slot->initiaizePage(page.get());
    QTRY_VERIFY(log.events.contains(PageRendererGroup::GRUPO_MULTIMEDIA_UPDATE_COMPLETE));
    // Starts the page's open time; the close call below ends it and yields the PAGETIME row.
    m_slot->statisticsOpenPage();

    // a click record from deep inside the page (a nested group's item) gets the slot's page
    auto *nestedHolder = new PageComponent;
    // A child of the holder, so the event has to climb from the item through the holder and the
    // layers before it meets the slot.
    auto *nestedItem = new PageComponent(nestedHolder);
    Public::addMediaToLayerContainer(m_slot->grupoMultimedia(), nestedHolder, QStringLiteral("1"));
    // Page name and page order are left unset here on purpose: they are the fields that the slot
    // is expected to fill.
    const StatisticsRecord record{.idContent = "777",
                                  .idPlaylist = "7201",
                                  .pathContent = "uploads/x.png",
                                  .nombreCatalog = "Colección",
                                  .nombreItem = "Foto",
                                  .nombreStation = "demo"};
    MultimediaItemNotificationEvent click(MultimediaItemNotificationEvent::NOTIFICATION_EVENT, record, true);
    EventListeners::dispatch(nestedItem, click);
    QCOMPARE(click.statisticEvent.nombrePage, QStringLiteral("Portada"));
    // The order is the page's own number, 2, and not the slot's 3. If it was left unset the
    // fallback of -1 makes the comparison fail plainly.
    QCOMPARE(click.statisticEvent.ordenPage.value_or(-1), 2.0);
    QVERIFY(!click.isAccepted()); // it goes on bubbling
    // Comes before the teardown, while the slot still has the page the row is about.
    m_slot->statisticsClosePage();

    m_slot->removeAllResourcesAndCovers();
    // after the teardown no record is taken
    MultimediaItemNotificationEvent late(MultimediaItemNotificationEvent::NOTIFICATION_EVENT, record, true);
    EventListeners::dispatch(m_slot, late);
    // The same record goes through the same slot, but without a page there is nothing to fill in.
    QVERIFY(late.statisticEvent.nombrePage.isEmpty() && !late.statisticEvent.ordenPage);

    // The records are read from a file, so the collected events have to be processed into it
    // first.
    StatisticsHelper::procesarEventos();
    const QStringList files = storedStatisticsFiles();
    QCOMPARE(files.size(), 1);
    QStringList rows;
    for (const StatisticsRow &row : statisticsRowsInFile(storedStatisticsFile(files.first())))
        rows << QStringList{rowAttribute(row, "TYPE"),       rowAttribute(row, "PATHCONTENT"),
                            rowAttribute(row, "PAG_NOMBRE"), rowAttribute(row, "PAG_ORDER"),
                            rowAttribute(row, "ITM_NOMBRE"), rowAttribute(row, "CAT_NOMBRE"),
                            rowAttribute(row, "IDPLAYLIST")}
                    .join(u'|');
    // Sorted so that the comparison doesn't depend on the order in which the rows were written.
    rows.sort();
    // The click carries the page's number 2, the page time the slot's number 3. The page row has
    // no item name, hence the two bars in a row, and the late click adds no third row.
    QCOMPARE(rows, (QStringList{"ITEMCLICK|uploads/x.png|Portada|2|Foto|Colección|7201",
                                "PAGETIME|uploads/501.jpg|Portada|3||Colección|7201"}));
}

// The zoom state changes at the end of an animation and not at its start, so during the first zoom
// the slot is zooming and still reports the out state.
void TestPageSlot::zoomTogglesOnlyWhenAnAnimationEnds()
{
    SlotLog log(m_slot);
    std::unique_ptr<Page> page(makePage(QStringLiteral("501"), QStringLiteral("Uno"), 1));
    m_slot->initiaizePage(page.get());
    QTRY_VERIFY(log.events.contains(PageRendererGroup::GRUPO_MULTIMEDIA_UPDATE_COMPLETE));
    // A short animation keeps the waits short; it is set before the first zoom starts.
    m_slot->zoomDuration = 40;

    m_slot->changeZoomStateToPoint(300, 200);
    QVERIFY(m_slot->isZooming());
    QCOMPARE(m_slot->zoomState(), Constants::ZOOM_STATE_OUT);
    // Had it been taken, the position checked below would be 118,86, from 10 - 128 and 10 - 96
    // with the sign turned. From the first point it is -172,-104, from 300 - 128 and 200 - 96.
    m_slot->changeZoomStateToPoint(10, 10); // ignored while it plays
    QTRY_COMPARE(log.events.count(PageRendererGroup::ZOOM_EFFECT_END), 1);
    QCOMPARE(m_slot->zoomState(), Constants::ZOOM_STATE_IN);
    QCOMPARE(m_slot->zoomGroup()->scale(), 2.0);
    // moved to the point less a quarter of the page area
    QCOMPARE(m_slot->zoomGroup()->pos(), QPointF(-(300 - 512 / 4.0), -(200 - 384 / 4.0)));

    // Zooming out goes back to the origin whatever the point is. Treated like a zoom in, 0,0 would
    // leave the group at 128,96.
    m_slot->changeZoomStateToPoint(0, 0);
    QTRY_COMPARE(log.events.count(PageRendererGroup::ZOOM_EFFECT_END), 2);
    QCOMPARE(m_slot->zoomState(), Constants::ZOOM_STATE_OUT);
    QCOMPARE(m_slot->zoomGroup()->scale(), 1.0);
    QCOMPARE(m_slot->zoomGroup()->pos(), QPointF(0, 0));
    m_slot->removeAllResourcesAndCovers();
}

// Paints one page of the sample catalog in a scene of its own, without m_slot, and checks the
// movie, the photo, the cover and a label before saving the picture.
void TestPageSlot::samplePageScreenshot()
{
    // the generated sample catalog, its content laid where the player keeps it
    const QString sample = QStringLiteral(QZM_BIN_DIR "/../sample-catalogs");
    // At least one file must have been put in place, or the pictures and the movie checked below
    // could not load.
    QVERIFY(putSampleContent(m_folders->folders().documents(), {QStringLiteral("uploads/*")}) > 0);
    Catalog catalog;
    catalog.setIdScheduler(QStringLiteral("7201"));
    catalog.setIdUnivoco(QStringLiteral("C201"));
    catalog.setOrientation(QStringLiteral("H"));
    catalog.setCatalogWidth(1024);
    catalog.setCatalogHeight(768);
    Public::catalogCurrent = QPointer<Catalog>(&catalog);
    // Equal to the catalog's and the slot's size, so page units are pixels in the screenshot and
    // the colour check below can use page coordinates directly.
    Public::widthScreenReference = 1024;
    Public::heightScreenReference = 768;
    catalog.buildStructure(bodyRowTexts(sample + QStringLiteral("/catalogs/201.xml")));
    // The page found belongs to the catalog, so it is not deleted here.
    Page *page = nullptr;
    for (Page *p : catalog.pagesArr())
        if (p->idContent() == QLatin1String("5171"))
            page = p;
    QVERIFY(page);

    QGraphicsScene scene(0, 0, 1024, 768);
    auto *slot = new PageRendererGroup;
    slot->setSize(1024, 768);
    scene.addItem(slot);
    SlotLog log(slot);
    slot->initiaizePage(page);
    QTRY_VERIFY(log.events.contains(PageRendererGroup::GRUPO_MULTIMEDIA_UPDATE_COMPLETE));
    auto *movie = qobject_cast<SwfContainer *>(page->getResource(QStringLiteral("17006"))->displayObject());
    // The cast gives null both for a missing component and for one of another class, so this one
    // check covers both before the pointer is used.
    QVERIFY(movie && movie->swfLoader());
    // The movie loads on its own and may still be loading when the page reports its update
    // complete. Its header is read only after this wait.
    QTRY_COMPARE(movie->swfLoader()->status(), QStringLiteral("complete"));
    QCOMPARE(movie->swfLoader()->loader()->header().frameSize, QSizeF(800, 600));
    auto *photo = qobject_cast<ImageContainer *>(page->getResource(QStringLiteral("17004"))->displayObject());
    QVERIFY(photo && photo->img()->hasPicture());
    QVERIFY(slot->cover()->picture()->hasPicture());
    auto *translucent = qobject_cast<CustomLabel *>(page->getResource(QStringLiteral("17002"))->displayObject());
    QCOMPARE(translucent->opacity(), 0.6);

    // The format has no transparency and the image starts black, so a spot that nothing painted
    // comes out black.
    QImage shot(1024, 768, QImage::Format_RGB32);
    shot.fill(Qt::black);
    QPainter painter(&shot);
    scene.render(&painter);
    // Ends the painting before the image is saved and its pixels are read.
    painter.end();
    QVERIFY(saveScreenshot(shot, QStringLiteral("screenshot-page-elements.png")));
    // the photo in front (layer 0) covers the one behind (layer -1) where they meet
    const QColor front = photo->img()->picture().scaled(420, 315).pixelColor(400, 300);
    // The photo's top left corner is at 60,200, so its pixel 400,300, near the lower right corner
    // of the 420 by 315 picture, is at 460,500 on the page.
    const QColor there = shot.pixelColor(60 + 400, 200 + 300);
    // A tolerance is needed because the scene scales the photo in its own way, which need not give
    // the same pixel as scaling the picture by itself.
    QVERIFY2(qAbs(front.red() - there.red()) < 24 && qAbs(front.blue() - there.blue()) < 24,
             qPrintable(front.name() + u' ' + there.name()));
    // Done while the catalog still exists, since the slot holds one of its pages.
    slot->removeAllResourcesAndCovers();
    // The catalog is a local object that ends with this function, so the shared pointer is cleared
    // for whatever runs next.
    Public::catalogCurrent = QPointer<Catalog>();
}

// The include that follows is needed because the Q_OBJECT class is defined in this source file and
// not in a header.
QTEST_MAIN(TestPageSlot)
#include "tst_page_slot.moc"
