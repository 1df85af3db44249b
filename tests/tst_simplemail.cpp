/*
 * Checks how a mail leaves the program by two routes: the share helpers for Android and iOS, which
 * call a native extension, and a mailto link handed to the URL opener. Fakes of both platform
 * services are installed before each test and record what reaches them, so a test calls the real
 * helper and then reads the fake's list of calls or opened links. The link tests also parse the
 * link again, to prove that no text breaks out of its field. Missing extensions, refused addresses
 * and an opener that does not handle the link are covered as well.
 */
#include "components/share/AndroidShareHelper.h"
#include "components/share/IOSShareHelper.h"
#include "platform/MailLink.h"
#include "platform/NativeExtensions.h"
#include "platform/UrlOpener.h"
#include "qzm_build_settings.h"
#include "support/PlayerState.h"
#include "support/fakes/PlatformFakes.h"

#include <QTest>
#include <QUrlQuery>

class TestSimpleMail : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void androidSendSimpleMail_data();
    void androidSendSimpleMail();
    void iosSendSimpleMailPutsAddressThird();
    void iosSendPDFMailAttachesOneDescriptor();
    void missingPluginsSendNothing();

    void mailtoLink_data();
    void mailtoLink();
    void mailtoRefusesAddress_data();
    void mailtoRefusesAddress();
    void openMailGoesThroughOpener();

private:
    std::unique_ptr<PlayerState> m_state;
    // Borrowed pointers into the fakes that init() hands over with std::move; the test must not
    // delete them.
    platform::NativeExtensionsFake *m_ext = nullptr;
    platform::UrlOpenerFake *m_opener = nullptr;
};

// Qt Test runs this before each test function and each data row, so the recorded lists start empty
// every time. The raw pointers are taken before the move, because the unique_ptr is null after it.
void TestSimpleMail::init()
{
    m_state = std::make_unique<PlayerState>();
    auto ext = std::make_unique<platform::NativeExtensionsFake>();
    m_ext = ext.get();
    platform::NativeExtensions::install(std::move(ext));
    auto opener = std::make_unique<platform::UrlOpenerFake>();
    m_opener = opener.get();
    platform::UrlOpener::install(std::move(opener));
}

void TestSimpleMail::cleanup() { m_state.reset(); }

void TestSimpleMail::androidSendSimpleMail_data()
{
    QTest::addColumn<bool>("withAttachment");
    QTest::addColumn<QVariantList>("expected");
    // This row passes three arguments, yet the extension must still receive four, the last one
    // empty.
    QTest::newRow("three strings") << false << QVariantList{"ventas@example.com", "", "", ""};
    QTest::newRow("pdf attached") << true
                                  << QVariantList{"", "QZM Content", "check the attachment",
                                                  "file:///docs/Qorvane/uploads/ficha.pdf"};
}

// The expected list is both the input and the expected arguments, since the helper must pass its
// strings on unchanged and in the same order.
void TestSimpleMail::androidSendSimpleMail()
{
    QFETCH(bool, withAttachment);
    QFETCH(QVariantList, expected);
    if (withAttachment)
        AndroidShareHelper::sendSimpleMail(expected[0].toString(), expected[1].toString(), expected[2].toString(),
                                           expected[3].toString());
    else
        AndroidShareHelper::sendSimpleMail(expected[0].toString(), expected[1].toString(), expected[2].toString());

    QCOMPARE(m_ext->calls.size(), 1);
    QCOMPARE(m_ext->calls[0].extensionId, QString::fromUtf8(BuildSettings::pluginNativeUtils));
    QCOMPARE(m_ext->calls[0].function, QStringLiteral("sendMail"));
    QCOMPARE(m_ext->calls[0].args.size(), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(m_ext->calls[0].args[i].toString(), expected[i].toString());
    // the bridge is made for the one mail and gone with it
    QVERIFY(m_ext->contexts().isEmpty());
    QVERIFY(m_opener->opened.isEmpty());
}

void TestSimpleMail::iosSendSimpleMailPutsAddressThird()
{
    IOSShareHelper::sendSimpleMail(QStringLiteral("a@example.com"), QStringLiteral("s"), QStringLiteral("b"));
    // Null subject and body must keep their places; if they were dropped, the address would slide
    // from third to first.
    IOSShareHelper::sendSimpleMail(QStringLiteral("otra@example.com"), QString(), QString());

    QCOMPARE(m_ext->calls.size(), 2);
    QCOMPARE(m_ext->calls[0].extensionId, QString::fromUtf8(BuildSettings::pluginMailComposer));
    QCOMPARE(m_ext->calls[0].function, QStringLiteral("sendMail"));
    // subject, body, to, cc, bcc and no attachment list
    QCOMPARE(m_ext->calls[0].args, (QVariantList{"s", "b", "a@example.com", QString(), QString()}));
    QCOMPARE(m_ext->calls[1].args, (QVariantList{QString(), QString(), "otra@example.com", QString(), QString()}));
    QVERIFY(m_ext->contexts().isEmpty());
}

// An attachment adds a sixth argument, a string list whose single entry joins path, MIME type and
// shown name with bars. The path goes in as a plain file path, its blank and accent not
// percent-encoded.
void TestSimpleMail::iosSendPDFMailAttachesOneDescriptor()
{
    IOSShareHelper::sendPDFMail(QString(), QStringLiteral("QZM Content"), QStringLiteral("check the attachment"),
                                QStringLiteral("/var/docs/Qorvane/uploads/ficha técnica.pdf"));

    QCOMPARE(m_ext->calls.size(), 1);
    const QVariantList args = m_ext->calls[0].args;
    QCOMPARE(args.size(), 6);
    QCOMPARE(args.mid(0, 5), (QVariantList{"QZM Content", "check the attachment", QString(), QString(), QString()}));
    QCOMPARE(args[5].toStringList(),
             QStringList{"/var/docs/Qorvane/uploads/ficha técnica.pdf|application/pdf|AttachmentFile.pdf"});
}

// With both extensions reported missing, the three helpers must return normally and record no
// call.
void TestSimpleMail::missingPluginsSendNothing()
{
    m_ext->missing << QString::fromUtf8(BuildSettings::pluginNativeUtils)
                   << QString::fromUtf8(BuildSettings::pluginMailComposer);
    AndroidShareHelper::sendSimpleMail(QStringLiteral("a@example.com"), QString(), QString());
    IOSShareHelper::sendSimpleMail(QStringLiteral("a@example.com"), QString(), QString());
    IOSShareHelper::sendPDFMail(QStringLiteral("a@example.com"), QString(), QString(), QStringLiteral("/x.pdf"));
    QVERIFY(m_ext->calls.isEmpty());
}

void TestSimpleMail::mailtoLink_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("link");

    QTest::newRow("defaults of the mail button") << "ventas@example.com"
                                                 << "Asunto"
                                                 << ""
                                                 << "mailto:ventas@example.com?subject=Asunto&body=";
    QTest::newRow("no address, null body") << QString() << "Asunto" << QString() << "mailto:?subject=Asunto&body=";
    // A bare & would end the field, so this body would add cc and bcc fields of its own. As %26
    // and %3D the characters stay text, and + becomes %2B because form-style readers take a bare
    // plus for a blank.
    QTest::newRow("delimiters in subject and body stay inside their field")
        << "a@example.com"
        << "Oferta & más=50% #1+2"
        << "a&cc=b@evil.example&bcc=c"
        << "mailto:a@example.com?subject=Oferta%20%26%20m%C3%A1s%3D50%25%20%231%2B2"
           "&body=a%26cc%3Db%40evil.example%26bcc%3Dc";
    // The subject is the literal text %41. Its percent sign must become %25, or the subject would
    // read back as the letter A.
    QTest::newRow("line breaks and percent sequences")
        << "a@example.com"
        << "%41"
        << "Línea 1\r\nLínea 2"
        << "mailto:a@example.com?subject=%2541&body=L%C3%ADnea%201%0D%0AL%C3%ADnea%202";
    // In the address @ stays bare, but a bare # would start the URL's fragment and cut off the
    // rest.
    QTest::newRow("blank, hash, percent and accent in the address")
        << "ana maría#1%@example.com"
        << ""
        << ""
        << "mailto:ana%20mar%C3%ADa%231%25@example.com?subject=&body=";
}

void TestSimpleMail::mailtoLink()
{
    QFETCH(QString, to);
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(QString, link);

    QString error;
    const std::optional<QUrl> url = platform::MailLink::build(to, subject, body, &error);
    QVERIFY2(url, qPrintable(error));
    QCOMPARE(url->toString(QUrl::FullyEncoded), link);
    // the mail program reads back exactly what was given
    const QUrl parsed(link, QUrl::StrictMode);
    QVERIFY(parsed.isValid());
    // Qt compares null and empty strings as equal, so the row with a null address passes here too.
    QCOMPARE(parsed.path(QUrl::FullyDecoded), to);
    const QUrlQuery query(parsed);
    // Two items and no more: a delimiter that escaped from the subject or body would show up as a
    // third.
    QCOMPARE(query.queryItems(QUrl::FullyDecoded).size(), 2);
    QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), subject);
    QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), body);
}

// Each row holds a character that would give the link a second meaning: ? starts the query, &
// separates fields, a comma separates recipients, and a leading // makes the address the host
// part, leaving the path empty.
void TestSimpleMail::mailtoRefusesAddress_data()
{
    QTest::addColumn<QString>("to");
    QTest::newRow("query of its own") << "a@example.com?bcc=b@evil.example";
    QTest::newRow("header field") << "a@example.com&subject=x";
    QTest::newRow("second recipient") << "a@example.com,b@example.com";
    QTest::newRow("no authority") << "//a@example.com";
}

void TestSimpleMail::mailtoRefusesAddress()
{
    QFETCH(QString, to);
    QString error;
    QVERIFY(!platform::MailLink::build(to, QStringLiteral("Asunto"), QString(), &error));
    QVERIFY(!error.isEmpty());

    // Cleared so that the next check proves open() reports the refusal itself and does not pass on
    // the text left by build().
    error.clear();
    QVERIFY(!platform::MailLink::open(to, QStringLiteral("Asunto"), QString(), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(m_opener->opened.isEmpty());
}

void TestSimpleMail::openMailGoesThroughOpener()
{
    QString error;
    QVERIFY(
        platform::MailLink::open(QStringLiteral("ventas@example.com"), QStringLiteral("Asunto"), QString(), &error));
    QCOMPARE(m_opener->opened.size(), 1);
    QCOMPARE(m_opener->opened[0].toString(QUrl::FullyEncoded),
             QStringLiteral("mailto:ventas@example.com?subject=Asunto&body="));

    // The fake records a link even when it reports it as not handled, so the count rises to 2
    // while open() must return false with an error text.
    m_opener->handled = false;
    QVERIFY(
        !platform::MailLink::open(QStringLiteral("ventas@example.com"), QStringLiteral("Asunto"), QString(), &error));
    QCOMPARE(m_opener->opened.size(), 2);
    QVERIFY(!error.isEmpty());
}

// No widget is used, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestSimpleMail)
#include "tst_simplemail.moc"
