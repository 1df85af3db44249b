#pragma once

#include "views/ViewNavigator.h"

#include <QList>
#include <QObject>
#include <QPoint>
#include <functional>

// The home view's menu, "Sync" (the login view over the home view) and
// "Salir" (out of the application), and what the device's back key does
// there.
class HomeViewMenu : public QObject {
    Q_OBJECT
public:
    explicit HomeViewMenu(NavigatorView *view);

    QList<ViewMenuItem> items();
    void menuItemClick(const QString &label);
    // Opens the menu at globalPos while the view is the active one.
    void openAt(const QPoint &globalPos);
    // On a device the application goes to the device's home screen; on the
    // desktop nothing happens, so one Escape too many never hides the player.
    bool backKeyPressed();

    // What "Salir" calls; QCoreApplication::quit by default.
    static void setQuitForTests(std::function<void()> quit);

private:
    NavigatorView *m_view;
};
