// The group buttons of the sample catalog shown in the catalog view: a tap
// opens an overlay in the page, written as a screenshot; a tap on a button of
// the same button group closes it again.
#include "com/Catalog.h"
#include "com/Page.h"
#include "com/Public.h"
#include "com/Resource.h"
#include "com/config/Configuracion.h"
#include "com/statistics/StatisticsHelper.h"
#include "components/ComponentFactory.h"
#include "components/GroupButton.h"
#include "components/GroupButtonContainer.h"
#include "components/ResourceButtonFace.h"
#include "components/VideoPlayer.h"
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

class TestGroupButtonCatalogView : public QObject {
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

void TestGroupButtonCatalogView::init()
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

void TestGroupButtonCatalogView::cleanup()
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

void TestGroupButtonCatalogView::samplePageInTheCatalogView()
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
    Page *page = m_catalog->pagesMap().value(QStringLiteral("5211"));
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

    auto buttonOf = [page](const char *id) -> GroupButton * {
        for (const QPointer<GroupButton> &b : page->groupButtonsArr())
            if (b && b->resource && b->resource->idContent() == QLatin1String(id))
                return b;
        return nullptr;
    };
    GroupButton *down = buttonOf("21001"), *turning = buttonOf("21002");
    QVERIFY(down && turning);
    CatalogPager *pager = view->listaScroller();
    auto tap = [pager](GroupButton *b) {
        QGraphicsObject *face = b->face()->buttonContainer();
        QTest::mouseClick(pager->viewport(), Qt::LeftButton, {},
                          pager->mapFromScene(face->mapToScene(face->boundingRect().center())));
    };
    tap(down);
    QTRY_VERIFY(down->multimediaReady());
    auto *overlay = qobject_cast<GroupButtonContainer *>(down->resource->displayObject());
    QVERIFY(overlay);
    QCOMPARE(overlay->pos(), QPointF(112, 84));
    QTRY_COMPARE(overlay->img()->opacity(), 1.0);
    const QImage shot = m_window->grab().toImage();
    QVERIFY(shot.save(QStringLiteral(QZM_BIN_DIR "/../screenshot-catalogview-groupbutton.png")));

    // the other button of group "A" opens its overlay and closes this one
    tap(turning);
    QTRY_VERIFY(turning->multimediaReady());
    QTRY_VERIFY(!down->resource->displayObject());
    QVERIFY(turning->resource->displayObject());

    // the video's overlay holds the desktop player with its skin
    GroupButton *video = buttonOf("21005");
    QVERIFY(video);
    tap(video);
    QTRY_VERIFY(video->multimediaReady());
    auto *videoOverlay = qobject_cast<GroupButtonContainer *>(video->resource->displayObject());
    QVERIFY(videoOverlay && qobject_cast<VideoPlayer *>(videoOverlay->media.data()));
    QVERIFY(m_window->grab().toImage().save(QStringLiteral(QZM_BIN_DIR "/../screenshot-catalogview-groupvideo.png")));
}

QTEST_MAIN(TestGroupButtonCatalogView)
#include "tst_groupbutton_catalogview.moc"
