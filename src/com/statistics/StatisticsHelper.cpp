#include "com/statistics/StatisticsHelper.h"

#include "platform/Folders.h"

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

struct StatisticEvent {
    QString type;
    QDateTime date;
    QVariantMap fields;
};

struct StatisticRecord {
    QString type;
    QDateTime date;
    std::optional<QDateTime> initDate;
    QString idContent, idPlaylist, pathContent, nombreCatalog, nombrePage, ordenPage, nombreItem,
        nombreStation;
    // Whole milliseconds, summed exactly; fractional seconds would lose a
    // millisecond now and then when multiplied back.
    qint64 displayMs = 0;
    int clicks = 0;
};

const QString OPENCATALOG = QStringLiteral("OPENCATALOG");
const QString OPENPAGE = QStringLiteral("OPENPAGE");
const QString CLOSECATALOG = QStringLiteral("CLOSECATALOG");
const QString CLOSEPAGE = QStringLiteral("CLOSEPAGE");
const QString CLICKITEM = QStringLiteral("CLICKITEM");
const QString CATALOGTIME = QStringLiteral("CATALOGTIME");
const QString PAGETIME = QStringLiteral("PAGETIME");
const QString ITEMCLICK = QStringLiteral("ITEMCLICK");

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

void record(const QString &type, const QVariantMap &o, std::initializer_list<const char *> keys)
{
    StatisticEvent e{type, now(), {}};
    for (const char *key : keys) {
        const QString k = QString::fromLatin1(key);
        e.fields.insert(k, o.value(k));
    }
    eventos().append(e);
}

QString field(const StatisticEvent &e, const char *key)
{
    return e.fields.value(QString::fromLatin1(key)).toString();
}

StatisticRecord newRecord(const QString &type, const StatisticEvent &e)
{
    StatisticRecord r;
    r.type = type;
    r.date = e.date;
    r.idContent = field(e, "idContent");
    r.idPlaylist = field(e, "idPlaylist");
    r.pathContent = field(e, "pathContent");
    r.nombreCatalog = field(e, "nombreCatalog");
    r.nombrePage = field(e, "nombrePage");
    r.ordenPage = field(e, "ordenPage");
    r.nombreItem = field(e, "nombreItem");
    r.nombreStation = field(e, "nombreStation");
    return r;
}

// One record per content id, kept in the order they were created.
QList<StatisticRecord> fold(const QList<StatisticEvent> &queue)
{
    QList<StatisticRecord> records;
    QHash<QString, qsizetype> byId;
    for (const StatisticEvent &e : queue) {
        const QString id = field(e, "idContent");
        StatisticRecord *existing = byId.contains(id) ? &records[byId.value(id)] : nullptr;
        if (e.type == OPENCATALOG || e.type == OPENPAGE) {
            if (existing) {
                existing->initDate = e.date;
                continue;
            }
            StatisticRecord r = newRecord(e.type == OPENCATALOG ? CATALOGTIME : PAGETIME, e);
            r.initDate = e.date;
            byId.insert(id, records.size());
            records.append(r);
        } else if (e.type == CLOSECATALOG || e.type == CLOSEPAGE) {
            if (existing && existing->initDate) {
                existing->displayMs += existing->initDate->msecsTo(e.date);
                existing->initDate.reset();
            }
        } else if (e.type == CLICKITEM) {
            if (existing) {
                ++existing->clicks;
                continue;
            }
            StatisticRecord r = newRecord(ITEMCLICK, e);
            r.clicks = 1;
            byId.insert(id, records.size());
            records.append(r);
        }
    }
    return records;
}

void writeRow(QXmlStreamWriter &w, const StatisticRecord &r)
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
bool writeBatch(const QList<StatisticRecord> &records)
{
    const QString folderPath = StatisticsHelper::statisticsFolder();
    QDir folder(folderPath);
    if (!folder.mkpath(QStringLiteral("."))) {
        qCWarning(lcStatistics) << "cannot create" << folderPath;
        return false;
    }
    QTemporaryFile tmp(folder.filePath(QStringLiteral(".batch-XXXXXX.tmp")));
    if (!tmp.open()) {
        qCWarning(lcStatistics) << "cannot create a batch file in" << folderPath;
        return false;
    }
    QXmlStreamWriter w(&tmp);
    w.writeStartElement(QStringLiteral("statisticsRows"));
    for (const StatisticRecord &r : records)
        writeRow(w, r);
    w.writeEndElement();
    if (w.hasError() || !tmp.flush()) {
        qCWarning(lcStatistics) << "cannot write the batch file";
        return false;
    }
    tmp.setAutoRemove(false);
    const QString tmpPath = tmp.fileName();
    tmp.close();
    qint64 stamp = now().toMSecsSinceEpoch();
    for (int attempt = 0; attempt < 1000; ++attempt, ++stamp) {
        const QString name = folder.filePath(QString::number(stamp) + QStringLiteral(".xml"));
        if (QFile::rename(tmpPath, name)) {
            qCDebug(lcStatistics) << "batch of" << records.size() << "records written to" << name;
            return true;
        }
        if (!QFileInfo::exists(name))
            break;
    }
    qCWarning(lcStatistics) << "cannot name the batch file in" << folderPath;
    QFile::remove(tmpPath);
    return false;
}

} // namespace

void StatisticsHelper::openCatalog(const QVariantMap &o)
{
    record(OPENCATALOG, o, {"idContent", "idPlaylist", "pathContent", "nombreCatalog", "nombreStation"});
}

void StatisticsHelper::openPage(const QVariantMap &o)
{
    record(OPENPAGE, o,
           {"idContent", "idPlaylist", "pathContent", "nombreCatalog", "nombrePage", "ordenPage", "nombreStation"});
}

void StatisticsHelper::closeCatalog(const QVariantMap &o) { record(CLOSECATALOG, o, {"idContent"}); }

void StatisticsHelper::closePage(const QVariantMap &o) { record(CLOSEPAGE, o, {"idContent"}); }

void StatisticsHelper::clickItem(const QVariantMap &o)
{
    record(CLICKITEM, o,
           {"idContent", "idPlaylist", "pathContent", "nombreCatalog", "nombrePage", "ordenPage", "nombreItem",
            "nombreStation"});
}

void StatisticsHelper::procesarEventos()
{
    const QList<StatisticEvent> queue = std::exchange(eventos(), {});
    if (!writeBatch(fold(queue)))
        qCWarning(lcStatistics) << "batch of" << queue.size() << "events dropped";
}

QString StatisticsHelper::statisticsFolder()
{
    return QDir(platform::Folders::instance().applicationStorage()).filePath(QStringLiteral("StatisticsFiles"));
}

void StatisticsHelper::setClock(std::function<QDateTime()> clock) { clockSlot() = std::move(clock); }

void StatisticsHelper::resetForTests() { eventos().clear(); }
