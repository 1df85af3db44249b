// Sign-in of an account whose index holds 5,000 catalogs and the content
// sync of a catalog with 2,000 small files, against the local catalog
// server. For each run: the wall time, the share the event thread spent on
// the CPU (our code, Qt's and the kernel's work for it: sockets, files, the
// database) and the rest, spent waiting (for the server, the network and the
// disk). The content sync is the whole task: the content query to the
// server, the database writes of its rows and the 2,000 files. Beside it the
// download engine alone fetches the same 2,000 files (no query, no
// database), and curl fetches them one after another over one connection,
// with the same two shares of curl itself. The three run in rounds (5, or
// the number given as the argument), in the opposite order every other
// round; the last lines give the best and the median wall time of each, the
// ratios of the best and of the medians to curl's, and the median of the
// ratios within one round (whose runs are closest in time).
#include "CatalogServerProcess.h"
#include "com/config/Configuracion.h"
#include "com/core/CatalogSyncHelper.h"
#include "com/core/IndexSyncHelper.h"
#include "com/descargas/Downloader.h"
#include "platform/Folders.h"
#include "platform/SecretStore.h"
#include "support/fakes/PlatformFakes.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kCatalogs = 5000;
constexpr int kPages = 1000; // a thumbnail and a page each: 2,000 files

bool put(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray smallFile(int n) { return QByteArray(512 + n % 512, char('a' + n % 26)); }

// Account "bench": catalogs 1..5000 with a cover each; catalog 1 also has
// the 2,000 content files.
bool writeFixture(const QString &dir)
{
    QStringList ids;
    bool ok = true;
    for (int i = 1; i <= kCatalogs; ++i) {
        const QString id = QString::number(i);
        ids << id;
        QString xml = u"<catalog><header><row IDUNIVOCO=\"H%1\" IDSCHEDULER=\"9%1\" CATALOG_ID=\"%1\" "
                      "APP=\"CATALOGOMULTIMEDIA\" ESVENTANA=\"-1\" TEXTO6=\"Catalog %1\" TEXTO8=\"H\" FILENAME=\"\" "
                      "PATHCONTENT=\"\" PATHCONTENT_SNAPSHOT=\"snap/cover%1.png\" ACTUALIZADO_CATALOG=\"%1\"/>"
                      "</header><body>"_s.arg(id);
        if (i == 1) {
            for (int p = 1; p <= kPages; ++p) {
                xml +=
                    u"<row IDUNIVOCO=\"P%1\" IDSCHEDULER=\"91\" CATALOG_ID=\"1\" APP=\"CATALOGOMULTIMEDIA\" "
                    "ESVENTANA=\"0\" IDCONTENT=\"%1\" FILENAME=\"page%1.jpg\" PATHCONTENT=\"docs/page%1.jpg\"/>"_s.arg(
                        p);
                ok = put(dir + u"/content/docs/page%1.jpg"_s.arg(p), smallFile(p)) && ok;
                ok = put(dir + u"/content/imgTmp/160_page%1.jpg"_s.arg(p), smallFile(p + 7)) && ok;
            }
        }
        xml += u"</body></catalog>"_s;
        ok = put(dir + u"/catalogs/"_s + id + u".xml"_s, xml.toUtf8()) && ok;
        ok = put(dir + u"/content/imgTmp/200_cover%1.png"_s.arg(id), smallFile(i)) && ok;
    }
    return put(dir + u"/accounts.txt"_s, u"bench|clave|IDX-1|0|0|%1|\n"_s.arg(ids.join(u',')).toUtf8()) && ok;
}

// CPU time in milliseconds: user and kernel.
struct Cpu {
    qint64 userMs = 0;
    qint64 kernelMs = 0;
    qint64 total() const { return userMs + kernelMs; }
    Cpu operator-(const Cpu &o) const { return {userMs - o.userMs, kernelMs - o.kernelMs}; }
};

Cpu cpuOf(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    const auto ms = [](const timeval &t) { return qint64(t.tv_sec) * 1000 + t.tv_usec / 1000; };
    return {ms(usage.ru_utime), ms(usage.ru_stime)};
}

// Resident set size now, in kilobytes.
qint64 rssKb()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * (sysconf(_SC_PAGESIZE) / 1024);
}

struct Figures {
    qint64 wallMs = 0;
    Cpu thread;       // the event thread: the client's own code, Qt's and the kernel's work for it
    qint64 cpuMs = 0; // every thread
    QStringList errors;
    int files = 0;
    // Resident set at the start, the highest seen, and after half of the arrivals.
    qint64 rssStartKb = 0;
    qint64 rssPeakKb = 0;
    qint64 rssHalfKb = 0;
};

// With QZM_PERF_CONTROL set to the control FIFO of `perf record --control
// fifo:...`, the profile covers the content syncs only.
void perfControl(const char *command)
{
    const QByteArray fifo = qgetenv("QZM_PERF_CONTROL");
    if (fifo.isEmpty())
        return;
    QFile control(QString::fromLocal8Bit(fifo));
    if (control.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        control.write(QByteArray(command) + '\n');
}

// Runs one operation to its answer, timing the CPU time of the event thread
// and of the whole process beside the wall time.
template <typename Task>
Figures measure(const std::function<void(Task &)> &operation)
{
    Figures f;
    Task task;
    if (auto *manager = task.downloaderHelper()->downloadHelper())
        manager->setRetryInterval(100);
    bool done = false;
    QObject::connect(&task, &TaskObject::operationComplete, &task, [&](const SyncOperationResultEvent &e) {
        f.files = int(e.fileNames().size());
        done = true;
    });
    QObject::connect(&task, &TaskObject::operationError, &task, [&](const SyncOperationErrorEvent &e) {
        f.errors << e.errorType;
        done = true;
    });
    QObject scope;
    f.rssStartKb = f.rssPeakKb = rssKb();
    int arrivals = 0;
    QObject::connect(task.downloaderHelper(), &Downloader::resourceUpdated, &scope, [&] {
        // Sampled every 50 arrivals: reading /proc costs more than an arrival.
        if (++arrivals % 50 != 0)
            return;
        const qint64 rss = rssKb();
        f.rssPeakKb = qMax(f.rssPeakKb, rss);
        if (arrivals == kPages)
            f.rssHalfKb = rss;
    });
    QElapsedTimer wall;
    wall.start();
    const Cpu cpuAtStart = cpuOf(RUSAGE_SELF);
    const Cpu threadAtStart = cpuOf(RUSAGE_THREAD);
    operation(task);
    const QDeadlineTimer deadline(600000);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    f.wallMs = wall.elapsed();
    f.cpuMs = (cpuOf(RUSAGE_SELF) - cpuAtStart).total();
    f.thread = cpuOf(RUSAGE_THREAD) - threadAtStart;
    f.rssPeakKb = qMax(f.rssPeakKb, rssKb());
    task.dispose();
    return f;
}

// Fetches every URL with one curl process, one file after another over the
// one connection that curl keeps open (the server runs with keep-alive).
// cpu: curl's own CPU time.
qint64 curlMs(const QStringList &urls, const QString &outDir, QString *error, Cpu *cpu)
{
    QDir(outDir).removeRecursively();
    QDir().mkpath(outDir);
    const QString config = outDir + u".curl"_s;
    {
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) {
            *error = u"cannot write the curl config"_s;
            return -1;
        }
        QTextStream out(&file);
        for (qsizetype i = 0; i < urls.size(); ++i)
            out << "url = \"" << urls[i] << "\"\noutput = \"" << outDir << '/' << i << "\"\n";
    }
    QProcess curl;
    curl.setProgram(u"curl"_s);
    curl.setArguments(
        {u"--silent"_s, u"--show-error"_s, u"--fail"_s, u"--parallel-max"_s, u"1"_s, u"--config"_s, config});
    QElapsedTimer wall;
    const Cpu childrenAtStart = cpuOf(RUSAGE_CHILDREN);
    wall.start();
    curl.start();
    if (!curl.waitForFinished(600000) || curl.exitStatus() != QProcess::NormalExit || curl.exitCode() != 0) {
        *error = u"curl failed: "_s + QString::fromLocal8Bit(curl.readAllStandardError());
        return -1;
    }
    const qint64 ms = wall.elapsed();
    *cpu = cpuOf(RUSAGE_CHILDREN) - childrenAtStart;
    const int fetched = int(QDir(outDir).entryList(QDir::Files).size());
    if (fetched != urls.size()) {
        *error = u"curl fetched %1 of %2 files"_s.arg(fetched).arg(urls.size());
        return -1;
    }
    return ms;
}

// The download engine alone: the same files into a folder of their own,
// without the content query and the database.
Figures engineAlone(const QString &folder, const QString &port)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QList<DownloadItem> items;
    for (int p = 1; p <= kPages; ++p) {
        items.append({u"page%1.jpg"_s.arg(p), u"docs/page%1.jpg"_s.arg(p)});
        items.append({u"160_page%1.jpg"_s.arg(p), u"imgTmp/160_page%1.jpg"_s.arg(p)});
    }
    Figures f;
    Downloader downloader(folder, u"http://127.0.0.1:%1/JVT/JvtServlet"_s.arg(port));
    bool done = false;
    QObject::connect(&downloader, &Downloader::resourceUpdated, &downloader, [&f] { ++f.files; });
    QObject::connect(&downloader, &Downloader::downloadAllOk, &downloader, [&done] { done = true; });
    f.rssStartKb = f.rssPeakKb = rssKb();
    QElapsedTimer wall;
    wall.start();
    const Cpu cpuAtStart = cpuOf(RUSAGE_SELF);
    const Cpu threadAtStart = cpuOf(RUSAGE_THREAD);
    downloader.start(items);
    const QDeadlineTimer deadline(600000);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    f.wallMs = wall.elapsed();
    f.cpuMs = (cpuOf(RUSAGE_SELF) - cpuAtStart).total();
    f.thread = cpuOf(RUSAGE_THREAD) - threadAtStart;
    f.rssPeakKb = qMax(f.rssPeakKb, rssKb());
    downloader.dispose();
    if (!done)
        f.errors << u"timed out"_s;
    return f;
}

// The content files of catalog 1 go away, so that the next sync fetches them all.
void removeContentFiles(const QString &uploads)
{
    for (int p = 1; p <= kPages; ++p) {
        QFile::remove(uploads + u"/page%1.jpg"_s.arg(p));
        QFile::remove(uploads + u"/160_page%1.jpg"_s.arg(p));
    }
}

template <typename T>
double median(QList<T> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 == 1 ? double(values[n / 2]) : (double(values[n / 2 - 1]) + double(values[n / 2])) / 2.0;
}

// "own code": the event thread on the CPU, with its kernel part; "waiting":
// the rest of the wall time, for the server, the network and the disk;
// "cpu": every thread.
QString shares(qint64 wallMs, const Cpu &own)
{
    const double wall = double(qMax<qint64>(1, wallMs));
    const double busy = qMin(100.0, 100.0 * double(own.total()) / wall);
    return u"waiting %1 %  own code %2 % (kernel %3 %)"_s.arg(100.0 - busy, 5, 'f', 1)
        .arg(busy, 5, 'f', 1)
        .arg(100.0 * double(own.kernelMs) / wall, 4, 'f', 1);
}

void report(const char *what, const Figures &f)
{
    std::printf("%-42s %7lld ms  %s  cpu %5.1f %%  files %5d%s%s\n", what, static_cast<long long>(f.wallMs),
                qPrintable(shares(f.wallMs, f.thread)), 100.0 * double(f.cpuMs) / double(qMax<qint64>(1, f.wallMs)),
                f.files, f.errors.isEmpty() ? "" : "  errors: ", qPrintable(f.errors.join(u' ')));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Optional argument: the number of rounds.
    const int rounds = argc > 1 ? qBound(1, QByteArray(argv[1]).toInt(), 50) : 5;
    QTemporaryDir root;
    const QString fixture = root.filePath(u"fixture"_s);
    std::printf("writing the fixture (%d catalogs, %d content files)...\n", kCatalogs, 2 * kPages);
    std::fflush(stdout);
    if (!writeFixture(fixture)) {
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

    platform::Folders::install(std::make_unique<platform::FoldersFake>(root.filePath(u"device"_s)));
    platform::SecretStore::install(std::make_unique<platform::SecretStoreFake>());
    Configuracion::setBuiltInServersForTests(u"Local|127.0.0.1|%1|JVT|webQzm"_s.arg(port));
    Configuracion::cargar(platform::Folders::instance().documents() + u"/Qorvane"_s, QString());
    if (const auto s = Configuracion::getServerEspecifico(u"Local"_s))
        Configuracion::configurarDatos(u"bench"_s, *s, u"clave"_s, true, u"STARTMODE_LOGIN"_s, false);
    QDir().mkpath(platform::Folders::instance().documents() + u"/Qorvane"_s);

    report("create tables", measure<IndexSyncHelper>([](IndexSyncHelper &t) { t.initDataBase(); }));
    report("sign-in, 5,000 catalogs, covers fetched",
           measure<IndexSyncHelper>([](IndexSyncHelper &t) { t.actualizarIndiceCatalogos(false); }));
    report("sign-in, 5,000 catalogs, covers present",
           measure<IndexSyncHelper>([](IndexSyncHelper &t) { t.actualizarIndiceCatalogos(false); }));
    const auto contentSync = [](CatalogSyncHelper &t) { t.descargarActualizarCatalogo(u"91"_s, u"1"_s); };
    const QString uploads = Configuracion::getPathDescargas();
    QStringList urls;
    for (int p = 1; p <= kPages; ++p) {
        urls << u"http://127.0.0.1:%1/JVT/docs/page%2.jpg"_s.arg(port).arg(p)
             << u"http://127.0.0.1:%1/JVT/imgTmp/160_page%2.jpg"_s.arg(port).arg(p);
    }
    // Rounds alternate the order of the three, so that a change of the
    // machine's load during a round falls on each in turn.
    QList<Figures> syncs, engines;
    QList<qint64> curls;
    const auto runSync = [&](int round) {
        removeContentFiles(uploads);
        perfControl("enable");
        const Figures f = measure<CatalogSyncHelper>(contentSync);
        perfControl("disable");
        report(qPrintable(u"content sync (query, rows, files), round %1"_s.arg(round)), f);
        if (!f.errors.isEmpty() || f.files != 2 * kPages) {
            std::fprintf(stderr, "the content sync did not fetch every file\n");
            return false;
        }
        syncs.append(f);
        return true;
    };
    const auto runEngine = [&](int round) {
        const Figures e = engineAlone(root.filePath(u"engine"_s), port);
        report(qPrintable(u"download engine alone, 2,000 files, round %1"_s.arg(round)), e);
        if (!e.errors.isEmpty() || e.files != 2 * kPages) {
            std::fprintf(stderr, "the engine alone did not fetch every file\n");
            return false;
        }
        engines.append(e);
        return true;
    };
    const auto runCurl = [&](int round) {
        QString error;
        Cpu curlCpu;
        const qint64 ms = curlMs(urls, root.filePath(u"curl"_s), &error, &curlCpu);
        if (ms < 0) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return false;
        }
        std::printf("%-42s %7lld ms  %s\n", qPrintable(u"curl, the same 2,000 files, round %1"_s.arg(round)),
                    static_cast<long long>(ms), qPrintable(shares(ms, curlCpu)));
        std::fflush(stdout);
        curls.append(ms);
        return true;
    };
    for (int round = 1; round <= rounds; ++round) {
        const bool ok = round % 2 == 1 ? runSync(round) && runEngine(round) && runCurl(round)
                                       : runCurl(round) && runEngine(round) && runSync(round);
        if (!ok)
            return 1;
    }
    QList<qint64> syncMs, engineMs;
    QList<double> roundRatios;
    for (qsizetype i = 0; i < syncs.size(); ++i) {
        syncMs.append(syncs[i].wallMs);
        engineMs.append(engines[i].wallMs);
        roundRatios.append(double(syncs[i].wallMs) / double(qMax<qint64>(1, curls[i])));
    }
    const Figures bestSync = *std::min_element(syncs.cbegin(), syncs.cend(),
                                               [](const Figures &a, const Figures &b) { return a.wallMs < b.wallMs; });
    report("content sync, 2,000 files present", measure<CatalogSyncHelper>(contentSync));

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("content sync memory: %.1f MB resident at its start, %.1f MB after 1,000 files, "
                "%.1f MB at its peak\n",
                double(bestSync.rssStartKb) / 1024.0, double(bestSync.rssHalfKb) / 1024.0,
                double(bestSync.rssPeakKb) / 1024.0);
    std::printf("peak resident set of the whole run: %.1f MB\n", double(usage.ru_maxrss) / 1024.0);
    const qint64 bestCurl = *std::min_element(curls.cbegin(), curls.cend());
    const qint64 bestEngine = *std::min_element(engineMs.cbegin(), engineMs.cend());
    std::printf("%d rounds, order alternated; wall ms, best / median:\n", rounds);
    std::printf("  content sync (content query, database writes and files): %lld / %.0f\n",
                static_cast<long long>(bestSync.wallMs), median(syncMs));
    std::printf("  download engine alone:                                   %lld / %.0f\n",
                static_cast<long long>(bestEngine), median(engineMs));
    std::printf("  curl:                                                    %lld / %.0f\n",
                static_cast<long long>(bestCurl), median(curls));
    std::printf("engine alone / curl: best %.2f, median %.2f\n", double(bestEngine) / double(qMax<qint64>(1, bestCurl)),
                median(engineMs) / qMax(1.0, median(curls)));
    std::printf("content sync / curl within each round: median %.2f\n", median(roundRatios));
    std::printf("ratio (content sync / curl): best %.2f, median %.2f\n",
                double(bestSync.wallMs) / double(qMax<qint64>(1, bestCurl)), median(syncMs) / qMax(1.0, median(curls)));

    server.kill();
    server.waitForFinished();
    platform::SecretStore::install(nullptr);
    platform::Folders::install(nullptr);
    return 0;
}
