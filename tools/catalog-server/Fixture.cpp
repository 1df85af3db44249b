/*
 * Reads a fixture folder into memory: first the account lines, then one catalog for each XML file.
 * Loading goes into a separate Fixture that replaces the current one only when every part was
 * read, so a failed load changes nothing but the error text. Rows keep their attributes in file
 * order and are searched by name through rowValue.
 */
#include "Fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

QString rowValue(const FixtureRow &row, const QString &name)
{
    // The first attribute of that name wins. A missing attribute and an empty one both give an
    // empty string.
    for (const auto &attr : row) {
        if (attr.first == name)
            return attr.second;
    }
    return {};
}

bool Fixture::load(const QString &dir, QString *error)
{
    Fixture loaded;
    loaded.m_dir = QFileInfo(dir).absoluteFilePath();
    if (!loaded.loadAccounts(loaded.m_dir + QStringLiteral("/accounts.txt"), error))
        return false;
    const QDir catalogs(loaded.m_dir + QStringLiteral("/catalogs"));
    const auto files = catalogs.entryInfoList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    for (const QFileInfo &info : files) {
        // The file name without its last suffix becomes the catalog id, so a.b.xml is stored as
        // a.b.
        if (!loaded.loadCatalog(info.completeBaseName(), info.absoluteFilePath(), error))
            return false;
    }
    *this = std::move(loaded);
    return true;
}

const FixtureAccount *Fixture::account(const QString &name) const
{
    // The result points into m_accounts, so it must not be kept across a later load, which
    // replaces that list.
    for (const auto &account : m_accounts) {
        if (account.name == name)
            return &account;
    }
    return nullptr;
}

bool Fixture::loadAccounts(const QString &file, QString *error)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("cannot read %1").arg(file);
        return false;
    }
    int lineNo = 0;
    while (!in.atEnd()) {
        // Blank and comment lines are counted as well, so the number in an error matches the file.
        ++lineNo;
        const QString line = QString::fromUtf8(in.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList f = line.split(u'|');
        if (f.size() < 6) {
            *error = QStringLiteral("%1:%2: expected name|password|signature|statistics|notShare|catalogs[|session]")
                         .arg(file)
                         .arg(lineNo);
            return false;
        }
        FixtureAccount account;
        account.name = f[0];
        account.password = f[1];
        account.signature = f[2];
        account.sendStatistics = f[3];
        account.notShare = f[4];
        account.catalogs = f[5].split(u',', Qt::SkipEmptyParts);
        // The seventh field is optional: value(6) gives an empty string when the line has six.
        account.session = f.value(6);
        m_accounts.append(account);
    }
    return true;
}

static QList<FixtureRow> readRows(QXmlStreamReader &xml)
{
    QList<FixtureRow> rows;
    while (xml.readNextStartElement()) {
        if (xml.name() == u"row") {
            FixtureRow row;
            for (const auto &attr : xml.attributes())
                row.append({attr.qualifiedName().toString(), attr.value().toString()});
            rows.append(row);
        }
        // Moves on to the end of this element. Without it, the next readNextStartElement would
        // meet that end tag and finish the loop after the first row.
        xml.skipCurrentElement();
    }
    return rows;
}

bool Fixture::loadCatalog(const QString &id, const QString &file, QString *error)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1").arg(file);
        return false;
    }
    QXmlStreamReader xml(&in);
    FixtureCatalog catalog;
    if (xml.readNextStartElement() && xml.name() == u"catalog") {
        while (xml.readNextStartElement()) {
            if (xml.name() == u"header")
                catalog.header = readRows(xml);
            else if (xml.name() == u"body")
                catalog.body = readRows(xml);
            else
                xml.skipCurrentElement();
        }
    }
    // A wrong root element leaves the header empty and is refused here too. An empty body is
    // accepted.
    if (xml.hasError() || catalog.header.isEmpty()) {
        *error = QStringLiteral("%1: %2").arg(file, xml.hasError() ? xml.errorString()
                                                                   : QStringLiteral("no <catalog><header><row/>"));
        return false;
    }
    m_catalogs.insert(id, catalog);
    return true;
}
