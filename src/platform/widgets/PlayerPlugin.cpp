#include "platform/widgets/PlayerPlugin.h"

#include <QCoreApplication>
#include <QHash>
#include <QLoggingCategory>
#include <QPluginLoader>

Q_LOGGING_CATEGORY(lcPlayerPlugin, "com.platform.PlayerPlugin")

namespace platform {

QString playerPluginPath(const QString &name)
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/plugins/") + name;
}

QObject *loadPlayerPlugin(const QString &name)
{
    static QHash<QString, QObject *> loaded;
    if (QObject *root = loaded.value(name))
        return root;
    QPluginLoader loader(playerPluginPath(name));
    QObject *root = loader.instance();
    if (!root) {
        qCWarning(lcPlayerPlugin).noquote() << "the plugin" << name << "could not be loaded:" << loader.errorString();
        return nullptr;
    }
    loaded.insert(name, root);
    return root;
}

} // namespace platform

#include "platform/widgets/PdfPlugin.h"

namespace platform {

std::unique_ptr<PdfSurface> createPdfSurface(QWidget *host)
{
    PdfPlugin *engine = host ? playerPlugin<PdfPlugin>(QString::fromLatin1(PdfPlugin::name)) : nullptr;
    if (!engine)
        return nullptr;
    return engine->createSurface(host);
}

} // namespace platform
