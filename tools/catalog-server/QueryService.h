#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class Fixture;

// The server side of the remoting endpoint: reads one AMF request packet,
// answers the queries of its compressed envelope and writes the reply packet.
class QueryService {
public:
    struct ReplyFaults {
        bool badZlib = false;
        bool notXml = false;
        bool noResult = false;
    };

    QueryService(const Fixture *fixture, const QString &statsOut);

    QByteArray handle(const QByteArray &amfRequest, const ReplyFaults &faults);
    // The idQuery names of a request packet, for the request log and faults.
    static QStringList queryNames(const QByteArray &amfRequest);
    // Sessions start again from the fixture's accounts.
    void fixtureChanged();

private:
    const Fixture *m_fixture;
    QString m_statsOut;
    QHash<QString, QString> m_sessions; // account -> device id holding it
};
