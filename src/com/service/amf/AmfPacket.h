#pragma once

#include "com/service/amf/AmfTypes.h"

#include <QByteArray>

namespace amf {

struct PacketHeader {
    QString name;
    bool mustUnderstand = false;
    QVariant value;
};

struct PacketMessage {
    QString target;   // "null" in a request; "/N/onResult" or "/N/onStatus" in a reply
    QString response; // "/N" in a request; "null" in a reply
    QVariant body;
};

// An AMF0 packet (the body of a remoting POST). Version 3 packets carry their
// header values and message bodies as AMF3 values behind the AMF0 switch
// marker; a QVariantList body is written as an AMF0 strict array of AMF3
// values (the argument list of a request). Version 0 packets are plain AMF0.
struct Packet {
    quint16 version = 3;
    QList<PacketHeader> headers;
    QList<PacketMessage> messages;
};

QByteArray encodePacket(const Packet &packet);
[[nodiscard]] bool decodePacket(const QByteArray &data, Packet *packet, QString *error);

} // namespace amf
