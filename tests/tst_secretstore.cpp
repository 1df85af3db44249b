#include "com/config/Configuracion.h"
#include "platform/SecretStore.h"
#include "support/TestSupport.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

using platform::SecretReadReply;
using platform::SecretStore;
using platform::SecretStoreDesktop;

namespace {
struct Answer {
    SecretReadReply::Status status = SecretReadReply::Status::Pending;
    QString value;
};

// Waits for the reply's one answer; the reply is gone afterwards.
Answer await(SecretReadReply *reply)
{
    Answer a;
    QPointer<SecretReadReply> guard(reply);
    QObject::connect(reply, &SecretReadReply::finished, reply, [&a, reply] {
        a.status = reply->status();
        a.value = reply->value();
    });
    if (!QTest::qWaitFor([&] { return !guard; }, 10000))
        qWarning("no answer from the secret store");
    return a;
}
} // namespace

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
    void answerAfterTimeoutTouchesNothing();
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
    Answer r = await(store.read(QStringLiteral("k")));
    QCOMPARE(r.status, SecretReadReply::Status::NotFound);

    store.write(QStringLiteral("k"), QStringLiteral("first"));
    store.write(QStringLiteral("k"), QStringLiteral("sécond"));
    r = await(store.read(QStringLiteral("k")));
    QCOMPARE(r.status, SecretReadReply::Status::Found);
    QCOMPARE(r.value, QStringLiteral("sécond"));
    QCOMPARE(await(store.read(QStringLiteral("other"))).status, SecretReadReply::Status::NotFound);

    store.remove(QStringLiteral("k"));
    r = await(store.read(QStringLiteral("k")));
    QCOMPARE(r.status, SecretReadReply::Status::NotFound);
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
    const auto loaded = [&] {
        Configuracion::resetForTests();
        SecretStore::install(std::make_unique<SecretStoreDesktop>(m_service));
        Configuracion::cargar(folders.root(), QString());
        QObject context;
        std::optional<bool> read;
        Configuracion::loadPass(&context, [&](bool ok) { read = ok; });
        if (!QTest::qWaitFor([&] { return read.has_value(); }, 10000))
            qWarning("no answer from the secret store");
        return read;
    };
    QCOMPARE(loaded(), std::optional<bool>(true));
    QCOMPARE(Configuracion::getPass(), QStringLiteral("kept-in-keychain"));

    // signed in again without remember-me: the entry goes
    Configuracion::configurarDatos(QStringLiteral("ana"), *Configuracion::getServerSeleccionado(),
                                   QStringLiteral("kept-in-memory"), false, QString(), false);
    QCOMPARE(loaded(), std::optional<bool>(false));
    QCOMPARE(Configuracion::getPass(), QString());

    Configuracion::resetForTests();
    SecretStore::install(nullptr);
}

void TestSecretStore::answerAfterTimeoutTouchesNothing()
{
    if (!m_inSession)
        QSKIP("needs a private secret service; tests/check_secretstore.sh runs it under dbus-run-session");
    SecretStoreDesktop store(m_service);
    store.write(QStringLiteral("late"), QStringLiteral("v"));
    // the read gives up before the keychain can answer; the keychain's answer
    // comes later, to a job that must still be there
    store.setReadTimeout(0);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("did not answer a read within 0 ms")));
    QCOMPARE(await(store.read(QStringLiteral("late"))).status, SecretReadReply::Status::Failed);
    // a timeout is no reason to stop asking, and the keychain still answers;
    // its answers come in order, so the late one reaches its job first
    QVERIFY(!store.unavailable());
    store.setReadTimeout(5000);
    const Answer again = await(store.read(QStringLiteral("late")));
    QCOMPARE(again.status, SecretReadReply::Status::Found);
    QCOMPARE(again.value, QStringLiteral("v"));
    store.remove(QStringLiteral("late"));
}

void TestSecretStore::unreachableServiceLeavesOneWarning()
{
    if (m_inSession)
        QSKIP("runs outside the private session, where no secret service answers");
    SecretStoreDesktop store(m_service);
    store.setReadTimeout(5000);
    // Exactly one warning: any other fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no secret service reachable")));
    QCOMPARE(await(store.read(QStringLiteral("k"))).status, SecretReadReply::Status::Failed);
    QVERIFY(store.unavailable());
    // No further attempts and no further warnings.
    store.write(QStringLiteral("k"), QStringLiteral("v"));
    store.remove(QStringLiteral("k"));
    QCOMPARE(await(store.read(QStringLiteral("k"))).status, SecretReadReply::Status::Failed);
}

QTEST_GUILESS_MAIN(TestSecretStore)
#include "tst_secretstore.moc"
