/*
 * Wraps the request parameters in a compressed envelope, calls the remote operation on an AMF
 * channel and reads the reply back into an answer element. send remembers the id of its request,
 * and onResult and onFault act only on that id, so a newer request makes replies to older ones
 * void. A matching reply ends in invokeOK or invokeError, with xmlResult or error filled first.
 */
#include "com/service/JvtSrv.h"

#include "com/service/JvtContext.h"
#include "com/service/amf/AmfChannel.h"
#include "com/service/amf/ZlibStream.h"

#include <QLoggingCategory>

#include <limits>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcJvtSrv, "com.service.JvtSrv")

namespace {
constexpr int kSkippedReplyChars = 30;
}

JvtSrv::JvtSrv(QObject *parent) : QObject(parent) {}

QString JvtSrv::envelopeText() const
{
    XmlElement srv(u"srv"_s);
    srv.setAttribute(u"id"_s, id);
    srv.setAttribute(u"jvtAppName"_s, JvtContext::app);
    XmlElement p(u"prms"_s);
    // The parameters become attributes of one prms element, so the invoker's whole query document
    // travels as the value of xmlParam.
    for (const auto &[name, value] : prms)
        p.setAttribute(name, value);
    srv.appendChild(p);
    return srv.toString();
}

qint64 JvtSrv::getXmlParamCompress(QByteArray &buffer) const
{
    buffer = envelopeText().toUtf8();
    // Measured before the buffer is overwritten, as the remote call carries the uncompressed
    // length beside the compressed bytes.
    const qint64 length = buffer.size();
    buffer = ZlibStream::compress(buffer);
    return buffer.isEmpty() ? -1 : length;
}

std::optional<XmlElement> JvtSrv::getXmlResult(const QByteArray &buffer, QString *why) const
{
    const auto inflated = ZlibStream::inflate(buffer, qsizetype(m_maxReplyBytes));
    if (!inflated) {
        if (why)
            *why = u"the reply cannot be inflated within %1 bytes"_s.arg(m_maxReplyBytes);
        return std::nullopt;
    }
    return answerFromText(*inflated, why);
}

std::optional<XmlElement> JvtSrv::answerFromText(const QByteArray &inflated, QString *why)
{
    auto fail = [why](const QString &reason) -> std::optional<XmlElement> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    const QString text = QString::fromUtf8(inflated);
    // Counted in characters after decoding, not in bytes. With 30 or fewer nothing is left to
    // parse; 31 leave one character for the parser.
    if (text.size() <= kSkippedReplyChars)
        return fail(u"the reply is too short"_s);
    QString error;
    const auto root = XmlElement::parse(text.mid(kSkippedReplyChars), &error);
    if (!root)
        return fail(u"the reply is not XML: "_s + error);
    const XmlElement result = root->firstChild(u"result"_s);
    if (result.isNull() || result.children().isEmpty())
        return fail(u"the reply has no answer element"_s);
    return result.children().first();
}

bool JvtSrv::send(const QString &destination, AmfChannel *channel, const QByteArray &bytes, qint64 length)
{
    // The length goes out as an int, so a larger one is refused here rather than changed by the
    // cast below.
    if (!channel || length < 0 || length > std::numeric_limits<int>::max())
        return false;
    // Connected only when the channel changes; connecting for each request would deliver one reply
    // several times.
    if (m_channel != channel) {
        if (m_channel)
            disconnect(m_channel, nullptr, this, nullptr);
        m_channel = channel;
        connect(channel, &AmfChannel::result, this, &JvtSrv::onResult);
        connect(channel, &AmfChannel::fault, this, &JvtSrv::onFault);
    }
    channel->setRequestTimeout(m_requestTimeout);
    const int requestId = channel->invoke(destination, OPERATION, {bytes, int(length)});
    if (requestId < 0)
        return false;
    m_currentRequest = requestId;
    return true;
}

void JvtSrv::onResult(int requestId, const QVariant &body)
{
    if (requestId != m_currentRequest) {
        qCDebug(lcJvtSrv) << "reply of an abandoned request ignored" << requestId;
        return;
    }
    // Cleared before the handlers run: one of them may send a request, and its new id must not be
    // wiped afterwards.
    m_currentRequest = -1;
    if (body.typeId() != QMetaType::QByteArray) {
        failWith(REPLY_UNREADABLE, u"the reply is not a byte array"_s);
        return;
    }
    QString why;
    const auto answer = getXmlResult(body.toByteArray(), &why);
    if (!answer) {
        failWith(REPLY_UNREADABLE, why);
        return;
    }
    xmlResult = *answer;
    emit invokeOK(JvtSrvInvokeOK(JvtSrvInvokeOK::SERVICE_INVOKE_OK, xmlResult));
    // held while its handlers run: a large account's index answer is tens of
    // megabytes that nothing reads afterwards
    xmlResult = XmlElement();
}

void JvtSrv::onFault(int requestId, const QString &faultCode, const QString &faultString)
{
    if (requestId != m_currentRequest)
        return;
    // Cleared first, because JvtServiceInvoker sends again from inside failWith after a timeout,
    // which sets a new id.
    m_currentRequest = -1;
    failWith(faultCode, faultString);
}

void JvtSrv::failWith(const QString &faultCode, const QString &faultString)
{
    qCInfo(lcJvtSrv) << "request failed:" << faultCode << faultString;
    // Stored before the signal, since JvtServiceInvoker reads faultCode from here to recognise a
    // timeout.
    error = {faultCode, faultString};
    emit invokeError(JvtSrvInvokeERROR(JvtSrvInvokeERROR::SERVICE_INVOKE_ERROR));
}
