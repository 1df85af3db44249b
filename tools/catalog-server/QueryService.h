#pragma once

#include "Fixture.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace amf {
struct TypedObject;
}

// The server side of the remoting endpoint: reads one AMF request packet,
// answers the queries of its compressed envelope and writes the reply packet.
class QueryService {
public:
    struct ReplyFaults {
        bool badZlib = false;
        bool notXml = false;
        bool noResult = false;
        bool refuse = false;       // the answer element's result is not "ok"; nothing is stored
        bool stray = false;        // the acknowledge names another message as the one it answers
        bool ignoreFilter = false; // CONTENT_FILTER is not looked at: one catalog comes whole
        bool completeRows = false; // every catalog row carries TIPOCONTENIDO, TIPODESCARGA and APP
    };
    // One query srv of the envelope: its attributes in order.
    using Query = FixtureRow;

    QueryService(const Fixture *fixture, const QString &statsOut);

    QByteArray handle(const QByteArray &amfRequest, const ReplyFaults &faults);
    // The idQuery names of a request packet, for the request log and faults.
    static QStringList queryNames(const QByteArray &amfRequest);
    // Sessions start again from the fixture's accounts.
    void fixtureChanged();

    // The reply text before compression: 30 characters, then the XML.
    static constexpr int kReplyPrefixLength = 30;

private:
    QByteArray answerQueries(const QList<Query> &queries, const ReplyFaults &faults);
    void writeCatalogAnswer(class QXmlStreamWriter &xml, const Query &query, const ReplyFaults &faults);
    void writeLogoutAnswer(QXmlStreamWriter &xml, const Query &query);
    void writeStatisticsAnswer(QXmlStreamWriter &xml, const QList<Query> &rows);
    void writeSignatureAnswer(QXmlStreamWriter &xml, const Query &query);
    // "" when the account may go on, else "NOK_LOGIN" or "NOK_SESSION".
    QString judge(const Query &query) const;

    const Fixture *m_fixture;
    QString m_statsOut;
    QHash<QString, QString> m_sessions; // account -> device id holding it
};
