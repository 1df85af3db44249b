#include "com/descargas/DownloadManager.h"
#include "com/descargas/Downloader.h"
#include "com/descargas/FileDownloader.h"
#include "com/descargas/events/DownloadInformationUpdateEvent.h"
#include "support/CatalogServer.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kRetryMs = 150;  // lowered retry pause
constexpr int kStallMs = 1000; // lowered wait for a silent server
constexpr qint64 kMiB = 1024 * 1024;

// Deterministic bytes that differ at every offset, so a shifted write shows.
QByteArray content(qint64 size, quint32 seed)
{
    QByteArray data(size, Qt::Uninitialized);
    quint32 x = seed * 2654435761u + 1;
    for (qint64 i = 0; i < size; ++i) {
        x = x * 1664525u + 1013904223u;
        data[i] = char(x >> 24);
    }
    return data;
}

// The strong ETag the local catalog server gives a file of these bytes.
QByteArray etagOf(const QByteArray &bytes)
{
    return '"' + QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex().left(20) + '"';
}

} // namespace

// A fixture folder with content files, the server over it, an uploads folder
// and a downloader with lowered intervals and spies on its three reports.
struct Rig {
    QTemporaryDir dir;
    QHash<QString, QByteArray> files;
    std::unique_ptr<CatalogServer> server;
    std::unique_ptr<Downloader> downloader;
    std::unique_ptr<QSignalSpy> updated, progress, allOk;

    explicit Rig(const QHash<QString, QByteArray> &serverFiles) : files(serverFiles)
    {
        writeFileBytes(fixture() + QStringLiteral("/accounts.txt"), {});
        for (auto it = files.cbegin(); it != files.cend(); ++it)
            writeFileBytes(fixture() + QStringLiteral("/content/") + it.key(), it.value());
        server = std::make_unique<CatalogServer>(fixture());
        downloader =
            std::make_unique<Downloader>(uploads(),
                                         QStringLiteral("http://127.0.0.1:%1/JVT/JvtServlet").arg(server->port()));
        DownloadManager *m = downloader->downloadHelper();
        m->setRetryInterval(kRetryMs);
        m->setMoveRetryInterval(20);
        m->setSpeedInterval(50);
        updated = std::make_unique<QSignalSpy>(downloader.get(), &Downloader::resourceUpdated);
        progress = std::make_unique<QSignalSpy>(downloader.get(), &Downloader::downloadProgress);
        allOk = std::make_unique<QSignalSpy>(downloader.get(), &Downloader::downloadAllOk);
    }

    QString fixture() const { return dir.filePath(QStringLiteral("fixture")); }
    QString uploads() const { return dir.filePath(QStringLiteral("Qorvane/uploads")); }
    QString finalPath(const QString &name) const { return uploads() + u'/' + name; }
    QString tempPath(const QString &name) const { return uploads() + QStringLiteral("/temp/") + name + ".tmp"; }

    // A partial temporary file left by an earlier transfer of the server's
    // file as it is now: its first bytes and the validator of its answer.
    bool holdPartial(const QString &name, qint64 size, const QByteArray &version = {})
    {
        const QByteArray of = version.isNull() ? files.value(name) : version;
        return writeFileBytes(tempPath(name), of.left(size))
               && FileDownloader::writeValidator(tempPath(name), {etagOf(of), of.size()});
    }

    // Replaces a file on the server.
    bool replace(const QString &name, const QByteArray &bytes)
    {
        files.insert(name, bytes);
        return writeFileBytes(fixture() + QStringLiteral("/content/") + name, bytes);
    }

    void start(const QStringList &names)
    {
        QList<DownloadItem> items;
        for (const QString &n : names)
            items.append({n, n});
        downloader->start(items);
    }

    // One header the server received for one content file, for each request in order.
    QStringList received(const QString &name, const QString &header) const
    {
        QStringList out;
        const QJsonArray log = server->requests();
        for (const auto &v : log) {
            const QJsonObject r = v.toObject();
            if (r.value(QStringLiteral("path")).toString() == QStringLiteral("/JVT/") + name)
                out.append(r.value(header).toString());
        }
        return out;
    }
    QStringList ranges(const QString &name) const { return received(name, QStringLiteral("range")); }

    QStringList updatedNames() const
    {
        QStringList out;
        for (const auto &args : *updated)
            out.append(args.at(0).value<ResourceUpdatedEvent>().filename);
        return out;
    }

    QList<DownloadProgressEvent> progressEvents() const
    {
        QList<DownloadProgressEvent> out;
        for (const auto &args : *progress)
            out.append(args.at(0).value<DownloadProgressEvent>());
        return out;
    }
};

class TestDownloader : public QObject {
    Q_OBJECT
private slots:
    void batchWithoutTransfers_data();
    void batchWithoutTransfers();
    void freshFiles();
    void resumesFromTemporaryFile();
    void placedFileCarriesNoValidator_data();
    void placedFileCarriesNoValidator();
    void fullAnswerToResumedRequest_data();
    void fullAnswerToResumedRequest();
    void recoversFromFailedTransfers_data();
    void recoversFromFailedTransfers();
    void slowTransferIsNotCut();
    void redirectKeepsTheRange();
    void replacedFileStartsAgain_data();
    void replacedFileStartsAgain();
    void notFoundIsSkipped();
    void rangeNotSatisfiable_data();
    void rangeNotSatisfiable();
    void unsafeNamesAreNeverFetched_data();
    void unsafeNamesAreNeverFetched();
    void contentAddresses_data();
    void contentAddresses();
    void finalFileAppearingDuringTransferCountsAsInPlace();
    void fileInPlaceWhenItsRetryComes();
    void progressFiguresOfTheCurrentTransfer();
    void unknownLengthGivesZeroPercent();
    void moveIntoPlaceRetries_data();
    void moveIntoPlaceRetries();
    void cancelDuringRetryPauseLeavesNothingBehind();
    void disposeDuringTransferLeavesNothingBehind();
    void newStartSilencesThePreviousBatch();
    void waitingFilesHaveNoTransferYet();
};

// Files in place and empty lists answer before start returns, without the network.
void TestDownloader::batchWithoutTransfers_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("requested");
    QTest::addColumn<QStringList>("reported");
    QTest::newRow("empty list") << QStringList{} << QStringList{} << QStringList{};
    QTest::newRow("all in place") << QStringList{"a.jpg", "sub/b.jpg"} << QStringList{"a.jpg", "sub/b.jpg"}
                                  << QStringList{"a.jpg", "sub/b.jpg"};
    QTest::newRow("repeated name reported once")
        << QStringList{"a.jpg"} << QStringList{"a.jpg", "a.jpg"} << QStringList{"a.jpg"};
}

void TestDownloader::batchWithoutTransfers()
{
    QFETCH(QStringList, present);
    QFETCH(QStringList, requested);
    QFETCH(QStringList, reported);
    QTemporaryDir dir;
    const QString uploads = dir.filePath(QStringLiteral("uploads"));
    for (const QString &n : present)
        QVERIFY(writeFileBytes(uploads + u'/' + n, "x"));
    // Port 9 on loopback: any attempt to fetch would fail and keep the batch open.
    Downloader d(uploads, QStringLiteral("http://127.0.0.1:9/JVT/JvtServlet"));
    QSignalSpy updated(&d, &Downloader::resourceUpdated);
    QSignalSpy allOk(&d, &Downloader::downloadAllOk);
    QList<DownloadItem> items;
    for (const QString &n : requested)
        items.append({n, n});
    d.start(items);
    QStringList names;
    for (const auto &args : updated)
        names.append(args.at(0).value<ResourceUpdatedEvent>().filename);
    names.sort();
    QCOMPARE(names, reported);
    QCOMPARE(allOk.size(), 1);
}

void TestDownloader::freshFiles()
{
    Rig rig({{"a.bin", content(300000, 1)}, {"imgTmp/b.bin", content(70000, 2)}});
    rig.server->addFault(QStringLiteral(".bin"), QStringLiteral("delay"), 150, 2);
    QElapsedTimer clock;
    clock.start();
    // A repeated name is fetched once, from the address of its first entry.
    rig.downloader->start({{QStringLiteral("a.bin"), QStringLiteral("a.bin")},
                           {QStringLiteral("imgTmp/b.bin"), QStringLiteral("imgTmp/b.bin")},
                           {QStringLiteral("a.bin"), QStringLiteral("elsewhere/a.bin")}});
    QTRY_COMPARE(rig.allOk->size(), 1);
    QVERIFY(clock.elapsed() >= 300); // one transfer at a time
    QVERIFY(rig.ranges("elsewhere/a.bin").isEmpty());
    QStringList names = rig.updatedNames();
    names.sort();
    QCOMPARE(names, (QStringList{"a.bin", "imgTmp/b.bin"}));
    for (const QString &n : {QStringLiteral("a.bin"), QStringLiteral("imgTmp/b.bin")}) {
        QCOMPARE(readFileBytes(rig.finalPath(n)), rig.files.value(n));
        QVERIFY(!QFile::exists(rig.tempPath(n)));
        QCOMPARE(rig.ranges(n), QStringList{"bytes=0-"});
    }
}

void TestDownloader::resumesFromTemporaryFile()
{
    const QByteArray whole = content(500000, 3);
    Rig rig({{"c.bin", whole}});
    QVERIFY(rig.holdPartial("c.bin", 123457));
    rig.start({"c.bin"});
    QTRY_COMPARE(rig.allOk->size(), 1);
    QCOMPARE(rig.ranges("c.bin"), QStringList{"bytes=123457-"});
    QCOMPARE(rig.received("c.bin", "ifRange"), QStringList{QString::fromLatin1(etagOf(whole))});
    QVERIFY(!QFile::exists(FileDownloader::validatorPath(rig.tempPath("c.bin"))));
    QCOMPARE(readFileBytes(rig.finalPath("c.bin")), whole);
    QVERIFY(!QFile::exists(rig.tempPath("c.bin")));
}

// The validator belongs to the temporary file only: whichever way the file
// came, the file put in place carries none.
void TestDownloader::placedFileCarriesNoValidator_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("held"); // bytes of an earlier transfer kept, with its validator
    QTest::newRow("small file, one write") << qint64(900) << qint64(0);
    QTest::newRow("large file, many writes") << qint64(3 * kMiB) << qint64(0);
    QTest::newRow("resumed") << qint64(200000) << qint64(70000);
}

void TestDownloader::placedFileCarriesNoValidator()
{
    QFETCH(qint64, size);
    QFETCH(qint64, held);
    const QByteArray whole = content(size, 30);
    Rig rig({{"x.bin", whole}});
    if (held > 0)
        QVERIFY(rig.holdPartial("x.bin", held));
    rig.start({"x.bin"});
    QTRY_COMPARE(rig.allOk->size(), 1);
    QCOMPARE(readFileBytes(rig.finalPath("x.bin")), whole);
    QCOMPARE(rig.ranges("x.bin"), QStringList{QStringLiteral("bytes=%1-").arg(held)});
    QVERIFY(!FileDownloader::readValidator(rig.finalPath("x.bin")));
    QVERIFY(!QFile::exists(FileDownloader::validatorPath(rig.tempPath("x.bin"))));
    QVERIFY(!QFile::exists(rig.tempPath("x.bin")));
}

// A server that ignores the range: the answer replaces the temporary file
// from offset 0, including any bytes past the answer's end.
void TestDownloader::fullAnswerToResumedRequest_data()
{
    QTest::addColumn<qint64>("held");
    QTest::newRow("temporary file shorter") << qint64(150000);
    QTest::newRow("temporary file longer") << qint64(250000);
}

void TestDownloader::fullAnswerToResumedRequest()
{
    QFETCH(qint64, held);
    const QByteArray whole = content(200000, 4);
    Rig rig({{"d.bin", whole}});
    QVERIFY(writeFileBytes(rig.tempPath("d.bin"), content(held, 99)));
    QVERIFY(FileDownloader::writeValidator(rig.tempPath("d.bin"), {etagOf(whole), whole.size()}));
    rig.server->addFault(QStringLiteral("d.bin"), QStringLiteral("no-range"), 0, 1);
    rig.start({"d.bin"});
    QTRY_COMPARE(rig.allOk->size(), 1);
    QCOMPARE(rig.ranges("d.bin"), QStringList{QStringLiteral("bytes=%1-").arg(held)});
    QCOMPARE(readFileBytes(rig.finalPath("d.bin")), whole);
}

// Every fault ends with the file in place byte for byte, after the pauses of
// its failed attempts; a short file is never moved into place.
void TestDownloader::recoversFromFailedTransfers_data()
{
    QTest::addColumn<QStringList>("kinds"); // faults given together, each for count requests
    QTest::addColumn<qint64>("value");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("failures"); // attempts that fail and pause the batch
    // Bytes kept from the failed attempts, which the last one does not ask for again.
    QTest::addColumn<qint64>("keptMin");
    QTest::addColumn<qint64>("keptMax");
    QTest::newRow("dropped mid-body") << QStringList{"drop"} << qint64(100000) << 1 << 1 << qint64(1) << qint64(100000);
    // The whole body arrived; the retry's 416 then puts the kept file in place.
    QTest::newRow("body shorter than Content-Length")
        << QStringList{"wrong-length"} << qint64(5000) << 1 << 1 << qint64(400000) << qint64(400000);
    QTest::newRow("500 twice") << QStringList{"status"} << qint64(500) << 2 << 2 << qint64(0) << qint64(0);
    QTest::newRow("206 without Content-Range")
        << QStringList{"no-content-range"} << qint64(0) << 1 << 1 << qint64(0) << qint64(0);
    // A whole answer without a length: a cut connection would look like the
    // end, so it never counts as complete; the next request (a range past
    // what arrived, for the same version) tells.
    QTest::newRow("no length, ends with the connection")
        << QStringList{"no-range", "no-length"} << qint64(0) << 1 << 1 << qint64(400000) << qint64(400000);
    // Cut before its last chunk: the HTTP layer may report that as an end,
    // which the next request shows to be none; the rest is then resumed.
    QTest::newRow("chunked, cut before its last chunk")
        << QStringList{"no-range", "chunked", "drop"} << qint64(100000) << 1 << 1 << qint64(0) << qint64(100000);
    // Whole, with its last chunk: the next request finds nothing past its end.
    QTest::newRow("chunked, whole") << QStringList{"no-range", "chunked"} << qint64(0) << 1 << 1 << qint64(400000)
                                    << qint64(400000);
    // A part whose Content-Range gives the length needs no other.
    QTest::newRow("part without Content-Length, cut")
        << QStringList{"no-length", "drop"} << qint64(100000) << 1 << 1 << qint64(1) << qint64(100000);
    // A server that stops answering, before its answer or in the middle of
    // its body, never closes the connection: the transfer gives up on it.
    QTest::newRow("no answer") << QStringList{"hold"} << qint64(0) << 1 << 1 << qint64(0) << qint64(0);
    QTest::newRow("stalled mid-body") << QStringList{"stall"} << qint64(100000) << 1 << 1 << qint64(1)
                                      << qint64(100000);
    QTest::newRow("301 followed") << QStringList{"redirect"} << qint64(301) << 1 << 0 << qint64(0) << qint64(0);
    QTest::newRow("302 twice followed") << QStringList{"redirect"} << qint64(302) << 2 << 0 << qint64(0) << qint64(0);
    // The first request and five redirects: one too many.
    QTest::newRow("redirects past five") << QStringList{"redirect"} << qint64(302) << 6 << 1 << qint64(0) << qint64(0);
}

void TestDownloader::recoversFromFailedTransfers()
{
    QFETCH(QStringList, kinds);
    QFETCH(qint64, value);
    QFETCH(int, count);
    QFETCH(int, failures);
    QFETCH(qint64, keptMin);
    QFETCH(qint64, keptMax);
    const QByteArray whole = content(400000, 5);
    Rig rig({{"e.bin", whole}, {"f.bin", content(1000, 6)}});
    for (const QString &kind : kinds)
        rig.server->addFault(QStringLiteral("e.bin"), kind, value, count);
    if (failures == 0) // a failed attempt would wait longer than the batch is given
        rig.downloader->downloadHelper()->setRetryInterval(60000);
    rig.downloader->downloadHelper()->setStallTimeout(kStallMs);
    QElapsedTimer clock;
    clock.start();
    rig.start({"e.bin", "f.bin"});
    QTRY_COMPARE(rig.allOk->size(), 1);
    // Each failure pauses the whole batch before the next attempt.
    QVERIFY(clock.elapsed() >= qint64(failures) * kRetryMs);
    QCOMPARE(readFileBytes(rig.finalPath("e.bin")), whole);
    QCOMPARE(rig.updatedNames().count("e.bin"), 1);
    const QStringList ranges = rig.ranges("e.bin");
    QVERIFY2(ranges.size() >= failures + 1, qPrintable(ranges.join(u',')));
    QCOMPARE(ranges.first(), QStringLiteral("bytes=0-"));
    const qint64 kept = ranges.last().mid(6).chopped(1).toLongLong();
    QVERIFY2(kept >= keptMin && kept <= keptMax, qPrintable(ranges.join(u',')));
}

// A slow server whose bytes keep coming is waited for, however long the
// whole file takes.
void TestDownloader::slowTransferIsNotCut()
{
    const QByteArray whole = content(150000, 9);
    Rig rig({{"s.bin", whole}});
    rig.server->addFault(QStringLiteral("s.bin"), QStringLiteral("slow"), 100000, 1);
    rig.downloader->downloadHelper()->setStallTimeout(500);
    rig.downloader->downloadHelper()->setRetryInterval(60000);
    QElapsedTimer clock;
    clock.start();
    rig.start({"s.bin"});
    QTRY_COMPARE_WITH_TIMEOUT(rig.allOk->size(), 1, 15000);
    QVERIFY(clock.elapsed() >= 1000);
    QCOMPARE(rig.ranges("s.bin"), QStringList{"bytes=0-"});
    QCOMPARE(readFileBytes(rig.finalPath("s.bin")), whole);
}

// A followed redirect keeps the request's range and its validator.
void TestDownloader::redirectKeepsTheRange()
{
    const QByteArray whole = content(300000, 22);
    Rig rig({{"x.bin", whole}});
    QVERIFY(rig.holdPartial("x.bin", 1000));
    rig.server->addFault(QStringLiteral("x.bin"), QStringLiteral("redirect"), 302, 1);
    rig.start({"x.bin"});
    QTRY_COMPARE(rig.allOk->size(), 1);
    QCOMPARE(rig.ranges("x.bin"), (QStringList{"bytes=1000-", "bytes=1000-"}));
    QCOMPARE(rig.received("x.bin", "ifRange").last(), QString::fromLatin1(etagOf(whole)));
    QCOMPARE(readFileBytes(rig.finalPath("x.bin")), whole);
}

// The server replaced a file while a partial copy of the old version
// waited: the copy is not continued with the new version's bytes.
void TestDownloader::replacedFileStartsAgain_data()
{
    QTest::addColumn<qint64>("newSize");
    QTest::addColumn<bool>("serverHonoursIfRange");
    QTest::addColumn<int>("requests");
    // The cut is read as it comes, or only once the server has closed the
    // connection: the first look then finds the whole cut answer and its
    // end, the order a busy machine gives. Such a cut fits the socket buffers.
    QTest::addColumn<qint64>("cut");
    QTest::addColumn<bool>("readAfterClose");
    QTest::newRow("same length") << qint64(400000) << true << 2 << qint64(150000) << false;
    QTest::newRow("longer") << qint64(450000) << true << 2 << qint64(150000) << false;
    QTest::newRow("shorter") << qint64(200000) << true << 2 << qint64(150000) << false;
    // Without If-Range the server sends the rest of the new version: its
    // total differs, so the file starts again from 0.
    QTest::newRow("longer, If-Range ignored") << qint64(450000) << false << 3 << qint64(150000) << false;
    QTest::newRow("same length, cut read after the close") << qint64(400000) << true << 2 << qint64(20000) << true;
    QTest::newRow("longer, If-Range ignored, cut read after the close")
        << qint64(450000) << false << 3 << qint64(20000) << true;
}

void TestDownloader::replacedFileStartsAgain()
{
    QFETCH(qint64, newSize);
    QFETCH(bool, serverHonoursIfRange);
    QFETCH(int, requests);
    QFETCH(qint64, cut);
    QFETCH(bool, readAfterClose);
    Rig rig({{"y.bin", content(400000, 23)}});
    if (readAfterClose)
        rig.server->addFault(QStringLiteral("y.bin"), QStringLiteral("hold"), 0, 1);
    rig.server->addFault(QStringLiteral("y.bin"), QStringLiteral("drop"), cut, 1);
    if (!serverHonoursIfRange)
        rig.server->addFault(QStringLiteral("y.bin"), QStringLiteral("ignore-if-range"), 0, -1);
    rig.downloader->downloadHelper()->setRetryInterval(60000);
    rig.start({"y.bin"});
    if (readAfterClose) {
        QTRY_COMPARE(rig.ranges("y.bin").size(), 1);
        QVERIFY(rig.server->releaseAndAwaitClose(QStringLiteral("y.bin")));
    }
    QTRY_COMPARE(rig.downloader->downloadHelper()->pendingTimers(), 1); // the drop failed; the retry waits
    QCOMPARE(QFileInfo(rig.tempPath("y.bin")).size(), cut);
    const QByteArray newer = content(newSize, 24);
    QVERIFY(rig.replace("y.bin", newer));
    rig.downloader->downloadHelper()->setRetryInterval(kRetryMs);
    rig.start({"y.bin"});
    QTRY_COMPARE(rig.allOk->size(), 1);
    QCOMPARE(readFileBytes(rig.finalPath("y.bin")), newer);
    // Every request is one of the downloader's own: its HTTP client asks
    // again by itself only on a kept connection, and none is kept here.
    const QStringList ranges = rig.ranges("y.bin");
    QVERIFY2(ranges.size() == requests, qPrintable(ranges.join(u',')));
    QCOMPARE(ranges.first(), QStringLiteral("bytes=0-"));
    const qsizetype offered = ranges.lastIndexOf(QRegularExpression(QStringLiteral("bytes=[1-9][0-9]*-")));
    QVERIFY2(offered > 0, qPrintable(ranges.join(u','))); // the partial copy was offered, with its validator
    QCOMPARE(ranges.at(offered), QStringLiteral("bytes=%1-").arg(cut));
    QCOMPARE(rig.received("y.bin", "ifRange").at(offered), QString::fromLatin1(etagOf(content(400000, 23))));
    if (!serverHonoursIfRange)
        QCOMPARE(ranges.last(), QStringLiteral("bytes=0-"));
}

void TestDownloader::notFoundIsSkipped()
{
    Rig rig({{"g.bin", content(2000, 7)}});
    rig.start({"missing.bin", "g.bin"});
    QTRY_COMPARE(rig.allOk->size(), 1);
    QCOMPARE(rig.updatedNames(), QStringList{"g.bin"});
    QVERIFY(!QFile::exists(rig.finalPath("missing.bin")));
    QVERIFY(!QFile::exists(rig.tempPath("missing.bin"))); // nor an empty temporary file
}

void TestDownloader::rangeNotSatisfiable_data()
{
    QTest::addColumn<QByteArray>("held"); // the temporary file before the batch
    QTest::addColumn<int>("requests");    // requests the file takes
    QTest::addColumn<QString>("firstRange");
    const QByteArray whole = content(64000, 8);
    QTest::newRow("temporary file already complete") << whole << 1 << "bytes=64000-";
    QTest::newRow("temporary file longer than the file") << (whole + "tail") << 2 << "bytes=64004-";
}

void TestDownloader::rangeNotSatisfiable()
{
    QFETCH(QByteArray, held);
    QFETCH(int, requests);
    QFETCH(QString, firstRange);
    Rig rig({{"h.bin", content(64000, 8)}});
    QVERIFY(writeFileBytes(rig.tempPath("h.bin"), held));
    QVERIFY(FileDownloader::writeValidator(rig.tempPath("h.bin"), {etagOf(rig.files.value("h.bin")), 64000}));
    rig.start({"h.bin"});
    QTRY_COMPARE(rig.allOk->size(), 1);
    QCOMPARE(rig.updatedNames(), QStringList{"h.bin"});
    QCOMPARE(readFileBytes(rig.finalPath("h.bin")), rig.files.value("h.bin"));
    const QStringList ranges = rig.ranges("h.bin");
    QCOMPARE(ranges.size(), requests);
    QCOMPARE(ranges.first(), firstRange);
    if (requests > 1)
        QCOMPARE(ranges.last(), QStringLiteral("bytes=0-"));
}

void TestDownloader::unsafeNamesAreNeverFetched_data()
{
    QTest::addColumn<QString>("filename");
    QTest::addColumn<QString>("pathContent");
    QTest::newRow("name leaves uploads") << "../evil.bin"
                                         << "i.bin";
    QTest::newRow("name climbs from a sub folder") << "imgTmp/../../evil.bin"
                                                   << "i.bin";
    QTest::newRow("absolute name") << "/tmp/evil.bin"
                                   << "i.bin";
    QTest::newRow("server path climbs") << "i.bin"
                                        << "../i.bin";
    QTest::newRow("server path with backslash") << "i.bin"
                                                << "..\\i.bin";
    QTest::newRow("name segment over 255 bytes") << QString(5000, u'n') << "i.bin";
    QTest::newRow("server path climbs when decoded") << "i.bin"
                                                     << "%2e%2e/i.bin";
    QTest::newRow("server path climbs from a folder") << "i.bin"
                                                      << "a/%2e%2e/%2e%2e/i.bin";
    QTest::newRow("empty server path") << "i.bin"
                                       << "";
}

void TestDownloader::contentAddresses_data()
{
    QTest::addColumn<QString>("pathContent");
    QTest::addColumn<QString>("address"); // empty: refused
    const QString base = QStringLiteral("http://127.0.0.1:8118/JVT/");
    QTest::newRow("plain") << "imgTmp/160_a.jpg" << base + "imgTmp/160_a.jpg";
    QTest::newRow("encoded blank") << "docs/a%20b.jpg" << base + "docs/a%20b.jpg";
    QTest::newRow("blank") << "docs/a b.jpg" << base + "docs/a%20b.jpg";
    QTest::newRow("UTF-8") << "docs/p%C3%A1gina.jpg" << base + "docs/p%C3%A1gina.jpg";
    QTest::newRow("query and fragment stay in the path") << "a?b=1#c" << base + "a%3Fb=1%23c";
    QTest::newRow("another address stays below the folder") << "http://evil:1/x" << base + "http://evil:1/x";
    QTest::newRow("encoded percent is a name") << "%252e%252e/x" << base + "%252e%252e/x";
    QTest::newRow("dot dot") << "../x"
                             << "";
    QTest::newRow("encoded dot dot") << "%2e%2e/x"
                                     << "";
    QTest::newRow("encoded dot dot inside") << "a/%2e%2e/%2e%2e/x"
                                            << "";
    QTest::newRow("encoded slash") << "..%2fx"
                                   << "";
    QTest::newRow("dot") << "./x"
                         << "";
    QTest::newRow("absolute") << "/x"
                              << "";
    QTest::newRow("network path") << "//evil/x"
                                  << "";
    QTest::newRow("backslash") << "a\\x"
                               << "";
}

// PATHCONTENT is a path below the content folder, whatever it holds.
void TestDownloader::contentAddresses()
{
    QFETCH(QString, pathContent);
    QFETCH(QString, address);
    const auto url = Downloader::contentUrl(QUrl(QStringLiteral("http://127.0.0.1:8118/JVT/")), pathContent);
    QCOMPARE(url ? url->toString(QUrl::FullyEncoded) : QString(), address);
    QCOMPARE(Downloader::acceptsContentPath(pathContent), !address.isEmpty());
}

void TestDownloader::unsafeNamesAreNeverFetched()
{
    QFETCH(QString, filename);
    QFETCH(QString, pathContent);
    Rig rig({{"i.bin", content(1000, 9)}, {"j.bin", content(1000, 10)}});
    rig.downloader->start({{filename, pathContent}, {QStringLiteral("j.bin"), QStringLiteral("j.bin")}});
    QTRY_COMPARE(rig.allOk->size(), 1);
    QCOMPARE(rig.updatedNames(), QStringList{"j.bin"});
    for (const auto &r : rig.server->requests()) // only j.bin is asked for
        QCOMPARE(r.toObject().value(QStringLiteral("path")).toString(), QStringLiteral("/JVT/j.bin"));
    QVERIFY(!QFile::exists(rig.dir.filePath("Qorvane/evil.bin")));
    QVERIFY(!QFile::exists("/tmp/evil.bin"));
}

void TestDownloader::finalFileAppearingDuringTransferCountsAsInPlace()
{
    Rig rig({{"k.bin", content(5000, 11)}});
    rig.server->addFault(QStringLiteral("k.bin"), QStringLiteral("delay"), 300, 1);
    rig.start({"k.bin"});
    QVERIFY(writeFileBytes(rig.finalPath("k.bin"), "another engine's copy"));
    QTRY_COMPARE(rig.allOk->size(), 1);
    QCOMPARE(rig.updatedNames(), QStringList{"k.bin"});
    QCOMPARE(readFileBytes(rig.finalPath("k.bin")), QByteArray("another engine's copy"));
    QVERIFY(!QFile::exists(rig.tempPath("k.bin")));
}

// The batch still ends when the retried file needs no transfer any more.
void TestDownloader::fileInPlaceWhenItsRetryComes()
{
    Rig rig({{"w.bin", content(1000, 21)}});
    rig.server->addFault(QStringLiteral("w.bin"), QStringLiteral("status"), 500, 1);
    rig.start({"w.bin"});
    QTRY_COMPARE(rig.downloader->downloadHelper()->pendingTimers(), 1);
    QVERIFY(writeFileBytes(rig.finalPath("w.bin"), "another engine's copy"));
    const qsizetype requests = rig.ranges("w.bin").size();
    QTRY_COMPARE(rig.allOk->size(), 1);
    QCOMPARE(rig.updatedNames(), QStringList{"w.bin"});
    QCOMPARE(rig.ranges("w.bin").size(), requests); // not fetched again
}

void TestDownloader::progressFiguresOfTheCurrentTransfer()
{
    const QByteArray whole = content(5 * kMiB, 12);
    Rig rig({{"m.bin", whole}, {"n.bin", content(kMiB / 2, 13)}});
    QVERIFY(rig.holdPartial("m.bin", kMiB));
    rig.start({"m.bin", "n.bin"});
    QTRY_COMPARE(rig.allOk->size(), 1);

    // Split by transfer: the size figure changes when the next transfer begins.
    const auto events = rig.progressEvents();
    QVERIFY(!events.isEmpty());
    QMap<double, QList<DownloadProgressEvent>> bySize;
    for (const auto &e : events) {
        QCOMPARE(e.type, DownloadProgressEvent::DOWNLOAD_PROGRESS);
        bySize[e.total].append(e);
    }
    // The resumed file shows its missing 4 MiB, not the whole 5 MiB.
    QCOMPARE(bySize.keys(), (QList<double>{0.5, 4.0}));
    QVERIFY(bySize[4.0].first().percent < 100.0);
    for (const auto &transfer : bySize) {
        for (qsizetype i = 1; i < transfer.size(); ++i) {
            QVERIFY(transfer[i].percent >= transfer[i - 1].percent);
            QVERIFY(transfer[i].value <= transfer[i - 1].value);
        }
        QCOMPARE(transfer.last().percent, 100.0);
        QCOMPARE(transfer.last().value, 0.0);
        QCOMPARE(transfer.last().totalFiles, 2.0);
    }
    // The counter of completed files moves on between the two transfers.
    QCOMPARE(events.first().filesDownloaded, 0.0);
    QCOMPARE(events.last().filesDownloaded, 1.0);

    const auto info = DownloadInformationUpdateEvent::fromProgress(events.last());
    QCOMPARE(info.type, DownloadInformationUpdateEvent::DOWNLOAD_INFOUPDATE_PORCENTAJE);
    QCOMPARE(info.cantidadDescargas, events.last().total);
    QCOMPARE(info.cantidadDescargados, events.last().value);
    QCOMPARE(info.porcentajeDescargado, events.last().percent);
    QCOMPARE(info.totalArchivosPorDescargar, 2.0);
    QCOMPARE(info.totalArchivosDescargados, 1.0);
}

// A chunked response has no declared length: its end counts once a second
// answer of the same version agrees (here a whole body of the same length,
// from a server without ranges). Its progress shows no percentage.
void TestDownloader::unknownLengthGivesZeroPercent()
{
    const QByteArray whole = content(600000, 14);
    Rig rig({{"p.bin", whole}});
    rig.server->addFault(QStringLiteral("p.bin"), QStringLiteral("no-range"), 0, -1);
    rig.server->addFault(QStringLiteral("p.bin"), QStringLiteral("chunked"), 0, -1);
    rig.start({"p.bin"});
    QTRY_COMPARE(rig.allOk->size(), 1);
    QCOMPARE(readFileBytes(rig.finalPath("p.bin")), whole);
    QCOMPARE(rig.ranges("p.bin"), (QStringList{"bytes=0-", "bytes=600000-"}));
    const auto events = rig.progressEvents();
    QVERIFY(!events.isEmpty());
    for (const auto &e : events) {
        QCOMPARE(e.percent, 0.0);
        QCOMPARE(e.total, 0.0);
        QCOMPARE(e.value, 0.0);
    }
}

void TestDownloader::moveIntoPlaceRetries_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("retried until it succeeds") << false;
    QTest::newRow("cancel stops the retries") << true;
}

// A plain file where the final file's folder belongs makes every move fail.
void TestDownloader::moveIntoPlaceRetries()
{
    QFETCH(bool, cancel);
    const QByteArray whole = content(1000, 20);
    Rig rig({{"blocked/v.bin", whole}});
    const QString blocker = rig.uploads() + QStringLiteral("/blocked");
    QVERIFY(writeFileBytes(blocker, "not a folder"));
    rig.start({"blocked/v.bin"});
    DownloadManager *m = rig.downloader->downloadHelper();
    QTRY_COMPARE(m->numberOfFilesAlreadyDownloaded(), 1);
    QVERIFY(waitPastInterval(20)); // a few failed moves
    QCOMPARE(m->pendingTimers(), 1);
    QCOMPARE(rig.updated->size(), 0);
    if (cancel) {
        rig.downloader->cancelarDescargasPendientes();
        QCOMPARE(m->pendingTimers(), 0);
    }
    QVERIFY(QFile::remove(blocker));
    if (cancel) {
        // the moment of the next move passes
        QVERIFY(waitPastInterval(20));
        QCOMPARE(rig.updated->size(), 0);
        QCOMPARE(rig.allOk->size(), 0);
        // The complete temporary file is kept; the next batch puts it in place.
        QCOMPARE(readFileBytes(rig.tempPath("blocked/v.bin")), whole);
        rig.start({"blocked/v.bin"});
    }
    QTRY_COMPARE(rig.allOk->size(), 1);
    QCOMPARE(rig.updatedNames(), QStringList{"blocked/v.bin"});
    QCOMPARE(readFileBytes(rig.finalPath("blocked/v.bin")), whole);
    QCOMPARE(rig.ranges("blocked/v.bin"), cancel ? (QStringList{"bytes=0-", "bytes=1000-"}) : QStringList{"bytes=0-"});
}

void TestDownloader::cancelDuringRetryPauseLeavesNothingBehind()
{
    Rig rig({{"q.bin", content(1000, 15)}});
    rig.server->addFault(QStringLiteral("q.bin"), QStringLiteral("status"), 500, -1);
    rig.start({"q.bin"});
    DownloadManager *m = rig.downloader->downloadHelper();
    QTRY_COMPARE(m->pendingTimers(), 1); // the retry waits
    rig.downloader->cancelarDescargasPendientes();
    QCOMPARE(m->pendingTimers(), 0);
    QVERIFY(!m->speedTimerActive());
    const qsizetype requests = rig.ranges("q.bin").size();
    QVERIFY(waitPastInterval(kRetryMs));
    QCOMPARE(rig.ranges("q.bin").size(), requests);
    QCOMPARE(rig.updated->size(), 0);
    QCOMPARE(rig.allOk->size(), 0);
    QVERIFY(!QFile::exists(rig.tempPath("q.bin")));
}

void TestDownloader::disposeDuringTransferLeavesNothingBehind()
{
    Rig rig({{"r.bin", content(1000, 16)}, {"s.bin", content(1000, 17)}});
    rig.server->addFault(QStringLiteral("r.bin"), QStringLiteral("hold"), 0, 1);
    rig.server->addFault(QStringLiteral("s.bin"), QStringLiteral("hold"), 0, 1);
    rig.start({"r.bin", "s.bin"});
    QTRY_VERIFY(!rig.server->requests().isEmpty());
    QPointer<DownloadManager> m = rig.downloader->downloadHelper();
    rig.downloader->dispose();
    const qsizetype requests = rig.server->requests().size();
    QVERIFY(!rig.downloader->downloadHelper());
    QTRY_VERIFY(m.isNull());
    // the held answers come late, and the moment of a retry passes
    QVERIFY(rig.server->releaseAndSettle(QStringLiteral("r.bin")) >= 0);
    QVERIFY(rig.server->releaseAndSettle(QStringLiteral("s.bin")) >= 0);
    QVERIFY(waitPastInterval(kRetryMs));
    QCOMPARE(rig.server->requests().size(), requests);
    QVERIFY(rig.ranges("s.bin").isEmpty());
    QCOMPARE(rig.updated->size(), 0);
    QCOMPARE(rig.progress->size(), 0);
    QCOMPARE(rig.allOk->size(), 0);
    QVERIFY(!QFile::exists(rig.finalPath("r.bin")));
    rig.downloader->start({{QStringLiteral("s.bin"), QStringLiteral("s.bin")}}); // a disposed engine stays quiet
    QCOMPARE(rig.allOk->size(), 0);
}

// A second batch cancels the first: nothing of the first is reported afterwards.
void TestDownloader::newStartSilencesThePreviousBatch()
{
    Rig rig({{"t.bin", content(1000, 18)}, {"u.bin", content(1000, 19)}});
    rig.server->addFault(QStringLiteral("t.bin"), QStringLiteral("status"), 500, -1);
    rig.start({"t.bin"});
    QTRY_COMPARE(rig.downloader->downloadHelper()->pendingTimers(), 1);
    rig.start({"u.bin"});
    QTRY_COMPARE(rig.allOk->size(), 1);
    QCOMPARE(rig.updatedNames(), QStringList{"u.bin"});
    const qsizetype tRequests = rig.ranges("t.bin").size();
    QVERIFY(waitPastInterval(kRetryMs));
    QCOMPARE(rig.ranges("t.bin").size(), tRequests);
    QCOMPARE(rig.allOk->size(), 1);
    QCOMPARE(rig.downloader->downloadHelper()->pendingTimers(), 0);
}

// A batch of thousands keeps one transfer object, not one per file: a waiting
// file's transfer is made at its turn and reads its temporary file then.
void TestDownloader::waitingFilesHaveNoTransferYet()
{
    const QByteArray second = content(200000, 21);
    Rig rig({{"w1.bin", content(1000, 20)}, {"w2.bin", second}, {"w3.bin", content(1000, 22)}});
    rig.server->addFault(QStringLiteral("w1.bin"), QStringLiteral("hold"), 0, 1);
    rig.start({"w1.bin", "w2.bin", "w3.bin"});
    QTRY_VERIFY(!rig.server->requests().isEmpty());
    DownloadManager *m = rig.downloader->downloadHelper();
    QCOMPARE(m->findChildren<FileDownloader *>().size(), 1);
    QCOMPARE(m->numberOfFilesToDownload(), 3);
    // left while the first transfer runs, resumed when its turn comes
    QVERIFY(rig.holdPartial("w2.bin", 5000));
    QVERIFY(rig.server->releaseAndSettle(QStringLiteral("w1.bin")) >= 0);
    QTRY_COMPARE(rig.allOk->size(), 1);
    QCOMPARE(rig.ranges("w2.bin"), QStringList{"bytes=5000-"});
    QCOMPARE(readFileBytes(rig.finalPath("w2.bin")), second);
    QCOMPARE(m->numberOfFilesAlreadyDownloaded(), 3);
    // finished transfers go too
    QTRY_COMPARE(m->findChildren<FileDownloader *>().size(), 0);
}

QTEST_GUILESS_MAIN(TestDownloader)
#include "tst_downloader.moc"
