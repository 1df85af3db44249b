// The sliders, the gallery and the nested group of the sample catalog shown
// in the catalog view: the 360-degree drag turns page swiping off and on
// again, and the page is written as a screenshot.
#include "com/Catalog.h"
#include "com/Page.h"
#include "com/Public.h"
#include "com/Resource.h"
#include "com/config/Configuracion.h"
#include "com/statistics/StatisticsHelper.h"
#include "components/ComponentFactory.h"
#include "components/GalleryPresenterContainer.h"
#include "components/GroupContainer.h"
#include "components/HorizontalScroller.h"
#include "components/SliderContainer.h"
#include "platform/DeviceFacts.h"
#include "platform/Folders.h"
#include "platform/NativeExtensions.h"
#include "platform/Stage.h"
#include "support/CatalogServer.h"
#include "support/TestSupport.h"
#include "views/CatalogContentView.h"
#include "views/ViewNavigator.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QTest>

namespace {
class HomeStandIn : public NavigatorView {
public:
    HomeStandIn() { setObjectName(QStringLiteral("home")); }
};
} // namespace

class TestSliderCatalogView : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void samplePageInTheCatalogView();

private:
    std::unique_ptr<TempFolders> m_folders;
    std::unique_ptr<Catalog> m_catalog;
    std::unique_ptr<QWidget> m_window;
    ViewNavigator *m_nav = nullptr;
};

void TestSliderCatalogView::init()
{
    m_folders = std::make_unique<TempFolders>();
    Public::resetForTests();
    Configuracion::resetForTests();
    ComponentFactory::resetMakers();
    StatisticsHelper::resetForTests();
    auto facts = std::make_unique<platform::DeviceFactsFake>();
    facts->manufacturerValue = QStringLiteral("Windows 10");
    Public::initSystemValues(facts->manufacturer(), facts->deviceDpi(), facts->applicationDpi(), 1024, 768);
    platform::DeviceFacts::install(std::move(facts));
    platform::Stage::install(std::make_unique<platform::StageFake>());
    platform::NativeExtensions::install(std::make_unique<platform::NativeExtensionsFake>());
    Public::widthDeviceScreen = 1024;
    Public::heightDeviceScreen = 768;
    m_window = std::make_unique<QWidget>();
    m_window->resize(1024, 768);
    m_nav = new ViewNavigator(m_window.get());
    m_nav->setGeometry(0, 0, 1024, 768);
    m_nav->setTransitionDuration(0);
    m_nav->pushView(QStringLiteral("home"), [] { return new HomeStandIn; });
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestSliderCatalogView::cleanup()
{
    m_window.reset();
    m_catalog.reset();
    StatisticsHelper::resetForTests();
    ComponentFactory::resetMakers();
    Public::resetForTests();
    Configuracion::resetForTests();
    platform::NativeExtensions::install(nullptr);
    m_folders.reset();
}

void TestSliderCatalogView::samplePageInTheCatalogView()
{
    // the first sample catalog, its content as the build drew it
    const QString sample = CatalogServer::sampleFixtures();
    const QString text = QString::fromUtf8(readFileBytes(sample + QStringLiteral("/catalogs/201.xml")));
    QVERIFY(!text.isEmpty());
    QStringList rows;
    static const QRegularExpression rowPattern(QStringLiteral("<row [^>]*/>"));
    for (auto it = rowPattern.globalMatch(text, text.indexOf(QLatin1String("<body>"))); it.hasNext();)
        rows << it.next().captured(0);
    const QString product = m_folders->folders().documents() + QStringLiteral("/Qorvane/");
    for (QDirIterator it(sample + QStringLiteral("/content"), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QString from = it.next();
        const QString to = product + from.mid(sample.size() + int(qstrlen("/content/")));
        QDir().mkpath(QFileInfo(to).absolutePath());
        QVERIFY(QFile::copy(from, to));
    }
    m_catalog = std::make_unique<Catalog>();
    m_catalog->setIdScheduler(QStringLiteral("7201"));
    m_catalog->setIdUnivoco(QStringLiteral("C201"));
    m_catalog->setOrientation(QStringLiteral("H"));
    m_catalog->setNombre(QStringLiteral("Colección Primavera"));
    m_catalog->setCatalogWidth(1024);
    m_catalog->setCatalogHeight(768);
    m_catalog->buildStructure(rows);
    Page *page = m_catalog->pagesMap().value(QStringLiteral("5191"));
    QVERIFY(page);
    Public::catalogCurrent = QPointer<Catalog>(m_catalog.get());
    auto *view = qobject_cast<CatalogContentView *>(
        m_nav->pushView(CatalogContentView::NAME, [] { return new CatalogContentView; }));
    QVERIFY(view);
    view->fadeDuration = 0;
    view->barFadeDuration = 0;
    QTRY_VERIFY(!view->isSettling());
    view->jumpToIndex(int(m_catalog->pagesArr().indexOf(page)));
    QTRY_VERIFY(!view->isSettling());
    QTRY_COMPARE(view->nroPaginaVisible(), int(m_catalog->pagesArr().indexOf(page)) + 1);

    // the visible page started its sliders
    auto *turn = qobject_cast<SliderContainer *>(page->getResource(QStringLiteral("19040"))->displayObject());
    QVERIFY(turn);
    QTRY_COMPARE(turn->state(), SliderContainer::STATE_RUNNING);
    for (const char *id : {"19010", "19030", "19040"}) {
        auto *slider = qobject_cast<SliderContainer *>(page->getResource(QLatin1String(id))->displayObject());
        QVERIFY(slider);
        QTRY_VERIFY(!slider->loader());
    }
    QVERIFY(qobject_cast<GalleryPresenterContainer *>(page->getResource(QStringLiteral("19020"))->displayObject()));
    QVERIFY(qobject_cast<GroupContainer *>(page->getResource(QStringLiteral("19060"))->displayObject()));
    const QImage shot = m_window->grab().toImage();
    QVERIFY(shot.save(QStringLiteral(QZM_BIN_DIR "/../screenshot-catalogview-sliders.png")));

    // a drag on the 360-degree slider holds the pages still and turns the slider
    CatalogPager *pager = view->listaScroller();
    QVERIFY(pager->horizontalScrolling());
    const QPoint centre = pager->mapFromScene(turn->mapToScene(turn->boundingRect().center()));
    QTest::mousePress(pager->viewport(), Qt::LeftButton, {}, centre);
    QTRY_VERIFY(!pager->horizontalScrolling());
    for (int dx = 10; dx <= 120; dx += 10)
        QTest::mouseMove(pager->viewport(), centre + QPoint(dx, 0));
    QVERIFY(turn->imagenActual() > 0);
    QTest::mouseRelease(pager->viewport(), Qt::LeftButton, {}, centre + QPoint(120, 0));
    QTRY_VERIFY(pager->horizontalScrolling());
    QCOMPARE(view->nroPaginaVisible(), int(m_catalog->pagesArr().indexOf(page)) + 1);

    // a press held on the swipe row, then a drag: the row turns, the pages stay
    auto *swipe = qobject_cast<SliderContainer *>(page->getResource(QStringLiteral("19010"))->displayObject());
    const QPoint onRow = pager->mapFromScene(swipe->mapToScene(swipe->boundingRect().center()));
    QTest::mousePress(pager->viewport(), Qt::LeftButton, {}, onRow);
    QTRY_VERIFY(!pager->horizontalScrolling());
    for (int dx = 20; dx <= 300; dx += 20)
        QTest::mouseMove(pager->viewport(), onRow - QPoint(dx, 0));
    QTest::mouseRelease(pager->viewport(), Qt::LeftButton, {}, onRow - QPoint(300, 0));
    QTRY_COMPARE(swipe->listaScroller()->horizontalScrollPosition(), 460.0);
    QCOMPARE(swipe->imagenActual(), 1);
    QTRY_VERIFY(pager->horizontalScrolling());
    QTest::qWait(300);
    QCOMPARE(view->nroPaginaVisible(), int(m_catalog->pagesArr().indexOf(page)) + 1);
}

QTEST_MAIN(TestSliderCatalogView)
#include "tst_slider_catalogview.moc"
