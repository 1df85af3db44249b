/*
 * Packs and unpacks whole zlib streams in memory; compress() returns an empty array on failure,
 * inflate() no value.
 */
#include "com/service/amf/ZlibStream.h"

#include <zlib.h>

namespace ZlibStream {

QByteArray compress(const QByteArray &data)
{
    // The bound is the worst case, so one call is enough; compress2() then sets size to the bytes
    // used.
    uLongf size = compressBound(uLong(data.size()));
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef *>(out.data()), &size, reinterpret_cast<const Bytef *>(data.constData()),
                  uLong(data.size()), Z_DEFAULT_COMPRESSION)
        != Z_OK)
        return {};
    out.truncate(qsizetype(size));
    return out;
}

std::optional<QByteArray> inflate(const QByteArray &data, qsizetype maxSize)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return std::nullopt;
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    zs.avail_in = uInt(data.size());
    QByteArray out;
    char chunk[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef *>(chunk);
        zs.avail_out = sizeof chunk;
        rc = ::inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        out.append(chunk, qsizetype(sizeof chunk - zs.avail_out));
        // Checked after each chunk, so the output exceeds maxSize by at most 16,384 bytes before
        // it is dropped.
        if (out.size() > maxSize) {
            rc = Z_MEM_ERROR;
            break;
        }
        // Input used up with room left in the chunk means nothing more can come; a full chunk may
        // still have output waiting.
        if (rc == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
            rc = Z_DATA_ERROR; // stream ends before its end marker
            break;
        }
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END)
        return std::nullopt;
    return out;
}

} // namespace ZlibStream
