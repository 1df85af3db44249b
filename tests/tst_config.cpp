/*
 * Exercises the settings kept in config.xml and the password kept in the secret store, through
 * Configuracion and LoginHelper. Settings live in static state that is loaded once per run, so a
 * test prepares the file, the built-in server list and the fake store before its first load. A
 * restart is played by resetForTests, setting the built-in servers again and loading once more,
 * which leaves only the file and the store to carry values over. Checks then compare three places:
 * the getters, the text on disk and the entries or calls seen by the fake store. Password reads
 * are answered later through the event loop, so those tests wait instead of checking right after
 * the call.
 */
#include "com/config/Configuracion.h"
#include "com/config/LoginHelper.h"
#include "platform/Folders.h"
#include "platform/SecretStore.h"
#include "qzm_build_settings.h"
#include "support/PlayerState.h"
#include "support/TestSupport.h"
#include "support/Waits.h"
#include "support/fakes/PlatformFakes.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

using platform::SecretStore;
using platform::SecretStoreFake;

namespace {
// Fields are label, server, port, web and app, split by a bar, with servers split by a semicolon.
// A sixth field of false disables the server; with the trailing fields left out, as here, a first
// start writes the server enabled and selected.
const QString kBuiltIn = QStringLiteral("Local|127.0.0.1|8118|JVT|webQzm");
// Characters accepted in a generated device id: the digits and both letter cases without d, i, l
// and o. It is used for membership only, so the repeated h has no effect.
const QString kAlphabet = QStringLiteral("abchefghjkmnpqrstuvwxyz0123456789ABCHEFGHJKMNPQRSTUVWXYZ");

// A stored config.xml holding the given servers element content.
QByteArray storedConfig(const QByteArray &servers, const QByteArray &terminal = "ana",
                        const QByteArray &extra = QByteArray())
{
    // The arguments are pasted in unescaped, so callers pass ready XML. Several tests replace
    // literal pieces of this text, such as the opening config tag, the DEV device id and the
    // chkPass value; changing the spelling here would turn those replacements into silent no-ops.
    return "<config><deviceID>DEV</deviceID><endpoint></endpoint><terminal>" + terminal
           + "</terminal><version>0.9</version>" + extra
           + "<chkPass>true</chkPass><firmaServicio>F1</firmaServicio><tipoAcceso>STARTMODE_LOGIN</tipoAcceso>"
             "<sendStatistics>true</sendStatistics><notShare>false</notShare><servers>"
           + servers + "</servers></config>";
}

// "label:seleccionado:server:port" of each server element of config.xml, in order.
QStringList fileServers(const QString &path)
{
    QStringList out;
    QXmlStreamReader r(readFileBytes(path));
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("server")) {
            const auto a = r.attributes();
            out << QStringLiteral("%1:%2:%3:%4")
                       .arg(a.value("label"), a.value("seleccionado"), a.value("server"), a.value("port"));
        }
    }
    return out;
}

// Text of the first element with this name, at any depth. An element that is there but empty gives
// an empty string, while an absent one gives "<missing>", so tests can tell a cleared value from a
// removed element.
QString elementText(const QString &path, const QString &name)
{
    QXmlStreamReader r(readFileBytes(path));
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == name)
            return r.readElementText();
    return QStringLiteral("<missing>");
}
} // namespace

// Fixture whose one object serves the whole run, so per-test state has to be rebuilt in init. The
// fake store belongs to SecretStore once installed; m_secrets is a borrowed pointer for preparing
// entries and inspecting calls.
class TestConfig : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init and cleanup around each data row, not just around each test function, so
    // rows don't inherit files or stored passwords from one another.
    void init();
    void cleanup();

    // Qt Test pairs a slot with the one named the same plus _data and runs it once per row.
    // Renaming one of the pair alone breaks the link, and QFETCH then finds no data.
    void firstStartText_data();
    void firstStartText();
    void merge_data();
    void merge();
    void addsMissingDeviceId();
    void endPointAndServerPath_data();
    void endPointAndServerPath();
    void switchesTrueOnlyForOne_data();
    void switchesTrueOnlyForOne();
    void configurarDatosSelectsBySameServer();
    void resetAccountDataClearsAccountOnly();
    void legacyPassMovedToSecretStore_data();
    void legacyPassMovedToSecretStore();
    void unreadableFileSetAsideAndRecreated_data();
    void unreadableFileSetAsideAndRecreated();
    void loadsOncePerRun();
    void namespacedFileSurvivesRestarts();
    void startRewritesOnlyAChangedFile_data();
    void startRewritesOnlyAChangedFile();
    void passwordKeptForRunWithoutSecretService();
    void loadPassAnswersLater_data();
    void loadPassAnswersLater();
    void loadPassLateAnswer();
    void passwordStoredOnlyWithRememberMe();

private:
    QString answer(const QString &preload = QString());
    std::optional<bool> loadPass();
    std::unique_ptr<PlayerState> m_folders;
    SecretStoreFake *m_secrets = nullptr;
    QString m_path;
};

void TestConfig::init()
{
    // The folders are set up before filePath is asked for below, and the path is taken again for
    // each test because each has its own PlayerState.
    m_folders = std::make_unique<PlayerState>();
    auto fake = std::make_unique<SecretStoreFake>();
    // The plain pointer must be taken before the move, since the unique_ptr is null afterwards.
    m_secrets = fake.get();
    SecretStore::install(std::move(fake));
    Configuracion::setBuiltInServersForTests(kBuiltIn);
    m_path = Configuracion::filePath();
}

// Destroying the state here, and not by the next assignment in init, matters: make_unique would
// build the new PlayerState while the old one still existed.
void TestConfig::cleanup() { m_folders.reset(); }

// Loads through LoginHelper and gives its one answer.
QString TestConfig::answer(const QString &preload)
{
    // The spy is connected before cargar because the answer is expected during that call; no event
    // loop runs here. Zero or several answers come back as text such as "answered 0 times", which
    // fails a caller's comparison with a readable message. Callers that ignore the result use this
    // just to get the settings loaded.
    LoginHelper helper;
    QSignalSpy spy(&helper, &LoginHelper::answered);
    helper.cargar(m_folders->root() + QStringLiteral("/documents/Qorvane"), preload);
    if (spy.size() != 1)
        return QStringLiteral("answered %1 times").arg(spy.size());
    return spy.at(0).at(0).toString();
}

// Asks for the stored password and waits for the answer.
std::optional<bool> TestConfig::loadPass()
{
    // The result has three states: true or false is the answer given, and nullopt means that it
    // came too early or not within two seconds. Tests therefore compare with a full optional, so
    // that "no password" is not mistaken for "no answer".
    QObject context;
    std::optional<bool> read;
    Configuracion::loadPass(&context, [&](bool ok) { read = ok; });
    // Checked before any event is processed: a value at this point means the callback ran inside
    // loadPass, which callers must not have to cope with.
    if (read) {
        qWarning("the stored password was answered inside the call");
        return std::nullopt;
    }
    // Runs the event loop until the callback sets the value. The wait's own result is dropped
    // because an empty optional already reports the timeout.
    static_cast<void>(QTest::qWaitFor([&] { return read.has_value(); }, 2000));
    return read;
}

void TestConfig::firstStartText_data()
{
    // The preload user is given raw, while terminalText is how the same user must appear in the
    // XML. Column names have to match the QFETCH names in the test.
    QTest::addColumn<QString>("preload");
    QTest::addColumn<QString>("terminalText");
    QTest::addColumn<QString>("answer");
    // Without a user the answer is "not configured" even though the built-in Local server is
    // selected; both a user and a selected server are needed.
    QTest::newRow("no preload user") << ""
                                     << "" << LoginHelper::MODELO_NO_CONFIGURADO;
    QTest::newRow("preload user") << "demo"
                                  << "demo" << LoginHelper::MODELO_CONFIGURADO;
    // Covers the five characters that XML predefines entities for. The getter must still return
    // the raw text, which the test compares with the preload value.
    QTest::newRow("escaped") << "a<b>&'\""
                             << "a&lt;b&gt;&amp;&apos;&quot;" << LoginHelper::MODELO_CONFIGURADO;
}

void TestConfig::firstStartText()
{
    QFETCH(QString, preload);
    QFETCH(QString, terminalText);
    QFETCH(QString, answer);
    // The second server has an ampersand in its address and both flags false, so escaping in
    // attributes and the writing of disabled servers are covered too.
    Configuracion::setBuiltInServersForTests(kBuiltIn + QStringLiteral(";Two|h&2|80|W|A|false|false"));
    QCOMPARE(this->answer(preload), answer);

    QString text = QString::fromUtf8(readFileBytes(m_path));
    const QRegularExpression idRe(QStringLiteral("<deviceID>([^<]*)</deviceID>"));
    // A failed match captures an empty string, so the size check also stops the test before the
    // replacement below could run with an empty id.
    const QString id = idRe.match(text).captured(1);
    QCOMPARE(id.size(), 60);
    for (QChar c : id)
        QVERIFY2(kAlphabet.contains(c), qPrintable(id));
    QCOMPARE(Configuracion::getDeviceID(), id);
    // The id differs from file to file; with a fixed word in its place the rest of the text can be
    // compared character by character.
    text.replace(id, QStringLiteral("ID"));
    // The blank after the opening config tag is part of the expected text. Files built by
    // storedConfig have none, and the test for unreadable files relies on that difference to
    // recognize a newly created file.
    const QString expected =
        QStringLiteral("<config> <deviceID>ID</deviceID><endpoint></endpoint><terminal>") + terminalText
        + QStringLiteral("</terminal><version>") + QString::fromUtf8(BuildSettings::appVersion)
        + QStringLiteral("</version><chkPass></chkPass><firmaServicio></firmaServicio><tipoAcceso></tipoAcceso>"
                         "<sendStatistics></sendStatistics><notShare></notShare><servers>"
                         "<server seleccionado='true' enabled='true' label='Local' server='127.0.0.1' port='8118' "
                         "web='JVT' app='webQzm'/>"
                         "<server seleccionado='false' enabled='false' label='Two' server='h&amp;2' port='80' "
                         "web='W' app='A'/></servers></config>");
    QCOMPARE(text, expected);
    QCOMPARE(Configuracion::getTerminal(), preload);
    QCOMPARE(Configuracion::getServers().size(), 1); // the disabled one stays out of the list
}

void TestConfig::merge_data()
{
    // Each row gives the built-in list and the stored servers, then what the file, the in-memory
    // list, the selection and the answer must be. Servers are paired by label: address and enabled
    // state come from the built-in list, the selection from the file.
    QTest::addColumn<QString>("builtIn");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QStringList>("fileAfter");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("answer");

    const QString cfg = LoginHelper::MODELO_CONFIGURADO, notCfg = LoginHelper::MODELO_NO_CONFIGURADO;
    // The stored entry old:1 is disabled but selected. Afterwards it is new.host:9000, still
    // selected, and present in the list, so the built-in enabled state replaced the stored one.
    QTest::newRow("matched takes built-in address, keeps selection")
        << "Local|new.host|9000|JVT|webQzm"
        << QByteArray("<server seleccionado='true' enabled='false' label='Local' server='old' port='1' web='X' "
                      "app='Y' extra='kept'/>")
        << QStringList{"Local:true:new.host:9000"} << QStringList{"Local"} << "Local" << cfg;
    // Local comes first in the built-in list but is stored unselected. It has to stay so, leaving
    // B as the selection, or a user's choice would be lost at the next start.
    QTest::newRow("matched keeps its unselected flag")
        << "Local|h|8118|JVT|webQzm;B|h|8118|JVT|webQzm"
        << QByteArray("<server seleccionado='false' label='Local' enabled='true' server='h' port='8118' web='JVT' "
                      "app='webQzm'/><server seleccionado='true' label='B' enabled='true' server='h' port='8118' "
                      "web='JVT' app='webQzm'/>")
        << QStringList{"Local:false:h:8118", "B:true:h:8118"} << QStringList{"Local", "B"} << "B" << cfg;
    // Gone has no built-in partner and is dropped. Local is not in the file, so it is added with
    // its built-in flags, and its selected flag makes the answer "configured".
    QTest::newRow("unknown server deleted, missing built-in appended")
        << kBuiltIn
        << QByteArray("<server seleccionado='false' enabled='true' label='Gone' server='g' port='1' web='w' "
                      "app='a'/>")
        << QStringList{"Local:true:127.0.0.1:8118"} << QStringList{"Local"} << "Local" << cfg;
    // Local is matched and keeps its stored false, so the selection is not handed on when Gone
    // disappears. The stored user ana alone does not make the answer "configured".
    QTest::newRow("selected server deleted leaves no selection")
        << kBuiltIn
        << QByteArray("<server seleccionado='true' enabled='true' label='Gone' server='g' port='1' web='w' "
                      "app='a'/><server seleccionado='false' enabled='true' label='Local' server='127.0.0.1' "
                      "port='8118' web='JVT' app='webQzm'/>")
        << QStringList{"Local:false:127.0.0.1:8118"} << QStringList{"Local"} << "" << notCfg;
    // The file keeps the server with its selected flag, but the list leaves it out, and a selected
    // server that is not in the list does not count as the selection.
    QTest::newRow("disabled built-in stays in file only")
        << "Local|127.0.0.1|8118|JVT|webQzm|false"
        << QByteArray("<server seleccionado='true' enabled='true' label='Local' server='127.0.0.1' port='8118' "
                      "web='JVT' app='webQzm'/>")
        << QStringList{"Local:true:127.0.0.1:8118"} << QStringList{} << "" << notCfg;
}

void TestConfig::merge()
{
    QFETCH(QString, builtIn);
    QFETCH(QByteArray, stored);
    QFETCH(QStringList, fileAfter);
    QFETCH(QStringList, list);
    QFETCH(QString, selected);
    QFETCH(QString, answer);
    // Both the built-in list and the file must be in place before answer(), because the merge
    // takes place in the run's first load.
    Configuracion::setBuiltInServersForTests(builtIn);
    QVERIFY(writeFileBytes(m_path, storedConfig(stored)));

    QCOMPARE(this->answer(), answer);
    QCOMPARE(fileServers(m_path), fileAfter);
    QStringList labels;
    for (const ServerRecord &r : Configuracion::getServers())
        labels << r.label;
    QCOMPARE(labels, list);
    const auto sel = Configuracion::getServerSeleccionado();
    // A missing selection is turned into an empty string, which equals the empty label used in the
    // rows.
    QCOMPARE(sel ? sel->label : QString(), selected);
    // The attribute was stored in single quotes; finding it in double quotes shows that it went
    // through the rewrite and was carried along though it is unknown to the settings.
    if (QTest::currentDataTag() == QLatin1String("matched takes built-in address, keeps selection"))
        QVERIFY(readFileBytes(m_path).contains("extra=\"kept\""));
    // The values outside the server list are read as stored.
    QCOMPARE(Configuracion::getTerminal(), QStringLiteral("ana"));
    QCOMPARE(Configuracion::getFirmaServicio(), QStringLiteral("F1"));
    QCOMPARE(Configuracion::getTipoAcceso(), QStringLiteral("STARTMODE_LOGIN"));
    QVERIFY(Configuracion::getChkPass());
    QVERIFY(Configuracion::getSendStatistics());
    QCOMPARE(Configuracion::getDeviceID(), QStringLiteral("DEV"));
}

void TestConfig::addsMissingDeviceId()
{
    // The id must be inserted as the first child of the existing root, with no blank before it,
    // and the getter must agree with the file. A different value in memory would change the
    // device's identity at the next start.
    QByteArray text = storedConfig("");
    text.replace("<deviceID>DEV</deviceID>", "");
    QVERIFY(writeFileBytes(m_path, text));
    answer();
    const QByteArray after = readFileBytes(m_path);
    QVERIFY2(after.startsWith("<config><deviceID>"), after.constData());
    QCOMPARE(Configuracion::getDeviceID().size(), 60);
    QCOMPARE(elementText(m_path, QStringLiteral("deviceID")), Configuracion::getDeviceID());
}

void TestConfig::endPointAndServerPath_data()
{
    // Port 80 is left out of the end point URL but stays in the server path: cat.example without a
    // port in the first, cat.example:80 in the second. Other ports appear in both, and 8080 guards
    // against matching 80 as a prefix.
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("endPoint");
    QTest::addColumn<QString>("serverPath");
    QTest::newRow("80") << "80"
                        << "http://cat.example/JVT/JvtServlet"
                        << "cat.example:80/JVT";
    QTest::newRow("8118") << "8118"
                          << "http://cat.example:8118/JVT/JvtServlet"
                          << "cat.example:8118/JVT";
    QTest::newRow("8080") << "8080"
                          << "http://cat.example:8080/JVT/JvtServlet"
                          << "cat.example:8080/JVT";
}

void TestConfig::endPointAndServerPath()
{
    QFETCH(QString, port);
    QFETCH(QString, endPoint);
    QFETCH(QString, serverPath);
    Configuracion::setBuiltInServersForTests(QStringLiteral("L|cat.example|%1|JVT|webQzm").arg(port));
    answer(QStringLiteral("u"));
    const auto sel = Configuracion::getServerSeleccionado();
    QVERIFY(sel);
    QCOMPARE(sel->endPoint, endPoint);
    // The record and its nested data copy must carry the same end point.
    QCOMPARE(sel->data.endPoint, endPoint);
    QCOMPARE(sel->data.port, port);
    QCOMPARE(Configuracion::getServerPath(), serverPath);
    QCOMPARE(Configuracion::getServerEspecifico(QStringLiteral("L"))->endPoint, endPoint);
    // Lookup by label is case-sensitive: the server is stored as L, so l finds nothing.
    QVERIFY(!Configuracion::getServerEspecifico(QStringLiteral("l")));
}

void TestConfig::switchesTrueOnlyForOne_data()
{
    // The setters accept "1" alone as on; even the word "true" turns a switch off. The file uses
    // other words, true and false, so the text given to a setter is not the text that is stored.
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("expected");
    QTest::newRow("1") << "1" << true;
    QTest::newRow("0") << "0" << false;
    QTest::newRow("true") << "true" << false;
    QTest::newRow("empty") << "" << false;
}

void TestConfig::switchesTrueOnlyForOne()
{
    QFETCH(QString, value);
    QFETCH(bool, expected);
    answer();
    Configuracion::setSendStatistics(value);
    Configuracion::setNotShare(value);
    // Joining the row's value to the signature gives each row its own text, so the comparison
    // after the restart cannot pass on a leftover.
    Configuracion::setFirmaServicio(QStringLiteral("SIG-") + value);
    QCOMPARE(Configuracion::getSendStatistics(), expected);
    QCOMPARE(Configuracion::getNotShare(), expected);

    // What was written is what the next run reads.
    Configuracion::resetForTests();
    // The file is left untouched between the two loads, so the values checked below can come from
    // nowhere but the disk.
    Configuracion::setBuiltInServersForTests(kBuiltIn);
    answer();
    QCOMPARE(Configuracion::getSendStatistics(), expected);
    QCOMPARE(Configuracion::getNotShare(), expected);
    QCOMPARE(Configuracion::getFirmaServicio(), QStringLiteral("SIG-") + value);
    QCOMPARE(elementText(m_path, QStringLiteral("sendStatistics")), expected ? "true" : "false");
}

void TestConfig::configurarDatosSelectsBySameServer()
{
    // The two servers differ in label and port alone, and with no user given the first answer is
    // "not configured".
    Configuracion::setBuiltInServersForTests(QStringLiteral("A|h|1|W|app;B|h|2|W|app"));
    QCOMPARE(answer(), LoginHelper::MODELO_NO_CONFIGURADO);

    // Taken by value, so the port can be changed further down without touching the stored list.
    ServerRecord b = *Configuracion::getServerEspecifico(QStringLiteral("B"));
    LoginHelper helper;
    helper.configurarDatos(QStringLiteral("eva"), b, QStringLiteral("s3cret"), true, QStringLiteral("STARTMODE_LOGIN"),
                           true, true);
    QCOMPARE(Configuracion::getServerSeleccionado()->label, QStringLiteral("B"));
    QCOMPARE(Configuracion::getServerEspecifico(QStringLiteral("A"))->seleccionado, QStringLiteral("false"));
    // Selecting B must also clear A in the file; otherwise two servers would be marked as selected
    // at the next start.
    QCOMPARE(fileServers(m_path), (QStringList{"A:false:h:1", "B:true:h:2"}));
    QCOMPARE(helper.getTerminal(), QStringLiteral("eva"));
    QCOMPARE(helper.getPass(), QStringLiteral("s3cret"));
    QVERIFY(helper.getChkPass());
    QVERIFY(Configuracion::getNotShare());
    QCOMPARE(m_secrets->value(Configuracion::passwordEntry()), QStringLiteral("s3cret"));
    // The remembered password goes to the secret store alone and must not leak into the XML.
    QVERIFY(!readFileBytes(m_path).contains("s3cret"));
    QCOMPARE(elementText(m_path, QStringLiteral("terminal")), QStringLiteral("eva"));
    QCOMPARE(elementText(m_path, QStringLiteral("chkPass")), QStringLiteral("true"));
    QCOMPARE(elementText(m_path, QStringLiteral("tipoAcceso")), QStringLiteral("STARTMODE_LOGIN"));
    QCOMPARE(elementText(m_path, QStringLiteral("notShare")), QStringLiteral("true"));
    // The copy taken at load keeps its value.
    QCOMPARE(Configuracion::getServerSeleccionado()->data.seleccionado, QStringLiteral("false"));

    // A record that differs in one of the five values is another server.
    b.port = QStringLiteral("3");
    // Port 3 fits neither A on port 1 nor B on port 2, so both flags are cleared although the
    // label is still B. The earlier selection is not kept as a fallback.
    Configuracion::configurarDatos(QStringLiteral("eva"), b, QStringLiteral("x"), false, QString(), false);
    QVERIFY(!Configuracion::getServerSeleccionado());
    QCOMPARE(fileServers(m_path), (QStringList{"A:false:h:1", "B:false:h:2"}));
    QVERIFY(!Configuracion::getNotShare());
}

void TestConfig::resetAccountDataClearsAccountOnly()
{
    // Signing in to B, the second server, makes the later checks telling: the built-in default is
    // A, so memory and file can be seen to part ways after the reset.
    Configuracion::setBuiltInServersForTests(QStringLiteral("A|h|1|W|app;B|h|2|W|app"));
    answer();
    Configuracion::configurarDatos(QStringLiteral("eva"), *Configuracion::getServerEspecifico(QStringLiteral("B")),
                                   QStringLiteral("pw"), true, QStringLiteral("STARTMODE_LOGIN"), true, true);
    Configuracion::setFirmaServicio(QStringLiteral("SIG"));
    // Remembered before the reset, since the id is generated and has no fixed value to compare
    // with.
    const QString device = Configuracion::getDeviceID();

    Configuracion::resetAccountData();
    QCOMPARE(Configuracion::getTerminal(), QString());
    QCOMPARE(Configuracion::getPass(), QString());
    QVERIFY(!Configuracion::getChkPass());
    QCOMPARE(Configuracion::getFirmaServicio(), QString());
    QVERIFY(!m_secrets->contains(Configuracion::passwordEntry()));
    // Kept: access type, switches, device id and the in-memory selection.
    QCOMPARE(Configuracion::getTipoAcceso(), QStringLiteral("STARTMODE_LOGIN"));
    QVERIFY(Configuracion::getSendStatistics());
    QVERIFY(Configuracion::getNotShare());
    QCOMPARE(Configuracion::getDeviceID(), device);
    QCOMPARE(Configuracion::getServerSeleccionado()->label, QStringLiteral("B"));
    // The file gets the built-in selection back.
    QCOMPARE(fileServers(m_path), (QStringList{"A:true:h:1", "B:false:h:2"}));
    // The reset writes the word false here, unlike a newly created file, where the element is
    // empty.
    QCOMPARE(elementText(m_path, QStringLiteral("chkPass")), QStringLiteral("false"));
    QCOMPARE(elementText(m_path, QStringLiteral("terminal")), QString());

    // A later load in the same run answers from memory.
    QCOMPARE(answer(QStringLiteral("someone")), LoginHelper::MODELO_NO_CONFIGURADO);
    // The preload user is ignored because the settings are already loaded, so the user stays empty
    // and the answer is "not configured" even with B still selected.
    QCOMPARE(Configuracion::getServerSeleccionado()->label, QStringLiteral("B"));
}

void TestConfig::legacyPassMovedToSecretStore_data()
{
    // The pass column is an element inside the stored config.xml; expected is the password for
    // this run and stored is what remains for the next one.
    QTest::addColumn<QByteArray>("pass");
    QTest::addColumn<bool>("remember");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("stored"); // in the secret store afterwards; "-" for none
    // The entity must be decoded before the password is moved: "old&amp;pw" in the file becomes
    // "old&pw" in the store.
    QTest::newRow("non-empty") << QByteArray("<pass>old&amp;pw</pass>") << true << "old&pw"
                               << "old&pw";
    // An empty element is not a password, so it must not overwrite the entry already in the store.
    QTest::newRow("empty keeps the stored entry") << QByteArray("<pass></pass>") << true << "from-store"
                                                  << "from-store";
    // The old password still serves this run, but nothing may be left for the next, so even the
    // entry present beforehand is removed.
    QTest::newRow("remember-me off: memory only") << QByteArray("<pass>old</pass>") << false << "old"
                                                  << "-";
}

void TestConfig::legacyPassMovedToSecretStore()
{
    QFETCH(QByteArray, pass);
    QFETCH(bool, remember);
    QFETCH(QString, expected);
    QFETCH(QString, stored);
    // A different value is put in the store first, so that an entry replaced, kept or removed can
    // each be told apart.
    m_secrets->setValue(Configuracion::passwordEntry(), QStringLiteral("from-store"));
    QByteArray bytes = storedConfig("", "ana", pass);
    if (!remember)
        bytes.replace("<chkPass>true", "<chkPass>false");
    QVERIFY(writeFileBytes(m_path, bytes));
    answer();
    QCOMPARE(loadPass(), std::optional<bool>(true));
    QCOMPARE(Configuracion::getPass(), expected);
    QCOMPARE(m_secrets->contains(Configuracion::passwordEntry()), stored != u"-");
    if (stored != u"-")
        QCOMPARE(m_secrets->value(Configuracion::passwordEntry()), stored);
    // The element itself has to go, not just its text; an emptied element would read as an empty
    // string here.
    QCOMPARE(elementText(m_path, QStringLiteral("pass")), QStringLiteral("<missing>"));
    QVERIFY(!readFileBytes(m_path).contains("old"));

    // The next run reads it from the store.
    Configuracion::resetForTests();
    Configuracion::setBuiltInServersForTests(kBuiltIn);
    answer();
    // For the memory-only row the second run must find nothing: the answer is false and the
    // password empty. The other rows read back what the first run left.
    QCOMPARE(loadPass(), std::optional<bool>(stored != u"-"));
    QCOMPARE(Configuracion::getPass(), stored == u"-" ? QString() : stored);
}

void TestConfig::unreadableFileSetAsideAndRecreated_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("truncated") << QByteArray("<config><deviceID>abc</deviceID><servers>");
    // The length is given because the data starts with a zero byte, which would end a plain C
    // string at once: two control bytes, a blank and seven letters make 10.
    QTest::newRow("not xml") << QByteArray("\x00\x01 garbage", 10);
    QTest::newRow("empty") << QByteArray();
    // This one is well-formed XML, yet a document that declares entities has to be treated as
    // unreadable.
    QTest::newRow("entity declaration") << QByteArray(
        "<!DOCTYPE config [<!ENTITY e 'x'>]><config><terminal>&e;</terminal></config>");
    // Parses without error, so the name of the root element must be checked as well.
    QTest::newRow("other root") << QByteArray("<users></users>");
}

void TestConfig::unreadableFileSetAsideAndRecreated()
{
    QFETCH(QByteArray, bytes);
    QVERIFY(writeFileBytes(m_path, bytes));
    // Registered before the load that logs it. Qt Test also fails the test if the message never
    // arrives, so this checks the warning besides silencing it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("config.xml is unreadable")));
    QCOMPARE(answer(QStringLiteral("demo")), LoginHelper::MODELO_CONFIGURADO);
    // The original bytes must survive unchanged next to the new file, so that nothing the user had
    // is destroyed by the recreation.
    QCOMPARE(readFileBytes(m_path + QStringLiteral(".bad")), bytes);
    QVERIFY(readFileBytes(m_path).startsWith("<config> <deviceID>"));
    QCOMPARE(Configuracion::getTerminal(), QStringLiteral("demo"));
    QCOMPARE(Configuracion::getDeviceID().size(), 60);
}

void TestConfig::loadsOncePerRun()
{
    // The paths are null, not merely empty, until the first load.
    QVERIFY(Configuracion::getPathAbsoluto().isNull());
    QVERIFY(Configuracion::getPathDescargas().isNull());
    Configuracion::cargar(QStringLiteral("/first"), QStringLiteral("u1"));
    // The file now names ana and the second call names u2. Reading u1 afterwards shows that
    // neither the disk nor the new arguments were looked at again.
    QVERIFY(writeFileBytes(m_path, storedConfig("")));
    Configuracion::cargar(QStringLiteral("/second"), QStringLiteral("u2"));
    QCOMPARE(Configuracion::getPathAbsoluto(), QStringLiteral("/first"));
    // The downloads path is derived from the path given to the first load, with uploads appended.
    QCOMPARE(Configuracion::getPathDescargas(), QStringLiteral("/first/uploads"));
    QCOMPARE(Configuracion::getTerminal(), QStringLiteral("u1"));
}

// A file with a namespaced attribute is rewritten at each start with its
// declaration, so the next start reads it: same device, same account.
void TestConfig::namespacedFileSurvivesRestarts()
{
    QByteArray text = storedConfig("<server seleccionado='true' enabled='true' label='Local' server='127.0.0.1' "
                                   "port='8118' web='JVT' app='webQzm'/>");
    // The replacement hits the opening tag alone, since the closing one has a slash. If a rewrite
    // dropped the declaration, the prefix x would be unbound and the next start would set the file
    // aside as unreadable.
    text.replace("<config>", "<config xmlns:x=\"urn:x\" x:note=\"kept\">");
    QVERIFY(writeFileBytes(m_path, text));
    m_secrets->setValue(Configuracion::passwordEntry(), QStringLiteral("remembered"));
    // One restart would not be enough: damage done by the first rewrite shows at the second start,
    // and damage done by the second at the third.
    for (int start = 1; start <= 3; ++start) {
        Configuracion::resetForTests();
        Configuracion::setBuiltInServersForTests(kBuiltIn);
        QCOMPARE(answer(), LoginHelper::MODELO_CONFIGURADO);
        QVERIFY2(!QFile::exists(m_path + QStringLiteral(".bad")), qPrintable(QString::number(start)));
        QCOMPARE(Configuracion::getDeviceID(), QStringLiteral("DEV"));
        QCOMPARE(Configuracion::getTerminal(), QStringLiteral("ana"));
        QVERIFY(Configuracion::getChkPass());
        QCOMPARE(loadPass(), std::optional<bool>(true));
        QCOMPARE(Configuracion::getPass(), QStringLiteral("remembered"));
        // what the last start changed was written
        QCOMPARE(Configuracion::getFirmaServicio(),
                 start == 1 ? QStringLiteral("F1") : QStringLiteral("S%1").arg(start - 1));
        // Forces a write after each load and leaves a trace for the next round: start 1 reads F1
        // and writes S1, start 2 reads S1 and writes S2, start 3 reads S2.
        Configuracion::setFirmaServicio(QStringLiteral("S%1").arg(start));
        const QByteArray after = readFileBytes(m_path);
        QVERIFY2(after.contains("xmlns:x=\"urn:x\"") && after.contains("x:note=\"kept\""), after.constData());
        QVERIFY2(after.contains(QStringLiteral("<firmaServicio>S%1</firmaServicio>").arg(start).toUtf8()),
                 after.constData());
    }
}

void TestConfig::startRewritesOnlyAChangedFile_data()
{
    QTest::addColumn<QString>("builtInAtSecondStart");
    QTest::addColumn<bool>("rewritten");
    // The second start sees the same built-in list, so its merge yields the text already on disk.
    QTest::newRow("nothing changed") << kBuiltIn << false;
    QTest::newRow("built-in server moved") << "Local|other.host|8118|JVT|webQzm" << true;
}

// A start writes config.xml only when its merge changed the text: a file
// that already holds the merged document is left as it is on the disk.
void TestConfig::startRewritesOnlyAChangedFile()
{
    QFETCH(QString, builtInAtSecondStart);
    QFETCH(bool, rewritten);
    QVERIFY(writeFileBytes(m_path, storedConfig("<server seleccionado='true' enabled='true' label='Local' "
                                                "server='127.0.0.1' port='8118' web='JVT' app='webQzm'/>")));
    QCOMPARE(answer(), LoginHelper::MODELO_CONFIGURADO);
    // The baseline is read after the first start, because that start may itself rewrite the
    // hand-made text into its own form.
    const QByteArray merged = readFileBytes(m_path);
    // A date far in the past makes any write visible, however coarse the file system's time stamps
    // are and however quickly the second start follows.
    const QDateTime longAgo(QDate(2020, 1, 1), QTime(12, 0));
    {
        // The time can be set only on an open file. ReadWrite leaves the content alone, and the
        // block closes the file before the next start uses it.
        QFile file(m_path);
        QVERIFY(file.open(QIODevice::ReadWrite) && file.setFileTime(longAgo, QFileDevice::FileModificationTime));
    }

    Configuracion::resetForTests();
    Configuracion::setBuiltInServersForTests(builtInAtSecondStart);
    QCOMPARE(answer(), LoginHelper::MODELO_CONFIGURADO);
    QCOMPARE(QFileInfo(m_path).lastModified() != longAgo, rewritten);
    // Time and content are checked apart: a rewrite with identical text would pass this line but
    // fail the one above.
    QCOMPARE(readFileBytes(m_path) != merged, rewritten);
    QCOMPARE(Configuracion::getServerSeleccionado()->server,
             rewritten ? QStringLiteral("other.host") : QStringLiteral("127.0.0.1"));
}

void TestConfig::passwordKeptForRunWithoutSecretService()
{
    // Switched off before the load, so the store is unavailable throughout the run. Remember-me is
    // on in the sign-in below, and the password must still work from memory.
    m_secrets->setAvailable(false);
    answer();
    Configuracion::configurarDatos(QStringLiteral("eva"), *Configuracion::getServerSeleccionado(),
                                   QStringLiteral("only-in-memory"), true, QString(), false);
    QCOMPARE(Configuracion::getPass(), QStringLiteral("only-in-memory"));
    QDir storage(m_folders->folders().applicationStorage());
    // Looks through the files directly in the storage folder and not just config.xml, so a
    // password written to some other file there as a fallback is caught too.
    for (const QString &name : storage.entryList(QDir::Files))
        QVERIFY2(!readFileBytes(storage.filePath(name)).contains("only-in-memory"), qPrintable(name));
}

void TestConfig::loadPassAnswersLater_data()
{
    QTest::addColumn<bool>("fail");
    QTest::addColumn<QString>("entry"); // "-" for none
    QTest::addColumn<bool>("read");
    QTest::newRow("stored") << false << "pw" << true;
    // A stored empty password is still an entry, so the answer is true; only a missing entry or a
    // refused read gives false.
    QTest::newRow("stored empty") << false << "" << true;
    QTest::newRow("no entry") << false << "-" << false;
    QTest::newRow("store refuses") << true << "pw" << false;
}

void TestConfig::loadPassAnswersLater()
{
    QFETCH(bool, fail);
    QFETCH(QString, entry);
    QFETCH(bool, read);
    if (entry != u"-")
        m_secrets->setValue(Configuracion::passwordEntry(), entry);
    if (fail)
        m_secrets->setReadMode(SecretStoreFake::ReadMode::Fail);
    answer();
    // the settings load itself does not touch the store
    QCOMPARE(m_secrets->calls(), QStringList());
    // After the load the password is unknown, not empty, and stays so until someone asks for it.
    QVERIFY(!Configuracion::isPassKnown());

    // two requests share one read; each hears the answer once
    QObject context;
    QList<bool> heard;
    Configuracion::loadPass(&context, [&](bool ok) { heard << ok; });
    Configuracion::loadPass(&context, [&](bool ok) { heard << ok; });
    // Nothing may be heard before the event loop runs, even with the entry at hand, so that a
    // caller's code after loadPass always runs before its callback.
    QVERIFY(heard.isEmpty());
    QTRY_COMPARE(heard, (QList<bool>{read, read}));
    QCOMPARE(m_secrets->calls(), QStringList{"read:" + Configuracion::passwordEntry()});
    QCOMPARE(Configuracion::isPassKnown(), read);
    QCOMPARE(Configuracion::getPass(), read ? entry : QString());
    // Lets anything still queued be delivered first, so a second answer to one request would raise
    // the count above 2.
    QVERIFY(waitPastPostedEvents());
    QCOMPARE(heard.size(), 2);

    // known for the run: answered without asking again; unknown: asked again
    m_secrets->clearCalls();
    QCOMPARE(loadPass(), std::optional<bool>(read));
    // A successful read is remembered and costs no further call. A missing entry or a failure is
    // not remembered, so the store gets one new read and may succeed next time.
    QCOMPARE(m_secrets->calls().size(), read ? 0 : 1);
}

void TestConfig::loadPassLateAnswer()
{
    m_secrets->setValue(Configuracion::passwordEntry(), QStringLiteral("late"));
    // Held reads stay open until answerHeld is called, which gives the test control over what
    // happens between request and answer.
    m_secrets->setReadMode(SecretStoreFake::ReadMode::Hold);
    answer();
    bool heard = false;
    {
        // The requester dies at the end of this block while its read is still held; its callback
        // must be dropped with it.
        QObject gone;
        Configuracion::loadPass(&gone, [&](bool) { heard = true; });
    }
    QVERIFY(waitPastPostedEvents());
    // The read itself goes on without its requester.
    QCOMPARE(m_secrets->heldReads(), 1);
    // the answer comes after its requester is gone: nobody hears it, the run keeps it
    m_secrets->answerHeld();
    QTRY_VERIFY(Configuracion::isPassKnown());
    QVERIFY(waitPastPostedEvents());
    // Checked after a further wait, since a callback might be delivered only after the password
    // became known.
    QVERIFY(!heard);
    QCOMPARE(Configuracion::getPass(), QStringLiteral("late"));

    // a sign-in while the read is held wins over its late answer
    Configuracion::resetForTests();
    Configuracion::setBuiltInServersForTests(kBuiltIn);
    answer();
    QObject context;
    std::optional<bool> read;
    Configuracion::loadPass(&context, [&](bool ok) { read = ok; });
    Configuracion::configurarDatos(QStringLiteral("ana"), *Configuracion::getServerSeleccionado(),
                                   QStringLiteral("typed"), true, QString(), false);
    // The sign-in stored "typed", so the entry is changed here to make the two sources differ; if
    // the late answer won, getPass would return "older".
    m_secrets->setValue(Configuracion::passwordEntry(), QStringLiteral("older"));
    m_secrets->answerHeld();
    QTRY_VERIFY(read.has_value());
    // The waiting request still gets its answer, and it is true because the sign-in made a
    // password known.
    QVERIFY(*read);
    QCOMPARE(Configuracion::getPass(), QStringLiteral("typed"));

    // a read that never answers leaves the load and the sign-in alone
    Configuracion::resetForTests();
    Configuracion::setBuiltInServersForTests(kBuiltIn);
    // The user ana was written by the sign-in above, so this start is already configured.
    QCOMPARE(answer(), LoginHelper::MODELO_CONFIGURADO);
    // QFAIL returns from the lambda alone, but it still marks the running test as failed.
    Configuracion::loadPass(&context, [](bool) { QFAIL("a read that never answers answered"); });
    Configuracion::configurarDatos(QStringLiteral("ana"), *Configuracion::getServerSeleccionado(),
                                   QStringLiteral("typed"), false, QString(), false);
    QCOMPARE(Configuracion::getPass(), QStringLiteral("typed"));
}

void TestConfig::passwordStoredOnlyWithRememberMe()
{
    answer();
    // Copied once because the same server is used for both sign-ins, and the first one changes the
    // settings it came from.
    const ServerRecord server = *Configuracion::getServerSeleccionado();
    m_secrets->setValue(Configuracion::passwordEntry(), QStringLiteral("earlier"));
    // From here the call list holds only what the sign-in does, which must be a single removal
    // without a read or a write.
    m_secrets->clearCalls();
    Configuracion::configurarDatos(QStringLiteral("ana"), server, QStringLiteral("not-kept"), false, QString(), true);
    // kept for the run, where the queries read it, and the earlier entry removed
    QCOMPARE(Configuracion::getPass(), QStringLiteral("not-kept"));
    QVERIFY(Configuracion::isPassKnown());
    QCOMPARE(m_secrets->calls(), QStringList{"remove:" + Configuracion::passwordEntry()});
    QVERIFY(!m_secrets->contains(Configuracion::passwordEntry()));

    // The same sign-in with remember-me on, after the entry was removed, must create it again.
    Configuracion::configurarDatos(QStringLiteral("ana"), server, QStringLiteral("kept"), true, QString(), true);
    QCOMPARE(m_secrets->value(Configuracion::passwordEntry()), QStringLiteral("kept"));
    // The search for "kept" also matches "not-kept", so this one check covers the passwords of
    // both sign-ins.
    QVERIFY(!readFileBytes(m_path).contains("kept"));
}

// Starts a QCoreApplication without a GUI, which supplies the event loop the delayed password
// answers need. The moc include below is required because the Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(TestConfig)
#include "tst_config.moc"
