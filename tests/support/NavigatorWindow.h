#pragma once

#include "views/ViewNavigator.h"

#include <QPushButton>
#include <QWidget>

#include <memory>

// A main window as the player builds it: an action bar with one button above
// a view navigator.
struct NavigatorWindow {
    QWidget window;
    QWidget *bar;
    QPushButton *barButton;
    ViewNavigator *nav;

    NavigatorWindow();
};

// Makes window the player's main window at 1024 x 808: a 40-high action bar
// above a 1024 x 768 view navigator with its slides off; shows it and
// returns the navigator.
ViewNavigator *makePlayerWindow(std::unique_ptr<QWidget> &window);

// A view that counts what the navigator does with it and can act from its
// own activation.
class ProbeView : public NavigatorView {
public:
    explicit ProbeView(QString tag, QStringList *log = nullptr, DestructionPolicy policy = DestructionPolicy::Auto);
    ~ProbeView() override;

    // run once, from the next activation
    std::function<void(ProbeView *)> onActivate;
    bool takesBack = false;
    bool takesMenu = false;
    int backKeys = 0;
    int menuKeys = 0;
    QList<ViewMenuItem> menu;
    QPushButton *button;

    QList<ViewMenuItem> viewMenuItems() const override { return menu; }

    bool backKeyPressed() override;
    bool menuKeyPressed() override;

protected:
    void activate() override;
    void deactivate() override;

private:
    QString m_tag;
    QStringList *m_log;
};
