/*
 * Starts the player: a later start hands over to the running instance and leaves, while the first
 * one shows the main window and runs the event loop.
 */
#include "QZM.h"
#include "com/util/HeapSettings.h"
#include "com/util/SingleInstance.h"
#include "platform/Folders.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QWidget>

Q_LOGGING_CATEGORY(lcMain, "QZM")

int main(int argc, char **argv)
{
    HeapSettings::apply();
    QApplication app(argc, argv);
    // Set before the storage folder is asked for, since Qt builds that path from the application
    // name.
    QApplication::setApplicationName(QStringLiteral("Qorvane"));
    // one player per profile: a later start raises the running one's window
    SingleInstance instance(platform::Folders::instance().applicationStorage());
    if (!instance.acquire())
        return 0;
    QZM qzm;
    QObject::connect(&instance, &SingleInstance::raiseRequested, &qzm, [&qzm] {
        QWidget *window = qzm.window();
        // Only the minimized flag is cleared, so a maximized window comes back maximized.
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->show();
        window->raise();
        window->activateWindow();
        qCInfo(lcMain) << "window raised for a later start";
    });
    qzm.show();
    return app.exec();
}
