#pragma once

#include <QUrl>
#include <QtPlugin>
#include <functional>
#include <memory>

class QWidget;

namespace platform {

// A web engine page shown in a widget, made by the web engine plugin. The
// widget is a hidden child of the host; the surface deletes it when it goes.
class WebEngineSurface {
public:
    virtual ~WebEngineSurface() = default;
    // null once the host has deleted it
    virtual QWidget *widget() const = 0;
    virtual void load(const QUrl &url) = 0;
    virtual void reload() = 0;
    virtual QUrl url() const = 0;
};

// The root object of the web engine plugin. The web engine library is large
// and slow to load, so the player links it only through this plugin, loaded
// when the first web view is made.
class WebEnginePlugin {
public:
    struct Hooks {
        // whether the page may go to an address; refused ones are not loaded
        std::function<bool(const QUrl &)> allows;
        std::function<void(const QUrl &)> urlChanged;
        std::function<void(bool ok)> loadFinished;
    };

    virtual ~WebEnginePlugin() = default;
    virtual std::unique_ptr<WebEngineSurface> createSurface(QWidget *host, Hooks hooks) = 0;
};

} // namespace platform

#define QZM_WEBENGINE_PLUGIN_IID "com.qorvane.player.WebEnginePlugin/1.0"
Q_DECLARE_INTERFACE(platform::WebEnginePlugin, QZM_WEBENGINE_PLUGIN_IID)
