#pragma once

#include <QList>
#include <QObject>
#include <QRectF>
#include <QUrl>
#include <functional>
#include <memory>

namespace platform {

// A native PDF view laid over the whole window at an explicit rectangle in
// stage coordinates. Like the web view it does not follow the widget tree:
// its owner attaches it, places it and detaches it. It opens only local files
// inside the product folder.
class PdfView : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void attach() = 0;
    virtual void detach() = 0;
    virtual bool isAttached() const = 0;
    virtual void setViewport(const QRectF &viewport) = 0;
    virtual QRectF viewport() const = 0;
    // False (and nothing opened) for a file the rule refuses or that is no readable PDF.
    virtual bool load(const QUrl &file) = 0;
    virtual QUrl location() const = 0;
    virtual int pageCount() const = 0;

    // Local files inside the product folder.
    static bool isAllowed(const QUrl &file);

    // A new view from the installed factory; a PdfViewNull when none is installed.
    static std::unique_ptr<PdfView> create();
    using Factory = std::function<std::unique_ptr<PdfView>()>;
    static void setFactory(Factory factory);
};

// Shows nothing and tells why in the log when it is put on the stage; keeps
// the file it is given, so its owner goes on as with a real view.
class PdfViewNull : public PdfView {
    Q_OBJECT
public:
    explicit PdfViewNull(const QString &reason, QObject *parent = nullptr);

    void attach() override;
    void detach() override { m_attached = false; }
    bool isAttached() const override { return m_attached; }
    void setViewport(const QRectF &viewport) override { m_viewport = viewport; }
    QRectF viewport() const override { return m_viewport; }
    bool load(const QUrl &file) override;
    QUrl location() const override { return m_location; }
    int pageCount() const override { return 0; }

private:
    QString m_reason;
    bool m_attached = false;
    QRectF m_viewport;
    QUrl m_location;
};

} // namespace platform
