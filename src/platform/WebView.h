#pragma once

#include <QList>
#include <QObject>
#include <QRectF>
#include <QUrl>
#include <functional>
#include <memory>

namespace platform {

// A native web view laid over the whole window at an explicit rectangle in
// stage coordinates. It does not follow the widget tree: its owner attaches
// it, places it and detaches it. It loads only http/https addresses and files
// inside the product folder, and exposes no bridge to native code.
class WebView : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Puts the view on the stage, above everything else; detach() takes it off.
    virtual void attach() = 0;
    virtual void detach() = 0;
    virtual bool isAttached() const = 0;
    virtual void setViewport(const QRectF &viewport) = 0;
    virtual QRectF viewport() const = 0;
    // False (and nothing loaded) for an address the rule refuses.
    virtual bool load(const QUrl &url) = 0;
    virtual void reload() = 0;
    virtual QUrl location() const = 0;

    // http and https addresses, and local files inside the product folder.
    static bool isAllowed(const QUrl &url);

    // A new view from the installed factory; a WebViewFake when none is installed.
    static std::unique_ptr<WebView> create();
    using Factory = std::function<std::unique_ptr<WebView>()>;
    static void setFactory(Factory factory);

signals:
    // Every address the view arrives at, redirects included.
    void locationChanged(const QUrl &url);
    void loadComplete(bool ok);
};

// Records what its owner does; a test moves it to an address with navigate().
class WebViewFake : public WebView {
    Q_OBJECT
public:
    using WebView::WebView;
    ~WebViewFake() override;

    void attach() override;
    void detach() override;
    bool isAttached() const override { return m_attached; }
    void setViewport(const QRectF &viewport) override { m_viewport = viewport; }
    QRectF viewport() const override { return m_viewport; }
    bool load(const QUrl &url) override;
    void reload() override { ++reloads; }
    QUrl location() const override { return m_location; }

    // As the page would: arrives at the address.
    void navigate(const QUrl &url);

    QList<QUrl> loaded;
    int reloads = 0;
    int attaches = 0;
    int detaches = 0;

    // Fakes alive and attached, for tests that check nothing stays on the stage.
    static int attachedCount();
    static QList<WebViewFake *> all();

private:
    bool m_attached = false;
    QRectF m_viewport;
    QUrl m_location;
};

} // namespace platform
