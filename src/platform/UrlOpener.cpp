/*
 * Passes an address to the desktop's handler through an opener held in one process-wide slot. An
 * empty slot is filled with the desktop opener on first use, while an installed opener takes its
 * place.
 */
#include "platform/UrlOpener.h"

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QProcess>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcUrlOpener, "platform.UrlOpener")

namespace platform {

namespace {
std::unique_ptr<UrlOpener> &slot()
{
    static std::unique_ptr<UrlOpener> opener;
    return opener;
}
} // namespace

UrlOpener &UrlOpener::instance()
{
    auto &o = slot();
    if (!o)
        o = std::make_unique<UrlOpenerDesktop>();
    return *o;
}

// The previous opener is destroyed here, so a reference kept from an earlier instance() call is no
// longer valid.
void UrlOpener::install(std::unique_ptr<UrlOpener> opener) { slot() = std::move(opener); }

bool UrlOpenerDesktop::openUrl(const QUrl &url)
{
#if defined(Q_OS_LINUX)
    // xdg-open takes a mailto link and only then finds that no mail program
    // handles it: ask the desktop's list of handlers first
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (!xdgMime.isEmpty() && url.scheme() == QLatin1String("mailto")) {
        QProcess query;
        query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"),
                              QStringLiteral("x-scheme-handler/") + url.scheme()});
        // Only a query that ends normally with blank output counts as "no handler". One that fails
        // to start, crashes or takes longer than three seconds falls through to the normal open.
        if (query.waitForFinished(3000) && query.exitStatus() == QProcess::NormalExit
            && query.readAllStandardOutput().trimmed().isEmpty()) {
            qCWarning(lcUrlOpener) << "no program handles" << url.scheme() << "links";
            return false;
        }
    }
#endif
    return QDesktopServices::openUrl(url);
}

} // namespace platform
