#pragma once

#include "com/service/events/JvtSrvInvokeERROR.h"
#include "com/service/events/JvtSrvInvokeOK.h"
#include "com/util/XmlElement.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <optional>

class AmfChannel;

// The remote object of the query service: writes the compressed request
// envelope, calls executeGroupSrvWebServiceBinary and reads the reply.
class JvtSrv : public QObject {
    Q_OBJECT
public:
    struct Fault {
        QString faultCode;
        QString faultString;
    };

    static inline const QString OPERATION = QStringLiteral("executeGroupSrvWebServiceBinary");
    // Fault code of a reply that arrived but cannot be read.
    static inline const QString REPLY_UNREADABLE = QStringLiteral("Client.Reply.Unreadable");
    static constexpr qint64 DEFAULT_MAX_REPLY_BYTES = qint64(256) * 1024 * 1024;

    explicit JvtSrv(QObject *parent = nullptr);

    QString id;
    // Request parameters in order; the invoker puts the one entry "xmlParam".
    QList<QPair<QString, QString>> prms;
    // The answer element of the reply whose handlers are running.
    XmlElement xmlResult;
    Fault error;

    int requestTimeout() const { return m_requestTimeout; }
    void setRequestTimeout(int ms) { m_requestTimeout = ms; }
    qint64 maxReplyBytes() const { return m_maxReplyBytes; }
    void setMaxReplyBytes(qint64 bytes) { m_maxReplyBytes = bytes; }

    // The envelope text (it holds the account password: never log it).
    QString envelopeText() const;
    // Writes the envelope into buffer as zlib-compressed UTF-8 and returns
    // the uncompressed byte length, or -1 when it cannot be compressed.
    qint64 getXmlParamCompress(QByteArray &buffer) const;
    // The answer element of a reply: inflated, the first 30 characters
    // dropped, the first child of "result" under the root.
    std::optional<XmlElement> getXmlResult(const QByteArray &buffer, QString *why = nullptr) const;
    // The answer element of an inflated reply: UTF-8 text, the first 30
    // characters dropped, the first child of "result" under the root.
    static std::optional<XmlElement> answerFromText(const QByteArray &inflated, QString *why = nullptr);

    // Sends one request through channel; false when it cannot be handed over.
    bool send(const QString &destination, AmfChannel *channel, const QByteArray &bytes, qint64 length);

signals:
    void invokeOK(const JvtSrvInvokeOK &event);
    void invokeError(const JvtSrvInvokeERROR &event);

private:
    void onResult(int requestId, const QVariant &body);
    void onFault(int requestId, const QString &faultCode, const QString &faultString);
    void failWith(const QString &faultCode, const QString &faultString);

    QPointer<AmfChannel> m_channel;
    int m_currentRequest = -1;
    int m_requestTimeout = 10000;
    qint64 m_maxReplyBytes = DEFAULT_MAX_REPLY_BYTES;
};
