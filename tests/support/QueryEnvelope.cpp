/*
 * Writes query lists as nested XML, sends them compressed through an AmfChannel and reads the
 * reply. ask() covers the whole path: sendQueries() builds and compresses the envelope,
 * invokeAndWait() blocks until the channel signals a result or a fault, and readAnswer() inflates
 * and parses the body. These functions fail no test themselves; what went wrong is left in the
 * Outcome or in Answer::problem for the caller to check.
 */
#include "support/QueryEnvelope.h"

#include "com/service/amf/AmfChannel.h"
#include "com/service/amf/ZlibStream.h"

#include <QSignalSpy>
#include <QTest>
#include <QXmlStreamWriter>
#include <functional>

namespace testquery {
static QString indented(const std::function<void(QXmlStreamWriter &)> &write)
{
    QString text;
    QXmlStreamWriter xml(&text);
    xml.setAutoFormatting(true);
    xml.setAutoFormattingIndent(2);
    write(xml);
    return text;
}

// The request envelope: srv/prms whose xmlParam holds the query document.
QByteArray envelope(const QList<Attrs> &queries)
{
    // The inner document is finished as text first and then written as an attribute value, so the
    // outer writer escapes its markup (a < becomes &lt;) and the server has to parse twice.
    const QString doc = indented([&](QXmlStreamWriter &xml) {
        xml.writeStartElement("srvs");
        for (const Attrs &q : queries) {
            xml.writeStartElement("srv");
            xml.writeAttribute("pathCfg", "xmlDataServices/ds_qorvane.xml");
            for (const auto &a : q)
                xml.writeAttribute(a.first, a.second);
            xml.writeEndElement();
        }
        xml.writeEndElement();
    });
    return indented([&](QXmlStreamWriter &xml) {
               xml.writeStartElement("srv");
               xml.writeAttribute("id", "executeSrvDataMultiple");
               xml.writeAttribute("jvtAppName", "webQzm");
               xml.writeStartElement("prms");
               xml.writeAttribute("xmlParam", doc);
               xml.writeEndElement();
               xml.writeEndElement();
           })
        .toUtf8();
}

Attrs catalogQuery(const QString &user, const QString &pass, const QString &device, const QString &catalog,
                   const QString &filter, const QString &signature)
{
    return {{"idQuery", kCatalogQuery},
            {"ACTUALIZADO", signature},
            {"CATALOG_ID", catalog},
            {"NOMBRE", user},
            {"PASS", pass},
            {"ACCESS_MODE", "STARTMODE_LOGIN"},
            {"CONTENT_FILTER", filter},
            {"SESSION_ID", device}};
}

Attrs logoutQuery(const QString &user, const QString &pass, const QString &device)
{
    return {{"idQuery", "logoutStation"}, {"NOMBRE", user}, {"PASS", pass}, {"SESSION_ID", device}};
}

QList<QDomElement> Answer::rows() const
{
    QList<QDomElement> list;
    // Other elements between the rows are skipped. Without a data element the first lookup gives a
    // null element and the list stays empty.
    for (QDomElement r = data().firstChildElement("row"); !r.isNull(); r = r.nextSiblingElement("row"))
        list.append(r);
    return list;
}

QStringList Answer::rowIds() const
{
    QStringList ids;
    // A row without the attribute adds an empty string, so the positions match those of rows().
    for (const QDomElement &r : rows())
        ids.append(r.attribute("IDUNIVOCO"));
    return ids;
}

Answer readAnswer(const QVariant &body, QDomDocument &doc)
{
    Answer a;
    const auto text = ZlibStream::inflate(body.toByteArray(), 1 << 24);
    if (!text) {
        a.problem = "not zlib";
        return a;
    }
    // The cut counts characters after UTF-8 decoding, not bytes. A reply of 30 characters or fewer
    // leaves an empty text, which ends as "not xml".
    a.raw = QString::fromUtf8(*text).mid(30);
    if (!doc.setContent(a.raw)) {
        a.problem = "not xml";
        return a;
    }
    // Takes the first element under result, whatever its name. A missing level yields a null
    // element instead of a crash, so one check at the end covers them all.
    a.element = doc.documentElement().firstChildElement("result").firstChildElement();
    a.ok = !a.element.isNull();
    if (!a.ok)
        a.problem = "no result";
    return a;
}

Outcome invokeAndWait(AmfChannel &channel, const QByteArray &bytes, qint64 length, const QString &operation,
                      int timeoutMs)
{
    channel.setRequestTimeout(timeoutMs);
    Outcome out;
    // Both spies must be connected before invoke(), or an answer signalled during that call would
    // be missed.
    QSignalSpy results(&channel, &AmfChannel::result);
    QSignalSpy faults(&channel, &AmfChannel::fault);
    const int id = channel.invoke(QStringLiteral("JvtDispatcher"), operation, {bytes, length});
    // This limit is fixed, 5000 ms above the default timeoutMs. With a timeoutMs over 15000 the
    // wait can end first, and the outcome then stays unanswered.
    if (!QTest::qWaitFor([&] { return results.size() + faults.size() > 0; }, 15000))
        return out;
    out.answered = true;
    if (!results.isEmpty()) {
        if (results.first().at(0).toInt() != id)
            qWarning("result for another request");
        out.body = results.first().at(1);
    } else {
        out.faultCode = faults.first().at(1).toString();
        out.faultString = faults.first().at(2).toString();
    }
    return out;
}

Outcome sendQueries(AmfChannel &channel, const QList<Attrs> &queries, int timeoutMs)
{
    const QByteArray text = envelope(queries);
    // The length passed along is that of the text before compression, not of the bytes sent.
    return invokeAndWait(channel, ZlibStream::compress(text), text.size(), kOperation, timeoutMs);
}

Answer ask(AmfChannel &channel, const QList<Attrs> &queries, QDomDocument &doc)
{
    const Outcome out = sendQueries(channel, queries);
    if (!out.answered || !out.faultCode.isEmpty()) {
        Answer a;
        // Keeps silence apart from a fault, which is reported as its code and text.
        a.problem = out.answered ? out.faultCode + ": " + out.faultString : QStringLiteral("no answer");
        return a;
    }
    return readAnswer(out.body, doc);
}

} // namespace testquery
