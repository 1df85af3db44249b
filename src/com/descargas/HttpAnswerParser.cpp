/*
 * Turns the bytes of one answer into steps for the caller. feed() only adds to m_in; next()
 * resumes a state machine from what is buffered there, going from status line to headers to body,
 * and returns at the first step the caller has to see. takeLine() and take() are the two ways out
 * of m_in, and both count into m_consumed. When bytes are lacking, needMore() chooses between
 * waiting, a body ended by the close, and a cut answer. Done and Failed last until reset(), which
 * has to come before the next answer.
 */
#include "com/descargas/HttpAnswerParser.h"

#include <algorithm>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The comma-separated tokens of a header value, trimmed and in lower case.
QList<QByteArray> tokens(const QByteArray &value)
{
    QList<QByteArray> out;
    for (const QByteArray &t : value.split(','))
        out.append(t.trimmed().toLower());
    return out;
}

// 1*DIGIT, without sign or blanks; false when it does not fit.
bool decimal(const QByteArray &text, qint64 *value)
{
    // Eighteen digits stay below the qint64 limit of about 9.2e18, so the sum below cannot
    // overflow; a nineteenth digit is refused, even when it is a leading zero.
    if (text.isEmpty() || text.size() > 18)
        return false;
    qint64 v = 0;
    for (const char c : text) {
        if (!isDigit(c))
            return false;
        v = v * 10 + (c - '0');
    }
    *value = v;
    return true;
}

// A chunk-size line: 1*HEXDIG, then nothing or blanks and ";" extensions.
bool chunkSize(const QByteArray &line, qint64 *size)
{
    qsizetype i = 0;
    qint64 v = 0;
    for (; i < line.size() && hexValue(line.at(i)) >= 0; ++i) {
        // Fifteen hex digits are 60 bits, which keeps v positive; the sixteenth is refused. "1a"
        // gives 1 * 16 + 10 = 26.
        if (i >= 15)
            return false; // beyond any length this side can hold
        v = v * 16 + hexValue(line.at(i));
    }
    if (i == 0)
        return false;
    while (i < line.size() && (line.at(i) == ' ' || line.at(i) == '\t'))
        ++i;
    if (i < line.size() && line.at(i) != ';')
        return false;
    *size = v;
    return true;
}

} // namespace

void HttpAnswerParser::reset() { *this = HttpAnswerParser(); }

void HttpAnswerParser::feed(const QByteArray &data)
{
    if (m_in.isEmpty())
        m_in = data;
    else
        m_in += data;
}

bool HttpAnswerParser::hasHeader(const QByteArray &name) const
{
    const QByteArray key = name.toLower();
    return std::any_of(m_headers.cbegin(), m_headers.cend(), [&](const auto &h) { return h.first == key; });
}

QByteArray HttpAnswerParser::header(const QByteArray &name) const
{
    const QByteArray key = name.toLower();
    QByteArray value;
    bool first = true;
    for (const auto &h : m_headers) {
        if (h.first != key)
            continue;
        // A flag and not value.isEmpty(), so that an empty first value keeps its place: "" and "5"
        // give ", 5".
        if (!first)
            value += ", ";
        value += h.second;
        first = false;
    }
    return value;
}

HttpAnswerParser::Step HttpAnswerParser::fail(const QString &why)
{
    m_state = State::Failed;
    m_error = why;
    return Step::Error;
}

// Called when a line or a body byte is lacking. takeLine() also returns false after it has failed,
// so Failed has to be told apart here, or a line over the limit would look like a wait for more.
HttpAnswerParser::Step HttpAnswerParser::needMore()
{
    if (!m_closed || m_state == State::Failed)
        return m_state == State::Failed ? Step::Error : Step::NeedMore;
    if (readingUntilClose()) {
        m_state = State::Done;
        m_keepAlive = false;
        return Step::Complete;
    }
    return fail(QStringLiteral("the connection closed before the answer ended"));
}

bool HttpAnswerParser::takeLine(QByteArray &line)
{
    const qsizetype end = m_in.indexOf('\n');
    if (end < 0) {
        // Without this check a line that never ends would grow m_in without bound. An unfinished
        // line stays in m_in and is searched again from its start next time.
        if (m_in.size() > kMaxLineBytes)
            fail(QStringLiteral("header line too long"));
        return false;
    }
    if (end > kMaxLineBytes) {
        fail(QStringLiteral("header line too long"));
        return false;
    }
    line = m_in.left(end);
    if (line.endsWith('\r'))
        line.chop(1);
    m_in.remove(0, end + 1);
    m_consumed += end + 1;
    return true;
}

void HttpAnswerParser::take(qsizetype n, QByteArray *body)
{
    // When the whole buffer is wanted, the bytes are swapped over and not copied; clear() then
    // removes what body held before.
    if (n == m_in.size()) {
        body->swap(m_in);
        m_in.clear();
    } else {
        *body = m_in.left(n);
        m_in.remove(0, n);
    }
    m_consumed += n;
}

// "HTTP/1.1 200 OK"; the reason may be missing.
bool HttpAnswerParser::statusLine(const QByteArray &line)
{
    // The length test comes first because fixed positions up to 11 are read next; "HTTP/1.1 200"
    // is exactly 12 bytes.
    if (line.size() < 12 || !line.startsWith("HTTP/1.") || !isDigit(line.at(7)) || line.at(8) != ' '
        || !isDigit(line.at(9)) || !isDigit(line.at(10)) || !isDigit(line.at(11))
        || (line.size() > 12 && line.at(12) != ' '))
        return false;
    m_minorVersion = line.at(7) - '0';
    m_status = (line.at(9) - '0') * 100 + (line.at(10) - '0') * 10 + (line.at(11) - '0');
    return m_status >= 100;
}

// The framing of a final answer's body: none for 204 and 304; a
// Transfer-Encoding ending in chunked is chunked and any other runs to the
// close (a Content-Length beside it counts for nothing); else the
// Content-Length, or up to the close.
bool HttpAnswerParser::setUpBody()
{
    const QList<QByteArray> connection = tokens(header("connection"));
    m_keepAlive = m_minorVersion >= 1 ? !connection.contains("close") : connection.contains("keep-alive");

    const bool transferEncoded = hasHeader("transfer-encoding");
    m_contentLength = -1;
    if (!transferEncoded && hasHeader("content-length")) {
        qint64 length = -1;
        // Equal repeats are accepted, so "5, 5" is 5, while "5, 6" or an empty value fails.
        for (const QByteArray &t : tokens(header("content-length"))) {
            qint64 v = -1;
            if (!decimal(t, &v) || (length >= 0 && v != length)) {
                fail(QStringLiteral("unreadable Content-Length"));
                return false;
            }
            length = v;
        }
        m_contentLength = length;
    }
    // m_contentLength keeps the declared value: a 304 with Content-Length 500 reports 500 and
    // still has no body.
    if (m_status == 204 || m_status == 304) {
        m_framing = Framing::Length;
        m_remaining = 0;
    } else if (transferEncoded) {
        // split() gives at least one token, so last() has something to read. "gzip, chunked" is
        // Chunked, while "chunked, gzip" runs to the close.
        const QList<QByteArray> codings = tokens(header("transfer-encoding"));
        m_framing = codings.last() == "chunked" ? Framing::Chunked : Framing::UntilClose;
        m_chunk = Chunk::Size;
    } else if (m_contentLength >= 0) {
        m_framing = Framing::Length;
        m_remaining = m_contentLength;
    } else {
        m_framing = Framing::UntilClose;
    }
    if (m_framing == Framing::UntilClose)
        m_keepAlive = false;
    m_state = State::Body;
    return true;
}

HttpAnswerParser::Step HttpAnswerParser::next(QByteArray *body)
{
    QByteArray line;
    while (true) {
        switch (m_state) {
        case State::Status:
            if (!takeLine(line))
                return needMore();
            if (!statusLine(line))
                return fail(QStringLiteral("not an HTTP answer"));
            // Drops the headers of an interim answer, so that they do not mix with those of the
            // final one.
            m_headers.clear();
            m_state = State::Headers;
            break;
        case State::Headers:
            if (!takeLine(line))
                return needMore();
            if (!line.isEmpty()) {
                const qsizetype colon = line.indexOf(':');
                if (colon > 0)
                    m_headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
                if (m_headers.size() > kMaxHeaderLines)
                    return fail(QStringLiteral("too many header lines"));
                break;
            }
            if (m_status < 200) {
                m_state = State::Status; // an interim answer; the real one follows
                break;
            }
            if (!setUpBody())
                return Step::Error;
            return Step::Headers;
        case State::Body:
            if (m_framing == Framing::Chunked)
                return chunked(body);
            // Tested before m_in, so that an empty or fully read body completes without waiting
            // for a further byte.
            if (m_framing == Framing::Length && m_remaining == 0) {
                m_state = State::Done;
                return Step::Complete;
            }
            if (m_in.isEmpty())
                return needMore();
            if (m_framing == Framing::Length) {
                // Stops at the end of the body: with 10 remaining and 14 buffered, 10 are taken
                // and 4 stay for hasUnread() to report.
                const qsizetype n = qsizetype(std::min<qint64>(m_remaining, m_in.size()));
                m_remaining -= n;
                take(n, body);
            } else {
                take(m_in.size(), body);
            }
            return Step::Body;
        case State::Done:
            return Step::Complete;
        case State::Failed:
            return Step::Error;
        }
    }
}

// m_chunk keeps the place between calls. A 5-byte chunk, the 0 chunk and an empty line pass
// through Size, Data, DataEnd, Size and Trailer, with one Body step before Complete if the data
// comes in one piece.
HttpAnswerParser::Step HttpAnswerParser::chunked(QByteArray *body)
{
    QByteArray line;
    while (true) {
        switch (m_chunk) {
        case Chunk::Size: {
            if (!takeLine(line))
                return needMore();
            qint64 size = 0;
            if (!chunkSize(line, &size))
                return fail(QStringLiteral("unreadable chunk size"));
            m_remaining = size;
            m_chunk = size == 0 ? Chunk::Trailer : Chunk::Data;
            break;
        }
        case Chunk::Data: {
            if (m_in.isEmpty())
                return needMore();
            const qsizetype n = qsizetype(std::min<qint64>(m_remaining, m_in.size()));
            m_remaining -= n;
            if (m_remaining == 0)
                m_chunk = Chunk::DataEnd;
            take(n, body);
            return Step::Body;
        }
        case Chunk::DataEnd:
            if (!takeLine(line))
                return needMore();
            // A size of 3 before "hello" leaves "lo" here, which shows that size and data do not
            // agree.
            if (!line.isEmpty())
                return fail(QStringLiteral("chunk longer than its size"));
            m_chunk = Chunk::Size;
            break;
        case Chunk::Trailer:
            if (!takeLine(line))
                return needMore();
            if (line.isEmpty()) {
                m_state = State::Done;
                return Step::Complete;
            }
            // Trailer lines are counted and dropped; they do not reach m_headers.
            if (++m_trailerLines > kMaxHeaderLines)
                return fail(QStringLiteral("too many trailer lines"));
            break;
        }
    }
}
