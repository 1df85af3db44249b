#include "com/config/PassManager.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {
// 48 letters, as the build setting holds.
const QString kLegacyKey = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUV");
const QString kFifty = QStringLiteral("0123456789").repeated(5);

// (id, key) of each user element, in file order.
QList<QPair<QString, QString>> entries()
{
    QList<QPair<QString, QString>> out;
    QXmlStreamReader r(readFileBytes(PassManager::filePath()));
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("user"))
            out.append({r.attributes().value("id").toString(), r.attributes().value("key").toString()});
    return out;
}

QStringList ids()
{
    QStringList out;
    for (const auto &e : entries())
        out << e.first;
    return out;
}
} // namespace

class TestPassManager : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void firstStoreCreatesFileWithVerifier();
    void secondStoreReplacesEntry();
    void serversKeptApart();
    void checkBeforeStoreCreatesNothing();
    void storedForms_data();
    void storedForms();
    void legacyEntriesBecomeVerifiersOnNextStore();
    void unreadableFile();

private:
    std::unique_ptr<TempFolders> m_folders;
};

void TestPassManager::init()
{
    m_folders = std::make_unique<TempFolders>();
    PassManager::setLegacyKeyForTests(kLegacyKey);
}

void TestPassManager::cleanup()
{
    PassManager::resetForTests();
    m_folders.reset();
}

void TestPassManager::firstStoreCreatesFileWithVerifier()
{
    PassManager::addPass(QStringLiteral("ana"), QStringLiteral("Local"), QStringLiteral("s3cret"));
    const QByteArray text = readFileBytes(PassManager::filePath());
    QVERIFY2(text.startsWith("<users><user "), text.constData());
    const auto e = entries();
    QCOMPARE(e.size(), 1);
    QCOMPARE(e[0].first, QStringLiteral("ana---Local"));
    QVERIFY2(QRegularExpression(QStringLiteral("^pbkdf2-sha256\\$\\d+\\$[A-Za-z0-9+/=]+\\$[A-Za-z0-9+/=]+$"))
                 .match(e[0].second)
                 .hasMatch(),
             qPrintable(e[0].second));
    QVERIFY(!text.contains("s3cret"));

    QVERIFY(PassManager::checkPass(QStringLiteral("ana"), QStringLiteral("Local"), QStringLiteral("s3cret")));
    QVERIFY(!PassManager::checkPass(QStringLiteral("ana"), QStringLiteral("Local"), QStringLiteral("s3cre")));
    QVERIFY(!PassManager::checkPass(QStringLiteral("Ana"), QStringLiteral("Local"), QStringLiteral("s3cret")));
    QVERIFY(!PassManager::checkPass(QStringLiteral("ana"), QStringLiteral("local"), QStringLiteral("s3cret")));

    // The same password stored again gets a fresh salt.
    PassManager::addPass(QStringLiteral("ana"), QStringLiteral("Local"), QStringLiteral("s3cret"));
    QVERIFY(entries()[0].second != e[0].second);
}

void TestPassManager::secondStoreReplacesEntry()
{
    PassManager::addPass(QStringLiteral("ana"), QStringLiteral("L"), QStringLiteral("first"));
    PassManager::addPass(QStringLiteral("bob"), QStringLiteral("L"), QStringLiteral("b"));
    PassManager::addPass(QStringLiteral("ana"), QStringLiteral("L"), QStringLiteral("second"));
    QCOMPARE(ids(), (QStringList{"bob---L", "ana---L"}));
    QVERIFY(PassManager::checkPass(QStringLiteral("ana"), QStringLiteral("L"), QStringLiteral("second")));
    QVERIFY(!PassManager::checkPass(QStringLiteral("ana"), QStringLiteral("L"), QStringLiteral("first")));
    QVERIFY(PassManager::checkPass(QStringLiteral("bob"), QStringLiteral("L"), QStringLiteral("b")));
}

void TestPassManager::serversKeptApart()
{
    PassManager::addPass(QStringLiteral("ana"), QStringLiteral("A"), QStringLiteral("pa"));
    PassManager::addPass(QStringLiteral("ana"), QStringLiteral("B"), QStringLiteral("pb"));
    QCOMPARE(ids(), (QStringList{"ana---A", "ana---B"}));
    QVERIFY(PassManager::checkPass(QStringLiteral("ana"), QStringLiteral("A"), QStringLiteral("pa")));
    QVERIFY(PassManager::checkPass(QStringLiteral("ana"), QStringLiteral("B"), QStringLiteral("pb")));
    QVERIFY(!PassManager::checkPass(QStringLiteral("ana"), QStringLiteral("A"), QStringLiteral("pb")));
}

void TestPassManager::checkBeforeStoreCreatesNothing()
{
    QVERIFY(!PassManager::checkPass(QStringLiteral("ana"), QStringLiteral("L"), QString()));
    QVERIFY(!QFile::exists(PassManager::filePath()));
    // An empty file is an empty store.
    QVERIFY(writeFileBytes(PassManager::filePath(), QByteArray()));
    QVERIFY(!PassManager::checkPass(QStringLiteral("ana"), QStringLiteral("L"), QString()));
    PassManager::addPass(QStringLiteral("ana"), QStringLiteral("L"), QStringLiteral("pw"));
    QVERIFY(PassManager::checkPass(QStringLiteral("ana"), QStringLiteral("L"), QStringLiteral("pw")));
}

// Each row stores one entry (as a verifier, or as a fixture in the older
// scrambled form) and checks typed passwords against it.
void TestPassManager::storedForms_data()
{
    QTest::addColumn<QString>("stored");     // password given to addPass, unless legacyKey is set
    QTest::addColumn<QString>("legacyKey");  // key attribute written as the older form
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");

    QTest::newRow("verifier, right") << "pw" << "" << "pw" << true;
    QTest::newRow("verifier, wrong") << "pw" << "" << "pW" << false;
    QTest::newRow("verifier, over 48 units") << kFifty << "" << kFifty << true;
    QTest::newRow("verifier, over 48 units, last unit differs") << kFifty << "" << kFifty.left(49) + "X" << false;
    QTest::newRow("verifier, non-ASCII") << "contraseña€" << "" << "contraseña€" << true;
    // An empty stored password counts as no stored password.
    QTest::newRow("empty stored, empty typed") << "" << "" << "" << false;
    QTest::newRow("empty stored, typed") << "" << "" << "x" << false;

    QTest::newRow("older form, right") << "" << "Dg4HFBI=" << "oldpw" << true;
    QTest::newRow("older form, wrong") << "" << "Dg4HFBI=" << "oldpx" << false;
    QTest::newRow("older form, prefix") << "" << "Dg4HFBI=" << "oldp" << false;
    QTest::newRow("older form, key repeats at 48")
        << "" << "UVNRV1FTUV9RU1tdX11bRUdFS01FR0VLTU93dXt9dXd1e31/fXt1d39hY2FnYWNhWVs=" << kFifty << true;
    QTest::newRow("older form, non-ASCII beyond 48")
        << "" << "GRobHB0eHxAREhMUFRYXCAkKCwwNDg8AAQI5Ojs8PT4/MDEyMzQ1NjcoKSorLC0uGRrCsg=="
        << QString(50, QLatin1Char('x')) + QStringLiteral("Ñ") << true;
}

void TestPassManager::storedForms()
{
    QFETCH(QString, stored);
    QFETCH(QString, legacyKey);
    QFETCH(QString, typed);
    QFETCH(bool, matches);
    if (legacyKey.isEmpty()) {
        PassManager::addPass(QStringLiteral("u"), QStringLiteral("S"), stored);
        if (stored.isEmpty())
            QCOMPARE(entries().value(0).second, QString());
    } else {
        QVERIFY(writeFileBytes(PassManager::filePath(), "<users><user id=\"u---S\" key=\"" + legacyKey.toLatin1() + "\"/></users>"));
    }
    QCOMPARE(PassManager::checkPass(QStringLiteral("u"), QStringLiteral("S"), typed), matches);
}

void TestPassManager::legacyEntriesBecomeVerifiersOnNextStore()
{
    QVERIFY(writeFileBytes(PassManager::filePath(), "<users><user id=\"old---S\" key=\"Dg4HFBI=\"/><user id=\"ana---S\" "
                                      "key=\"Dg4HFBI=\"/></users>"));
    PassManager::addPass(QStringLiteral("ana"), QStringLiteral("S"), QStringLiteral("new"));
    const auto e = entries();
    QCOMPARE(ids(), (QStringList{"old---S", "ana---S"}));
    for (const auto &entry : e)
        QVERIFY2(entry.second.startsWith(QStringLiteral("pbkdf2-sha256$")), qPrintable(entry.second));
    // Checked without the legacy key from now on.
    PassManager::setLegacyKeyForTests(QStringLiteral("another-key"));
    QVERIFY(PassManager::checkPass(QStringLiteral("old"), QStringLiteral("S"), QStringLiteral("oldpw")));
    QVERIFY(PassManager::checkPass(QStringLiteral("ana"), QStringLiteral("S"), QStringLiteral("new")));
    QVERIFY(!PassManager::checkPass(QStringLiteral("ana"), QStringLiteral("S"), QStringLiteral("oldpw")));
}

void TestPassManager::unreadableFile()
{
    const QByteArray broken("<users><user id=\"a---S\" key=\"");
    QVERIFY(writeFileBytes(PassManager::filePath(), broken));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is unreadable")));
    QVERIFY(!PassManager::checkPass(QStringLiteral("a"), QStringLiteral("S"), QString()));
    QCOMPARE(readFileBytes(PassManager::filePath()), broken);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is unreadable.*set aside")));
    PassManager::addPass(QStringLiteral("a"), QStringLiteral("S"), QStringLiteral("pw"));
    QCOMPARE(readFileBytes(PassManager::filePath() + QStringLiteral(".bad")), broken);
    QCOMPARE(ids(), QStringList{"a---S"});
    QVERIFY(PassManager::checkPass(QStringLiteral("a"), QStringLiteral("S"), QStringLiteral("pw")));
}

QTEST_GUILESS_MAIN(TestPassManager)
#include "tst_passmanager.moc"
