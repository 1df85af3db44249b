#pragma once

#include "platform/WebView.h"

#include <QPointer>
#include <QWebEngineView>
#include <QWidget>


namespace platform {

// The desktop web view: a QtWebEngine view laid over the host window (the
// stage) at the viewport, above the window's other children.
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
    bool load(const QUrl &url) override;
    void reload() override;
    QUrl location() const override;

    QWebEngineView *view() const { return m_view; }

private:
    void place();

    QPointer<QWidget> m_host;
    QPointer<QWebEngineView> m_view;
    QRectF m_viewport;
    bool m_attached = false;
};

} // namespace platform
