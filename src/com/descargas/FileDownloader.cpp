#include "com/descargas/FileDownloader.h"

#include "com/descargas/HttpGet.h"
#include "com/util/SafePath.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>

#ifdef Q_OS_LINUX
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/xattr.h>
#endif

Q_LOGGING_CATEGORY(lcFileDownloader, "com.descargas.FileDownloader")

namespace {

constexpr qint64 kReadBufferSize = 1024 * 1024;

struct ContentRange {
    bool valid = false;
    qint64 start = -1;
    qint64 end = -1;
    qint64 length = -1; // -1 when the server gives "*"
};

// "bytes a-b/L", "bytes a-b/*" or "bytes */L"
ContentRange parseContentRange(const QByteArray &value)
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*bytes\s+(?:(\d+)-(\d+)|\*)/(\d+|\*)\s*$)"),
                                       QRegularExpression::CaseInsensitiveOption);
    ContentRange r;
    const auto m = re.match(QString::fromLatin1(value));
    if (!m.hasMatch())
        return r;
    bool ok = true;
    if (m.capturedLength(1) > 0) {
        r.start = m.captured(1).toLongLong(&ok);
        if (ok)
            r.end = m.captured(2).toLongLong(&ok);
        if (!ok || r.end < r.start)
            return r;
    }
    if (m.captured(3) != QLatin1String("*")) {
        r.length = m.captured(3).toLongLong(&ok);
        if (!ok)
            return r;
    }
    r.valid = true;
    return r;
}

// The operating system's downloaded-from-the-internet mark, where it has one.
void markDownloaded(const QString &path)
{
#ifdef Q_OS_WIN
    QFile zone(path + QStringLiteral(":Zone.Identifier"));
    if (zone.open(QIODevice::WriteOnly | QIODevice::Truncate))
        zone.write("[ZoneTransfer]\r\nZoneId=3\r\n");
#else
    Q_UNUSED(path)
#endif
}

} // namespace

QString FileDownloader::validatorPath(const QString &tempPath) { return tempPath + QStringLiteral(".validator"); }

QByteArray FileDownloader::validatorText(const Validator &validator)
{
    return validator.value + '\n' + QByteArray::number(validator.length) + '\n';
}

std::optional<FileDownloader::Validator> FileDownloader::validatorFromText(const QByteArray &text)
{
    const QList<QByteArray> lines = text.split('\n');
    Validator v;
    v.value = lines.value(0);
    bool ok = false;
    v.length = lines.value(1).toLongLong(&ok);
    if (v.value.isEmpty() || !ok || v.length < -1)
        return std::nullopt;
    return v;
}

namespace {

#ifdef Q_OS_LINUX
// Kept in an extended attribute of the temporary file itself where the file
// system has them: no second file is created and removed per transfer, and
// the attribute goes with the file's bytes.
constexpr char kValidatorAttribute[] = "user.qzm.validator";

std::optional<QByteArray> readAttribute(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    char buffer[4096];
    const ssize_t n = ::getxattr(native.constData(), kValidatorAttribute, buffer, sizeof buffer);
    if (n < 0)
        return std::nullopt;
    return QByteArray(buffer, n);
}

bool writeAttribute(const QString &path, const QByteArray &text)
{
    const QByteArray native = QFile::encodeName(path);
    return ::setxattr(native.constData(), kValidatorAttribute, text.constData(), size_t(text.size()), 0) == 0;
}

// True when the file had the attribute.
bool removeAttribute(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    return ::removexattr(native.constData(), kValidatorAttribute) == 0;
}
#else
std::optional<QByteArray> readAttribute(const QString &) { return std::nullopt; }
bool writeAttribute(const QString &, const QByteArray &) { return false; }
bool removeAttribute(const QString &) { return false; }
#endif

} // namespace

std::optional<FileDownloader::Validator> FileDownloader::readValidator(const QString &tempPath)
{
    if (tempPath.isEmpty())
        return std::nullopt;
    std::optional<QByteArray> text = readAttribute(tempPath);
    if (!text) {
        QFile file(validatorPath(tempPath));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        text = file.read(4096);
    }
    return validatorFromText(*text);
}

bool FileDownloader::writeValidator(const QString &tempPath, const Validator &validator)
{
    const QByteArray text = validatorText(validator);
    // A validator file beside it exists only where the file system takes no
    // attributes; where it does, the attribute is read first, so that an
    // older file never counts.
    if (writeAttribute(tempPath, text))
        return true;
    QFile file(validatorPath(tempPath));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(text) == text.size();
}

void FileDownloader::removeValidator(const QString &tempPath, const QString &movedTo)
{
    // a file held its validator only where the attribute could not be written
    if (!removeAttribute(movedTo.isEmpty() ? tempPath : movedTo))
        QFile::remove(validatorPath(tempPath));
}

void FileDownloader::keepWithFile(const QString &tempPath, ValidatorState &state)
{
    if (!state.heldBack)
        return;
    state.attached = true;
    if (!writeValidator(tempPath, *std::exchange(state.heldBack, std::nullopt)))
        removeValidator(tempPath);
}

bool FileDownloader::renameWithoutReplacing(const QString &from, const QString &to)
{
#ifdef Q_OS_LINUX
    // One call, where QFile::rename first asks after both files.
    if (::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD, QFile::encodeName(to).constData(),
                    RENAME_NOREPLACE)
        == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
        // a file system without the flag
#endif
    return QFile::rename(from, to);
}

FileDownloader::FileDownloader(const QString &fileURL, const QString &fileName, const QString &tempFolder,
                               qint64 fileSize, HttpConnectionPool *connections, QObject *parent)
    : QObject(parent), m_fileURL(fileURL), m_fileName(fileName), m_filePath(SafePath::resolve(tempFolder, fileName)),
      m_fileSize(fileSize), m_connections(connections)
{
    m_file.setFileName(m_filePath);
    m_stallTimer.setSingleShot(true);
    connect(&m_stallTimer, &QTimer::timeout, this, &FileDownloader::onStallCheck);
}

void FileDownloader::onStallCheck()
{
    const qint64 quiet = m_lastArrival.elapsed();
    if (quiet < m_stallTimeout) {
        m_stallTimer.start(int(m_stallTimeout - quiet));
        return;
    }
    fail(QStringLiteral("no answer for %1 ms").arg(quiet));
}

FileDownloader::~FileDownloader() { stopDownload(); }

void FileDownloader::downloadFile()
{
    if (m_filePath.isEmpty() || !m_connections) {
        fail(QStringLiteral("no usable temporary file or network"));
        return;
    }
    // The temporary file is opened (or made) before the request: what it
    // holds now is what the request asks to keep.
    if (!openTemporaryFile())
        return;
    const qint64 have = m_created ? 0 : m_file.size();
    // Resumed only with the validator of the answer that began the file:
    // without it the rest might belong to another version.
    if (have > 0)
        m_resume = readValidator(m_filePath);
    m_held = m_resume ? have : 0;
    m_headers = {{QByteArrayLiteral("range"), "bytes=" + QByteArray::number(m_held) + '-'}};
    if (m_resume)
        m_headers.append({QByteArrayLiteral("If-Range"), m_resume->value});
    // Never answered from a cache; redirects are followed, never from https
    // to http, and the headers go along.
    HttpGet::Headers headers{{QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("identity")}};
    headers.append(m_headers);

    m_headersSeen = false;
    bytes = 0;
    m_reply = new HttpGet(QUrl(m_fileURL), headers, MAX_REDIRECTS, m_connections, this);
    // Bounded, so that a busy event loop never holds a whole file in memory.
    m_reply->setReadBufferSize(kReadBufferSize);
    connect(m_reply, &HttpGet::headersReceived, this, &FileDownloader::onHeaders);
    connect(m_reply, &HttpGet::readyRead, this, &FileDownloader::onReadyRead);
    connect(m_reply, &HttpGet::finished, this, &FileDownloader::onFinished);
    m_reply->start();
    m_lastArrival.start();
    m_stallTimer.start(m_stallTimeout);
}

void FileDownloader::stopDownload()
{
    m_stallTimer.stop();
    if (m_reply) {
        HttpGet *reply = m_reply;
        m_reply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
    if (m_file.isOpen()) {
        m_file.close();
        // A file made for a transfer that brought nothing goes again.
        if (m_created && bytes == 0 && !m_complete)
            QFile::remove(m_filePath);
    }
}

FileDownloader::Plan FileDownloader::planAnswer(const Answer &answer, const std::optional<Validator> &resume)
{
    Plan plan;
    auto refused = [&plan](Plan::Kind kind, const QString &why) {
        plan.kind = kind;
        plan.why = why;
        return plan;
    };
    if (answer.status == 404)
        return refused(Plan::Kind::NotFound, QStringLiteral("not found"));
    if (answer.status == 416)
        return refused(Plan::Kind::RangeNotSatisfiable, QStringLiteral("range not satisfiable"));
    if (answer.status != 200 && answer.status != 206)
        return refused(Plan::Kind::Refused, QStringLiteral("status %1").arg(answer.status));

    plan.declaredLength = answer.contentLength;
    qint64 wholeLength = -1;
    if (answer.status == 206) {
        // A part without its place in the file cannot be written anywhere.
        if (!answer.hasContentRange)
            return refused(Plan::Kind::Refused, QStringLiteral("206 without Content-Range"));
        const ContentRange range = parseContentRange(answer.contentRange);
        if (!range.valid || range.start < 0)
            return refused(Plan::Kind::Refused, QStringLiteral("unreadable Content-Range"));
        if (range.start > 0 && (!resume || (resume->length >= 0 && range.length != resume->length)))
            return refused(Plan::Kind::Restart, QStringLiteral("the file's length changed from %1 to %2")
                                                    .arg(resume ? resume->length : -1)
                                                    .arg(range.length));
        plan.offset = range.start;
        wholeLength = range.length;
        plan.totalKnown = true;
        plan.total = range.length >= 0 ? range.length - range.start : range.end - range.start + 1;
    } else {
        plan.totalKnown = answer.contentLength >= 0;
        plan.total = plan.totalKnown ? answer.contentLength : 0;
        wholeLength = answer.contentLength;
    }
    if (plan.total < 0)
        return refused(Plan::Kind::Refused, QStringLiteral("negative transfer length"));
    plan.endsByClose = !plan.totalKnown && !answer.chunked;
    plan.chunkedUnknown = !plan.totalKnown && answer.chunked;
    if (plan.offset == 0) {
        // A full answer begins the file again, with this answer's validator.
        Validator validator;
        const QByteArray etag = answer.etag.trimmed();
        validator.value = !etag.isEmpty() && !etag.startsWith("W/") ? etag : answer.lastModified.trimmed();
        validator.length = wholeLength; // -1 while not known
        if (!validator.value.isEmpty())
            plan.validator = validator;
    }
    plan.kind = Plan::Kind::Write;
    return plan;
}

void FileDownloader::onHeaders()
{
    if (m_headersSeen || !m_reply)
        return;
    const int status = m_reply->status();
    if (status == 0)
        return; // not yet: a transport error ends in onFinished
    m_headersSeen = true;

    Answer answer;
    answer.status = status;
    answer.hasContentRange = m_reply->hasRawHeader("Content-Range");
    answer.contentRange = m_reply->rawHeader("Content-Range");
    answer.etag = m_reply->rawHeader("ETag");
    answer.lastModified = m_reply->rawHeader("Last-Modified");
    answer.contentLength = m_reply->contentLength();
    answer.chunked = m_reply->chunked();
    m_plan = planAnswer(answer, m_resume);
    switch (m_plan.kind) {
    case Plan::Kind::NotFound:
        qCDebug(lcFileDownloader) << "not found" << m_fileURL;
        stopDownload();
        dispatch(FileDownloaderEvent::FILE_DOWNLOAD_RESOURCE_NOT_FOUND);
        return;
    case Plan::Kind::RangeNotSatisfiable:
        rangeNotSatisfiable();
        return;
    case Plan::Kind::Refused:
        fail(m_plan.why);
        return;
    case Plan::Kind::Restart:
        restartFromZero(m_plan.why);
        return;
    case Plan::Kind::Write:
        break;
    }
    m_totalKnown = m_plan.totalKnown;
    total = m_plan.total;

    if (!m_file.isOpen()) {
        fail(QStringLiteral("the temporary file is not open"));
        return;
    }
    const qint64 offset = m_plan.offset;
    const qint64 held = m_created ? 0 : m_file.size(); // a made file holds nothing before this body
    if (offset > held) {
        fail(QStringLiteral("range starts at %1 past the %2 bytes held").arg(offset).arg(held));
        return;
    }
    // A full answer replaces the file and its validator; a resumed one
    // continues it at its offset. A file already of that size is left
    // alone: truncating a new, empty file makes the file system flush it to
    // disk when it is closed.
    if ((held != offset && !m_file.resize(offset)) || (m_file.pos() != offset && !m_file.seek(offset))) {
        fail(QStringLiteral("cannot position %1: %2").arg(m_filePath, m_file.errorString()));
        return;
    }
    if (offset == 0) {
        // A file made by this transfer holds no older validator; its own is
        // written before the first bytes that do not end the body.
        if (m_created)
            m_pendingValidator = m_plan.validator;
        else if (!m_plan.validator || !writeValidator(m_filePath, *m_plan.validator))
            removeValidator(m_filePath);
    }
    initialPosition = offset;
    m_lastArrival.start();
    dispatch(FileDownloaderEvent::FILE_DOWNLOAD_PREVIEW_EVENT);
}

bool FileDownloader::openTemporaryFile()
{
    const auto open = [this] {
        if (m_file.open(QIODevice::ReadWrite | QIODevice::NewOnly)) {
            m_created = true;
            m_mayHoldValidator = false;
            return true;
        }
        return m_file.open(QIODevice::ReadWrite);
    };
    if (open())
        return true;
    // The folder is made on first use.
    const QFileInfo info(m_filePath);
    if (!info.absoluteDir().exists() && QDir().mkpath(info.absolutePath()) && open())
        return true;
    const QFileInfo folder(info.absolutePath());
    // A folder that takes files but not this one: the name itself is refused.
    m_unwritable = folder.isDir() && folder.isWritable() && !info.exists();
    fail(QStringLiteral("cannot open %1: %2").arg(m_filePath, m_file.errorString()));
    return false;
}

// The partial file belongs to another version of the file: it goes, and the
// next attempt fetches the file from 0.
void FileDownloader::restartFromZero(const QString &why)
{
    stopDownload();
    QFile::remove(m_filePath);
    QFile::remove(validatorPath(m_filePath));
    fail(why + QStringLiteral("; temporary file discarded"));
}

// 416: the temporary file is complete when the server's length equals its
// size and the one first seen; otherwise it is useless and the next attempt
// starts from 0.
bool FileDownloader::completeAtRangeEnd(const QByteArray &contentRange, qint64 have,
                                        const std::optional<Validator> &resume, qint64 held)
{
    const ContentRange range = parseContentRange(contentRange);
    return range.valid && range.length >= 0 && range.length == have
           && (have == 0 ? held == 0 : resume && (resume->length == have || resume->length < 0));
}

void FileDownloader::rangeNotSatisfiable()
{
    const QByteArray contentRange = m_reply->rawHeader("Content-Range");
    const QFileInfo info(m_filePath);
    const qint64 have = m_file.isOpen() ? m_file.size() : info.isFile() ? info.size() : 0;
    const bool complete = completeAtRangeEnd(contentRange, have, m_resume, m_held);
    m_complete = complete;
    stopDownload();
    if (complete) {
        if (!info.isFile()) {
            QDir().mkpath(info.absolutePath());
            QFile empty(m_filePath);
            if (!empty.open(QIODevice::WriteOnly)) {
                fail(QStringLiteral("cannot create %1").arg(m_filePath));
                return;
            }
        }
        qCDebug(lcFileDownloader) << "temporary file already complete" << m_fileName;
        bytes = 0;
        total = 0;
        m_totalKnown = true;
        markDownloaded(m_filePath);
        dispatch(FileDownloaderEvent::FILE_DOWNLOAD_COMPLETE_EVENT);
        return;
    }
    restartFromZero(QStringLiteral("range not satisfiable"));
}

bool FileDownloader::writeAvailable()
{
    if (!m_reply || !m_file.isOpen())
        return true;
    const QByteArray data = m_reply->readAll();
    if (data.isEmpty())
        return true;
    if (m_pendingValidator && !(m_totalKnown && bytes + data.size() == total)) {
        // Bytes that do not end the body can be resumed only with the validator.
        m_mayHoldValidator = true;
        if (!writeValidator(m_filePath, *std::exchange(m_pendingValidator, std::nullopt)))
            removeValidator(m_filePath);
    }
    if (m_file.write(data) != data.size()) {
        fail(QStringLiteral("write error on %1: %2").arg(m_filePath, m_file.errorString()));
        return false;
    }
    bytes += data.size();
    return true;
}

void FileDownloader::onReadyRead()
{
    if (!m_headersSeen)
        onHeaders();
    if (!m_reply || !m_file.isOpen())
        return;
    m_lastArrival.start();
    if (writeAvailable())
        dispatch(FileDownloaderEvent::FILE_DOWNLOAD_PROGRESS_EVENT);
}

void FileDownloader::onFinished()
{
    if (!m_headersSeen && m_reply && !m_reply->hasError())
        onHeaders();
    if (!m_reply)
        return; // already answered
    if (!writeAvailable())
        return;
    if (m_reply->hasError()) {
        fail(QStringLiteral("network error: %1").arg(m_reply->errorString()));
        return;
    }
    if (!m_file.isOpen()) {
        fail(QStringLiteral("no answer"));
        return;
    }
    if (const auto why = bodyEnd(m_plan, bytes, m_resume, m_held)) {
        fail(*why);
        return;
    }
    if (!m_file.flush()) {
        fail(QStringLiteral("write error on %1: %2").arg(m_filePath, m_file.errorString()));
        return;
    }
    if (!m_totalKnown) {
        total = bytes;
        m_totalKnown = true;
    }
    m_complete = true;
    stopDownload();
    markDownloaded(m_filePath);
    dispatch(FileDownloaderEvent::FILE_DOWNLOAD_COMPLETE_EVENT);
}

std::optional<QString> FileDownloader::bodyEnd(const Plan &plan, qint64 received,
                                               const std::optional<Validator> &resume, qint64 held)
{
    if (plan.endsByClose) {
        // Without a length or chunked framing a cut connection looks like the end.
        return QStringLiteral("the body ended with the connection and no declared length (%1 bytes)").arg(received);
    }
    if (plan.chunkedUnknown) {
        // A chunked body gives no length to check it against. Its end counts
        // once a second answer of the same version agrees: a range past it
        // that is not satisfiable, or a whole body of the same length.
        const bool agrees = resume && resume->length < 0 && plan.offset == 0 && received == held;
        if (!agrees)
            return QStringLiteral("%1 bytes without a declared length; the next request confirms their end")
                .arg(received);
    }
    if ((plan.totalKnown && received != plan.total) || (plan.declaredLength >= 0 && received != plan.declaredLength))
        return QStringLiteral("received %1 of %2 bytes")
            .arg(received)
            .arg(plan.totalKnown ? plan.total : plan.declaredLength);
    return std::nullopt;
}

void FileDownloader::fail(const QString &why)
{
    qCInfo(lcFileDownloader) << "transfer failed" << m_fileURL << ":" << why;
    stopDownload();
    dispatch(FileDownloaderEvent::FILE_DOWNLOAD_ERROR_EVENT);
}

void FileDownloader::dispatch(const QString &type) { emit fileEvent(FileDownloaderEvent(type, m_fileName)); }
