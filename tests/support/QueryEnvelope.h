#pragma once

#include <QDomDocument>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>

class AmfChannel;

// Request envelopes and reply reading for tests that talk to the catalog
// server's queries directly through the remoting channel.
namespace testquery {

using Attrs = QList<QPair<QString, QString>>;
inline const QString kOperation = QStringLiteral("executeGroupSrvWebServiceBinary");
inline const QString kCatalogQuery = QStringLiteral("getCampaignAndResources20121106_CATALOG_BY_PARAM");

// The envelope text: srv/prms whose xmlParam holds the query document.
QByteArray envelope(const QList<Attrs> &queries);
Attrs catalogQuery(const QString &user, const QString &pass, const QString &device, const QString &catalog = "-1",
                   const QString &filter = "", const QString &signature = "");
Attrs logoutQuery(const QString &user, const QString &pass, const QString &device);

struct Answer {
    bool ok = false; // a readable answer element
    QString problem;
    QString raw; // the reply text after its first 30 characters
    QDomElement element;

    QString attr(const QString &name) const { return element.attribute(name); }
    QDomElement data() const { return element.firstChildElement("data"); }
    QDomElement prm() const { return data().firstChildElement("prmsQuery").firstChildElement("prm"); }
    QList<QDomElement> rows() const;
    QStringList rowIds() const;
    QDomElement control() const { return rows().value(0); }
};

// Inflates a reply's byte array and finds its answer element; doc keeps the tree.
Answer readAnswer(const QVariant &body, QDomDocument &doc);

// What one request on a channel came to: its result body or its fault.
struct Outcome {
    bool answered = false;
    QVariant body;
    QString faultCode;
    QString faultString;
};

// Sends {bytes, length} to "JvtDispatcher" and waits for the request's answer.
Outcome invokeAndWait(AmfChannel &channel, const QByteArray &bytes, qint64 length,
                      const QString &operation = kOperation, int timeoutMs = 10000);
// Sends the compressed envelope of the queries.
Outcome sendQueries(AmfChannel &channel, const QList<Attrs> &queries, int timeoutMs = 10000);
// Sends the queries and reads the answer element of the reply.
Answer ask(AmfChannel &channel, const QList<Attrs> &queries, QDomDocument &doc);

} // namespace testquery
