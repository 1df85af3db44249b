// Fetches 200 files of 1 MiB and 20 files of 20 MiB from the local catalog
// server with the download engine, and the same URLs with curl one after
// another in one process, and prints both wall times and their ratio.
#include "CatalogServerProcess.h"
#include "com/descargas/DownloadManager.h"
#include "com/descargas/Downloader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <cstdio>

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// Fills the file with pseudo-random bytes that depend only on the seed, so every start makes the
// same fixture. The state x carries on from block to block, and its unsigned arithmetic wraps by
// definition.
bool writeContent(const QString &path, qint64 size, quint32 seed)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QByteArray block(kMiB, Qt::Uninitialized);
    quint32 x = seed * 2654435761u + 1;
    for (qint64 done = 0; done < size; done += block.size()) {
        for (char &c : block) {
            x = x * 1664525u + 1013904223u;
            c = char(x >> 24);
        }
        // The last block is cut to what is left of size; with the whole MiB sizes used here it is
        // written in full.
        if (f.write(block.constData(), qMin<qint64>(block.size(), size - done)) < 0)
            return false;
    }
    return true;
}

// Reads this process's peak resident memory from Linux's /proc, and gives "?" where that is
// missing. curl and the server are processes of their own, so their memory is not in it.
QString peakMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return QString::fromLatin1(line.mid(6).trimmed());
    }
    return QStringLiteral("?");
}

double runEngine(const QString &uploads, const QString &endPoint, const QStringList &names)
{
    // Files left from the previous run are removed, so that each run has to fetch everything
    // again.
    QDir(uploads).removeRecursively();
    Downloader downloader(uploads, endPoint);
    QList<DownloadItem> items;
    for (const QString &n : names)
        items.append({n, n});
    QEventLoop loop;
    int arrived = 0;
    QObject::connect(&downloader, &Downloader::resourceUpdated, &loop, [&arrived] { ++arrived; });
    QObject::connect(&downloader, &Downloader::downloadAllOk, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    // The start is deferred until the loop runs. A quit() that came before exec() would have no
    // effect, and the loop would then wait for a signal already sent.
    QTimer::singleShot(0, &loop, [&] { downloader.start(items); });
    loop.exec();
    const double seconds = clock.nsecsElapsed() / 1e9;
    downloader.dispose();
    // Missing files are only reported; the time is returned regardless.
    if (arrived != names.size())
        std::fprintf(stderr, "engine: %d of %lld files arrived\n", arrived, qlonglong(names.size()));
    return seconds;
}

// Returns seconds, or -1 when the list cannot be written or curl fails; main stops on a negative
// value.
double runCurl(const QString &folder, const QString &endPoint, const QStringList &names)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    const QString config = folder + QStringLiteral("/urls.cfg");
    QFile cfg(config);
    if (!cfg.open(QIODevice::WriteOnly))
        return -1;
    QTextStream out(&cfg);
    for (int i = 0; i < names.size(); ++i)
        out << "url = \"" << endPoint << names.at(i) << "\"\noutput = \"" << folder << "/f" << i << "\"\n";
    // The stream buffers its text, so it is flushed before the file is closed; otherwise curl
    // could read a shortened list.
    out.flush();
    cfg.close();
    QProcess curl;
    QElapsedTimer clock;
    clock.start();
    // With -f an HTTP error counts as a failed transfer instead of its error page being saved as
    // the file.
    curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-f"), QStringLiteral("-K"), config});
    if (!curl.waitForFinished(-1) || curl.exitCode() != 0) {
        std::fprintf(stderr, "curl failed: %s\n", curl.readAllStandardError().constData());
        return -1;
    }
    return clock.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString fixture = dir.filePath(QStringLiteral("fixture"));
    const QString contentDir = fixture + QStringLiteral("/content");
    QDir().mkpath(contentDir);
    // Opening the file for writing is enough to create it, empty.
    QFile(fixture + QStringLiteral("/accounts.txt")).open(QIODevice::WriteOnly);

    QStringList names;
    for (int i = 0; i < 200; ++i)
        names.append(QStringLiteral("small_%1.bin").arg(i));
    for (int i = 0; i < 20; ++i)
        names.append(QStringLiteral("large_%1.bin").arg(i));
    for (int i = 0; i < names.size(); ++i) {
        // The index is the seed, so the files differ in content. 200 of 1 MiB and 20 of 20 MiB
        // make 600 MiB.
        if (!writeContent(contentDir + u'/' + names.at(i), i < 200 ? kMiB : 20 * kMiB, quint32(i))) {
            std::fprintf(stderr, "cannot write the fixture\n");
            return 1;
        }
    }

    QProcess server;
    // Only the error channel is passed through. Standard output has to stay readable here, because
    // startCatalogServer takes the port from it.
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const QString port = startCatalogServer(server, fixture);
    if (port.isEmpty()) {
        std::fprintf(stderr, "catalog server did not start\n");
        return 1;
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1/JVT/").arg(port);

    // Best of three runs each, alternating.
    double ours = 1e9, reference = 1e9;
    for (int run = 0; run < 3; ++run) {
        const double c = runCurl(dir.filePath(QStringLiteral("curl")), base, names);
        if (c < 0)
            return 1;
        reference = qMin(reference, c);
        ours =
            qMin(ours, runEngine(dir.filePath(QStringLiteral("uploads")), base + QStringLiteral("JvtServlet"), names));
    }
    server.kill();
    server.waitForFinished();

    std::printf("files: 200 x 1 MiB + 20 x 20 MiB (600 MiB)\n");
    std::printf("engine: %.3f s\n", ours);
    std::printf("curl:   %.3f s\n", reference);
    std::printf("engine peak memory: %s\n", qPrintable(peakMemory()));
    // Below 1 the engine was faster than curl: 1.5 s against 2 s prints 0.750.
    std::printf("ratio: %.3f\n", ours / reference);
    return 0;
}
