#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Writes a catalog-server fixture folder for the synchronisation tests:
// accounts, catalogs made of a header with a cover and pages (each page with
// its "160_" thumbnail) plus one web-page resource without a file, and
// every content file.
// File bytes are made from the file name and a version tag, so that a
// changed file differs and a fetched file can be checked byte for byte.
class SyncFixture {
public:
    struct Catalog {
        QString id;            // CATALOG_ID and catalogs/<id>.xml
        QString scheduler;     // IDSCHEDULER
        QString firma;         // ACTUALIZADO_CATALOG
        QString cover;         // snapshot base name; "" for a catalog without a cover
        QByteArray coverBytes; // the cover file as served; bytesOf its name when empty
        QString name;          // TEXTO6, the name the list shows; "Catalog <id>" when empty
        QStringList pages;     // page file names, kept under "docs/"
        QString version = QStringLiteral("1");
        int fileSize = 2048;
        QString app = QStringLiteral("CATALOGOMULTIMEDIA"); // APP of the header row
        QString settings; // CATALOG_SETTINGS of the header row, as written; none when empty
        // Body rows after the pages, written as given after IDSCHEDULER and CATALOG_ID.
        QList<QList<QPair<QString, QString>>> extraRows;
        // Further content files (paths below content/), served with bytesOf their path.
        QStringList extraFiles;
    };
    struct Account {
        QString name;
        QString password;
        QString signature;
        QString sendStatistics = QStringLiteral("1");
        QString notShare = QStringLiteral("0");
        QStringList catalogs;
        QString session;
    };

    explicit SyncFixture(const QString &dir) : m_dir(dir) {}

    QString dir() const { return m_dir; }
    void addAccount(const Account &account) { m_accounts.append(account); }
    void addCatalog(const Catalog &catalog) { m_catalogs.append(catalog); }
    // Writes the folder (again); false when a file cannot be written.
    bool write() const;

    // Cover file name as the client keeps it ("200_" + base name).
    static QString coverName(const Catalog &c)
    {
        return c.cover.isEmpty() ? QString() : QStringLiteral("200_") + c.cover;
    }
    static QString thumbName(const QString &page) { return QStringLiteral("160_") + page; }
    // The files of the catalog's pages, each thumbnail before its page.
    static QStringList contentFiles(const Catalog &c);
    // The bytes the server serves for a file name of the catalog.
    static QByteArray bytesOf(const Catalog &c, const QString &fileName);

private:
    QString m_dir;
    QList<Account> m_accounts;
    QList<Catalog> m_catalogs;
};
