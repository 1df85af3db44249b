// Start to window shown, and the resident memory at that moment, for the
// player as the login build and as the auto-login build with a stored
// offline password, beside a bare Qt Widgets window. Each program is started
// afresh in a private home folder, in a turning order, after one round that
// is not counted; the time runs from the start of the process to the moment
// its first painted window is on the screen (the probe in start/ says so).
//
//   bench_start [rounds]    (a display, or QT_QPA_PLATFORM=offscreen)
#include "com/Constants.h"
#include "com/config/Configuracion.h"
#include "com/config/PassManager.h"
#include "platform/SecretStore.h"
#include "qzm_build_settings.h"
#include "support/fakes/PlatformFakes.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

struct Contender {
    const char *label;
    const char *program;
    bool storedPassword;
    QList<double> ms;
    QList<double> rssMb;
};

struct Sample {
    bool ok = false;
    double ms = 0;
    double rssMb = 0;
};

void setHome(QProcessEnvironment *env, const QString &home)
{
    env->insert(QStringLiteral("HOME"), home);
    env->insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env->insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env->insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    // a session bus that refuses at once: nothing reaches the keyring of the
    // one running this, and no bus is started on the fly
    env->insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
}

bool copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = to + file.mid(from.size());
        if (!QDir().mkpath(QFileInfo(target).absolutePath()) || !QFile::copy(file, target))
            return false;
    }
    return true;
}

// What the auto-login build leaves after its first sign-in: the account and
// server in the settings, a verifier of the password in the password file.
bool prepareSignedIn(const QString &home)
{
    const QString folder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(QStringLiteral("Qorvane"));
    if (!QDir().mkpath(folder))
        return false;
    platform::SecretStore::install(std::make_unique<platform::SecretStoreFake>());
    Configuracion::cargar(folder, QString());
    const std::optional<ServerRecord> server =
        Configuracion::getServerEspecifico(QString::fromUtf8(BuildSettings::autologinServer));
    if (!server)
        return false;
    Configuracion::configurarDatos(QString::fromUtf8(BuildSettings::autologinUser), *server,
                                   QString::fromUtf8(BuildSettings::autologinPassword), true,
                                   Constants::STARTMODE_AUTOLOGIN, true, false);
    PassManager::addPass(QString::fromUtf8(BuildSettings::autologinUser), server->label,
                         QString::fromUtf8(BuildSettings::autologinPassword))
        .waitForFinished();
    return QFile::exists(PassManager::filePath()) && QFile::exists(Configuracion::filePath())
           && PassManager::filePath().startsWith(home);
}

Sample runOnce(const Contender &c, const QString &home, const QString &signedIn)
{
    Sample s;
    QDir(home).removeRecursively();
    QDir().mkpath(home);
    if (c.storedPassword && !copyTree(signedIn, home))
        return s;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    setHome(&env, home);
    QProcess p;
    p.setProcessEnvironment(env);
    p.setStandardErrorFile(QProcess::nullDevice());
    p.setProgram(QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(c.program));
    QElapsedTimer clock;
    clock.start();
    p.start();
    QByteArray out;
    while (!out.contains('\n') && p.waitForReadyRead(20000))
        out += p.readAllStandardOutput();
    s.ms = double(clock.nsecsElapsed()) / 1e6;
    const QList<QByteArray> fields = out.left(out.indexOf('\n')).split(' ');
    if (fields.size() == 3 && fields[0] == "shown") {
        s.ok = true;
        s.rssMb = fields[1].toDouble() / 1024.0;
    }
    if (!p.waitForFinished(20000)) {
        p.kill();
        p.waitForFinished();
    }
    return s;
}

double best(QList<double> v) { return v.isEmpty() ? 0 : *std::min_element(v.cbegin(), v.cend()); }

double median(QList<double> v)
{
    if (v.isEmpty())
        return 0;
    std::sort(v.begin(), v.end());
    const qsizetype n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char **argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
    QTemporaryDir root;
    if (!root.isValid())
        return 1;
    // this program writes the signed-in state where the player will look
    const QString signedIn = root.filePath(QStringLiteral("signed-in"));
    qputenv("HOME", signedIn.toLocal8Bit());
    qputenv("XDG_DATA_HOME", (signedIn + QStringLiteral("/.local/share")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (signedIn + QStringLiteral("/.config")).toLocal8Bit());
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Qorvane"));
    if (!prepareSignedIn(signedIn)) {
        std::fprintf(stderr, "could not prepare the signed-in state\n");
        return 1;
    }

    QList<Contender> contenders = {
        {"bare Qt Widgets window", "bench_start_bare", false, {}, {}},
        {"player, login build", "bench_start_login", false, {}, {}},
        {"player, auto-login build, stored offline password", "bench_start_autologin", true, {}, {}},
    };
    const QString home = root.filePath(QStringLiteral("home"));
    for (int round = -1; round < rounds; ++round) {
        for (qsizetype i = 0; i < contenders.size(); ++i) {
            Contender &c = contenders[(i + std::max(round, 0)) % contenders.size()];
            const Sample s = runOnce(c, home, signedIn);
            if (!s.ok) {
                std::fprintf(stderr, "%s: no window shown\n", c.label);
                return 1;
            }
            if (round >= 0) {
                c.ms << s.ms;
                c.rssMb << s.rssMb;
            }
        }
    }

    const double bare = best(contenders[0].ms);
    const double bareMedian = median(contenders[0].ms);
    std::printf("start to window shown, %d rounds (platform %s)\n", rounds,
                qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("default")).toLocal8Bit().constData());
    std::printf("%-52s %9s %9s %7s %9s %9s\n", "", "best ms", "median ms", "x bare", "x median", "RSS MB");
    for (const Contender &c : std::as_const(contenders))
        std::printf("%-52s %9.1f %9.1f %7.2f %9.2f %9.1f\n", c.label, best(c.ms), median(c.ms), best(c.ms) / bare,
                    median(c.ms) / bareMedian, median(c.rssMb));
    std::printf("x bare: best against the bare window's best; x median: median against its median\n");
    return 0;
}
