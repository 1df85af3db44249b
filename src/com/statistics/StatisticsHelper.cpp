/*
 * Keeps usage events in a memory queue, folds them into one XML file per batch and later sends the
 * stored files one after another. The recording calls append to the queue; procesarEventos takes
 * it, fold pairs opens with closes by content id, and writeBatch stores the result under a
 * millisecond stamp. openSendFiles hands over to a single sender object, which picks a file, sends
 * its rows, waits for the answer, deletes the file and returns to the event loop before the next
 * one. Queue, clock and sender are static state without locks, so the calls belong on one thread,
 * and sending needs its event loop.
 */
#include "com/statistics/StatisticsHelper.h"

#include "com/service/JvtServiceInvoker.h"
#include "com/util/XmlElement.h"
#include "platform/Folders.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringDecoder>
#include <QTimer>
#include <QVariant>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QLoggingCategory>
#include <QTemporaryFile>
#include <QXmlStreamWriter>

#include <optional>

Q_LOGGING_CATEGORY(lcStatistics, "com.statistics.StatisticsHelper")

namespace {

// One recording call. The date here is the queue's own stamp and the one that fold uses; the date
// inside fields is carried along unread.
struct StatisticEvent {
    QString type;
    QDateTime date;
    StatisticsRecord fields;
};

// One row of a stored file: the spans or presses of one content.
struct FoldedRecord {
    QString type;
    QDateTime date;
    // Start of the span that is open at the moment; empty when none is, so that a close without an
    // open adds no time.
    std::optional<QDateTime> initDate;
    QString idContent, idPlaylist, pathContent, nombreCatalog, nombrePage, ordenPage, nombreItem, nombreStation;
    // Whole milliseconds, summed exactly; fractional seconds would lose a
    // millisecond now and then when multiplied back.
    qint64 displayMs = 0;
    int clicks = 0;
};

// The first five name queued events. The last three name the rows that fold makes of them and end
// up in the TYPE attribute.
const QString OPENCATALOG = QStringLiteral("OPENCATALOG");
const QString OPENPAGE = QStringLiteral("OPENPAGE");
const QString CLOSECATALOG = QStringLiteral("CLOSECATALOG");
const QString CLOSEPAGE = QStringLiteral("CLOSEPAGE");
const QString CLICKITEM = QStringLiteral("CLICKITEM");
const QString CATALOGTIME = QStringLiteral("CATALOGTIME");
const QString PAGETIME = QStringLiteral("PAGETIME");
const QString ITEMCLICK = QStringLiteral("ITEMCLICK");

// Held in a function so that the list is built on first use, whatever the initialization order of
// other files.
QList<StatisticEvent> &eventos()
{
    static QList<StatisticEvent> queue;
    return queue;
}

std::function<QDateTime()> &clockSlot()
{
    static std::function<QDateTime()> clock;
    return clock;
}

QDateTime now()
{
    const auto &clock = clockSlot();
    return clock ? clock() : QDateTime::currentDateTime();
}

void record(const QString &type, StatisticsRecord fields)
{
    eventos().append(StatisticEvent{type, now(), std::move(fields)});
}

// Copies the labels without regard to the type; writeRow decides which of them a row shows. Labels
// and date come from the event that creates the record, so later events with the same id change
// neither.
FoldedRecord newRecord(const QString &type, const StatisticEvent &e)
{
    FoldedRecord r;
    r.type = type;
    r.date = e.date;
    r.idContent = e.fields.idContent;
    r.idPlaylist = e.fields.idPlaylist;
    r.pathContent = e.fields.pathContent;
    r.nombreCatalog = e.fields.nombreCatalog;
    r.nombrePage = e.fields.nombrePage;
    // written as the page position always was: "2" for 2, "2.5" for 2.5
    r.ordenPage = e.fields.ordenPage ? QVariant(*e.fields.ordenPage).toString() : QString();
    r.nombreItem = e.fields.nombreItem;
    r.nombreStation = e.fields.nombreStation;
    return r;
}

// One record per content id, kept in the order they were created.
QList<FoldedRecord> fold(const QList<StatisticEvent> &queue)
{
    QList<FoldedRecord> records;
    // Holds positions and not pointers, because append may move the records.
    QHash<QString, qsizetype> byId;
    for (const StatisticEvent &e : queue) {
        const QString &id = e.fields.idContent;
        // Valid until the next append; no branch below uses it after appending.
        FoldedRecord *existing = byId.contains(id) ? &records[byId.value(id)] : nullptr;
        if (e.type == OPENCATALOG || e.type == OPENPAGE) {
            // A second open without a close restarts the span and drops the time before it: open
            // at 0 s, open at 5 s, close at 8 s gives 3000 ms.
            if (existing) {
                existing->initDate = e.date;
                continue;
            }
            FoldedRecord r = newRecord(e.type == OPENCATALOG ? CATALOGTIME : PAGETIME, e);
            r.initDate = e.date;
            byId.insert(id, records.size());
            records.append(r);
        } else if (e.type == CLOSECATALOG || e.type == CLOSEPAGE) {
            // Spans of one content add up: 0 s to 4 s and 10 s to 11.5 s give 4000 + 1500 = 5500
            // ms. The reset keeps a repeated close from counting the span twice. A close whose
            // open went out with an earlier batch finds no record here and adds nothing.
            if (existing && existing->initDate) {
                existing->displayMs += existing->initDate->msecsTo(e.date);
                existing->initDate.reset();
            }
        } else if (e.type == CLICKITEM) {
            if (existing) {
                ++existing->clicks;
                continue;
            }
            FoldedRecord r = newRecord(ITEMCLICK, e);
            r.clicks = 1;
            byId.insert(id, records.size());
            records.append(r);
        }
    }
    return records;
}

// Every row type gets the same set of attributes, with an empty value where the type has no use
// for one: a catalog row leaves page and item blank, a page row the item. Date and hour are those
// of the record's first event.
void writeRow(QXmlStreamWriter &w, const FoldedRecord &r)
{
    const bool isCatalog = r.type == CATALOGTIME;
    const bool isClick = r.type == ITEMCLICK;
    const QDate day = r.date.date();
    w.writeEmptyElement(QStringLiteral("row"));
    w.writeAttribute(QStringLiteral("IDPLAYLIST"), r.idPlaylist);
    w.writeAttribute(QStringLiteral("TYPE"), r.type);
    w.writeAttribute(QStringLiteral("PATHCONTENT"), r.pathContent);
    w.writeAttribute(QStringLiteral("CAT_NOMBRE"), r.nombreCatalog);
    w.writeAttribute(QStringLiteral("PAG_NOMBRE"), isCatalog ? QString() : r.nombrePage);
    w.writeAttribute(QStringLiteral("PAG_ORDER"), isCatalog ? QString() : r.ordenPage);
    w.writeAttribute(QStringLiteral("ITM_NOMBRE"), isClick ? r.nombreItem : QString());
    w.writeAttribute(QStringLiteral("STATION_NOMBRE"), r.nombreStation);
    // Zero-padded, unlike MES and DIA below: 5 March 2024 gives DATE_LOG "20240305", MES "3" and
    // DIA "5".
    w.writeAttribute(QStringLiteral("DATE_LOG"), QStringLiteral("%1%2%3")
                                                     .arg(day.year())
                                                     .arg(day.month(), 2, 10, QLatin1Char('0'))
                                                     .arg(day.day(), 2, 10, QLatin1Char('0')));
    w.writeAttribute(QStringLiteral("ANIO"), QString::number(day.year()));
    w.writeAttribute(QStringLiteral("MES"), QString::number(day.month()));
    w.writeAttribute(QStringLiteral("DIA"), QString::number(day.day()));
    w.writeAttribute(QStringLiteral("HORA"), QStringLiteral("%1").arg(r.date.time().hour(), 2, 10, QLatin1Char('0')));
    w.writeAttribute(QStringLiteral("QUARTER"), QString());
    w.writeAttribute(QStringLiteral("DISPLAY_TIME"), QString::number(isClick ? 0 : r.displayMs));
    w.writeAttribute(QStringLiteral("CLICKS"), isClick ? QString::number(r.clicks) : QString());
}

// Writes the batch to a hidden temporary file and then gives it its final
// name, which is never taken over: when the name exists the next number is
// tried, so two batches of the same millisecond both survive.
bool writeBatch(const QList<FoldedRecord> &records)
{
    const QString folderPath = StatisticsHelper::statisticsFolder();
    QDir folder(folderPath);
    // Creates missing parent folders too, and succeeds when the folder exists already.
    if (!folder.mkpath(QStringLiteral("."))) {
        qCWarning(lcStatistics) << "cannot create" << folderPath;
        return false;
    }
    // The ".tmp" ending keeps a half-written batch out of the sender's "*.xml" filter. Until
    // auto-removal is switched off below, an early return also deletes the file.
    QTemporaryFile tmp(folder.filePath(QStringLiteral(".batch-XXXXXX.tmp")));
    if (!tmp.open()) {
        qCWarning(lcStatistics) << "cannot create a batch file in" << folderPath;
        return false;
    }
    QXmlStreamWriter w(&tmp);
    w.writeStartElement(QStringLiteral("statisticsRows"));
    for (const FoldedRecord &r : records)
        writeRow(w, r);
    w.writeEndElement();
    // Buffered data may reach the disk only at the flush, so a full disk can show up here and not
    // while the rows are written.
    if (w.hasError() || !tmp.flush()) {
        qCWarning(lcStatistics) << "cannot write the batch file";
        return false;
    }
    // From here on the file outlives tmp, so a failure further down has to delete it by hand. The
    // name is asked for before the close, because on Linux Qt may create the file unnamed and link
    // it into the folder when fileName is called.
    tmp.setAutoRemove(false);
    const QString tmpPath = tmp.fileName();
    tmp.close();
    // The stamp is also the sending order: current stamps have 13 digits, so sorting the names as
    // text sorts them by time. If 1700000000000.xml is taken, 1700000000001.xml is tried next.
    qint64 stamp = now().toMSecsSinceEpoch();
    for (int attempt = 0; attempt < 1000; ++attempt, ++stamp) {
        const QString name = folder.filePath(QString::number(stamp) + QStringLiteral(".xml"));
        if (QFile::rename(tmpPath, name)) {
            qCDebug(lcStatistics) << "batch of" << records.size() << "records written to" << name;
            return true;
        }
        // The rename failed although the name is free, so the cause lies elsewhere and another
        // number would not help.
        if (!QFileInfo::exists(name))
            break;
    }
    qCWarning(lcStatistics) << "cannot name the batch file in" << folderPath;
    QFile::remove(tmpPath);
    return false;
}

// The rows of a stored file; nothing when it cannot be read.
std::optional<QList<XmlElement>> readStoredRows(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = f.readAll();
    // Without this check a failed read that yields no bytes would pass for an empty file, and next
    // would delete it.
    if (f.error() != QFileDevice::NoError)
        return std::nullopt;
    return StatisticsHelper::readRows(bytes);
}

// Renames an unusable file so that the passes stop picking it.
bool setAside(const QString &path)
{
    // Tries ".bad", then ".bad1" up to ".bad99"; none of these endings matches the "*.xml" filter
    // of the sending pass.
    for (int n = 0; n < 100; ++n) {
        const QString target = path + (n ? QStringLiteral(".bad%1").arg(n) : QStringLiteral(".bad"));
        if (QFile::rename(path, target)) {
            qCWarning(lcStatistics) << "unreadable statistics file set aside as" << target;
            return true;
        }
        if (!QFileInfo::exists(target))
            break;
    }
    // Last resort when no name could be given. False means the file is still in place, and next
    // then ends the pass, as it would otherwise pick the same file forever.
    return QFile::remove(path);
}

// One sending pass at a time: the current file, the count still to send
// and the statistics invoker.
class StatisticsSender : public QObject {
public:
    static StatisticsSender *instance()
    {
        // The application object owns the sender. The QPointer turns null when that parent deletes
        // it, so a later application object gets a new sender.
        static QPointer<StatisticsSender> sender;
        if (!sender)
            sender = new StatisticsSender(QCoreApplication::instance());
        return sender;
    }

    void start(int count)
    {
        if (count <= 0)
            return;
        if (m_running) {
            qCDebug(lcStatistics) << "a sending pass is running already";
            return;
        }
        m_running = true;
        m_count = count;
        if (!m_invoker) {
            m_invoker = new JvtServiceInvoker(this);
            m_invoker->setRequestTimeout(requestTimeout);
        }
        // Runs at once: the first send is started before start returns, and with nothing to send
        // the pass is over again by then.
        next();
    }

    bool running() const { return m_running; }

    // Ends the pass without touching the file being sent. A next call still waiting in the event
    // loop finds m_running false and does nothing.
    void reset()
    {
        endSend();
        dropInvoker();
        m_running = false;
    }

    static constexpr int defaultGuardInterval = 45000;
    static constexpr int defaultRequestTimeout = 10000;
    static inline int guardInterval = defaultGuardInterval;
    static inline int requestTimeout = defaultRequestTimeout;

private:
    explicit StatisticsSender(QObject *parent) : QObject(parent)
    {
        m_guard.setSingleShot(true);
        connect(&m_guard, &QTimer::timeout, this, [this] {
            // Logged first, because endSend clears m_file.
            qCWarning(lcStatistics) << "no answer for" << m_file << "; it stays for a later pass";
            endSend();
            dropInvoker(); // a late answer must not act on a later send
            m_running = false;
        });
    }

    void next()
    {
        const QDir folder(StatisticsHelper::statisticsFolder());
        // Unusable and empty files are cleared away without using up the count, and the folder is
        // read again. Each continue relies on the picked file having left the "*.xml" list; when
        // it could not be moved or deleted, the pass ends instead.
        while (true) {
            if (m_count <= 0) {
                m_running = false;
                return;
            }
            QStringList names = folder.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::NoSort);
            std::sort(names.begin(), names.end());
            if (names.isEmpty()) {
                dropInvoker();
                m_running = false;
                return;
            }
            // Oldest first, but the last send of a pass takes the newest file. With a count of 3
            // and files 1 to 5, the files sent are 1, 2 and 5; a count of 1 sends the newest
            // alone.
            const QString path = folder.filePath(m_count == 1 ? names.last() : names.first());
            const std::optional<QList<XmlElement>> rows = readStoredRows(path);
            if (!rows) {
                if (!setAside(path)) {
                    m_running = false;
                    return;
                }
                continue;
            }
            if (rows->isEmpty()) {
                if (!QFile::remove(path)) {
                    m_running = false;
                    return;
                }
                continue;
            }
            send(path, *rows);
            return;
        }
    }

    // Connects before invoking, so that an answer given during the call is not missed. The
    // connections are kept for this one send, and endSend cuts them before the next file adds its
    // own.
    void send(const QString &path, const QList<XmlElement> &rows)
    {
        m_file = path;
        // A type other than these two is passed over and the send keeps waiting, with the guard
        // timer as its limit.
        m_subscriptions << connect(m_invoker, &JvtServiceInvoker::servicio, this, [this](const ServicioEvent &e) {
            if (e.type == ServicioEvent::SERVICIO_EXITOSO)
                answered(true);
            else if (e.type == ServicioEvent::SERVICIO_FALLIDO)
                answered(false);
        });
        // The file stays and the pass ends here, without trying the remaining files.
        m_subscriptions << connect(m_invoker, &JvtServiceInvoker::invokeError, this, [this] {
            qCDebug(lcStatistics) << "send of" << m_file << "failed; it stays for a later pass";
            endSend();
            m_running = false;
        });
        // Started before the call: if the answer came during invokeStatistics, a guard started
        // afterwards would run on with no send to watch.
        m_guard.start(guardInterval);
        qCDebug(lcStatistics) << "sending" << rows.size() << "rows of" << path;
        m_invoker->invokeStatistics(rows);
    }

    // Ok: the file is done and counts; not ok: its rows are lost and it does
    // not count. Either way it goes; one that cannot be deleted is emptied,
    // so that a later pass deletes it unsent.
    void answered(bool ok)
    {
        // Copied because endSend clears m_file.
        const QString path = m_file;
        endSend();
        if (!QFile::remove(path)) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                qCWarning(lcStatistics) << "cannot delete nor empty" << path;
            // Going on would meet the same file again, so the pass stops.
            m_running = false;
            return;
        }
        // A refused file leaves the count as it was. With a count of 2 and answers refused,
        // accepted, accepted, three files go and two count. The pass still comes to an end, since
        // each answered file has been deleted.
        if (ok)
            --m_count;
        // The next send leaves the invoker's own answer first.
        QTimer::singleShot(0, this, [this] {
            // The pass may have been reset while this call was waiting.
            if (m_running)
                next();
        });
    }

    // Also works when no send is under way, which reset relies on.
    void endSend()
    {
        m_guard.stop();
        for (const auto &c : std::as_const(m_subscriptions))
            disconnect(c);
        m_subscriptions.clear();
        m_file.clear();
    }

    // With the pointer cleared, the next start builds a new invoker with the request timeout set
    // at that time.
    void dropInvoker()
    {
        if (m_invoker)
            m_invoker->deleteLater();
        m_invoker = nullptr;
    }

    QPointer<JvtServiceInvoker> m_invoker;
    QList<QMetaObject::Connection> m_subscriptions;
    QString m_file;
    // Files still to be accepted in this pass; next ends the pass when it reaches zero.
    int m_count = 0;
    bool m_running = false;
    QTimer m_guard;
};

} // namespace

void StatisticsHelper::openCatalog(const StatisticsRecord &o)
{
    StatisticsRecord r = o;
    r.nombrePage.clear();
    r.ordenPage.reset();
    r.nombreItem.clear();
    record(OPENCATALOG, std::move(r));
}

void StatisticsHelper::openPage(const StatisticsRecord &o)
{
    StatisticsRecord r = o;
    r.nombreItem.clear();
    record(OPENPAGE, std::move(r));
}

// The id is enough, since fold finds the span by it; it must equal the idContent of the matching
// open.
void StatisticsHelper::closeCatalog(const StatisticsRecord &o) { record(CLOSECATALOG, {.idContent = o.idContent}); }

void StatisticsHelper::closePage(const StatisticsRecord &o) { record(CLOSEPAGE, {.idContent = o.idContent}); }

void StatisticsHelper::clickItem(const StatisticsRecord &o) { record(CLICKITEM, o); }

void StatisticsHelper::procesarEventos()
{
    // An empty queue still produces a file, one without rows, which a later pass deletes unsent.
    const QList<StatisticEvent> queue = std::exchange(eventos(), {});
    if (!writeBatch(fold(queue)))
        qCWarning(lcStatistics) << "batch of" << queue.size() << "events dropped";
}

void StatisticsHelper::openSendFiles(int count) { StatisticsSender::instance()->start(count); }

bool StatisticsHelper::isSending() { return StatisticsSender::instance()->running(); }

// Read at the start of each send, so a change takes effect with the next file, even within a
// running pass.
void StatisticsHelper::setSendGuardInterval(int ms) { StatisticsSender::guardInterval = ms; }

int StatisticsHelper::sendGuardInterval() { return StatisticsSender::guardInterval; }

void StatisticsHelper::setRequestTimeout(int ms) { StatisticsSender::requestTimeout = ms; }

int StatisticsHelper::requestTimeout() { return StatisticsSender::requestTimeout; }

QString StatisticsHelper::statisticsFolder()
{
    return QDir(platform::Folders::instance().applicationStorage()).filePath(QStringLiteral("StatisticsFiles"));
}

void StatisticsHelper::setClock(std::function<QDateTime()> clock) { clockSlot() = std::move(clock); }

void StatisticsHelper::resetForTests()
{
    eventos().clear();
    StatisticsSender::instance()->reset();
    clockSlot() = {};
    StatisticsSender::guardInterval = StatisticsSender::defaultGuardInterval;
    StatisticsSender::requestTimeout = StatisticsSender::defaultRequestTimeout;
}

std::optional<QList<XmlElement>> StatisticsHelper::readRows(const QByteArray &bytes)
{
    // Stateless makes a character cut off at the end of the bytes an error instead of a remainder
    // waiting for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion happens when the result becomes a QString, so hasError has a meaning only
    // after this line.
    const QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return std::nullopt;
    // An empty list and not a failure: answered empties a file it cannot delete, and next must
    // then delete that file instead of setting it aside.
    if (text.trimmed().isEmpty())
        return QList<XmlElement>();
    const std::optional<XmlElement> root = XmlElement::parse(text);
    if (!root)
        return std::nullopt;
    // The root's name is not checked; a root without "row" elements gives an empty list.
    return root->children(QStringLiteral("row"));
}
