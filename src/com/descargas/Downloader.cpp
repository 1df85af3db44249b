/*
 * Turns a list of download entries into a map of checked file names and addresses, which one
 * DownloadManager fetches. An entry whose name or path is refused is logged and left out, and the
 * rest of the batch goes on. The manager's status events come back through onStatus, which turns
 * them into this class's own signals. The manager pointer is the shared state: once dispose clears
 * it, start and cancelarDescargasPendientes do nothing.
 */
#include "com/descargas/Downloader.h"

#include "com/descargas/DownloadManager.h"
#include "com/descargas/FileDownloader.h"
#include "com/descargas/events/DownloaderEventStatus.h"
#include "com/util/SafePath.h"

#include <QLoggingCategory>
#include <QSet>
#include <cmath>

Q_LOGGING_CATEGORY(lcDownloader, "com.descargas.Downloader")

namespace {

constexpr double kMegabyte = 1024.0 * 1024.0;

double roundTo2(double v) { return std::round(v * 100.0) / 100.0; }

} // namespace

Downloader::Downloader(const QString &downloadsFolder, const QString &endPoint, QObject *parent)
    : QObject(parent), m_downloadHelper(new DownloadManager(downloadsFolder, this)), m_endPoint(endPoint)
{
    static const QString servlet = QStringLiteral("JvtServlet");
    if (m_endPoint.endsWith(servlet))
        m_endPoint.chop(servlet.size());
    m_base = QUrl(m_endPoint);
    connect(m_downloadHelper, &DownloadManager::statusEvent, this, &Downloader::onStatus);
}

bool Downloader::acceptsFileName(const QString &fileName, QString *why)
{
    return SafePath::isSafeRelative(fileName, why)
           && SafePath::isSafeRelative(fileName + DownloadManager::TEMP_SUFFIX, why);
}

std::optional<QUrl> Downloader::contentUrl(const QUrl &base, const QString &pathContent, QString *why)
{
    auto refuse = [why](const char *reason) -> std::optional<QUrl> {
        if (why)
            *why = QString::fromLatin1(reason);
        return std::nullopt;
    };
    // Decoding comes before the checks, so "%2e%2e/x" is judged as "../x". It happens once:
    // "%252e" becomes the literal text "%2e", and DecodedMode below keeps its percent sign
    // literal.
    const QString path = QUrl::fromPercentEncoding(pathContent.toUtf8());
    if (path.isEmpty())
        return refuse("empty path");
    if (path.contains(QChar(u'\0')) || path.contains(u'\\'))
        return refuse("NUL or backslash");
    if (path.startsWith(u'/'))
        return refuse("absolute path");
    for (const QString &segment : path.split(u'/')) {
        if (segment == QLatin1String(".") || segment == QLatin1String(".."))
            return refuse("dot segment");
    }
    if (!base.isValid() || base.scheme().isEmpty() || base.host().isEmpty())
        return refuse("no content base address");
    // Without the closing slash, "/content" and "a.pdf" would join as "/contenta.pdf", and the
    // prefix test below would also accept sibling folders.
    QString folder = base.path();
    if (!folder.endsWith(u'/'))
        folder += u'/';
    QUrl url = base;
    url.setQuery(QString());
    url.setFragment(QString());
    url.setPath(folder + path, QUrl::DecodedMode);
    if (!url.isValid() || url.scheme() != base.scheme() || url.host() != base.host() || url.port() != base.port()
        || !url.path().startsWith(folder))
        return refuse("the address leaves the content folder");
    return url;
}

bool Downloader::acceptsContentPath(const QString &pathContent, QString *why)
{
    // The rules for a path do not depend on the server, so a fixed base is enough to judge one;
    // nothing is fetched from it.
    static const QUrl base(QStringLiteral("http://127.0.0.1/content/"));
    return contentUrl(base, pathContent, why).has_value();
}

Downloader::~Downloader() = default;

void Downloader::start(const QList<DownloadItem> &items)
{
    if (!m_downloadHelper)
        return;
    QMap<QString, FileToDownloadDefinition> files;
    QSet<QString> seen;
    for (const DownloadItem &item : items) {
        if (seen.contains(item.filename))
            continue;
        // The name is noted before the checks, so the first entry decides: if it is refused, a
        // later one with the same name is skipped too.
        seen.insert(item.filename);
        QString why;
        if (!acceptsFileName(item.filename, &why)) {
            qCWarning(lcDownloader) << "file name refused, not fetched:" << item.filename.left(300) << why;
            continue;
        }
        const auto url = contentUrl(m_base, item.pathContent, &why);
        if (!url) {
            qCWarning(lcDownloader) << "content path refused, not fetched:" << item.pathContent.left(300) << why;
            continue;
        }
        files.insert(item.filename, FileToDownloadDefinition(item.filename, url->toString(QUrl::FullyEncoded), 0));
    }
    m_downloadHelper->downloadFiles(files);
}

void Downloader::cancelarDescargasPendientes()
{
    if (m_downloadHelper)
        m_downloadHelper->cancelDownloadOfFiles();
}

void Downloader::dispose()
{
    if (!m_downloadHelper)
        return;
    DownloadManager *manager = m_downloadHelper;
    // Cleared and disconnected before cancelling, so that events raised by the cancellation no
    // longer reach onStatus. Deletion waits for the event loop because the manager may be the
    // caller further up the stack.
    m_downloadHelper = nullptr;
    disconnect(manager, nullptr, this, nullptr);
    manager->cancelDownloadOfFiles();
    manager->deleteLater();
}

void Downloader::onStatus(const DownloaderEvent &event)
{
    if (event.status == DownloaderEventStatus::DOWNLOADER_DOWNLOADING) {
        double size = 0, remaining = 0, percent = 0;
        if (!event.filesDownloading.isEmpty()) {
            const FileDownloader *file = event.filesDownloading.last();
            // total covers this transfer only: a 10 MB file resumed at 4 MB shows a size of 6.
            // With 1.5 MB of those received, remaining is 4.5 and percent 25.
            size = roundTo2(double(file->total) / kMegabyte);
            // total is 0 while the length is unknown, so the difference can be negative; it is
            // then reported as 0.
            remaining = roundTo2(double(qMax<qint64>(0, file->total - file->bytes)) / kMegabyte);
            percent = file->total > 0 ? double(file->bytes) / double(file->total) * 100.0 : 0.0;
        }
        emit downloadProgress(DownloadProgressEvent(DownloadProgressEvent::DOWNLOAD_PROGRESS, remaining, size, percent,
                                                    event.filesToDownload, event.filesAlreadyDownloaded));
    } else if (event.status == DownloaderEventStatus::DOWNLOADER_FILE_DOWNLOADED) {
        emit resourceUpdated(ResourceUpdatedEvent(ResourceUpdatedEvent::RESOURCE_UPDATED, event.fileDownloadedName));
    } else if (event.status == DownloaderEventStatus::DOWNLOADER_ALL_DOWNLOADED) {
        // The event alone is not enough: the manager must also confirm completion, otherwise no
        // signal is sent.
        if (m_downloadHelper && m_downloadHelper->checkAllDownloadsCompleted())
            emit downloadAllOk();
    }
}
