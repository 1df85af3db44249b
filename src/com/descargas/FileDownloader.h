#pragma once

#include "com/descargas/events/FileDownloaderEvent.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <optional>

class HttpConnectionPool;
class HttpGet;

// One HTTP transfer into one temporary file, resumed from the bytes that file
// holds already. A resumed request carries If-Range with the validator of
// the answer that began the file (kept with it), so that the bytes of two
// versions of a file are never joined. Used for one attempt only.
class FileDownloader : public QObject {
    Q_OBJECT
public:
    static constexpr int MAX_REDIRECTS = 5;
    // A transfer that brings no byte for this long has failed: a server or
    // a line that stops answering never ends the connection by itself.
    static constexpr int DEFAULT_STALL_TIMEOUT_MS = 30000;

    FileDownloader(const QString &fileURL, const QString &fileName, const QString &tempFolder, qint64 fileSize,
                   HttpConnectionPool *connections, QObject *parent = nullptr);
    ~FileDownloader() override;

    QString fileURL() const { return m_fileURL; }
    QString fileName() const { return m_fileName; } // the temporary name
    qint64 fileSize() const { return m_fileSize; }  // the estimate
    QString filePath() const { return m_filePath; } // the temporary file, empty when the name is unsafe
    // The request headers, made when the transfer starts: "range", and
    // "If-Range" when a partial file is resumed.
    QList<QPair<QByteArray, QByteArray>> headers() const { return m_headers; }
    // True after a failure that no retry can mend: the temporary file cannot
    // be created under its name although its folder is writable.
    bool unwritable() const { return m_unwritable; }

    // What the answer that began a temporary file said about the file: its
    // validator (a strong ETag, else Last-Modified) and its whole length
    // (-1 when that answer gave none).
    struct Validator {
        QByteArray value;
        qint64 length = -1;
    };
    // A temporary file's validator is kept in an extended attribute of the
    // file where the file system has them, else in a file beside it.
    static QString validatorPath(const QString &tempPath);
    static std::optional<Validator> readValidator(const QString &tempPath);
    static bool writeValidator(const QString &tempPath, const Validator &validator);
    // Removes the attribute, or the file beside where the file had no
    // attribute. The attribute goes along when the file is renamed: movedTo
    // names the file's present path after a move.
    static void removeValidator(const QString &tempPath, const QString &movedTo = {});
    // What a completed transfer leaves to the move of its temporary file.
    // A file this transfer made and wrote whole never took its validator:
    // none is to be removed after the move, and the validator is held back,
    // to be written only if the file has to stay where it is.
    struct ValidatorState {
        bool attached = true; // the temporary file may carry a validator
        std::optional<Validator> heldBack;
    };
    ValidatorState validatorState() const { return {m_mayHoldValidator, m_pendingValidator}; }
    // The temporary file stays (its move failed): a held-back validator is
    // written now, so that the next attempt finds the file complete.
    static void keepWithFile(const QString &tempPath, ValidatorState &state);
    // Renames a file, never over an existing one (false then, and when the
    // target's folder is missing).
    static bool renameWithoutReplacing(const QString &from, const QString &to);

    // What the downloader reads of an answer.
    struct Answer {
        int status = 0;
        bool hasContentRange = false;
        QByteArray contentRange;
        QByteArray etag;
        QByteArray lastModified;
        qint64 contentLength = -1; // -1 when not declared
        bool chunked = false;
    };
    // What the downloader does with an answer's status and headers, for a
    // request that resumes a file with the validator resume (or asks for the
    // whole file without one).
    struct Plan {
        enum class Kind { NotFound, RangeNotSatisfiable, Refused, Restart, Write };
        Kind kind = Kind::Refused;
        QString why;       // of Refused and Restart
        qint64 offset = 0; // Write: where the body goes in the file
        qint64 total = 0;  // bytes the body brings (0 while unknown)
        bool totalKnown = false;
        qint64 declaredLength = -1;
        bool endsByClose = false;    // neither a length nor chunked framing: the end is not seen
        bool chunkedUnknown = false; // chunked without a length: another answer confirms the end
        // Write from 0: the validator kept with the new file (none: removed).
        std::optional<Validator> validator;
    };
    [[nodiscard]] static Plan planAnswer(const Answer &answer, const std::optional<Validator> &resume);
    // How a body of received bytes that ended cleanly leaves the file, for a
    // request that kept held bytes: nothing when the file is complete, else
    // why it is not.
    [[nodiscard]] static std::optional<QString> bodyEnd(const Plan &plan, qint64 received,
                                                        const std::optional<Validator> &resume, qint64 held);
    // A 416 answer: true when the temporary file of have bytes is the whole file.
    [[nodiscard]] static bool completeAtRangeEnd(const QByteArray &contentRange, qint64 have,
                                                 const std::optional<Validator> &resume, qint64 held);
    // The stored form of a validator, and its reading (nothing when unusable).
    static QByteArray validatorText(const Validator &validator);
    static std::optional<Validator> validatorFromText(const QByteArray &text);

    // Bytes of the current transfer (0 while unknown) and bytes received of it.
    qint64 total = 0;
    qint64 bytes = 0;
    bool totalKnown() const { return m_totalKnown; }
    qint64 initialPosition = 0;

    int stallTimeout() const { return m_stallTimeout; }
    void setStallTimeout(int ms) { m_stallTimeout = qMax(1, ms); }

    void downloadFile();
    void stopDownload();

signals:
    void fileEvent(const FileDownloaderEvent &event);

private:
    void onHeaders();
    void onReadyRead();
    void onFinished();
    void onStallCheck();
    bool writeAvailable();
    void rangeNotSatisfiable();
    bool openTemporaryFile();
    void restartFromZero(const QString &why);
    void fail(const QString &why);
    void dispatch(const QString &type);

    QString m_fileURL;
    QString m_fileName;
    QString m_filePath;
    qint64 m_fileSize = 0;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    QPointer<HttpConnectionPool> m_connections;
    QPointer<HttpGet> m_reply;
    QFile m_file;
    // Checks for a silent server; each arrival only notes its time.
    QTimer m_stallTimer;
    QElapsedTimer m_lastArrival;
    int m_stallTimeout = DEFAULT_STALL_TIMEOUT_MS;
    bool m_headersSeen = false;
    bool m_totalKnown = false;
    bool m_unwritable = false;
    bool m_created = false;         // this transfer made the temporary file
    bool m_mayHoldValidator = true; // see validatorState()
    bool m_complete = false;
    // A made file's validator, written once the file is to hold part of a body.
    std::optional<Validator> m_pendingValidator;
    Plan m_plan;
    qint64 m_held = 0;                 // bytes of the temporary file asked to be kept
    std::optional<Validator> m_resume; // the validator sent, when a partial file is resumed
};
