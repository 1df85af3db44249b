// The AMF channel's handling of a finished HTTP exchange
// (AmfChannel::readReply). The first four bytes pick the HTTP status, the
// announced length, the content encoding and the request; the rest is the
// body. Checks: an answer comes only from a 200 reply that is whole (its
// announced length met) and holds the acknowledge of this request's message;
// anything else is a fault with a code.
#include "com/service/amf/AmfChannel.h"
#include "com/service/amf/AmfPacket.h"

#include <cstdint>
#include <cstdlib>

namespace {
void check(bool ok)
{
    if (!ok)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    AmfChannel::Reply reply;
    static const int statuses[] = {200, 0, 500, 404, 302, 200, 200, 200};
    reply.status = statuses[data[0] % 8];
    reply.transportError = reply.status == 0;
    reply.errorText = QStringLiteral("connection refused");
    reply.body = QByteArray(reinterpret_cast<const char *>(data) + 4, qsizetype(size - 4));
    switch (data[1] % 4) {
    case 0:
        break;
    case 1:
        reply.announcedLength = qint64(reply.body.size());
        break;
    case 2:
        reply.announcedLength = qint64(reply.body.size() + 1);
        break;
    default:
        reply.announcedLength = qint64(data[1]);
        break;
    }
    static const char *const encodings[] = {"", "gzip", "identity", " Identity "};
    reply.contentEncoding = encodings[data[2] % 4];
    const int requestId = data[3] % 4 + 1;
    const QString messageId = QStringLiteral("C-1");

    const AmfChannel::Outcome out = AmfChannel::readReply(requestId, messageId, reply);
    if (!out.ok) {
        check(!out.faultCode.isEmpty() && out.dsId.isEmpty());
        return 0;
    }
    check(reply.status == 200 && !reply.transportError);
    const QByteArray encoding = reply.contentEncoding.trimmed().toLower();
    if (reply.announcedLength.isValid() && (encoding.isEmpty() || encoding == "identity"))
        check(reply.announcedLength.toLongLong() == reply.body.size());
    // The acknowledge is the first message for this request, and is for its message.
    amf::Packet packet;
    QString error;
    check(amf::decodePacket(reply.body, &packet, &error));
    const QString target = QStringLiteral("/%1/onResult").arg(requestId);
    bool found = false;
    for (const amf::PacketMessage &m : std::as_const(packet.messages)) {
        if (m.target == target && m.body.canConvert<amf::TypedObject>()) {
            check(m.body.value<amf::TypedObject>().value(QStringLiteral("correlationId")).toString() == messageId);
            found = true;
            break;
        }
    }
    check(found);
    return 0;
}
