#include "QueryService.h"

#include "Fixture.h"

QueryService::QueryService(const Fixture *fixture, const QString &statsOut)
    : m_fixture(fixture), m_statsOut(statsOut)
{
    fixtureChanged();
}

void QueryService::fixtureChanged()
{
    m_sessions.clear();
    for (const auto &account : m_fixture->accounts()) {
        if (!account.session.isEmpty())
            m_sessions.insert(account.name, account.session);
    }
}

QStringList QueryService::queryNames(const QByteArray &) { return {}; }

QByteArray QueryService::handle(const QByteArray &, const ReplyFaults &) { return {}; }
