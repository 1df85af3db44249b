/*
 * Shortens a text around an offset, or wraps it at blanks into lines. Both work on copies and
 * leave the input as it is.
 */
#include "util/StringUtils.h"

#include <QRegularExpression>
#include <QStringList>

StringUtils::Result StringUtils::abbreviate(const QString &text, int offset, int maxWidth)
{
    if (text.isNull())
        return {};
    if (maxWidth < 4)
        return {QString(), ERROR_MIN_WIDTH};
    const int length = int(text.size());
    if (length <= maxWidth)
        return {text, {}};
    if (offset > length)
        offset = length;
    // An offset too near the end moves back so that the tail fills the width: 10 units, offset 9
    // and width 8 give offset 5 and "..." plus the last 5.
    if (length - offset < maxWidth - 3)
        offset = length - (maxWidth - 3);
    const QString dots = QStringLiteral("...");
    if (offset <= 4)
        return {text.left(maxWidth - 3) + dots, {}};
    if (maxWidth < 7)
        return {QString(), ERROR_MIN_WIDTH_OFFSET};
    // Cut on both sides: "abcdefghijklmno" with offset 6 and width 10 becomes "...ghij...". The
    // width is at least 7 here, so the inner call gets at least 4 and cannot fail.
    if (offset + (maxWidth - 3) < length)
        return {dots + abbreviate(text.mid(offset), 0, maxWidth - 3).text, {}};
    return {dots + text.right(maxWidth - 3), {}};
}

QString StringUtils::splitIntoLines(const QString &text, int maxChars, const QString &separator, int maxLines)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = text.split(blanks);
    QStringList lines;
    QString open;
    bool cut = false;
    for (const QString &word : words) {
        // With maxLines lines closed, the words left are dropped, those of the open line among
        // them.
        if (maxLines != 0 && lines.size() >= maxLines) {
            cut = true;
            break;
        }
        if (!open.isEmpty()) {
            // The joining blank counts: at maxChars 15, an open line of 8 takes a word of 5 (14 in
            // all) but not one of 6.
            if (open.size() + word.size() + 1 < maxChars) {
                open += QLatin1Char(' ') + word;
            } else {
                lines << open;
                open = word;
            }
        } else if (word.size() < maxChars) {
            open = word;
        } else {
            lines << open;
            open = word;
        }
    }
    // The open line is the text's last line; it counts against maxLines too.
    if (!cut && !open.isEmpty()) {
        if (maxLines != 0 && lines.size() >= maxLines)
            cut = true;
        else
            lines << open;
    }
    QString out = lines.join(separator);
    if (cut)
        out += QStringLiteral("...");
    return out;
}
