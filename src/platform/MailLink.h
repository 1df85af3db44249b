#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace platform {

// The desktop's mail: a mailto link for the system's mail program.
class MailLink {
public:
    MailLink() = delete;

    // "mailto:" + address + "?subject=" + subject + "&body=" + body, each part
    // percent-encoded. An address holding "?", "&" or "," (which would add
    // recipients or header fields of its own) is refused: nullopt and the
    // reason in error.
    [[nodiscard]] static std::optional<QUrl> build(const QString &to, const QString &subject, const QString &body,
                                                   QString *error = nullptr);

    // Builds the link and opens it through the URL opener; false with the
    // reason in error when the address is refused or no handler took it.
    [[nodiscard]] static bool open(const QString &to, const QString &subject, const QString &body,
                                   QString *error = nullptr);
};

} // namespace platform
