#pragma once

#include <QString>

// Shortening and wrapping of texts; lengths count 16-bit code units.
class StringUtils {
public:
    StringUtils() = delete;

    static inline const QString ERROR_MIN_WIDTH = QStringLiteral("Minimum abbreviation width is 4");
    static inline const QString ERROR_MIN_WIDTH_OFFSET = QStringLiteral("Minimum abbreviation width with offset is 7");

    struct Result {
        QString text;  // null for a null input text
        QString error; // empty on success
        bool ok() const { return error.isEmpty(); }
    };

    // The text shortened to at most maxWidth units with "..." for what is left
    // out, keeping the part that starts near offset.
    [[nodiscard]] static Result abbreviate(const QString &text, int offset, int maxWidth);

    // Word-wraps text into lines shorter than maxChars joined by separator.
    // With maxLines > 0 at most that many lines are kept and "..." follows a cut text.
    static QString splitIntoLines(const QString &text, int maxChars = 15,
                                  const QString &separator = QStringLiteral("\n"), int maxLines = 0);
};
