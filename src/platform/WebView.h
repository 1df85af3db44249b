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

    // A new view from the installed factory; a WebViewNull when none is installed.
    static std::unique_ptr<WebView> create();
    using Factory = std::function<std::unique_ptr<WebView>()>;
    static void setFactory(Factory factory);

signals:
    // Every address the view arrives at, redirects included.
    void locationChanged(const QUrl &url);
    void loadComplete(bool ok);
};

// Shows nothing and tells why in the log when it is put on the stage; keeps
// the address it is given, so its owner goes on as with a real view.
class WebViewNull : public WebView {
    Q_OBJECT
public:
    explicit WebViewNull(const QString &reason, QObject *parent = nullptr);

    void attach() override;
    void detach() override { m_attached = false; }
    bool isAttached() const override { return m_attached; }
    void setViewport(const QRectF &viewport) override { m_viewport = viewport; }
    QRectF viewport() const override { return m_viewport; }
    bool load(const QUrl &url) override;
    void reload() override {}
    QUrl location() const override { return m_location; }

private:
    QString m_reason;
    bool m_attached = false;
    QRectF m_viewport;
    QUrl m_location;
};

} // namespace platform
