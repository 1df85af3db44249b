#include "com/config/Configuracion.h"
#include "platform/SecretStore.h"
#include "support/TestSupport.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

using platform::SecretStore;
using platform::SecretStoreDesktop;

// The keychain tests need a secret service of their own: check_secretstore.sh
// runs this program again inside a private D-Bus session with gnome-keyring
// and sets QZM_SECRET_SESSION=1. Outside that session the bus address points
// at nothing, so no test ever reaches a real keychain.
class TestSecretStore : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void writeReadRemove();
    void passwordSurvivesRuns();
    void unreachableServiceLeavesOneWarning();

private:
    bool m_inSession = false;
    QString m_service;
    QTemporaryDir m_dir;
};

void TestSecretStore::initTestCase()
{
    m_inSession = qEnvironmentVariable("QZM_SECRET_SESSION") == QLatin1String("1");
    if (!m_inSession)
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=") + m_dir.filePath("no-bus").toUtf8());
    m_service = QStringLiteral("qzm-test-%1").arg(QRandomGenerator::global()->generate());
}

void TestSecretStore::writeReadRemove()
{
    if (!m_inSession)
        QSKIP("needs a private secret service; tests/check_secretstore.sh runs it under dbus-run-session");
    SecretStoreDesktop store(m_service);
    auto r = store.read(QStringLiteral("k"));
    QVERIFY(r.available);
    QCOMPARE(r.value, QString());

    store.write(QStringLiteral("k"), QStringLiteral("first"));
    store.write(QStringLiteral("k"), QStringLiteral("sécond"));
    r = store.read(QStringLiteral("k"));
    QVERIFY(r.available);
    QCOMPARE(r.value, QStringLiteral("sécond"));
    QCOMPARE(store.read(QStringLiteral("other")).value, QString());

    store.remove(QStringLiteral("k"));
    r = store.read(QStringLiteral("k"));
    QVERIFY(r.available);
    QCOMPARE(r.value, QString());
    QVERIFY(!store.unavailable());
}

void TestSecretStore::passwordSurvivesRuns()
{
    if (!m_inSession)
        QSKIP("needs a private secret service; tests/check_secretstore.sh runs it under dbus-run-session");
    TempFolders folders;
    SecretStore::install(std::make_unique<SecretStoreDesktop>(m_service));
    Configuracion::resetForTests();
    Configuracion::cargar(folders.root(), QStringLiteral("ana"));
    Configuracion::configurarDatos(QStringLiteral("ana"), *Configuracion::getServerSeleccionado(),
                                   QStringLiteral("kept-in-keychain"), true, QString(), false);

    // A new run with a new store object reads it back from the keychain.
    Configuracion::resetForTests();
    SecretStore::install(std::make_unique<SecretStoreDesktop>(m_service));
    Configuracion::cargar(folders.root(), QString());
    QCOMPARE(Configuracion::getPass(), QStringLiteral("kept-in-keychain"));

    Configuracion::resetAccountData();
    Configuracion::resetForTests();
    SecretStore::install(std::make_unique<SecretStoreDesktop>(m_service));
    Configuracion::cargar(folders.root(), QString());
    QCOMPARE(Configuracion::getPass(), QString());

    Configuracion::resetForTests();
    SecretStore::install(nullptr);
}

void TestSecretStore::unreachableServiceLeavesOneWarning()
{
    if (m_inSession)
        QSKIP("runs outside the private session, where no secret service answers");
    SecretStoreDesktop store(m_service);
    store.setReadTimeout(2000);
    // Exactly one warning: any other fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no secret service reachable")));
    QVERIFY(!store.read(QStringLiteral("k")).available);
    QVERIFY(store.unavailable());
    // No further attempts and no further warnings.
    store.write(QStringLiteral("k"), QStringLiteral("v"));
    store.remove(QStringLiteral("k"));
    QVERIFY(!store.read(QStringLiteral("k")).available);
}

QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secretstore.moc"
