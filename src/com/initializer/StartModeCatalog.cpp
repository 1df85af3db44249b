/*
 * Copies a scheduler id and a server label into Public together with the catalog access type; both
 * values are fixed at construction.
 */
#include "com/initializer/StartModeCatalog.h"

#include "com/Constants.h"
#include "com/Public.h"

StartModeCatalog::StartModeCatalog(const QString &serverName, const QString &idScheduler)
    : m_serverName(serverName), m_idScheduler(idScheduler)
{
}

QString StartModeCatalog::getName() const { return Constants::STARTMODE_CATALOG; }

void StartModeCatalog::applyMode()
{
    Public::tipoAcceso = Constants::STARTMODE_CATALOG;
    Public::selectedIdScheduler = m_idScheduler;
    Public::selectedStaticServer = m_serverName;
}
