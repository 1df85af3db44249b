// The sample catalogs that ./run serves: every file their rows name is served
// and is a file of its kind.
#include "com/service/amf/AmfChannel.h"
#include "support/CatalogServer.h"
#include "support/QueryEnvelope.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QXmlStreamReader>
#include <QtTest>

// The single slot runs in two stages on one server: first it downloads the files named in the
// catalogs, then it signs in over AMF. A failed check returns from the slot at once, so a missing
// file also keeps the sign-in part from running.
class TestCatalogServerSample : public QObject {
    Q_OBJECT
private slots:
    void everyNamedFileIsServed();
};

namespace {
// Paths the client fetches for one fixture catalog file: the header's cover,
// each page's thumbnail and every row file that is not streamed.
QStringList fetchedPaths(const QString &catalogFile)
{
    QFile in(catalogFile);
    // An unreadable file adds no paths, and no error is raised here; the caller's minimum count is
    // what notices a lost fixture.
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QXmlStreamReader xml(&in);
    QStringList paths;
    // Malformed XML also ends the loop, because atEnd() turns true on a parse error, and the paths
    // gathered so far are returned.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"row")
            continue;
        const auto a = xml.attributes();
        // The header row names its cover by the second path segment: "uploads/c.jpg" gives
        // "c.jpg", while a value without a slash gives an empty text and adds nothing.
        if (a.value("ESVENTANA") == u"-1") {
            // a catalog without a cover names none
            const QString picture = a.value("PATHCONTENT_SNAPSHOT").toString().section('/', 1, 1);
            const QString prefix = a.value("TEXTO8") == u"H" ? "200_" : "113_";
            if (!picture.isEmpty())
                paths.append("imgTmp/" + prefix + picture);
            continue;
        }
        // Type and download mode are compared in upper case, so "Online" is skipped like "ONLINE".
        if (a.value("TIPOCONTENIDO").toString().toUpper() == u"HTML"
            || a.value("TIPOCONTENIDO").toString().toUpper() == u"VIDEO LIFE"
            || a.value("TIPODESCARGA").toString().toUpper() == u"ONLINE" || a.value("PATHCONTENT").isEmpty())
            continue;
        paths.append(a.value("PATHCONTENT").toString());
        // A PDF row also has ESVENTANA 0 but has no thumbnail, so only its own file is listed.
        if (a.value("ESVENTANA") == u"0" && a.value("TEXTO5") != u"PDFDOCUMENT")
            paths.append("imgTmp/160_" + a.value("FILENAME").toString());
    }
    return paths;
}

// Rows of the body of one fixture catalog file.
int bodyRows(const QString &catalogFile)
{
    QFile in(catalogFile);
    // The caller adds 1 to this result, so -1 makes it expect no rows at all, which its last check
    // then rejects.
    if (!in.open(QIODevice::ReadOnly))
        return -1;
    QXmlStreamReader xml(&in);
    int rows = 0;
    // The flag keeps a row that stands outside the body element out of the count.
    bool body = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == u"body")
            body = true;
        else if (xml.isEndElement() && xml.name() == u"body")
            body = false;
        else if (body && xml.isStartElement() && xml.name() == u"row")
            ++rows;
    }
    return rows;
}
} // namespace

void TestCatalogServerSample::everyNamedFileIsServed()
{
    const QString dir = CatalogServer::sampleFixtures();
    CatalogServer server(dir);
    QVERIFY2(server.isRunning(), qPrintable(server.startError()));

    QStringList paths;
    for (const QFileInfo &f : QDir(dir + "/catalogs").entryInfoList({"*.xml"}, QDir::Files))
        paths += fetchedPaths(f.absoluteFilePath());
    // Without a minimum count, an empty list would skip the download loop and pass.
    QVERIFY(paths.size() >= 10);
    QVERIFY(paths.contains("uploads/tarifas2026.pdf"));

    QNetworkAccessManager nam;
    for (const QString &path : std::as_const(paths)) {
        // Base and path are joined as plain text, so webUrl() has to end in a slash.
        QNetworkReply *reply = nam.get(QNetworkRequest(QUrl(server.webUrl().toString() + path)));
        QSignalSpy done(reply, &QNetworkReply::finished);
        QVERIFY(done.wait());
        const QByteArray body = reply->readAll();
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        // The first bytes are checked as well as the status, so an error page sent with 200 still
        // fails. A name with none of the four endings has to be a JPEG.
        const QByteArray magic = path.endsWith(".pdf")   ? QByteArray("%PDF")
                                 : path.endsWith(".png") ? QByteArray("\x89PNG")
                                 : path.endsWith(".swf") ? QByteArray("FWS")
                                 : path.endsWith(".avi") ? QByteArray("RIFF")
                                                         : QByteArray("\xFF\xD8\xFF");
        QVERIFY2(body.startsWith(magic), qPrintable(path));
        delete reply;
    }

    // Both sample accounts sign in and see their catalogs.
    AmfChannel channel(server.amfUrl());
    QDomDocument doc;
    testquery::Answer a = testquery::ask(channel, {testquery::catalogQuery("demo", "demo", "DEV")}, doc);
    QVERIFY2(a.ok, qPrintable(a.problem));
    QCOMPARE(a.control().attribute("TEXTO6"), QStringLiteral("OK"));
    QCOMPARE(a.rowIds(), QStringList({"TERMINALCONTROL", "C201", "C202", "C203", "C204", "C205", "C206", "C207", "C208",
                                      "C209", "C210", "C230"}));
    a = testquery::ask(channel, {testquery::catalogQuery("cliente", "qorvane", "DEV")}, doc);
    QCOMPARE(a.rowIds(), QStringList({"TERMINALCONTROL", "C202"}));
    a = testquery::ask(channel, {testquery::catalogQuery("demo", "demo", "DEV", "201", "BODY")}, doc);
    // the control row and every page and resource row
    QCOMPARE(a.rows().size(), 1 + bodyRows(dir + "/catalogs/201.xml"));
    QVERIFY(a.rows().size() > 1 + 3 + 10);
}

QTEST_GUILESS_MAIN(TestCatalogServerSample)
#include "tst_catalogserver_sample.moc"
