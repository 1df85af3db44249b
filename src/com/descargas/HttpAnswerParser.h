#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The answer to one HTTP/1.1 request, read from bytes: the status line, the
// header lines, interim (1xx) answers, and the body as its framing gives it
// (Content-Length, chunked with extensions and trailers, or up to the
// connection's close). Bytes go in with feed() in pieces of any size; next()
// gives one step at a time.
class HttpAnswerParser {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    enum class Framing { None, Length, Chunked, UntilClose };
    enum class Step {
        NeedMore, // every byte given is used; feed more, or close()
        Headers,  // the headers of the final answer are read; framing() is known
        Body,     // body bytes, in the argument of next()
        Complete, // the body ended where its framing says; given again on every later call
        Error,    // errorString() says why; given again on every later call
    };

    static constexpr qsizetype kMaxLineBytes = 64 * 1024;
    static constexpr int kMaxHeaderLines = 500;

    // Starts over for the answer to the next request.
    void reset();
    void feed(const QByteArray &data);
    // The connection closed: nothing follows what was fed. A body that ends
    // with the connection is then complete; any other answer is cut.
    void close() { m_closed = true; }
    Step next(QByteArray *body);

    int status() const { return m_status; } // 0 until a status line was read
    int minorVersion() const { return m_minorVersion; }
    const Headers &headers() const { return m_headers; } // names in lower case
    bool hasHeader(const QByteArray &name) const;
    // Repeated headers are joined with ", ".
    QByteArray header(const QByteArray &name) const;
    // The declared body length; -1 when none is given or Transfer-Encoding rules.
    qint64 contentLength() const { return m_contentLength; }
    Framing framing() const { return m_framing; }
    // The connection may carry the next request once the body is complete.
    bool keepAlive() const { return m_keepAlive; }
    bool inBody() const { return m_state == State::Body; }
    // In a body that ends with the connection.
    bool readingUntilClose() const { return m_state == State::Body && m_framing == Framing::UntilClose; }
    // Bytes fed and not used yet: after Complete, bytes that belong to no request.
    bool hasUnread() const { return !m_in.isEmpty(); }
    // Bytes used since reset().
    qint64 consumed() const { return m_consumed; }
    QString errorString() const { return m_error; }

private:
    enum class State { Status, Headers, Body, Done, Failed };
    enum class Chunk { Size, Data, DataEnd, Trailer };

    bool takeLine(QByteArray &line);
    void take(qsizetype n, QByteArray *body);
    Step fail(const QString &why);
    Step needMore();
    bool statusLine(const QByteArray &line);
    bool setUpBody();
    Step chunked(QByteArray *body);

    State m_state = State::Status;
    Chunk m_chunk = Chunk::Size;
    Framing m_framing = Framing::None;
    QByteArray m_in;
    qint64 m_consumed = 0;
    qint64 m_remaining = 0; // of the body (Length) or of the chunk (Chunked)
    int m_trailerLines = 0;
    bool m_closed = false;
    bool m_keepAlive = false;
    int m_status = 0;
    int m_minorVersion = 1;
    Headers m_headers;
    qint64 m_contentLength = -1;
    QString m_error;
};
