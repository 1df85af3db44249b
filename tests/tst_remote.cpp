/*
 * Follows the exchange with the server in both directions without opening a connection. On the way
 * out, query documents are built from the current account, packed as escaped text into an envelope
 * and compressed; on the way back, replies are inflated, cut and parsed, then judged or turned
 * into outcomes and row items. The query builders read the account from the configuration, so an
 * AccountFixture has to exist before they are called. List handling compares each answer with the
 * previous one, which the caller holds and passes in. Helpers flatten outcomes into short strings,
 * so that whole event sequences can be compared at once.
 */
#include "com/config/Configuracion.h"
#include "com/service/JvtAnswer.h"
#include "com/service/JvtContext.h"
#include "com/service/JvtServiceInvoker.h"
#include "com/service/JvtSrv.h"
#include "com/service/ListAnswerNormalisation.h"
#include "com/service/amf/ZlibStream.h"
#include "com/util/XmlElement.h"
#include "support/AccountFixture.h"

#include <QXmlStreamReader>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
// The arguments of a list query: signature, catalog, content filter.
const QStringList kListQuery{QString(), QStringLiteral("-1"), QString()};

// Text that does not parse yields an empty element and a warning with the reason, so the test goes
// on and fails at its own comparison. A mistake in a fixture therefore shows first in the log.
XmlElement parsed(const QString &text)
{
    QString why;
    const auto e = XmlElement::parse(text, &why);
    if (!e)
        qWarning() << "fixture does not parse:" << why;
    return e.value_or(XmlElement());
}

// An answer element: result, data result, one prm with the given attributes, then the rows.
XmlElement answer(const QString &rows, const QString &prm = u"resultSeverity=\"O\""_s, const QString &result = u"ok"_s,
                  const QString &dataResult = u"ok"_s)
{
    // The single arg() call with several strings fills the places in one pass, so a percent sign
    // inside the rows is not taken for another place. An empty prm text still leaves a prm
    // element, only without attributes.
    return parsed(u"<qry result=\"%1\"><data result=\"%2\"><prmsQuery><prm %3/></prmsQuery>%4</data></qry>"_s.arg(
        result, dataResult, prm, rows));
}

// Builds the row that decides the fate of a list answer; the status goes into TEXTO6. The fixed
// values come back in describe() as "SIG9|1|0". TIPOCONTENIDO and TIPODESCARGA are left out on
// purpose, so a test that needs them passes them in extra.
QString controlRow(const QString &status, const QString &extra = QString())
{
    return u"<row IDUNIVOCO=\"TERMINALCONTROL\" TEXTO6=\"%1\" ACTUALIZADO=\"SIG9\" SEND_STATISTICS=\"1\" "
           "NOT_SHARE=\"0\" APP=\"CONTROLES\" %2/>"_s.arg(status, extra);
}

// Type and payload of each outcome, for comparing sequences.
QStringList describe(const QList<ListAnswerNormalisation::Outcome> &outcomes)
{
    // An event reads "TYPE" or "TYPE:info". A list event reads
    // "TYPE[items]signature|statistics|notShare", for example "SERVICIO_EVENT[3]SIG9|1|0".
    QStringList out;
    for (const auto &o : outcomes) {
        if (const auto *s = std::get_if<ServicioEvent>(&o)) {
            out << s->type + (s->aditionalInformation.isEmpty() ? QString() : u":"_s + s->aditionalInformation);
        } else {
            const auto &x = std::get<ServicioXMLEvent>(o);
            out << u"%1[%2]%3|%4|%5"_s.arg(x.type)
                       .arg(x.resultado.size())
                       .arg(x.firmaServicio, x.sendStatistics, x.notShare);
        }
    }
    return out;
}

// Returns the items of the first list event, or an empty list when the answer was refused. Callers
// compare the size or order before they index into it.
RowItemList itemsOf(const QList<ListAnswerNormalisation::Outcome> &outcomes)
{
    for (const auto &o : outcomes)
        if (const auto *x = std::get_if<ServicioXMLEvent>(&o))
            return x->resultado;
    return {};
}

QString inflateText(const QByteArray &compressed)
{
    // Inflates at most 1 << 20 bytes (1 MiB). A failure becomes an empty string, which then
    // differs from the expected text.
    return QString::fromUtf8(ZlibStream::inflate(compressed, 1 << 20).value_or(QByteArray()));
}

// What a server reads back: the xmlParam attribute of the envelope.
QString xmlParamOf(const QString &envelope)
{
    // Reading the attribute removes one level of escaping, so the result is again XML text to be
    // parsed. The loop also ends on malformed input, because atEnd() is true after an error; the
    // result is then empty.
    QXmlStreamReader r(envelope);
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == "prms"_L1)
            return r.attributes().value("xmlParam"_L1).toString();
    return QString();
}
} // namespace

// There is no init or cleanup here: a test that needs an account or a previous answer creates it
// locally, so nothing of that kind passes from one row to the next through this class.
class TestRemote : public QObject {
    Q_OBJECT
private slots:
    void xmlElementKeepsDocumentOrder();
    void xmlElementRefusesDtdAndEntities_data();
    void xmlElementRefusesDtdAndEntities();

    void envelopeBytes_data();
    void envelopeBytes();
    void passwordSurvivesTheEscaping();
    void lengthCountsUtf8Bytes();
    void endpointAlwaysCarriesThePort();
    void invokerTakesTheSelectedServer();

    void replyReading_data();
    void replyReading();
    void inflateCapsTheReply();

    void logoutJudge_data();
    void logoutJudge();
    void statisticsAndSignatureJudges_data();
    void statisticsAndSignatureJudges();

    void listOutcomes_data();
    void listOutcomes();
    void pageGetsThumbnailInFront();
    void pageWithoutFileNeedsNoDownload_data();
    void pageWithoutFileNeedsNoDownload();
    void headerCoverNames_data();
    void headerCoverNames();
    void downloadExemptRules_data();
    void downloadExemptRules();
    void controlRowItem();
    void numberReading_data();
    void numberReading();
    void repeatedAnswer();
};

void TestRemote::xmlElementKeepsDocumentOrder()
{
    // The names are out of alphabetical order on purpose, so a sorted container would be noticed.
    // The values cover the markup characters and a line feed.
    XmlElement e = parsed(u"<row Z=\"1\" A=\"a &amp; &lt;b&gt; &quot;q&quot;\" M=\"x&#10;y\"><c/><d>t</d></row>"_s);
    QStringList names;
    for (const auto &a : e.attributes())
        names << a.first;
    QCOMPARE(names, (QStringList{u"Z"_s, u"A"_s, u"M"_s}));
    QCOMPARE(e.attribute(u"A"_s), u"a & <b> \"q\""_s);
    // Changing an existing attribute keeps its place, while a new one goes to the end. Rows are
    // compared as text elsewhere, so this order is part of the result.
    e.setAttribute(u"A"_s, u"new"_s);
    e.setAttribute(u"B"_s, u"added"_s);
    // The line feed is written as &#xA; because a raw one inside an attribute would be read back
    // as a blank. Child elements are indented by two spaces.
    QCOMPARE(e.toString(), u"<row Z=\"1\" A=\"new\" M=\"x&#xA;y\" B=\"added\">\n  <c/>\n  <d>t</d>\n</row>"_s);
    // What is written reads back as the same element.
    QCOMPARE(parsed(e.toString()), e);
}

void TestRemote::xmlElementRefusesDtdAndEntities_data()
{
    QTest::addColumn<QString>("text");
    // The entity is properly declared, yet the text must be refused rather than expanded.
    QTest::newRow("internal entity") << u"<!DOCTYPE r [<!ENTITY x \"boom\">]><r a=\"&x;\"/>"_s;
    // The external form must fail in the same way, without the content of the named file ever
    // reaching the result.
    QTest::newRow("external entity") << u"<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>"_s;
    QTest::newRow("undeclared entity") << u"<r>&x;</r>"_s;
    QTest::newRow("not xml") << u"plain text"_s;
    // Each element is well formed alone, but a document has exactly one root.
    QTest::newRow("two roots") << u"<a/><b/>"_s;
}

void TestRemote::xmlElementRefusesDtdAndEntities()
{
    QFETCH(QString, text);
    QVERIFY(!XmlElement::parse(text));
}

void TestRemote::envelopeBytes_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected");

    // The query document travels as the value of one attribute, so its own markup is escaped. Only
    // "<", "&" and the quote are replaced and ">" stays; each line feed becomes &#xA; followed by
    // the two blanks of indentation.
    const QString head =
        u"<srv id=\"executeSrvDataMultiple\" jvtAppName=\"webQzm\">\n  <prms xmlParam=\"&lt;srvs>&#xA;  "_s;
    const QString tail = u"&#xA;&lt;/srvs>\"/>\n</srv>"_s;
    const QString cfg = u"&lt;srv pathCfg=&quot;xmlDataServices/ds_qorvane.xml&quot; "_s;

    // Accented letters stay literal instead of turning into character references. %DEV% is filled
    // with the device id when the test runs.
    QTest::newRow("list, non-ASCII user")
        << u"José Núñez"_s << u"pw"_s << u"list"_s
        << head + cfg
               + u"idQuery=&quot;getCampaignAndResources20121106_CATALOG_BY_PARAM&quot; "
                 "ACTUALIZADO=&quot;SIG&quot; CATALOG_ID=&quot;-1&quot; NOMBRE=&quot;José Núñez&quot; "
                 "PASS=&quot;pw&quot; ACCESS_MODE=&quot;STARTMODE_LOGIN&quot; CONTENT_FILTER=&quot;HEADER&quot; "
                 "SESSION_ID=&quot;%DEV%&quot;/>"_s
               + tail;
    // The password is escaped twice, once in the query and once in the envelope. Its "&" becomes
    // "&amp;" and then "&amp;amp;", while the quotes around the value belong to the query and are
    // escaped only once.
    QTest::newRow("list, password with markup")
        << u"ana"_s << u"a&\"<>b"_s << u"list"_s
        << head + cfg
               + u"idQuery=&quot;getCampaignAndResources20121106_CATALOG_BY_PARAM&quot; "
                 "ACTUALIZADO=&quot;SIG&quot; CATALOG_ID=&quot;-1&quot; NOMBRE=&quot;ana&quot; "
                 "PASS=&quot;a&amp;amp;&amp;quot;&amp;lt;>b&quot; ACCESS_MODE=&quot;STARTMODE_LOGIN&quot; "
                 "CONTENT_FILTER=&quot;HEADER&quot; SESSION_ID=&quot;%DEV%&quot;/>"_s
               + tail;
    // An empty password still produces PASS with an empty value; the attribute is not dropped.
    QTest::newRow("list, empty password")
        << u"ana"_s << QString() << u"list"_s
        << head + cfg
               + u"idQuery=&quot;getCampaignAndResources20121106_CATALOG_BY_PARAM&quot; "
                 "ACTUALIZADO=&quot;SIG&quot; CATALOG_ID=&quot;-1&quot; NOMBRE=&quot;ana&quot; "
                 "PASS=&quot;&quot; ACCESS_MODE=&quot;STARTMODE_LOGIN&quot; CONTENT_FILTER=&quot;HEADER&quot; "
                 "SESSION_ID=&quot;%DEV%&quot;/>"_s
               + tail;
    // Logout identifies the session by user, password and device id, and carries none of the list
    // attributes.
    QTest::newRow("logout") << u"ana"_s << u"pw"_s << u"logout"_s
                            << head + cfg
                                   + u"idQuery=&quot;logoutStation&quot; NOMBRE=&quot;ana&quot; PASS=&quot;pw&quot; "
                                     "SESSION_ID=&quot;%DEV%&quot;/>"_s
                                   + tail;
    // The signature query sends the user name only, without password or session id.
    QTest::newRow("station signature") << u"ana"_s << u"pw"_s << u"sign"_s
                                       << head + cfg
                                              + u"idQuery=&quot;getStationDownloadSign&quot; NOMBRE=&quot;ana&quot;/>"_s
                                              + tail;
    // With no rows the srvs element closes itself, so head and tail do not fit and the envelope is
    // spelled out in full.
    QTest::newRow("statistics, no rows")
        << u"ana"_s << u"pw"_s << u"stats0"_s
        << u"<srv id=\"executeSrvDataMultiple\" jvtAppName=\"webQzm\">\n  <prms xmlParam=\"&lt;srvs/>\"/>\n</srv>"_s;
    // Each row becomes a srv element of its own with a fixed set and order of attributes. CLICKS
    // comes first in the input but last in the output, OTHER is dropped, and missing values are
    // written empty.
    QTest::newRow("statistics, two rows")
        << u"ana"_s << u"pw"_s << u"stats2"_s
        << head + cfg
               + u"idQuery=&quot;insertQZMStatisticLOG&quot; IDPLAYLIST=&quot;7&quot; TYPE=&quot;CLICK&quot; "
                 "PATHCONTENT=&quot;&quot; CAT_NOMBRE=&quot;C &amp;amp; D&quot; PAG_NOMBRE=&quot;&quot; "
                 "PAG_ORDER=&quot;&quot; ITM_NOMBRE=&quot;&quot; STATION_NOMBRE=&quot;&quot; "
                 "DATE_LOG=&quot;&quot; ANIO=&quot;&quot; MES=&quot;&quot; DIA=&quot;&quot; HORA=&quot;&quot; "
                 "QUARTER=&quot;&quot; DISPLAY_TIME=&quot;&quot; CLICKS=&quot;3&quot;/>&#xA;  "
                 "&lt;srv pathCfg=&quot;xmlDataServices/ds_qorvane.xml&quot; idQuery=&quot;insertQZMStatisticLOG&quot; "
                 "IDPLAYLIST=&quot;8&quot; TYPE=&quot;&quot; PATHCONTENT=&quot;&quot; CAT_NOMBRE=&quot;&quot; "
                 "PAG_NOMBRE=&quot;&quot; PAG_ORDER=&quot;&quot; ITM_NOMBRE=&quot;&quot; STATION_NOMBRE=&quot;&quot; "
                 "DATE_LOG=&quot;&quot; ANIO=&quot;&quot; MES=&quot;&quot; DIA=&quot;&quot; HORA=&quot;&quot; "
                 "QUARTER=&quot;&quot; DISPLAY_TIME=&quot;&quot; CLICKS=&quot;&quot;/>"_s
               + tail;
}

void TestRemote::envelopeBytes()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, query);
    QFETCH(QString, expected);
    // Must come before the queries are built: the builders take no credentials as arguments and
    // read them from the configured account.
    AccountFixture account(user, password);
    JvtServiceInvoker invoker;

    XmlElement doc;
    if (query == "list"_L1)
        doc = JvtServiceInvoker::listQuery(u"SIG"_s, u"-1"_s, u"HEADER"_s);
    else if (query == "logout"_L1)
        doc = JvtServiceInvoker::logoutQuery();
    else if (query == "sign"_L1)
        doc = JvtServiceInvoker::stationSignQuery();
    else if (query == "stats0"_L1)
        doc = JvtServiceInvoker::statisticsQuery({});
    else
        doc = JvtServiceInvoker::statisticsQuery(
            {parsed(u"<row CLICKS=\"3\" TYPE=\"CLICK\" IDPLAYLIST=\"7\" CAT_NOMBRE=\"C &amp; D\" OTHER=\"x\"/>"_s),
             parsed(u"<row IDPLAYLIST=\"8\"/>"_s)});

    JvtSrv &srv = *invoker.srv();
    // The document is handed over as plain text; the escaping for the envelope happens when the
    // request is packed.
    srv.prms = {{u"xmlParam"_s, doc.toString()}};
    QByteArray buffer;
    // The return value is the length before compression, not the size of the buffer.
    const qint64 length = srv.getXmlParamCompress(buffer);
    const QString sent = inflateText(buffer);
    QCOMPARE(sent, QString(expected).replace(u"%DEV%"_s, Configuracion::getDeviceID()));
    // Counted in UTF-8 bytes. For the row with "José Núñez" this is more than the number of
    // characters.
    QCOMPARE(length, sent.toUtf8().size());
}

void TestRemote::passwordSurvivesTheEscaping()
{
    // Besides the markup characters it holds a tab and a line feed. XML readers turn both into
    // blanks inside attributes unless they are written as character references, at both levels of
    // escaping.
    const QString password = u"a&\"<>b\tc\nd'"_s;
    AccountFixture account(u"ana"_s, password);
    JvtServiceInvoker invoker;
    invoker.srv()->prms = {{u"xmlParam"_s, JvtServiceInvoker::listQuery({}, u"-1"_s, {}).toString()}};
    QByteArray buffer;
    QVERIFY(invoker.srv()->getXmlParamCompress(buffer) > 0);

    // Two readings undo the two levels: xmlParamOf() opens the envelope, and this parse opens the
    // query inside it.
    const auto query = XmlElement::parse(xmlParamOf(inflateText(buffer)));
    QVERIFY(query);
    QCOMPARE(query->firstChild(u"srv"_s).attribute(u"PASS"_s), password);
}

void TestRemote::lengthCountsUtf8Bytes()
{
    AccountFixture ascii(u"Jose"_s, u"pw"_s);
    JvtServiceInvoker a;
    a.srv()->prms = {{u"xmlParam"_s, JvtServiceInvoker::stationSignQuery().toString()}};
    QByteArray buffer;
    // With a plain ASCII name the byte count and the character count agree, which gives the
    // baseline for both checks below.
    const qint64 plain = a.srv()->getXmlParamCompress(buffer);

    // "José" has as many letters as "Jose". The query is built again after this, since the earlier
    // text already contains the old name.
    ascii.setAccount(u"José"_s, u"pw"_s, u"STARTMODE_LOGIN"_s);
    a.srv()->prms = {{u"xmlParam"_s, JvtServiceInvoker::stationSignQuery().toString()}};
    const qint64 accented = a.srv()->getXmlParamCompress(buffer);
    QCOMPARE(accented, plain + 1); // "é" is two bytes in UTF-8
    // In characters, the accented envelope is as long as the plain one; only its byte length grew.
    QCOMPARE(inflateText(buffer).size(), plain);
}

void TestRemote::endpointAlwaysCarriesThePort()
{
    AccountFixture account(u"ana"_s, u"pw"_s, 80, u"STARTMODE_LOGIN"_s, u"QZ"_s);
    // Constructing the invoker copies the selected server into JvtContext, from which the address
    // is then built.
    JvtServiceInvoker invoker;
    // Port 80 is written out here even though it is the HTTP default, whereas the endpoint of the
    // selected server leaves it out.
    QCOMPARE(JvtContext::getAMFUrlEndPoint(), u"http://127.0.0.1:80/QZ/messagebroker/amf"_s);
    QCOMPARE(Configuracion::getServerSeleccionado()->endPoint, u"http://127.0.0.1/QZ/JvtServlet"_s);
}

void TestRemote::invokerTakesTheSelectedServer()
{
    AccountFixture account(u"ana"_s, u"pw"_s, 9123, u"STARTMODE_LOGIN"_s, u"W2"_s);
    // A wrong value set beforehand proves that the constructor overwrites it, rather than the
    // context happening to hold the right name.
    JvtContext::app = u"other"_s;
    JvtServiceInvoker invoker;
    // Defaults of a new invoker: a request timeout of 10000 and three retries.
    QCOMPARE(invoker.requestTimeout(), 10000);
    QCOMPARE(invoker.maxRetryCount, 3u);
    QCOMPARE(JvtContext::app, u"webQzm"_s);
    QCOMPARE(JvtContext::getAMFUrlEndPoint(), u"http://127.0.0.1:9123/W2/messagebroker/amf"_s);
}

void TestRemote::replyReading_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("answerName"); // "" when the reply must be refused

    // A reply starts with 30 characters of padding that are dropped before parsing. Their content
    // does not matter.
    const QByteArray pad(30, '#');
    auto z = [](const QByteArray &b) { return ZlibStream::compress(b); };
    // The answer is the first element inside result, so the x after it is ignored.
    QTest::newRow("answer") << z(pad + "<root><result><qry result=\"ok\"/><x/></result></root>") << u"qry"_s;
    // Thirty "é" take 60 bytes. Cutting 30 bytes would leave fifteen of them in front of the root
    // and break the parse, so the text has to be decoded before it is cut.
    QTest::newRow("multi-byte padding counts characters")
        << z(QString(30, QChar(0xE9)).toUtf8() + "<root><result><a/></result></root>") << u"a"_s;
    // Correct content that was never compressed is refused; there is no fallback to plain text.
    QTest::newRow("not zlib") << pad + "<root><result><a/></result></root>" << QString();
    // Only the first 20 bytes of the compressed stream are kept, so it ends early and must not
    // give a partial answer.
    QTest::newRow("truncated zlib") << z(pad + "<root><result><a/></result></root>").left(20) << QString();
    // Four characters cannot contain the padding, so nothing is left to parse.
    QTest::newRow("shorter than 30") << z("<a/>") << QString();
    QTest::newRow("not xml") << z(pad + "this is no xml") << QString();
    // The next three rows break the path to the answer one step at a time: no result element, a
    // result without children, and a result one level too deep.
    QTest::newRow("no result") << z(pad + "<root><other><a/></other></root>") << QString();
    QTest::newRow("empty result") << z(pad + "<root><result/></root>") << QString();
    QTest::newRow("result not under root") << z(pad + "<root><x><result><a/></result></x></root>") << QString();
    // The ban on DTDs holds for replies as well, and not just for direct calls of
    // XmlElement::parse().
    QTest::newRow("entity") << z(pad + "<!DOCTYPE r [<!ENTITY e \"E\">]><root><result><a v=\"&e;\"/></result></root>")
                            << QString();
}

void TestRemote::replyReading()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, answerName);
    JvtSrv srv;
    const auto answer = srv.getXmlResult(reply);
    // Presence is compared first, so the name is read only from an answer that exists. An empty
    // expected name stands for a refusal.
    QCOMPARE(answer.has_value(), !answerName.isEmpty());
    if (answer)
        QCOMPARE(answer->name(), answerName);
}

void TestRemote::inflateCapsTheReply()
{
    // The text is 163 bytes long but highly repetitive, so its compressed form is much smaller
    // than either limit used below.
    const QByteArray reply = QByteArray(30, '#') + "<r><result><a v=\"" + QByteArray(100, 'x') + "\"/></result></r>";
    JvtSrv srv;
    // The default limit is 256 MiB, which is 268435456 bytes.
    QCOMPARE(srv.maxReplyBytes(), qint64(256) * 1024 * 1024);
    // The limit applies to the inflated size and is inclusive: a reply of exactly this many bytes
    // passes, and one byte less in the limit refuses it.
    srv.setMaxReplyBytes(reply.size());
    QVERIFY(srv.getXmlResult(ZlibStream::compress(reply)));
    srv.setMaxReplyBytes(reply.size() - 1);
    QVERIFY(!srv.getXmlResult(ZlibStream::compress(reply)));
}

void TestRemote::logoutJudge_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("dataResult");
    QTest::addColumn<QString>("prms");
    QTest::addColumn<QString>("expected");
    // Severity O settles the matter; code 1, which means a refused login under E, is not looked
    // at.
    QTest::newRow("O succeeds whatever the code") << "ok"
                                                  << "ok"
                                                  << "<prm resultSeverity=\"O\" resultCode=\"1\"/>"
                                                  << "SERVICIO_EXITOSO";
    // Under E the code picks the reason: 1 gives NOK_LOGIN and -1 gives NOK_SESSION. Other codes,
    // such as 5, end in a general failure.
    QTest::newRow("E and 1") << "ok"
                             << "ok"
                             << "<prm resultSeverity=\"E\" resultCode=\"1\"/>"
                             << "LOGIN_FAILED:NOK_LOGIN";
    QTest::newRow("E and -1") << "ok"
                              << "ok"
                              << "<prm resultSeverity=\"E\" resultCode=\"-1\"/>"
                              << "LOGIN_FAILED:NOK_SESSION";
    QTest::newRow("E and other code") << "ok"
                                      << "ok"
                                      << "<prm resultSeverity=\"E\" resultCode=\"5\"/>"
                                      << "SERVICIO_FALLIDO";
    // A missing severity is handled like an error, so the code still decides.
    QTest::newRow("no severity") << "ok"
                                 << "ok"
                                 << "<prm resultCode=\"-1\"/>"
                                 << "LOGIN_FAILED:NOK_SESSION";
    // Exactly one prm is expected. Two are refused even though both report success.
    QTest::newRow("two prm") << "ok"
                             << "ok"
                             << "<prm resultSeverity=\"O\"/><prm resultSeverity=\"O\"/>"
                             << "SERVICIO_FALLIDO";
    // Both result attributes must be "ok". This row and the next break one of them at a time, with
    // an otherwise successful prm.
    QTest::newRow("data not ok") << "ok"
                                 << "error"
                                 << "<prm resultSeverity=\"O\"/>"
                                 << "SERVICIO_FALLIDO";
    QTest::newRow("answer not ok") << "error"
                                   << "ok"
                                   << "<prm resultSeverity=\"O\"/>"
                                   << "SERVICIO_FALLIDO";
    // The attribute is present but empty, which does not count as "ok".
    QTest::newRow("result missing") << ""
                                    << "ok"
                                    << "<prm resultSeverity=\"O\"/>"
                                    << "SERVICIO_FALLIDO";
}

void TestRemote::logoutJudge()
{
    QFETCH(QString, result);
    QFETCH(QString, dataResult);
    QFETCH(QString, prms);
    QFETCH(QString, expected);
    const XmlElement a = parsed(
        u"<qry result=\"%1\"><data result=\"%2\"><prmsQuery>%3</prmsQuery></data></qry>"_s.arg(result, dataResult,
                                                                                               prms));
    const ServicioEvent e = JvtAnswer::judgeLogout(a);
    // Written as "TYPE:info", or just the type when there is no further information.
    QCOMPARE(e.type + (e.aditionalInformation.isEmpty() ? QString() : u":"_s + e.aditionalInformation), expected);
}

void TestRemote::statisticsAndSignatureJudges_data()
{
    QTest::addColumn<QString>("answerText");
    QTest::addColumn<QString>("statistics");
    QTest::addColumn<QString>("signature");
    // The new signature is taken from OUT_ACTUALIZADO and travels in the additional information of
    // the event.
    QTest::newRow("all ok") << "<q result=\"ok\"><data result=\"ok\"><prmsQuery><prm OUT_ACTUALIZADO=\"S7\"/>"
                               "</prmsQuery></data></q>"
                            << "SERVICIO_EXITOSO"
                            << "SERVICIO_EXITOSO:S7";
    // The two judges differ here: statistics look at the outer result only, while the signature
    // also needs the data part to be "ok".
    QTest::newRow("data failed") << "<q result=\"ok\"><data result=\"error\"/></q>"
                                 << "SERVICIO_EXITOSO"
                                 << "SERVICIO_FALLIDO";
    // A missing signature is still a success, with empty information, so a caller has to check for
    // that.
    QTest::newRow("no signature") << "<q result=\"ok\"><data result=\"ok\"><prmsQuery><prm/></prmsQuery></data></q>"
                                  << "SERVICIO_EXITOSO"
                                  << "SERVICIO_EXITOSO";
    QTest::newRow("answer failed") << "<q result=\"no\"><data result=\"ok\"/></q>"
                                   << "SERVICIO_FALLIDO"
                                   << "SERVICIO_FALLIDO";
}

void TestRemote::statisticsAndSignatureJudges()
{
    QFETCH(QString, answerText);
    QFETCH(QString, statistics);
    QFETCH(QString, signature);
    const XmlElement a = parsed(answerText);
    QCOMPARE(JvtAnswer::judgeStatistics(a).type, statistics);
    const ServicioEvent s = JvtAnswer::judgeStationDownloadSign(a);
    QCOMPARE(s.type + (s.aditionalInformation.isEmpty() ? QString() : u":"_s + s.aditionalInformation), signature);
}

void TestRemote::listOutcomes_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("prm");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QStringList>("expected");

    // ESVENTANA "0" makes the row a page, and a page yields two items: its thumbnail and itself.
    const QString page = u"<row IDUNIVOCO=\"P1\" ESVENTANA=\"0\" FILENAME=\"p.jpg\" IDCONTENT=\"44\"/>"_s;
    // The first event reports the call, the second the content. A control row alone means nothing
    // new, and the count is 0 although one row arrived.
    QTest::newRow("control only") << "ok"
                                  << "resultSeverity=\"O\"" << controlRow(u"OK"_s)
                                  << QStringList{"SERVICIO_EXITOSO", "NO_NEW_DATA_EVENT[0]SIG9|1|0"};
    // Two rows give three items: the control row, the thumbnail made for the page, and the page.
    QTest::newRow("control and a page") << "ok"
                                        << "resultSeverity=\"O\"" << controlRow(u"OK"_s) + page
                                        << QStringList{"SERVICIO_EXITOSO", "SERVICIO_EVENT[3]SIG9|1|0"};
    // A refusal in the control row replaces the list, so the page that came with it is not
    // delivered.
    QTest::newRow("session refused") << "ok"
                                     << "resultSeverity=\"O\"" << controlRow(u"NOK_SESSION"_s) + page
                                     << QStringList{"SERVICIO_EXITOSO", "LOGIN_FAILED:NOK_SESSION"};
    QTest::newRow("login refused") << "ok"
                                   << "resultSeverity=\"O\"" << controlRow(u"NOK_LOGIN"_s)
                                   << QStringList{"SERVICIO_EXITOSO", "LOGIN_FAILED:NOK_LOGIN"};
    // Without a control row there is no status to rely on. The call counts as successful, but the
    // content does not.
    QTest::newRow("no control row") << "ok"
                                    << "resultSeverity=\"O\"" << page
                                    << QStringList{"SERVICIO_EXITOSO", "SERVICIO_FALLIDO"};
    QTest::newRow("unknown status") << "ok"
                                    << "resultSeverity=\"O\"" << controlRow(u"MAYBE"_s) + page
                                    << QStringList{"SERVICIO_EXITOSO", "SERVICIO_FALLIDO"};
    // The last control row decides, yet both remain in the list: two control items, a thumbnail
    // and a page make 4.
    QTest::newRow("later control row wins")
        << "ok"
        << "resultSeverity=\"O\"" << controlRow(u"NOK_LOGIN"_s) + page + controlRow(u"OK"_s)
        << QStringList{"SERVICIO_EXITOSO", "SERVICIO_EVENT[4]SIG9|1|0"};
    // With severity W the rows are not examined, so no success event comes first. The access mode
    // then chooses between a refused login and, in the next row, a general failure.
    QTest::newRow("warning, login mode") << "ok"
                                         << "resultSeverity=\"W\" ACCESS_MODE=\"STARTMODE_LOGIN\""
                                         << controlRow(u"OK"_s) << QStringList{"LOGIN_FAILED:NOK_LOGIN"};
    QTest::newRow("warning, auto-login mode") << "ok"
                                              << "resultSeverity=\"W\" ACCESS_MODE=\"STARTMODE_AUTOLOGIN\""
                                              << controlRow(u"OK"_s) << QStringList{"SERVICIO_FALLIDO"};
    // E leads to the same result as W in login mode.
    QTest::newRow("error severity") << "ok"
                                    << "resultSeverity=\"E\" ACCESS_MODE=\"STARTMODE_LOGIN\"" << controlRow(u"OK"_s)
                                    << QStringList{"LOGIN_FAILED:NOK_LOGIN"};
    QTest::newRow("answer not ok") << "fail"
                                   << "resultSeverity=\"O\" ACCESS_MODE=\"STARTMODE_CATALOG\"" << controlRow(u"OK"_s)
                                   << QStringList{"SERVICIO_FALLIDO"};
    // The prm element is there but has no attributes. Unlike in judgeLogout(), a missing severity
    // does not count as an error here.
    QTest::newRow("no prm at all") << "ok"
                                   << "" << controlRow(u"OK"_s)
                                   << QStringList{"SERVICIO_EXITOSO", "NO_NEW_DATA_EVENT[0]SIG9|1|0"};
}

void TestRemote::listOutcomes()
{
    QFETCH(QString, result);
    QFETCH(QString, prm);
    QFETCH(QString, rows);
    QFETCH(QStringList, expected);
    // Starts empty for each row, so no answer can be taken for a repetition.
    std::optional<ListAnswerNormalisation::PreviousAnswer> previous;
    QCOMPARE(describe(ListAnswerNormalisation::handle(answer(rows, prm, result), kListQuery, previous)), expected);
}

void TestRemote::pageGetsThumbnailInFront()
{
    std::optional<ListAnswerNormalisation::PreviousAnswer> previous;
    // The page states its content id, 44, and its own file name. Both are used to build its
    // thumbnail.
    const QString page =
        u"<row IDUNIVOCO=\"P1\" ESVENTANA=\"0\" TEXTO5=\"\" FILENAME=\"p.jpg\" PATHCONTENT=\"c/p.jpg\" "
        "IDCONTENT=\"44\" NOMBRE=\"Page 1\" TIPOCONTENIDO=\"IMG\"/>"_s;
    // Refers to the page through ESVENTANA "44". This row does not appear among the items; the
    // thumbnail derived from the page takes its place.
    const QString serverThumb =
        u"<row IDUNIVOCO=\"T1\" ESVENTANA=\"44\" TEXTO5=\"THUMBNAIL\" FILENAME=\"160_p.jpg\"/>"_s;
    // Has ESVENTANA "0" like a page, but the PDFDOCUMENT mark keeps it from getting a thumbnail.
    const QString pdf = u"<row IDUNIVOCO=\"D1\" ESVENTANA=\"0\" TEXTO5=\"PDFDOCUMENT\" FILENAME=\"d.pdf\"/>"_s;
    const RowItemList items = itemsOf(
        ListAnswerNormalisation::handle(answer(controlRow(u"OK"_s) + page + serverThumb + pdf), kListQuery, previous));

    QStringList order;
    for (const auto &i : items)
        order << i.idunivoco + u"/"_s + i.nombre;
    // The thumbnail stands directly before its page and shares its id, so only the name tells the
    // two apart.
    QCOMPARE(order, (QStringList{u"TERMINALCONTROL/"_s, u"P1/THUMBNAIL"_s, u"P1/Page 1"_s, u"D1/"_s}));

    const RowItem &thumb = items.at(1);
    const RowItem &own = items.at(2);
    QCOMPARE(thumb.filename, u"160_p.jpg"_s);
    // The thumbnail carries the content id of its page here, while the page itself keeps "0".
    QCOMPARE(thumb.tiempo_exposicion, u"44"_s);
    QCOMPARE(thumb.descargado, false);
    // The row is a changed copy of the page's row. Existing attributes keep their places, the file
    // becomes "160_" plus the page's name under imgTmp, and the absent TIPODESCARGA and APP are
    // added empty at the end.
    QCOMPARE(thumb.row, u"<row IDUNIVOCO=\"P1\" ESVENTANA=\"44\" TEXTO5=\"THUMBNAIL\" FILENAME=\"160_p.jpg\" "
                        "PATHCONTENT=\"imgTmp/160_p.jpg\" IDCONTENT=\"44\" NOMBRE=\"Page 1\" TIPOCONTENIDO=\"IMG\" "
                        "TIPODESCARGA=\"\" APP=\"\"/>"_s);
    QCOMPARE(own.filename, u"p.jpg"_s);
    QCOMPARE(own.tiempo_exposicion, u"0"_s);
    QCOMPARE(own.row, page); // the text as received
}

void TestRemote::pageWithoutFileNeedsNoDownload_data()
{
    QTest::addColumn<QString>("fileAttr");
    QTest::newRow("empty") << "FILENAME=\"\"";
    QTest::newRow("missing") << "";
    QTest::newRow("undefined") << "FILENAME=\"undefined\"";
    // A name the file-name rule refuses gives no thumbnail name ("160_..").
    QTest::newRow("climbs") << "FILENAME=\"../x\"";
    QTest::newRow("absolute") << "FILENAME=\"/etc/x\"";
    // The prefix "160_" makes 257 characters out of 253, more than the 255 that common file
    // systems allow for one name.
    QTest::newRow("too long for a thumbnail") << u"FILENAME=\"%1\""_s.arg(QString(253, u'a'));
}

void TestRemote::pageWithoutFileNeedsNoDownload()
{
    QFETCH(QString, fileAttr);
    std::optional<ListAnswerNormalisation::PreviousAnswer> previous;
    const RowItemList items = itemsOf(ListAnswerNormalisation::handle(
        answer(controlRow(u"OK"_s) + u"<row IDUNIVOCO=\"P\" ESVENTANA=\"0\" IDCONTENT=\"5\" %1/>"_s.arg(fileAttr)),
        kListQuery, previous));
    // Control row, thumbnail, page: the thumbnail item is made even when there is no file for it.
    // The checks below depend on this order.
    QCOMPARE(items.size(), 3);
    QCOMPARE(items.at(1).filename, QString());
    // Both attributes are written empty, including in the row where the page had no FILENAME at
    // all.
    QVERIFY(items.at(1).row.contains(u"FILENAME=\"\""_s));
    QVERIFY(items.at(1).row.contains(u"PATHCONTENT=\"\""_s));
    // descargado is true when nothing has to be fetched. It holds for the thumbnail and for the
    // page, even in the rows where FILENAME contained text.
    QVERIFY(items.at(1).descargado);
    QVERIFY(items.at(2).descargado);
}

void TestRemote::headerCoverNames_data()
{
    QTest::addColumn<QString>("esventana");
    QTest::addColumn<QString>("texto8");
    QTest::addColumn<QString>("snapshot");
    QTest::addColumn<QString>("filename");
    QTest::addColumn<QString>("pathSnapshot");
    QTest::addColumn<bool>("descargado");
    QTest::addColumn<QString>("rowFileAttrs");

    // The cover name is the part after the first slash of the snapshot path, with the prefix
    // "200_" for "H". It replaces the cat.zip that the header row brought along.
    QTest::newRow("landscape") << "-1"
                               << "H"
                               << "fold/B.jpg"
                               << "200_B.jpg"
                               << "imgTmp/200_B.jpg" << false
                               << "FILENAME=\"200_B.jpg\" PATHCONTENT=\"imgTmp/200_B.jpg\"";
    // Orientation "V" uses the prefix "113_" instead.
    QTest::newRow("portrait") << "-1"
                              << "V"
                              << "fold/B.jpg"
                              << "113_B.jpg"
                              << "imgTmp/113_B.jpg" << false
                              << "FILENAME=\"113_B.jpg\" PATHCONTENT=\"imgTmp/113_B.jpg\"";
    // Two rules at once: only a capital "H" means landscape, and the second path part is taken,
    // not the last one, so "x" is ignored.
    QTest::newRow("lower-case h") << "-1"
                                  << "h"
                                  << "fold/B.jpg/x"
                                  << "113_B.jpg"
                                  << "imgTmp/113_B.jpg" << false
                                  << "FILENAME=\"113_B.jpg\" PATHCONTENT=\"imgTmp/113_B.jpg\"";
    // Without a picture the file fields are emptied rather than left at cat.zip, and the item
    // counts as needing no download.
    QTest::newRow("no picture") << "-1"
                                << "H"
                                << ""
                                << ""
                                << "" << true << "FILENAME=\"\" PATHCONTENT=\"\"";
    QTest::newRow("undefined picture") << "-1"
                                       << "H"
                                       << "undefined"
                                       << ""
                                       << "" << true << "FILENAME=\"\" PATHCONTENT=\"\"";
    // A path without a slash has no second part, so it gives no cover name although it looks like
    // a file name.
    QTest::newRow("no file part") << "-1"
                                  << "H"
                                  << "B.jpg"
                                  << ""
                                  << "" << true << "FILENAME=\"\" PATHCONTENT=\"\"";
    // A base name the file-name rule refuses gives no cover name ("200_..").
    QTest::newRow("parent folder as file part") << "-1"
                                                << "H"
                                                << "fold/.."
                                                << ""
                                                << "" << true << "FILENAME=\"\" PATHCONTENT=\"\"";
    // 253 characters plus the four of "200_" make 257, too long for a file name.
    QTest::newRow("file part too long") << "-1"
                                        << "H" << u"fold/%1"_s.arg(QString(253, u'b')) << ""
                                        << "" << true << "FILENAME=\"\" PATHCONTENT=\"\"";
    // The cover is built only when the text is exactly "-1". " -1" and "-1.0" still set the
    // esventana flag, but leave the file, its path and the snapshot as received.
    QTest::newRow("minus one as a number only")
        << " -1"
        << "H"
        << "fold/B.jpg"
        << "cat.zip"
        << "fold/B.jpg" << false << "FILENAME=\"cat.zip\" PATHCONTENT=\"c/cat.zip\"";
    QTest::newRow("minus one with a fraction")
        << "-1.0"
        << "H"
        << "fold/B.jpg"
        << "cat.zip"
        << "fold/B.jpg" << false << "FILENAME=\"cat.zip\" PATHCONTENT=\"c/cat.zip\"";
}

void TestRemote::headerCoverNames()
{
    QFETCH(QString, esventana);
    QFETCH(QString, texto8);
    QFETCH(QString, snapshot);
    QFETCH(QString, filename);
    QFETCH(QString, pathSnapshot);
    QFETCH(bool, descargado);
    QFETCH(QString, rowFileAttrs);
    std::optional<ListAnswerNormalisation::PreviousAnswer> previous;
    // The row starts with a file and path of its own, so the checks can tell replaced, emptied and
    // untouched values apart.
    const QString header =
        u"<row IDUNIVOCO=\"H1\" ESVENTANA=\"%1\" FILENAME=\"cat.zip\" PATHCONTENT=\"c/cat.zip\" "
        "TEXTO8=\"%2\" PATHCONTENT_SNAPSHOT=\"%3\" APP=\"CATALOGOMULTIMEDIA\"/>"_s.arg(esventana, texto8, snapshot);
    const RowItemList items =
        itemsOf(ListAnswerNormalisation::handle(answer(controlRow(u"OK"_s) + header), kListQuery, previous));
    // Control row and header only; unlike a page, a header gets no extra thumbnail item.
    QCOMPARE(items.size(), 2);
    const RowItem &h = items.at(1);
    QVERIFY(h.esventana);
    QCOMPARE(h.filename, filename);
    QCOMPARE(h.pathcontentsnapshot, pathSnapshot);
    QCOMPARE(h.descargado, descargado);
    // FILENAME and PATHCONTENT stand next to each other in the row, so one search covers both. The
    // rest of the row is not checked.
    QVERIFY2(h.row.contains(rowFileAttrs), qPrintable(h.row));
}

void TestRemote::downloadExemptRules_data()
{
    QTest::addColumn<QString>("attrs");
    QTest::addColumn<bool>("descargado");
    QTest::newRow("plain file") << "FILENAME=\"a.jpg\" TIPOCONTENIDO=\"IMG\" APP=\"X\"" << false;
    // The content type is compared without regard to case, and so is the download type "online"
    // further down.
    QTest::newRow("html in lower case") << "FILENAME=\"a.jpg\" TIPOCONTENIDO=\"html\"" << true;
    QTest::newRow("video life mixed case") << "FILENAME=\"a.jpg\" TIPOCONTENIDO=\"Video Life\"" << true;
    // The special file name IMAGEN and the application name CONTROLES match only in capitals, as
    // the lower-case rows show.
    QTest::newRow("IMAGEN") << "FILENAME=\"IMAGEN\"" << true;
    QTest::newRow("imagen in lower case") << "FILENAME=\"imagen\"" << false;
    QTest::newRow("online in lower case") << "FILENAME=\"a.jpg\" TIPODESCARGA=\"online\"" << true;
    QTest::newRow("CONTROLES") << "FILENAME=\"a.jpg\" APP=\"CONTROLES\"" << true;
    QTest::newRow("controles in lower case") << "FILENAME=\"a.jpg\" APP=\"controles\"" << false;
    QTest::newRow("no file name") << "TIPOCONTENIDO=\"IMG\"" << true;
}

void TestRemote::downloadExemptRules()
{
    QFETCH(QString, attrs);
    QFETCH(bool, descargado);
    std::optional<ListAnswerNormalisation::PreviousAnswer> previous;
    // ESVENTANA "3" is neither a page nor a header, so the row passes without a thumbnail or cover
    // name and only the download rules act on it.
    const RowItemList items = itemsOf(ListAnswerNormalisation::handle(
        answer(controlRow(u"OK"_s) + u"<row IDUNIVOCO=\"R\" ESVENTANA=\"3\" %1/>"_s.arg(attrs)), kListQuery, previous));
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(1).descargado, descargado);
}

void TestRemote::controlRowItem()
{
    std::optional<ListAnswerNormalisation::PreviousAnswer> previous;
    // The control row brings values that should be ignored (ESVENTANA "-1", HORAINI "77") next to
    // values that should be kept (the three PUB_ attributes). The plain second row is needed
    // because a control row alone yields no items.
    const RowItemList items = itemsOf(ListAnswerNormalisation::handle(
        answer(controlRow(u"OK"_s, u"ESVENTANA=\"-1\" PUB_HORAINI1=\"12\" PUB_HORAFIN1=\"34\" PUB_TRCOMERCIAL=\"9\" "
                                   "HORAINI=\"77\""_s)
               + u"<row IDUNIVOCO=\"R\"/>"_s),
        kListQuery, previous));
    QCOMPARE(items.size(), 2);
    const RowItem &c = items.at(0);
    // "-1" would set the flag on a header, but a control item keeps it false.
    QCOMPARE(c.esventana, false);
    QCOMPARE(c.pub_fechaini, u"2009-01-01"_s);
    QCOMPARE(c.pub_fechafin, u"2100-01-01"_s);
    // The 77 from the row is overridden: a control item gets fixed dates and hours whatever the
    // server sends.
    QCOMPARE(c.horaini, 0);
    QCOMPARE(c.horafin, 86399000);
    QCOMPARE(c.pub_horaini, 0);
    QCOMPARE(c.pub_horafin, 86399000);
    QCOMPARE(c.pub_tiemporepeticion, 86300);
    // These three do come from the row, unlike the fixed schedule above.
    QCOMPARE(c.pub_horaini1, 12);
    QCOMPARE(c.pub_horafin1, 34);
    QCOMPARE(c.pub_trcomercial, 9);
    QCOMPARE(c.actualizado, u"SIG9"_s);
    QCOMPARE(c.sendStatistics, u"1"_s);
    QCOMPARE(c.notShare, u"0"_s);
    QVERIFY(c.descargado); // CONTROLES rows fetch nothing
}

void TestRemote::numberReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");
    QTest::newRow("integer") << "86399000" << qint64(86399000);
    // Fractions are cut towards zero: 12.9 gives 12, and -3.5 gives -3 rather than -4.
    QTest::newRow("fraction cut") << "12.9" << qint64(12);
    QTest::newRow("negative fraction cut") << "-3.5" << qint64(-3);
    QTest::newRow("leading blank") << " 7" << qint64(7);
    // Empty and unreadable text both give 0, so a caller cannot tell them from a real zero.
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("no number") << "abc" << qint64(0);
    // The whole text must be a number. The leading 12 is not salvaged.
    QTest::newRow("trailing junk") << "12abc" << qint64(0);
}

void TestRemote::numberReading()
{
    QFETCH(QString, text);
    QFETCH(qint64, value);
    QCOMPARE(ListAnswerNormalisation::readInteger(text), value);
}

void TestRemote::repeatedAnswer()
{
    // TIPOCONTENIDO, TIPODESCARGA and APP are present though empty, so normalising adds nothing
    // and the stored row equals the received one. The repetition check depends on that.
    const QString complete = u"<row IDUNIVOCO=\"P\" ESVENTANA=\"0\" FILENAME=\"p.jpg\" IDCONTENT=\"1\" "
                             "TIPOCONTENIDO=\"\" TIPODESCARGA=\"\" APP=\"\"/>"_s;
    // controlRow() already writes APP, so only the other two attributes are passed in.
    const QString controlFull = controlRow(u"OK"_s, u"TIPOCONTENIDO=\"\" TIPODESCARGA=\"\""_s);
    std::optional<ListAnswerNormalisation::PreviousAnswer> previous;
    const XmlElement same = answer(controlFull + complete);
    // The first call delivers the items and fills previous. The identical second call is then
    // recognised by comparison with it.
    QCOMPARE(describe(ListAnswerNormalisation::handle(same, kListQuery, previous)),
             (QStringList{u"SERVICIO_EXITOSO"_s, u"SERVICIO_EVENT[3]SIG9|1|0"_s}));
    // The same rows again still end in a list event, without items.
    QCOMPARE(describe(ListAnswerNormalisation::handle(same, kListQuery, previous)),
             (QStringList{u"SERVICIO_EXITOSO"_s, u"NO_NEW_DATA_EVENT[0]SIG9|1|0"_s}));
    // Refused the second time: the refusal is still reported.
    const XmlElement refused =
        answer(controlRow(u"NOK_SESSION"_s, u"TIPOCONTENIDO=\"\" TIPODESCARGA=\"\""_s) + complete);
    // The outcome is not needed; this call only makes the refused answer the previous one.
    ListAnswerNormalisation::handle(refused, kListQuery, previous);
    QCOMPARE(describe(ListAnswerNormalisation::handle(refused, kListQuery, previous)),
             (QStringList{u"SERVICIO_EXITOSO"_s, u"LOGIN_FAILED:NOK_SESSION"_s}));

    // The same rows for another query (a body asked after a header, from a
    // server that ignores the content filter) are a new answer.
    std::optional<ListAnswerNormalisation::PreviousAnswer> updater;
    // The two queries differ only in their last entry, the content filter, which is enough to make
    // them different queries.
    const QStringList header{QString(), u"7"_s, u"HEADER"_s};
    const QStringList body{QString(), u"7"_s, u"BODY"_s};
    QCOMPARE(describe(ListAnswerNormalisation::handle(same, header, updater)),
             (QStringList{u"SERVICIO_EXITOSO"_s, u"SERVICIO_EVENT[3]SIG9|1|0"_s}));
    QCOMPARE(describe(ListAnswerNormalisation::handle(same, body, updater)),
             (QStringList{u"SERVICIO_EXITOSO"_s, u"SERVICIO_EVENT[3]SIG9|1|0"_s}));
    // Now both the query and the rows equal those of the call before, so nothing new is reported.
    QCOMPARE(describe(ListAnswerNormalisation::handle(same, body, updater)),
             (QStringList{u"SERVICIO_EXITOSO"_s, u"NO_NEW_DATA_EVENT[0]SIG9|1|0"_s}));

    // Rows that lacked the three attributes are kept with them added, so the
    // same text again counts as new.
    std::optional<ListAnswerNormalisation::PreviousAnswer> other;
    // Neither row has the full set: the control row lacks two of the attributes and the page lacks
    // all three.
    const XmlElement bare =
        answer(controlRow(u"OK"_s) + u"<row IDUNIVOCO=\"P\" ESVENTANA=\"0\" FILENAME=\"p.jpg\"/>"_s);
    ListAnswerNormalisation::handle(bare, kListQuery, other);
    QCOMPARE(describe(ListAnswerNormalisation::handle(bare, kListQuery, other)),
             (QStringList{u"SERVICIO_EXITOSO"_s, u"SERVICIO_EVENT[3]SIG9|1|0"_s}));
}

// No widgets are involved, so a core application is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestRemote)
#include "tst_remote.moc"
