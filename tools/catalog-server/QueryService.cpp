/*
 * Answers one AMF remoting request. The packet is decoded, its envelope inflated, and the XML
 * document carried in the xmlParam attribute read as a list of queries. These are answered from
 * the fixture into one XML document, which goes back compressed in an acknowledge message; a
 * request that fails on the way gets an error message instead. The session table links requests: a
 * catalog query claims the account for its device and a logout frees it, so the order of queries
 * matters. ReplyFaults spoils the reply at chosen steps.
 */
#include "QueryService.h"

#include <algorithm>

#include "com/service/amf/AmfPacket.h"
#include "com/service/amf/ZlibStream.h"

#include <QDateTime>
#include <QFile>
#include <QLoggingCategory>
#include <QUuid>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

Q_LOGGING_CATEGORY(lcQueries, "catalogserver.QueryService", QtInfoMsg)

namespace {
// Limit for an unpacked envelope, shared by queryNames and handle so that both accept the same
// sizes.
constexpr qsizetype kMaxEnvelope = 16 * 1024 * 1024;
const QString kOperation = QStringLiteral("executeGroupSrvWebServiceBinary");
const QString kCatalogQuery = QStringLiteral("getCampaignAndResources20121106_CATALOG_BY_PARAM");
const QString kLogout = QStringLiteral("logoutStation");
const QString kStatistics = QStringLiteral("insertQZMStatisticLOG");
const QString kSignature = QStringLiteral("getStationDownloadSign");
const QByteArray kReplyPrefix = "executeSrvDataMultiple result\n";
// sizeof counts the closing NUL, hence the minus one: 22 characters, a space, "result" and the
// newline make 30. The literal is repeated from the line above, so change both together.
static_assert(sizeof("executeSrvDataMultiple result\n") - 1 == QueryService::kReplyPrefixLength);

struct Call {
    QString response;  // "/N" of the request message
    QString messageId; // of the RemotingMessage
    QByteArray envelope;
    qint64 declaredLength = -1;
    QString error; // why the call cannot be answered
};

// An empty list means that decoding failed or that the packet held no message. A message of the
// wrong shape still gives a Call with its own error, so that the fault reply can be addressed to
// it.
QList<Call> readCalls(const QByteArray &request, QString *error)
{
    amf::Packet packet;
    if (!amf::decodePacket(request, &packet, error))
        return {};
    QList<Call> calls;
    for (const auto &m : std::as_const(packet.messages)) {
        Call call;
        call.response = m.response;
        const QVariantList body = m.body.toList();
        const amf::TypedObject message = body.value(0).value<amf::TypedObject>();
        call.messageId = message.value(QStringLiteral("messageId")).toString();
        const QVariantList args = message.value(QStringLiteral("body")).toList();
        // The first mismatch decides the error text. The size test has to come before args[0],
        // which must not be read from an empty list.
        if (message.className != amf::kRemotingMessage)
            call.error = QStringLiteral("not a RemotingMessage");
        else if (message.value(QStringLiteral("destination")).toString() != u"JvtDispatcher")
            call.error = QStringLiteral("unknown destination");
        else if (message.value(QStringLiteral("operation")).toString() != kOperation)
            call.error = QStringLiteral("unknown operation");
        else if (args.size() != 2 || args[0].metaType().id() != QMetaType::QByteArray)
            call.error = QStringLiteral("expected the compressed envelope and its length");
        // Filled in even when an error is set: value() gives an empty default for a missing
        // argument, so any argument count is fine here.
        call.envelope = args.value(0).toByteArray();
        call.declaredLength = args.value(1).toLongLong();
        calls.append(call);
    }
    return calls;
}

// The query srv elements of an envelope, or an error text.
QList<QueryService::Query> readQueries(const QByteArray &text, QString *error)
{
    // The expected shape is srv/prms with a whole XML document as the text of xmlParam. The reader
    // undoes the attribute's escaping, so the value can be parsed by itself below. If prms occurs
    // twice, the last one counts.
    QXmlStreamReader envelope(text);
    QString xmlParam;
    if (envelope.readNextStartElement() && envelope.name() == u"srv") {
        while (envelope.readNextStartElement()) {
            if (envelope.name() == u"prms")
                xmlParam = envelope.attributes().value(QStringLiteral("xmlParam")).toString();
            // Goes to the child's end tag. Without it the next readNextStartElement would stop at
            // that tag, return false and end the loop early.
            envelope.skipCurrentElement();
        }
    }
    if (envelope.hasError() || xmlParam.isEmpty()) {
        *error = QStringLiteral("envelope without srv/prms/@xmlParam");
        return {};
    }
    // A well-formed document with another root than srvs is no error: it gives an empty list,
    // which answerQueries treats like a statistics upload without rows.
    QXmlStreamReader doc(xmlParam);
    QList<QueryService::Query> queries;
    if (doc.readNextStartElement() && doc.name() == u"srvs") {
        while (doc.readNextStartElement()) {
            if (doc.name() == u"srv") {
                QueryService::Query q;
                for (const auto &a : doc.attributes())
                    q.append({a.qualifiedName().toString(), a.value().toString()});
                queries.append(q);
            }
            doc.skipCurrentElement();
        }
    }
    // Malformed text shows up only when the reader gets to it, so this check follows the loop.
    // Queries gathered until then are dropped, and a broken document is not answered in part.
    if (doc.hasError()) {
        *error = QStringLiteral("query document: ") + doc.errorString();
        return {};
    }
    return queries;
}

void writeRow(QXmlStreamWriter &xml, const FixtureRow &row)
{
    xml.writeStartElement(QStringLiteral("row"));
    for (const auto &a : row)
        xml.writeAttribute(a.first, a.second);
    xml.writeEndElement();
}

// Leaves srv and data open for the caller's rows, so each call needs a matching endAnswer. The two
// flags are separate results: a signature query for an unknown account is "ok" on srv and "error"
// on data.
void startAnswer(QXmlStreamWriter &xml, const QString &idQuery, bool ok, bool dataOk)
{
    xml.writeStartElement(QStringLiteral("srv"));
    xml.writeAttribute(QStringLiteral("id"), QStringLiteral("executeSrvDataMultiple"));
    xml.writeAttribute(QStringLiteral("idQuery"), idQuery);
    xml.writeAttribute(QStringLiteral("result"), ok ? QStringLiteral("ok") : QStringLiteral("error"));
    xml.writeStartElement(QStringLiteral("data"));
    xml.writeAttribute(QStringLiteral("result"), dataOk ? QStringLiteral("ok") : QStringLiteral("error"));
}

// A null signature leaves OUT_ACTUALIZADO out, while an empty but non-null one writes the
// attribute with no text. Callers pass QString() to omit it.
void writePrm(QXmlStreamWriter &xml, const QString &severity, const QString &code, const QString &accessMode,
              const QString &signature)
{
    xml.writeStartElement(QStringLiteral("prmsQuery"));
    xml.writeStartElement(QStringLiteral("prm"));
    xml.writeAttribute(QStringLiteral("resultSeverity"), severity);
    xml.writeAttribute(QStringLiteral("resultCode"), code);
    xml.writeAttribute(QStringLiteral("ACCESS_MODE"), accessMode);
    if (!signature.isNull())
        xml.writeAttribute(QStringLiteral("OUT_ACTUALIZADO"), signature);
    xml.writeEndElement();
    xml.writeEndElement();
}

void endAnswer(QXmlStreamWriter &xml)
{
    xml.writeEndElement(); // data
    xml.writeEndElement(); // srv
}

// An empty faultCode selects the acknowledge, and body is used only there. With a response of "/1"
// the reply goes to "/1/onResult", or to "/1/onStatus" for a fault. In both cases correlationId
// repeats the request's messageId.
QByteArray replyPacket(const Call &call, const QVariant &body, const QString &faultCode, const QString &faultText)
{
    amf::TypedObject message;
    const QString dsId = QStringLiteral("QZM-LOCAL-SERVER");
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    amf::Packet packet;
    if (faultCode.isEmpty()) {
        message.className = amf::kCompactAcknowledge;
        message.members = {{QStringLiteral("body"), body},
                           {QStringLiteral("clientId"), dsId},
                           {QStringLiteral("headers"), QVariantMap{{QStringLiteral("DSId"), dsId}}},
                           {QStringLiteral("messageId"), id},
                           {QStringLiteral("timestamp"), double(QDateTime::currentMSecsSinceEpoch())},
                           {QStringLiteral("correlationId"), call.messageId}};
        packet.messages.append(
            {call.response + QStringLiteral("/onResult"), QStringLiteral("null"), QVariant::fromValue(message)});
    } else {
        message.className = amf::kErrorMessage;
        message.members = {{QStringLiteral("body"), QVariant()},
                           {QStringLiteral("clientId"), dsId},
                           {QStringLiteral("correlationId"), call.messageId},
                           {QStringLiteral("destination"), QStringLiteral("JvtDispatcher")},
                           {QStringLiteral("headers"), QVariantMap{{QStringLiteral("DSId"), dsId}}},
                           {QStringLiteral("messageId"), id},
                           {QStringLiteral("timestamp"), double(QDateTime::currentMSecsSinceEpoch())},
                           {QStringLiteral("timeToLive"), 0},
                           {QStringLiteral("extendedData"), QVariant()},
                           {QStringLiteral("faultCode"), faultCode},
                           {QStringLiteral("faultDetail"), QString()},
                           {QStringLiteral("faultString"), faultText},
                           {QStringLiteral("rootCause"), QVariant()}};
        packet.messages.append(
            {call.response + QStringLiteral("/onStatus"), QStringLiteral("null"), QVariant::fromValue(message)});
    }
    return amf::encodePacket(packet);
}
} // namespace

// The fixture is kept by pointer and not owned, so it must outlive this object.
QueryService::QueryService(const Fixture *fixture, const QString &statsOut) : m_fixture(fixture), m_statsOut(statsOut)
{
    fixtureChanged();
}

// Drops the claims made by earlier queries; accounts without a session in the fixture start free.
// Call it after the fixture's content changes, or the table keeps the old holders.
void QueryService::fixtureChanged()
{
    m_sessions.clear();
    for (const auto &account : m_fixture->accounts()) {
        if (!account.session.isEmpty())
            m_sessions.insert(account.name, account.session);
    }
}

// Decodes like handle but answers nothing and touches no session. It covers every message of the
// packet and checks neither call.error nor the declared length, so it can name queries of a
// request that handle refuses. What cannot be read is skipped.
QStringList QueryService::queryNames(const QByteArray &amfRequest)
{
    QString error;
    QStringList names;
    for (const Call &call : readCalls(amfRequest, &error)) {
        const auto text = ZlibStream::inflate(call.envelope, kMaxEnvelope);
        if (!text)
            continue;
        for (const Query &q : readQueries(*text, &error))
            names.append(rowValue(q, QStringLiteral("idQuery")));
    }
    return names;
}

QByteArray QueryService::handle(const QByteArray &amfRequest, const ReplyFaults &faults)
{
    QString error;
    const QList<Call> calls = readCalls(amfRequest, &error);
    if (calls.isEmpty()) {
        qCWarning(lcQueries) << "unreadable request:" << error;
        // No response address is known at this point, so the fault goes to "/1/onStatus".
        return replyPacket(Call{QStringLiteral("/1"), {}, {}, -1, {}}, {}, QStringLiteral("Server.Processing"),
                           QStringLiteral("unreadable request: ") + error);
    }
    // One answer per packet: the client sends one message per request.
    const Call &call = calls.first();
    if (!call.error.isEmpty())
        return replyPacket(call, {}, QStringLiteral("Server.ResourceUnavailable"), call.error);
    const auto text = ZlibStream::inflate(call.envelope, kMaxEnvelope);
    if (!text)
        return replyPacket(call, {}, QStringLiteral("Server.Processing"), QStringLiteral("envelope is not zlib"));
    // The announced length counts inflated bytes, so it can be compared only now. An envelope of
    // 500 bytes announced as 480 is refused.
    if (text->size() != call.declaredLength)
        return replyPacket(
            call, {}, QStringLiteral("Server.Processing"),
            QStringLiteral("envelope is %1 bytes, %2 announced").arg(text->size()).arg(call.declaredLength));
    const QList<Query> queries = readQueries(*text, &error);
    if (!error.isEmpty())
        return replyPacket(call, {}, QStringLiteral("Server.Processing"), error);
    // Runs before badZlib is looked at: with that fault the queries still claim or free sessions
    // and append statistics, although the client gets no readable answer.
    const QByteArray answer = answerQueries(queries, faults);
    const QByteArray bytes = faults.badZlib ? QByteArray("this is not a zlib stream") : ZlibStream::compress(answer);
    Call answered = call;
    // replyPacket copies messageId into correlationId, so a new id here makes the acknowledge
    // point to another message while the response address stays right.
    if (faults.stray)
        answered.messageId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return replyPacket(answered, bytes, {}, {});
}

QByteArray QueryService::answerQueries(const QList<Query> &queries, const ReplyFaults &faults)
{
    // Returns before any query is worked, so sessions and the statistics file stay as they were.
    if (faults.notXml)
        return kReplyPrefix + "<srvs><result><srv result=\"ok\"></result> this is not XML &&";
    QByteArray doc;
    QXmlStreamWriter xml(&doc);
    xml.writeStartElement(QStringLiteral("srvs"));
    if (!faults.noResult)
        xml.writeStartElement(QStringLiteral("result"));
    const QString first = queries.isEmpty() ? QString() : rowValue(queries.first(), QStringLiteral("idQuery"));
    // One refused srv stands for the whole list and carries the first query's name.
    if (faults.refuse) {
        startAnswer(xml, first, false, false);
        endAnswer(xml);
    } else if (queries.isEmpty() || first == kStatistics) {
        // The first query decides for the whole list, which then becomes the rows of one answer. A
        // statistics query further down a list that starts with another kind ends in the error
        // branch below.
        writeStatisticsAnswer(xml, queries);
    } else {
        // Queries are worked in order, so a logout after a catalog query in the same envelope
        // already sees the session claimed by it.
        for (const Query &q : queries) {
            const QString id = rowValue(q, QStringLiteral("idQuery"));
            qCDebug(lcQueries) << "query" << id << rowValue(q, QStringLiteral("NOMBRE"));
            if (id == kCatalogQuery)
                writeCatalogAnswer(xml, q, faults);
            else if (id == kLogout)
                writeLogoutAnswer(xml, q);
            else if (id == kSignature)
                writeSignatureAnswer(xml, q);
            else {
                startAnswer(xml, id, false, false);
                endAnswer(xml);
            }
        }
    }
    // Closes whatever is still open, with or without the result element, so neither needs its own
    // end call.
    xml.writeEndDocument();
    return kReplyPrefix + doc;
}

// An unknown account and a wrong password give the same refusal. If "A" holds the account, a query
// from "B" gets NOK_SESSION, while "A" passes, as does any device when there is no holder. Nothing
// is claimed here; that is up to the callers.
QString QueryService::judge(const Query &query) const
{
    const FixtureAccount *account = m_fixture->account(rowValue(query, QStringLiteral("NOMBRE")));
    if (!account || account->password != rowValue(query, QStringLiteral("PASS")))
        return QStringLiteral("NOK_LOGIN");
    const QString holder = m_sessions.value(account->name);
    if (!holder.isEmpty() && holder != rowValue(query, QStringLiteral("SESSION_ID")))
        return QStringLiteral("NOK_SESSION");
    return {};
}

void QueryService::writeCatalogAnswer(QXmlStreamWriter &xml, const Query &query, const ReplyFaults &faults)
{
    // A server that writes every attribute on every row.
    const auto writeRow = [&faults](QXmlStreamWriter &xml, FixtureRow row) {
        // The row comes by value so that missing attributes can be appended, with empty text,
        // without changing the fixture. The lambda hides the free function of the same name, hence
        // the :: in the call below.
        if (faults.completeRows) {
            for (const char *name : {"TIPOCONTENIDO", "TIPODESCARGA", "APP"}) {
                const bool has = std::any_of(row.cbegin(), row.cend(),
                                             [name](const auto &a) { return a.first == QLatin1String(name); });
                if (!has)
                    row.append({QLatin1String(name), QString()});
            }
        }
        ::writeRow(xml, row);
    };
    const QString name = rowValue(query, QStringLiteral("NOMBRE"));
    const QString accessMode = rowValue(query, QStringLiteral("ACCESS_MODE"));
    // Must come before the insert below, which makes this device the holder and would hide a
    // conflict with another one.
    const QString refusal = judge(query);
    const FixtureAccount *account = m_fixture->account(name);
    if (refusal.isEmpty())
        m_sessions.insert(name, rowValue(query, QStringLiteral("SESSION_ID")));

    startAnswer(xml, kCatalogQuery, true, true);
    writePrm(xml, QStringLiteral("O"), QStringLiteral("0"), accessMode, QString());
    const bool known = refusal.isEmpty() && account;
    // This control row is written even on a refusal. The srv and data results stay "ok" then, and
    // the client finds the reason in TEXTO6.
    writeRow(xml, FixtureRow{{"IDUNIVOCO", "TERMINALCONTROL"},
                             {"APP", "CONTROLES"},
                             {"NOMBRE", name},
                             {"TEXTO6", refusal.isEmpty() ? QStringLiteral("OK") : refusal},
                             {"ACTUALIZADO", known ? account->signature : QString()},
                             {"SEND_STATISTICS", known ? account->sendStatistics : QString()},
                             {"NOT_SHARE", known ? account->notShare : QString()},
                             {"FILENAME", ""},
                             {"PATHCONTENT", ""}});
    if (known) {
        const QString catalogId = rowValue(query, QStringLiteral("CATALOG_ID"));
        const QString filter = faults.ignoreFilter ? QString() : rowValue(query, QStringLiteral("CONTENT_FILTER"));
        const QString signature = rowValue(query, QStringLiteral("ACTUALIZADO"));
        // Applies only to the overview request, CATALOG_ID "-1": a client that sends the account's
        // current signature gets the control row alone. A request for one catalog ignores the
        // signature.
        const bool unchanged = catalogId == u"-1" && !signature.isEmpty() && signature == account->signature;
        for (const QString &id : account->catalogs) {
            if (unchanged)
                break;
            const FixtureCatalog catalog = m_fixture->catalog(id);
            // A catalog can be asked for by its own id or by the IDSCHEDULER of its first header
            // row; the isEmpty test guards first().
            const bool wanted = catalogId == u"-1" || catalogId == id
                                || (!catalog.header.isEmpty()
                                    && rowValue(catalog.header.first(), QStringLiteral("IDSCHEDULER")) == catalogId);
            if (!wanted)
                continue;
            // "-1" gives headers only, whatever the filter. For one catalog, HEADER or BODY gives
            // that part, no filter gives both, and another filter value gives no rows.
            const bool all = catalogId != u"-1" && filter.isEmpty();
            if (filter == u"HEADER" || catalogId == u"-1" || all) {
                for (const FixtureRow &row : catalog.header)
                    writeRow(xml, row);
            }
            if (catalogId != u"-1" && (filter == u"BODY" || all)) {
                for (const FixtureRow &row : catalog.body)
                    writeRow(xml, row);
            }
        }
    }
    endAnswer(xml);
}

// The outcome is in the prm codes, not in the result attributes: E/1 for a bad login, E/-1 when
// another device holds the account, O/0 on success. Logging out of an account nobody holds
// succeeds too.
void QueryService::writeLogoutAnswer(QXmlStreamWriter &xml, const Query &query)
{
    const QString refusal = judge(query);
    startAnswer(xml, kLogout, true, true);
    if (refusal == u"NOK_LOGIN") {
        writePrm(xml, QStringLiteral("E"), QStringLiteral("1"), QString(), QString());
    } else if (refusal == u"NOK_SESSION") {
        writePrm(xml, QStringLiteral("E"), QStringLiteral("-1"), QString(), QString());
    } else {
        m_sessions.remove(rowValue(query, QStringLiteral("NOMBRE")));
        writePrm(xml, QStringLiteral("O"), QStringLiteral("0"), QString(), QString());
    }
    endAnswer(xml);
}

// Without a statistics file or without rows nothing is written and the answer is still "ok".
void QueryService::writeStatisticsAnswer(QXmlStreamWriter &xml, const QList<Query> &rows)
{
    bool stored = true;
    if (!m_statsOut.isEmpty() && !rows.isEmpty()) {
        QString lines;
        for (const Query &q : rows) {
            FixtureRow row;
            for (const auto &a : q) {
                if (a.first != u"pathCfg" && a.first != u"idQuery")
                    row.append(a);
            }
            // A new writer for each row makes every line an element of its own, so the file can be
            // appended to without a common root.
            QXmlStreamWriter line(&lines);
            writeRow(line, row);
            lines += u'\n';
        }
        QFile out(m_statsOut);
        const QByteArray bytes = lines.toUtf8();
        // All rows go out in one write. A failed open skips it, and a short or failed write does
        // not match the size; both turn the answer's two results to "error".
        stored = out.open(QIODevice::WriteOnly | QIODevice::Append) && out.write(bytes) == bytes.size();
        if (!stored)
            qCWarning(lcQueries) << "cannot append statistics to" << m_statsOut;
    }
    qCDebug(lcQueries) << "statistics rows" << rows.size();
    startAnswer(xml, kStatistics, stored, stored);
    endAnswer(xml);
}

// Looks the account up by NOMBRE alone and leaves the sessions untouched. An unknown account
// passes a null signature, so OUT_ACTUALIZADO is left out.
void QueryService::writeSignatureAnswer(QXmlStreamWriter &xml, const Query &query)
{
    const FixtureAccount *account = m_fixture->account(rowValue(query, QStringLiteral("NOMBRE")));
    startAnswer(xml, kSignature, true, account != nullptr);
    writePrm(xml, QStringLiteral("O"), QStringLiteral("0"), QString(), account ? account->signature : QString());
    endAnswer(xml);
}
