#pragma once

#include <QByteArray>
#include <optional>

// The zlib stream format (header and checksum, not raw deflate, no length
// prefix) of request envelopes and replies.
namespace ZlibStream {

QByteArray compress(const QByteArray &data);
// std::nullopt when the data is no complete zlib stream or inflates past maxSize.
std::optional<QByteArray> inflate(const QByteArray &data, qsizetype maxSize);

} // namespace ZlibStream
