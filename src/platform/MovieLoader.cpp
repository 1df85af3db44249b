/*
 * Checks an SWF file by its header alone and tells the outcome through signals. load() only notes
 * the source and queues readNow(), which opens the file, hands at most its first 64 KiB to
 * MovieHeader::read() and emits either ioError() or progress() followed by complete(). The ticket
 * counter shared by load(), readNow() and unloadAndStop() makes a queued read void once a newer
 * call has come. create() gives the desktop loader unless a factory is installed.
 */
#include "platform/MovieLoader.h"

#include <QFile>
#include <QLoggingCategory>
#include <QTimer>
#include <QUrl>
#include <zlib.h>

Q_LOGGING_CATEGORY(lcMovieLoader, "platform.MovieLoader")

namespace platform {

namespace {
// enough for the frame rectangle, rate and count behind any signature
constexpr int bodyBytesNeeded = 32;
// how much of a file is read to find them
constexpr qint64 headReadLimit = 64 * 1024;

// The bytes 10 01 00 00 (hex) give 272. Each goes through quint8 first, since a signed char would
// spread its sign over the higher bytes. The caller must make sure that at + 3 lies inside the
// array.
quint32 le32(const QByteArray &b, int at)
{
    return quint32(quint8(b[at])) | quint32(quint8(b[at + 1])) << 8 | quint32(quint8(b[at + 2])) << 16
           | quint32(quint8(b[at + 3])) << 24;
}

// The first bytes of a zlib stream that may be cut short.
QByteArray inflatePrefix(const QByteArray &data, int wanted)
{
    QByteArray out(wanted, '\0');
    z_stream s{};
    if (inflateInit(&s) != Z_OK)
        return {};
    s.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    s.avail_in = uInt(data.size());
    s.next_out = reinterpret_cast<Bytef *>(out.data());
    s.avail_out = uInt(wanted);
    // With room for only a few bytes a longer body stops at Z_OK, a short one at Z_STREAM_END, and
    // cut-off input may give Z_BUF_ERROR. All three can leave usable output, so the yield is taken
    // from avail_out and not from the return code.
    const int rc = inflate(&s, Z_SYNC_FLUSH);
    const int produced = wanted - int(s.avail_out);
    inflateEnd(&s);
    if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR)
        return {};
    out.truncate(produced);
    return out;
}

// Takes bits from the highest of each byte downwards. It holds a reference, so the byte array must
// outlive it, and reading does no bounds check: ask ok() first.
class BitReader {
public:
    explicit BitReader(const QByteArray &b) : m_b(b) {}
    bool ok(int bits) const { return m_pos + bits <= m_b.size() * 8; }
    quint32 unsignedBits(int n)
    {
        quint32 v = 0;
        for (int i = 0; i < n; ++i, ++m_pos)
            v = v << 1 | ((quint8(m_b[m_pos / 8]) >> (7 - m_pos % 8)) & 1);
        return v;
    }
    qint32 signedBits(int n)
    {
        quint32 v = unsignedBits(n);
        // Sign extension: the 5-bit field 11110 reads as 30, its top bit is set, and filling the
        // upper bits gives -2. Widths 0 and 32 are left out because the shifts would be undefined.
        if (n > 0 && n < 32 && (v & (1u << (n - 1))))
            v |= ~0u << n;
        return qint32(v);
    }
    // Rounds up to a whole byte: after 5 + 4 * 15 = 65 bits the next field starts at byte 9.
    int bytePos() const { return (m_pos + 7) / 8; }

private:
    const QByteArray &m_b;
    int m_pos = 0;
};
} // namespace

MovieHeader MovieHeader::read(const QByteArray &head, qint64 fileSize)
{
    MovieHeader h;
    h.fileSize = fileSize;
    if (head.size() < 8 || head[1] != 'W' || head[2] != 'S' || (head[0] != 'F' && head[0] != 'C' && head[0] != 'Z')) {
        h.error = QStringLiteral("not an SWF movie");
        return h;
    }
    h.compression = head[0];
    h.version = quint8(head[3]);
    h.declaredLength = le32(head, 4);
    if (h.compression == 'Z') {
        // LZMA bodies are not unpacked: the movie is shown at its element's size
        h.valid = true;
        return h;
    }
    // The first 8 bytes are never compressed, so unpacking starts behind them. The widest
    // rectangle takes 5 + 4 * 31 = 129 bits, or 17 bytes, and rate and count add 4, so 32 bytes
    // are enough.
    const QByteArray body = h.compression == 'C' ? inflatePrefix(head.mid(8), bodyBytesNeeded)
                                                 : head.mid(8, bodyBytesNeeded);
    BitReader bits(body);
    if (!bits.ok(5)) {
        h.error = QStringLiteral("movie header cut short");
        return h;
    }
    const int n = int(bits.unsignedBits(5));
    if (!bits.ok(4 * n)) {
        h.error = QStringLiteral("movie header cut short");
        return h;
    }
    // Declarators are evaluated from left to right, which keeps the reads in stream order;
    // swapping them would swap the edges.
    const qint32 xMin = bits.signedBits(n), xMax = bits.signedBits(n);
    const qint32 yMin = bits.signedBits(n), yMax = bits.signedBits(n);
    const int at = bits.bytePos();
    if (body.size() < at + 4) {
        h.error = QStringLiteral("movie header cut short");
        return h;
    }
    // twips: 20 to the pixel
    h.frameSize = QSizeF((xMax - xMin) / 20.0, (yMax - yMin) / 20.0);
    // 8.8 fixed point with the fraction in the first byte: 80 0C (hex) gives 12.5.
    h.frameRate = quint8(body[at + 1]) + quint8(body[at]) / 256.0;
    h.frameCount = quint8(body[at + 2]) | quint8(body[at + 3]) << 8;
    // Only an uncompressed file can be held against the declared length, which counts unpacked
    // bytes.
    if (h.compression == 'F' && fileSize < qint64(h.declaredLength)) {
        h.error = QStringLiteral("movie file is shorter than its header says");
        return h;
    }
    h.valid = true;
    return h;
}

namespace {
std::function<std::unique_ptr<MovieLoader>()> &factory()
{
    static std::function<std::unique_ptr<MovieLoader>()> f;
    return f;
}
} // namespace

std::unique_ptr<MovieLoader> MovieLoader::create()
{
    if (factory())
        return factory()();
    return std::make_unique<MovieLoaderDesktop>();
}

void MovieLoader::setFactory(std::function<std::unique_ptr<MovieLoader>()> f) { factory() = std::move(f); }

void MovieLoaderDesktop::load(const QString &source)
{
    m_source = source;
    m_loaded = false;
    m_header = {};
    // Outdates any read still queued, so of two load() calls in one turn of the event loop only
    // the second is answered.
    const quint64 ticket = ++m_ticket;
    QTimer::singleShot(0, this, [this, ticket] { readNow(ticket); });
}

void MovieLoaderDesktop::readNow(quint64 ticket)
{
    if (ticket != m_ticket)
        return;
    const QString path = m_source.startsWith(QLatin1String("file:")) ? QUrl(m_source).toLocalFile() : m_source;
    QFile file(path);
    if (m_source.isEmpty() || !file.open(QIODevice::ReadOnly)) {
        qCInfo(lcMovieLoader) << "cannot open movie" << path;
        emit ioError(QStringLiteral("cannot open ") + path);
        return;
    }
    const qint64 size = file.size();
    m_header = MovieHeader::read(file.read(headReadLimit), size);
    if (!m_header.valid) {
        qCInfo(lcMovieLoader) << "movie not shown:" << path << m_header.error;
        emit ioError(m_header.error);
        return;
    }
    // Set before the signals go out, so that their slots already see isLoaded() as true.
    m_loaded = true;
    emit progress(size, size);
    emit complete();
}

void MovieLoaderDesktop::unloadAndStop()
{
    // A read still queued then finds its ticket outdated and returns without a signal.
    ++m_ticket;
    m_loaded = false;
    m_source.clear();
    m_header = {};
}

} // namespace platform
