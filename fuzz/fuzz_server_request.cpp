// The local catalog server's reading of what a client sends
// (RequestParser::takeRequest, RequestParser::byteRange). The first byte
// picks the piece size the bytes arrive in and, with the second, the size
// of the file a range is asked of. Checks: the requests taken do not depend
// on how the bytes were cut, each body is as long as its Content-Length;
// a range served lies inside the file and is the one asked for.
#include "RequestParser.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

struct Taken {
    QList<HttpRequest> requests;
    RequestParser::Take end = RequestParser::Take::NeedMore;
};

Taken takeAll(const QByteArray &input, qsizetype piece)
{
    Taken t;
    QByteArray buffer;
    for (qsizetype at = 0; at < input.size() && t.end != RequestParser::Take::Bad; at += piece) {
        buffer += input.mid(at, piece);
        while (true) {
            HttpRequest r;
            t.end = RequestParser::takeRequest(buffer, &r);
            if (t.end != RequestParser::Take::Ready)
                break;
            t.requests.append(r);
        }
    }
    return t;
}

bool same(const HttpRequest &a, const HttpRequest &b)
{
    return a.method == b.method && a.version == b.version && a.path == b.path && a.headers == b.headers
           && a.body == b.body;
}

QByteArray withoutLeadingZeros(QByteArray digits)
{
    while (digits.size() > 1 && digits.startsWith('0'))
        digits.remove(0, 1);
    return digits;
}

void checkRange(const QByteArray &range, qint64 total)
{
    using Kind = RequestParser::ByteRange::Kind;
    const RequestParser::ByteRange r = RequestParser::byteRange(range, total);
    if (r.kind != Kind::Part)
        return;
    check(0 <= r.first && r.first <= r.last && r.last < total);
    const QByteArray spec = range.mid(range.indexOf('=') + 1);
    const qsizetype dash = spec.indexOf('-');
    check(withoutLeadingZeros(spec.left(dash)) == QByteArray::number(r.first));
    const QByteArray last = withoutLeadingZeros(spec.mid(dash + 1));
    const bool toTheEnd = last.isEmpty() || last.size() > 18 || last.toLongLong() >= total;
    check(toTheEnd ? r.last == total - 1 : QByteArray::number(r.last) == last);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const qsizetype piece = data[0] % 13 + 1;
    const qint64 total = (qint64(data[0]) << 8 | data[1]) % 5000;
    const QByteArray input(reinterpret_cast<const char *>(data) + 2, qsizetype(size - 2));

    const Taken whole = takeAll(input, qMax<qsizetype>(1, input.size()));
    const Taken cut = takeAll(input, piece);
    check(whole.end == cut.end && whole.requests.size() == cut.requests.size());
    for (qsizetype i = 0; i < whole.requests.size(); ++i) {
        const HttpRequest &r = whole.requests.at(i);
        check(same(r, cut.requests.at(i)));
        check(r.body.size() == qMax<qint64>(0, r.headers.value("content-length").toLongLong()));
        checkRange(r.headers.value("range").trimmed(), total);
    }
    // The range reading on its own, on the whole input as one header value.
    checkRange(input.trimmed(), total);
    return 0;
}
