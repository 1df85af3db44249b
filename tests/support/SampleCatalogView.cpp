#include "support/SampleCatalogView.h"

#include "com/Page.h"
#include "com/Public.h"
#include "com/config/Configuracion.h"
#include "com/statistics/StatisticsHelper.h"
#include "components/ComponentFactory.h"
#include "platform/DeviceFacts.h"
#include "platform/Folders.h"
#include "platform/NativeExtensions.h"
#include "platform/Stage.h"
#include "support/CatalogServer.h"
#include "support/RowFixtures.h"
#include "support/fakes/PlatformFakes.h"
#include "views/CatalogContentView.h"
#include "views/ViewNavigator.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QTest>
#include <QXmlStreamReader>

namespace {
class HomeStandIn : public NavigatorView {
public:
    HomeStandIn() { setObjectName(QStringLiteral("home")); }
};
} // namespace

void loadSampleCatalog(std::unique_ptr<Catalog> &catalog, const QString &documents, const QString &number,
                       const QString &name)
{
    const QString sample = CatalogServer::sampleFixtures();
    const QString text =
        QString::fromUtf8(readFileBytes(sample + QStringLiteral("/catalogs/") + number + QStringLiteral(".xml")));
    QVERIFY(!text.isEmpty());
    QStringList rows;
    static const QRegularExpression rowPattern(QStringLiteral("<row [^>]*/>"));
    for (auto it = rowPattern.globalMatch(text, text.indexOf(QLatin1String("<body>"))); it.hasNext();)
        rows << it.next().captured(0);
    const QString product = documents + QStringLiteral("/Qorvane/");
    for (QDirIterator it(sample + QStringLiteral("/content"), QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        const QString from = it.next();
        const QString to = product + from.mid(sample.size() + int(qstrlen("/content/")));
        QDir().mkpath(QFileInfo(to).absolutePath());
        QVERIFY(QFile::copy(from, to));
    }
    catalog = std::make_unique<Catalog>();
    catalog->setIdScheduler(QStringLiteral("7") + number);
    catalog->setIdUnivoco(QStringLiteral("C") + number);
    catalog->setOrientation(QStringLiteral("H"));
    catalog->setNombre(name);
    catalog->setCatalogWidth(1024);
    catalog->setCatalogHeight(768);
    catalog->buildStructure(rows);
}

void installDesktopDevice()
{
    auto facts = std::make_unique<platform::DeviceFactsFake>();
    facts->manufacturerValue = QStringLiteral("Windows 10");
    Public::initSystemValues(facts->manufacturer(), facts->deviceDpi(), facts->applicationDpi(), 1024, 768);
    platform::DeviceFacts::install(std::move(facts));
    platform::Stage::install(std::make_unique<platform::StageFake>());
    Public::widthDeviceScreen = 1024;
    Public::heightDeviceScreen = 768;
}

void buildSampleCatalog(Catalog &catalog, const QString &number, const QString &name)
{
    catalog.setIdScheduler(QStringLiteral("7") + number);
    catalog.setIdCatalogo(number);
    catalog.setNombre(name);
    catalog.setOrientation(QStringLiteral("H"));
    catalog.setCatalogWidth(1024);
    catalog.setCatalogHeight(768);
    catalog.buildStructure(sampleBodyRows(number));
}

QStringList sampleBodyRows(const QString &catalogId)
{
    QFile in(CatalogServer::sampleFixtures() + QStringLiteral("/catalogs/") + catalogId + QStringLiteral(".xml"));
    QStringList rows;
    if (!in.open(QIODevice::ReadOnly))
        return rows;
    QXmlStreamReader xml(&in);
    bool body = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"body") {
            body = true;
        } else if (xml.isEndElement() && xml.name() == u"body") {
            body = false;
        } else if (body && xml.isStartElement() && xml.name() == u"row") {
            RowFixtures::Attributes attrs;
            for (const QXmlStreamAttribute &a : xml.attributes())
                attrs.append({a.name().toString(), a.value().toString()});
            rows << RowFixtures::rowXml(attrs);
        }
    }
    return rows;
}

void showCatalogView(QWidget &window, CatalogContentView *&view)
{
    window.resize(1024, 768);
    auto *nav = new ViewNavigator(&window);
    nav->setGeometry(0, 0, 1024, 768);
    nav->setTransitionDuration(0);
    nav->pushView(QStringLiteral("home"), [] { return new HomeStandIn; });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    view = qobject_cast<CatalogContentView *>(
        nav->pushView(CatalogContentView::NAME, [] { return new CatalogContentView; }));
    QVERIFY(view);
    view->fadeDuration = 0;
    view->barFadeDuration = 0;
    QTRY_VERIFY(!view->isSettling());
}

void SampleCatalogView::init()
{
    folders = std::make_unique<PlayerState>();
    installDesktopDevice();
    window = std::make_unique<QWidget>();
    window->resize(1024, 768);
    nav = new ViewNavigator(window.get());
    nav->setGeometry(0, 0, 1024, 768);
    nav->setTransitionDuration(0);
    nav->pushView(QStringLiteral("home"), [] { return new HomeStandIn; });
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
}

void SampleCatalogView::cleanup()
{
    window.reset();
    nav = nullptr;
    view = nullptr;
    page = nullptr;
    catalog.reset();
    folders.reset();
}

void SampleCatalogView::openPage(const QString &number, const QString &name, const QString &pageId)
{
    loadSampleCatalog(catalog, folders->folders().documents(), number, name);
    if (QTest::currentTestFailed())
        return;
    page = catalog->pagesMap().value(pageId);
    QVERIFY(page);
    Public::catalogCurrent = QPointer<Catalog>(catalog.get());
    view = qobject_cast<CatalogContentView *>(
        nav->pushView(CatalogContentView::NAME, [] { return new CatalogContentView; }));
    QVERIFY(view);
    view->fadeDuration = 0;
    view->barFadeDuration = 0;
    QTRY_VERIFY(!view->isSettling());
    view->jumpToIndex(int(catalog->pagesArr().indexOf(page)));
    QTRY_VERIFY(!view->isSettling());
    QTRY_COMPARE(view->nroPaginaVisible(), int(catalog->pagesArr().indexOf(page)) + 1);
}
