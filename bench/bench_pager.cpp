// Times page turns in the catalog view's pager under the offscreen platform:
// a catalog of 500 pages and one of 20 (each page a picture, a thumbnail, a
// text label, a product picture and a go-to button). Each size runs in a
// process of its own, opens the view afresh for every round and turns from
// the first page forward, so that both sizes time the same number of first
// visits. A turn is timed from the swipe's rest until the page is announced
// (the window rebuilt where due, "MULTIMEDIA_READY" from every new page),
// drawn and the event loop done with it (what the turn posted, its deferred
// deletions): its wall time and the event thread's CPU time. Before each turn
// the bench waits, as a user's swipe would, for the pictures decoded ahead.
// Printed: mean, median and worst of all turns and of each mode (rebuild
// turns, announce-only turns), then turns driven through the real drag and
// snap (mouse press, timed moves, release on the pager's viewport), and the
// peak memory of each size.
//
// "bench_pager sample" pages the 64-page sample catalog forward and back and
// prints its peak memory beside that of a bare window of the same process.
#include "com/Catalog.h"
#include "com/Public.h"
#include "com/config/Configuracion.h"
#include "com/util/HeapSettings.h"
#include "com/util/RowText.h"
#include "components/GraphicsBitmap.h"
#include "platform/DeviceFacts.h"
#include "platform/Folders.h"
#include "platform/Stage.h"
#include "support/fakes/PlatformFakes.h"
#include "views/CatalogContentView.h"
#include "views/ViewNavigator.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

const QString kScheduler = QStringLiteral("7500");

QString row(const QList<std::pair<QString, QString>> &attributes)
{
    QString text;
    QXmlStreamWriter w(&text);
    w.writeStartElement(QStringLiteral("row"));
    for (const auto &[name, value] : attributes)
        w.writeAttribute(name, value);
    w.writeEndElement();
    return text;
}

QString settings(const QString &xml) { return QString::fromLatin1(QUrl::toPercentEncoding(xml, "@*_+-./")); }

bool writePicture(const QString &path, QSize size, int seed)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 37) % 360, 80, 225));
    QPainter p(&image);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPixelSize(size.height() / 6);
    p.setFont(f);
    p.drawText(image.rect(), Qt::AlignCenter, QString::number(seed));
    p.end();
    return image.save(path, path.endsWith(QLatin1String(".jpg")) ? "JPEG" : "PNG", 85);
}

QStringList catalogRows(int pages, const QString &uploads)
{
    QStringList rows;
    int id = 800000;
    for (int p = 1; p <= pages; ++p) {
        const QString pageId = QString::number(700000 + p);
        const QString picture = QStringLiteral("bp_%1.jpg").arg(p);
        const QString thumb = QStringLiteral("bt_%1.jpg").arg(p);
        const QString product = QStringLiteral("br_%1.png").arg(p);
        writePicture(uploads + QLatin1Char('/') + picture, {1024, 768}, p);
        writePicture(uploads + QLatin1Char('/') + thumb, {160, 120}, p);
        writePicture(uploads + QLatin1Char('/') + product, {400, 300}, p + 1000);
        rows << row({{"IDUNIVOCO", "C7500"},
                     {"IDCONTENT", pageId},
                     {"IDRESOURCE", "1"},
                     {"ESVENTANA", "0"},
                     {"IDSCHEDULER", kScheduler},
                     {"TEXTO4", QString::number(p)},
                     {"TEXTO5", QStringLiteral("Page %1").arg(p)},
                     {"TEXTO6", QStringLiteral("Chapter %1").arg(p / 10)},
                     {"TEXTO7", p % 10 == 1 ? "1" : "0"},
                     {"FILENAME", picture},
                     {"PATHCONTENT", QStringLiteral("uploads/") + picture}});
        rows << row({{"IDUNIVOCO", "C7500"},
                     {"IDCONTENT", QString::number(++id)},
                     {"IDRESOURCE", "2"},
                     {"ESVENTANA", pageId},
                     {"IDSCHEDULER", kScheduler},
                     {"TEXTO5", "THUMBNAIL"},
                     {"FILENAME", thumb},
                     {"PATHCONTENT", QStringLiteral("uploads/") + thumb}});
        auto resource = [&](const QString &type, const QString &xml, const QString &text, const QString &file) {
            rows << row({{"IDUNIVOCO", QStringLiteral("U%1").arg(id + 1)},
                         {"IDCONTENT", QString::number(++id)},
                         {"IDRESOURCE", "7"},
                         {"ESVENTANA", pageId},
                         {"IDSCHEDULER", kScheduler},
                         {"TEXTO4", "1"},
                         {"TEXTO5", type},
                         {"TEXTO6", settings(xml)},
                         {"TEXTO7", "LAYOUT"},
                         {"TEXTO8", text},
                         {"TEXTO9", type},
                         {"FILENAME", file},
                         {"PATHCONTENT", file.isEmpty() ? QString() : QStringLiteral("uploads/") + file}});
        };
        resource("TEXT",
                 "<settings x=\"60\" y=\"40\" width=\"600\" height=\"60\" layer=\"1\" tipoFuente=\"DejaVu Sans\" "
                 "colorFuente=\"1F3A5F\" tamanoFuente=\"32\" fontAlpha=\"1\"/>",
                 QStringLiteral("Page %1 of %2").arg(p).arg(pages), {});
        resource("IMAGE", "<settings x=\"560\" y=\"300\" width=\"400\" height=\"300\" layer=\"0\"/>", {}, product);
        resource("GOTO", "<settings x=\"860\" y=\"660\" width=\"120\" height=\"70\" layer=\"1\"/>",
                 QString::number(700001), {});
    }
    return rows;
}

long peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// CPU time of the calling thread, in ms.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Turn {
    double wallMs = 0;
    double cpuMs = 0;
};

struct Stats {
    QList<Turn> turns;
    void add(const Turn &t) { turns << t; }
    QString line(const char *what) const
    {
        if (turns.isEmpty())
            return QStringLiteral("  %1: none\n").arg(QLatin1String(what), -14);
        QList<double> wall, cpu;
        double wallSum = 0, cpuSum = 0;
        for (const Turn &t : turns) {
            wall << t.wallMs;
            cpu << t.cpuMs;
            wallSum += t.wallMs;
            cpuSum += t.cpuMs;
        }
        std::sort(wall.begin(), wall.end());
        std::sort(cpu.begin(), cpu.end());
        const auto median = [](const QList<double> &v) {
            const qsizetype n = v.size();
            return n % 2 ? v.at(n / 2) : (v.at(n / 2 - 1) + v.at(n / 2)) / 2;
        };
        const double n = double(turns.size());
        return QStringLiteral(
                   "  %1 n=%2  wall mean %3 median %4 worst %5 ms | event thread mean %6 median %7 worst %8 ms\n")
            .arg(QLatin1String(what), -14)
            .arg(turns.size(), 3)
            .arg(wallSum / n, 6, 'f', 2)
            .arg(median(wall), 6, 'f', 2)
            .arg(wall.last(), 6, 'f', 2)
            .arg(cpuSum / n, 5, 'f', 2)
            .arg(median(cpu), 5, 'f', 2)
            .arg(cpu.last(), 5, 'f', 2);
    }
};

struct Rig {
    QTemporaryDir dir;
    QString uploads;
    platform::StageFake *stage = nullptr;
    Catalog catalog;
    QWidget window;
    ViewNavigator *nav = nullptr;

    Rig()
    {
        auto folders = std::make_unique<platform::FoldersFake>(dir.path());
        uploads = folders->documents() + QStringLiteral("/Qorvane/uploads");
        platform::Folders::install(std::move(folders));
        QDir().mkpath(uploads);
        auto fake = std::make_unique<platform::StageFake>();
        stage = fake.get();
        platform::Stage::install(std::move(fake));
        Public::widthDeviceScreen = 1024;
        Public::heightDeviceScreen = 768;
    }

    void build(const QStringList &rows, const QString &scheduler, const QString &univoco)
    {
        catalog.setIdScheduler(scheduler);
        catalog.setIdUnivoco(univoco);
        catalog.setNombre(QStringLiteral("Bench"));
        catalog.setOrientation(QStringLiteral("H"));
        catalog.setCatalogWidth(1024);
        catalog.setCatalogHeight(768);
        catalog.buildStructure(rows);
        Public::catalogCurrent = QPointer<Catalog>(&catalog);
        window.resize(1024, 768);
        nav = new ViewNavigator(&window);
        nav->setGeometry(0, 0, 1024, 768);
        nav->setTransitionDuration(0);
        nav->pushView(QStringLiteral("home"), [] { return new NavigatorView; });
        window.show();
    }

    // A fresh view at its first page, announced.
    CatalogContentView *open()
    {
        auto *view = qobject_cast<CatalogContentView *>(
            nav->pushView(CatalogContentView::NAME, [] { return new CatalogContentView; }));
        view->fadeDuration = 0;
        QSignalSpy announced(view, &CatalogContentView::pageAnnounced);
        if (!announced.wait(20000)) {
            std::fprintf(stderr, "the first page was never announced\n");
            return nullptr;
        }
        settle();
        return view;
    }

    void close()
    {
        nav->popView();
        settle();
    }

    // What the event loop of the running player would have done by now.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // What the event loop does for a turn once its page is announced: the
    // paint of what changed on the screen, what the announcement posted and
    // the deletions it left. The paint is the one the changes asked for, as
    // in the running player; nothing is repainted that did not change.
    static void finishTurn()
    {
        settle();
        QCoreApplication::processEvents();
    }

    // The pictures decoded ahead have arrived, as they would during a swipe.
    static void awaitDecodes()
    {
        while (GraphicsBitmap::decodesUnderWay() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        QCoreApplication::processEvents();
    }

    // One turn to page, the pager moved as a settled swipe leaves it.
    Turn turn(CatalogContentView *view, int page, bool *rebuilt)
    {
        QSignalSpy announced(view, &CatalogContentView::pageAnnounced);
        CatalogPager *pager = view->listaScroller();
        const int centre = view->nroPaginaCentralCache();
        QElapsedTimer timer;
        timer.start();
        const double cpu = threadCpuMs();
        emit pager->userScrollStarted();
        pager->setScrollPosition((page - 1) * pager->pageWidth());
        emit pager->cameToRest();
        while (announced.isEmpty())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        finishTurn();
        Turn t{timer.nsecsElapsed() / 1e6, threadCpuMs() - cpu};
        *rebuilt = view->nroPaginaCentralCache() != centre;
        return t;
    }

    // One turn to the next page through the real drag and its snap. wall:
    // from the release until the page is announced and drawn (the snap's
    // fixed animation included); cpu: the event thread from the press on,
    // per frame the pager moved.
    Turn drag(CatalogContentView *view, bool *ok)
    {
        QSignalSpy announced(view, &CatalogContentView::pageAnnounced);
        QSignalSpy frames(view->listaScroller(), &CatalogPager::positionChanged);
        QWidget *viewport = view->listaScroller()->viewport();
        const int before = view->nroPaginaActual();
        const QPoint from(760, 384);
        const double cpu = threadCpuMs();
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        // more than half a page at a finger's pace, held still, let go: the
        // pager snaps to the next page
        for (int dx = 20; dx <= 600; dx += 20) {
            QTest::mouseMove(viewport, from - QPoint(dx, 0), 16);
            QTest::qWait(16); // a finger's pace; the scroller moves on its frames
        }
        QTest::mouseMove(viewport, from - QPoint(600, 0), 120);
        QTest::qWait(120);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, from - QPoint(600, 0), 16);
        QElapsedTimer timer;
        timer.start();
        *ok = announced.wait(5000);
        if (!*ok)
            std::fprintf(stderr, "no page announced after the drag (at page %d, position %.0f)\n",
                         view->nroPaginaActual(), view->listaScroller()->scrollPosition());
        finishTurn();
        Turn t{timer.nsecsElapsed() / 1e6, (threadCpuMs() - cpu) / double(std::max<qsizetype>(1, frames.size()))};
        if (*ok && view->nroPaginaActual() != before + 1)
            std::fprintf(stderr, "the drag went from page %d to page %d\n", before, view->nroPaginaActual());
        *ok = *ok && view->nroPaginaActual() == before + 1;
        return t;
    }
};

constexpr int kRounds = 5;
constexpr int kTurnsPerRound = 19; // page 1 to page 20: first visits in either size
constexpr int kDrags = 10;

int runOne(int pages)
{
    Rig rig;
    rig.build(catalogRows(pages, rig.uploads), kScheduler, QStringLiteral("C7500"));
    Stats all, rebuilds, announces, drags;
    for (int round = 0; round < kRounds; ++round) {
        CatalogContentView *view = rig.open();
        if (!view)
            return 1;
        for (int page = 2; page <= kTurnsPerRound + 1; ++page) {
            Rig::awaitDecodes();
            bool rebuilt = false;
            const Turn t = rig.turn(view, page, &rebuilt);
            all.add(t);
            (rebuilt ? rebuilds : announces).add(t);
        }
        rig.close();
    }
    CatalogContentView *view = rig.open();
    if (!view)
        return 1;
    for (int i = 0; i < kDrags; ++i) {
        Rig::awaitDecodes();
        bool ok = false;
        drags.add(rig.drag(view, &ok));
        if (!ok) {
            std::fprintf(stderr, "a drag did not turn the page\n");
            return 1;
        }
    }
    rig.close();
    std::printf("pages=%d rounds=%d turns=%d peak_kb=%ld reclaims=%d\n", pages, kRounds, int(all.turns.size()),
                peakKb(), int(rig.stage->reclaims.size()));
    std::fputs(qPrintable(all.line("all turns") + rebuilds.line("rebuild") + announces.line("announce only")
                          + drags.line("drag and snap")
                          + QStringLiteral("  (drag and snap: wall from the release, the snap's animation included; "
                                           "event thread per frame of the drag and snap)\n")),
               stdout);
    return 0;
}

// The body rows of a catalog file, each as the text of its own element.
QStringList bodyRows(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader reader(&file);
    QStringList rows;
    bool inBody = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == QLatin1String("body"))
            inBody = true;
        else if (reader.isEndElement() && reader.name() == QLatin1String("body"))
            inBody = false;
        else if (inBody && reader.isStartElement() && reader.name() == QLatin1String("row")) {
            QList<std::pair<QString, QString>> attributes;
            for (const QXmlStreamAttribute &a : reader.attributes())
                attributes.append({a.name().toString(), a.value().toString()});
            rows << row(attributes);
        }
    }
    return rows;
}

// Pages the 64-page sample forward and back, each turn through the pager.
int runSample()
{
    Rig rig;
    const QString sample = QStringLiteral(QZM_BIN_DIR "/../sample-catalogs");
    for (QDirIterator it(sample + QStringLiteral("/content/uploads"), QDir::Files); it.hasNext();) {
        const QString file = it.next();
        QFile::copy(file, rig.uploads + QLatin1Char('/') + QFileInfo(file).fileName());
    }
    const QStringList rows = bodyRows(sample + QStringLiteral("/catalogs/230.xml"));
    if (rows.isEmpty()) {
        std::fprintf(stderr, "no sample catalog 230 under %s\n", qPrintable(sample));
        return 1;
    }
    rig.build(rows, QStringLiteral("7230"), QStringLiteral("C230"));
    CatalogContentView *view = rig.open();
    if (!view)
        return 1;
    const int pages = int(view->arrayElementos().size());
    Stats turns;
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 1; i < pages; ++i) {
            Rig::awaitDecodes();
            bool rebuilt = false;
            const int page = pass == 0 ? i + 1 : pages - i;
            turns.add(rig.turn(view, page, &rebuilt));
        }
    }
    rig.close();
    std::printf("sample pages=%d peak_kb=%ld\n", pages, peakKb());
    std::fputs(qPrintable(turns.line("sample turns")), stdout);
    return 0;
}

// A bare window of the same process and libraries, shown and drawn. The
// image plug-ins, which the viewer loads at run time to read its pictures,
// are loaded too (each made ready to read, nothing read); no catalog, no
// pictures, none of the viewer's code runs.
int runBare()
{
    for (const QByteArray &format : QImageReader::supportedImageFormats()) {
        QBuffer none;
        QImageReader(&none, format).canRead();
    }
    QWidget window;
    window.resize(1024, 768);
    window.show();
    window.repaint();
    QCoreApplication::processEvents();
    std::printf("bare peak_kb=%ld\n", peakKb());
    return 0;
}

// Runs this program again with args and returns its output and peak.
bool child(const QStringList &args, long *peak)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QCoreApplication::applicationFilePath(), args);
    if (!process.waitForFinished(900000) || process.exitCode() != 0) {
        std::fprintf(stderr, "run of %s failed\n", qPrintable(args.join(u' ')));
        return false;
    }
    const QByteArray out = process.readAllStandardOutput();
    std::fputs(out.constData(), stdout);
    std::fflush(stdout);
    const qsizetype at = out.indexOf("peak_kb=");
    *peak = at < 0 ? 0 : out.mid(at + 8).split(' ').value(0).split('\n').value(0).toLong();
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
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    if (mode == QLatin1String("--one"))
        return runOne(args.value(2).toInt());
    if (mode == QLatin1String("--sample-one"))
        return runSample();
    if (mode == QLatin1String("--bare-one"))
        return runBare();
    // each run in a process of its own, so that each peak is its own
    if (mode == QLatin1String("sample")) {
        long sample = 0, bare = 0;
        if (!child({QStringLiteral("--bare-one")}, &bare) || !child({QStringLiteral("--sample-one")}, &sample))
            return 1;
        if (bare > 0)
            std::printf("peak ratio sample/bare window: %.2f (bare: a shown 1024x768 window, the program's "
                        "libraries and its image plug-ins loaded)\n",
                        double(sample) / double(bare));
        return 0;
    }
    long peaks[2] = {0, 0};
    const int sizes[2] = {500, 20};
    for (int i = 0; i < 2; ++i)
        if (!child({QStringLiteral("--one"), QString::number(sizes[i])}, &peaks[i]))
            return 1;
    if (peaks[1] > 0)
        std::printf("peak ratio 500/20 pages: %.2f\n", double(peaks[0]) / double(peaks[1]));
    return 0;
}
