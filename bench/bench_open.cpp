// Times the open of the 64-page sample catalog under the offscreen platform:
// from the tap (the launch sequence's start) until the first page is fully
// drawn (announced, the view's fade-in ended, the window painted). The
// launch sequence holds fixed pauses and effects that stay as they are: the
// fade-out of the launching view, the pause before the structure build and
// the one before the push, and the viewer's slide in, which its own fade-in
// runs beside. Printed for each of five opens: the whole time, those fixed
// parts, the wall time beyond them (what our work adds to the fixed path; it
// can fall a little below 0, as timers start before the work they wait on
// ends), the event thread's CPU time (our own work, wherever it ran), and the
// moments (from the tap) at which the building popup closed and the first
// page was announced; then the best open. A last, separate open takes every
// frame that reaches the screen between the popup's close and the end of the
// viewer's fade-in (the window's picture after each of its repaints, as the
// platform holds it) and counts the frames whose page area shows no page
// (blank: one flat colour), with how long after the close the first frame
// came and how far the viewer had faded in by then.
#include "com/Catalog.h"
#include "com/Public.h"
#include "com/config/Configuracion.h"
#include "com/databases/sqlite/DataBaseHelper.h"
#include "com/util/HeapSettings.h"
#include "components/BuildingCatalogPopUp.h"
#include "platform/Folders.h"
#include "platform/SecretStore.h"
#include "platform/Stage.h"
#include "support/fakes/PlatformFakes.h"
#include "views/CatalogContentView.h"
#include "views/CatalogLauncher.h"
#include "views/ViewNavigator.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QLoggingCategory>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kOpens = 5;
// the viewer's slide in, and its fade-in that runs beside it
constexpr int kSlideMs = 300;
constexpr int kViewFadeMs = 300;
const QString kScheduler = QStringLiteral("7230");
const QString kUnivoco = QStringLiteral("C230");

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The header and body rows of a catalog file, each as the text of its own element.
bool readRows(const QString &path, QString *header, QStringList *body)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader reader(&file);
    bool inBody = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("body"))
            inBody = true;
        if (!reader.isStartElement() || reader.name() != QLatin1String("row"))
            continue;
        QString text;
        QXmlStreamWriter w(&text);
        w.writeStartElement(QStringLiteral("row"));
        for (const QXmlStreamAttribute &a : reader.attributes())
            w.writeAttribute(a.name().toString(), a.value().toString());
        w.writeEndElement();
        if (inBody)
            *body << text;
        else
            *header = text;
    }
    return !reader.hasError() && !body->isEmpty();
}

// Stores the rows as a finished content sync of the account leaves them.
bool storeCatalog(const QString &header, const QStringList &rows)
{
    DataBaseHelper db(Configuracion::getTerminal(), Configuracion::getServerSeleccionado()->label);
    bool failed = false;
    QObject::connect(&db, &DataBaseHelper::error, [&failed] { failed = true; });
    db.initDataBase();
    db.insertarNuevosCatalogosIndice(
        {IndexItem{kScheduler, kUnivoco, QStringLiteral("230"), {}, QStringLiteral("1"), header}});
    RowItemList items;
    for (const QString &text : rows) {
        RowItem item;
        item.idscheduler = kScheduler;
        item.row = text;
        item.descargado = true;
        items << item;
    }
    db.insertarContenidos(items);
    db.activarContenidosDescargadosCatalogo(kScheduler);
    db.closeConnection();
    return !failed;
}

// True when the page area of the shot is one flat colour: no page drawn.
// The raster engine fills a flat area exactly, so a small step tells the
// first faint frames of the fade from the background.
bool blank(const QImage &shot)
{
    const QRect area = shot.rect().adjusted(40, 40, -40, -40);
    const QRgb first = shot.pixel(area.topLeft());
    for (int y = area.top(); y <= area.bottom(); y += 7)
        for (int x = area.left(); x <= area.right(); x += 7)
            if (qAbs(qGray(shot.pixel(x, y)) - qGray(first)) > 2)
                return false;
    return true;
}

// The player's window; presented() runs after each repaint of it, when the
// new frame is what the platform shows.
class ScreenWindow : public QWidget {
public:
    std::function<void()> presented;

protected:
    bool event(QEvent *e) override
    {
        const bool done = QWidget::event(e);
        if (e->type() == QEvent::UpdateRequest && presented)
            presented();
        return done;
    }
};

struct Open {
    double wallMs = 0;
    double cpuMs = 0;
    double popupClosedMs = -1;
    double announcedMs = -1;
    double fixedMs = 0;
    int frames = 0;
    int blankFrames = 0;
    double firstFrameMs = -1; // after the popup's close
    double firstFrameOpacity = -1;
};

bool openOnce(ScreenWindow &window, ViewNavigator *nav, bool grabFrames, Open *open)
{
    // the home view stays under the viewer, as the player's does
    auto *home = nav->pushView(QStringLiteral("home"), [] {
        auto *v = new NavigatorView;
        v->setDestructionPolicy(NavigatorView::DestructionPolicy::Never);
        return v;
    });
    auto *launcher = new CatalogLauncher(home, Public::SMALL.get());
    // the fixed parts on the way to the first page: the fade-out, the two
    // pauses and the slide with the fade-in beside it
    open->fixedMs = launcher->fadeDuration + 2 * launcher->stepDelay + std::max(kSlideMs, kViewFadeMs);

    Catalog *catalog = Public::catalogCurrent.get();
    catalog->clearPages();
    QElapsedTimer clock;
    CatalogContentView *view = nullptr;
    // what the screen shows when the popup closes; in the open that grabs,
    // each later frame that differs from the one before is a new frame
    QImage last;
    const auto screenShot = [&window] { return window.screen()->grabWindow(window.winId()).toImage(); };
    QObject::connect(launcher, &CatalogLauncher::pushing, launcher, [&] {
        if (BuildingCatalogPopUp *popup = launcher->cPopUp())
            QObject::connect(popup, &PopUpContainer::closed, nav, [&] {
                open->popupClosedMs = clock.nsecsElapsed() / 1e6;
                if (grabFrames)
                    last = screenShot();
            });
    });
    QObject::connect(launcher, &CatalogLauncher::pushed, launcher, [&] {
        view = qobject_cast<CatalogContentView *>(nav->activeView());
        if (!view)
            return;
        QObject::connect(view, &CatalogContentView::pageAnnounced, view, [&] {
            if (open->announcedMs < 0)
                open->announcedMs = clock.nsecsElapsed() / 1e6;
        });
    });
    bool failed = false;
    QObject::connect(launcher, &CatalogLauncher::failed, launcher, [&failed] { failed = true; });
    const double cpu = threadCpuMs();
    clock.start();
    launcher->start();
    const auto opacity = [&] {
        auto *effect = view ? qobject_cast<QGraphicsOpacityEffect *>(view->graphicsEffect()) : nullptr;
        return effect ? effect->opacity() : 1.0;
    };
    const auto faded = [&] { return opacity() >= 1.0; };
    if (grabFrames)
        window.presented = [&] {
            if (open->popupClosedMs < 0 || (faded() && !nav->isTransitionRunning()))
                return;
            const QImage shot = screenShot();
            if (shot == last)
                return; // nothing new reached the screen
            last = shot;
            if (++open->frames == 1) {
                open->firstFrameMs = clock.nsecsElapsed() / 1e6 - open->popupClosedMs;
                open->firstFrameOpacity = opacity();
            }
            if (blank(shot))
                ++open->blankFrames;
        };
    while (!failed && (!view || open->announcedMs < 0 || !faded() || nav->isTransitionRunning())) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (clock.elapsed() > 20000) {
            std::fprintf(stderr, "the open did not end\n");
            return false;
        }
    }
    window.presented = nullptr;
    window.repaint();
    open->wallMs = clock.nsecsElapsed() / 1e6;
    open->cpuMs = threadCpuMs() - cpu;
    if (failed)
        return false;
    nav->popToFirstView();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    HeapSettings::apply(); // as the player does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QTemporaryDir dir;
    auto folders = std::make_unique<platform::FoldersFake>(dir.path());
    const QString product = folders->documents() + QStringLiteral("/Qorvane");
    platform::Folders::install(std::move(folders));
    platform::SecretStore::install(std::make_unique<platform::SecretStoreFake>());
    platform::Stage::install(std::make_unique<platform::StageFake>());
    QDir().mkpath(product + QStringLiteral("/uploads"));
    const QString sample = QStringLiteral(QZM_BIN_DIR "/../sample-catalogs");
    for (QDirIterator it(sample + QStringLiteral("/content/uploads"), QDir::Files); it.hasNext();) {
        const QString file = it.next();
        QFile::copy(file, product + QStringLiteral("/uploads/") + QFileInfo(file).fileName());
    }
    Configuracion::cargar(product, QString());
    Configuracion::configurarDatos(QStringLiteral("bench"), Configuracion::getServers().value(0), QString(), false,
                                   QString(), false);
    QString header;
    QStringList rows;
    if (!Configuracion::getServerSeleccionado()
        || !readRows(sample + QStringLiteral("/catalogs/230.xml"), &header, &rows) || !storeCatalog(header, rows)) {
        std::fprintf(stderr, "cannot store the sample catalog 230 (from %s)\n", qPrintable(sample));
        return 1;
    }
    Public::DEVICE_OS = Public::OS_DESKTOP.get();
    Catalog catalog;
    catalog.setIdScheduler(kScheduler);
    catalog.setIdUnivoco(kUnivoco);
    catalog.setIdCatalogo(QStringLiteral("230"));
    catalog.setOrientation(QStringLiteral("H"));
    catalog.setTipoCatalogo(Catalog::TIPOCATALOGO_MULTIMEDIA);
    catalog.setCatalogWidth(1024);
    catalog.setCatalogHeight(768);
    Public::catalogCurrent = QPointer<Catalog>(&catalog);

    ViewNavigator::registerView(CatalogContentView::NAME, [] { return new CatalogContentView; });
    ScreenWindow window;
    window.resize(1024, 768);
    auto *nav = new ViewNavigator(&window);
    // the navigator's background as the player gives it (the theme's white)
    QPalette palette = nav->palette();
    palette.setColor(QPalette::Window, Qt::white);
    nav->setPalette(palette);
    nav->setAutoFillBackground(true);
    nav->setGeometry(0, 0, 1024, 768);
    nav->pushView(QStringLiteral("start"), [] { return new NavigatorView; });
    window.show();

    std::printf("open of the 64-page sample: tap to first page fully drawn\n");
    Open best;
    for (int i = 1; i <= kOpens; ++i) {
        Open o;
        if (!openOnce(window, nav, false, &o))
            return 1;
        std::printf("open %d: %.1f ms, fixed pauses and effects %.0f ms, own work beyond them %.1f ms, "
                    "event thread %.1f ms CPU; popup closed at %.1f ms, first page announced at %.1f ms\n",
                    i, o.wallMs, o.fixedMs, o.wallMs - o.fixedMs, o.cpuMs, o.popupClosedMs, o.announcedMs);
        std::fflush(stdout);
        if (i == 1 || o.wallMs < best.wallMs)
            best = o;
    }
    Open shots;
    if (!openOnce(window, nav, true, &shots))
        return 1;
    std::printf("best open: %.1f ms = fixed pauses and effects %.0f ms + own work %.1f ms (event thread %.1f ms CPU)\n",
                best.wallMs, best.fixedMs, best.wallMs - best.fixedMs, best.cpuMs);
    std::printf("frames on the screen from the popup's close to the end of the fade-in, in a separate open: %d, "
                "blank: %d; the first %.1f ms after the close, the viewer at opacity %.3f\n",
                shots.frames, shots.blankFrames, shots.firstFrameMs, shots.firstFrameOpacity);
    Public::catalogCurrent = QPointer<Catalog>();
    return 0;
}
