// The inflate helper with its cap: never more than the cap, and what it
// gives back compresses and inflates to the same bytes.
#include "com/service/amf/ZlibStream.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    constexpr qsizetype kCap = 1 << 20;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto inflated = ZlibStream::inflate(bytes, kCap);
    if (!inflated)
        return 0;
    if (inflated->size() > kCap)
        std::abort();
    const auto back = ZlibStream::inflate(ZlibStream::compress(*inflated), kCap);
    if (!back || *back != *inflated)
        std::abort();
    return 0;
}
