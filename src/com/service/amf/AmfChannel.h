#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariant>

class QNetworkAccessManager;
class QNetworkCookieJar;
class QNetworkReply;

// One AMF remoting channel ("my-amf") to one endpoint. Each invoke POSTs one
// RemotingMessage (fresh messageId, headers DSEndpoint and DSId, response URI
// "/N" counting per channel) and answers with result() for an acknowledge or
// fault() for an error message, a timeout or a failed exchange. An
// acknowledge counts only when its correlationId is the messageId of the
// request; any other is a failed exchange. All channels of the process keep
// their cookies in one jar; the server's DSId is kept for the channel's life.
// Values map to QVariant as told in AmfTypes.h.
class AmfChannel : public QObject {
    Q_OBJECT
public:
    static inline const QString kChannelId = QStringLiteral("my-amf");
    static inline const QString kTimeoutFault = QStringLiteral("Client.Error.RequestTimeout");
    static inline const QString kCallFailedFault = QStringLiteral("Channel.Call.Failed");

    explicit AmfChannel(const QUrl &endpoint, QObject *parent = nullptr);
    ~AmfChannel() override;

    QUrl endpoint() const { return m_endpoint; }
    void setRequestTimeout(int ms) { m_timeoutMs = ms; }
    int requestTimeout() const { return m_timeoutMs; }
    // The id the server gave this client ("nil" until its first answer).
    QString dsId() const { return m_dsId; }
    // The cookie jar that every channel of the process shares.
    static QNetworkCookieJar *cookieJar();

    // Returns the request id, the N of the response URI "/N".
    int invoke(const QString &destination, const QString &operation, const QVariantList &args);
    // Forgets a request in flight: no signal follows for it.
    void abort(int requestId);

    // A finished HTTP exchange of one request.
    struct Reply {
        int status = 0; // 0 without an HTTP answer
        bool transportError = false;
        QString errorText;        // of the transport
        QVariant announcedLength; // Content-Length; invalid when not given
        QByteArray contentEncoding;
        QByteArray body;
    };
    // What a reply answers: an acknowledge's body (ok), or a fault.
    struct Outcome {
        bool ok = false;
        QVariant body;
        QString dsId; // the server's id for this client, when the acknowledge gives one
        QString faultCode;
        QString faultString;
    };
    static Outcome readReply(int requestId, const QString &messageId, const Reply &reply);

signals:
    void result(int requestId, const QVariant &body);
    void fault(int requestId, const QString &faultCode, const QString &faultString);

private:
    void onFinished(int requestId, QNetworkReply *reply);
    void onTimeout(int requestId);
    void failRequest(int requestId, const QString &code, const QString &text);

    QUrl m_endpoint;
    QNetworkAccessManager *m_nam;
    int m_timeoutMs = 10000;
    int m_lastId = 0;
    QString m_dsId = QStringLiteral("nil");
    QHash<int, QPointer<QNetworkReply>> m_pending;
    QHash<int, QString> m_messageIds;
};
