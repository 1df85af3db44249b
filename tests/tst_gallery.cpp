// The gallery of a "PAGE_GAL" item: pages of thumbnails, the modal strip of
// full-size pictures and its closing.
#include "com/Catalog.h"
#include "com/Constants.h"
#include "com/Page.h"
#include "com/PageRendererGroup.h"
#include "com/Public.h"
#include "com/Resource.h"
#include "com/core/BubblingEvent.h"
#include "com/share/events/ItemSelectEvent.h"
#include "com/ui/GraphicsBubbling.h"
#include "components/BitmapImage.h"
#include "components/GalleryItemRenderer.h"
#include "components/GalleryPresenterContainer.h"
#include "components/GraphicsBitmap.h"
#include "components/GroupContainer.h"
#include "components/HorizontalScroller.h"
#include "components/ImageContainer.h"
#include "components/ImageCoverGroup.h"
#include "components/LinkResource.h"
#include "components/MultimediaGroup.h"
#include "components/PopupResource.h"
#include "components/SliderContainer.h"
#include "components/SwfContainer.h"
#include "platform/Folders.h"
#include "support/PageArea.h"
#include "support/PageFixture.h"
#include "support/PointerInput.h"
#include "support/RowFixtures.h"
#include "support/SampleCatalogView.h"
#include "support/Screenshots.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QScrollArea>
#include <QTest>
#include <QWindow>
#include <QXmlStreamReader>

namespace {
// A "PAGE_GAL" item with count image children of orden 0.. (ids "c<i>").
Resource *galleryItem(const QString &mode, double rows, double columns, int count)
{
    // The ids follow orden, so "c3" is the fourth picture in reading order and the expected
    // strings can name pictures by position. The caller owns the item. The tests delete the
    // gallery before it, because the gallery refers to the item through its resource field.
    Resource *r = PageFixture::resource(QStringLiteral("g"), QStringLiteral("PAGE_GAL"), mode);
    r->setRowsNumber(rows);
    r->setColumnsNumber(columns);
    for (int i = 0; i < count; ++i)
        addChild(r, PageFixture::resource(QStringLiteral("c%1").arg(i), QStringLiteral("IMAGE"),
                                          QStringLiteral("LAYOUT"), i));
    return r;
}

GalleryPresenterContainer *addGallery(Resource *item, QGraphicsItem *layer, double w, double h)
{
    // The resource and the size go in before the parent. Callers read the pages straight after
    // this returns, without running the event loop, so the gallery must know its item and size
    // when it is attached. Taking the parent away again empties it, as
    // removalClosesTheStripAndEmptiesTheGallery() checks.
    auto *g = new GalleryPresenterContainer;
    g->resource = item;
    g->setSize(w, h);
    g->setParentItem(layer);
    return g;
}

// The thumbnail ids of each row of each page: "c0 c1|c2 c3" per page.
QStringList pageRows(const GalleryPresenterContainer *g)
{
    // An empty gallery gives an empty list, not a list with one empty string; the "no children"
    // row relies on that.
    QStringList out;
    for (PageComponent *page : g->pages()) {
        QStringList rows;
        for (QGraphicsItem *row : page->childItems()) {
            QStringList thumbs;
            // Children of a row that are not thumbnails are skipped: toGraphicsObject() gives null
            // for a plain item, and qobject_cast passes null through.
            for (QGraphicsItem *t : row->childItems())
                if (auto *thumb = qobject_cast<GalleryItemRenderer *>(t->toGraphicsObject()))
                    thumbs << thumb->id();
            rows << thumbs.join(u' ');
        }
        out << rows.join(u'|');
    }
    return out;
}

// The layer belongs to the top-level window, so any widget inside that window leads to the same
// one.
PopUpLayer *layerOf(QWidget *w) { return PopUpLayer::of(w->window()); }

// Compares channel by channel and leaves alpha out. The limit is strict: with the default of 24, a
// difference of 23 in red still passes and 24 fails. Some slack is needed because the expected
// colours come from QImage scaling while the screenshot is painted by the view, and the two may
// sample differently.
bool near(QColor a, QColor b, int tolerance = 24)
{
    return qAbs(a.red() - b.red()) < tolerance && qAbs(a.green() - b.green()) < tolerance
           && qAbs(a.blue() - b.blue()) < tolerance;
}
} // namespace

// A slot named with _data fills the table for the slot of the same name, which then runs once per
// row. No test leaves state in the class; each builds its own fixture, area and item.
class TestGallery : public QObject {
    Q_OBJECT

private slots:
    void pagesOfRowsAndColumns_data();
    void pagesOfRowsAndColumns();
    void thumbnailsInAPopupTakeItsScaledSize();
    void stripOpensAtTheTappedPicture();
    void stripSnapsAfterAPointerGesture_data();
    void stripSnapsAfterAPointerGesture();
    void stripStepsByKeysAndWheel();
    void removalClosesTheStripAndEmptiesTheGallery();
    void relaysNoPress();
    void dragHoldsThePagesAround_data();
    void dragHoldsThePagesAround();
    void samplePageOfSlidersGalleryAndGroup();
};

void TestGallery::pagesOfRowsAndColumns_data()
{
    // In every row scrolls is true exactly when more than one page is expected, so a gallery that
    // fits on one page must not move under a drag.
    QTest::addColumn<double>("rows");
    QTest::addColumn<double>("columns");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("pages");
    QTest::addColumn<bool>("scrolls");
    // Four pictures fit on a page, so nine need three pages, and the last holds a single row with
    // a single picture. No empty rows or cells are filled in.
    QTest::newRow("2x2 with 9") << 2.0 << 2.0 << 9 << QStringList{"c0 c1|c2 c3", "c4 c5|c6 c7", "c8"} << true;
    // Five of six places are taken: one page with a short second row, and nothing to scroll.
    QTest::newRow("2x3 with 5") << 2.0 << 3.0 << 5 << QStringList{"c0 c1 c2|c3 c4"} << false;
    QTest::newRow("1x1 with 3") << 1.0 << 1.0 << 3 << QStringList{"c0", "c1", "c2"} << true;
    // An exactly full page must not bring an empty second one after it.
    QTest::newRow("2x2 with 4") << 2.0 << 2.0 << 4 << QStringList{"c0 c1|c2 c3"} << false;
    QTest::newRow("no children") << 2.0 << 2.0 << 0 << QStringList{} << false;
    // no division by a count of 0: a missing or broken grid counts as 1
    QTest::newRow("0 columns") << 2.0 << 0.0 << 3 << QStringList{"c0|c1", "c2"} << true;
    // Both the NaN rows and the negative columns fall back to 1, so each picture gets a page of
    // its own.
    QTest::newRow("no grid") << std::numeric_limits<double>::quiet_NaN() << -2.0 << 2 << QStringList{"c0", "c1"}
                             << true;
    // Fractions are cut, not rounded: 2.7 x 1.5 becomes 2 x 1, two pictures a page. Rounding would
    // give 3 x 2 and put all three pictures on one page.
    QTest::newRow("2.7 x 1.5 cut") << 2.7 << 1.5 << 3 << QStringList{"c0|c1", "c2"} << true;
}

void TestGallery::pagesOfRowsAndColumns()
{
    QFETCH(double, rows);
    QFETCH(double, columns);
    QFETCH(int, count);
    QFETCH(QStringList, pages);
    QFETCH(bool, scrolls);
    PageFixture fixture;
    PageArea area;
    Resource *item = galleryItem(QStringLiteral("LAYOUT"), rows, columns, count);
    GalleryPresenterContainer *g = addGallery(item, &area.layer, 300, 200);
    QCOMPARE(pageRows(g), pages);
    QCOMPARE(g->pageCount(), int(pages.size()));
    QCOMPARE(g->listaScroller()->horizontalScrollEnabled(), scrolls);
    // One thumbnail and one full-size picture per child, also for a count of 0. The strip's
    // pictures exist before any tap.
    QCOMPARE(g->galleryItemsArray().size(), count);
    QCOMPARE(g->stripPictures().size(), count);
    // pages stand side by side, one gallery width apart
    for (int p = 0; p < g->pages().size(); ++p) {
        // With a width of 300 the third page starts at x = 600, so the scroll position of page p
        // is p * 300.
        QCOMPARE(g->pages()[p]->pos(), QPointF(p * 300, 0));
        QCOMPARE(g->pages()[p]->boundingRect(), QRectF(0, 0, 300, 200));
    }
    // The gallery goes first, while the item it refers to still exists.
    delete g;
    delete item;
}

void TestGallery::thumbnailsInAPopupTakeItsScaledSize()
{
    // Half the catalog size in both directions, so a popup of 1200 x 800 comes out as 600 x 400.
    // The item's own 200 x 100 must not show up in the gallery's size.
    PageFixture fixture; // catalog 1024 x 768 in a page of 512 x 384
    MultimediaGroup group;
    Page page;
    page.setIdContent(QStringLiteral("501"));
    Resource *item = galleryItem(QStringLiteral("POPUP"), 2, 3, 6);
    item->setW(200);
    item->setH(100);
    item->setPopUpW(1200);
    item->setPopUpH(800);
    page.addResource(item);
    page.setViewContainer(&group);
    page.paintResources();

    // In "POPUP" mode the item's display object is the link on the page, and the gallery is the
    // first child of the popup's target.
    auto *link = qobject_cast<LinkResource *>(item->displayObject());
    QVERIFY(link && link->popup);
    auto *g = qobject_cast<GalleryPresenterContainer *>(link->popup->target->childItems().value(0)->toGraphicsObject());
    QVERIFY(g);
    QCOMPARE(g->boundingRect(), QRectF(0, 0, 600, 400));
    const QList<GalleryItemRenderer *> thumbs = g->galleryItemsArray();
    QCOMPARE(thumbs.size(), 6);
    for (GalleryItemRenderer *t : thumbs) {
        // 600 x 400 divided by three columns and two rows gives 200 x 200. The 1 pixel gaps are
        // not taken off the thumbnails; they only move the later ones along.
        QCOMPARE(t->boundingRect(), QRectF(0, 0, 200, 200));
        QCOMPARE(t->imagenThumb()->boundingRect(), QRectF(0, 0, 200, 200));
    }
    // rows 1 pixel apart, thumbnails too
    QCOMPARE(thumbs[4]->mapToItem(g, QPointF(0, 0)), QPointF(201, 201));
    // the full-size pictures are made with the thumbnails
    QCOMPARE(g->stripPictures().size(), 6);
    // The full-size pictures keep 720 x 480 whatever the size of the gallery, here even larger
    // than its 600 x 400.
    for (BitmapImage *p : g->stripPictures())
        QCOMPARE(p->size(), QSize(720, 480));
    page.reset();
}

void TestGallery::stripOpensAtTheTappedPicture()
{
    PageFixture fixture;
    PageArea area;
    // Starts without children, so that the three below can be added out of order: 30, 10, 20.
    Resource *item = galleryItem(QStringLiteral("LAYOUT"), 1, 3, 0);
    for (double o : {30.0, 10.0, 20.0})
        addChild(item, PageFixture::resource(QStringLiteral("c%1").arg(o), QStringLiteral("IMAGE"),
                                             QStringLiteral("LAYOUT"), o));
    GalleryPresenterContainer *g = addGallery(item, &area.layer, 600, 200);
    g->setPos(100, 100);
    area.show();
    // The thumbnails follow orden, not the order in which the children were added.
    QCOMPARE(pageRows(g), QStringList{"c10 c20 c30"});
    // The thumbnail's own orden is its place from 0, not the value of the child: the child with 30
    // comes third and gets 2. The strip is opened by this place.
    QCOMPARE(g->galleryItemsArray()[2]->orden, 2);

    // a tap on the thumbnail of the child of orden 30
    area.click({100 + 500, 200});
    // The gallery starts at x = 100 and its three columns are 200 wide, so the tap at x = 600 hits
    // the middle of the third, which runs from 500 to 700.
    GalleryStripPopUp *strip = g->popUpScroller();
    QVERIFY(strip);
    QVERIFY(strip->isOpen() && strip->isModal());
    QCOMPARE(strip->size(), QSize(720, 480));
    // One picture is 720 wide, so picture 2 stands at 1440.
    QCOMPARE(strip->horizontalScrollPosition(), 2 * 720);
    // centred over the page area
    QCOMPARE(strip->geometry().center(), QRect(0, 0, 1024, 768).center());

    // a press inside leaves it open, a press outside closes it
    QTest::mouseClick(strip->scroller()->viewport(), Qt::LeftButton, {}, QPoint(300, 200));
    QVERIFY(g->popUpScroller() && strip->isOpen());
    QTest::mouseClick(layerOf(&area.view)->veil(), Qt::LeftButton, {}, QPoint(20, 20));
    // The gallery lets go of the strip at once, while the layer may take until a later turn of the
    // event loop to drop it; hence the plain check here and the waiting one below.
    QVERIFY(!g->popUpScroller());
    QTRY_VERIFY(layerOf(&area.view)->popUps().isEmpty());
    // its pictures stay for the next opening
    QCOMPARE(g->stripPictures().size(), 3);

    // x = 200 is the middle of the first thumbnail. The reopened strip must start at 0 and not
    // where the last one stood.
    area.click({100 + 100, 200});
    QVERIFY(g->popUpScroller());
    QCOMPARE(g->popUpScroller()->horizontalScrollPosition(), 0);
    // a drag pages the strip to the next picture
    QWidget *viewport = g->popUpScroller()->scroller()->viewport();
    // The drag runs from 600 to 200 in steps of 40. That is 400 pixels, more than half of a 720
    // wide picture, so the strip goes on to the next one instead of springing back.
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(600, 200));
    for (int x = 560; x >= 200; x -= 40)
        QTest::mouseMove(viewport, QPoint(x, 200));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(200, 200));
    // After the release the strip still has to travel to 720, so the position is polled.
    QTRY_COMPARE(g->popUpScroller()->horizontalScrollPosition(), 720);
    QVERIFY(g->popUpScroller()->isOpen());
    // Escape closes it too
    QTest::keyClick(g->popUpScroller(), Qt::Key_Escape);
    QVERIFY(!g->popUpScroller());
    delete g;
    delete item;
}

namespace {
// A gallery of four pictures in one row of a page area, shown, with its strip
// opened by a tap on the thumbnail of picture first.
struct OpenStrip {
    // Opening is not checked here, since a constructor cannot end the test. Callers verify strip()
    // before they use it.
    explicit OpenStrip(int first)
    {
        item = galleryItem(QStringLiteral("LAYOUT"), 1, 4, 4);
        gallery = addGallery(item, &area.layer, 800, 200);
        gallery->setPos(100, 100);
        area.show();
        // Four thumbnails share 800 pixels, 200 each. For first = 3 the tap lands at x = 100 + 600
        // + 100 = 800, the middle of the last one.
        area.click({100 + 200.0 * first + 100, 200});
    }
    // The body runs before the members are destroyed, so the gallery is deleted while area.layer
    // still lives. The other way round, the layer would delete it as its child item and this
    // delete would come second. The item goes last.
    ~OpenStrip()
    {
        delete gallery;
        delete item;
    }
    // Null once the strip is closed, so viewport() may be called only while it is open.
    GalleryStripPopUp *strip() const { return gallery->popUpScroller(); }
    QWidget *viewport() const { return strip()->scroller()->viewport(); }

    // Members are built in this order and destroyed in reverse, so the fixture outlives the area.
    PageFixture fixture;
    PageArea area;
    Resource *item;
    GalleryPresenterContainer *gallery;
};
} // namespace

void TestGallery::stripSnapsAfterAPointerGesture_data()
{
    // A negative dx moves the finger to the left and the strip on to later pictures. All distances
    // are measured against half a picture, 360 pixels.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("ms");
    QTest::addColumn<int>("picture");
    // 150 pixels are well short of half a picture; only the speed, 150 pixels in 50 ms, turns the
    // page.
    QTest::newRow("quick flick to the left: the next picture") << 1 << -150 << 50 << 2;
    QTest::newRow("quick flick to the right: the one before") << 1 << 150 << 50 << 0;
    // Picture 3 is the last of four, so the target is held at 3 * 720.
    QTest::newRow("flick past the last picture stays on it") << 3 << -150 << 50 << 3;
    // The same distance over 800 ms is no flick, and 150 is less than 360, so the strip returns to
    // where it was.
    QTest::newRow("slow short drag springs back") << 1 << -150 << 800 << 1;
    // Slow as well, but 450 is more than 360, so distance alone carries it to picture 2.
    QTest::newRow("slow drag past half a picture") << 1 << -450 << 800 << 2;
}

void TestGallery::stripSnapsAfterAPointerGesture()
{
    QFETCH(int, from);
    QFETCH(int, dx);
    QFETCH(int, ms);
    QFETCH(int, picture);
    OpenStrip open(from);
    QVERIFY(open.strip());
    QCOMPARE(open.strip()->horizontalScrollPosition(), from * 720);
    PointerInput pointer(open.viewport());
    // The start leaves room for the whole drag inside the 720 wide viewport: leftward from 600
    // down to 450 or 150, rightward from 120 to 270.
    const QPoint start(dx < 0 ? 600 : 120, 240);
    pointer.drag(start, start + QPoint(dx, 0), ms);
    QTRY_COMPARE(open.strip()->horizontalScrollPosition(), picture * 720);
}

void TestGallery::stripStepsByKeysAndWheel()
{
    OpenStrip open(0);
    QVERIFY(open.strip());
    // Keys are sent to the window and not to the strip, so the strip only gets them if it, or
    // something in it, has the focus.
    QWindow *window = open.area.view.window()->windowHandle();
    // Asks for the strip on each call, so it must not be used after the closing at the end.
    auto position = [&open] { return open.strip()->horizontalScrollPosition(); };
    // a press on the strip first: the keys still step whole pictures
    PointerInput pointer(open.viewport());
    pointer.press({360, 240});
    pointer.release({360, 240});
    // Each number is the picture after the key, starting from 0. Right on the last picture stays
    // at 3 and Left on the first stays at 0; PageUp and PageDown step one picture just as the
    // arrows do.
    const QList<QPair<Qt::Key, int>> keys{{Qt::Key_Right, 1}, {Qt::Key_Right, 2},   {Qt::Key_End, 3},
                                          {Qt::Key_Right, 3}, {Qt::Key_PageUp, 2},  {Qt::Key_Home, 0},
                                          {Qt::Key_Left, 0},  {Qt::Key_PageDown, 1}};
    for (const auto &[key, picture] : keys) {
        QTest::keyClick(window, key);
        // Each step is waited for before the next key, so these are single steps from rest.
        QTRY_COMPARE(position(), picture * 720);
    }
    // two keys in quick succession go two pictures on
    QTest::keyClick(window, Qt::Key_Right);
    // Sent without waiting for the first key's step to finish. The second step must count from the
    // picture the strip is heading for: from picture 1 the pair ends on 3. Counting from the place
    // on the way could lose a step.
    QTest::keyClick(window, Qt::Key_Right);
    QTRY_COMPARE(position(), 3 * 720);
    // the wheel: a notch a picture, half notches add up
    pointer.wheel({360, 240}, {0, 120});
    // A positive delta, the wheel turned away from the user, goes back one picture: from 3 to 2.
    QTRY_COMPARE(position(), 2 * 720);
    // Qt reports a usual notch as 120. Two turns of 60 add up to one notch and so to one picture,
    // from 2 to 1.
    pointer.wheel({360, 240}, {0, 60});
    pointer.wheel({360, 240}, {0, 60});
    QTRY_COMPARE(position(), 1 * 720);
    // The opposite sign goes forward again, from 1 to 2.
    pointer.wheel({360, 240}, {0, -120});
    QTRY_COMPARE(position(), 2 * 720);
    // a sideways turn to the left: the picture before
    pointer.wheel({360, 240}, {120, 0});
    QTRY_COMPARE(position(), 1 * 720);
    QVERIFY(open.strip()->isOpen());
    QTest::keyClick(window, Qt::Key_Escape);
    QVERIFY(!open.gallery->popUpScroller());
}

void TestGallery::removalClosesTheStripAndEmptiesTheGallery()
{
    PageFixture fixture;
    PageArea area;
    Resource *item = galleryItem(QStringLiteral("LAYOUT"), 2, 2, 5);
    GalleryPresenterContainer *g = addGallery(item, &area.layer, 400, 400);
    area.show();
    area.click({100, 100});
    // Held in a QPointer because closing may delete the strip; the check after the removal accepts
    // both a deleted and a closed one.
    QPointer<GalleryStripPopUp> strip = g->popUpScroller();
    QVERIFY(strip && strip->isOpen());

    // Everything down to the delete is checked without waiting, so taking the gallery off its
    // parent must close the strip and clear pages, thumbnails and pictures within this one call.
    // With no parent left, the test owns the gallery.
    g->setParentItem(nullptr);
    QVERIFY(!strip || !strip->isOpen());
    QVERIFY(layerOf(&area.view)->popUps().isEmpty());
    QVERIFY(g->pages().isEmpty());
    QVERIFY(g->listaGrupo()->childItems().isEmpty());
    QVERIFY(g->galleryItemsArray().isEmpty());
    QVERIFY(g->stripPictures().isEmpty());
    delete g;
    // The strip object may live on until the event loop has run, so its end is waited for.
    QTRY_VERIFY(!strip);
    delete item;
}

void TestGallery::relaysNoPress()
{
    PageFixture fixture;
    PageArea area;
    // One picture a page and two pictures make two pages, so there is something to drag.
    Resource *item = galleryItem(QStringLiteral("LAYOUT"), 1, 1, 2);
    GalleryPresenterContainer *g = addGallery(item, &area.layer, 300, 200);
    area.show();
    QStringList seen;
    QObject context;
    for (const QString &type : {ItemSelectEvent::ITEM_MOUSE_DOWN, ItemSelectEvent::ITEM_MOUSE_UP})
        EventListeners::listen(&area.view, type, &context, [&](BubblingEvent &e) { seen << e.type(); });
    // a drag pages sideways and opens nothing
    QTest::mousePress(area.view.viewport(), Qt::LeftButton, {}, area.view.mapFromScene(QPointF(250, 100)));
    // The drag covers 200 of the 300 pixels of a page, past the half, and both ends lie on the
    // first thumbnail's area; the release must still not count as a tap.
    for (int x = 240; x >= 50; x -= 10)
        QTest::mouseMove(area.view.viewport(), area.view.mapFromScene(QPointF(x, 100)));
    QTest::mouseRelease(area.view.viewport(), Qt::LeftButton, {}, area.view.mapFromScene(QPointF(50, 100)));
    QVERIFY(!g->popUpScroller());
    QTRY_COMPARE(g->listaScroller()->horizontalScrollPosition(), 300.0);
    // Read only after the page has settled, so that an event sent late would be caught too.
    QVERIFY(seen.isEmpty());
    delete g;
    delete item;
}

void TestGallery::dragHoldsThePagesAround_data()
{
    QTest::addColumn<int>("children");
    QTest::addColumn<QStringList>("events");
    // one picture a page
    QTest::newRow("pages that scroll") << 2 << QStringList{"SLIDER__TOUCH_BEGIN", "SLIDER__TOUCH_END"};
    // Nothing to scroll means nothing to hold: the pages around stay free to take the drag
    // themselves.
    QTest::newRow("a single page") << 1 << QStringList{};
}

void TestGallery::dragHoldsThePagesAround()
{
    QFETCH(int, children);
    QFETCH(QStringList, events);
    PageFixture fixture;
    PageArea area;
    Resource *item = galleryItem(QStringLiteral("LAYOUT"), 1, 1, children);
    GalleryPresenterContainer *g = addGallery(item, &area.layer, 300, 200);
    area.show();
    QStringList seen;
    QObject context;
    // The listeners sit on the view, so the events count only if they bubble up from the gallery.
    for (const QString &type : {Constants::SLIDER__TOUCH_BEGIN, Constants::SLIDER__TOUCH_END})
        EventListeners::listen(&area.view, type, &context, [&](BubblingEvent &e) { seen << e.type(); });
    PointerInput pointer(area.view.viewport());
    // The last argument keeps the button down, so the first check sees the state in the middle of
    // the drag. There, events.mid(0, 1) is the begin event alone, or an empty list for the single
    // page.
    pointer.drag(area.at(250, 100), area.at(100, 100), 60, false);
    // the pages around hold still from the press until the release
    QCOMPARE(seen, events.mid(0, 1));
    pointer.release(area.at(100, 100));
    QCOMPARE(seen, events);
    // With two pages the flick ends on the second at 300; with one the position stays at 0.
    QTRY_COMPARE(g->listaScroller()->horizontalScrollPosition(), children > 1 ? 300.0 : 0.0);
    delete g;
    delete item;
}

void TestGallery::samplePageOfSlidersGalleryAndGroup()
{
    // the generated sample catalog, its content laid where the player keeps it
    TempFolders folders;
    // Stops here if no file was copied, as the checks for loaded pictures below could not hold.
    QVERIFY(putSampleContent(folders.folders().documents(), {QStringLiteral("uploads/*")}) > 0);
    PageFixture fixture;
    // The same size as the slot set up below, so the page positions used in the pixel checks need
    // no scaling.
    Public::widthScreenReference = 1024;
    Public::heightScreenReference = 768;
    fixture.catalog->buildStructure(sampleBodyRows(QStringLiteral("201")));
    Page *page = fixture.catalog->pagesMap().value(QStringLiteral("5191"));
    QVERIFY(page);

    PageArea area;
    auto *slot = new PageRendererGroup;
    slot->setSize(1024, 768);
    slot->setParentItem(&area.layer);
    bool painted = false;
    QObject listener;
    // Listens before initiaizePage() so that an event sent during that call is not missed.
    EventListeners::listen(slot, PageRendererGroup::GRUPO_MULTIMEDIA_UPDATE_COMPLETE, &listener,
                           [&](BubblingEvent &) { painted = true; });
    slot->initiaizePage(page);
    QTRY_VERIFY(painted);
    area.show();
    // The slider's running state and the active timer are checked only after the page has been
    // told that it is visible.
    page->notificarPaginaVisible(true);
    auto shown = [page](const QString &id) { return page->getResource(id)->displayObject(); };

    // the swipe slider: three photos and a movie, the text child left out
    auto *swipe = qobject_cast<SliderContainer *>(shown(QStringLiteral("19010")));
    QVERIFY(swipe);
    QCOMPARE(swipe->state(), SliderContainer::STATE_RUNNING);
    QCOMPARE(swipe->cantidadItems(), 4);
    // The movie is the last of the four entries, behind the three photos.
    QVERIFY(qobject_cast<SwfContainer *>(swipe->arrayImagenes().constLast()));
    QCOMPARE(swipe->dots().size(), 4);
    auto *turn = qobject_cast<SliderContainer *>(shown(QStringLiteral("19040")));
    QVERIFY(turn && turn->swiper());
    QCOMPARE(turn->cantidadItems(), 12);
    auto *timed = qobject_cast<SliderContainer *>(shown(QStringLiteral("19030")));
    QVERIFY(timed && timed->autoplayTimer().isActive());
    QCOMPARE(page->slidersArray().size(), 3);
    // Waits until no slider has a loader left before the screenshot is taken.
    QTRY_VERIFY(!swipe->loader() && !turn->loader() && !timed->loader());

    // the gallery: nine pictures in pages of 2 x 3
    auto *gallery = qobject_cast<GalleryPresenterContainer *>(shown(QStringLiteral("19020")));
    QVERIFY(gallery);
    QCOMPARE(gallery->pageCount(), 2);
    QCOMPARE(gallery->galleryItemsArray().size(), 9);
    for (GalleryItemRenderer *t : gallery->galleryItemsArray()) {
        QVERIFY(t->imagenThumb()->hasPicture());
        // The width stays a fraction, 460 / 3 = 153.33; it is not cut to whole pixels. Nine
        // pictures at six a page give the two pages.
        QCOMPARE(t->boundingRect().size(), QSizeF(460.0 / 3, 150));
    }

    // the nested group and the group inside it
    auto *group = qobject_cast<GroupContainer *>(shown(QStringLiteral("19060")));
    QVERIFY(group && group->groupContainer);
    QCOMPARE(page->groupArray().size(), 1);
    Resource *innerGroup = nullptr;
    // The inner group is searched among the children of the outer one.
    for (Resource *r : page->getResource(QStringLiteral("19060"))->resourcesArr())
        if (r->idContent() == QLatin1String("19063"))
            innerGroup = r;
    QVERIFY(innerGroup);
    auto *deep = qobject_cast<ImageContainer *>(innerGroup->resourcesArr().constFirst()->displayObject());
    QVERIFY(deep && deep->img()->hasPicture());
    // Positions add up through the nesting: the picture ends at (834, 540) in the scene.
    QCOMPARE(deep->scenePos(), QPointF(684 + 150, 440 + 100));

    const QImage shot = area.view.grab().toImage();
    QVERIFY(saveScreenshot(shot, QStringLiteral("screenshot-sliders-gallery.png")));
    // the first photo of the swipe slider and the first thumbnail are drawn
    const QColor slide = qobject_cast<GraphicsBitmap *>(swipe->arrayImagenes().constFirst())
                             ->picture()
                             .scaled(460, 300)
                             .pixelColor(20, 150);
    // The slider stands at (40, 90), so pixel (20, 150) of its scaled photo is pixel (60, 240) of
    // the screenshot.
    QVERIFY2(near(shot.pixelColor(40 + 20, 90 + 150), slide), qPrintable(shot.pixelColor(60, 240).name()));
    // The same check for the thumbnail at (524, 90): its pixel (10, 75) is (534, 165) on the page.
    // The width is given as 153 because an image needs whole pixels.
    const QColor thumb =
        gallery->galleryItemsArray().constFirst()->imagenThumb()->picture().scaled(153, 150).pixelColor(10, 75);
    QVERIFY2(near(shot.pixelColor(524 + 10, 90 + 75), thumb), qPrintable(shot.pixelColor(534, 165).name()));

    // a tap on the fifth thumbnail opens the strip at its picture
    area.click({524 + 460.0 / 3 + 40, 90 + 150 + 40});
    // In rows of three the fifth thumbnail is the second of the second row, which explains the
    // offsets of one width and one height in the tap. Its place from 0 is 4.
    GalleryStripPopUp *strip = gallery->popUpScroller();
    QVERIFY(strip && strip->isOpen());
    QCOMPARE(strip->horizontalScrollPosition(), 4 * 720);
    // The strip lies in the window's popup layer and not in the scene, so the whole window is
    // grabbed.
    QImage withStrip = area.view.window()->grab().toImage();
    QVERIFY(saveScreenshot(withStrip, QStringLiteral("screenshot-gallery-strip.png")));
    // Column 360 is the middle of a 720 wide picture, so it matches the strip's centre; both
    // points are 60 pixels below the top edge.
    const QColor big = gallery->stripPictures()[4]->grab().toImage().pixelColor(360, 60);
    QVERIFY2(near(withStrip.pixelColor(strip->geometry().center().x(), strip->geometry().top() + 60), big),
             qPrintable(big.name()));

    // Clearing the page while the strip is open must close the strip as well; the layer is checked
    // without waiting.
    slot->removeAllResourcesAndCovers();
    QVERIFY(layerOf(&area.view)->popUps().isEmpty());
}

QTEST_MAIN(TestGallery)
#include "tst_gallery.moc"
