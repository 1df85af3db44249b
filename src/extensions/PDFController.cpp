/*
 * Drives the native PDF plug-in through an extension context that the controller owns. Each
 * command is forwarded by name through call(), and status codes from the context come back as
 * events to the controller's listeners. finalize() ends the link for good; later commands are only
 * logged.
 */
#include "extensions/PDFController.h"

#include "com/core/BubblingEvent.h"
#include "components/events/PDFAndroidExtensionEvent.h"
#include "platform/NativeExtensions.h"
#include "qzm_build_settings.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPDFController, "extensions.PDFController")

std::unique_ptr<PDFController> PDFController::create(QString *error)
{
    // Without a context there is no controller: the result is null, and the message is set only if
    // the caller passed an error pointer.
    auto context =
        platform::NativeExtensions::instance().createContext(QLatin1String(BuildSettings::pluginPdf), QString());
    if (!context) {
        if (error)
            *error = NOT_SUPPORTED;
        return nullptr;
    }
    return std::unique_ptr<PDFController>(new PDFController(std::move(context)));
}

PDFController::PDFController(std::unique_ptr<platform::ExtensionContext> context) : m_context(std::move(context))
{
    connect(m_context.get(), &platform::ExtensionContext::status, this, &PDFController::onStatus);
}

PDFController::~PDFController() = default;

void PDFController::call(const QString &function, const QVariantList &args)
{
    // m_context is null after finalize(), so a late command is dropped here instead of using a
    // null pointer.
    if (!m_context) {
        qCDebug(lcPDFController) << function << "after finalize";
        return;
    }
    m_context->call(function, args);
}

void PDFController::setPath(const QString &path) { call(QStringLiteral("setPath"), {path}); }

void PDFController::setSize(int x, int y, int width, int height, int applicationDPI, int deviceDPI)
{
    call(QStringLiteral("setSize"), {x, y, width, height, applicationDPI, deviceDPI});
}

void PDFController::open() { call(QStringLiteral("open")); }
void PDFController::close() { call(QStringLiteral("close")); }

void PDFController::finalize()
{
    if (!m_context)
        return;
    // Disconnecting first keeps a status sent while the context is being destroyed from reaching
    // onStatus.
    disconnect(m_context.get(), nullptr, this, nullptr);
    m_context.reset();
}

void PDFController::onStatus(const QString &code, const QString &)
{
    // The event lives on the stack, so a listener that needs the code later must copy it.
    PDFAndroidExtensionEvent event(code);
    EventListeners::dispatch(this, event);
}
