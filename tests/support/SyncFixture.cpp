/*
 * Turns the accounts and catalogs added to the fixture into a folder of text, XML and content
 * files. write() rebuilds that folder from nothing on each call, so a test can change the data in
 * a new fixture on the same folder and write again. File contents come from bytesOf, a pure
 * function of file name, version and size, so a test can compute the expected bytes without
 * reading the folder.
 */
#include "support/SyncFixture.h"

#include "support/TestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QXmlStreamWriter>

namespace {

// The attributes must follow writeEmptyElement directly, since the next element written closes the
// tag.
void writeRow(QXmlStreamWriter &xml, const QList<QPair<QString, QString>> &attributes)
{
    xml.writeEmptyElement(QStringLiteral("row"));
    for (const auto &a : attributes)
        xml.writeAttribute(a.first, a.second);
}

} // namespace

// Covers and extraFiles are not in this list, although write() creates them too.
QStringList SyncFixture::contentFiles(const Catalog &c)
{
    QStringList files;
    for (const QString &page : c.pages)
        files << thumbName(page) << page;
    return files;
}

QByteArray SyncFixture::bytesOf(const Catalog &c, const QString &fileName)
{
    QByteArray out;
    // A new version changes the bytes of every generated file of the catalog, while equal name and
    // version give equal bytes: page "a.jpg" of version "1" is seeded with "a.jpg#1".
    const QByteArray seed = (fileName + QLatin1Char('#') + c.version).toUtf8();
    QByteArray block = QCryptographicHash::hash(seed, QCryptographicHash::Sha256);
    // Each SHA-256 block is 32 bytes and is the hash of the one before. The default size of 2048
    // takes 64 blocks; a size of 50 takes two, cut from 64 to 50 bytes.
    while (out.size() < c.fileSize) {
        out += block;
        block = QCryptographicHash::hash(block, QCryptographicHash::Sha256);
    }
    out.truncate(c.fileSize);
    return out;
}

bool SyncFixture::write() const
{
    // Clears files of an earlier write, so that a page or catalog no longer in the lists is gone
    // from the folder.
    QDir(m_dir).removeRecursively();
    QString accounts = QStringLiteral("# name|password|signature|sendStatistics|notShare|catalogs|session\n");
    for (const Account &a : m_accounts) {
        // The fields keep the order of the heading line and are joined without escaping, so a
        // value must not contain "|" or a line break.
        accounts += QStringList{a.name,           a.password, a.signature,
                                a.sendStatistics, a.notShare, a.catalogs.join(QLatin1Char(',')),
                                a.session}
                        .join(QLatin1Char('|'))
                    + QLatin1Char('\n');
    }
    bool ok = writeFileBytes(m_dir + QStringLiteral("/accounts.txt"), accounts.toUtf8());
    for (const Catalog &c : m_catalogs) {
        QByteArray doc;
        QXmlStreamWriter xml(&doc);
        xml.setAutoFormatting(true);
        xml.writeStartElement(QStringLiteral("catalog"));
        xml.writeStartElement(QStringLiteral("header"));
        QList<QPair<QString, QString>> header{{"IDUNIVOCO", "H" + c.id},
                                              {"IDSCHEDULER", c.scheduler},
                                              {"CATALOG_ID", c.id},
                                              {"APP", c.app},
                                              {"ESVENTANA", "-1"},
                                              {"NOMBRE", c.name.isEmpty() ? "Catalog " + c.id : c.name},
                                              {"TEXTO6", c.name.isEmpty() ? "Catalog " + c.id : c.name},
                                              {"TEXTO8", "H"},
                                              {"FILENAME", ""},
                                              {"PATHCONTENT", ""},
                                              {"PATHCONTENT_SNAPSHOT",
                                               c.cover.isEmpty() ? QString() : "snap/" + c.cover},
                                              {"ACTUALIZADO_CATALOG", c.firma}};
        if (!c.settings.isEmpty())
            header.append({"CATALOG_SETTINGS", c.settings});
        writeRow(xml, header);
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("body"));
        int n = 0;
        for (const QString &page : c.pages) {
            // Page numbers count from 1 and are appended to the catalog id: catalog "12" gets
            // "121", "122". The web row below uses id + "1" as its ESVENTANA, which is the
            // IDCONTENT of the first page.
            const QString idContent = c.id + QString::number(++n);
            writeRow(xml, {{"IDUNIVOCO", "P" + idContent},
                           {"IDSCHEDULER", c.scheduler},
                           {"CATALOG_ID", c.id},
                           {"APP", "CATALOGOMULTIMEDIA"},
                           {"ESVENTANA", "0"},
                           {"IDCONTENT", idContent},
                           {"NOMBRE", "Page " + QString::number(n)},
                           {"FILENAME", page},
                           {"PATHCONTENT", "docs/" + page}});
        }
        for (const auto &extra : c.extraRows)
            writeRow(xml, QList<QPair<QString, QString>>{{"IDSCHEDULER", c.scheduler}, {"CATALOG_ID", c.id}} + extra);
        writeRow(xml, {{"IDUNIVOCO", "W" + c.id},
                       {"IDSCHEDULER", c.scheduler},
                       {"CATALOG_ID", c.id},
                       {"APP", "CATALOGOMULTIMEDIA"},
                       {"ESVENTANA", c.id + "1"},
                       {"NOMBRE", "Web"},
                       {"TIPOCONTENIDO", "HTML"},
                       {"FILENAME", "NULL"},
                       {"PATHCONTENT", ""}});
        xml.writeEndElement();
        xml.writeEndElement();
        xml.writeEndDocument();
        // The write stands before "&& ok" here and below, so that an earlier failure does not skip
        // the remaining files.
        ok = writeFileBytes(m_dir + QStringLiteral("/catalogs/") + c.id + QStringLiteral(".xml"), doc) && ok;

        const QString content = m_dir + QStringLiteral("/content/");
        // The header row names the cover as "snap/" plus its base name, but the file is stored in
        // imgTmp under the "200_" name.
        if (!c.cover.isEmpty())
            ok = writeFileBytes(content + "imgTmp/" + coverName(c),
                                c.coverBytes.isEmpty() ? bytesOf(c, coverName(c)) : c.coverBytes)
                 && ok;
        // Seeded with the whole path below content/, unlike pages and thumbnails, which are seeded
        // with the bare file name.
        for (const QString &extra : c.extraFiles)
            ok = writeFileBytes(content + extra, bytesOf(c, extra)) && ok;
        for (const QString &page : c.pages) {
            ok = writeFileBytes(content + "docs/" + page, bytesOf(c, page)) && ok;
            ok = writeFileBytes(content + "imgTmp/" + thumbName(page), bytesOf(c, thumbName(page))) && ok;
        }
    }
    return ok;
}
