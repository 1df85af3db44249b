/*
 * Sends each call as one HTTP POST and turns the finished exchange into a result() or fault()
 * signal. invoke() files the network reply and the message id under a new request number;
 * onFinished() takes both out again, sorts out timeouts and copies the rest into a plain Reply.
 * The static readReply() judges that copy without touching the channel, and only a good Outcome
 * may change m_dsId, which later calls send back. Cancelling, by abort() or the destructor, stops
 * listening before it ends the transfer.
 */
#include "com/service/amf/AmfChannel.h"

#include "com/service/amf/AmfPacket.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>

Q_LOGGING_CATEGORY(lcAmfChannel, "com.service.amf.AmfChannel")

namespace {
// 67,108,864 bytes; a body of exactly that size still passes.
constexpr qint64 kMaxReplyBytes = 64 * 1024 * 1024;
}

QNetworkCookieJar *AmfChannel::cookieJar()
{
    // Owned by the application object, so it outlives every channel.
    static QPointer<QNetworkCookieJar> jar;
    // QPointer turns null when the application object deletes the jar, so a later application
    // object gets a new jar and not a dangling pointer.
    if (!jar)
        jar = new QNetworkCookieJar(QCoreApplication::instance());
    return jar;
}

AmfChannel::AmfChannel(const QUrl &endpoint, QObject *parent)
    : QObject(parent), m_endpoint(endpoint), m_nam(new QNetworkAccessManager(this))
{
    QNetworkCookieJar *jar = cookieJar();
    // Read before setCookieJar(), after which the parent would be this channel's manager. Without
    // the way back, the first channel destroyed would delete the jar under the others.
    QObject *owner = jar->parent();
    m_nam->setCookieJar(jar);
    jar->setParent(owner); // the manager takes the jar as its child; it stays shared
}

AmfChannel::~AmfChannel()
{
    // QNetworkReply::abort() emits finished at once; still connected, it would run onFinished() on
    // a channel being destroyed.
    for (const auto &reply : std::as_const(m_pending)) {
        if (reply) {
            reply->disconnect(this);
            reply->abort();
        }
    }
}

int AmfChannel::invoke(const QString &destination, const QString &operation, const QVariantList &args)
{
    // The first id is 1, sent as the response URI "/1"; readReply() then looks for a target such
    // as "/1/onResult".
    const int id = ++m_lastId;
    const QString messageId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    amf::TypedObject message;
    message.className = amf::kRemotingMessage;
    message.members = {
        {QStringLiteral("body"), args},
        {QStringLiteral("clientId"), QVariant()},
        {QStringLiteral("destination"), destination},
        {QStringLiteral("headers"),
         QVariantMap{{QStringLiteral("DSEndpoint"), kChannelId}, {QStringLiteral("DSId"), m_dsId}}},
        {QStringLiteral("messageId"), messageId},
        {QStringLiteral("operation"), operation},
        {QStringLiteral("source"), QVariant()},
        {QStringLiteral("timeToLive"), 0},
        {QStringLiteral("timestamp"), 0},
    };
    amf::Packet packet;
    // The body is a list of one argument, the message itself, which encodePacket() writes as a
    // strict array with one AMF3 value.
    packet.messages.append(
        {QStringLiteral("null"), QStringLiteral("/%1").arg(id), QVariantList{QVariant::fromValue(message)}});

    QNetworkRequest request(m_endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-amf"));
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    // The timeout runs until the answer's first bytes and again from each
    // arrival: a slow line's long answer is waited for while it comes.
    request.setTransferTimeout(m_timeoutMs);
    QNetworkReply *reply = m_nam->post(request, amf::encodePacket(packet));
    // Both entries are in place before finished is connected, because onFinished() drops a reply
    // that m_pending does not hold.
    m_pending.insert(id, reply);
    m_messageIds.insert(id, messageId);
    // With this as the context object, reply->disconnect(this) also cuts the lambda's connection.
    connect(reply, &QNetworkReply::finished, this, [this, id, reply] { onFinished(id, reply); });
    qCDebug(lcAmfChannel) << "request" << id << destination << operation;
    return id;
}

void AmfChannel::abort(int requestId)
{
    // An unknown or already finished id gives a null pointer here, and the call has no effect.
    const QPointer<QNetworkReply> reply = m_pending.take(requestId);
    m_messageIds.remove(requestId);
    if (reply) {
        reply->disconnect(this);
        reply->abort();
        // Needed here because onFinished(), which otherwise schedules the deletion, no longer runs
        // for this reply.
        reply->deleteLater();
    }
}

void AmfChannel::onTimeout(int requestId)
{
    qCInfo(lcAmfChannel) << "request" << requestId << "timed out after" << m_timeoutMs << "ms";
    emit fault(requestId, kTimeoutFault, QStringLiteral("Request timed out"));
}

void AmfChannel::failRequest(int requestId, const QString &code, const QString &text)
{
    qCInfo(lcAmfChannel) << "request" << requestId << "failed:" << code << text;
    emit fault(requestId, code, text);
}

AmfChannel::Outcome AmfChannel::readReply(int requestId, const QString &messageId, const Reply &reply)
{
    Outcome out;
    auto fault = [&out](const QString &code, const QString &text) {
        out.faultCode = code;
        out.faultString = text;
        return out;
    };
    if (reply.transportError || reply.status != 200) {
        // A status other than 200 explains more than the transport's text: a 500 gives "HTTP:
        // Status 500", while no status, or a 200 that broke off, gives errorText.
        const QString why = reply.status != 0 && reply.status != 200
                                ? QStringLiteral("HTTP: Status %1").arg(reply.status)
                                : reply.errorText;
        return fault(kCallFailedFault, why);
    }
    if (reply.body.size() > kMaxReplyBytes)
        return fault(kCallFailedFault, QStringLiteral("reply too large"));
    // The HTTP layer may end a reply at a closed connection before its
    // announced length; such a reply is cut, whatever it holds.
    const QByteArray encoding = reply.contentEncoding.trimmed().toLower();
    // Only an unencoded body can be compared, since Qt unpacks a compressed one while the header
    // counts the packed bytes. With 1000 announced and 900 received, the request fails even if the
    // 900 would decode.
    if (reply.announcedLength.isValid() && (encoding.isEmpty() || encoding == "identity")
        && reply.body.size() != reply.announcedLength.toLongLong()) {
        return fault(kCallFailedFault, QStringLiteral("reply of %1 bytes, %2 announced")
                                           .arg(reply.body.size())
                                           .arg(reply.announcedLength.toLongLong()));
    }
    amf::Packet packet;
    QString error;
    if (!amf::decodePacket(reply.body, &packet, &error))
        return fault(kCallFailedFault, QStringLiteral("unreadable AMF reply: ") + error);
    // The closing slash keeps request 1 from taking an answer to "/12/onResult".
    const QString prefix = QStringLiteral("/%1/").arg(requestId);
    for (const amf::PacketMessage &m : std::as_const(packet.messages)) {
        if (!m.target.startsWith(prefix))
            continue;
        // A body of another type gives an empty object: an onStatus then still faults, with the
        // fallback code, while an onResult is passed over.
        const amf::TypedObject message = m.body.value<amf::TypedObject>();
        const QString kind = m.target.mid(prefix.size());
        if (kind == u"onResult" && m.body.canConvert<amf::TypedObject>()) {
            const QString correlationId = message.value(QStringLiteral("correlationId")).toString();
            if (correlationId != messageId)
                return fault(kCallFailedFault,
                             QStringLiteral("the answer is for another message (%1)").arg(correlationId));
            out.ok = true;
            out.dsId = message.value(QStringLiteral("headers")).toMap().value(QStringLiteral("DSId")).toString();
            out.body = message.value(QStringLiteral("body"));
            return out;
        }
        if (kind == u"onStatus") {
            QString code = message.value(QStringLiteral("faultCode")).toString();
            if (code.isEmpty())
                code = kCallFailedFault;
            return fault(code, message.value(QStringLiteral("faultString")).toString());
        }
    }
    return fault(kCallFailedFault, QStringLiteral("no answer for /%1 in the reply").arg(requestId));
}

void AmfChannel::onFinished(int requestId, QNetworkReply *reply)
{
    // The deletion waits for the event loop, so the reply stays readable below and is freed on
    // every path.
    reply->deleteLater();
    // Taking the entry out closes the request before any signal is emitted, so a slot that calls
    // abort() with this id changes nothing.
    if (m_pending.take(requestId) != reply)
        return;
    const QString messageId = m_messageIds.take(requestId);
    // Only the transfer timeout cancels a reply still listened to: abort()
    // stops listening first.
    if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError) {
        onTimeout(requestId);
        return;
    }
    Reply answer;
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.transportError = reply->error() != QNetworkReply::NoError;
    answer.errorText = reply->errorString();
    answer.announcedLength = reply->header(QNetworkRequest::ContentLengthHeader);
    answer.contentEncoding = reply->rawHeader("Content-Encoding");
    if (!answer.transportError && answer.status == 200) {
        // Measured before readAll(), so that an oversized body is not copied first.
        if (reply->bytesAvailable() > kMaxReplyBytes) {
            failRequest(requestId, kCallFailedFault, QStringLiteral("reply too large"));
            return;
        }
        answer.body = reply->readAll();
    }
    const Outcome outcome = readReply(requestId, messageId, answer);
    if (!outcome.ok) {
        failRequest(requestId, outcome.faultCode, outcome.faultString);
        return;
    }
    // An acknowledge without an id keeps the old one. The new id is stored before result() is
    // emitted, so a call made from a slot already sends it.
    if (!outcome.dsId.isEmpty())
        m_dsId = outcome.dsId;
    emit result(requestId, outcome.body);
}
