#pragma once

#include "platform/WebView.h"

#include <QPointer>
#include <QWidget>
#include <memory>

namespace platform {

class WebEngineSurface;

// The desktop web view: a web engine view laid over the host window (the
// stage) at the viewport, above the window's other children. The web engine
// comes from its plugin, loaded when the first of these views is made.
class WebViewDesktop : public WebView {
    Q_OBJECT
public:
    explicit WebViewDesktop(QWidget *host);
    ~WebViewDesktop() override;

    void attach() override;
    void detach() override;
    bool isAttached() const override { return m_attached; }
    void setViewport(const QRectF &viewport) override;
    QRectF viewport() const override { return m_viewport; }
    // Also false when the web engine plugin could not be loaded.
    bool load(const QUrl &url) override;
    void reload() override;
    QUrl location() const override;

    // The web engine's widget; null without the plugin.
    QWidget *view() const;

    // The plugin file: "plugins/" beside the program, unless set here.
    static QString pluginPath();
    static void setPluginPathForTests(const QString &path);

private:
    void place();

    QPointer<QWidget> m_host;
    std::unique_ptr<WebEngineSurface> m_surface;
    QRectF m_viewport;
    bool m_attached = false;
};

} // namespace platform
