#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// One server row: upper-case attributes in the order of the fixture file.
using FixtureRow = QList<QPair<QString, QString>>;

QString rowValue(const FixtureRow &row, const QString &name);

struct FixtureAccount {
    QString name;
    QString password;
    QString signature;      // index signature (ACTUALIZADO of the control row)
    QString sendStatistics; // "1" or "0"
    QString notShare;       // "1" or "0"
    QStringList catalogs;   // catalog ids, in index order
    QString session;        // device id holding the session at load, "" when free
};

struct FixtureCatalog {
    QList<FixtureRow> header; // the catalog's header row(s)
    QList<FixtureRow> body;   // pages, resources and documents
};

// A fixture folder: accounts.txt, catalogs/<id>.xml and content/ (see README.md).
class Fixture {
public:
    [[nodiscard]] bool load(const QString &dir, QString *error);

    QString dir() const { return m_dir; }
    QString contentDir() const { return m_dir + QStringLiteral("/content"); }
    const FixtureAccount *account(const QString &name) const;
    QList<FixtureAccount> accounts() const { return m_accounts; }
    FixtureCatalog catalog(const QString &id) const { return m_catalogs.value(id); }
    bool hasCatalog(const QString &id) const { return m_catalogs.contains(id); }

private:
    bool loadAccounts(const QString &file, QString *error);
    bool loadCatalog(const QString &id, const QString &file, QString *error);

    QString m_dir;
    QList<FixtureAccount> m_accounts;
    QHash<QString, FixtureCatalog> m_catalogs;
};
