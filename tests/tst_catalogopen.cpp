// Opening a catalog through the launch sequence: what reaches the screen
// between the "Building Content" popup and the viewer. The viewer is created
// transparent and fades in after it has closed the popup; no frame in between
// shows the bare background.
#include "com/Catalog.h"
#include "com/Public.h"
#include "com/config/Configuracion.h"
#include "com/databases/sqlite/DataBaseHelper.h"
#include "components/BuildingCatalogPopUp.h"
#include "platform/Folders.h"
#include "platform/Stage.h"
#include "support/PlayerState.h"
#include "support/RowFixtures.h"
#include "support/ThemeFake.h"
#include "support/fakes/PlatformFakes.h"
#include "views/CatalogContentView.h"
#include "views/CatalogLauncher.h"
#include "views/ViewNavigator.h"

#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QPointer>
#include <QScreen>
#include <QTest>

using namespace RowFixtures;

namespace {
const QString SCHEDULER = QStringLiteral("7302");
// the theme's background behind the pages: dark, so that the first faint
// frames of the fade-in stand out from the white navigator
constexpr quint32 kBackground = 0x203040;

// The view that launches; it stays under the viewer, as the home view does.
class LaunchingView : public NavigatorView {
public:
    LaunchingView() { setDestructionPolicy(DestructionPolicy::Never); }
};

// A viewer that closes the popup when it shows and stays transparent.
class TransparentViewer : public NavigatorView {
public:
    TransparentViewer()
    {
        auto *effect = new QGraphicsOpacityEffect(this);
        effect->setOpacity(0);
        setGraphicsEffect(effect);
    }

protected:
    void activate() override
    {
        if (BuildingCatalogPopUp *p = Public::buildingCatalogPopUp) {
            p->close();
            Public::buildingCatalogPopUp.clear();
        }
    }
};

// The player's window. While recording, keeps its picture on the screen (as
// the platform holds it) after every repaint that changed it, with the
// viewer's opacity at that frame.
class RecordedWindow : public QWidget {
public:
    struct Frame {
        QImage picture;
        qreal viewerOpacity;
    };
    std::function<qreal()> viewerOpacity;
    QList<Frame> frames;

    QImage onScreen() { return screen()->grabWindow(winId()).toImage(); }
    // the frame on the screen now is the first
    void record()
    {
        frames = {{onScreen(), viewerOpacity()}};
        m_recording = true;
    }
    void stop() { m_recording = false; }

protected:
    bool event(QEvent *e) override
    {
        const bool done = QWidget::event(e);
        if (e->type() == QEvent::UpdateRequest && m_recording) {
            QImage picture = onScreen();
            if (picture != frames.constLast().picture)
                frames.append({std::move(picture), viewerOpacity()});
        }
        return done;
    }

private:
    bool m_recording = false;
};

// Whether the area of the picture is one flat colour.
bool flat(const QImage &picture, const QRect &area)
{
    const QRgb first = picture.pixel(area.topLeft());
    for (int y = area.top(); y <= area.bottom(); y += 4)
        for (int x = area.left(); x <= area.right(); x += 4)
            if (picture.pixel(x, y) != first)
                return false;
    return true;
}

qreal opacityOf(const QWidget *view)
{
    auto *effect = view ? qobject_cast<QGraphicsOpacityEffect *>(view->graphicsEffect()) : nullptr;
    return effect ? effect->opacity() : 1.0;
}
} // namespace

class TestCatalogOpen : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void everyFrameShowsThePopupOrTheViewer();
    void windowUpdatesComeBackWithoutAFadeIn_data();
    void windowUpdatesComeBackWithoutAFadeIn();

private:
    CatalogLauncher *launcher();

    std::unique_ptr<PlayerState> m_state;
    std::unique_ptr<Catalog> m_catalog;
    std::unique_ptr<RecordedWindow> m_window;
    ViewNavigator *m_nav = nullptr;
};

void TestCatalogOpen::init()
{
    m_state = std::make_unique<PlayerState>();
    platform::Stage::install(std::make_unique<platform::StageFake>());
    Public::DEVICE_OS = Public::OS_DESKTOP.get();
    Public::loadTheme(std::make_unique<ThemeFake>(QList<quint32>{kBackground}));
    // the catalog's rows as a finished content sync of the account leaves them
    const QString product = platform::Folders::instance().documents() + QStringLiteral("/Qorvane");
    QVERIFY(QDir().mkpath(product));
    Configuracion::cargar(product, QString());
    Configuracion::configurarDatos(QStringLiteral("eva"), Configuracion::getServers().value(0), QString(), false,
                                   QString(), false);
    QVERIFY(Configuracion::getServerSeleccionado());
    {
        DataBaseHelper db(Configuracion::getTerminal(), Configuracion::getServerSeleccionado()->label);
        db.initDataBase();
        const QString header = rowXml({{QStringLiteral("IDUNIVOCO"), QStringLiteral("C302")},
                                       {QStringLiteral("IDSCHEDULER"), SCHEDULER},
                                       {QStringLiteral("ESVENTANA"), QStringLiteral("-1")},
                                       {QStringLiteral("TEXTO5"), QStringLiteral("CATALOGOMULTIMEDIA_302")}});
        db.insertarNuevosCatalogosIndice(
            {IndexItem{SCHEDULER, QStringLiteral("C302"), QStringLiteral("302"), {}, QStringLiteral("1"), header}});
        // each page a picture in two tones
        QVERIFY(QDir().mkpath(product + QStringLiteral("/uploads")));
        QImage picture(1024, 768, QImage::Format_RGB32);
        picture.fill(QColor::fromRgb(kBackground));
        for (int y = 0; y < picture.height(); y += 64)
            for (int x = 0; x < picture.width(); ++x)
                for (int band = 0; band < 16; ++band)
                    picture.setPixel(x, y + band, 0xffe0c080);
        RowItemList items;
        for (int i = 1; i <= 6; ++i) {
            QVERIFY(picture.save(product + QStringLiteral("/uploads/p%1.jpg").arg(2000 + i), "JPG"));
            RowItem item;
            item.idscheduler = SCHEDULER;
            item.row = pageRow(SCHEDULER, QString::number(2000 + i), QString::number(i));
            item.descargado = true;
            items << item;
        }
        db.insertarContenidos(items);
        db.activarContenidosDescargadosCatalogo(SCHEDULER);
        db.closeConnection();
    }
    m_catalog = std::make_unique<Catalog>();
    m_catalog->setIdScheduler(SCHEDULER);
    m_catalog->setIdUnivoco(QStringLiteral("C302"));
    m_catalog->setIdCatalogo(QStringLiteral("302"));
    m_catalog->setOrientation(QStringLiteral("H"));
    m_catalog->setTipoCatalogo(Catalog::TIPOCATALOGO_MULTIMEDIA);
    m_catalog->setCatalogWidth(1024);
    m_catalog->setCatalogHeight(768);
    Public::catalogCurrent = QPointer<Catalog>(m_catalog.get());

    m_window = std::make_unique<RecordedWindow>();
    m_window->resize(1024, 768);
    m_nav = new ViewNavigator(m_window.get());
    m_nav->setGeometry(0, 0, 1024, 768);
    // the player's navigator: white behind its views
    QPalette palette = m_nav->palette();
    palette.setColor(QPalette::Window, Qt::white);
    m_nav->setPalette(palette);
    m_nav->setAutoFillBackground(true);
    m_nav->pushView(QStringLiteral("home"), [] { return new LaunchingView; });
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TestCatalogOpen::cleanup()
{
    m_window.reset();
    Public::catalogCurrent = QPointer<Catalog>();
    m_catalog.reset();
    m_state.reset();
}

CatalogLauncher *TestCatalogOpen::launcher()
{
    auto *launcher = new CatalogLauncher(m_nav->activeView(), Public::MEDIUM.get());
    launcher->stepDelay = 20;
    launcher->fadeDuration = 20;
    return launcher;
}

// The slide and the fade-in keep their lengths; the frame that takes the
// popup off the screen already shows the viewer.
void TestCatalogOpen::everyFrameShowsThePopupOrTheViewer()
{
    ViewNavigator::registerView(CatalogContentView::NAME, [] { return new CatalogContentView; });
    CatalogLauncher *launch = launcher();
    // a guard far above any wait of the fade's first step
    launch->popUpHoldLimit = 60000;
    m_window->viewerOpacity = [this] {
        auto *viewer = qobject_cast<CatalogContentView *>(m_nav->activeView());
        return viewer ? opacityOf(viewer) : 0.0;
    };
    connect(launch, &CatalogLauncher::pushing, this,
            [&] { connect(launch->cPopUp(), &PopUpContainer::closed, this, [&] { m_window->record(); }); });
    launch->start();
    QTRY_VERIFY_WITH_TIMEOUT(!m_window->frames.isEmpty() && m_window->frames.constLast().viewerOpacity >= 1.0, 10000);
    QTRY_VERIFY(!m_nav->isTransitionRunning());
    QVERIFY(m_window->updatesEnabled());
    m_window->stop();

    const QList<RecordedWindow::Frame> frames = m_window->frames;
    const QRect area = m_window->rect().adjusted(40, 40, -40, -40);
    // the popup's frame, then at least one of the fade-in
    QVERIFY2(frames.size() >= 2, qPrintable(QString::number(frames.size())));
    QVERIFY(!flat(frames.first().picture, area));
    for (qsizetype i = 1; i < frames.size(); ++i) {
        QVERIFY2(!flat(frames[i].picture, area), qPrintable(QStringLiteral("frame %1 is blank").arg(i)));
        QVERIFY2(frames[i].viewerOpacity > 0, qPrintable(QStringLiteral("frame %1 before the fade-in").arg(i)));
    }
}

void TestCatalogOpen::windowUpdatesComeBackWithoutAFadeIn_data()
{
    QTest::addColumn<bool>("viewerLeaves");
    QTest::addColumn<int>("holdLimit");
    // the guard ends the hold of a viewer that never fades in
    QTest::newRow("viewer stays transparent") << false << 50;
    // a viewer that goes takes its hold with it, whatever the guard
    QTest::newRow("viewer leaves") << true << 60000;
}

void TestCatalogOpen::windowUpdatesComeBackWithoutAFadeIn()
{
    QFETCH(bool, viewerLeaves);
    QFETCH(int, holdLimit);
    ViewNavigator::registerView(CatalogContentView::NAME, [] { return new TransparentViewer; });
    CatalogLauncher *launch = launcher();
    launch->popUpHoldLimit = holdLimit;
    // the popup closes in the push; the screen still shows it afterwards
    bool heldAtPush = false;
    QImage held;
    connect(launch, &CatalogLauncher::pushed, this, [&] {
        heldAtPush = !m_window->updatesEnabled();
        held = m_window->onScreen();
    });
    launch->start();
    QTRY_VERIFY(dynamic_cast<TransparentViewer *>(m_nav->activeView()));
    QVERIFY(!Public::buildingCatalogPopUp);
    QVERIFY(heldAtPush);
    if (viewerLeaves)
        m_nav->popView();
    // the popup leaves the screen
    QTRY_VERIFY(m_window->updatesEnabled());
    QTRY_VERIFY(m_window->onScreen() != held);
}

QTEST_MAIN(TestCatalogOpen)
#include "tst_catalogopen.moc"
