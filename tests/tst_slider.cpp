// The slider of a "PAGE_SLI" item: its slides, its three kinds, its start and
// its removal.
#include "com/Constants.h"
#include "com/Public.h"
#include "com/Resource.h"
#include "com/core/BubblingEvent.h"
#include "com/share/events/ItemSelectEvent.h"
#include "com/ui/GraphicsBubbling.h"
#include "components/GraphicsBitmap.h"
#include "components/HorizontalScroller.h"
#include "components/SliderContainer.h"
#include "components/SwfContainer.h"
#include "support/PageArea.h"
#include "support/PageFixture.h"
#include "support/Waits.h"

#include <QElapsedTimer>
#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTest>

namespace {
// A "PAGE_SLI" item of the given kind whose children are images of the
// given orden, ids "c<orden>".
Resource *sliderItem(const QString &kind, const QString &mode, const QList<double> &ordenes)
{
    // The kind travels in the settings XML, the way the slider reads it: 1 is the swipe row, 2
    // turns by dragging, 3 plays by itself. The caller deletes the item, after the slider that
    // points to it.
    Resource *r = PageFixture::resource(QStringLiteral("s"), QStringLiteral("PAGE_SLI"), mode, 0,
                                        QStringLiteral("<settings sliderType=\"%1\"/>").arg(kind));
    for (double o : ordenes)
        addChild(r, PageFixture::resource(QStringLiteral("c%1").arg(o), QStringLiteral("IMAGE"),
                                          QStringLiteral("LAYOUT"), o));
    return r;
}

// Resource and size are set before the slider joins the layer. On return its first slide is
// already there, and a popup item is already running, so these must not be set afterwards.
SliderContainer *addSlider(Resource *item, QGraphicsItem *layer, double w = 300, double h = 200)
{
    auto *s = new SliderContainer;
    s->resource = item;
    s->setSize(w, h);
    s->setParentItem(layer);
    return s;
}

// Turns a list into ids that are easy to compare; a null entry shows as a dash instead of crashing
// the test.
QStringList ids(const QList<Resource *> &list)
{
    QStringList out;
    for (Resource *r : list)
        out << (r ? r->idContent() : QStringLiteral("-"));
    return out;
}

// A missing slide gives -1, which no real opacity can be, so it cannot pass for a hidden one.
QList<double> opacities(const SliderContainer *s)
{
    QList<double> out;
    for (PageComponent *c : s->arrayImagenes())
        out << (c ? c->opacity() : -1);
    return out;
}

// Returns the index of the one active dot. The negative results keep the faults apart: -1 for no
// active dot, -2 for a dot in neither of the two colours, -3 for more than one active dot.
int whiteDot(const SliderContainer *s)
{
    int white = -1, count = 0;
    const QList<QGraphicsEllipseItem *> dots = s->dots();
    for (int i = 0; i < dots.size(); ++i)
        if (dots[i]->brush().color() == QColor(SliderContainer::dotColorActive)) {
            white = i;
            ++count;
        } else if (dots[i]->brush().color() != QColor(SliderContainer::dotColor)) {
            return -2;
        }
    return count > 1 ? -3 : white;
}

// Records the slider's bubbling events that reach the view.
struct EventLog {
    // Listens on the view, so an event is logged only if it bubbles up that far. Types and targets
    // grow together, but some tests clear only the types; after that the two lists no longer match
    // by index.
    EventLog(QObject *on)
    {
        for (const QString &type : {Constants::SLIDER__TOUCH_BEGIN, Constants::SLIDER__TOUCH_END,
                                    ItemSelectEvent::ITEM_MOUSE_DOWN, ItemSelectEvent::ITEM_MOUSE_UP})
            EventListeners::listen(on, type, &context, [this](BubblingEvent &e) {
                types << e.type();
                targets << e.target();
            });
    }
    // Passed to the listeners as their context object; it lives as long as the log whose address
    // the lambda captures.
    QObject context;
    QStringList types;
    QList<QObject *> targets;
};
} // namespace

class TestSlider : public QObject {
    Q_OBJECT

private slots:
    void dotTable_data();
    void dotTable();
    void dragStep_data();
    void dragStep();
    void noSlideNoWidthNoDivision();

    void slideOrderAndFilters_data();
    void slideOrderAndFilters();
    void startShowsTheRestAndRunsOnce();
    void popupSliderStartsItselfWithItsDotsAtThePopupBottom();
    void reportsTheResourceOfTheSlideInView();

    void dragTurnsOneSlidePerStepChange();
    void dragLeftFromTheFirstReachesTheLast();
    void pressesAreRelayedFromTheSlider_data();
    void pressesAreRelayedFromTheSlider();
    void autoplayCrossFadesInTurn();
    void removalUnloadsMoviesAndStopsTheTimer();
};

// For three slides 300 wide the index is position / 300 rounded half up and kept within 0 to 2. So
// 449 gives 1.497 and slide 1, 450 gives 1.5 and slide 2, 900 gives 3 and is held at 2, and -400
// is held at 0.
void TestSlider::dotTable_data()
{
    QTest::addColumn<double>("position");
    QTest::addColumn<int>("index");
    QTest::newRow("140") << 140.0 << 0;
    QTest::newRow("150") << 150.0 << 1;
    QTest::newRow("449") << 449.0 << 1;
    QTest::newRow("450") << 450.0 << 2;
    QTest::newRow("900 clamped") << 900.0 << 2;
    QTest::newRow("-100") << -100.0 << 0;
    QTest::newRow("-400 clamped") << -400.0 << 0;
}

// Tests the rule twice: as a plain calculation, and through a real scroller that must move both
// the current index and the white dot.
void TestSlider::dotTable()
{
    QFETCH(double, position);
    QFETCH(int, index);
    QCOMPARE(SliderContainer::slideIndexAt(position, 300, 3), index);

    // the same through the swipe scroller of a slider 300 wide
    PageFixture fixture;
    PageArea area;
    Resource *item = sliderItem(QStringLiteral("1"), QStringLiteral("LAYOUT"), {1, 2, 3});
    SliderContainer *s = addSlider(item, &area.layer);
    s->startSlider();
    QCOMPARE(s->dots().size(), 3);
    QCOMPARE(whiteDot(s), 0);
    s->listaScroller()->setHorizontalScrollPosition(position == 0 ? 1 : 0); // a change before the one tested
    s->listaScroller()->setHorizontalScrollPosition(position);
    QCOMPARE(s->imagenActual(), index);
    QCOMPARE(whiteDot(s), index);
    delete s;
    delete item;
}

// One step is 50 pixels, its sign opposite to the drag. The rows follow -floor(dx / 50 + 0.5): 25
// gives -floor(1.0) = -1, -25 gives floor(0) = 0, and -26 gives -floor(-0.02) = 1. Halves
// therefore round differently to the left and to the right.
void TestSlider::dragStep_data()
{
    QTest::addColumn<double>("dx");
    QTest::addColumn<int>("step");
    QTest::newRow("24") << 24.0 << 0;
    QTest::newRow("25 (half up)") << 25.0 << -1;
    QTest::newRow("-25 (-0.5 gives 0)") << -25.0 << 0;
    QTest::newRow("-26") << -26.0 << 1;
    QTest::newRow("74") << 74.0 << -1;
    QTest::newRow("75") << 75.0 << -2;
    QTest::newRow("-75 (-1.5 gives -1)") << -75.0 << 1;
    QTest::newRow("-76") << -76.0 << 2;
}

void TestSlider::dragStep()
{
    QFETCH(double, dx);
    QFETCH(int, step);
    QCOMPARE(SliderContainer::dragStep(dx), step);
}

void TestSlider::noSlideNoWidthNoDivision()
{
    // Zero width, zero slides and a position that is not a number all give index 0. Without a
    // guard the division would yield infinity or NaN, and converting that to an integer is
    // undefined.
    QCOMPARE(SliderContainer::slideIndexAt(150, 0, 3), 0);
    QCOMPARE(SliderContainer::slideIndexAt(150, 300, 0), 0);
    QCOMPARE(SliderContainer::slideIndexAt(std::numeric_limits<double>::quiet_NaN(), 300, 3), 0);

    PageFixture fixture;
    PageArea area;
    for (const QString &kind : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}) {
        // children, but none of them a slide
        Resource *item = sliderItem(kind, QStringLiteral("LAYOUT"), {});
        // A text and a popup image are children but never slides, so the item has content while
        // the slider stays empty.
        addChild(item, PageFixture::resource(QStringLiteral("t"), QStringLiteral("TEXT"), QStringLiteral("LAYOUT")));
        addChild(item, PageFixture::resource(QStringLiteral("p"), QStringLiteral("IMAGE"), QStringLiteral("POPUP")));
        SliderContainer *s = addSlider(item, &area.layer, 0, 0);
        // Set before the start, so that a timer started by kind 3 ticks within the short wait
        // below.
        s->autoplayTimer().setInterval(5);
        s->startSlider();
        // Even an empty slider goes on to the running state.
        QCOMPARE(s->state(), SliderContainer::STATE_RUNNING);
        QCOMPARE(s->cantidadItems(), 0);
        QCOMPARE(s->currentSlideResource(), nullptr);
        if (kind == QLatin1String("1")) {
            QVERIFY(s->dots().isEmpty());
            // With width and slide count both 0, a scroll change runs into the same division
            // through the scroller.
            s->listaScroller()->setHorizontalScrollPosition(450);
        }
        // two ticks of the autoplay, if it runs
        QVERIFY(waitPastInterval(5));
        QCOMPARE(s->imagenActual(), 0);
        delete s;
        delete item;
    }
}

void TestSlider::slideOrderAndFilters_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("slides");
    // children: images of orden 3, 1, 2, a popup image of orden 0, a movie
    // of orden 1.5 and a text of orden 2.5
    QTest::newRow("swipe: movies too") << "1" << QStringList{"c1", "m", "c2", "c3"};
    QTest::newRow("360: images only") << "2" << QStringList{"c1", "c2", "c3"};
    QTest::newRow("autoplay: images only") << "3" << QStringList{"c1", "c2", "c3"};
    QTest::newRow("other kind: images only") << "7" << QStringList{"c1", "c2", "c3"};
}

void TestSlider::slideOrderAndFilters()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, slides);
    PageFixture fixture;
    PageArea area;
    // The children are added out of order on purpose, so the order checked below must come from
    // sorting.
    Resource *item = sliderItem(kind, QStringLiteral("LAYOUT"), {3, 1, 2});
    addChild(item, PageFixture::resource(QStringLiteral("p"), QStringLiteral("IMAGE"), QStringLiteral("POPUP"), 0));
    Resource *movie = PageFixture::resource(QStringLiteral("m"), QStringLiteral("SWF"), QStringLiteral("LAYOUT"), 1.5);
    // The movie file need not exist: only its place among the slides is tested.
    movie->setPathContent(QStringLiteral("file:///nowhere/m.swf"));
    addChild(item, movie);
    addChild(item, PageFixture::resource(QStringLiteral("t"), QStringLiteral("TEXT"), QStringLiteral("LAYOUT"), 2.5));

    SliderContainer *s = addSlider(item, &area.layer);
    // the item's own children are sorted by orden, ascending
    QCOMPARE(ids(item->resourcesArr()), (QStringList{"p", "c1", "m", "c2", "t", "c3"}));
    // the popup child first in order is skipped: the first slide is shown
    QCOMPARE(s->state(), SliderContainer::STATE_CREATED);
    // Before the start just one slide is built, and it is the first child that qualifies, not the
    // first child.
    QCOMPARE(ids(s->slideResources()), QStringList{"c1"});
    QVERIFY(s->loader());

    s->startSlider();
    QCOMPARE(ids(s->slideResources()), slides);
    // An unknown kind such as 7 keeps its value but takes the branch below, with stacked images
    // and no scroller.
    QCOMPARE(s->tipoSlider(), kind);
    if (kind == QLatin1String("1")) {
        // side by side in the row, one slider width apart
        QList<double> xs;
        for (PageComponent *c : s->arrayImagenes()) {
            xs << c->x();
            QCOMPARE(c->boundingRect(), QRectF(0, 0, 300, 200));
            QCOMPARE(c->parentItem(), s->listaScroller()->content());
        }
        QCOMPARE(xs, (QList<double>{0, 300, 600, 900}));
        // Index 1 is the movie, whose orden 1.5 puts it between the images 1 and 2.
        QVERIFY(qobject_cast<SwfContainer *>(s->arrayImagenes()[1]));
        QCOMPARE(s->horizontalScrollEnabled(), QStringLiteral("on"));
        QVERIFY(!s->grupoFade());
    } else {
        // on top of each other: the first shown, the others hidden under it
        QCOMPARE(opacities(s), (QList<double>{1, 0, 0}));
        QVERIFY(!s->listaScroller());
        QCOMPARE(s->horizontalScrollEnabled(), QStringLiteral("off"));
        for (PageComponent *c : s->arrayImagenes())
            QCOMPARE(c->parentItem(), s->grupoFade());
    }
    delete s;
    delete item;
}

void TestSlider::startShowsTheRestAndRunsOnce()
{
    PageFixture fixture;
    PageArea area;
    Resource *item = sliderItem(QStringLiteral("1"), QStringLiteral("LAYOUT"), {1, 2, 3});
    SliderContainer *s = addSlider(item, &area.layer);
    // a layout slider waits for its page to be shown
    QVERIFY(waitPastPostedEvents());
    QCOMPARE(s->cantidadItems(), 1);
    QVERIFY(s->loader());
    QCOMPARE(s->horizontalScrollEnabled(), QStringLiteral("off"));
    // Swiping stays locked until the start, as there is no second slide to reach yet.
    QVERIFY(!s->listaScroller()->horizontalScrollEnabled());

    s->startSlider();
    QCOMPARE(s->state(), SliderContainer::STATE_RUNNING);
    QCOMPARE(s->cantidadItems(), 3);
    // the loading cover goes after the row has been laid out
    QTRY_VERIFY(!s->loader());
    // A copy of the slide pointers. If the second start built the slides again, the comparison
    // below would find other addresses.
    const QList<PageComponent *> before = s->arrayImagenes();
    s->listaScroller()->setHorizontalScrollPosition(300);
    QCOMPARE(s->imagenActual(), 1);
    // a second start changes nothing
    s->startSlider();
    QCOMPARE(s->arrayImagenes(), before);
    QCOMPARE(s->imagenActual(), 1);
    QCOMPARE(s->dots().size(), 3);
    // the dots row: 40 high at the bottom, 6 x 6 dots 9 apart, centred
    QCOMPARE(s->dotsRow()->pos(), QPointF(0, 160));
    QCOMPARE(s->dotsRow()->boundingRect(), QRectF(0, 0, 300, 40));
    // Three dots and two gaps take 18 + 18 = 36, so the first dot starts at 150 - 18 = 132. Its
    // top is (40 - 6) / 2 = 17.
    QCOMPARE(s->dots()[0]->rect(), QRectF(150 - (3 * 6 + 2 * 9) / 2, 17, 6, 6));
    // The first dot ends at 138 and the second begins at 147.
    QCOMPARE(s->dots()[1]->rect().left() - s->dots()[0]->rect().right(), 9.0);
    delete s;
    delete item;
}

void TestSlider::popupSliderStartsItselfWithItsDotsAtThePopupBottom()
{
    PageFixture fixture; // catalog 1024 x 768 in a page of 512 x 384
    PageArea area;
    Resource *item = sliderItem(QStringLiteral("1"), QStringLiteral("POPUP"), {1, 2});
    // Given in catalog units. The page is half the catalog's size, so 800 x 600 becomes 400 x 300,
    // the size of the slider below.
    item->setPopUpW(800);
    item->setPopUpH(600);
    SliderContainer *s = addSlider(item, &area.layer, 400, 300);
    // startSlider() is not called in this test: a popup slider has started itself by the time it
    // has joined the layer.
    QCOMPARE(s->state(), SliderContainer::STATE_RUNNING);
    QCOMPARE(s->cantidadItems(), 2);
    // The popup's bottom at 300 less the row's 40.
    QCOMPARE(s->dotsRow()->pos().y(), 260.0);
    QCOMPARE(s->dotsRow()->boundingRect().height(), 40.0);
    for (PageComponent *c : s->arrayImagenes())
        QCOMPARE(c->boundingRect(), QRectF(0, 0, 400, 300));
    delete s;
    delete item;
}

// Sorted, the children are p, c1, t, c3 and c5, but the slides are only c1, c3 and c5. Slide 1 is
// c3 while child 1 is c1, so the slider must look up its own list and not the item's.
void TestSlider::reportsTheResourceOfTheSlideInView()
{
    PageFixture fixture;
    PageArea area;
    // a popup child and a text among the children: the slide in view is
    // not the child at the same index of the item's list
    Resource *item = sliderItem(QStringLiteral("1"), QStringLiteral("LAYOUT"), {1, 3, 5});
    addChild(item, PageFixture::resource(QStringLiteral("p"), QStringLiteral("IMAGE"), QStringLiteral("POPUP"), 0));
    addChild(item, PageFixture::resource(QStringLiteral("t"), QStringLiteral("TEXT"), QStringLiteral("LAYOUT"), 2));
    SliderContainer *s = addSlider(item, &area.layer);
    s->startSlider();
    s->listaScroller()->setHorizontalScrollPosition(300);
    QCOMPARE(s->imagenActual(), 1);
    QCOMPARE(s->currentSlideResource()->idContent(), QStringLiteral("c3"));
    QCOMPARE(item->resourcesArr()[1]->idContent(), QStringLiteral("c1"));
    delete s;
    delete item;
}

void TestSlider::dragTurnsOneSlidePerStepChange()
{
    PageFixture fixture;
    PageArea area;
    Resource *item = sliderItem(QStringLiteral("2"), QStringLiteral("LAYOUT"), {1, 2, 3, 4, 5});
    SliderContainer *s = addSlider(item, &area.layer, 400, 300);
    // With this position the slider covers 100 to 500 across and 100 to 400 down; the points used
    // below are chosen against that.
    s->setPos(100, 100);
    area.show();
    EventLog log(&area.view);
    // The drag handling is made by the start, so an earlier drag cannot turn anything.
    QVERIFY(!s->swiper());
    s->startSlider();
    QVERIFY(s->swiper());

    // a first drag that only stores the step 0
    QTest::mousePress(area.view.viewport(), Qt::LeftButton, {}, area.at(300, 250));
    // The move is purely vertical, so dx is 0 and no slide turns.
    QTest::mouseMove(area.view.viewport(), area.at(300, 260));
    QTest::mouseRelease(area.view.viewport(), Qt::LeftButton, {}, area.at(300, 260));
    QCOMPARE(s->imagenActual(), 0);
    // The item events come before their slider counterparts, both on press and on release.
    QCOMPARE(log.types, (QStringList{"ITEM_MOUSE_DOWN", "SLIDER__TOUCH_BEGIN", "ITEM_MOUSE_UP", "SLIDER__TOUCH_END"}));
    for (QObject *t : log.targets)
        QCOMPARE(t, s);

    // 120 pixels to the right in moves of 5: turns at 25 and 75
    log.types.clear();
    QTest::mousePress(area.view.viewport(), Qt::LeftButton, {}, area.at(200, 250));
    // A slide turns when the step changes, not on every move: the step is -1 from 25 on and -2
    // from 75 on, and -3 would need 125. Two changes take the slider from slide 0 to slide 2.
    // Small moves are needed to pass through each step.
    for (int dx = 5; dx <= 120; dx += 5)
        QTest::mouseMove(area.view.viewport(), area.at(200 + dx, 250));
    QCOMPARE(s->imagenActual(), 2);
    // The slide shown just before, which the turn faded out.
    QCOMPARE(s->imagenAnterior(), 1);
    QCOMPARE(opacities(s), (QList<double>{0, 0, 1, 0, 0}));
    // let go outside the slider: the drag ends all the same
    QTest::mouseMove(area.view.viewport(), area.at(900, 700));
    QTest::mouseRelease(area.view.viewport(), Qt::LeftButton, {}, area.at(900, 700));
    // The slider must keep hold of the mouse after it has left its area; otherwise the drag would
    // never end and no closing event would come.
    QCOMPARE(log.types.count(Constants::SLIDER__TOUCH_END), 1);
    QCOMPARE(log.types.constLast(), Constants::SLIDER__TOUCH_END);
    delete s;
    delete item;
}

// A move of -30 gives step 1, since -30 / 50 + 0.5 is just below 0. That goes one slide back, and
// from slide 0 back means the last, index 3 of four.
void TestSlider::dragLeftFromTheFirstReachesTheLast()
{
    PageFixture fixture;
    PageArea area;
    Resource *item = sliderItem(QStringLiteral("2"), QStringLiteral("LAYOUT"), {1, 2, 3, 4});
    SliderContainer *s = addSlider(item, &area.layer, 400, 300);
    area.show();
    s->startSlider();
    QTest::mousePress(area.view.viewport(), Qt::LeftButton, {}, area.at(200, 150));
    QTest::mouseMove(area.view.viewport(), area.at(170, 150));
    QCOMPARE(s->imagenActual(), 3);
    QCOMPARE(s->imagenAnterior(), 0);
    QCOMPARE(s->currentSlideResource()->idContent(), QStringLiteral("c4"));
    QCOMPARE(opacities(s), (QList<double>{0, 0, 0, 1}));
    QTest::mouseRelease(area.view.viewport(), Qt::LeftButton, {}, area.at(170, 150));
    delete s;
    delete item;
}

// The touch pair is sent only where a finger can turn slides: kinds 1 and 2 once started. Before
// the start, and for autoplay, a tap yields just the item's press and release.
void TestSlider::pressesAreRelayedFromTheSlider_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QStringList>("events");
    const QStringList tap{"ITEM_MOUSE_DOWN", "ITEM_MOUSE_UP"};
    QTest::newRow("swipe, not started") << "1" << false << tap;
    QTest::newRow("swipe") << "1" << true
                           << QStringList{"ITEM_MOUSE_DOWN", "SLIDER__TOUCH_BEGIN", "ITEM_MOUSE_UP",
                                          "SLIDER__TOUCH_END"};
    QTest::newRow("360") << "2" << true
                         << QStringList{"ITEM_MOUSE_DOWN", "SLIDER__TOUCH_BEGIN", "ITEM_MOUSE_UP", "SLIDER__TOUCH_END"};
    QTest::newRow("autoplay") << "3" << true << tap;
}

void TestSlider::pressesAreRelayedFromTheSlider()
{
    QFETCH(QString, kind);
    QFETCH(bool, started);
    QFETCH(QStringList, events);
    PageFixture fixture;
    PageArea area;
    Resource *item = sliderItem(kind, QStringLiteral("LAYOUT"), {1, 2});
    SliderContainer *s = addSlider(item, &area.layer);
    // Now 200 to 500 across and 100 to 300 down, so (300, 200) hits the slider and (100, 200)
    // misses it on the left.
    s->setPos(200, 100);
    if (started)
        s->startSlider();
    area.show();
    EventLog log(&area.view);
    QTest::mouseClick(area.view.viewport(), Qt::LeftButton, {}, area.at(300, 200));
    QCOMPARE(log.types, events);
    // The events arrive at the view but still name the slider as their target.
    for (QObject *t : log.targets)
        QCOMPARE(t, s);
    // a press beside the slider is none of its business
    log.types.clear();
    QTest::mouseClick(area.view.viewport(), Qt::LeftButton, {}, area.at(100, 200));
    QVERIFY(log.types.isEmpty());
    delete s;
    delete item;
}

void TestSlider::autoplayCrossFadesInTurn()
{
    PageFixture fixture;
    PageArea area;
    Resource *item = sliderItem(QStringLiteral("3"), QStringLiteral("LAYOUT"), {1, 2, 3});
    SliderContainer *s = addSlider(item, &area.layer);
    // The normal period is checked before it is shortened for the test.
    QCOMPARE(s->autoplayTimer().interval(), 5000);
    s->autoplayTimer().setInterval(40);
    // Shorter than the 40 ms period, so each fade can finish before the next tick.
    s->fadeDuration = 10;
    QList<int> shown;
    qint64 firstTickAt = -1;
    QElapsedTimer clock;
    clock.start();
    s->startSlider();
    shown << s->imagenActual();
    QVERIFY(s->autoplayTimer().isActive());
    // after the slider's own handler; the run stops at the third tick
    connect(&s->autoplayTimer(), &QTimer::timeout, s, [&] {
        if (firstTickAt < 0)
            firstTickAt = clock.elapsed();
        shown << s->imagenActual();
        if (shown.size() == 4)
            s->autoplayTimer().stop();
    });
    QTRY_COMPARE(shown.size(), 4);
    QCOMPARE(shown, (QList<int>{0, 1, 2, 0}));
    // the first tick comes a full period after the start (a coarse timer may be 5 % early)
    QVERIFY2(firstTickAt >= 38, qPrintable(QString::number(firstTickAt)));
    // The last fade may still be running when the third tick is logged, so the final opacities are
    // waited for.
    QTRY_COMPARE(opacities(s), (QList<double>{1, 0, 0}));

    // one slide: a tick changes nothing
    Resource *single = sliderItem(QStringLiteral("3"), QStringLiteral("LAYOUT"), {1});
    SliderContainer *one = addSlider(single, &area.layer);
    one->autoplayTimer().setInterval(5);
    one->startSlider();
    QVERIFY(waitPastInterval(5)); // two ticks
    QCOMPARE(one->imagenActual(), 0);
    QCOMPARE(opacities(one), QList<double>{1});
    delete one;
    delete single;
    delete s;
    delete item;
}

// Taking the slider out of its parent is the signal to release its resources. The slider object
// itself survives and is deleted at the end of the test.
void TestSlider::removalUnloadsMoviesAndStopsTheTimer()
{
    PageFixture fixture;
    PageArea area;
    Resource *swipe = sliderItem(QStringLiteral("1"), QStringLiteral("LAYOUT"), {1});
    Resource *movie = PageFixture::resource(QStringLiteral("m"), QStringLiteral("SWF"), QStringLiteral("LAYOUT"), 2);
    movie->setPathContent(QStringLiteral("file:///nowhere/m.swf"));
    addChild(swipe, movie);
    SliderContainer *s = addSlider(swipe, &area.layer);
    s->startSlider();
    auto *swf = qobject_cast<SwfContainer *>(s->arrayImagenes().value(1));
    QVERIFY(swf && swf->swfLoader());
    // A guarded pointer, because the removal might delete the container; the check below demands
    // that it still exists but has let go of its loader.
    QPointer<SwfContainer> weakSwf = swf;
    s->setParentItem(nullptr);
    QVERIFY(weakSwf && !weakSwf->swfLoader());
    QCOMPARE(s->cantidadItems(), 0);

    Resource *timed = sliderItem(QStringLiteral("3"), QStringLiteral("LAYOUT"), {1, 2});
    SliderContainer *t = addSlider(timed, &area.layer);
    t->autoplayTimer().setInterval(5);
    t->startSlider();
    // No events are processed between the start and this call, so no tick can have happened and
    // index 0 below is the starting value.
    t->setParentItem(nullptr);
    QVERIFY(!t->autoplayTimer().isActive());
    QVERIFY(waitPastInterval(5)); // the moment of two ticks
    QCOMPARE(t->imagenActual(), 0);
    delete s;
    delete t;
    delete swipe;
    delete timed;
}

// Views, mouse events and painting need the full widget application.
QTEST_MAIN(TestSlider)
#include "tst_slider.moc"
