// The catalog view: the page area, the pager and its page window, the
// current-page rule, jumps, the index bar, the back paths and the
// statistics of the open catalog.
#include "com/Catalog.h"
#include "com/CatalogFrame.h"
#include "com/Constants.h"
#include "com/DesktopUtils.h"
#include "com/Page.h"
#include "com/PageRendererGroup.h"
#include "com/Public.h"
#include "com/Resource.h"
#include "com/config/Configuracion.h"
#include "com/core/BubblingEvent.h"
#include "com/initializer/ITheme.h"
#include "com/renderer/ImageIndexItemRenderer.h"
#include "com/statistics/StatisticsHelper.h"
#include "com/util/RowText.h"
#include "components/BuildingCatalogPopUp.h"
#include "components/ComponentFactory.h"
#include "components/GoToButton.h"
#include "components/GraphicsBitmap.h"
#include "components/IconTapArea.h"
#include "platform/DeviceFacts.h"
#include "platform/Folders.h"
#include "platform/NativeExtensions.h"
#include "platform/Stage.h"
#include "platform/widgets/StageDesktop.h"
#include "support/PointerInput.h"
#include "support/RowFixtures.h"
#include "support/SampleCatalogView.h"
#include "support/Screenshots.h"
#include "support/StatisticsSupport.h"
#include "support/TestSupport.h"
#include "support/ThemeFake.h"
#include "support/Waits.h"
#include "views/CatalogContentView.h"
#include "views/ViewNavigator.h"

#include "components/ImageCoverGroup.h"
#include "components/MultimediaGroup.h"
#include "support/PlayerState.h"
#include "support/fakes/PlatformFakes.h"

#include <QDir>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <cmath>

using namespace RowFixtures;

namespace {
// Shared by the test catalog and its rows. Extra resource rows given to open have to carry the
// same id as the pages.
const QString SCHEDULER = QStringLiteral("7301");

// The view below the catalog view.
class HomeStandIn : public NavigatorView {
public:
    // Gives the back paths somewhere to return to, and also stands in for the document view in the
    // full-screen test.
    HomeStandIn() { setObjectName(QStringLiteral("home")); }
};

// Builds and teardowns of every slot, in order: "+n" built, "-n" torn down.
class WindowLog {
public:
    // Listens to the slots that exist at this moment. A log made before the view has its slots, or
    // kept across a replacement of them, would record nothing from the new ones.
    explicit WindowLog(CatalogContentView *view)
    {
        for (PageRendererGroup *slot : view->arrayElementos()) {
            // Copied into the handlers, so they need not read the slot while it is being torn
            // down.
            const int n = int(slot->numeroPagina);
            EventListeners::listen(slot, PageRendererGroup::GRUPO_MULTIMEDIA_UPDATE_COMPLETE, &m_context,
                                   [this, n](BubblingEvent &) { events << QStringLiteral("+%1").arg(n); });
            EventListeners::listen(slot, PageRendererGroup::ALL_MULTIMEDIA_REMOVED, &m_context,
                                   [this, n](BubblingEvent &) { events << QStringLiteral("-%1").arg(n); });
        }
    }
    // Empties the log as it reads it, so each check covers only what happened since the one
    // before. An empty string means that no page was built or torn down.
    QString take()
    {
        const QString s = events.join(QLatin1Char(' '));
        events.clear();
        return s;
    }
    QStringList events;

private:
    // Owner of the listeners, so that the log itself need not be a QObject.
    QObject m_context;
};

// Lists the built pages in page order, whatever order they were built in. WindowLog tells the
// order, this tells the result.
QString builtPages(const CatalogContentView *view)
{
    QStringList out;
    for (int n = 1; n <= view->arrayElementos().size(); ++n)
        if (view->isSlotBuilt(n))
            out << QString::number(n);
    return out.join(QLatin1Char(','));
}
} // namespace

class TestCatalogView : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void frameRule_data();
    void frameRule();
    void pageAreaOfTheView_data();
    void pageAreaOfTheView();

    void openingBuildsTheWindowAroundPageOne();
    void swipesMoveTheWindowFromTwoPagesAway();
    void picturesAroundTheWindowAreDecodedAhead();
    void jumpRebuildsInPartOrder();
    void lastPageWindow();
    void jumpToTheShownPageBuildsNothing();
    void teardownCancelsARebuildInFlight();
    void currentPageRule_data();
    void currentPageRule();
    void swipeTurnsOnePage_data();
    void swipeTurnsOnePage();
    void keysAndWheelTurnPages_data();
    void keysAndWheelTurnPages();
    void resizeKeepsThePage_data();
    void resizeKeepsThePage();
    void goToButtonJumpsToItsTarget();
    void tapsWaitForTheSettle();
    void notScrollKeepsJumps();

    void indexBarBand_data();
    void indexBarBand();
    void indexTapJumpsAfterTheFade();
    void indexBarKeys_data();
    void indexBarKeys();
    void hiddenBarTakesNoKeys_data();
    void hiddenBarTakesNoKeys();
    void indexRenderer_data();
    void indexRenderer();

    void statisticsOfOpenAndBack();
    void statisticsOfASwipe();
    void statisticsSwitchOff();
    void backKeyInSingleCatalogMode();
    void secondBackIsIgnored();
    void fullScreenExitOnlyWhileActive();
    void desktopFullScreenExitThroughTheStage();
    void desktopWindowAtOpenAndLeave_data();
    void desktopWindowAtOpenAndLeave();
    void turnCorrections_data();
    void turnCorrections();
    void checkerTickFoldsTheOpenCatalog();
    void screenshotWithIndexBar();
    void fullScreenBandsShowTheBackground_data();
    void fullScreenBandsShowTheBackground();
    void longSampleCatalog();

private:
    // Builds the current catalog in memory, with no download or database. The object belongs to
    // the test class, and a further call replaces it.
    Catalog *makeCatalog(int pages, const QString &orientation = QStringLiteral("H"),
                         const QStringList &extraRows = {});
    // For catalogs whose settings need no change before the view exists. Tests that alter the
    // catalog first call makeCatalog and push the view themselves.
    CatalogContentView *open(int pages, const QStringList &extraRows = {});
    // a user's swipe, one page at a time, that comes to rest on page n
    void swipeTo(CatalogContentView *view, int n);
    // Returns when the pages around the current one have been built and the view is at rest.
    void settle(CatalogContentView *view);

    std::unique_ptr<PlayerState> m_folders;
    std::unique_ptr<Catalog> m_catalog;
    std::unique_ptr<QWidget> m_window;
    ViewNavigator *m_nav = nullptr;
    // Borrowed pointer to the installed fake. Tests that install another stage set it to null,
    // because the fake is no longer the one in use.
    platform::StageFake *m_stage = nullptr;
    platform::NativeExtensionsFake *m_native = nullptr;
    // Milliseconds the fake clock has advanced. It moves only when it is read, so it also tells
    // whether anything was recorded at all.
    qint64 m_clock = 0;
};

// Sets up an Android-like device of 1024 by 768 with fakes for the platform, and a home view at
// the bottom of the stack. Tests for the desktop change DEVICE_OS before they open a catalog.
void TestCatalogView::init()
{
    m_folders = std::make_unique<PlayerState>();
    m_clock = 0;
    // each recording call one second after the one before
    StatisticsHelper::setClock([this] {
        // Advanced before it is returned, so the first reading is 10:00:01. A display time of 3000
        // therefore means that the closing call came three readings after the opening one, however
        // long the test really took.
        m_clock += 1000;
        return QDateTime(QDate(2026, 5, 1), QTime(10, 0)).addMSecs(m_clock);
    });
    auto facts = std::make_unique<platform::DeviceFactsFake>();
    facts->manufacturerValue = QStringLiteral("Android");
    // Read from the fake before the next line moves it away.
    Public::initSystemValues(facts->manufacturer(), facts->deviceDpi(), facts->applicationDpi(), 1024, 768);
    platform::DeviceFacts::install(std::move(facts));
    auto stage = std::make_unique<platform::StageFake>();
    // The raw pointer has to be taken before ownership passes to the installer.
    m_stage = stage.get();
    platform::Stage::install(std::move(stage));
    auto native = std::make_unique<platform::NativeExtensionsFake>();
    m_native = native.get();
    platform::NativeExtensions::install(std::move(native));
    Public::widthDeviceScreen = 1024;
    Public::heightDeviceScreen = 768;
    m_window = std::make_unique<QWidget>();
    m_window->resize(1024, 768);
    m_nav = new ViewNavigator(m_window.get());
    m_nav->setGeometry(0, 0, 1024, 768);
    m_nav->setTransitionDuration(0);
    // Pushed before any catalog, since leaving the catalog needs a view to go back to.
    m_nav->pushView(QStringLiteral("home"), [] { return new HomeStandIn; });
    m_window->show();
}

// The views go before the catalog that they show, and the folders last.
void TestCatalogView::cleanup()
{
    m_window.reset();
    m_catalog.reset();
    m_folders.reset();
}

// Page i gets content id 1000 + i, so page 7 is 1007, which is the id that a go-to button names as
// its target. The frame is 1024 by 768 for either orientation; portrait tests swap the two numbers
// before they create the view.
Catalog *TestCatalogView::makeCatalog(int pages, const QString &orientation, const QStringList &extraRows)
{
    m_catalog = std::make_unique<Catalog>();
    m_catalog->setIdScheduler(SCHEDULER);
    m_catalog->setIdCatalogo(QStringLiteral("301"));
    m_catalog->setNombre(QStringLiteral("Largo"));
    m_catalog->setOrientation(orientation);
    m_catalog->setCatalogWidth(1024);
    m_catalog->setCatalogHeight(768);
    QStringList rows;
    for (int i = 1; i <= pages; ++i)
        rows << pageRow(SCHEDULER, QString::number(1000 + i), QString::number(i));
    // After the page rows, since extra rows refer to pages by their ids.
    rows << extraRows;
    m_catalog->buildStructure(rows);
    // Has to be set before a view is constructed, because the view receives no catalog as an
    // argument.
    Public::catalogCurrent = QPointer<Catalog>(m_catalog.get());
    return m_catalog.get();
}

// Returns a settled view on page 1, or null if the navigator made something else.
CatalogContentView *TestCatalogView::open(int pages, const QStringList &extraRows)
{
    makeCatalog(pages, QStringLiteral("H"), extraRows);
    auto *view = qobject_cast<CatalogContentView *>(
        m_nav->pushView(CatalogContentView::NAME, [] { return new CatalogContentView; }));
    if (view) {
        // Set after the push, so they govern the fades that a test causes later.
        view->fadeDuration = 0;
        view->barFadeDuration = 0;
        settle(view);
    }
    return view;
}

// A timeout returns from this function only. Loops that call it must look at currentTestFailed, or
// they would go on with a view that has not settled.
void TestCatalogView::settle(CatalogContentView *view) { QTRY_VERIFY(!view->isSettling()); }

// Goes page by page because a flick turns one page. From page 1 to page 3 it makes two flicks and
// lets the window follow after each of them.
void TestCatalogView::swipeTo(CatalogContentView *view, int n)
{
    CatalogPager *pager = view->listaScroller();
    PointerInput pointer(pager->viewport());
    const QPoint middle = pager->viewport()->rect().center();
    // The second condition ends the loop when a check inside settle has failed; without it an
    // unmoving pager would keep the test here for good.
    while (view->nroPaginaVisible() != n && !QTest::currentTestFailed()) {
        const int before = view->nroPaginaVisible();
        // a quick flick towards the page
        pointer.drag(middle, middle + QPoint(n > before ? -200 : 200, 0), 50);
        // First the pager comes to rest, then the view settles around the page it landed on. The
        // next flick must not start during either.
        QTRY_VERIFY(!pager->isUserScrolling());
        settle(view);
        QVERIFY2(view->nroPaginaVisible() == before + (n > before ? 1 : -1), "a flick turns one page");
    }
}

// ---------------------------------------------------------------- frame

void TestCatalogView::frameRule_data()
{
    // The page area is the largest rectangle with the catalog's proportions that fits into the
    // area. A frame with a zero side falls back on 4:3 or 3:4 by orientation, and without an
    // orientation the whole area is used.
    QTest::addColumn<QSizeF>("area");
    QTest::addColumn<QString>("orientation");
    QTest::addColumn<QSizeF>("catalogFrame");
    QTest::addColumn<QSizeF>("pageArea");
    // The height limits: 640 * 1024 / 768 gives a width of 853.33, leaving bands at the sides of
    // the 960.
    QTest::newRow("letterbox 1024x768 on 960x640")
        << QSizeF(960, 640) << "H" << QSizeF(1024, 768) << QSizeF(640 * 1024.0 / 768, 640);
    QTest::newRow("equal ratios") << QSizeF(1024, 768) << "H" << QSizeF(1024, 768) << QSizeF(1024, 768);
    // Here the width limits: 640 * 1024 / 768 is now the height, 853.33 of the 960 available.
    QTest::newRow("portrait") << QSizeF(640, 960) << "V" << QSizeF(768, 1024) << QSizeF(640, 640 * 1024.0 / 768);
    // One zero side is enough to make the frame unusable, even though the other is given.
    QTest::newRow("zero frame H") << QSizeF(960, 640) << "H" << QSizeF(0, 768) << QSizeF(640 * 1024.0 / 768, 640);
    QTest::newRow("zero frame V") << QSizeF(640, 960) << "V" << QSizeF(0, 0) << QSizeF(640, 640 * 1024.0 / 768);
    QTest::newRow("zero frame, no orientation") << QSizeF(960, 640) << "" << QSizeF(0, 0) << QSizeF(960, 640);
}

// Checks the page area and the scaling of resources together. If the two used different frames,
// items would drift away from the page picture under them.
void TestCatalogView::frameRule()
{
    QFETCH(QSizeF, area);
    QFETCH(QString, orientation);
    QFETCH(QSizeF, catalogFrame);
    QFETCH(QSizeF, pageArea);
    Catalog c;
    c.setOrientation(orientation);
    c.setCatalogWidth(catalogFrame.width());
    c.setCatalogHeight(catalogFrame.height());
    const QSizeF fitted = CatalogFrame::fit(area, CatalogFrame::of(&c));
    QCOMPARE(fitted.width(), pageArea.width());
    QCOMPARE(fitted.height(), pageArea.height());

    // the resources of such a catalog scale by the same frame
    Public::catalogCurrent = QPointer<Catalog>(&c);
    Public::widthScreenReference = fitted.width();
    Public::heightScreenReference = fitted.height();
    Resource r;
    // For a catalog without a usable frame the page area itself serves, which makes the scale 1.
    const QSizeF frame = CatalogFrame::of(&c).isEmpty() ? fitted : CatalogFrame::of(&c);
    // A position at the frame's right edge and a height as tall as the frame must land on the
    // edges of the page area. In the first row x goes from 1024 to 853.33 and the height from 768
    // to 640.
    r.setX(frame.width());
    r.setH(frame.height());
    QVariantMap scaled;
    Public::calculateDimensions(&r, scaled);
    QCOMPARE(scaled.value("x").toDouble(), fitted.width());
    QCOMPARE(scaled.value("height").toDouble(), fitted.height());
    // The catalog is a local variable and must not stay the current one after the function.
    Public::catalogCurrent = QPointer<Catalog>();
}

// stage is the size known before the view exists, device what the view must make of it. Only the
// portrait catalog on a sideways device changes it, from 960 by 640 to 640 by 960, so that the
// page area is computed for the way the device will be held.
void TestCatalogView::pageAreaOfTheView_data()
{
    QTest::addColumn<QString>("orientation");
    QTest::addColumn<QSizeF>("stage");
    QTest::addColumn<QSizeF>("device");
    QTest::addColumn<QSizeF>("pageArea");
    QTest::addColumn<QString>("lock");
    QTest::newRow("landscape on 960x640") << "H" << QSizeF(960, 640) << QSizeF(960, 640)
                                          << QSizeF(640 * 1024.0 / 768, 640) << platform::Stage::ORIENTATION_LANDSCAPE;
    QTest::newRow("portrait held upright") << "V" << QSizeF(640, 960) << QSizeF(640, 960)
                                           << QSizeF(640, 640 * 1024.0 / 768) << platform::Stage::ORIENTATION_PORTRAIT;
    QTest::newRow("portrait held sideways") << "V" << QSizeF(960, 640) << QSizeF(640, 960)
                                            << QSizeF(640, 640 * 1024.0 / 768) << platform::Stage::ORIENTATION_PORTRAIT;
}

void TestCatalogView::pageAreaOfTheView()
{
    QFETCH(QString, orientation);
    QFETCH(QSizeF, stage);
    QFETCH(QSizeF, device);
    QFETCH(QSizeF, pageArea);
    QFETCH(QString, lock);
    Catalog *c = makeCatalog(3, orientation);
    // makeCatalog leaves a landscape frame, so the portrait rows need the sides swapped before the
    // view is made.
    c->setCatalogWidth(orientation == "H" ? 1024 : 768);
    c->setCatalogHeight(orientation == "H" ? 768 : 1024);
    Public::widthDeviceScreen = stage.width();
    Public::heightDeviceScreen = stage.height();
    // Set to false so that the later check proves that the view turned it on.
    Public::groupClicEnabled = false;
    // Constructed without a navigator. What is checked next is therefore done by the constructor
    // and does not depend on the view being activated.
    CatalogContentView view;
    QCOMPARE(Public::widthDeviceScreen.get(), device.width());
    QCOMPARE(Public::heightDeviceScreen.get(), device.height());
    QCOMPARE(Public::widthScreenReference.get(), pageArea.width());
    QCOMPARE(Public::heightScreenReference.get(), pageArea.height());
    QCOMPARE(m_stage->lock, lock);
    QVERIFY(Public::groupClicEnabled);
    // every slot is one page area, side by side
    QCOMPARE(view.arrayElementos().size(), 3);
    // Slot 2 begins exactly where slot 1 ends; the pager relies on this when it turns a scroll
    // position into a page number.
    QCOMPARE(view.arrayElementos().at(1)->x(), pageArea.width());
    QCOMPARE(view.arrayElementos().at(1)->width(), pageArea.width());
    // the page area is centred in the view
    view.resize(1000, 1000);
    view.show();
    const QRect r = view.scrollerContainer()->geometry();
    // Centres of integer rectangles are rounded, hence the tolerance of one pixel.
    QVERIFY2(qAbs(r.center().x() - 500) <= 1 && qAbs(r.center().y() - 500) <= 1,
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height())));
}

// ---------------------------------------------------------------- page window

void TestCatalogView::openingBuildsTheWindowAroundPageOne()
{
    // The first window is page 1 with the three pages after it. The popup of the launching view
    // has to close early, while these pages are still being built, so the reader does not wait for
    // all of them.
    makeCatalog(10);
    // the launching view's "Building Content", open over the window
    QPointer<BuildingCatalogPopUp> building = new BuildingCatalogPopUp;
    building->open(m_window.get(), true);
    Public::buildingCatalogPopUp = building.data();
    auto *view = qobject_cast<CatalogContentView *>(
        m_nav->pushView(CatalogContentView::NAME, [] { return new CatalogContentView; }));
    QVERIFY(view);
    // The log can start only after the push. Since it later holds all four builds, this also shows
    // that no page is built during the push itself.
    WindowLog log(view);
    // closed once the pager is laid out, before the pages have painted: the
    // pages built are counted when it closes, not when the poll sees it
    qsizetype builtWhenClosed = -1;
    bool settlingWhenClosed = false;
    QObject context;
    // The context object is declared after the variables that the handler writes to, so the
    // connection ends before they do.
    connect(building.data(), &PopUpContainer::closed, &context, [&] {
        builtWhenClosed = log.events.size();
        settlingWhenClosed = view->isSettling();
    });
    QSignalSpy announced(view, &CatalogContentView::pageAnnounced);
    QTRY_VERIFY(!Public::buildingCatalogPopUp);
    // Either outcome is fine: the popup may already be deleted, or be closed and still waiting for
    // its deletion.
    QVERIFY(!building || !building->isOpen());
    // The starting value of -1 would mean that the closed signal never came; 4 would mean that the
    // popup waited for the whole window.
    QVERIFY2(builtWhenClosed >= 0 && builtWhenClosed < 4, qPrintable(QString::number(builtWhenClosed)));
    QVERIFY(settlingWhenClosed);
    QCOMPARE(view->nroPaginaActual(), 1);
    // The announcement may have arrived during the wait above. Waiting for another one without
    // asking would then time out.
    QVERIFY(!announced.isEmpty() || announced.wait());
    QCOMPARE(log.take(), QStringLiteral("+1 +2 +3 +4"));
    QCOMPARE(builtPages(view), QStringLiteral("1,2,3,4"));
    QCOMPARE(view->nroPaginaVisible(), 1);
    QCOMPARE(view->nroPaginaCentralCache(), 1);
    QCOMPARE(m_catalog->pageCurrent(), m_catalog->pagesArr().at(0));
    QVERIFY(!view->isSettling());
    // the navigator's view name finds the same view
    QCOMPARE(m_nav->activeViewName(), CatalogContentView::NAME);
    QVERIFY(view->isActive());
}

// The window is rebuilt only when the page in view is two or more away from the page it was last
// built around. Page 2 is one away from 1, so nothing happens. Page 3 is two away, so the window
// becomes 3 minus and plus three, cut off at page 1: pages 1 to 6, of which only 5 and 6 are
// missing.
void TestCatalogView::swipesMoveTheWindowFromTwoPagesAway()
{
    CatalogContentView *view = open(10);
    WindowLog log(view);
    swipeTo(view, 2);
    QCOMPARE(log.take(), QString());
    QCOMPARE(view->nroPaginaVisible(), 2);
    // Still 1, although page 2 is in view: the cache centre moves with a rebuild, not with each
    // turn.
    QCOMPARE(view->nroPaginaCentralCache(), 1);
    QCOMPARE(m_catalog->pageCurrent(), m_catalog->pagesArr().at(1));
    swipeTo(view, 3);
    QCOMPARE(log.take(), QStringLiteral("+5 +6"));
    QCOMPARE(builtPages(view), QStringLiteral("1,2,3,4,5,6"));
    QCOMPARE(view->nroPaginaCentralCache(), 3);
}

// The pictures of the built pages are held near the page in view only: the
// page and its neighbours, decoded ahead of the turn (page 3 shows the
// picture read while page 2 was in view, though its file has gone since).
// The others are let go and come back when the view comes near. A page whose
// picture does not decode shows its empty state, and the window is built and
// announced all the same.
void TestCatalogView::picturesAroundTheWindowAreDecodedAhead()
{
    makeCatalog(10, QStringLiteral("H"));
    // The folder in which the page rows look for their pictures, as p1001.jpg for page 1 and so
    // on.
    const QString uploads = RowText::productFolder() + QStringLiteral("/uploads");
    QVERIFY(QDir().mkpath(uploads));
    for (int n = 1; n <= 10; ++n) {
        const QString file = uploads + QStringLiteral("/p%1.jpg").arg(1000 + n);
        // Page 4 gets a file that exists but is no image. It lies within the first window, so the
        // test sees that such a page does not hold up the others.
        if (n == 4) {
            QFile broken(file);
            QVERIFY(broken.open(QIODevice::WriteOnly) && broken.write("not a picture") > 0);
            continue;
        }
        QImage picture(256, 192, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(n * 30, 200, 200));
        QVERIFY(picture.save(file, "JPEG"));
    }
    auto *view = qobject_cast<CatalogContentView *>(
        m_nav->pushView(CatalogContentView::NAME, [] { return new CatalogContentView; }));
    QVERIFY(view);
    view->fadeDuration = 0;
    settle(view);
    // Whether the slot holds a decoded picture at this moment, which is a different matter from
    // being built. The slot must exist.
    const auto shown = [view](int n) { return view->slotAt(n)->cover()->picture()->hasPicture(); };
    QCOMPARE(builtPages(view), QStringLiteral("1,2,3,4"));
    QVERIFY(shown(1));
    // A neighbour's picture is decoded in the background, so it may arrive after the window has
    // settled; the page in view must have its picture at once.
    QTRY_VERIFY(shown(2));
    QVERIFY(!shown(3)); // built, its picture not held yet

    swipeTo(view, 2);
    QTRY_VERIFY(shown(3));
    // No decoding may still be reading when the file is deleted on the next line, or the result
    // would depend on timing.
    QCOMPARE(GraphicsBitmap::decodesUnderWay(), 0);
    QVERIFY(QFile::remove(uploads + QStringLiteral("/p1003.jpg")));
    swipeTo(view, 3);
    QCOMPARE(builtPages(view), QStringLiteral("1,2,3,4,5,6"));
    // No waiting here on purpose: the file is gone, so the picture can only be the one decoded
    // ahead.
    QVERIFY(shown(3));
    // A picture that is missing proves something only after the running decodes have ended.
    QTRY_COMPARE(GraphicsBitmap::decodesUnderWay(), 0);
    QVERIFY(!shown(4)); // not a picture
    QVERIFY(!shown(1)); // let go
    QCOMPARE(view->nroPaginaVisible(), 3);

    // Page 1 is a neighbour again, so its picture is read once more from its file, which is still
    // there. Page 4 is two pages away and would not decode in any case.
    swipeTo(view, 2);
    QTRY_VERIFY(shown(1));
    QVERIFY(!shown(4));
}

// A far jump replaces the whole window, and the order matters to the reader: the page asked for
// comes first, then the old pages are released, then the neighbours are built.
void TestCatalogView::jumpRebuildsInPartOrder()
{
    CatalogContentView *view = open(20);
    WindowLog log(view);
    view->jumpToIndex(14);
    // Current as soon as the jump is made, before the window has settled. nroPaginaVisible is
    // checked only after that.
    QCOMPARE(view->nroPaginaActual(), 15);
    settle(view);
    // Index 14 is page 15, so the new window is 12 to 18. Page 15 is built first, pages 1 to 4 of
    // the old window go next, and the remaining six follow in ascending order.
    QCOMPARE(log.take(), QStringLiteral("+15 -1 -2 -3 -4 +12 +13 +14 +16 +17 +18"));
    QCOMPARE(builtPages(view), QStringLiteral("12,13,14,15,16,17,18"));
    QCOMPARE(view->nroPaginaVisible(), 15);
}

// Page 5 minus and plus three would be 2 to 8; the window is cut off at the last page and not
// shifted to stay the same size. Page 1 falls outside and is torn down.
void TestCatalogView::lastPageWindow()
{
    CatalogContentView *view = open(5);
    view->jumpToIndex(4);
    settle(view);
    QCOMPARE(builtPages(view), QStringLiteral("2,3,4,5"));
    QCOMPARE(view->nroPaginaActual(), 5);
}

// A jump to the page in view still settles and announces the page once, but it must neither
// rebuild the window nor end the running display times.
void TestCatalogView::jumpToTheShownPageBuildsNothing()
{
    // Before the view opens, because the opening itself starts the recording.
    Configuracion::setSendStatistics(QStringLiteral("1"));
    CatalogContentView *view = open(10);
    WindowLog log(view);
    QSignalSpy announced(view, &CatalogContentView::pageAnnounced);
    view->jumpToIndex(0);
    QVERIFY(view->isSettling());
    settle(view);
    QCOMPARE(log.take(), QString());
    QCOMPARE(announced.size(), 1);
    // an absent or out-of-range slot counts as not built
    QVERIFY(!view->isSlotBuilt(0));
    QVERIFY(!view->isSlotBuilt(11));
    QVERIFY(!view->slotAt(-3));
    // nor is anything recorded: the catalog and page 1 stay open throughout
    view->closeAndOpenStatistics();
    // value(0) yields an empty name if no file was stored, so the row count below fails and no
    // index is out of range.
    const QList<StatisticsRow> rows = statisticsRowsInFile(storedStatisticsFile(storedStatisticsFiles().value(0)));
    QCOMPARE(rows.size(), 2);
    // The catalog opened at second 1 and page 1 at second 2; page 1 closed at 3 and the catalog at
    // 4. That gives 3000 and 1000. Anything recorded by the jump would have moved the clock on and
    // made the times longer.
    for (const StatisticsRow &row : rows)
        QCOMPARE(rowAttribute(row, "DISPLAY_TIME"), rowAttribute(row, "TYPE") == "CATALOGTIME" ? "3000" : "1000");
}

// The window is built in steps through the event loop, so a newer jump or a teardown can arrive
// between two steps. The rest of the older rebuild must then be dropped.
void TestCatalogView::teardownCancelsARebuildInFlight()
{
    CatalogContentView *view = open(20);
    WindowLog log(view);
    QSignalSpy announced(view, &CatalogContentView::pageAnnounced);
    view->jumpToIndex(9);
    // a second jump while the first still builds: the newer one wins
    QTRY_VERIFY(log.events.contains("+10"));
    view->jumpToIndex(15);
    settle(view);
    // The window of page 16 alone, 13 to 19. Any page of 7 to 12 would be a leftover of the first
    // jump to page 10.
    QCOMPARE(builtPages(view), QStringLiteral("13,14,15,16,17,18,19"));
    QCOMPARE(view->nroPaginaVisible(), 16);

    // a teardown in the middle of a rebuild drops the rest of it
    log.take();
    view->jumpToIndex(2);
    QTRY_VERIFY(log.events.contains("+3"));
    // Taken after the target page is built but before the window is complete, when the
    // announcement of this jump is still outstanding.
    const int announcedBefore = int(announced.size());
    // Called on its own, without leaving the view, so that the test can look at what is left.
    view->stopAndCloseCurrentCatalog(false);
    QVERIFY(view->arrayElementos().isEmpty());
    // Gives queued build steps the chance to run. Without it the unchanged count would prove
    // nothing.
    QVERIFY(waitPastPostedEvents());
    QCOMPARE(announced.size(), announcedBefore);
    // Closing empties the catalog as well; a leftover build step would have no pages to work with.
    QVERIFY(m_catalog->pagesArr().isEmpty());
    QVERIFY(m_catalog->pagesMap().isEmpty());
    QCOMPARE(view->horizontalScrollingEnabled(), CatalogContentView::HORIZONTAL_OFF);
}

// The current page is the whole number of page widths scrolled, plus one, and at least 1. With a
// width of 1024, position 1023 is page 1, 1024 is page 2, 2047.5 is still page 2 and 3072 is page
// 4. A pull past the start, at -30, stays on page 1.
void TestCatalogView::currentPageRule_data()
{
    QTest::addColumn<double>("position");
    QTest::addColumn<int>("page");
    QTest::newRow("1023") << 1023.0 << 1;
    QTest::newRow("1024") << 1024.0 << 2;
    QTest::newRow("-30") << -30.0 << 1;
    QTest::newRow("2047.5") << 2047.5 << 2;
    QTest::newRow("3072") << 3072.0 << 4;
}

void TestCatalogView::currentPageRule()
{
    QFETCH(double, position);
    QFETCH(int, page);
    CatalogContentView *view = open(6);
    // The positions in the table count on this width.
    QCOMPARE(view->listaScroller()->pageWidth(), 1024.0);
    view->listaScroller()->setScrollPosition(position);
    QCOMPARE(view->nroPaginaActual(), page);
    // The list in the index bar follows the position too. Its rows start at 0, hence the
    // difference of one.
    QCOMPARE(view->listIndex()->currentIndex().row(), page - 1);
}

// Two things decide a swipe: its speed at the release, and failing that the distance. A slow
// release turns the page from half a width, 512 pixels, onwards.
void TestCatalogView::swipeTurnsOnePage_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("ms");
    QTest::addColumn<int>("still");
    QTest::addColumn<int>("to");
    // a drag of dx pixels over ms milliseconds, then held still for still
    // milliseconds before the release; the catalog has five pages
    QTest::newRow("quick flick forward") << 2 << -150 << 40 << 0 << 3;
    QTest::newRow("quick flick back") << 2 << 150 << 40 << 0 << 1;
    // 900 pixels at this speed could carry further than one page; the limit is the neighbour.
    QTest::newRow("a far, fast flick turns one page") << 2 << -900 << 60 << 0 << 3;
    // Held still before the release, so the speed is gone, and 300 is less than 512: back to page
    // 2.
    QTest::newRow("short drag let go still springs back") << 2 << -300 << 150 << 150 << 2;
    // Also without speed, but 600 is more than half a page.
    QTest::newRow("past half a page let go still") << 2 << -600 << 200 << 150 << 3;
    // The flick is as fast as the others, but there is no page to go to, so the pager returns to
    // where it was.
    QTest::newRow("past the last page") << 5 << -300 << 40 << 0 << 5;
    QTest::newRow("before the first page") << 1 << 300 << 40 << 0 << 1;
}

// Drives the pager with real pointer events and checks the whole course: one start, one rest, the
// right page, and no more than one page width travelled on the way.
void TestCatalogView::swipeTurnsOnePage()
{
    QFETCH(int, from);
    QFETCH(int, dx);
    QFETCH(int, ms);
    QFETCH(int, still);
    QFETCH(int, to);
    CatalogContentView *view = open(5);
    if (from != 1) {
        view->jumpToIndex(from - 1);
        settle(view);
    }
    CatalogPager *pager = view->listaScroller();
    // Created after the jump to the starting page, so only the swipe is counted.
    QSignalSpy started(pager, &CatalogPager::userScrollStarted);
    QSignalSpy rested(pager, &CatalogPager::cameToRest);
    // Records the greatest distance from the starting page during the movement. The final position
    // alone would not show an overshoot into the page beyond the neighbour.
    double farthest = 0;
    const double origin = pager->scrollPosition();
    connect(pager, &CatalogPager::positionChanged, pager,
            [&](double p) { farthest = std::max(farthest, std::abs(p - origin)); });
    PointerInput pointer(pager->viewport());
    const QPoint middle = pager->viewport()->rect().center();
    // The last argument keeps the pointer pressed, so the test can look at the drag and hold it
    // still before the release.
    pointer.drag(middle, middle + QPoint(dx, 0), ms, false);
    QVERIFY(pager->isDragging());
    if (still)
        QTest::qWait(still);
    // The pause is passed on as the time since the last move, at least 1 ms, so that the pager can
    // tell a flick from a drag that had stopped.
    pointer.release(middle + QPoint(dx, 0), std::max(1, still));
    QTRY_COMPARE(rested.size(), 1);
    settle(view);
    QCOMPARE(started.size(), 1);
    QCOMPARE(view->nroPaginaVisible(), to);
    // Exactly on a page boundary: page 3 lies at 2048.
    QCOMPARE(pager->scrollPosition(), (to - 1) * 1024.0);
    // the row never showed more than the neighbours of the page it left
    QVERIFY2(farthest <= 1024, qPrintable(QString::number(farthest)));
}

// Wheel steps add up until they make a full notch of 120. One step of -60 turns nothing, two of
// them turn one page. The last two rows make sure that a catalog without swiping does not turn by
// keys or wheel either.
void TestCatalogView::keysAndWheelTurnPages_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("notScroll");
    QTest::addColumn<int>("to");
    // a catalog of five pages; the wheel's steps are eighths of a degree, 120 a notch
    QTest::newRow("right arrow") << 2 << "Right" << false << 3;
    QTest::newRow("left arrow") << 2 << "Left" << false << 1;
    QTest::newRow("page down") << 2 << "PageDown" << false << 3;
    QTest::newRow("page up") << 2 << "PageUp" << false << 1;
    QTest::newRow("home") << 4 << "Home" << false << 1;
    QTest::newRow("end") << 2 << "End" << false << 5;
    QTest::newRow("right arrow on the last page") << 5 << "Right" << false << 5;
    QTest::newRow("wheel towards the user") << 2 << "wheel -120" << false << 3;
    QTest::newRow("wheel away from the user") << 2 << "wheel 120" << false << 1;
    QTest::newRow("half a notch") << 2 << "wheel -60" << false << 2;
    QTest::newRow("two half notches") << 2 << "wheel -60,wheel -60" << false << 3;
    QTest::newRow("no swiping: arrow") << 2 << "Right" << true << 2;
    QTest::newRow("no swiping: wheel") << 2 << "wheel -120" << true << 2;
}

void TestCatalogView::keysAndWheelTurnPages()
{
    QFETCH(int, from);
    QFETCH(QString, input);
    QFETCH(bool, notScroll);
    QFETCH(int, to);
    // Set before the view is created, which is why open is not used here.
    makeCatalog(5)->setNotScroll(notScroll);
    auto *view = qobject_cast<CatalogContentView *>(
        m_nav->pushView(CatalogContentView::NAME, [] { return new CatalogContentView; }));
    QVERIFY(view);
    view->fadeDuration = 0;
    settle(view);
    if (from != 1) {
        view->jumpToIndex(from - 1);
        settle(view);
    }
    CatalogPager *pager = view->listaScroller();
    QSignalSpy rested(pager, &CatalogPager::cameToRest);
    QSignalSpy announced(view, &CatalogContentView::pageAnnounced);
    static const QHash<QString, Qt::Key> keys{{"Right", Qt::Key_Right},       {"Left", Qt::Key_Left},
                                              {"PageDown", Qt::Key_PageDown}, {"PageUp", Qt::Key_PageUp},
                                              {"Home", Qt::Key_Home},         {"End", Qt::Key_End}};
    PointerInput pointer(pager->viewport());
    // Keys are sent to the window and not to the pager, so they take the way of a user's key
    // through the focus. Wheel steps go to the point in the middle of the pager.
    for (const QString &step : input.split(QLatin1Char(','))) {
        if (step.startsWith(QLatin1String("wheel ")))
            pointer.wheel(pager->viewport()->rect().center(), QPoint(0, step.mid(6).toInt()));
        else
            QTest::keyClick(m_window->windowHandle(), keys.value(step));
    }
    // Waits for the turn only where one is expected. In the other rows the page equals the goal
    // from the start, so waiting for it would prove nothing.
    if (to != from)
        QTRY_COMPARE(view->nroPaginaVisible(), to);
    QTRY_VERIFY(!pager->isUserScrolling() && !view->isSettling());
    QCOMPARE(view->nroPaginaVisible(), to);
    QCOMPARE(pager->scrollPosition(), (to - 1) * 1024.0);
    // a turn comes to rest once; Home and End jump and settle themselves
    const bool jump = input == QLatin1String("Home") || input == QLatin1String("End");
    // A turn by arrow or wheel scrolls and comes to rest once. Home and End jump without
    // scrolling, so the pager reports no rest, and neither does an input that changes nothing.
    QCOMPARE(rested.size(), to != from && !jump ? 1 : 0);
    // Each change of page is announced once, whichever way it came about.
    QCOMPARE(announced.size(), to != from ? 1 : 0);
}

// Each area keeps 4:3. A window of 800 by 500 is limited by its height and gives 666.67 by 500;
// 700 by 900 is limited by its width and gives 700 by 525; 1400 by 900 gives 1200 by 900.
void TestCatalogView::resizeKeepsThePage_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QSizeF>("pageArea");
    QTest::newRow("smaller, wide") << QSize(800, 500) << QSizeF(500 * 1024.0 / 768, 500);
    QTest::newRow("smaller, tall") << QSize(700, 900) << QSizeF(700, 525);
    QTest::newRow("larger") << QSize(1400, 900) << QSizeF(1200, 900);
}

// On the desktop the page area follows the window, as it follows the screen
// in full screen: the whole page in view, the same page current.
void TestCatalogView::resizeKeepsThePage()
{
    QFETCH(QSize, window);
    QFETCH(QSizeF, pageArea);
    // Following the window is desktop behaviour; init has set up a mobile device.
    Public::DEVICE_OS = Public::OS_DESKTOP.get();
    // Makes the navigator follow the window. The fixed geometry from init would keep the view at
    // its old size.
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_nav);
    CatalogContentView *view = open(6);
    // The view waits a little after a resize before it lays itself out again; the test removes
    // that pause.
    view->resizeDelay = 0;
    // Page 3, because losing the place would lead to page 1 and stay unnoticed there.
    view->jumpToIndex(2);
    settle(view);
    QCOMPARE(view->pageArea(), QSizeF(1024, 768));

    m_window->resize(window);
    QTRY_COMPARE(view->size(), window);
    // Areas such as 666.67 are not whole numbers, so they are compared with a small tolerance.
    QTRY_VERIFY(qAbs(view->pageArea().width() - pageArea.width()) < 0.01
                && qAbs(view->pageArea().height() - pageArea.height()) < 0.01);
    settle(view);
    QCOMPARE(view->nroPaginaActual(), 3);
    QCOMPARE(view->nroPaginaVisible(), 3);
    // Resources are scaled by this reference. If it kept the old width, items would no longer
    // match their page.
    QCOMPARE(Public::widthScreenReference.get(), view->pageArea().width());

    // the pager shows page 3, all of it, inside the window
    CatalogPager *pager = view->listaScroller();
    PageRendererGroup *slot = view->arrayElementos().at(2);
    // The current page has to be built again in the new size, not just moved.
    QVERIFY(slot->estado() == Constants::PAGESTATE_INITIALIZED);
    QCOMPARE(slot->width(), view->pageArea().width());
    // Maps the visible part of the pager into the scene, where it can be compared with the slot's
    // rectangle. One pixel of difference is allowed for rounding.
    const QRectF shown = pager->mapToScene(pager->viewport()->rect()).boundingRect();
    const QRectF page = slot->sceneBoundingRect();
    QVERIFY2(qAbs(shown.left() - page.left()) <= 1 && qAbs(shown.width() - page.width()) <= 1
                 && qAbs(shown.height() - page.height()) <= 1,
             qPrintable(QStringLiteral("shown %1,%2 %3x%4, page %5,%6 %7x%8")
                            .arg(shown.x())
                            .arg(shown.y())
                            .arg(shown.width())
                            .arg(shown.height())
                            .arg(page.x())
                            .arg(page.y())
                            .arg(page.width())
                            .arg(page.height())));
    // The same question in window coordinates: the pager may be smaller than the window but must
    // not reach beyond it.
    const QRect inWindow(pager->mapTo(m_window.get(), QPoint(0, 0)), pager->size());
    QVERIFY(m_window->rect().contains(inWindow));

    // the index bar's gesture waits at the page area's bottom, inside the window
    const double line = view->barSectorLine();
    QVERIFY(line < window.height());
    QWindow *w = m_window->windowHandle();
    // Starts 3 pixels above the window's lower edge and ends a third of the way down from the top.
    // This crosses the line in all three window sizes.
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(window.width() / 2, window.height() - 3));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(window.width() / 2, window.height() / 3));
    QVERIFY(view->barShowing());
    QVERIFY(view->grupoBarra()->geometry().bottom() < inWindow.height());

    // a swipe's settle after the resize turns by whole pages of the new width
    swipeTo(view, 4);
    QCOMPARE(view->nroPaginaActual(), 4);
    // Page 4 begins after three of the new page widths. With the old width of 1024 the pager would
    // stop between two pages.
    QCOMPARE(pager->scrollPosition(), 3 * pager->pageWidth());
    QCOMPARE(pager->pageWidth(), view->pageArea().width());
}

void TestCatalogView::goToButtonJumpsToItsTarget()
{
    // page 1 holds a go-to button to page 7, and one to an id no page has
    const QStringList rows{resourceRow(SCHEDULER, "9001", "1001", "GOTO", {},
                                       "<settings x=\"100\" y=\"100\" width=\"120\" height=\"60\" layer=\"1\"/>",
                                       {{"TEXTO8", "1007"}}),
                           resourceRow(SCHEDULER, "9002", "1001", "GOTO", {},
                                       "<settings x=\"400\" y=\"100\" width=\"120\" height=\"60\" layer=\"1\"/>",
                                       {{"TEXTO8", "4040"}})};
    CatalogContentView *view = open(10, rows);
    // Collects the go-to buttons that are in the scene now, which means those on built pages.
    auto buttons = [&] {
        QList<GoToButton *> out;
        for (QGraphicsItem *item : view->listaScroller()->scene()->items())
            if (auto *b = qobject_cast<GoToButton *>(item->toGraphicsObject()))
                out << b;
        // the button to page 7 first
        std::sort(out.begin(), out.end(),
                  [](GoToButton *a, GoToButton *b) { return a->resource->url_mail() < b->resource->url_mail(); });
        // Scene order is not fixed, so the buttons are sorted by their target ids: 1007 comes
        // before 4040.
        return out;
    };
    QList<GoToButton *> found = buttons();
    QCOMPARE(found.size(), 2);

    // a tap on the missing target does nothing
    BubblingEvent nowhere(GoToButton::GO_TO_PAGE, {}, true);
    // Dispatched straight at the button, as its own tap would do. The event is marked as bubbling
    // and has to reach the view to be answered.
    EventListeners::dispatch(found.at(1), nowhere);
    // Not settling means that no jump was even begun.
    QVERIFY(!view->isSettling());
    QCOMPARE(view->nroPaginaActual(), 1);

    // a real tap on the button
    QGraphicsObject *tapArea = found.at(0)->buttonContainer();
    // From the button's own coordinates to the scene, and on the next line to the viewport, where
    // the click is made.
    const QPointF centre = tapArea->mapToScene(tapArea->boundingRect().center());
    const QPoint at = view->listaScroller()->mapFromScene(centre);
    QTest::mouseClick(view->listaScroller()->viewport(), Qt::LeftButton, {}, at);
    QTRY_COMPARE(view->nroPaginaActual(), 7);
    settle(view);
    QCOMPARE(view->nroPaginaVisible(), 7);
    // Page 7 minus and plus three. Page 4 was already built and stays.
    QCOMPARE(builtPages(view), QStringLiteral("4,5,6,7,8,9,10"));
    QCOMPARE(m_catalog->pageCurrent()->idContent(), QStringLiteral("1007"));
}

// While the window settles, pages are being built and torn down, so taps are held back from them.
// The test makes the same tap during and after that time, and only the second may jump.
void TestCatalogView::tapsWaitForTheSettle()
{
    // page 1 holds a go-to button to page 7
    const QStringList rows{resourceRow(SCHEDULER, "9001", "1001", "GOTO", {},
                                       "<settings x=\"100\" y=\"100\" width=\"120\" height=\"60\" layer=\"1\"/>",
                                       {{"TEXTO8", "1007"}})};
    CatalogContentView *view = open(10, rows);
    GoToButton *button = nullptr;
    for (QGraphicsItem *item : view->listaScroller()->scene()->items())
        if (auto *b = qobject_cast<GoToButton *>(item->toGraphicsObject()))
            button = b;
    QVERIFY(button);
    QGraphicsObject *tapArea = button->buttonContainer();
    // Computed while the view is at rest. The jump below leads to the same page, so the point is
    // still right for both taps.
    const QPoint at = view->listaScroller()->mapFromScene(tapArea->mapToScene(tapArea->boundingRect().center()));
    PointerInput pointer(view->listaScroller()->viewport());

    // a jump to the shown page settles the window again: a tap pressed
    // meanwhile reaches no page, even if it is let go once settled
    view->jumpToIndex(0);
    // The taps that follow mean something only if the view is really settling at this moment.
    QVERIFY(view->isSettling());
    pointer.press(at);
    pointer.release(at);
    settle(view);
    // Looked at after the settling has ended, so a tap that was merely postponed would show up as
    // a jump to page 7.
    QCOMPARE(view->nroPaginaActual(), 1);

    // settled, the same tap reaches the button
    pointer.press(at);
    pointer.release(at);
    QTRY_COMPARE(view->nroPaginaActual(), 7);
}

// The setting stops swiping, not navigation: the index bar and go-to buttons still need to reach
// other pages.
void TestCatalogView::notScrollKeepsJumps()
{
    Catalog *c = makeCatalog(6);
    // Before the view is created, so that it starts with scrolling off.
    c->setNotScroll(true);
    auto *view = qobject_cast<CatalogContentView *>(
        m_nav->pushView(CatalogContentView::NAME, [] { return new CatalogContentView; }));
    settle(view);
    QCOMPARE(view->horizontalScrollingEnabled(), CatalogContentView::HORIZONTAL_OFF);
    // The view's own state and the pager have to agree, since the pager is what handles the
    // pointer.
    QVERIFY(!view->listaScroller()->horizontalScrolling());
    view->jumpToIndex(3);
    settle(view);
    QCOMPARE(view->nroPaginaVisible(), 4);
}

// ---------------------------------------------------------------- index bar

void TestCatalogView::indexBarBand_data()
{
    QTest::addColumn<int>("pressY");
    QTest::addColumn<int>("releaseY");
    QTest::addColumn<bool>("shows");
    // the line is 30 above the page area's bottom edge: 768 - 30
    QTest::newRow("band to above") << 760 << 500 << true;
    QTest::newRow("within the band") << 760 << 750 << false;
    QTest::newRow("above to the band") << 500 << 760 << false;
}

// The bar appears when a press below the line is released above it. Both ends matter: neither a
// movement within the band nor one that comes from above opens it.
void TestCatalogView::indexBarBand()
{
    QFETCH(int, pressY);
    QFETCH(int, releaseY);
    QFETCH(bool, shows);
    CatalogContentView *view = open(6);
    QCOMPARE(view->barSectorLine(), 738.0);
    QWindow *w = m_window->windowHandle();
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(500, pressY));
    // While the press from the band is held, sideways scrolling is off, so a slanted gesture does
    // not drag the page along. The release gives it back whether the bar opened or not.
    if (pressY > 738)
        QCOMPARE(view->horizontalScrollingEnabled(), CatalogContentView::HORIZONTAL_OFF);
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(500, releaseY));
    QCOMPARE(view->horizontalScrollingEnabled(), CatalogContentView::HORIZONTAL_ON);
    QCOMPARE(view->barShowing(), shows);
    if (!shows)
        return;
    // The bar is 250 high and stands on the bottom edge, so its top is at 518.
    QCOMPARE(view->grupoBarra()->y(), 768 - 250);
    // showing already: the gesture does not show it again, a press on the pager hides it
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(500, 760));
    QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(500, 300));
    QVERIFY(view->barShowing());
    // Sent to the pager itself, as a touch on the page would arrive.
    QTest::mousePress(view->listaScroller()->viewport(), Qt::LeftButton, {}, QPoint(500, 100));
    QTest::mouseRelease(view->listaScroller()->viewport(), Qt::LeftButton, {}, QPoint(500, 100));
    QVERIFY(!view->barShowing());
    // Hidden means parked at 1018, wholly below the visible 768.
    QCOMPARE(view->grupoBarra()->y(), 768 + 250);
}

// The jump waits until the bar is gone, so that the building of pages does not run during its
// fade.
void TestCatalogView::indexTapJumpsAfterTheFade()
{
    CatalogContentView *view = open(12);
    // open has set the fade to 0. Here it needs a length, or the state in between could not be
    // seen.
    view->barFadeDuration = 80;
    view->showBarra();
    QTRY_VERIFY(view->barShowing());
    QListView *list = view->listIndex();
    QCOMPARE(list->model()->rowCount(), 12);
    QCOMPARE(list->currentIndex().row(), 0);
    // Row 8 is page 9. Choosing the row is not a tap yet, so the next line emits the click signal
    // as well.
    list->setCurrentIndex(list->model()->index(8, 0));
    emit list->clicked(list->currentIndex());
    // nothing moves until the bar has faded out
    QVERIFY(view->barShowing());
    QCOMPARE(view->nroPaginaActual(), 1);
    // By the time the bar is hidden the jump has been made, so the next check needs no waiting of
    // its own.
    QTRY_VERIFY(!view->barShowing());
    QCOMPARE(view->nroPaginaActual(), 9);
    settle(view);
    QCOMPARE(view->nroPaginaVisible(), 9);
}

// page is the page expected at the end, leaves whether the catalog was left. Arrow keys move only
// the choice in the strip; it takes Return or Enter to jump.
void TestCatalogView::indexBarKeys_data()
{
    QTest::addColumn<bool>("fromTheStrip");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("leaves");
    // fromTheStrip: a tap on the third thumbnail first, then Tab into the list
    QTest::newRow("escape closes the bar") << false << "Escape" << 1 << false;
    QTest::newRow("escape from the strip") << true << "Escape" << 3 << false;
    // From the third thumbnail two steps to the right give the fifth.
    QTest::newRow("arrows and enter in the strip") << true << "Right,Right,Return" << 5 << false;
    QTest::newRow("keypad enter in the strip") << true << "Left,Enter" << 2 << false;
    // The same two steps, but Escape drops the choice and page 3 stays.
    QTest::newRow("arrows then escape") << true << "Right,Right,Escape" << 3 << false;
    // The first Escape is used up by the open bar. Only when the bar is closed does Escape become
    // the back key.
    QTest::newRow("a second escape leaves") << false << "Escape,Escape" << 1 << true;
}

// Sends real keys to a real window, because what is tested is which widget takes them: the strip,
// the bar or finally the window.
void TestCatalogView::indexBarKeys()
{
    QFETCH(bool, fromTheStrip);
    QFETCH(QString, keys);
    QFETCH(int, page);
    QFETCH(bool, leaves);
    // the desktop's window, where an Escape that nothing takes is the back key
    platform::Stage::install(std::make_unique<platform::StageDesktop>(m_window.get()));
    // The fake has been replaced, so its pointer must not be used for the rest of the test.
    m_stage = nullptr;
    CatalogContentView *view = open(12);
    QWindow *w = m_window->windowHandle();
    // the bottom-band gesture, as a user opens the bar
    const auto openBar = [&] {
        // At 760 the press lies below the line at 738, and the release at 500 lies above it.
        QTest::mousePress(w, Qt::LeftButton, {}, QPoint(500, 760));
        QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(500, 500), 20);
        QTRY_VERIFY(view->barShowing());
    };
    openBar();
    QListView *list = view->listIndex();
    if (fromTheStrip) {
        // Row 2 is the third thumbnail. Its place in the list is mapped to the window, so the
        // click goes through the normal delivery of events.
        const QRect thumb = list->visualRect(list->model()->index(2, 0));
        const QPoint at = list->viewport()->mapTo(m_window.get(), thumb.center());
        QTest::mouseClick(w, Qt::LeftButton, {}, at);
        QTRY_VERIFY(!view->barShowing());
        settle(view);
        QCOMPARE(view->nroPaginaVisible(), 3);
        // the keys are the view's again; Tab reaches the list of the bar shown again
        QCOMPARE(QApplication::focusWidget(), view);
        openBar();
        // Few steps are enough to reach the list. The limit keeps the loop from running on if the
        // list never gets the focus.
        for (int i = 0; i < 4 && QApplication::focusWidget() != list; ++i)
            QTest::keyClick(w, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list);
    }
    static const QHash<QString, Qt::Key> named{{"Escape", Qt::Key_Escape},
                                               {"Right", Qt::Key_Right},
                                               {"Left", Qt::Key_Left},
                                               {"Return", Qt::Key_Return},
                                               {"Enter", Qt::Key_Enter}};
    for (const QString &key : keys.split(QLatin1Char(','))) {
        // Qt delivers the Enter of the number pad with the keypad modifier, and the test does the
        // same.
        QTest::keyClick(w, named.value(key), key == QLatin1String("Enter") ? Qt::KeypadModifier : Qt::NoModifier);
        // The next key must find the result of this one, or a second Escape could arrive while the
        // bar is still closing.
        if (key == QLatin1String("Escape"))
            QTRY_VERIFY(!view->barShowing() || view->isLeaving());
    }
    QTRY_VERIFY(!view->barShowing());
    QCOMPARE(view->isLeaving(), leaves);
    // The view is on its way out, so there is no page or bar left to look at.
    if (leaves)
        return;
    settle(view);
    QCOMPARE(view->nroPaginaVisible(), page);
    QCOMPARE(m_nav->activeView(), view);
    // shown again, the list picks the page in view
    openBar();
    // Proves that an abandoned choice is forgotten: after two arrows and Escape the list starts
    // from page 3 again and not from 5.
    QCOMPARE(list->currentIndex().row(), page - 1);
}

// The second row matters because the tap brought the focus into the bar, which could keep it after
// hiding.
void TestCatalogView::hiddenBarTakesNoKeys_data()
{
    QTest::addColumn<bool>("fromTheStrip");
    QTest::newRow("as opened") << false;
    QTest::newRow("after a thumbnail tap") << true;
}

// Out of sight, the bar's back and update buttons and its list take no
// keys: Tab and Space or Enter neither leave the catalog nor start an update.
void TestCatalogView::hiddenBarTakesNoKeys()
{
    QFETCH(bool, fromTheStrip);
    platform::Stage::install(std::make_unique<platform::StageDesktop>(m_window.get()));
    m_stage = nullptr;
    CatalogContentView *view = open(12);
    QWindow *w = m_window->windowHandle();
    int page = 1;
    // Opens the bar and taps the third thumbnail, which closes it again with page 3 in view.
    if (fromTheStrip) {
        QTest::mousePress(w, Qt::LeftButton, {}, QPoint(500, 760));
        QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(500, 500), 20);
        QTRY_VERIFY(view->barShowing());
        QListView *list = view->listIndex();
        const QRect thumb = list->visualRect(list->model()->index(2, 0));
        QTest::mouseClick(w, Qt::LeftButton, {}, list->viewport()->mapTo(m_window.get(), thumb.center()));
        QTRY_VERIFY(!view->barShowing());
        settle(view);
        page = 3;
    }
    QCOMPARE(view->nroPaginaVisible(), page);
    // Tab moves the focus and Space or Return would press whatever has it. The mixture would set
    // off a button of the hidden bar if Tab could reach it.
    for (const Qt::Key key :
         {Qt::Key_Tab, Qt::Key_Space, Qt::Key_Tab, Qt::Key_Space, Qt::Key_Tab, Qt::Key_Return, Qt::Key_Space}) {
        QTest::keyClick(w, key);
        // Checked after each key, so a failure points to the key that caused it.
        QVERIFY(!view->isLeaving());
        QVERIFY(!view->uPopUp());
    }
    QCOMPARE(m_nav->activeView(), view);
    // The focus may be elsewhere in the view, but not on any part of the hidden bar.
    QVERIFY(!view->grupoBarra()->isAncestorOf(QApplication::focusWidget()));
    // the keys still turn the pages
    QTest::keyClick(w, Qt::Key_Right);
    QTRY_COMPARE(view->nroPaginaVisible(), page + 1);
}

// The box is 4:3 for landscape and 3:4 for portrait, both 120 high. An empty orientation is
// treated as portrait.
void TestCatalogView::indexRenderer_data()
{
    QTest::addColumn<QString>("orientation");
    QTest::addColumn<QSize>("thumb");
    QTest::addColumn<int>("indent");
    QTest::newRow("H") << "H" << QSize(160, 120) << 0;
    QTest::newRow("V") << "V" << QSize(90, 120) << 33;
    QTest::newRow("empty orientation") << "" << QSize(90, 120) << 33;
}

void TestCatalogView::indexRenderer()
{
    QFETCH(QString, orientation);
    QFETCH(QSize, thumb);
    QFETCH(int, indent);
    // The renderer takes the orientation from the current catalog, which makeCatalog sets, so this
    // has to come before the renderer is constructed.
    Catalog *c = makeCatalog(2, orientation);
    Page *first = c->pagesArr().at(0);
    first->setIniciaCapitulo(true);
    first->setNombreCapitulo(QStringLiteral("Verano"));
    const QString thumbFile = m_folders->root() + QStringLiteral("/t.png");
    // Three times as wide as high, which fits neither box. In the landscape box it can be at most
    // 160 by 53, in the portrait box 90 by 30.
    QImage picture(300, 100, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    QVERIFY(picture.save(thumbFile));
    first->setPathThumb(thumbFile);

    ImageIndexItemRenderer r;
    r.show();
    QCOMPARE(r.sizeHint(), QSize(185, 195));
    const bool horizontal = orientation == "H";
    QLabel *image = horizontal ? r.imgHorizontal() : r.imgVertical();
    // Size and layout are right before any page is given to the renderer, so they depend on the
    // catalog and not on the page.
    QCOMPARE(image->size(), thumb);
    QCOMPARE(r.imgHorContainer()->isVisibleTo(&r), horizontal);
    QCOMPARE(r.imgVerContainer()->isVisibleTo(&r), !horizontal);
    QWidget *numberRow = horizontal ? r.textHorContainer() : r.textVerContainer();
    QCOMPARE(numberRow->layout()->contentsMargins().left(), indent);

    r.setData(first);
    QCOMPARE((horizontal ? r.lblNroPaginaH() : r.lblNroPaginaV())->text(), QStringLiteral("1"));
    QVERIFY(r.lblNomCapitulo()->isVisibleTo(&r));
    QCOMPARE(r.lblNomCapitulo()->text(), QStringLiteral("Verano"));
    // letterboxed: the whole picture within the box
    QVERIFY(!image->pixmap().isNull());
    QVERIFY(image->pixmap().width() <= thumb.width() && image->pixmap().height() <= thumb.height());
    // Remembered for the page without a chapter: its row stays empty but keeps its place, so the
    // thumbnails of a strip line up.
    const int chapterRowY = r.lblNomCapitulo()->parentWidget()->y();

    // a page without a chapter keeps the row; one without a thumbnail shows none
    r.setData(c->pagesArr().at(1));
    QVERIFY(!r.lblNomCapitulo()->isVisibleTo(&r));
    QCOMPARE(r.lblNomCapitulo()->parentWidget()->y(), chapterRowY);
    // The renderer has just shown a page with a picture, so this also proves that the old one is
    // removed.
    QVERIFY(image->pixmap().isNull());
    QCOMPARE((horizontal ? r.lblNroPaginaH() : r.lblNroPaginaV())->text(), QStringLiteral("2"));

    QCOMPARE(r.borderAlpha(), 0.0);
    r.setSelected(true);
    QCOMPARE(r.borderAlpha(), 1.0);
    // The border is part of the style sheet; its full alpha of 255 belongs to the value 1.0.
    QVERIFY(r.imgHorContainer()->styleSheet().contains("rgba(255, 69, 0, 255)"));

    // a recycled item without data
    r.setData(first);
    // Given a page first, so that there is something to clear. A list reuses its renderers, and no
    // text or picture of the earlier page may remain.
    r.setData(nullptr);
    QVERIFY(image->pixmap().isNull());
    QVERIFY(r.lblNroPaginaH()->text().isEmpty() && r.lblNroPaginaV()->text().isEmpty());
    QVERIFY(r.lblNomCapitulo()->text().isEmpty());
    QVERIFY(!r.lblNomCapitulo()->isVisibleTo(&r));
}

// ---------------------------------------------------------------- statistics and leaving

void TestCatalogView::statisticsOfOpenAndBack()
{
    // Has to be on before the catalog opens, as the first entry is made at the opening.
    Configuracion::setSendStatistics(QStringLiteral("1"));
    CatalogContentView *view = open(5);
    QVERIFY(view->isOpenStatistics());
    view->imgVolver_clickHandler();
    QTRY_COMPARE(m_nav->activeViewName(), QStringLiteral("home"));
    // catalog open, page 1 open, page 1 closed, catalog closed: one second apart
    const QStringList files = storedStatisticsFiles();
    QCOMPARE(files.size(), 1);
    const QList<StatisticsRow> rows = statisticsRowsInFile(storedStatisticsFile(files.first()));
    QCOMPARE(rows.size(), 2);
    QHash<QString, QString> times;
    for (const StatisticsRow &row : rows)
        times.insert(rowAttribute(row, "TYPE"), rowAttribute(row, "DISPLAY_TIME"));
    // Opened at second 1 and closed at second 4, which is 3000. The page ran from 2 to 3.
    QCOMPARE(times.value("CATALOGTIME"), QStringLiteral("3000"));
    QCOMPARE(times.value("PAGETIME"), QStringLiteral("1000"));
    // leaving empties the catalog and lets the runtime reclaim memory
    QVERIFY(m_catalog->pagesArr().isEmpty());
    // Asked for when the catalog is left, once its pages are no longer needed.
    QVERIFY(m_stage->reclaims.contains(platform::Stage::RECLAIM_FULL));
    // Must not keep pointing at a view that has been left, since others reach the open catalog
    // through it.
    QVERIFY(!Public::currentCataogContentView);
}

void TestCatalogView::statisticsOfASwipe()
{
    Configuracion::setSendStatistics(QStringLiteral("1"));
    CatalogContentView *view = open(5);
    // page 1 closes when the swipe comes to rest, page 2 opens when it is announced
    swipeTo(view, 2);
    view->imgVolver_clickHandler();
    QTRY_COMPARE(m_nav->activeViewName(), QStringLiteral("home"));
    // The key joins the type and the page number, which keeps the two page rows apart. The
    // catalog's row has no page number and keeps its plain type.
    QHash<QString, QString> times;
    for (const StatisticsRow &row : statisticsRowsInFile(storedStatisticsFile(storedStatisticsFiles().value(0))))
        times.insert(rowAttribute(row, "TYPE") + rowAttribute(row, "PAG_ORDER"), rowAttribute(row, "DISPLAY_TIME"));
    // open catalog 1 s, page 1 2 s, close page 1 3 s, page 2 4 s, 5 s, catalog 6 s
    QCOMPARE(times.value("CATALOGTIME"), QStringLiteral("5000"));
    // Page 1 closes at second 3 and page 2 opens at second 4. The time of the turn belongs to
    // neither page, only to the catalog.
    QCOMPARE(times.value("PAGETIME1"), QStringLiteral("1000"));
    QCOMPARE(times.value("PAGETIME2"), QStringLiteral("1000"));
}

// With the setting off nothing may be recorded, not even to be thrown away later.
void TestCatalogView::statisticsSwitchOff()
{
    Configuracion::setSendStatistics(QStringLiteral("0"));
    CatalogContentView *view = open(5);
    swipeTo(view, 2);
    QVERIFY(!view->isOpenStatistics());
    view->imgVolver_clickHandler();
    QTRY_COMPARE(m_nav->activeViewName(), QStringLiteral("home"));
    QVERIFY(storedStatisticsFiles().isEmpty());
    // The clock advances with each reading, so zero shows that no recording call ever asked for
    // the time.
    QCOMPARE(m_clock, 0);
}

// In the single-catalog mode there is no home view to go back to: the back button is hidden, and
// the back key sends the app to the background and leaves the catalog open.
void TestCatalogView::backKeyInSingleCatalogMode()
{
    Public::tipoAcceso = Constants::STARTMODE_CATALOG;
    Configuracion::setSendStatistics(QStringLiteral("1"));
    CatalogContentView *view = open(5);
    QVERIFY(!view->botonVolverVisible());
    QVERIFY(view->backButton()->isHidden());
    // Away from page 1, so that a catalog opened anew would be noticed.
    swipeTo(view, 2);
    QVERIFY(m_stage->pressKey(platform::DeviceKeyEvent::Key::Back));
    QCOMPARE(m_native->calls.size(), 1);
    QCOMPARE(m_native->calls.first().function, QStringLiteral("showHome"));
    // the catalog stays as it was
    QCOMPARE(m_nav->activeView(), view);
    QVERIFY(!view->isLeaving());
    QVERIFY(view->isOpenStatistics());
    QCOMPARE(view->nroPaginaVisible(), 2);
    // No file means that the running display times were not closed by the key.
    QVERIFY(storedStatisticsFiles().isEmpty());
    QVERIFY(view->isActive());

    // outside that mode the back key is the back button; on the desktop it is
    // Escape, which the view leaves to the window
    Public::tipoAcceso = Constants::STARTMODE_LOGIN;
    // Sent straight to the view. Since the view does not accept it, the event can travel on to the
    // window.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &escape);
    QVERIFY(!escape.isAccepted());
    QVERIFY(m_stage->pressKey(platform::DeviceKeyEvent::Key::Back));
    // The key was used up by the player; nothing was passed on to the system's own handling.
    QVERIFY(m_stage->keysToDefault.isEmpty());
    QVERIFY(view->isLeaving());
    QTRY_COMPARE(m_nav->activeViewName(), QStringLiteral("home"));
    // Still the one call from before, so this second key press did not go through showHome.
    QCOMPARE(m_native->calls.size(), 1);
}

// A second tap while the view fades out must not pop another view or close the statistics twice.
void TestCatalogView::secondBackIsIgnored()
{
    Configuracion::setSendStatistics(QStringLiteral("1"));
    CatalogContentView *view = open(5);
    // open has set the fade to 0. With 100 ms the second click falls into the running exit.
    view->fadeDuration = 100;
    view->imgVolver_clickHandler();
    view->imgVolver_clickHandler();
    QTRY_COMPARE(m_nav->activeViewName(), QStringLiteral("home"));
    // The home view is still there. Two exits would have tried to remove it as well.
    QCOMPARE(m_nav->length(), 1);
    // one close only: one file
    QCOMPARE(storedStatisticsFiles().size(), 1);
}

// Leaving full screen closes the catalog, but only if the catalog is the active view. While a
// document covers it, the same signal belongs to the document.
void TestCatalogView::fullScreenExitOnlyWhileActive()
{
    Configuracion::setSendStatistics(QStringLiteral("1"));
    // The document view is pushed by its name; a plain view under that name is enough for this
    // test.
    ViewNavigator::registerView(CatalogContentView::DOCUMENT_VIEW, [] { return new HomeStandIn; });
    CatalogContentView *view = open(5);
    // Entering full screen is no reason to leave; only the change to false is.
    view->onFullScreen(true);
    QVERIFY(!view->isLeaving());
    // a page item asks for a full-screen document: the view stays under it,
    // and a long press under way ends
    view->pressDelayer().start();
    // Dispatched at the media group of a slot and marked as bubbling, since the view listens
    // further up and not at each item.
    BubblingEvent request(Constants::DOCUMENT_FULLSCREEN_REQUEST, {}, true);
    EventListeners::dispatch(view->arrayElementos().at(0)->grupoMultimedia(), request);
    QCOMPARE(m_nav->activeViewName(), CatalogContentView::DOCUMENT_VIEW);
    QVERIFY(!view->isActive());
    QVERIFY(!view->pressDelayer().isActive() && !view->pressTimer().isActive());
    QVERIFY(!view->isOpenStatistics());
    // Covering the catalog ends its display times, so the reading of the document is not counted
    // for the page under it.
    QCOMPARE(storedStatisticsFiles().size(), 1);
    // covered: the full-screen exit does nothing
    view->onFullScreen(false);
    QVERIFY(!view->isLeaving());
    m_nav->popView();
    QTRY_VERIFY(view->isActive());
    // Recording starts again when the view is uncovered.
    QVERIFY(view->isOpenStatistics());
    QCOMPARE(view->destructionPolicy(), NavigatorView::DestructionPolicy::Auto);
    view->onFullScreen(false);
    QVERIFY(view->isLeaving());
    QTRY_COMPARE(m_nav->activeViewName(), QStringLiteral("home"));
}

void TestCatalogView::desktopFullScreenExitThroughTheStage()
{
    Public::DEVICE_OS = Public::OS_DESKTOP.get();
    // Written directly to the fake's fields, so the view finds full screen already on when it
    // opens.
    m_stage->fullScreen = true;
    m_stage->screen = QSize(1280, 800);
    CatalogContentView *view = open(4);
    // full screen on the desktop: the screen is the device area
    QCOMPARE(Public::widthDeviceScreen.get(), 1280.0);
    QCOMPARE(Public::heightScreenReference.get(), 800.0);
    // Leaving can begin within the call below. The guarded pointer allows the checks to run
    // whether the view still exists or not.
    QPointer<CatalogContentView> alive(view);
    // Goes through the stage this time, so the view has to learn of it by itself and is not told
    // by the test.
    m_stage->setFullScreen(false);
    QVERIFY(!alive || alive->isLeaving());
    QVERIFY(!alive || !alive->listaScroller() || alive->listaScroller()->isHidden());
    QTRY_COMPARE(m_nav->activeViewName(), QStringLiteral("home"));
}

// An empty page area means that it is not checked, because in those rows the view chooses the
// window. In full screen 800 is the limit: 800 * 4 / 3 gives 1066.67 for landscape, 800 * 3 / 4
// gives 600 for portrait.
void TestCatalogView::desktopWindowAtOpenAndLeave_data()
{
    QTest::addColumn<QString>("orientation");
    QTest::addColumn<bool>("maximized");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<QSizeF>("pageArea");
    QTest::newRow("landscape in a window") << "H" << false << false << QSizeF(900, 675);
    QTest::newRow("portrait in a window") << "V" << false << false << QSizeF();
    QTest::newRow("landscape in full screen") << "H" << false << true << QSizeF(1066.67, 800);
    QTest::newRow("portrait in full screen") << "V" << false << true << QSizeF(600, 800);
    // the window maximized before: the card's full screen, or a portrait window, leave that state
    QTest::newRow("maximized, landscape") << "H" << true << false << QSizeF(900, 675);
    QTest::newRow("maximized, portrait") << "V" << true << false << QSizeF();
    QTest::newRow("maximized, full screen") << "H" << true << true << QSizeF(1066.67, 800);
}

// The window at a catalog's opening and after it: the user's window is
// kept, full screen stays full screen in both orientations, and leaving
// gives back the window state from before the opening.
void TestCatalogView::desktopWindowAtOpenAndLeave()
{
    QFETCH(QString, orientation);
    QFETCH(bool, maximized);
    QFETCH(bool, fullScreen);
    QFETCH(QSizeF, pageArea);
    Public::DEVICE_OS = Public::OS_DESKTOP.get();
    m_stage->screen = QSize(1280, 800);
    // The window is 39 taller than the content size given below, so mixing up the two would show
    // in the checks.
    const QRectF userWindow(50, 60, 900, 714);
    m_stage->window = userWindow;
    m_stage->size = QSizeF(900, 675);
    m_stage->maximized = maximized;
    // the launcher remembers the window before it turns full screen on
    DesktopUtils::rememberWindow();
    // Through the setter, unlike the direct fields above, as the launcher would switch it.
    m_stage->setFullScreen(fullScreen);
    Catalog *catalog = makeCatalog(4, orientation);
    // The frame has to be portrait before the view is created, since the window is shaped at the
    // opening.
    if (orientation == QLatin1String("V")) {
        catalog->setCatalogWidth(768);
        catalog->setCatalogHeight(1024);
    }
    auto *view = qobject_cast<CatalogContentView *>(
        m_nav->pushView(CatalogContentView::NAME, [] { return new CatalogContentView; }));
    QVERIFY(view);
    view->fadeDuration = 0;
    settle(view);
    QCOMPARE(m_stage->fullScreen, fullScreen);
    // Only a portrait catalog in a window changes the window, to one higher than wide. In the
    // other cases the user's rectangle must be untouched.
    if (fullScreen || orientation == QLatin1String("H"))
        QCOMPARE(m_stage->window, userWindow);
    else
        QVERIFY(m_stage->window.height() > m_stage->window.width());
    if (fullScreen) {
        QCOMPARE(Public::widthDeviceScreen.get(), 1280.0);
        QCOMPARE(Public::heightDeviceScreen.get(), 800.0);
    }
    // A default QSizeF is invalid, which marks the rows without an expected area.
    if (pageArea.isValid()) {
        QVERIFY(qAbs(view->pageArea().width() - pageArea.width()) < 0.01);
        QVERIFY(qAbs(view->pageArea().height() - pageArea.height()) < 0.01);
    }

    QVERIFY(m_nav->handleBackKey());
    QTRY_COMPARE(m_nav->activeViewName(), QStringLiteral("home"));
    // Off after leaving in every row, because none of them had full screen on when the window was
    // remembered.
    QVERIFY(!m_stage->fullScreen);
    QCOMPARE(m_stage->maximized, maximized);
    // the window system places a maximized window
    if (!maximized)
        QCOMPARE(m_stage->window, userWindow);
}

// A turn is asked for when stage and device are both on the same side, and it is then the opposite
// one. If one of them is upside down, the stage is asked to take the device's turn. Other
// differences are left alone.
void TestCatalogView::turnCorrections_data()
{
    using S = platform::Stage;
    QTest::addColumn<QString>("stageTurn");
    QTest::addColumn<QString>("deviceTurn");
    QTest::addColumn<QStringList>("asked");
    QTest::newRow("both left") << S::TURN_ROTATED_LEFT << S::TURN_ROTATED_LEFT << QStringList{S::TURN_ROTATED_RIGHT};
    QTest::newRow("both right") << S::TURN_ROTATED_RIGHT << S::TURN_ROTATED_RIGHT << QStringList{S::TURN_ROTATED_LEFT};
    QTest::newRow("both upright") << S::TURN_DEFAULT << S::TURN_DEFAULT << QStringList{};
    QTest::newRow("stage upside down") << S::TURN_UPSIDE_DOWN << S::TURN_DEFAULT << QStringList{S::TURN_DEFAULT};
    QTest::newRow("device upside down") << S::TURN_DEFAULT << S::TURN_UPSIDE_DOWN << QStringList{S::TURN_UPSIDE_DOWN};
    QTest::newRow("other difference") << S::TURN_ROTATED_LEFT << S::TURN_DEFAULT << QStringList{};
}

void TestCatalogView::turnCorrections()
{
    QFETCH(QString, stageTurn);
    QFETCH(QString, deviceTurn);
    QFETCH(QStringList, asked);
    // Both are set before the opening, because that is when the corrections are made.
    m_stage->turn = stageTurn;
    m_stage->device = deviceTurn;
    open(3);
    // Compares the whole list, so an extra request fails as well as a missing one.
    QCOMPARE(m_stage->turnsAsked, asked);
    // The lock follows the catalog's orientation and is the same in each row, whatever turn was
    // asked for.
    QCOMPARE(m_stage->lock, platform::Stage::ORIENTATION_LANDSCAPE);
}

// Stores the times collected so far while the catalog stays open. One file exists afterwards, and
// recording goes on.
void TestCatalogView::checkerTickFoldsTheOpenCatalog()
{
    Configuracion::setSendStatistics(QStringLiteral("1"));
    CatalogContentView *view = open(5);
    // The way in which code without access to the navigator finds the open view.
    QCOMPARE(Public::currentCataogContentView.data(), view);
    view->closeAndOpenStatistics();
    QCOMPARE(storedStatisticsFiles().size(), 1);
    QVERIFY(view->isOpenStatistics());
}

void TestCatalogView::screenshotWithIndexBar()
{
    CatalogContentView *view = open(8);
    view->showBarra();
    QTRY_VERIFY(view->barShowing());
    const QImage shot = m_window->grab().toImage();
    QVERIFY(saveScreenshot(shot, QStringLiteral("catalogview-indexbar.png")));
    // the bar's dark panel covers the bottom of the page area
    const QColor bar = shot.pixelColor(900, 768 - 20);
    QVERIFY2(bar.lightness() < 80, qPrintable(bar.name()));
    // Far above the bar, so this is the page itself. Together the two samples show that the bar
    // covers the bottom and nothing more.
    const QColor page = shot.pixelColor(900, 200);
    QVERIFY2(page.lightness() > 150, qPrintable(page.name()));
    QVERIFY(view->grupoBarra()->isVisible());
    QVERIFY(view->listIndex()->isVisible());
}

void TestCatalogView::fullScreenBandsShowTheBackground_data()
{
    QTest::addColumn<QList<quint32>>("colors");
    QTest::addColumn<bool>("picture");
    QTest::addColumn<QString>("orientation");
    QTest::addColumn<QList<QPoint>>("bandPoints");
    // a 1280 x 800 screen: a landscape page area of 1066.67 x 800 leaves
    // bands left and right, a portrait one of 600 x 800 wider ones
    const QList<QPoint> sides{{20, 400}, {1260, 400}, {20, 5}, {1260, 795}};
    const QList<QPoint> wideSides{{100, 400}, {1180, 400}, {300, 795}, {960, 5}};
    // Without a theme colour the bands are expected to be black. The white picture must not show
    // in them either, even though it is as large as the screen.
    QTest::newRow("no theme colours: black") << QList<quint32>{} << false << "H" << sides;
    QTest::newRow("one theme colour") << QList<quint32>{0x336699} << false << "H" << sides;
    QTest::newRow("white picture of the screen's size") << QList<quint32>{} << true << "H" << sides;
    QTest::newRow("portrait catalog") << QList<quint32>{0x336699} << true << "V" << wideSides;
}

// In full screen the page area is centred on the screen; the bands beside
// it show the view's background, not a white ground.
void TestCatalogView::fullScreenBandsShowTheBackground()
{
    // Compares pixels of a real grab, because the mistake looked for is one of painting: each
    // widget could report the right geometry and the bands still be white.
    QFETCH(QList<quint32>, colors);
    QFETCH(bool, picture);
    QFETCH(QString, orientation);
    QFETCH(QList<QPoint>, bandPoints);
    // A raw pointer is kept so that the picture can be set; loadTheme takes ownership further
    // down.
    auto *theme = new ThemeFake(colors);
    if (picture) {
        // a white picture as large as the screen: it stays behind the pages
        QImage white(1280, 800, QImage::Format_RGB32);
        white.fill(Qt::white);
        theme->picture = m_folders->folders().documents() + QStringLiteral("/background.png");
        QVERIFY(white.save(theme->picture));
    }
    Public::loadTheme(std::unique_ptr<ITheme>(theme));
    Public::DEVICE_OS = Public::OS_DESKTOP.get();
    // Screen, stage, window and navigator all get the same size before the view is created, so the
    // page area is computed for the full screen from the start.
    m_stage->screen = QSize(1280, 800);
    m_stage->size = QSizeF(1280, 800);
    m_stage->fullScreen = true;
    m_window->resize(1280, 800);
    m_nav->setGeometry(0, 0, 1280, 800);
    Catalog *catalog = makeCatalog(3, orientation);
    if (orientation == QLatin1String("V")) {
        catalog->setCatalogWidth(768);
        catalog->setCatalogHeight(1024);
    }
    auto *view = qobject_cast<CatalogContentView *>(
        m_nav->pushView(CatalogContentView::NAME, [] { return new CatalogContentView; }));
    QVERIFY(view);
    view->fadeDuration = 0;
    settle(view);
    QTRY_COMPARE(view->size(), QSize(1280, 800));
    // The page area in window coordinates. For landscape the bands are (1280 - 1066.67) / 2, about
    // 107 wide, for portrait 340.
    const QRect area(view->scrollerContainer()->mapTo(m_window.get(), QPoint(0, 0)), view->scrollerContainer()->size());
    // Without bands the samples below would lie on the page and prove nothing.
    QVERIFY2(area.left() > 0 && area.right() < 1279, "the page area leaves bands at the sides");

    const QImage shot = m_window->grab().toImage();
    // The row's name becomes part of a file name, so spaces turn into hyphens and colons are
    // dropped.
    QString tag = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    tag.remove(QLatin1Char(':'));
    QVERIFY(saveScreenshot(shot, QStringLiteral("catalogview-fullscreen-%1.png").arg(tag)));
    const QColor expected = QColor::fromRgb(colors.isEmpty() ? 0u : colors.first());
    for (const QPoint &p : bandPoints) {
        // Guards the table of points: one that fell on the page would be measuring the wrong
        // thing.
        QVERIFY(!area.contains(p));
        const QColor c = shot.pixelColor(p);
        // The sum of the differences in the three channels. White against black would be 765, so
        // the limit of 12 allows only for small deviations in painting.
        const int distance = qAbs(c.red() - expected.red()) + qAbs(c.green() - expected.green())
                             + qAbs(c.blue() - expected.blue());
        QVERIFY2(distance < 12,
                 qPrintable(
                     QStringLiteral("%1,%2 is %3, not %4").arg(p.x()).arg(p.y()).arg(c.name(), expected.name())));
    }
    // the picture's column lies behind the pages
    QCOMPARE(QRect(view->backgroun()->mapTo(m_window.get(), QPoint(0, 0)), view->backgroun()->size()), area);
}

void TestCatalogView::longSampleCatalog()
{
    // the long catalog of the sample account, its content as the build drew it
    loadSampleCatalog(m_catalog, m_folders->folders().documents(), QStringLiteral("230"),
                      QStringLiteral("Catálogo General"));
    // A failed check in the loader returns from the loader only. The test has to stop here itself,
    // before it uses a catalog without pages.
    if (QTest::currentTestFailed())
        return;
    // Enough pages for the jump to page 33 below, and for a strip much longer than the window.
    QVERIFY(m_catalog->pagesArr().size() >= 60);
    QVERIFY(!m_catalog->pagesArr().at(5)->pathThumb().isEmpty());
    Public::catalogCurrent = QPointer<Catalog>(m_catalog.get());
    auto *view = qobject_cast<CatalogContentView *>(
        m_nav->pushView(CatalogContentView::NAME, [] { return new CatalogContentView; }));
    view->fadeDuration = 0;
    view->barFadeDuration = 0;
    settle(view);

    // the go-to button of the cover leads to the first page of a chapter
    QList<GoToButton *> buttons;
    for (QGraphicsItem *item : view->listaScroller()->scene()->items())
        if (auto *b = qobject_cast<GoToButton *>(item->toGraphicsObject());
            b && b->resource && b->resource->url_mail() == QLatin1String("23033"))
            buttons << b;
    // Exactly one button on the built pages has this target; none or several would make first()
    // the wrong choice.
    QCOMPARE(buttons.size(), 1);
    BubblingEvent go(GoToButton::GO_TO_PAGE, {}, true);
    // Sent to the button directly, so the test does not depend on where the sample places it on
    // the page.
    EventListeners::dispatch(buttons.first(), go);
    settle(view);
    QCOMPARE(view->nroPaginaVisible(), 33);
    view->showBarra();
    QTRY_VERIFY(view->barShowing());
    const QImage shot = m_window->grab().toImage();
    QVERIFY(saveScreenshot(shot, QStringLiteral("catalogview-sample.png")));
    // Row 32 is page 33: the strip has followed a jump that was not made from it.
    QCOMPARE(view->listIndex()->currentIndex().row(), 32);
}

QTEST_MAIN(TestCatalogView)
#include "tst_catalogview.moc"
