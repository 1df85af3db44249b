#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "com/initializer/ITheme.h"

class ViewNavigator;
class QWidget;
namespace themes::DumoSelkoClientes {
class CustomActionBarSkin;
}
namespace platform {
class Stage;
}

// The application object: the main window with its view navigator. Building
// it runs the start-up; show() puts it on the stage.
class QZM : public QObject {
    Q_OBJECT
public:
    // Without a theme, the default theme of the build with its start mode.
    explicit QZM(std::unique_ptr<ITheme> theme = nullptr, QObject *parent = nullptr);
    ~QZM() override;

    QWidget *window() const { return m_window.get(); }
    ViewNavigator *navigator() const { return m_navigator; }
    themes::DumoSelkoClientes::CustomActionBarSkin *actionBar() const { return m_actionBar; }

    void show();

    // Log target: the five accepted category families at debug level, each
    // line with date, time, category and level.
    static void createLog();
    // The "&DP=" field of a (percent-encoded) capabilities text; 0 when it is
    // missing or not wholly a number.
    static int parseDeviceDpi(const QString &capabilities);

private:
    void preInit(std::unique_ptr<ITheme> theme);
    void configureExtras();
    void onAddedToStage();

    std::unique_ptr<QWidget> m_window;
    ViewNavigator *m_navigator = nullptr;
    themes::DumoSelkoClientes::CustomActionBarSkin *m_actionBar = nullptr;
    platform::Stage *m_ownStage = nullptr;
    bool m_onStage = false;
};
