/*
 * Feeds a Catalog one index row and checks the properties, default covers and change signals that
 * come out, and checks the RowText and SafePath helpers with plain values. A row is built in
 * layers: the settings XML is escaped into a field of the header XML, and indexRow puts that
 * header beside the typed index columns. The tests that load a catalog hold a PlayerState in
 * scope, and the cover test puts its picture below that object's documents folder. Every test
 * builds its own objects; the one that changes the process's current folder puts it back.
 */
#include "com/Catalog.h"
#include "com/Page.h"
#include "com/Resource.h"
#include "com/util/RowText.h"
#include "com/util/SafePath.h"
#include "platform/Folders.h"
#include "support/PlayerState.h"
#include "support/RowFixtures.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <cmath>

using namespace Qt::StringLiterals;
using RowFixtures::rowXml;
using RowFixtures::serverEscape;

namespace {

// Numbers and booleans stay typed variants, so the catalog's text getters have to convert them.
// indexColumnsAndNotifications expects these same literals, so a value changed here must be
// changed there too.
QVariantMap indexRow(const QString &header)
{
    return {{u"IDUNIVOCO"_s, u"U7"_s}, {u"IDSCHEDULER"_s, 42}, {u"SINCRONIZADO"_s, true}, {u"ACTUALIZACIONES"_s, false},
            {u"OCULTO"_s, false},      {u"FAVORITO"_s, true},  {u"RATING"_s, 3.5},        {u"CATALOGID"_s, 9},
            {u"FIRMA"_s, 1234},        {u"ROW"_s, header}};
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot ending in _data fills the table for
// its namesake, which then runs once for each row, with fresh local objects each time.
class TestCatalog : public QObject {
    Q_OBJECT

private slots:
    void percentDecode_data();
    void percentDecode();
    void readNumber_data();
    void readNumber();
    void fileUrl_data();
    void fileUrl();
    void resolveInSeveralFolders();

    void loadCatalogInfo_data();
    void loadCatalogInfo();
    void indexColumnsAndNotifications();
    void textFieldsChangeAlone_data();
    void textFieldsChangeAlone();
    void coverFileAndUnsafeName();
    void shippedFallbackCovers();
};

// Each code stands for one UTF-16 unit, not for a UTF-8 byte, and a sequence that is cut short or
// not hexadecimal is copied unchanged instead of being dropped.
void TestCatalog::percentDecode_data()
{
    QTest::addColumn<QString>("encoded");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("plain") << u"abc"_s << u"abc"_s;
    QTest::newRow("two digits") << u"%3Cs%20a%3D%22b%22/%3E"_s << u"<s a=\"b\"/>"_s;
    QTest::newRow("lower-case hex") << u"%3c%3e"_s << u"<>"_s;
    // E9 alone is not valid UTF-8, so a decoder that gathers bytes as UTF-8 would not give é here.
    QTest::newRow("latin-1 code") << u"%E9"_s << u"\u00e9"_s;
    QTest::newRow("16-bit unit") << u"%u20AC%u00e9"_s << u"\u20ac\u00e9"_s;
    QTest::newRow("plus stays") << u"a+b"_s << u"a+b"_s;
    QTest::newRow("lone percent") << u"100%"_s << u"100%"_s;
    QTest::newRow("percent, one digit") << u"%4"_s << u"%4"_s;
    QTest::newRow("percent, non-hex") << u"%G1"_s << u"%G1"_s;
    // %u needs four digits. With only two, the %XX rule is tried next, and since u is not a hex
    // digit the text stays as it is.
    QTest::newRow("short %u falls back to %XX rule") << u"%u12"_s << u"%u12"_s;
    QTest::newRow("%u with non-hex") << u"%u12G4"_s << u"%u12G4"_s;
    // Decoding is a single pass: %25 becomes a percent sign and the following 41 is plain text.
    // Decoding the result again would give A.
    QTest::newRow("percent encoded percent") << u"%2541"_s << u"%41"_s;
    // The _s literal carries its length, so the expected string has three characters. Built from a
    // bare pointer it would end at the NUL.
    QTest::newRow("NUL code") << u"a%00b"_s << QString(u"a\0b"_s);
}

void TestCatalog::percentDecode()
{
    QFETCH(QString, encoded);
    QFETCH(QString, decoded);
    QCOMPARE(RowText::percentDecode(encoded), decoded);
}

// Blank text counts as zero, while text that is only partly a number is rejected whole: 12px gives
// NaN, not 12.
void TestCatalog::readNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value"); // NaN: not a number
    const double nan = std::nan("");
    QTest::newRow("empty") << u""_s << 0.0;
    QTest::newRow("blanks only") << u"  "_s << 0.0;
    QTest::newRow("integer") << u"12"_s << 12.0;
    QTest::newRow("surrounding blanks") << u" 12 \t"_s << 12.0;
    QTest::newRow("decimal") << u"1.0"_s << 1.0;
    QTest::newRow("negative") << u"-3.5"_s << -3.5;
    QTest::newRow("leading dot") << u".5"_s << 0.5;
    QTest::newRow("exponent") << u"2e3"_s << 2000.0;
    QTest::newRow("leading zero") << u"007"_s << 7.0;
    QTest::newRow("word") << u"true"_s << nan;
    QTest::newRow("comma decimal") << u"1,5"_s << nan;
    QTest::newRow("trailing text") << u"12px"_s << nan;
    QTest::newRow("inner blank") << u"1 2"_s << nan;
    QTest::newRow("hex") << u"0x10"_s << nan;
    QTest::newRow("infinity word") << u"inf"_s << nan;
    QTest::newRow("sign only") << u"-"_s << nan;
    QTest::newRow("bare exponent") << u"1e"_s << nan;
}

void TestCatalog::readNumber()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    const double got = RowText::readNumber(text);
    // NaN in the table means the text must be refused. The message then prints the number that was
    // wrongly read.
    if (std::isnan(value))
        QVERIFY2(std::isnan(got), qPrintable(QString::number(got)));
    else
        QCOMPARE(got, value);
}

// The table holds only paths, because the expected address is computed from each one in the test.
void TestCatalog::fileUrl_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("plain") << u"/home/ana/Documents/Qorvane/uploads/page_1.jpg"_s;
    QTest::newRow("root file") << u"/a"_s;
    QTest::newRow("folder") << u"/home/ana/uploads/"_s;
    QTest::newRow("dot segments") << u"/home/./ana/../uploads/a.jpg"_s;
    QTest::newRow("double slash inside") << u"/home//ana/a.jpg"_s;
    QTest::newRow("leading double slash") << u"//server/share/a.jpg"_s;
    QTest::newRow("blank") << u"/home/ana/my page.jpg"_s;
    QTest::newRow("percent") << u"/home/ana/100%.jpg"_s;
    // Left bare, these two would start a fragment and a query and cut the path short, so they must
    // appear as %23 and %3F.
    QTest::newRow("hash and question mark") << u"/home/ana/a#b?c.jpg"_s;
    QTest::newRow("sub-delimiters") << u"/home/ana/a!$&'()*+,;=:@~b.jpg"_s;
    QTest::newRow("non-ASCII") << u"/home/ana/p\u00e1gina_\u20ac.jpg"_s;
    // With no leading slash there is no authority part either: the address is file:uploads/a.jpg.
    QTest::newRow("relative") << u"uploads/a.jpg"_s;
}

// Whatever way the address is made, it is the one Qt makes of the path.
void TestCatalog::fileUrl()
{
    QFETCH(QString, path);
    QCOMPARE(RowText::fileUrl(path), QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
}

// Names resolved in turn inside different folders, absolute and relative,
// land in the folder each call names.
void TestCatalog::resolveInSeveralFolders()
{
    QCOMPARE(SafePath::resolve(u"/base/one"_s, u"a.jpg"_s), u"/base/one/a.jpg"_s);
    QCOMPARE(SafePath::resolve(u"/base/two/"_s, u"a.jpg"_s), u"/base/two/a.jpg"_s);
    QCOMPARE(SafePath::resolve(u"/base/one"_s, u"b/c.jpg"_s), u"/base/one/b/c.jpg"_s);
    // This would end up in /base/two, outside the folder given, and the refusal is reported as an
    // empty string.
    QCOMPARE(SafePath::resolve(u"/base/one"_s, u"../two/a.jpg"_s), QString());

    QTemporaryDir first, second;
    QVERIFY(first.isValid() && second.isValid());
    const QString before = QDir::currentPath();
    // Runs on an early return from a failed check as well. Being declared after the two temporary
    // folders, it is destroyed before them, so the process has left them by the time they are
    // removed.
    const auto back = qScopeGuard([&before] { QDir::setCurrent(before); });
    QVERIFY(QDir::setCurrent(first.path()));
    const QString inFirst = SafePath::resolve(u"uploads"_s, u"a.jpg"_s);
    // Compared with currentPath() and not first.path(), since the system may report the folder
    // with its symbolic links resolved.
    QCOMPARE(inFirst, QDir::currentPath() + u"/uploads/a.jpg"_s);
    QVERIFY(QDir::setCurrent(second.path()));
    // Same arguments as before, but the current folder has moved. A base folder remembered by its
    // relative name would still point into the first one.
    const QString inSecond = SafePath::resolve(u"uploads"_s, u"a.jpg"_s);
    QCOMPARE(inSecond, QDir::currentPath() + u"/uploads/a.jpg"_s);
    QVERIFY(inFirst != inSecond);
}

void TestCatalog::loadCatalogInfo_data()
{
    QTest::addColumn<QString>("settings"); // plain text, encoded as the server does
    QTest::addColumn<QString>("orientation");
    QTest::addColumn<QString>("tipoCatalogo");
    QTest::addColumn<bool>("notShare");
    QTest::addColumn<bool>("notScroll");
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("cover");

    // The fallback cover follows the orientation: exactly H gives the landscape one, while V, h
    // and an empty value give the portrait one.
    const QString H = Catalog::DEFAULT_COVER_H, V = Catalog::DEFAULT_COVER_V;
    QTest::newRow("document catalog, frame")
        << u"<s tipoCatalogo=\"DOC\" catalogWidth=\"1024\" catalogHeight=\" 768 \" format=\"A4\"/>"_s << u"H"_s
        << u"DOC"_s << false << false << 1024.0 << 768.0 << u"A4"_s << H;
    QTest::newRow("no tipoCatalogo is QZM")
        << u"<s/>"_s << u"V"_s << u"QZM"_s << false << false << 0.0 << 0.0 << u""_s << V;
    QTest::newRow("lower-case doc is QZM")
        << u"<s tipoCatalogo=\"doc\"/>"_s << u""_s << u"QZM"_s << false << false << 0.0 << 0.0 << u""_s << V;
    QTest::newRow("switches set by 1") << u"<s notShare=\"1\" notScroll=\"1\"/>"_s << u"H"_s << u"QZM"_s << true << true
                                       << 0.0 << 0.0 << u""_s << H;
    // Switches are compared as text, so even 1.0, which as a number equals 1, leaves notScroll
    // off.
    QTest::newRow("switches not set by true") << u"<s notShare=\"true\" notScroll=\"1.0\"/>"_s << u"H"_s << u"QZM"_s
                                              << false << false << 0.0 << 0.0 << u""_s << H;
    // The tag is never closed. Attributes that come before the error must not be half applied, so
    // the type and the switch keep their defaults; the orientation lies outside the settings and
    // still picks the cover.
    QTest::newRow("malformed settings") << u"<s tipoCatalogo=\"DOC\" notShare=\"1\""_s << u"H"_s << u"QZM"_s << false
                                        << false << 0.0 << 0.0 << u""_s << H;
    // Expanding the entity would yield DOC. The expected QZM shows that settings with a DTD count
    // for nothing.
    QTest::newRow("settings with a DTD") << u"<!DOCTYPE s [<!ENTITY e \"DOC\">]><s tipoCatalogo=\"&e;\"/>"_s << u"H"_s
                                         << u"QZM"_s << false << false << 0.0 << 0.0 << u""_s << H;
    // The same rules as in readNumber: a word gives NaN, an empty attribute gives zero. Only the
    // width may be NaN in this table, as the height is compared directly.
    QTest::newRow("frame not a number") << u"<s catalogWidth=\"wide\" catalogHeight=\"\"/>"_s << u"H"_s << u"QZM"_s
                                        << false << false << std::nan("") << 0.0 << u""_s << H;
    QTest::newRow("lower-case h is portrait")
        << u"<s/>"_s << u"h"_s << u"QZM"_s << false << false << 0.0 << 0.0 << u""_s << V;
}

void TestCatalog::loadCatalogInfo()
{
    QFETCH(QString, settings);
    QFETCH(QString, orientation);
    PlayerState folders;

    Catalog c;
    // The settings are XML carried inside the header's XML, hence the escaping. The file name
    // matches no picture, so every row must end with a fallback cover.
    c.loadCatalogInfo(indexRow(rowXml({{u"TEXTO6"_s, u"Spring"_s},
                                       {u"TEXTO7"_s, u"New models"_s},
                                       {u"TEXTO8"_s, orientation},
                                       {u"FILENAME"_s, u"200_cover.jpg"_s}, // not on disk
                                       {u"CATALOG_SETTINGS"_s, serverEscape(settings)},
                                       {u"ESVENTANA"_s, u"-1"_s}})));

    QTEST(c.tipoCatalogo(), "tipoCatalogo");
    QTEST(c.notShare(), "notShare");
    QTEST(c.notScroll(), "notScroll");
    QFETCH(double, width);
    if (std::isnan(width))
        QVERIFY(std::isnan(c.catalogWidth()));
    else
        QCOMPARE(c.catalogWidth(), width);
    QTEST(c.catalogHeight(), "height");
    QTEST(c.catalogFormat(), "format");
    QTEST(c.pathContent(), "cover");
    // The name from the row is kept behind the imgTmp/ prefix even though no such file was found.
    QCOMPARE(c.fileName(), u"imgTmp/200_cover.jpg"_s);
    QCOMPARE(c.nombre(), u"Spring"_s);
    QCOMPARE(c.descripcion(), u"New models"_s);
    QCOMPARE(c.orientation(), orientation);
}

namespace {

// These must be the property names Catalog declares, as they are looked up by text at run time.
// The list drives both the snapshot and the table: 12 names with two values each make 24 rows.
const char *const kTextFields[] = {"idUnivoco",     "idCatalogo",      "descripcion",
                                   "idScheduler",   "pathPdfDocument", "nativePathPdfDocument",
                                   "firmaCatalogo", "fileName",        "catalogFormat",
                                   "nombre",        "orientation",     "tipoCatalogo"};

// Takes a snapshot through the property system, so that one comparison of two maps covers the
// field under test and all its neighbours.
QHash<QString, QString> textFields(const Catalog &c)
{
    QHash<QString, QString> values;
    for (const char *name : kTextFields)
        values.insert(QString::fromLatin1(name), c.property(name).toString());
    return values;
}

} // namespace

void TestCatalog::textFieldsChangeAlone_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("value");
    for (const char *name : kTextFields) {
        QTest::addRow("%s longer", name) << QByteArray(name) << u"Ñandú — ein längerer Text 目录"_s;
        QTest::addRow("%s emptied", name) << QByteArray(name) << QString();
    }
}

// Every text field of a loaded catalog is set alone: the others keep their
// values, and only its own signal (and one observableChanged) is sent.
void TestCatalog::textFieldsChangeAlone()
{
    QFETCH(QByteArray, field);
    QFETCH(QString, value);
    PlayerState folders;
    Catalog c;
    // The row and the two setters below give every listed field some text, so that emptying any of
    // them is a real change.
    c.loadCatalogInfo(indexRow(rowXml({{u"TEXTO6"_s, u"Früh"_s},
                                       {u"TEXTO7"_s, u"Neue Modelle"_s},
                                       {u"TEXTO8"_s, u"V"_s},
                                       {u"FILENAME"_s, u"200_c.jpg"_s},
                                       {u"CATALOG_SETTINGS"_s, serverEscape(u"<s format=\"A4\"/>"_s)},
                                       {u"ESVENTANA"_s, u"-1"_s}})));
    c.setPathPdfDocument(u"file:///doc.pdf"_s);
    c.setNativePathPdfDocument(u"/doc.pdf"_s);
    QHash<QString, QString> expected = textFields(c);
    // Also catches a misspelled name in the list, since an unknown property reads as empty.
    QVERIFY(!expected.value(QString::fromLatin1(field)).isEmpty());

    const QMetaProperty property = c.metaObject()->property(c.metaObject()->indexOfProperty(field));
    // The signal differs from row to row, so it is taken from the property's metadata. Both spies
    // start after the loading and count only what follows.
    QSignalSpy own(&c, property.notifySignal());
    QSignalSpy any(&c, &Catalog::observableChanged);
    QVERIFY(c.setProperty(field, value));
    // Only this entry of the snapshot is altered, so any other field that moved makes the maps
    // differ. The value must also read back exactly: a fileName set this way gains no imgTmp/
    // prefix.
    expected.insert(QString::fromLatin1(field), value);
    QCOMPARE(textFields(c), expected);
    QCOMPARE(own.size(), 1);
    QCOMPARE(any.size(), 1);
    QVERIFY(c.setProperty(field, value)); // the same value again
    QCOMPARE(own.size(), 1);
    QCOMPARE(any.size(), 1);
}

void TestCatalog::indexColumnsAndNotifications()
{
    PlayerState folders;
    Catalog c;
    // The spies are in place before the first load, because that load must itself be counted as
    // one change.
    QSignalSpy nombre(&c, &Catalog::nombreChanged);
    QSignalSpy sincronizado(&c, &Catalog::sincronizadoChanged);
    // With no TEXTO8 and an empty file name, the catalog should show the portrait fallback and a
    // fileName of just the prefix.
    const QVariantMap row = indexRow(rowXml({{u"TEXTO6"_s, u"Spring"_s}, {u"FILENAME"_s, u""_s}}));
    c.loadCatalogInfo(row);

    QCOMPARE(c.idUnivoco(), u"U7"_s);
    QCOMPARE(c.idScheduler(), u"42"_s); // numbers become their decimal text
    QCOMPARE(c.idCatalogo(), u"9"_s);
    QCOMPARE(c.firmaCatalogo(), u"1234"_s);
    QVERIFY(c.sincronizado());
    QVERIFY(!c.actualizaciones());
    QVERIFY(c.favorito());
    QCOMPARE(c.rating(), 3.5);
    QCOMPARE(c.fileName(), u"imgTmp/"_s);
    QCOMPARE(c.pathContent(), Catalog::DEFAULT_COVER_V);
    QCOMPARE(nombre.count(), 1);
    QCOMPARE(sincronizado.count(), 1);

    // the same values again notify nothing
    c.loadCatalogInfo(row);
    // The counts are totals since the spies were created, so staying at 1 means the second load
    // sent nothing.
    QCOMPARE(nombre.count(), 1);
    QCOMPARE(sincronizado.count(), 1);
}

void TestCatalog::coverFileAndUnsafeName()
{
    PlayerState folders;
    const QString uploads = folders.folders().documents() + u"/Qorvane/uploads"_s;
    QVERIFY(QDir().mkpath(uploads));
    // The blank in the name forces the address to be encoded. The file stays empty, as it only has
    // to exist to be chosen as cover.
    QFile f(uploads + u"/200_my cover.jpg"_s);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();

    Catalog c;
    c.loadCatalogInfo(indexRow(rowXml({{u"TEXTO8"_s, u"H"_s}, {u"FILENAME"_s, u"200_my cover.jpg"_s}})));
    QCOMPARE(QUrl(c.pathContent()).toLocalFile(), f.fileName());
    // Checked on the raw text, because QUrl would also accept an unencoded blank and the round
    // trip above would still succeed.
    QVERIFY(c.pathContent().contains(u"my%20cover"_s));
    // a cover set later takes the place of the downloaded one, told once
    QSignalSpy cover(&c, &Catalog::pathContentChanged);
    c.setPathContent(Catalog::DEFAULT_COVER_H);
    c.setPathContent(Catalog::DEFAULT_COVER_H);
    QCOMPARE(cover.count(), 1);
    QCOMPARE(c.pathContent(), Catalog::DEFAULT_COVER_H);

    // a name that would leave the uploads folder counts as no cover
    Catalog bad;
    // The path leads back to the picture that does exist, so only the rule about names can bring
    // the fallback. Unlike a missing file, a refused name is also dropped from fileName.
    bad.loadCatalogInfo(indexRow(rowXml({{u"TEXTO8"_s, u"H"_s}, {u"FILENAME"_s, u"../uploads/200_my cover.jpg"_s}})));
    QCOMPARE(bad.pathContent(), Catalog::DEFAULT_COVER_H);
    QCOMPARE(bad.fileName(), u"imgTmp/"_s);
}

void TestCatalog::shippedFallbackCovers()
{
    // the application folder ships a landscape and a portrait fallback
    for (const auto &[path, landscape] :
         {std::pair{Catalog::DEFAULT_COVER_H, true}, {Catalog::DEFAULT_COVER_V, false}}) {
        QImageReader reader(QStringLiteral(QZM_BIN_DIR) + u'/' + path);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        // The reader takes the size from the picture's header without decoding it, and returns an
        // invalid size when it cannot.
        const QSize size = reader.size();
        QVERIFY2(size.isValid(), qPrintable(path));
        QCOMPARE(size.width() > size.height(), landscape);
    }
}

// Reading images needs no window system, so a main without a GUI application is enough. The moc
// output is included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCatalog)
#include "tst_catalog.moc"
