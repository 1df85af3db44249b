// The home list at 10, 100, 2,000 and 10,000 catalogs. A generated fixture
// (every catalog a header row with its own JPEG cover and two pages) is
// served by the local catalog server; for each size a fresh process signs
// in (the index sync, covers fetched), makes the catalog list and then
// measures, in an offscreen window of 1024 x 808:
// - from the catalog list being ready to the home list painted;
// - the resident set on home, and the card widgets that exist;
// - one scroll of the whole list from top to bottom, a Page Down at a time
//   (every card in view takes another catalog), each frame the event
//   thread's CPU time for the key and the paint that follows it.
// The index sync of 10,000 catalogs (time and peak resident set) is printed
// beside them.
//
//   bench_homelist                      the whole run
//   bench_homelist --fixture DIR N      writes a fixture of N catalogs (account
//                                       "bench", password "bench") and exits
#include "CatalogServerProcess.h"
#include "com/Catalog.h"
#include "com/Public.h"
#include "com/ZovCatalog.h"
#include "com/config/Configuracion.h"
#include "com/core/IndexSyncHelper.h"
#include "com/renderer/CatalogRendererList.h"
#include "com/util/HeapSettings.h"
#include "components/PictureCache.h"
#include "platform/Folders.h"
#include "platform/SecretStore.h"
#include "platform/Stage.h"
#include "platform/widgets/StageDesktop.h"
#include "support/fakes/PlatformFakes.h"
#include "themes/DumoSelkoClientes/QzmTheme.h"
#include "themes/DumoSelkoClientes/skins/CustomActionBarSkin.h"
#include "views/StartViews.h"
#include "views/ViewNavigator.h"
#include "views/qorvanePlayerCatalogsHomeView.h"

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// Ascending order matters: main writes the fixture for the last entry and compares its figures
// with the first. Each size also needs its account "bench<N>", which writeFixture makes from this
// same array.
constexpr int kSizes[] = {10, 100, 2000, 10000};

// Creates the parent folders and replaces a file that is already there. True only when the file
// opened and write() took every byte; an empty array gives an empty file and counts as success.
bool put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray jpeg(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return bytes;
}

// A cover of its own for every catalog: a colour from its number, and the number.
QByteArray coverOf(int n, bool portrait)
{
    QImage image(portrait ? QSize(300, 400) : QSize(400, 300), QImage::Format_RGB32);
    // 47 and 360 share no factor, so a hue comes back only after 360 catalogs: catalog 1 gets 47,
    // catalog 8 gets 376 % 360 = 16.
    image.fill(QColor::fromHsv((n * 47) % 360, 160, 200));
    QPainter p(&image);
    p.setPen(Qt::white);
    QFont font;
    font.setPixelSize(72);
    font.setBold(true);
    p.setFont(font);
    p.drawText(image.rect(), Qt::AlignCenter, QString::number(n));
    p.end();
    return jpeg(image);
}

// Padded to five digits, so that names compared as text keep the order of their numbers: 7 gives
// "Catalog 00007", which comes before "Catalog 00010".
QString catalogName(int n) { return u"Catalog %1"_s.arg(n, 5, 10, QLatin1Char('0')); }

// Catalogs 1..count, every third portrait; accounts "bench" (all of them)
// and "bench<N>" (the first N) for each size of the run.
bool writeFixture(const QString &dir, int count)
{
    QImage pageImage(64, 48, QImage::Format_RGB32);
    pageImage.fill(Qt::lightGray);
    // Encoded once and written for every page and page thumbnail; only the covers are drawn and
    // encoded per catalog.
    const QByteArray page = jpeg(pageImage);
    QStringList ids;
    bool ok = true;
    for (int i = 1; i <= count; ++i) {
        const QString id = QString::number(i);
        ids << id;
        const bool portrait = i % 3 == 0;
        // The ids derive from the catalog number: catalog 12 gets IDUNIVOCO "H12" and IDSCHEDULER
        // "912". The page rows below repeat the same IDSCHEDULER and CATALOG_ID, which ties them
        // to this header.
        QString xml = u"<catalog><header><row IDUNIVOCO=\"H%1\" IDSCHEDULER=\"9%1\" CATALOG_ID=\"%1\" "
                      "APP=\"CATALOGOMULTIMEDIA\" ESVENTANA=\"-1\" TEXTO6=\"%2\" TEXTO7=\"Catalog number %1 of "
                      "the generated account, with its own cover and two pages.\" TEXTO8=\"%3\" FILENAME=\"\" "
                      "PATHCONTENT=\"\" PATHCONTENT_SNAPSHOT=\"snap/cover%1.jpg\" ACTUALIZADO_CATALOG=\"%1\"/>"
                      "</header><body>"_s.arg(id, catalogName(i), portrait ? u"V"_s : u"H"_s);
        for (int p = 1; p <= 2; ++p) {
            // The first arg() fills each %1 with the catalog, the second each %2 with the page, so
            // page 1 of catalog 12 has IDCONTENT "121". The page is a single digit, which keeps
            // these joined ids unique.
            xml += u"<row IDUNIVOCO=\"P%1_%2\" IDSCHEDULER=\"9%1\" CATALOG_ID=\"%1\" APP=\"CATALOGOMULTIMEDIA\" "
                   "ESVENTANA=\"0\" IDCONTENT=\"%1%2\" NOMBRE=\"Page %2\" FILENAME=\"p%1_%2.jpg\" "
                   "PATHCONTENT=\"docs/p%1_%2.jpg\"/>"_s.arg(id)
                       .arg(p);
            // put() stands left of && so that it runs even after an earlier failure; one failed
            // write still leaves ok false to the end.
            ok = put(dir + u"/content/docs/p%1_%2.jpg"_s.arg(id).arg(p), page) && ok;
            ok = put(dir + u"/content/imgTmp/160_p%1_%2.jpg"_s.arg(id).arg(p), page) && ok;
        }
        xml += u"</body></catalog>"_s;
        ok = put(dir + u"/catalogs/"_s + id + u".xml"_s, xml.toUtf8()) && ok;
        // the server's cover thumbnail: "200_" for a landscape catalog, "113_" for a portrait one
        ok = put(dir + u"/content/imgTmp/%1cover%2.jpg"_s.arg(portrait ? u"113_"_s : u"200_"_s, id),
                 coverOf(i, portrait))
             && ok;
    }
    QString accounts = u"# name|password|signature|sendStatistics|notShare|catalogs|session\n"_s;
    accounts += u"bench|bench|IDX-1|0|0|%1|\n"_s.arg(ids.join(u','));
    // Sizes above count get no account: a fixture of 100 catalogs has "bench", "bench10" and
    // "bench100". The ids were added in ascending order, so mid(0, size) is catalogs 1 to size.
    for (int size : kSizes)
        if (size <= count)
            accounts += u"bench%1|bench|IDX-1|0|0|%2|\n"_s.arg(size).arg(ids.mid(0, size).join(u','));
    return put(dir + u"/accounts.txt"_s, accounts.toUtf8()) && ok;
}

// CPU time of the calling thread alone: sleeping and the work of other threads don't count. Only
// the difference of two readings taken on the same thread means anything.
qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The second field of statm is the resident set in pages, so with pages of 4096 bytes 25600 pages
// give 25600 * 4 = 102400 KB. An unreadable file or a missing field gives 0.
qint64 rssKb()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

// Linux gives ru_maxrss in kilobytes. It is a high-water mark that never falls during the process,
// so it has to be read right after the step it is meant to describe.
qint64 peakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Counts the paints of one widget.
class PaintCounter : public QObject {
public:
    // The watched widget owns the counter, so the two are deleted together and the filter needs no
    // removal.
    explicit PaintCounter(QWidget *w) : QObject(w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the widget. The count therefore rises just before the
        // widget paints, and callers look at it after processEvents() has returned.
        return false;
    }
};

// Runs the event loop until done() holds, or returns false after ms milliseconds. The condition is
// tested before the deadline, so one that already holds succeeds even with 0 ms.
bool runUntil(const std::function<bool()> &done, int ms)
{
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// Takes the nearest rank of a sorted copy, so the caller's order stays. With 20 values and p =
// 0.95 the index is int(18.05 + 0.5) = 18, the 19th smallest; with an even count the median is the
// upper of the middle two.
double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(qMin(values.size() - 1, qsizetype(p * double(values.size() - 1) + 0.5)));
}

// One size in this process. Prints one line of figures:
// "RESULT n syncMs syncPeakKb listMs paintedMs listRssKb homeRssKb cards frames medianMs p95Ms maxMs
// scrolledRssKb coversKept decodes"
int runSize(int n, const QString &port)
{
    QLoggingCategory::setFilterRules(u"*=false\n*.critical=true"_s);
    // Declared before the window and the sync helper, so it is destroyed after them and the folder
    // outlasts whatever works in it.
    QTemporaryDir root;
    // Has to come before the configuration is loaded, as the path given to cargar() is built from
    // this instance.
    platform::Folders::install(std::make_unique<platform::FoldersFake>(root.path()));
    static_cast<platform::FoldersFake &>(platform::Folders::instance())
        .setApplicationFolder(QStringLiteral(QZM_BIN_DIR));
    platform::SecretStore::install(std::make_unique<platform::SecretStoreFake>());
    Configuracion::setBuiltInServersForTests(u"Local|127.0.0.1|%1|JVT|webQzm"_s.arg(port));
    Configuracion::cargar(platform::Folders::instance().documents() + u"/Qorvane"_s, QString());
    // The account writeFixture made for this size: "bench2000" holds catalogs 1 to 2000.
    const QString user = u"bench%1"_s.arg(n);
    if (const auto s = Configuracion::getServerEspecifico(u"Local"_s))
        Configuracion::configurarDatos(user, *s, u"bench"_s, true, u"STARTMODE_LOGIN"_s, false);
    QDir().mkpath(platform::Folders::instance().documents() + u"/Qorvane"_s);

    // the sign-in's index sync: index rows and covers, then the local read
    QElapsedTimer clock;
    clock.start();
    QVariantList rows;
    QString error;
    {
        IndexSyncHelper sync;
        bool done = false;
        // An error also sets done, so a failed sync ends the wait at once instead of after the
        // full ten minutes; the text in error then tells it from success.
        QObject::connect(&sync, &TaskObject::operationError, &sync, [&](const SyncOperationErrorEvent &e) {
            error = e.errorType;
            done = true;
        });
        auto complete = QObject::connect(&sync, &TaskObject::operationComplete, &sync, [&] { done = true; });
        sync.initDataBase();
        // Cleared again so that a completion raised while initDataBase() runs can't end the wait
        // for the index sync.
        done = false;
        sync.actualizarIndiceCatalogos(false);
        if (!runUntil([&] { return done; }, 600000) || !error.isEmpty()) {
            std::fprintf(stderr, "index sync failed: %s\n", qPrintable(error));
            return 1;
        }
        // From here only the handler that stores the rows may report completion. With the old one
        // still connected, done would have two writers.
        QObject::disconnect(complete);
        done = false;
        QObject::connect(&sync, &TaskObject::operationComplete, &sync, [&](const SyncOperationResultEvent &e) {
            rows = e.result.value_or(QVariantList());
            done = true;
        });
        sync.selectIndiceCatalogos();
        // The result needs no check here: after a timeout or an error rows is still empty, and the
        // row count test below stops the run.
        runUntil([&] { return done; }, 60000);
        sync.dispose();
    }
    const qint64 syncMs = clock.elapsed();
    const qint64 syncPeakKb = peakRssKb();
    if (rows.size() != n) {
        std::fprintf(stderr, "the index holds %lld rows, not %d\n", static_cast<long long>(rows.size()), n);
        return 1;
    }

    // the window of the player, the sign-in done
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new themes::DumoSelkoClientes::CustomActionBarSkin(&window);
    auto *nav = new ViewNavigator(&window);
    nav->setActionBar(bar);
    // Without a transition the push shows the home view directly, so no slide time enters the
    // painted figure.
    nav->setTransitionDuration(0);
    layout->addWidget(bar);
    layout->addWidget(nav, 1);
    // The navigator keeps 768 pixels below the action bar; a bar of 40 gives a window height of
    // 808.
    window.resize(1024, 768 + bar->sizeHint().height());
    platform::Stage::install(std::make_unique<platform::StageDesktop>(&window));
    Public::loadTheme(std::make_unique<QzmTheme>(nullptr));
    Public::DEVICE_OS = Public::OS_DESKTOP.get();
    registerStartViews();
    // Shown before the clock restarts, so creating the native window isn't charged to the home
    // view. The scroll below also needs the window handle that this creates.
    window.show();
    runUntil([&] { return window.isVisible(); }, 5000);
    QCoreApplication::processEvents();

    // the list as the sign-in makes it
    clock.restart();
    QList<Catalog *> catalogs;
    for (const QVariant &row : std::as_const(rows)) {
        // The application owns the catalogs, so they outlive the window and its views; catalogsArr
        // holds only plain pointers to them.
        auto *c = new Catalog(QCoreApplication::instance());
        c->loadCatalogInfo(row.toMap());
        catalogs.append(c);
    }
    // Drops the index rows before the resident set is read, so that the figure stands for the
    // catalogs and not for their source data too.
    rows.clear();
    Public::catalogsArr = catalogs;
    Public::sortCatalogArr();
    const qint64 listMs = clock.elapsed();
    const qint64 listRssKb = rssKb();

    // ready: the home view goes on, until its list has been painted
    clock.restart();
    nav->pushView(qorvanePlayerCatalogsHomeView::NAME);
    auto *home = qobject_cast<qorvanePlayerCatalogsHomeView *>(nav->activeView());
    if (!home) {
        std::fprintf(stderr, "no home view\n");
        return 1;
    }
    // A scroll area paints its contents on the viewport, so the filter sits there and not on the
    // list itself.
    auto *paints = new PaintCounter(home->list()->viewport());
    if (!runUntil([&] { return paints->paints > 0; }, 60000)) {
        std::fprintf(stderr, "the home list was never painted\n");
        return 1;
    }
    const qint64 paintedMs = clock.elapsed();
    // Lets work queued by the first paint run before memory and cards are counted. It comes after
    // paintedMs is taken, so it adds nothing to that time.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    const qint64 homeRssKb = rssKb();
    const int cards = int(window.findChildren<ZovCatalog *>().size());

    // the whole list from top to bottom, a page at a time
    QScrollBar *scroll = home->list()->verticalScrollBar();
    QList<double> frames;
    QWindow *handle = window.windowHandle();
    // A list that fits the window has a maximum equal to its value: the loop is skipped, and the
    // frame count and all frame times are 0.
    while (scroll->value() < scroll->maximum()) {
        const int before = paints->paints;
        const int value = scroll->value();
        const qint64 start = threadCpuNs();
        QTest::keyClick(handle, Qt::Key_PageDown);
        // The key and the paint it causes both run on this thread, so the CPU time up to the
        // counter's next step covers the two, along with the polling between them.
        while (paints->paints == before)
            QCoreApplication::processEvents();
        frames << double(threadCpuNs() - start) / 1e6;
        // An unmoved bar would keep the loop condition true forever, so the run fails instead.
        if (scroll->value() == value) {
            std::fprintf(stderr, "Page Down did not scroll the list\n");
            return 1;
        }
    }
    const qint64 afterScrollRssKb = rssKb();
    const qint64 frameCount = frames.size();
    const double maxFrame = frames.isEmpty() ? 0.0 : *std::max_element(frames.cbegin(), frames.cend());
    // main reads these fields by position: after "RESULT " index 0 is n, 5 and 6 are the resident
    // sets and 14 is the decodes. A change of order or number has to be made there too.
    std::printf("RESULT %d %lld %lld %lld %lld %lld %lld %d %lld %.2f %.2f %.2f %lld %d %lld\n", n,
                static_cast<long long>(syncMs), static_cast<long long>(syncPeakKb), static_cast<long long>(listMs),
                static_cast<long long>(paintedMs), static_cast<long long>(listRssKb), static_cast<long long>(homeRssKb),
                cards, static_cast<long long>(frameCount), percentile(frames, 0.5), percentile(frames, 0.95), maxFrame,
                static_cast<long long>(afterScrollRssKb), PictureCache::fileCount(),
                static_cast<long long>(PictureCache::fileDecodes()));
    std::fflush(stdout);

    // The view goes before the list it shows is emptied, and the stage goes before the window it
    // points to is destroyed on return.
    nav->popView();
    Public::catalogsArr = QList<Catalog *>();
    platform::Stage::install(nullptr);
    platform::SecretStore::install(nullptr);
    return 0;
}

} // namespace

// Without arguments this process writes the fixture, runs the server and starts itself once per
// size with "--size N PORT"; that child prints the RESULT line which is read back here.
int main(int argc, char **argv)
{
    HeapSettings::apply(); // as the player does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 4 && args.at(1) == u"--fixture"_s) {
        if (!writeFixture(args.at(2), args.at(3).toInt())) {
            std::fprintf(stderr, "cannot write the fixture\n");
            return 1;
        }
        return 0;
    }
    if (args.size() == 4 && args.at(1) == u"--size"_s)
        return runSize(args.at(2).toInt(), args.at(3));

    QTemporaryDir root;
    const QString fixture = root.filePath(u"fixture"_s);
    const int largest = kSizes[std::size(kSizes) - 1];
    std::printf("writing the fixture (%d catalogs, each with its cover and two pages)...\n", largest);
    std::fflush(stdout);
    if (!writeFixture(fixture, largest)) {
        std::fprintf(stderr, "cannot write the fixture\n");
        return 1;
    }
    QProcess server;
    server.setStandardErrorFile(QProcess::nullDevice());
    const QString port = startCatalogServer(server, fixture, {u"--keep-alive"_s});
    if (port.isEmpty()) {
        std::fprintf(stderr, "catalog-server did not start\n");
        return 1;
    }

    std::printf("%8s %8s %10s %9s %9s %9s %6s %7s %7s %7s %7s %9s %7s %8s\n", "catalogs", "list ms", "painted ms",
                "ready MB", "home MB", "home own", "cards", "frames", "median", "p95", "max ms", "scroll MB", "covers",
                "decodes");
    std::fflush(stdout);
    QMap<int, QList<double>> figures;
    int failures = 0;
    for (int n : kSizes) {
        QProcess child;
        // Error messages of the child go straight through, while its standard output stays
        // captured for the parsing below.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {u"--size"_s, QString::number(n), port});
        // A size gets 30 minutes. One that fails is left out of figures and makes the exit code 1,
        // but the remaining sizes still run.
        if (!child.waitForFinished(1800000) || child.exitCode() != 0) {
            std::fprintf(stderr, "the run of %d catalogs failed\n", n);
            ++failures;
            continue;
        }
        for (const QByteArray &l : child.readAllStandardOutput().split('\n')) {
            if (!l.startsWith("RESULT "))
                continue;
            QList<double> f;
            for (const QByteArray &v : l.mid(7).split(' '))
                f << v.toDouble();
            // A RESULT line cut short is dropped, since the row below reads up to f[14].
            if (f.size() < 15)
                continue;
            figures.insert(n, f);
            const auto mb = [](double kb) { return kb / 1024.0; };
            std::printf("%8d %8.0f %10.0f %9.1f %9.1f %9.1f %6.0f %7.0f %7.2f %7.2f %7.2f %9.1f %7.0f %8.0f\n", n, f[3],
                        f[4], mb(f[5]), mb(f[6]), mb(f[6] - f[5]), f[7], f[8], f[9], f[10], f[11], mb(f[12]), f[13],
                        f[14]);
            std::fflush(stdout);
        }
    }
    std::printf("list ms: the catalog list made from the index rows and sorted; painted ms: from that list to the\n"
                "home list painted; ready MB: resident set with the list ready, before the home view; home MB:\n"
                "resident set on home; home own: their difference; cards: card widgets that exist; frames: Page\n"
                "Down steps from top to bottom, event-thread CPU ms per frame (median, 95th percentile, max);\n"
                "scroll MB: resident set after the scroll; covers: decoded covers kept; decodes: covers decoded in "
                "all\n");
    if (figures.contains(largest)) {
        const QList<double> &big = figures.value(largest);
        std::printf("index sync of %d catalogs (index and covers fetched, local index read): %.0f ms, peak resident "
                    "set %.1f MB\n",
                    largest, big[1], big[2] / 1024.0);
    }
    // The ratios need both ends of the range. qMax keeps the divisor at 1 KB or more, so equal
    // readings before and after the small home view can't divide by zero.
    if (figures.contains(kSizes[0]) && figures.contains(largest)) {
        const QList<double> &small = figures.value(kSizes[0]);
        const QList<double> &big = figures.value(largest);
        std::printf("resident set on home, %d catalogs against %d: %.2fx (home view's own part: %.2fx)\n", largest,
                    kSizes[0], big[6] / qMax(1.0, small[6]), (big[6] - big[5]) / qMax(1.0, small[6] - small[5]));
    }
    server.kill();
    // Waits for the killed server to be gone before the temporary folder it serves is removed at
    // the end of main.
    server.waitForFinished();
    return failures == 0 ? 0 : 1;
}
