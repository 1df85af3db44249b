#pragma once

#include "FaultTable.h"
#include "Fixture.h"
#include "QueryService.h"
#include "RequestParser.h"

#include <QByteArray>
#include <QHash>
#include <QJsonArray>
#include <QObject>
#include <QPointer>
#include <QTcpServer>

#include <QTcpSocket>

using Header = QPair<QByteArray, QByteArray>;

struct HttpResponse {
    int status = 200;
    QList<Header> headers;
    QByteArray body;
};

// The catalog server's HTTP side: content files with byte ranges, the AMF
// endpoint, the control endpoint of the tests and the faults they set.
class HttpServer : public QObject {
    Q_OBJECT
public:
    HttpServer(Fixture fixture, const QString &web, const QString &statsOut, QObject *parent = nullptr);

    [[nodiscard]] bool listen(quint16 port, QString *error);
    quint16 port() const { return m_server.serverPort(); }
    void addFault(const Fault &fault) { m_faults.add(fault); }
    // Keeps a connection open after a content file answered without a fault
    // when the client asks for no close (HTTP/1.1); off by default, so every
    // other answer, and every answer when off, ends with its connection.
    void setKeepAlive(bool on) { m_keepAlive = on; }

private:
    void onNewConnection();
    void onReadyRead(QTcpSocket *socket);
    void onClosed(QTcpSocket *socket);
    void handle(QTcpSocket *socket, const HttpRequest &request);
    HttpResponse control(const HttpRequest &request);
    HttpResponse contentFile(const HttpRequest &request, const QString &relative);
    void send(QTcpSocket *socket, const HttpResponse &response, const QList<Fault> &faults, bool keepAlive = false);
    // What follows the last byte of an answer: the next request of a kept
    // connection, or the close.
    void finishSend(QTcpSocket *socket, bool chunkedComplete, bool announce, qint64 dropAfter, qint64 announced,
                    qint64 bodySize, bool keepAlive);

    QTcpServer m_server;
    Fixture m_fixture;
    QueryService m_queries;
    QString m_web;
    FaultTable m_faults;
    QJsonArray m_requests;
    qint64 m_lastConnection = 0;                 // connections are numbered from 1 as they come
    QHash<qint64, QList<qsizetype>> m_entriesOf; // log entries of each open connection
    // Answers kept back by a "hold" fault until released, with the match that held them.
    struct Held {
        QPointer<QTcpSocket> socket;
        HttpResponse response;
        QList<Fault> faults;
        QString match;
    };
    QList<Held> m_held;
    bool m_keepAlive = false;
};
