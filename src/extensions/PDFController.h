#pragma once

#include <QObject>
#include <QString>
#include <memory>

namespace platform {
class ExtensionContext;
}

// The bridge to the native PDF plug-in: sends its calls and dispatches every
// status code as a PDFAndroidExtensionEvent from itself.
class PDFController : public QObject {
    Q_OBJECT
public:
    static inline const QString NOT_SUPPORTED =
        QStringLiteral("PDF native extension is not supported on this platform.");

    // A bridge over a new context of the plug-in; null, with error set, when
    // the plug-in does not exist here.
    static std::unique_ptr<PDFController> create(QString *error = nullptr);
    ~PDFController() override;

    void setPath(const QString &path);
    void setSize(int x, int y, int width, int height, int applicationDPI, int deviceDPI);
    void open();
    void close();
    void finalize();

    bool hasContext() const { return bool(m_context); }

private:
    explicit PDFController(std::unique_ptr<platform::ExtensionContext> context);
    void call(const QString &function, const QVariantList &args = {});
    void onStatus(const QString &code, const QString &level);

    std::unique_ptr<platform::ExtensionContext> m_context;
};
