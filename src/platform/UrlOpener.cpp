#include "platform/UrlOpener.h"

#include <QDesktopServices>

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

void UrlOpener::install(std::unique_ptr<UrlOpener> opener) { slot() = std::move(opener); }

bool UrlOpenerDesktop::openUrl(const QUrl &url) { return QDesktopServices::openUrl(url); }

} // namespace platform
