/*
 * Supplies the home view's menu entries, carries out the chosen one and answers the back key. Each
 * entry calls menuItemClick() with its label, so a label must read the same in items() and there.
 */
#include "views/HomeViewMenu.h"

#include "com/Public.h"
#include "com/nativeutils/NativeUtilsInterface.h"
#include "views/qorvaneSyncMobConfiguracion.h"

#include <QCoreApplication>

namespace {
std::function<void()> &quitHook()
{
    // One hook shared by all instances; while it is empty, "Salir" quits the application.
    static std::function<void()> hook;
    return hook;
}
} // namespace

void HomeViewMenu::setQuitForTests(std::function<void()> quit) { quitHook() = std::move(quit); }

HomeViewMenu::HomeViewMenu(NavigatorView *view) : QObject(view), m_view(view) {}

QList<ViewMenuItem> HomeViewMenu::items()
{
    return {{QStringLiteral("Sync"), [this] { menuItemClick(QStringLiteral("Sync")); }},
            {QStringLiteral("Salir"), [this] { menuItemClick(QStringLiteral("Salir")); }}};
}

void HomeViewMenu::menuItemClick(const QString &label)
{
    if (label == QLatin1String("Salir")) {
        if (quitHook())
            quitHook()();
        else
            QCoreApplication::quit();
        return;
    }
    if (label == QLatin1String("Sync"))
        if (ViewNavigator *nav = m_view->navigator())
            nav->pushView(qorvaneSyncMobConfiguracion::NAME, ViewNavigator::Transition::SlideLeft);
}

void HomeViewMenu::openAt(const QPoint &globalPos)
{
    // A view without a navigator, or one covered by another view, opens no menu.
    if (ViewNavigator *nav = m_view->navigator(); nav && nav->activeView() == m_view)
        nav->openViewMenu(globalPos);
}

bool HomeViewMenu::backKeyPressed()
{
    if (Public::DEVICE_OS.get() != Public::OS_DESKTOP.get())
        NativeUtilsInterface().showHome();
    // True on the desktop too, where nothing was done.
    return true;
}
