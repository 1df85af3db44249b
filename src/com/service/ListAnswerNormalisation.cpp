/*
 * Judges a list answer and rewrites its rows into items. handle drives the work: judge may refuse
 * the answer as a whole, normalise turns each row into no, one or two items and takes the status
 * from the control row, and dispatch picks the event for that status. An accepted answer yields
 * two outcomes in order, SERVICIO_EXITOSO and then the event from dispatch; a refused one yields
 * just the refusal. The caller keeps the previous query and the digest of its rows between calls.
 */
#include "com/service/ListAnswerNormalisation.h"

#include "com/service/JvtAnswer.h"
#include "com/util/SafePath.h"

#include <QCryptographicHash>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
const QString kControlId = u"TERMINALCONTROL"_s;
const QString kThumbnail = u"THUMBNAIL"_s;
const QString kImgTmp = u"imgTmp/"_s;

bool isMissingName(const QString &v) { return v.isEmpty() || v == "undefined"_L1; }

// A name made from a server value is made only when the value and the name
// both pass the file-name rule.
bool derivable(const QString &source, const QString &derived)
{
    return SafePath::isSafeRelative(source) && SafePath::isSafeRelative(derived);
}

double readNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

// True for rows that normalise marks as descargado from the start. The content and download types
// are compared in upper case, so "Online" matches, while FILENAME and APP must match exactly.
bool downloadExempt(const XmlElement &row, const RowItem &item)
{
    const QString tipoContenido = row.attribute(u"TIPOCONTENIDO"_s).toUpper();
    return tipoContenido == "HTML"_L1 || tipoContenido == "VIDEO LIFE"_L1 || item.filename == "IMAGEN"_L1
           || row.attribute(u"TIPODESCARGA"_s).toUpper() == "ONLINE"_L1 || item.app == "CONTROLES"_L1
           || item.filename.isEmpty();
}

} // namespace

qint64 ListAnswerNormalisation::readInteger(const QString &text)
{
    // Cuts toward zero: "12.9" gives 12 and "-3.7" gives -3. Text that is not a number gives 0.
    const double v = std::trunc(readNumber(text));
    if (!std::isfinite(v))
        return 0;
    // As a double the largest qint64 rounds up to 2^63, which no longer fits, hence >= and not >.
    // Converting a value beyond the range would be undefined, so it reads as 0, as does the
    // smallest qint64 itself.
    if (v >= double(std::numeric_limits<qint64>::max()) || v <= double(std::numeric_limits<qint64>::min()))
        return 0;
    return qint64(v);
}

RowItem ListAnswerNormalisation::readItem(const XmlElement &row)
{
    RowItem item;
    item.pub_fechaini = row.attribute(u"PUB_FECHAINI"_s);
    item.pub_fechafin = row.attribute(u"PUB_FECHAFIN"_s);
    item.pub_horaini = readInteger(row.attribute(u"PUB_HORAINI"_s));
    item.pub_horafin = readInteger(row.attribute(u"PUB_HORAFIN"_s));
    item.pub_horaini1 = readInteger(row.attribute(u"PUB_HORAINI1"_s));
    item.pub_horafin1 = readInteger(row.attribute(u"PUB_HORAFIN1"_s));
    item.horaini = readInteger(row.attribute(u"HORAINI"_s));
    item.horafin = readInteger(row.attribute(u"HORAFIN"_s));
    item.pub_tiemporepeticion = readInteger(row.attribute(u"PUB_TIEMPOREPETICION"_s));
    item.pub_trcomercial = readInteger(row.attribute(u"PUB_TRCOMERCIAL"_s));
    item.idunivoco = row.attribute(u"IDUNIVOCO"_s);
    item.filename = row.attribute(u"FILENAME"_s);
    item.actualizado = row.attribute(u"ACTUALIZADO"_s);
    // This is the row's text at this moment; normalise has to serialise again when it changes a
    // copy of the row.
    item.row = row.toString();
    // ESVENTANA feeds two fields: this flag, which is also true for a spelling such as "-1.0", and
    // the raw text in tiempo_exposicion.
    item.esventana = readNumber(row.attribute(u"ESVENTANA"_s)) == -1.0;
    item.idscheduler = row.attribute(u"IDSCHEDULER"_s);
    item.nombre = row.attribute(u"NOMBRE"_s);
    item.app = row.attribute(u"APP"_s);
    item.tiempo_exposicion = row.attribute(u"ESVENTANA"_s);
    item.catalogid = row.attribute(u"CATALOG_ID"_s);
    item.pathcontentsnapshot = row.attribute(u"PATHCONTENT_SNAPSHOT"_s);
    item.firmacatalogo = row.attribute(u"ACTUALIZADO_CATALOG"_s);
    item.sendStatistics = row.attribute(u"SEND_STATISTICS"_s);
    item.notShare = row.attribute(u"NOT_SHARE"_s);
    return item;
}

std::optional<ServicioEvent> ListAnswerNormalisation::judge(const XmlElement &answer)
{
    // A missing resultSeverity is accepted, because prmEquals is then false.
    if (JvtAnswer::resultOk(answer) && JvtAnswer::dataOk(answer)
        && !JvtAnswer::prmEquals(answer, u"resultSeverity"_s, u"E"_s)
        && !JvtAnswer::prmEquals(answer, u"resultSeverity"_s, u"W"_s))
        return std::nullopt;
    // Severity "W" with ACCESS_MODE "STARTMODE_LOGIN" thus ends as NOK_LOGIN, and without it as a
    // plain service failure.
    if (JvtAnswer::prmEquals(answer, u"ACCESS_MODE"_s, u"STARTMODE_LOGIN"_s))
        return ServicioEvent(ServicioEvent::LOGIN_FAILED, u"NOK_LOGIN"_s);
    return ServicioEvent(ServicioEvent::SERVICIO_FALLIDO);
}

ListAnswerNormalisation::Rows ListAnswerNormalisation::normalise(QList<XmlElement> &rows)
{
    Rows out;
    for (XmlElement &row : rows) {
        RowItem item = readItem(row);
        for (const QString &name : {u"TIPOCONTENIDO"_s, u"TIPODESCARGA"_s, u"APP"_s})
            if (!row.hasAttribute(name))
                row.setAttribute(name, QString());
        item.descargado = downloadExempt(row, item);

        // The control row carries the status and flags of the whole answer. If there are several,
        // the last one counts; if there is none, the status stays empty and dispatch reports a
        // failure. The row stays in items, with a fixed wide period in place of its own dates.
        if (item.idunivoco == kControlId) {
            out.status = row.attribute(u"TEXTO6"_s);
            out.firmaServicio = row.attribute(u"ACTUALIZADO"_s);
            out.sendStatistics = row.attribute(u"SEND_STATISTICS"_s);
            out.notShare = row.attribute(u"NOT_SHARE"_s);
            item.esventana = false;
            item.pub_fechaini = u"2009-01-01"_s;
            item.pub_fechafin = u"2100-01-01"_s;
            item.horaini = 0;
            item.horafin = 86399000;
            item.pub_horaini = 0;
            item.pub_horafin = 86399000;
            item.pub_tiemporepeticion = 86300;
            out.items.append(item);
            continue;
        }

        const QString texto5 = row.attribute(u"TEXTO5"_s);
        // Thumbnail rows that come with the answer are dropped; the thumbnails in items are the
        // ones built below.
        if (texto5 == kThumbnail)
            continue;

        const QString esventana = row.attribute(u"ESVENTANA"_s);
        // Gives two items: FILENAME "a.jpg" with IDCONTENT "7" yields a thumbnail "160_a.jpg" with
        // the path "imgTmp/160_a.jpg" and "7" as its tiempo_exposicion, then the row itself. The
        // copy gets the same values so that thumb.row agrees with the fields.
        if (esventana == "0"_L1 && texto5 != "PDFDOCUMENT"_L1) {
            RowItem thumb = item;
            const QString idContent = row.attribute(u"IDCONTENT"_s);
            const bool noFile = isMissingName(item.filename) || !derivable(item.filename, u"160_"_s + item.filename);
            const QString name = noFile ? QString() : u"160_"_s + item.filename;
            thumb.filename = name;
            thumb.nombre = kThumbnail;
            thumb.tiempo_exposicion = idContent;
            XmlElement copy = row;
            copy.setAttribute(u"TEXTO5"_s, kThumbnail);
            copy.setAttribute(u"ESVENTANA"_s, idContent);
            copy.setAttribute(u"FILENAME"_s, name);
            copy.setAttribute(u"PATHCONTENT"_s, noFile ? QString() : kImgTmp + name);
            thumb.row = copy.toString();
            // Without a usable name there is nothing to fetch for the thumbnail or for its row, so
            // both count as downloaded.
            if (noFile) {
                thumb.descargado = true;
                item.descargado = true;
            }
            out.items.append(thumb);
        } else if (esventana == "-1"_L1) {
            const QString snapshot = row.attribute(u"PATHCONTENT_SNAPSHOT"_s);
            // Takes the second part of the path: "snap/a.jpg" gives "a.jpg", and the cover is then
            // "200_a.jpg" when TEXTO8 is "H" and "113_a.jpg" otherwise. A snapshot without a slash
            // gives an empty base, and "x/y/a.jpg" gives "y".
            const QString base = snapshot.section(QLatin1Char('/'), 1, 1);
            XmlElement copy = row;
            const QString cover = (row.attribute(u"TEXTO8"_s) == "H"_L1 ? u"200_"_s : u"113_"_s) + base;
            if (isMissingName(snapshot) || base.isEmpty() || !derivable(base, cover)) {
                // No picture, a path without a file part, or a name that may
                // not be used: nothing to fetch.
                item.filename.clear();
                item.pathcontentsnapshot.clear();
                item.descargado = true;
                copy.setAttribute(u"FILENAME"_s, QString());
                copy.setAttribute(u"PATHCONTENT"_s, QString());
            } else {
                item.filename = cover;
                item.pathcontentsnapshot = kImgTmp + cover;
                copy.setAttribute(u"FILENAME"_s, cover);
                copy.setAttribute(u"PATHCONTENT"_s, kImgTmp + cover);
            }
            item.row = copy.toString();
        }
        out.items.append(item);
    }
    return out;
}

ListAnswerNormalisation::Outcome ListAnswerNormalisation::dispatch(const Rows &rows)
{
    if (rows.status == "OK"_L1) {
        // The control row is itself an item, so content needs more than one. A control row alone,
        // or a list that handle has cleared, becomes NO_NEW_DATA_EVENT.
        if (rows.items.size() > 1)
            return ServicioXMLEvent(ServicioXMLEvent::SERVICIO_XML_EVENT, rows.items, rows.firmaServicio,
                                    rows.sendStatistics, rows.notShare);
        return ServicioXMLEvent(ServicioXMLEvent::NO_NEW_DATA_EVENT, {}, rows.firmaServicio, rows.sendStatistics,
                                rows.notShare);
    }
    if (rows.status == "NOK_LOGIN"_L1 || rows.status == "NOK_SESSION"_L1)
        return ServicioEvent(ServicioEvent::LOGIN_FAILED, rows.status);
    return ServicioEvent(ServicioEvent::SERVICIO_FALLIDO);
}

QByteArray ListAnswerNormalisation::rowsDigest(const QList<XmlElement> &rows)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const auto &r : rows) {
        hash.addData(r.toString().toUtf8());
        // The separator makes row boundaries count, so the same text split differently over the
        // rows gives another digest.
        hash.addData("\n");
    }
    return hash.result();
}

QList<ListAnswerNormalisation::Outcome> ListAnswerNormalisation::handle(const XmlElement &answer,
                                                                        const QStringList &query,
                                                                        std::optional<PreviousAnswer> &previous)
{
    // A refused answer returns before previous is touched, so the last accepted one stays the
    // basis for comparison.
    if (auto refusal = judge(answer))
        return {*refusal};

    QList<Outcome> out{ServicioEvent(ServicioEvent::SERVICIO_EXITOSO)};
    QList<XmlElement> rows = answer.firstChild(u"data"_s).children(u"row"_s);
    if (previous && previous->query == query && previous->rowsDigest == rowsDigest(rows)) {
        // Nothing changed since the previous answer: the same status, no items.
        Rows unchanged = normalise(rows);
        unchanged.items.clear();
        out.append(dispatch(unchanged));
        return out;
    }
    Rows normalised = normalise(rows);
    previous = PreviousAnswer{query, rowsDigest(rows)};
    out.append(dispatch(normalised));
    return out;
}
