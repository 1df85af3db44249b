/*
 * Turns a plugin name into a file path, loads the library behind it and hands out its root object.
 * A request checks a cache keyed by path before it touches the disk, and only successful loads
 * enter that cache. The PDF helper at the end builds on the same route.
 */
#include "platform/widgets/PlayerPlugin.h"

#include <QCoreApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QPluginLoader>

Q_LOGGING_CATEGORY(lcPlayerPlugin, "com.platform.PlayerPlugin")

namespace platform {

namespace {
QString &folderOverride()
{
    static QString folder;
    return folder;
}
} // namespace

QString playerPluginPath(const QString &name)
{
    const QString folder = folderOverride().isEmpty()
                               ? QCoreApplication::applicationDirPath() + QStringLiteral("/plugins")
                               : folderOverride();
    return folder + QLatin1Char('/') + name;
}

void setPlayerPluginFolderForTests(const QString &folder) { folderOverride() = folder; }

QObject *loadPlayerPlugin(const QString &name)
{
    static QHash<QString, QObject *> loaded;
    const QString path = playerPluginPath(name);
    // The key is the path, so a changed folder override never returns a plugin loaded from the
    // earlier folder.
    if (QObject *root = loaded.value(path))
        return root;
    QPluginLoader loader(path);
    QObject *root = loader.instance();
    if (!root) {
        qCWarning(lcPlayerPlugin).noquote() << "the plugin" << name << "could not be loaded:" << loader.errorString();
        return nullptr;
    }
    // Destroying the local QPluginLoader does not unload the library, so the cached pointer stays
    // usable.
    loaded.insert(path, root);
    return root;
}

} // namespace platform

#include "platform/widgets/PdfPlugin.h"

namespace platform {

std::unique_ptr<PdfSurface> createPdfSurface(QWidget *host)
{
    // A null host skips the load altogether.
    PdfPlugin *engine = host ? playerPlugin<PdfPlugin>(QString::fromLatin1(PdfPlugin::name)) : nullptr;
    if (!engine)
        return nullptr;
    return engine->createSurface(host);
}

} // namespace platform
