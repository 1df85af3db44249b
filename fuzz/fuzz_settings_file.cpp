// The settings file as a whole: config.xml as stored, loaded by
// Configuracion::cargar (the built-in server merge and the rewrite), then
// loaded again as the next start does. Checks: the file the player rewrote
// reads back at the next start (nothing is set aside, the device id and the
// account stay, a change made in the run is there), a readable file keeps
// its device id, the server list is the built-in one, and a rewrite of what
// was read changes nothing.
#include "com/config/Configuracion.h"
#include "com/util/XmlElement.h"
#include "platform/Folders.h"
#include "platform/SecretStore.h"
#include "support/fakes/PlatformFakes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

namespace {

const QString kBuiltIn = QStringLiteral("Local|127.0.0.1|8118|JVT|webQzm;Other|10.0.0.1|80|W|A|true|false");
QString s_storage;

void check(bool ok)
{
    if (!ok)
        std::abort();
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Loaded {
    QString deviceId, terminal, signature;
    bool chkPass = false;
    QStringList servers; // label:seleccionado
    QByteArray file;
};

// One start; it then changes the service signature to mark, as a sign-in does.
Loaded start(const QString &mark)
{
    Configuracion::resetForTests();
    Configuracion::setBuiltInServersForTests(kBuiltIn);
    platform::SecretStore::install(std::make_unique<platform::SecretStoreFake>());
    Configuracion::cargar(s_storage + QStringLiteral("/content"), QStringLiteral("demo"));
    Loaded l;
    l.deviceId = Configuracion::getDeviceID();
    l.terminal = Configuracion::getTerminal();
    l.signature = Configuracion::getFirmaServicio();
    l.chkPass = Configuracion::getChkPass();
    Configuracion::setFirmaServicio(mark);
    l.file = fileBytes(Configuracion::filePath());
    for (const ServerRecord &r : Configuracion::getServers())
        l.servers << r.label + QLatin1Char(':') + r.seleccionado;
    return l;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    static QTemporaryDir root;
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    auto folders = std::make_unique<platform::FoldersFake>(root.path());
    s_storage = folders->applicationStorage();
    QDir().mkpath(s_storage);
    platform::Folders::install(std::move(folders));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray stored(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString path = Configuracion::filePath();
    const QString aside = path + QStringLiteral(".bad");
    QFile::remove(aside);
    {
        QFile f(path);
        check(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(stored) == stored.size());
    }
    const Loaded first = start(QStringLiteral("mark-1"));
    const bool setAside = QFile::exists(aside);
    QFile::remove(aside);

    // A file that reads keeps its device id, and is not set aside.
    const auto doc = XmlElement::parse(stored, nullptr, XmlElement::Reading::Settings);
    if (doc && doc->name() == QLatin1String("config")) {
        check(!setAside);
        if (const XmlElement *id = doc->child(QStringLiteral("deviceID")))
            check(first.deviceId == id->text());
    }
    check(!first.deviceId.isEmpty());
    // Only the built-in servers, each of them.
    QStringList labels;
    for (const QString &s : first.servers)
        labels << s.section(QLatin1Char(':'), 0, 0);
    labels.removeDuplicates();
    labels.sort();
    check(labels == QStringList({QStringLiteral("Local"), QStringLiteral("Other")}));

    // The next start reads what this one wrote, its change included.
    const Loaded second = start(QStringLiteral("mark-2"));
    check(!QFile::exists(aside));
    check(second.deviceId == first.deviceId && second.terminal == first.terminal && second.chkPass == first.chkPass
          && second.servers == first.servers && second.signature == QLatin1String("mark-1"));
    const Loaded third = start(QStringLiteral("mark-2"));
    check(third.signature == QLatin1String("mark-2") && third.file == second.file);
    return 0;
}
