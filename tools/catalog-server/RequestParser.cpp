/*
 * Cuts whole HTTP requests off the front of a connection's buffer and turns a Range header into
 * byte positions. The caller appends what arrives and calls takeRequest again after NeedMore;
 * parsing then restarts from the first byte. The two functions share no state.
 */
#include "RequestParser.h"

#include <QList>
#include <QRegularExpression>
#include <QUrl>

#include <limits>

namespace RequestParser {

// Buffer and request change only on Ready. Bytes after the body stay in front for the next call.
Take takeRequest(QByteArray &bytes, HttpRequest *request)
{
    const qsizetype headerEnd = bytes.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return bytes.size() > kMaxHeader ? Take::Bad : Take::NeedMore;
    const QList<QByteArray> lines = bytes.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    HttpRequest r;
    r.method = requestLine.value(0);
    r.version = requestLine.value(2);
    r.path = QUrl::fromEncoded(requestLine.value(1)).path();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            r.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    // A missing or non-numeric length reads as 0, meaning no body.
    const qsizetype length = r.headers.value("content-length").toLongLong();
    if (length < 0 || length > kMaxBody)
        return Take::Bad;
    if (bytes.size() - headerEnd - 4 < length)
        return Take::NeedMore;
    r.body = bytes.mid(headerEnd + 4, length);
    bytes.remove(0, headerEnd + 4 + length);
    *request = std::move(r);
    return Take::Ready;
}

namespace {
// Decimal digits; a number past what fits counts as the largest.
qint64 saturated(QStringView digits)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    qint64 v = 0;
    for (const QChar c : digits) {
        const int d = c.unicode() - '0';
        // Tests before multiplying, so v never overflows.
        if (v > (max - d) / 10)
            return max;
        v = v * 10 + d;
    }
    return v;
}
} // namespace

ByteRange byteRange(const QByteArray &range, qint64 total)
{
    ByteRange r;
    if (range.isEmpty())
        return r;
    static const QRegularExpression re(QStringLiteral("^bytes=(\\d+)-(\\d*)$"),
                                       QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromLatin1(range);
    const auto m = re.match(text);
    if (!m.hasMatch()) {
        r.kind = ByteRange::Kind::Bad;
        return r;
    }
    r.first = saturated(m.capturedView(1));
    // With 100 bytes, "90-" and "90-500" both end at 99, while "100-" and "5-3" are unsatisfiable.
    // An empty file satisfies no range.
    r.last = m.capturedLength(2) == 0 ? total - 1 : qMin(saturated(m.capturedView(2)), total - 1);
    r.kind = r.first >= total || r.last < r.first ? ByteRange::Kind::Unsatisfiable : ByteRange::Kind::Part;
    return r;
}

} // namespace RequestParser
