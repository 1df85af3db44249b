#pragma once

#include "com/descargas/HttpAnswerParser.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>

class QTcpSocket;

// Idle HTTP/1.1 connections kept open between requests, one per origin
// (scheme, host and port), so that one transfer after another from the same
// server goes over one connection. An idle connection is closed after a
// while without use, or when the server closes it.
class HttpConnectionPool : public QObject {
    Q_OBJECT
public:
    explicit HttpConnectionPool(QObject *parent = nullptr);
    ~HttpConnectionPool() override;

    // An idle connection to the url's origin, or null; the caller owns it.
    QTcpSocket *take(const QUrl &url);
    // Keeps a connection whose last answer has ended cleanly.
    void giveBack(const QUrl &url, QTcpSocket *socket);
    void clear();

    int idleCount() const { return int(m_idle.size()); }

private:
    static QString originOf(const QUrl &url);
    void drop(const QString &origin);

    QHash<QString, QTcpSocket *> m_idle;
    QTimer m_idleTimer;
};

// One GET over HTTP/1.1 (or https where TLS is available), on a connection of
// the pool when one is idle. Follows redirects, never from https to http.
// The body can be read as it arrives; it is held up to the read buffer size
// and the socket is not read further until the reader takes it.
// Signals come on later turns of the event loop, never from start(); after
// abort() none comes.
class HttpGet : public QObject {
    Q_OBJECT
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    HttpGet(const QUrl &url, const Headers &headers, int maxRedirects, HttpConnectionPool *pool,
            QObject *parent = nullptr);
    ~HttpGet() override;

    void start();
    void abort();
    void setReadBufferSize(qint64 size);

    int status() const { return m_parser.status(); } // 0 until an answer's status line came
    bool hasRawHeader(const QByteArray &name) const { return m_parser.hasHeader(name); }
    // Repeated headers are joined with ", ".
    QByteArray rawHeader(const QByteArray &name) const { return m_parser.header(name); }
    // -1 when not given, or when a Transfer-Encoding frames the body.
    qint64 contentLength() const { return m_parser.contentLength(); }
    bool chunked() const { return m_parser.framing() == HttpAnswerParser::Framing::Chunked; }

    bool isRunning() const { return m_state != State::Done; }
    bool hasError() const { return !m_error.isEmpty(); }
    QString errorString() const { return m_error; }
    qint64 bytesAvailable() const { return m_body.size(); }
    QByteArray readAll();

signals:
    void headersReceived();
    void readyRead();
    void finished();

private:
    enum class State { Idle, Connecting, Answer, Done };

    void openConnection();
    void connectFresh();
    void attach(QTcpSocket *socket);
    void detach();
    void dropSocket();
    void sendRequest();
    void onReadable();
    void onClosed();
    void parse();
    bool headersDone();
    bool followRedirect();
    void complete();
    void fail(const QString &why);
    void later(void (HttpGet::*step)());

    QUrl m_url;
    Headers m_requestHeaders;
    int m_maxRedirects = 5;
    int m_redirects = 0;
    QPointer<HttpConnectionPool> m_pool;
    QPointer<QTcpSocket> m_socket;
    bool m_reused = false; // the connection came from the pool
    bool m_retried = false;
    bool m_sawAnswer = false; // a byte of the answer to the request sent last came

    State m_state = State::Idle;
    HttpAnswerParser m_parser;

    QByteArray m_body;           // parsed body bytes the reader has not taken
    qint64 m_readBufferSize = 0; // 0: unbounded
    QString m_error;
};
