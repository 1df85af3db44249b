#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

struct HttpRequest {
    QByteArray method;
    QByteArray version; // "HTTP/1.1"
    QString path;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

// Reading of what a client sends: requests off the front of a connection's
// bytes, and the byte range a content request asks for.
namespace RequestParser {

constexpr qsizetype kMaxHeader = 64 * 1024;
constexpr qsizetype kMaxBody = 64 * 1024 * 1024;

enum class Take {
    NeedMore, // no whole request yet
    Ready,    // one request taken off the front of the bytes
    Bad,      // the bytes cannot be a request: the connection goes
};
Take takeRequest(QByteArray &bytes, HttpRequest *request);

// A Range header ("bytes=a-" or "bytes=a-b") against a file of total bytes.
struct ByteRange {
    enum class Kind { Whole, Part, Unsatisfiable, Bad };
    Kind kind = Kind::Whole;
    qint64 first = 0;
    qint64 last = -1;
};
ByteRange byteRange(const QByteArray &range, qint64 total);

} // namespace RequestParser
