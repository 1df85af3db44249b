#pragma once

#include <QList>
#include <QUrl>
#include <memory>

namespace platform {

// Hands an address to the system's handler for its scheme (a mailto link to
// the mail program, a web address to the browser).
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // false when no handler took the address
    [[nodiscard]] virtual bool openUrl(const QUrl &url) = 0;

    static UrlOpener &instance();
    static void install(std::unique_ptr<UrlOpener> opener);
};

class UrlOpenerDesktop : public UrlOpener {
public:
    [[nodiscard]] bool openUrl(const QUrl &url) override;
};

} // namespace platform
