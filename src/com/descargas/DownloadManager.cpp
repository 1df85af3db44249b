/*
 * Runs a batch of downloads as a chain of events on the Qt event loop. A file goes from the
 * waiting queue to a running transfer into the temp folder, then through a timer that moves it to
 * its final name; a failed transfer goes back to waiting through a retry timer. Each of these ends
 * by trying to start the next file or by checking whether the batch is over. Status events are
 * emitted in the middle of this work, and a listener may start or cancel a batch from them, so
 * code that continues after one compares m_generation first.
 */
#include "com/descargas/DownloadManager.h"

#include "com/descargas/FileDownloader.h"
#include "com/descargas/HttpGet.h"
#include "com/descargas/events/DownloaderEventStatus.h"
#include "com/util/SafePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDownloadManager, "com.descargas.DownloadManager")

DownloadManager::DownloadManager(const QString &filesLocation, QObject *parent)
    : IDownloader(parent), m_filesLocation(filesLocation),
      m_filesTempLocation(QDir(filesLocation).filePath(TEMP_FOLDER)), m_connections(new HttpConnectionPool(this))
{
    m_speedTimer.setInterval(2000);
    connect(&m_speedTimer, &QTimer::timeout, this, &DownloadManager::onSpeedTick);
}

// Uses stopAll() and not cancelDownloadOfFiles(), so no cancel event goes out from an object being
// destroyed.
DownloadManager::~DownloadManager() { stopAll(); }

QString DownloadManager::finalNameOf(const QString &tempName)
{
    // "a.pdf.tmp" gives "a.pdf"; a name without the suffix comes back unchanged.
    return tempName.endsWith(TEMP_SUFFIX) ? tempName.chopped(TEMP_SUFFIX.size()) : tempName;
}

void DownloadManager::downloadFiles(const QMap<QString, FileToDownloadDefinition> &files)
{
    m_filesToDownloadBKP = files;
    // Clears the queues and counters of the previous batch, and raises the generation, so the
    // number must be taken after this call.
    cancelDownloadOfFiles();
    const quint64 generation = m_generation;
    m_speedTimer.start();
    dispatchStatus(DownloaderEventStatus::DOWNLOADER_PREVIEWING);
    for (const FileToDownloadDefinition &def : files) {
        if (generation != m_generation)
            return; // a listener started or cancelled another batch
        addFileToDownloadQueue(def.path, def.filename, def.size, false);
    }
    if (generation != m_generation)
        return;
    // Nothing starts when the files were all present or refused, or the batch is empty; the end is
    // then reported from here, as no later event would do it.
    if (!checkNextFileToDownload())
        endOfBatchCheck();
}

void DownloadManager::addFileToDownloadQueue(const QString &path, const QString &filename, qint64 size, bool start)
{
    const QString tempName = filename + TEMP_SUFFIX;
    const QString finalPath = SafePath::resolve(m_filesLocation, filename);
    const QString tempPath = SafePath::resolve(m_filesTempLocation, tempName);
    if (finalPath.isEmpty() || tempPath.isEmpty()) {
        qCWarning(lcDownloadManager) << "file name refused, not fetched:" << filename;
        // A name left in m_filesToCheck without ever completing would make
        // checkAllDownloadsCompleted() start the batch again each time.
        m_filesToCheck.remove(tempName);
    } else if (QFileInfo::exists(finalPath)) {
        // A file already in place is reported as downloaded but is not added to the number of
        // files to download. This is also how a restarted batch passes over what it has already
        // fetched.
        m_filesToCheck.remove(tempName);
        const quint64 generation = m_generation;
        dispatchStatus(DownloaderEventStatus::DOWNLOADER_FILE_DOWNLOADED, filename);
        if (generation != m_generation)
            return;
    } else {
        if (size <= 0)
            size = FileToDownloadDefinition::DEFAULT_SIZE;
        // The insert below replaces a waiting entry of the same name, so its estimate leaves the
        // sum first: 100 replaced by 300 changes m_readyEstimate by 200, not 300.
        if (const auto old = m_filesReadyToDownloadQueue.constFind(tempName); old != m_filesReadyToDownloadQueue.cend())
            m_readyEstimate -= old->estimate;
        m_filesReadyToDownloadQueue.insert(tempName, Waiting{path, size});
        m_readyEstimate += size;
        m_filesToCheck.insert(tempName);
        ++m_numberOfFilesToDownload;
        m_filesTotalBytes += size;
    }
    // downloadFiles() passes false to queue the whole batch before the first transfer; a retry
    // passes true, because no one else would start its file.
    if (start && !checkNextFileToDownload())
        endOfBatchCheck();
}

bool DownloadManager::checkNextFileToDownload()
{
    // False means that nothing was started, either because no file waits or because the transfer
    // slot is taken. Callers then run endOfBatchCheck(), which tells the two apart.
    if (m_filesReadyToDownloadQueue.isEmpty() || m_filesDownloadingQueue.size() >= MAX_SIMULTANEOUS_DOWNLOADS)
        return false;
    // The map is sorted, so files go out in order of their temporary names, not in the order they
    // were queued. Key and value are copied before the erase invalidates the iterator.
    const auto next = m_filesReadyToDownloadQueue.cbegin();
    const QString tempName = next.key();
    const Waiting waiting = next.value();
    m_filesReadyToDownloadQueue.erase(next);
    m_readyEstimate -= waiting.estimate;
    // made now, so that it reads what the temporary file holds at its start
    auto *file = new FileDownloader(waiting.url, tempName, m_filesTempLocation, waiting.estimate, m_connections, this);
    file->setStallTimeout(m_stallTimeout);
    connect(file, &FileDownloader::fileEvent, this,
            [this, file](const FileDownloaderEvent &event) { onFileEvent(file, event); });
    // Registered before the transfer starts, so that the event handlers find it in the running
    // queue.
    m_filesDownloadingQueue.insert(tempName, file);
    file->downloadFile();
    return true;
}

bool DownloadManager::checkAllDownloadsCompleted()
{
    // Completed means transferred: onComplete() records the name before the move into place has
    // happened. The first missing name restarts the whole batch from the saved definitions.
    for (const QString &tempName : std::as_const(m_filesToCheck)) {
        if (!m_filesAlreadyDownloadedQueue.contains(tempName)) {
            qCInfo(lcDownloadManager) << "batch incomplete, starting it again:" << tempName;
            downloadFiles(m_filesToDownloadBKP);
            return false;
        }
    }
    return true;
}

void DownloadManager::onFileEvent(FileDownloader *file, const FileDownloaderEvent &event)
{
    if (event.type == FileDownloaderEvent::FILE_DOWNLOAD_PROGRESS_EVENT)
        onProgress();
    else if (event.type == FileDownloaderEvent::FILE_DOWNLOAD_PREVIEW_EVENT)
        onPreview(file);
    else if (event.type == FileDownloaderEvent::FILE_DOWNLOAD_COMPLETE_EVENT)
        onComplete(file);
    else if (event.type == FileDownloaderEvent::FILE_DOWNLOAD_ERROR_EVENT)
        onError(file);
    else if (event.type == FileDownloaderEvent::FILE_DOWNLOAD_RESOURCE_NOT_FOUND)
        onNotFound(file);
}

// Replaces the estimate counted at queueing with the announced size: an estimate of 1000 and a
// total of 1500 add 500.
void DownloadManager::onPreview(FileDownloader *file) { m_filesTotalBytes += file->total - file->fileSize(); }

void DownloadManager::onProgress()
{
    // Finished and waiting files are kept as running sums, so a progress
    // notice costs the same however long the batch is.
    qint64 loaded = m_finishedBytes;
    // With 300 bytes finished, 200 estimated as waiting and a running file at 100 of 500, loaded
    // is 400 and total is 1000.
    qint64 total = m_finishedTotal + m_readyEstimate;
    for (const FileDownloader *f : std::as_const(m_filesDownloadingQueue)) {
        loaded += f->bytes;
        total += f->total;
    }
    m_filesBytesLoaded = loaded;
    m_filesTotalBytes = total;
    emit statusEvent(DownloaderEvent(DownloaderEvent::DOWNLOADER_STATUS_EVENT,
                                     DownloaderEventStatus::DOWNLOADER_DOWNLOADING, m_numberOfFilesToDownload,
                                     m_numberOfFilesAlreadyDownloaded, m_filesBytesLoaded, m_filesTotalBytes, m_speed,
                                     m_filesDownloadingQueue));
}

void DownloadManager::onComplete(FileDownloader *file)
{
    const QString tempName = file->fileName();
    m_filesDownloadingQueue.remove(tempName);
    // A name that completed before in this batch is taken out of the sums first, so it is not
    // counted twice.
    if (const auto old = m_filesAlreadyDownloadedQueue.constFind(tempName);
        old != m_filesAlreadyDownloadedQueue.cend()) {
        m_finishedBytes -= old->bytes;
        m_finishedTotal -= old->total;
    }
    m_filesAlreadyDownloadedQueue.insert(tempName, Finished{file->bytes, file->total});
    m_finishedBytes += file->bytes;
    m_finishedTotal += file->total;
    // Read before release(), which stops the transfer and schedules its deletion.
    const FileDownloader::ValidatorState validator = file->validatorState();
    release(file);
    ++m_numberOfFilesAlreadyDownloaded;
    // The pending move keeps the batch open, so no end check is needed here; moveIntoPlace() makes
    // it.
    scheduleMove(tempName, 0, validator);
    // The next transfer goes out now: the move and the reports of this file
    // run while the server answers it.
    checkNextFileToDownload();
}

void DownloadManager::onError(FileDownloader *file)
{
    if (file->unwritable()) {
        // No retry can create a file the file system refuses: it counts as
        // having no file, like one the server does not have.
        qCWarning(lcDownloadManager) << "file cannot be written here, not fetched:" << finalNameOf(file->fileName());
        onNotFound(file);
        return;
    }
    const QString tempName = file->fileName();
    const QString url = file->fileURL();
    const qint64 estimate = file->fileSize();
    m_filesDownloadingQueue.remove(tempName);
    // The file leaves the counts because addFileToDownloadQueue() will count it again when the
    // retry fires.
    m_filesTotalBytes -= file->total;
    --m_numberOfFilesToDownload;
    release(file);

    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, timer, url, tempName, estimate] {
        // Removed from the list before anything else: stopAll() deletes the listed timers
        // outright, and a listener may reach it while this timer is still delivering its signal.
        // endOfBatchCheck() must not see the fired timer as pending either.
        m_downloadRetries.removeOne(timer);
        timer->deleteLater();
        addFileToDownloadQueue(url, finalNameOf(tempName), estimate, true);
    });
    // While listed, the timer holds back the end of the batch. Nothing is started here; waiting
    // files go on when this timer or a pending move fires.
    m_downloadRetries.append(timer);
    timer->start(m_retryInterval);
}

void DownloadManager::onNotFound(FileDownloader *file)
{
    const QString tempName = file->fileName();
    m_filesDownloadingQueue.remove(tempName);
    // The file no longer counts as expected, so its absence does not restart the batch.
    m_filesToCheck.remove(tempName);
    m_filesTotalBytes -= file->total;
    --m_numberOfFilesToDownload;
    release(file);
    // No move follows for this file, so the end of the batch has to be checked here.
    if (!checkNextFileToDownload())
        endOfBatchCheck();
}

// Called with delay 0 after a transfer, which still defers the move to the event loop, and with
// m_moveRetryInterval after a failed move.
void DownloadManager::scheduleMove(const QString &tempName, int delay, const FileDownloader::ValidatorState &validator)
{
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, timer, tempName, validator] {
        m_moves.removeOne(timer);
        timer->deleteLater();
        moveIntoPlace(tempName, validator);
    });
    m_moves.append(timer);
    timer->start(delay);
}

void DownloadManager::moveIntoPlace(const QString &tempName, FileDownloader::ValidatorState validator)
{
    const QString finalName = finalNameOf(tempName);
    const QString finalPath = SafePath::resolve(m_filesLocation, finalName);
    const QString tempPath = SafePath::resolve(m_filesTempLocation, tempName);
    // The move never replaces a file; the folder is made on first use.
    bool moved = FileDownloader::renameWithoutReplacing(tempPath, finalPath);
    bool present = false;
    if (!moved) {
        const QFileInfo target(finalPath);
        present = target.exists();
        // A missing target folder is the one failure repaired on the spot; the rename is then
        // tried once more before falling back to the timer.
        if (!present && !target.absoluteDir().exists() && QDir().mkpath(target.absolutePath()))
            moved = FileDownloader::renameWithoutReplacing(tempPath, finalPath);
    }
    if (moved) {
        if (validator.attached)
            FileDownloader::removeValidator(tempPath, finalPath);
    } else if (present) {
        // Someone else put it in place meanwhile: that copy counts.
        QFile::remove(tempPath);
        if (validator.attached)
            FileDownloader::removeValidator(tempPath);
    } else {
        qCWarning(lcDownloadManager) << "move into place failed, trying again:" << tempPath << "->" << finalPath;
        FileDownloader::keepWithFile(tempPath, validator);
        // There is no limit on attempts: the batch stays open until the move succeeds, the target
        // appears or the batch is stopped.
        scheduleMove(tempName, m_moveRetryInterval, validator);
        return;
    }
    // If the listener replaces the batch, the queues below belong to the new one, which drives
    // itself.
    const quint64 generation = m_generation;
    dispatchStatus(DownloaderEventStatus::DOWNLOADER_FILE_DOWNLOADED, finalName);
    if (generation != m_generation)
        return;
    if (!checkNextFileToDownload())
        endOfBatchCheck();
}

// The batch has ended when nothing runs, waits, or is still to be retried or moved.
void DownloadManager::endOfBatchCheck()
{
    // Refused and not found files are in none of these four lists, so they do not hold up the end.
    if (m_filesReadyToDownloadQueue.isEmpty() && m_filesDownloadingQueue.isEmpty() && m_downloadRetries.isEmpty()
        && m_moves.isEmpty())
        dispatchStatus(DownloaderEventStatus::DOWNLOADER_ALL_DOWNLOADED);
}

void DownloadManager::dispatchStatus(const QString &status, const QString &fileDownloadedName)
{
    // Only the notice of a finished file carries figures and a name; the other states sent from
    // here carry the status alone.
    const bool withFigures = status == DownloaderEventStatus::DOWNLOADER_FILE_DOWNLOADED;
    emit statusEvent(withFigures
                         ? DownloaderEvent(DownloaderEvent::DOWNLOADER_STATUS_EVENT, status, m_numberOfFilesToDownload,
                                           m_numberOfFilesAlreadyDownloaded, m_filesBytesLoaded, m_filesTotalBytes,
                                           m_speed, m_filesDownloadingQueue, fileDownloadedName)
                         : DownloaderEvent(DownloaderEvent::DOWNLOADER_STATUS_EVENT, status));
}

void DownloadManager::release(FileDownloader *file)
{
    // Disconnected first, so that nothing emitted while stopping comes back to the handlers.
    // Deletion is deferred because this usually runs inside a signal of the same object.
    disconnect(file, nullptr, this, nullptr);
    file->stopDownload();
    file->deleteLater();
}

void DownloadManager::stopAll()
{
    // Marks every step still on the call stack as outdated. The number is never reset, and
    // m_filesToDownloadBKP is kept so that the batch can be started again.
    ++m_generation;
    for (QTimer *t : std::as_const(m_downloadRetries))
        delete t;
    m_downloadRetries.clear();
    for (QTimer *t : std::as_const(m_moves))
        delete t;
    m_moves.clear();
    m_speedTimer.stop();

    // The member is emptied before the transfers are stopped, so the queue never lists a released
    // object.
    const QMap<QString, FileDownloader *> running = std::exchange(m_filesDownloadingQueue, {});
    for (FileDownloader *f : running)
        release(f);
    m_filesReadyToDownloadQueue.clear();
    m_filesAlreadyDownloadedQueue.clear();
    m_filesToCheck.clear();
    m_readyEstimate = 0;
    m_finishedBytes = 0;
    m_finishedTotal = 0;

    m_numberOfFilesToDownload = 0;
    m_numberOfFilesAlreadyDownloaded = 0;
    m_filesTotalBytes = 0;
    m_filesBytesLoaded = 0;
    m_filesBytesLoadedLast = 0;
    m_speed = 0;
}

void DownloadManager::cancelDownloadOfFiles()
{
    // The event follows the clearing, so a listener sees an idle manager and may start a batch at
    // once. It is sent even when nothing was running, hence also at the start of each batch.
    stopAll();
    dispatchStatus(DownloaderEventStatus::DOWNLOADER_CANCELED);
}

void DownloadManager::onSpeedTick()
{
    // Bytes per second over the last interval: 500000 more bytes in 2000 ms give 250000. An
    // interval of 0 gives speed 0 instead of a division by zero.
    const double seconds = m_speedTimer.interval() / 1000.0;
    m_speed = seconds > 0 ? double(m_filesBytesLoaded - m_filesBytesLoadedLast) / seconds : 0;
    m_filesBytesLoadedLast = m_filesBytesLoaded;
}
