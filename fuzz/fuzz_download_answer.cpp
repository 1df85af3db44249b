// The download engine's answer rules (FileDownloader::planAnswer, bodyEnd,
// completeAtRangeEnd, the validator's stored form). The input gives the
// answer's status, lengths and flags in its first bytes, then the
// Content-Range, ETag, Last-Modified and the resumed validator as lines.
// Checks: a file is complete only when the bytes held and received make the
// whole length the answer declares; a part is written into a file only at a
// place the resumed version vouches for; a kept validator reads back.
#include "com/descargas/FileDownloader.h"

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

struct Reader {
    const uint8_t *data;
    size_t size;
    size_t at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    // A small length, or -1.
    qint64 length()
    {
        const uint8_t b = byte();
        if (b == 0xff)
            return -1;
        return b < 0xf0 ? b : (qint64(b - 0xf0) << 40) + byte();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Reader in{data, size};
    static const int statuses[] = {200, 206, 416, 404, 500, 204, 304, 302};
    const uint8_t s = in.byte();
    FileDownloader::Answer answer;
    answer.status = s < 8 ? statuses[s] : 100 + s;
    const uint8_t flags = in.byte();
    answer.hasContentRange = flags & 1;
    answer.chunked = flags & 2;
    const bool resumed = flags & 4;
    answer.contentLength = in.length();
    const qint64 held = std::max<qint64>(0, in.length());
    const qint64 resumeLength = in.length();
    const qint64 received = std::max<qint64>(0, in.length());

    const QList<QByteArray> lines =
        QByteArray(reinterpret_cast<const char *>(data) + in.at, qsizetype(size - std::min(size, in.at))).split('\n');
    if (answer.hasContentRange)
        answer.contentRange = lines.value(0);
    answer.etag = lines.value(1);
    answer.lastModified = lines.value(2);
    std::optional<FileDownloader::Validator> resume;
    if (resumed) {
        resume = FileDownloader::Validator{lines.value(3), resumeLength};
        if (resume->value.isEmpty())
            resume.reset();
    }
    const qint64 kept = resume ? held : 0; // bytes the request asked to keep

    // A validator as stored reads back as it was.
    if (resume && !resume->value.contains('\n')) {
        const auto again = FileDownloader::validatorFromText(FileDownloader::validatorText(*resume));
        check(again && again->value == resume->value && again->length == resume->length);
    }
    if (const auto v = FileDownloader::validatorFromText(lines.value(4)))
        check(!v->value.isEmpty() && v->length >= -1);

    // 416: the file counts as whole only at the length the server gives.
    if (FileDownloader::completeAtRangeEnd(answer.contentRange, held, resume, kept)) {
        check(answer.contentRange.contains(QByteArray::number(held)));
        check(held == 0 ? kept == 0 : resume.has_value());
    }

    const FileDownloader::Plan plan = FileDownloader::planAnswer(answer, resume);
    if (plan.kind != FileDownloader::Plan::Kind::Write) {
        check(!plan.why.isEmpty());
        return 0;
    }
    check(answer.status == 200 || answer.status == 206);
    check(plan.offset >= 0 && plan.total >= 0);
    // Bytes after the start of the file join only a version the validator names.
    if (plan.offset > 0)
        check(resume.has_value() && answer.status == 206);
    // The kept validator is the strong ETag, else the Last-Modified.
    if (plan.validator) {
        const QByteArray &v = plan.validator->value;
        check(plan.offset == 0 && !v.isEmpty()
              && ((v == answer.etag.trimmed() && !v.startsWith("W/")) || v == answer.lastModified.trimmed()));
    }

    if (FileDownloader::bodyEnd(plan, received, resume, kept))
        return 0;
    // Complete: the bytes are what the answer declared.
    check(!plan.endsByClose);
    if (answer.contentLength >= 0)
        check(received == answer.contentLength);
    if (plan.totalKnown)
        check(received == plan.total);
    else
        check(plan.chunkedUnknown && resume && resume->length < 0 && received == kept);
    if (answer.status == 206) {
        // The part ends where the range says, and at the whole length when one is given.
        const QByteArray range = answer.contentRange.trimmed();
        const qsizetype slash = range.lastIndexOf('/');
        bool known = false;
        const qint64 whole = range.mid(slash + 1).trimmed().toLongLong(&known);
        if (known)
            check(plan.offset + received == whole);
        if (plan.offset > 0 && resume->length >= 0)
            check(known && whole == resume->length);
    }
    return 0;
}
