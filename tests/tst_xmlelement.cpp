/*
 * Checks how XmlElement is written and read back, running under QtTest without a GUI. Most tests
 * are table driven: a _data function names the rows and the function of the same base name runs
 * once per row. Two readings are compared. Settings keeps blank text and drops the prefix from
 * element names, while Message, used where parse gets no reading, drops blank runs and keeps
 * prefixes. Values travel through toCompactXml and toString and must come back unchanged, and
 * refused input must give no element but a reason.
 */
#include "com/util/XmlElement.h"

#include <QtTest>

using namespace Qt::StringLiterals;

using Reading = XmlElement::Reading;

namespace {
// Builds an element in one expression, so a table row can nest children inside it. Attributes are
// set in list order, and the expected bytes rely on that order, as with label before port.
XmlElement element(const QString &name, const QList<XmlElement::Attribute> &attributes, const QString &text = {},
                   const QList<XmlElement> &children = {})
{
    XmlElement e(name);
    for (const auto &a : attributes)
        e.setAttribute(a.first, a.second);
    e.setText(text);
    for (const auto &c : children)
        e.appendChild(c);
    return e;
}
} // namespace

// QtTest runs the private slots and finds the table of a test by the _data suffix, so a test and
// its table have to be renamed together.
class TestXmlElement : public QObject {
    Q_OBJECT

private slots:
    void compactWriting_data();
    void compactWriting();
    void settingsReadKeepsWhatWasWritten();

    void characterData_data();
    void characterData();
    void settingsReadUsesLocalNames();
    void namespacedDocumentsReadBackTheSame_data();
    void namespacedDocumentsReadBackTheSame();
    void byteParseRefusals_data();
    void byteParseRefusals();
    void byteParseEncoding_data();
    void byteParseEncoding();

    void childTextHelpers();
    void escapeAllReadsBack_data();
    void escapeAllReadsBack();
    void attributeControlsSurvive_data();
    void attributeControlsSurvive();
};

void TestXmlElement::compactWriting_data()
{
    QTest::addColumn<XmlElement>("element");
    QTest::addColumn<QByteArray>("expected");

    // A bare element is written with both tags, while the next row, with attributes but no
    // content, closes itself. Changing either form changes the bytes of written files.
    QTest::newRow("empty element keeps its end tag")
        << XmlElement(u"endpoint"_s) << QByteArray("<endpoint></endpoint>");
    QTest::newRow("attributes only") << element(u"server"_s, {{u"label"_s, u"L"_s}, {u"port"_s, u"8118"_s}})
                                     << QByteArray("<server label=\"L\" port=\"8118\"/>");
    // In text the double quote is escaped although XML does not ask for it, and the apostrophe
    // stays as it is.
    QTest::newRow("text escaped") << element(u"t"_s, {}, u"a & <b> \"q\" 'x'"_s)
                                  << QByteArray("<t>a &amp; &lt;b&gt; &quot;q&quot; 'x'</t>");
    // Tab and line feed become &#9; and &#10; because an XML reader turns literal ones inside an
    // attribute into spaces.
    QTest::newRow("attribute escaped") << element(u"u"_s, {{u"k"_s, u"a&b<c>\"d\"\te\nf"_s}})
                                       << QByteArray("<u k=\"a&amp;b&lt;c&gt;&quot;d&quot;&#9;e&#10;f\"/>");
    // The text "stray" belongs to an element that also has children, so it is missing from the
    // expected bytes. The leaf text "abc" is written.
    QTest::newRow("no indentation, text of a parent not written")
        << element(u"config"_s, {}, u"stray"_s,
                   {element(u"deviceID"_s, {}, u"abc"_s), XmlElement(u"endpoint"_s),
                    element(u"servers"_s, {}, {}, {element(u"server"_s, {{u"a"_s, u"1"_s}})})})
        << QByteArray("<config><deviceID>abc</deviceID><endpoint></endpoint><servers><server a=\"1\"/></servers>"
                      "</config>");
    // The expected side holds raw bytes: U+00F1 becomes c3 b1, U+00E9 becomes c3 a9 and U+20AC
    // becomes e2 82 ac, with no character references.
    QTest::newRow("utf-8") << element(u"terminal"_s, {{u"n"_s, u"\u00f1"_s}}, u"Jos\u00e9 \u20ac"_s)
                           << QByteArray("<terminal n=\"\xc3\xb1\">Jos\xc3\xa9 \xe2\x82\xac</terminal>");
}

void TestXmlElement::compactWriting()
{
    QFETCH(XmlElement, element);
    QFETCH(QByteArray, expected);
    // Compares bytes, not parsed trees, so attribute order, quote style and the choice of end tag
    // all count.
    QCOMPARE(element.toCompactXml(), expected);
}

void TestXmlElement::settingsReadKeepsWhatWasWritten()
{
    // A hand-written file (single quotes, blanks between elements) reads and
    // writes back in the compact form, with every value intact.
    const QByteArray file = "<config> <deviceID>id1</deviceID><terminal>  spaced  </terminal><pass> </pass>"
                            "<servers>\n  <server seleccionado='true' label='A &amp; B' web=\"x&#10;y\"/>\n"
                            "</servers></config>";
    QString why;
    const auto doc = XmlElement::parse(file, &why, Reading::Settings);
    QVERIFY2(doc, qPrintable(why));
    // Blanks around a value, and a value that is one single blank, are content here. The blanks
    // between elements must leave no trace in the written form below.
    QCOMPARE(doc->childText(u"terminal"_s), u"  spaced  "_s);
    QCOMPARE(doc->childText(u"pass"_s), u" "_s);
    const XmlElement server = doc->firstChild(u"servers"_s).firstChild(u"server"_s);
    QCOMPARE(server.attribute(u"label"_s), u"A & B"_s);
    // The file holds a character reference, which an XML reader turns into a real line feed that
    // attribute normalization leaves alone.
    QCOMPARE(server.attribute(u"web"_s), u"x\ny"_s);

    const QByteArray written = doc->toCompactXml();
    QCOMPARE(written, QByteArray("<config><deviceID>id1</deviceID><terminal>  spaced  </terminal><pass> </pass>"
                                 "<servers><server seleccionado=\"true\" label=\"A &amp; B\" web=\"x&#10;y\"/>"
                                 "</servers></config>"));
    // The parse results themselves are compared, so a second read that failed would fail here too.
    QCOMPARE(XmlElement::parse(written, nullptr, Reading::Settings), doc);
}

void TestXmlElement::characterData_data()
{
    QTest::addColumn<QByteArray>("xml");
    // An empty name makes the test look at the root's own text instead of a child's.
    QTest::addColumn<QString>("child"); // "" for the root
    QTest::addColumn<QString>("settingsText");
    QTest::addColumn<QString>("messageText");

    // The two readings part here: Settings returns the blank, Message returns nothing. The padded
    // row below shows that Message does not trim, since " v " keeps its blanks in both.
    QTest::newRow("blank value") << QByteArray("<c><t> </t></c>") << u"t"_s << u" "_s << QString();
    QTest::newRow("padded value") << QByteArray("<c><t> v </t></c>") << u"t"_s << u" v "_s << u" v "_s;
    // Three runs of characters meet here: two blanks, the CDATA x and two blanks. Settings joins
    // them into "  x  ", while Message drops the wholly blank runs and keeps "x".
    QTest::newRow("blanks around cdata") << QByteArray("<c><t>  <![CDATA[x]]>  </t></c>") << u"t"_s << u"  x  "_s
                                         << u"x"_s;
    QTest::newRow("entities") << QByteArray("<c><t>a &amp; b</t></c>") << u"t"_s << u"a & b"_s << u"a & b"_s;
    QTest::newRow("blank text beside children")
        << QByteArray("<c>\n  <t/>\n</c>") << QString() << QString() << QString();
    // Text next to a child element is kept by Settings and dropped by Message, whereas the purely
    // blank text of the row above is dropped by both.
    QTest::newRow("mixed content") << QByteArray("<c>note<t/></c>") << QString() << u"note"_s << QString();
}

void TestXmlElement::characterData()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, child);
    QFETCH(QString, settingsText);
    QFETCH(QString, messageText);

    const auto settings = XmlElement::parse(xml, nullptr, Reading::Settings);
    const auto message = XmlElement::parse(xml);
    // Both results are dereferenced below, so a failed parse has to end the test here.
    QVERIFY(settings && message);
    QCOMPARE(child.isEmpty() ? settings->text() : settings->childText(child), settingsText);
    QCOMPARE(child.isEmpty() ? message->text() : message->childText(child), messageText);
    // Reading text and bytes gives the same element.
    QCOMPARE(XmlElement::parse(QString::fromUtf8(xml)), message);
}

void TestXmlElement::settingsReadUsesLocalNames()
{
    const QByteArray xml = "<p:config xmlns:p=\"urn:x\"><p:terminal>u</p:terminal></p:config>";
    const auto settings = XmlElement::parse(xml, nullptr, Reading::Settings);
    const auto message = XmlElement::parse(xml);
    QVERIFY(settings && message);
    // Settings turns p:config into config, and lookups go by the bare name. Message keeps the
    // qualified name, so its lookup has to spell out p:terminal.
    QCOMPARE(settings->name(), u"config"_s);
    QCOMPARE(settings->childText(u"terminal"_s), u"u"_s);
    QCOMPARE(message->name(), u"p:config"_s);
    QCOMPARE(message->childText(u"p:terminal"_s), u"u"_s);
}

// A document with prefixed names reads back the same through both writers,
// in both readings: its namespace declarations are written with it.
void TestXmlElement::namespacedDocumentsReadBackTheSame_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("attribute"); // of the root element, read with its prefix
    QTest::addColumn<QString>("value");
    // The declaration can itself be read as an attribute, named xmlns:p with the value u, and that
    // is how the row checks that it was kept.
    QTest::newRow("prefixed element") << QByteArray("<p:a xmlns:p=\"u\"/>") << u"xmlns:p"_s << u"u"_s;
    // The prefix is used before it is declared in the same tag. That is legal, because a
    // declaration covers the whole tag it stands in.
    QTest::newRow("prefixed attribute") << QByteArray(
        "<config x:k=\"v\" xmlns:x=\"urn:x\"><terminal>t</terminal></config>")
                                        << u"x:k"_s << u"v"_s;
    // Prefix q is declared on the root and used one and two levels below it, so the declaration
    // has to be written where those uses can still see it.
    QTest::newRow("declared on an ancestor")
        << QByteArray("<r xmlns:q=\"urn:q\"><c q:k=\"1\"><q:d q:k=\"2\"/></c></r>") << u"xmlns:q"_s << u"urn:q"_s;
    QTest::newRow("default namespace") << QByteArray("<r xmlns=\"urn:d\" k=\"1\"><c/></r>") << u"k"_s << u"1"_s;
    // The inner element binds p to another namespace. The root must still report urn:1, and the
    // inner urn:2 must survive the comparison of the trees.
    QTest::newRow("prefix declared again below")
        << QByteArray("<p:r xmlns:p=\"urn:1\"><p:c xmlns:p=\"urn:2\" p:k=\"v\"/></p:r>") << u"xmlns:p"_s << u"urn:1"_s;
    // What the fuzz target of the reader found: a prefixed attribute whose
    // declaration was not written back.
    QTest::newRow("fuzz finding") << QByteArray("<a xmlns:b=\"c\" b:d=\"e\"/>") << u"b:d"_s << u"e"_s;
}

void TestXmlElement::namespacedDocumentsReadBackTheSame()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, attribute);
    QFETCH(QString, value);
    for (const Reading reading : {Reading::Message, Reading::Settings}) {
        QString why;
        const auto first = XmlElement::parse(xml, &why, reading);
        QVERIFY2(first, qPrintable(why));
        // Presence is checked apart from the value, so a lost attribute is reported as lost and
        // not as a wrong value.
        QVERIFY(first->hasAttribute(attribute));
        QCOMPARE(first->attribute(attribute), value);
        const auto compact = XmlElement::parse(first->toCompactXml(), &why, reading);
        QVERIFY2(compact, qPrintable(first->toCompactXml() + " : " + why));
        // Compares the whole trees, so a declaration lost on a nested element shows up even though
        // only one root attribute was read above.
        QCOMPARE(*compact, *first);
        const auto indented = XmlElement::parse(first->toString().toUtf8(), &why, reading);
        QVERIFY2(indented, qPrintable(first->toString() + " : " + why));
        // The indented copy is compared by its compact bytes. Text held by an element with
        // children does not count here, as the compact writer leaves it out.
        QCOMPARE(indented->toCompactXml(), first->toCompactXml());
    }
}

void TestXmlElement::byteParseRefusals_data()
{
    QTest::addColumn<QByteArray>("xml");
    // The entity is properly declared, yet the document must be refused and not expanded. The next
    // row asks the same for an entity that points to a file.
    QTest::newRow("internal entity") << QByteArray("<!DOCTYPE r [<!ENTITY x \"boom\">]><r>&x;</r>");
    QTest::newRow("external entity") << QByteArray(
        "<!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>");
    QTest::newRow("undeclared entity") << QByteArray("<r>&x;</r>");
    // The inner element is closed and only the root is left open, so input that stops early must
    // not pass as a shorter document.
    QTest::newRow("unclosed") << QByteArray("<config><terminal>u</terminal>");
    QTest::newRow("two roots") << QByteArray("<a/><b/>");
    QTest::newRow("not xml") << QByteArray("plain text");
    QTest::newRow("empty") << QByteArray();
}

void TestXmlElement::byteParseRefusals()
{
    QFETCH(QByteArray, xml);
    for (const Reading reading : {Reading::Message, Reading::Settings}) {
        // Declared inside the loop, so a message left by the first reading cannot satisfy the
        // check of the second.
        QString why;
        QVERIFY(!XmlElement::parse(xml, &why, reading));
        QVERIFY(!why.isEmpty());
    }
}

void TestXmlElement::byteParseEncoding_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::newRow("utf-8 without declaration") << QByteArray("<t>Jos\xc3\xa9</t>");
    // Here é is the single byte e9, which is not valid UTF-8 in this place. The row passes only if
    // the reader follows the declared encoding. Without a declaration, as in the row above, XML
    // means UTF-8.
    QTest::newRow("latin-1 declared") << QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><t>Jos\xe9</t>");
}

void TestXmlElement::byteParseEncoding()
{
    QFETCH(QByteArray, xml);
    const auto e = XmlElement::parse(xml, nullptr, Reading::Settings);
    QVERIFY(e);
    QCOMPARE(e->text(), u"Jos\u00e9"_s);
}

void TestXmlElement::childTextHelpers()
{
    XmlElement doc(u"config"_s);
    // Looking up a missing child gives an empty text and a child that tests false; neither lookup
    // is a failure.
    QCOMPARE(doc.childText(u"terminal"_s), QString());
    QVERIFY(!doc.child(u"terminal"_s));

    // On a name that is not there yet, setChildText adds the child at the end, which fixes the
    // order deviceID, terminal in the bytes below. appendChild adds a second terminal and does not
    // replace the first.
    doc.setChildText(u"deviceID"_s, u"d"_s);
    doc.setChildText(u"terminal"_s, u"first"_s);
    doc.appendChild(element(u"terminal"_s, {}, u"second"_s));
    doc.setChildText(u"terminal"_s, u"changed"_s);
    // An empty text empties the element but does not remove it, so it is written as a pair of
    // tags.
    doc.setChildText(u"deviceID"_s, QString());

    // The first child of the name is changed in place; nothing is added.
    QCOMPARE(doc.toCompactXml(),
             QByteArray(
                 "<config><deviceID></deviceID><terminal>changed</terminal><terminal>second</terminal></config>"));

    // child gives access to the element inside doc, so the new attribute must be visible when doc
    // is asked again.
    doc.child(u"terminal"_s)->setAttribute(u"k"_s, u"v"_s);
    QCOMPARE(doc.firstChild(u"terminal"_s).attribute(u"k"_s), u"v"_s);
}

void TestXmlElement::escapeAllReadsBack_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << u"Local 1"_s << u"Local 1"_s;
    // Unlike the compact writer, escapeAll also escapes the apostrophe, so its result fits between
    // single quotes.
    QTest::newRow("all five") << u"a&b<c>d'e\"f"_s << u"a&amp;b&lt;c&gt;d&apos;e&quot;f"_s;
    // Escaping is not skipped for text that looks escaped already: the value &amp; becomes
    // &amp;amp;, which a reader turns back into &amp;.
    QTest::newRow("already escaped") << u"&amp;"_s << u"&amp;amp;"_s;
    QTest::newRow("non-ascii") << u"\u00f1and\u00fa"_s << u"\u00f1and\u00fa"_s;
    // Written literally, CR LF would be read as one line feed in text and as a blank in an
    // attribute. As references, the characters come back one by one.
    QTest::newRow("line ends and tab") << u"a\r\nb\tc\nd"_s << u"a&#xD;&#xA;b&#x9;c&#xA;d"_s;
}

void TestXmlElement::escapeAllReadsBack()
{
    QFETCH(QString, value);
    QFETCH(QString, escaped);
    const QString esc = XmlElement::escapeAll(value);
    QCOMPARE(esc, escaped);

    // Safe in both quotes and in text.
    const QString doc = u"<a s='%1' d=\"%1\">%1</a>"_s.arg(esc);
    // The one escaped string stands in three places: a single-quoted attribute, a double-quoted
    // attribute and the text. It must give the same value in each.
    const auto e = XmlElement::parse(doc.toUtf8(), nullptr, Reading::Settings);
    QVERIFY(e);
    QCOMPARE(e->attribute(u"s"_s), value);
    QCOMPARE(e->attribute(u"d"_s), value);
    QCOMPARE(e->text(), value);
}

// A value with CR, LF or TAB in an attribute reads back as it was, through
// both writers and through a document carried in an attribute of another
// (as a query travels in the request envelope).
void TestXmlElement::attributeControlsSurvive_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("LF") << u"pa\nss"_s;
    QTest::newRow("CR") << u"pa\rss"_s;
    // Controls at both ends show whether a value is trimmed, and the pair shows whether CR LF is
    // folded into one character.
    QTest::newRow("CR LF") << u"\r\npass\r\n"_s;
    QTest::newRow("TAB") << u"\tpa ss\t"_s;
    QTest::newRow("with entities") << u"a&\n<\"'>\tb"_s;
}

void TestXmlElement::attributeControlsSurvive()
{
    QFETCH(QString, value);
    const XmlElement e = element(u"srv"_s, {{u"PASS"_s, value}});
    const auto indented = XmlElement::parse(e.toString());
    QVERIFY(indented);
    QCOMPARE(indented->attribute(u"PASS"_s), value);
    const auto compact = XmlElement::parse(e.toCompactXml(), nullptr, Reading::Settings);
    QVERIFY(compact);
    QCOMPARE(compact->attribute(u"PASS"_s), value);

    // The inner document is escaped a second time as an attribute value, so the ampersand of its
    // line feed reference becomes &amp; in the envelope. Reading the envelope removes one layer
    // and reading the query removes the other.
    const XmlElement outer = element(u"prms"_s, {{u"xmlParam"_s, element(u"srvs"_s, {}, {}, {e}).toString()}});
    const auto envelope = XmlElement::parse(outer.toString());
    QVERIFY(envelope);
    const auto query = XmlElement::parse(envelope->attribute(u"xmlParam"_s));
    QVERIFY(query);
    QCOMPARE(query->firstChild(u"srv"_s).attribute(u"PASS"_s), value);
}

// Supplies main with a QCoreApplication, so no display is needed. The moc include below is
// required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestXmlElement)
#include "tst_xmlelement.moc"
