#pragma once

#include "com/initializer/IStartMode.h"

// Opens one catalog, known by its scheduler id, on a fixed server label.
class StartModeCatalog : public IStartMode {
public:
    StartModeCatalog(const QString &serverName, const QString &idScheduler);

    QString getName() const override;
    void applyMode() override;

    QString getServerName() const { return m_serverName; }
    QString getIdScheduler() const { return m_idScheduler; }

private:
    QString m_serverName;
    QString m_idScheduler;
};
