// The content client's answer parser (HttpAnswerParser). The input is fed
// in pieces whose size the first byte picks, then the connection closes.
// Checks: the steps do not depend on how the bytes were cut; a body is
// complete only where its framing ends (the declared length, the last chunk
// and its trailer, or the close), and its bytes are the ones the framing
// holds.
#include "com/descargas/HttpAnswerParser.h"

#include <cstdint>
#include <cstdlib>

namespace {

using Step = HttpAnswerParser::Step;
using Framing = HttpAnswerParser::Framing;

struct Run {
    QByteArray body;
    Step end = Step::NeedMore; // Complete or Error
    bool sawHeaders = false;
    bool completeBeforeClose = false;
    qint64 bodyStart = -1; // bytes used up to the headers of the final answer
    qint64 bodyEnd = -1;   // bytes used up to the complete body
    int status = 0;
    Framing framing = Framing::None;
    qint64 contentLength = -1;
    HttpAnswerParser::Headers headers;
};

void check(bool ok)
{
    if (!ok)
        std::abort();
}

Run run(const QByteArray &input, qsizetype piece)
{
    HttpAnswerParser parser;
    Run r;
    QByteArray data;
    auto drain = [&](bool closed) {
        while (true) {
            const Step step = parser.next(&data);
            switch (step) {
            case Step::NeedMore:
                check(!closed);
                return;
            case Step::Headers:
                check(!r.sawHeaders);
                r.sawHeaders = true;
                r.bodyStart = parser.consumed();
                r.status = parser.status();
                r.framing = parser.framing();
                r.contentLength = parser.contentLength();
                r.headers = parser.headers();
                break;
            case Step::Body:
                check(r.sawHeaders && !data.isEmpty());
                r.body += data;
                break;
            case Step::Complete:
            case Step::Error:
                // the end is given again, and nothing after it
                check(parser.next(&data) == step);
                r.end = step;
                if (step == Step::Complete) {
                    check(r.sawHeaders);
                    r.bodyEnd = parser.consumed();
                    r.completeBeforeClose = !closed;
                }
                return;
            }
        }
    };
    for (qsizetype at = 0; at < input.size() && r.end == Step::NeedMore; at += piece) {
        parser.feed(input.mid(at, piece));
        drain(false);
    }
    if (r.end == Step::NeedMore) {
        parser.close();
        drain(true);
    }
    check(r.end == Step::Complete || r.end == Step::Error);
    return r;
}

QByteArray headerValue(const HttpAnswerParser::Headers &headers, const QByteArray &name, bool *present)
{
    QByteArray value;
    *present = false;
    for (const auto &h : headers) {
        if (h.first != name)
            continue;
        value += (*present ? ", " : "") + h.second;
        *present = true;
    }
    return value;
}

// The framing the final answer's headers call for.
Framing expectedFraming(const Run &r)
{
    if (r.status == 204 || r.status == 304)
        return Framing::Length;
    bool te = false, cl = false;
    const QByteArray codings = headerValue(r.headers, "transfer-encoding", &te);
    headerValue(r.headers, "content-length", &cl);
    if (te)
        return codings.split(',').last().trimmed().toLower() == "chunked" ? Framing::Chunked : Framing::UntilClose;
    return cl ? Framing::Length : Framing::UntilClose;
}

// A strict chunked decoding of the framed bytes: true when they are whole
// chunks, the last chunk and a trailer, nothing more; the data in body.
bool decodeChunked(const QByteArray &framed, QByteArray *body)
{
    qsizetype at = 0;
    auto line = [&](QByteArray *out) {
        const qsizetype end = framed.indexOf('\n', at);
        if (end < 0)
            return false;
        *out = framed.mid(at, end - at);
        if (out->endsWith('\r'))
            out->chop(1);
        at = end + 1;
        return true;
    };
    QByteArray l;
    while (true) {
        if (!line(&l))
            return false;
        const qsizetype semicolon = l.indexOf(';');
        const QByteArray digits = (semicolon >= 0 ? l.left(semicolon) : l).trimmed();
        if (digits.isEmpty() || digits.size() > 15)
            return false;
        qint64 size = 0;
        for (const char c : digits) {
            const int v = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (v < 0)
                return false;
            size = size * 16 + v;
        }
        if (size == 0)
            break;
        if (framed.size() - at < size)
            return false;
        *body += framed.mid(at, size);
        at += size;
        if (!line(&l) || !l.isEmpty())
            return false;
    }
    while (line(&l))
        if (l.isEmpty())
            return at == framed.size();
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype piece = data[0] % 17 + 1;
    const QByteArray input(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));

    const Run whole = run(input, qMax<qsizetype>(1, input.size()));
    const Run cut = run(input, piece);
    check(whole.end == cut.end && whole.body == cut.body && whole.bodyStart == cut.bodyStart
          && whole.bodyEnd == cut.bodyEnd && whole.status == cut.status && whole.framing == cut.framing);

    if (whole.end != Step::Complete)
        return 0;
    check(whole.framing == expectedFraming(whole));
    const QByteArray framed = input.mid(whole.bodyStart, whole.bodyEnd - whole.bodyStart);
    switch (whole.framing) {
    case Framing::Length: {
        const qint64 length = whole.status == 204 || whole.status == 304 ? 0 : whole.contentLength;
        check(whole.completeBeforeClose && whole.body.size() == length && framed == whole.body);
        break;
    }
    case Framing::Chunked: {
        QByteArray decoded;
        check(whole.completeBeforeClose && decodeChunked(framed, &decoded) && decoded == whole.body);
        break;
    }
    case Framing::UntilClose:
        check(!whole.completeBeforeClose && whole.bodyEnd == input.size() && framed == whole.body);
        break;
    case Framing::None:
        check(false);
    }
    return 0;
}
