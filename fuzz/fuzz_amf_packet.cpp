// AMF0/AMF3 packet decoder: any bytes end in a packet or an error, never a
// crash; a decoded packet encodes and decodes again.
#include "com/service/amf/AmfPacket.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    amf::Packet packet;
    QString error;
    if (!amf::decodePacket(bytes, &packet, &error))
        return 0;
    amf::Packet again;
    if (!amf::decodePacket(amf::encodePacket(packet), &again, &error))
        std::abort();
    return 0;
}
