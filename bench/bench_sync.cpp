// Sign-in of an account whose index holds 5,000 catalogs and the content
// sync of a catalog with 2,000 small files, against the local catalog
// server. For each run: the wall time, the share the event loop spent
// blocked (waiting for the server and the network) and the share spent
// running (our code, Qt's network stack and the database).
#include "com/config/Configuracion.h"
#include "com/core/CatalogSyncHelper.h"
#include "com/core/IndexSyncHelper.h"
#include "platform/Folders.h"
#include "platform/SecretStore.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <sys/resource.h>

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
                xml += u"<row IDUNIVOCO=\"P%1\" IDSCHEDULER=\"91\" CATALOG_ID=\"1\" APP=\"CATALOGOMULTIMEDIA\" "
                       "ESVENTANA=\"0\" IDCONTENT=\"%1\" FILENAME=\"page%1.jpg\" PATHCONTENT=\"docs/page%1.jpg\"/>"_s
                           .arg(p);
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

qint64 cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

struct Figures {
    qint64 wallMs = 0;
    qint64 blockedMs = 0;
    qint64 cpuMs = 0;
    QStringList errors;
    int files = 0;
};

// Runs one operation to its answer, timing the loop's blocked stretches.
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
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    QElapsedTimer blocked;
    QObject scope;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, &scope, [&] { blocked.start(); });
    QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, &scope, [&] {
        if (blocked.isValid()) {
            f.blockedMs += blocked.elapsed();
            blocked.invalidate();
        }
    });
    QElapsedTimer wall;
    wall.start();
    const qint64 cpuAtStart = cpuMs();
    operation(task);
    const QDeadlineTimer deadline(600000);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    f.wallMs = wall.elapsed();
    f.cpuMs = cpuMs() - cpuAtStart;
    task.dispose();
    return f;
}

void report(const char *what, const Figures &f)
{
    const double wall = double(qMax<qint64>(1, f.wallMs));
    std::printf("%-42s %7lld ms  waiting %5.1f %%  own code %5.1f %% (cpu %5.1f %%)  files %5d%s%s\n", what,
                static_cast<long long>(f.wallMs), 100.0 * double(f.blockedMs) / wall,
                100.0 * double(f.wallMs - f.blockedMs) / wall, 100.0 * double(f.cpuMs) / wall, f.files, f.errors.isEmpty() ? "" : "  errors: ",
                qPrintable(f.errors.join(u' ')));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // The plain Unix dispatcher reports each poll exactly (aboutToBlock/awake).
    qputenv("QT_NO_GLIB", "1");
    QCoreApplication app(argc, argv);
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
    server.start(QStringLiteral(QZM_BIN_DIR "/catalog-server"), {u"--port"_s, u"0"_s, u"--fixtures"_s, fixture});
    QByteArray line;
    while (server.waitForReadyRead(20000)) {
        line += server.readAllStandardOutput();
        if (line.contains('\n'))
            break;
    }
    if (!line.startsWith("LISTENING ")) {
        std::fprintf(stderr, "catalog-server did not start\n");
        return 1;
    }
    const QString port = QString::fromLatin1(line.mid(10).trimmed());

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
    report("content sync, 2,000 files fetched", measure<CatalogSyncHelper>([](CatalogSyncHelper &t) {
               t.descargarActualizarCatalogo(u"91"_s, u"1"_s);
           }));
    report("content sync, 2,000 files present", measure<CatalogSyncHelper>([](CatalogSyncHelper &t) {
               t.descargarActualizarCatalogo(u"91"_s, u"1"_s);
           }));

    server.kill();
    server.waitForFinished();
    platform::SecretStore::install(nullptr);
    platform::Folders::install(nullptr);
    return 0;
}
