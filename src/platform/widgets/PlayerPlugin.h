#pragma once

#include <QObject>
#include <QString>

namespace platform {

// The player's plugins live in "plugins/" beside the program. Libraries that
// are large and slow to load (the web engine, the media engine, the PDF
// engine) are linked only into these plugins, loaded when first needed.
QString playerPluginPath(const QString &name);
// Another folder for the plugins, for tests; an empty one goes back to the
// program's own.
void setPlayerPluginFolderForTests(const QString &folder);

// The root object of the named plugin, loaded once and kept for the life of
// the program; null, with a warning, when it cannot be loaded (a later call
// tries again).
QObject *loadPlayerPlugin(const QString &name);

template <class Interface>
Interface *playerPlugin(const QString &name)
{
    return qobject_cast<Interface *>(loadPlayerPlugin(name));
}

} // namespace platform
