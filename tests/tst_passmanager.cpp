/*
 * Stores passwords with PassManager, checks typed ones against them, and reads the users file in
 * between to see what was really written. An entry has an id made of user, three dashes and
 * server, and a key that is either a PBKDF2 verifier or the older scrambled form, which is matched
 * with the legacy key set in init. The calls return futures: store and verifies block on them,
 * while the last tests use the futures or the callback directly to check thread, lifetime and
 * order. Several tests write the file by hand first, so that a check meets an entry that no store
 * has touched.
 */
#include "com/config/PassManager.h"
#include "support/PlayerState.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QPasswordDigestor>
#include <QRegularExpression>
#include <QThread>
#include <QtTest>

namespace {
// 48 letters, as the build setting holds.
const QString kLegacyKey = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUV");
// Fifty characters, two more than the legacy key has letters, so that in the older form the last
// two fall on the key's second round.
const QString kFifty = QStringLiteral("0123456789").repeated(5);

// (id, key) of each user element, in file order.
QList<QPair<QString, QString>> entries()
{
    QList<QPair<QString, QString>> out;
    // Parsed here with Qt's reader and not through PassManager, so the tests see the file as it
    // stands on disk.
    QXmlStreamReader r(readFileBytes(PassManager::filePath()));
    // The reader also counts as being at its end after a syntax error, so a broken file gives the
    // entries before the break and the loop still stops.
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("user"))
            out.append({r.attributes().value("id").toString(), r.attributes().value("key").toString()});
    return out;
}

// Blocking forms of the calls, for tests that look at the file in between.
void store(const QString &user, const QString &server, const QString &password)
{
    // After this the file can be read, because the store has finished.
    PassManager::addPass(user, server, password).waitForFinished();
}

bool verifies(const QString &user, const QString &server, const QString &typed)
{
    // False covers both a wrong password and a missing entry. A test that has to tell them apart
    // calls checkPass itself.
    return PassManager::checkPass(user, server, typed).result() == PassManager::Check::Match;
}

QStringList ids()
{
    QStringList out;
    for (const auto &e : entries())
        out << e.first;
    return out;
}
} // namespace

// QtTest runs the private slots in the order they are declared. A slot ending in _data is not a
// test: it fills the table for the slot of the same name, which then runs once for each row.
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
    void verifiersOfEarlierStoresMatch_data();
    void verifiersOfEarlierStoresMatch();
    void answersOfACheck();
    void answerGoesToTheContextThread();
    void noAnswerAfterTheContextIsGone();
    void callsRunInTheirOrder();

private:
    // Made anew before each test and dropped after it; it has to exist before the users file is
    // read or written.
    std::unique_ptr<PlayerState> m_folders;
};

void TestPassManager::init()
{
    m_folders = std::make_unique<PlayerState>();
    // Set again for every test, because one of them replaces it with another key.
    PassManager::setLegacyKeyForTests(kLegacyKey);
}

void TestPassManager::cleanup() { m_folders.reset(); }

// Looks at the form of a stored entry, then at how exact a match has to be, then at the salt.
void TestPassManager::firstStoreCreatesFileWithVerifier()
{
    store(QStringLiteral("ana"), QStringLiteral("Local"), QStringLiteral("s3cret"));
    const QByteArray text = readFileBytes(PassManager::filePath());
    // The users element comes first, with no XML declaration ahead of it and no space before the
    // first entry.
    QVERIFY2(text.startsWith("<users><user "), text.constData());
    const auto e = entries();
    QCOMPARE(e.size(), 1);
    QCOMPARE(e[0].first, QStringLiteral("ana---Local"));
    // Four fields parted by dollar signs: the scheme, the iteration count, the salt and the hash,
    // the last two in Base64.
    QVERIFY2(QRegularExpression(QStringLiteral("^pbkdf2-sha256\\$\\d+\\$[A-Za-z0-9+/=]+\\$[A-Za-z0-9+/=]+$"))
                 .match(e[0].second)
                 .hasMatch(),
             qPrintable(e[0].second));
    // The password must not appear in the file in readable form, in this entry or elsewhere.
    QVERIFY(!text.contains("s3cret"));

    QVERIFY(verifies(QStringLiteral("ana"), QStringLiteral("Local"), QStringLiteral("s3cret")));
    // A password one letter short must fail, and so must a user or a server that differs only in
    // case.
    QVERIFY(!verifies(QStringLiteral("ana"), QStringLiteral("Local"), QStringLiteral("s3cre")));
    QVERIFY(!verifies(QStringLiteral("Ana"), QStringLiteral("Local"), QStringLiteral("s3cret")));
    QVERIFY(!verifies(QStringLiteral("ana"), QStringLiteral("local"), QStringLiteral("s3cret")));

    // The same password stored again gets a fresh salt.
    store(QStringLiteral("ana"), QStringLiteral("Local"), QStringLiteral("s3cret"));
    // The first entry was copied out before the second store, so the two can be compared. With the
    // salt being fresh, the same password gives another key text.
    QVERIFY(entries()[0].second != e[0].second);
}

void TestPassManager::secondStoreReplacesEntry()
{
    store(QStringLiteral("ana"), QStringLiteral("L"), QStringLiteral("first"));
    store(QStringLiteral("bob"), QStringLiteral("L"), QStringLiteral("b"));
    store(QStringLiteral("ana"), QStringLiteral("L"), QStringLiteral("second"));
    // A replaced entry isn't changed in its place: the old one goes and the new one is added at
    // the end, so ana now comes after bob.
    QCOMPARE(ids(), (QStringList{"bob---L", "ana---L"}));
    QVERIFY(verifies(QStringLiteral("ana"), QStringLiteral("L"), QStringLiteral("second")));
    QVERIFY(!verifies(QStringLiteral("ana"), QStringLiteral("L"), QStringLiteral("first")));
    QVERIFY(verifies(QStringLiteral("bob"), QStringLiteral("L"), QStringLiteral("b")));
}

void TestPassManager::serversKeptApart()
{
    store(QStringLiteral("ana"), QStringLiteral("A"), QStringLiteral("pa"));
    store(QStringLiteral("ana"), QStringLiteral("B"), QStringLiteral("pb"));
    // The server is part of the id, so one user has an entry for each server, and neither store
    // replaces the other.
    QCOMPARE(ids(), (QStringList{"ana---A", "ana---B"}));
    QVERIFY(verifies(QStringLiteral("ana"), QStringLiteral("A"), QStringLiteral("pa")));
    QVERIFY(verifies(QStringLiteral("ana"), QStringLiteral("B"), QStringLiteral("pb")));
    // The right password for one server is a wrong one for the other.
    QVERIFY(!verifies(QStringLiteral("ana"), QStringLiteral("A"), QStringLiteral("pb")));
}

// Without a file, and then with an empty one, a check must answer no and not fail, and even an
// empty typed password must not match.
void TestPassManager::checkBeforeStoreCreatesNothing()
{
    QVERIFY(!verifies(QStringLiteral("ana"), QStringLiteral("L"), QString()));
    // A check only reads, so asking must not leave a file behind.
    QVERIFY(!QFile::exists(PassManager::filePath()));
    // An empty file is an empty store.
    QVERIFY(writeFileBytes(PassManager::filePath(), QByteArray()));
    QVERIFY(!verifies(QStringLiteral("ana"), QStringLiteral("L"), QString()));
    // An empty file is also a valid start for a store, not just for a check.
    store(QStringLiteral("ana"), QStringLiteral("L"), QStringLiteral("pw"));
    QVERIFY(verifies(QStringLiteral("ana"), QStringLiteral("L"), QStringLiteral("pw")));
}

// Each row stores one entry (as a verifier, or as a fixture in the older
// scrambled form) and checks typed passwords against it.
void TestPassManager::storedForms_data()
{
    QTest::addColumn<QString>("stored");    // password given to addPass, unless legacyKey is set
    QTest::addColumn<QString>("legacyKey"); // key attribute written as the older form
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("matches");

    QTest::newRow("verifier, right") << "pw"
                                     << ""
                                     << "pw" << true;
    QTest::newRow("verifier, wrong") << "pw"
                                     << ""
                                     << "pW" << false;
    QTest::newRow("verifier, over 48 units") << kFifty << "" << kFifty << true;
    // The first 49 characters with an X added: the same length as the stored password and
    // different only in the fiftieth, so a verifier that cut passwords at 48 would accept it.
    QTest::newRow("verifier, over 48 units, last unit differs") << kFifty << "" << kFifty.left(49) + "X" << false;
    QTest::newRow("verifier, non-ASCII") << "contraseña€"
                                         << ""
                                         << "contraseña€" << true;
    // An empty stored password counts as no stored password.
    QTest::newRow("empty stored, empty typed") << ""
                                               << ""
                                               << "" << false;
    QTest::newRow("empty stored, typed") << ""
                                         << ""
                                         << "x" << false;

    QTest::newRow("older form, right") << ""
                                       << "Dg4HFBI="
                                       << "oldpw" << true;
    QTest::newRow("older form, wrong") << ""
                                       << "Dg4HFBI="
                                       << "oldpx" << false;
    // The typed text is the stored password without its last letter, so comparing only as far as
    // the typed text goes would wrongly match.
    QTest::newRow("older form, prefix") << ""
                                        << "Dg4HFBI="
                                        << "oldp" << false;
    QTest::newRow("older form, key repeats at 48")
        << ""
        << "UVNRV1FTUV9RU1tdX11bRUdFS01FR0VLTU93dXt9dXd1e31/fXt1d39hY2FnYWNhWVs=" << kFifty << true;
    // Fifty x and then the accented letter, which puts the non-ASCII character at place 51, after
    // the 48-letter key has started over.
    QTest::newRow("older form, non-ASCII beyond 48")
        << ""
        << "GRobHB0eHxAREhMUFRYXCAkKCwwNDg8AAQI5Ojs8PT4/MDEyMzQ1NjcoKSorLC0uGRrCsg=="
        << QString(50, QLatin1Char('x')) + QStringLiteral("Ñ") << true;
}

void TestPassManager::storedForms()
{
    QFETCH(QString, stored);
    QFETCH(QString, legacyKey);
    QFETCH(QString, typed);
    QFETCH(bool, matches);
    // An empty legacy key means that the row tests a normal store. Otherwise the entry is written
    // by hand and the stored column is not used.
    if (legacyKey.isEmpty()) {
        store(QStringLiteral("u"), QStringLiteral("S"), stored);
        // Asking for entry 0 with value gives an empty pair if there is none, so this holds
        // whether the store wrote no entry or one with an empty key.
        if (stored.isEmpty())
            QCOMPARE(entries().value(0).second, QString());
    } else {
        // Written directly, because a store would put a verifier here and the older form would
        // never be checked.
        QVERIFY(writeFileBytes(PassManager::filePath(),
                               "<users><user id=\"u---S\" key=\"" + legacyKey.toLatin1() + "\"/></users>"));
    }
    QCOMPARE(verifies(QStringLiteral("u"), QStringLiteral("S"), typed), matches);
}

// A store for one user converts the other older entries in the file too. Two entries are written,
// just one is stored again, and both must come out as verifiers.
void TestPassManager::legacyEntriesBecomeVerifiersOnNextStore()
{
    QVERIFY(writeFileBytes(PassManager::filePath(),
                           "<users><user id=\"old---S\" key=\"Dg4HFBI=\"/><user id=\"ana---S\" "
                           "key=\"Dg4HFBI=\"/></users>"));
    store(QStringLiteral("ana"), QStringLiteral("S"), QStringLiteral("new"));
    const auto e = entries();
    // The entry that was not stored again stays in the file under its own id.
    QCOMPARE(ids(), (QStringList{"old---S", "ana---S"}));
    for (const auto &entry : e)
        QVERIFY2(entry.second.startsWith(QStringLiteral("pbkdf2-sha256$")), qPrintable(entry.second));
    // Checked without the legacy key from now on.
    PassManager::setLegacyKeyForTests(QStringLiteral("another-key"));
    // The legacy key has been replaced by now, so a match shows that this verifier was made from
    // the real password, recovered while the right key was still set.
    QVERIFY(verifies(QStringLiteral("old"), QStringLiteral("S"), QStringLiteral("oldpw")));
    QVERIFY(verifies(QStringLiteral("ana"), QStringLiteral("S"), QStringLiteral("new")));
    // The stored user's older password is replaced, not kept beside the new one.
    QVERIFY(!verifies(QStringLiteral("ana"), QStringLiteral("S"), QStringLiteral("oldpw")));
}

void TestPassManager::unreadableFile()
{
    // Breaks off inside an attribute value, so the XML can't be parsed to its end.
    const QByteArray broken("<users><user id=\"a---S\" key=\"");
    QVERIFY(writeFileBytes(PassManager::filePath(), broken));
    // Has to be announced before the call that warns. The test also fails if the expected warning
    // doesn't come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is unreadable")));
    QVERIFY(!verifies(QStringLiteral("a"), QStringLiteral("S"), QString()));
    // A check leaves the unreadable file exactly as it was; only a store moves it away.
    QCOMPARE(readFileBytes(PassManager::filePath()), broken);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is unreadable.*set aside")));
    store(QStringLiteral("a"), QStringLiteral("S"), QStringLiteral("pw"));
    // The old bytes are kept beside the new file under the added ending .bad, so a store doesn't
    // destroy what it could not read.
    QCOMPARE(readFileBytes(PassManager::filePath() + QStringLiteral(".bad")), broken);
    // The new file starts empty, so the only entry is the one just stored; nothing is taken over
    // from the broken text.
    QCOMPARE(ids(), QStringList{"a---S"});
    QVERIFY(verifies(QStringLiteral("a"), QStringLiteral("S"), QStringLiteral("pw")));
}

// Verifiers written before the key derivation moved to the crypto library:
// the fixed rows were made by the earlier code, the others are derived here
// with Qt's own PBKDF2 with a fresh salt and other iteration counts.
void TestPassManager::verifiersOfEarlierStoresMatch_data()
{
    QTest::addColumn<QString>("key"); // stored verifier; empty: derive one of password
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("iterations");

    // The iteration column is 0 in the rows with a fixed key because it is read only when a key is
    // derived.
    QTest::newRow("earlier store")
        << "pbkdf2-sha256$100000$jxwqmzfU5gFawP/uEjRWeA==$bvZUUTJ5ELhXVe7Z6Kr+fQny+JDO1kroRtuXE0P9me0="
        << "s3cret" << 0;
    QTest::newRow("earlier store, non-ASCII")
        << "pbkdf2-sha256$100000$jxwqmzfU5gFawP/uEjRWeA==$pt8Xrl//SGNjP/oCvd0ilTqViiEwMxaNupkE+WjL5Mk="
        << "contraseña€" << 0;
    QTest::newRow("Qt's derive") << ""
                                 << "pw" << 100000;
    // One iteration, far from the 100000 of the fixed rows: the count must be taken from the entry
    // and not assumed.
    QTest::newRow("Qt's derive, few iterations") << ""
                                                 << "pw" << 1;
    // A hundred characters are more than the 64-byte block of SHA-256, so HMAC hashes the password
    // before using it as its key.
    QTest::newRow("Qt's derive, other count, long") << "" << kFifty + kFifty << 4096;
    // Has characters of two, three and four bytes in UTF-8, and the last one takes two units in a
    // QString.
    QTest::newRow("Qt's derive, non-ASCII") << "" << QStringLiteral("ключ 鍵 🔑") << 20000;
}

void TestPassManager::verifiersOfEarlierStoresMatch()
{
    QFETCH(QString, key);
    QFETCH(QString, password);
    QFETCH(int, iterations);
    // Rows without a key get one derived here by Qt, so the match shows that PassManager and an
    // independent PBKDF2 agree.
    if (key.isEmpty()) {
        QByteArray salt(16, Qt::Uninitialized);
        // Four 32-bit values fill the 16 bytes, which hold nothing defined until then.
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(salt.data()), 4);
        // The password goes in as UTF-8, and the 32 bytes asked for are the full length of a
        // SHA-256 hash.
        const QByteArray hash =
            QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations, 32);
        key = QStringLiteral("pbkdf2-sha256$%1$%2$%3")
                  .arg(iterations)
                  .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(hash.toBase64()));
    }
    QVERIFY(
        writeFileBytes(PassManager::filePath(), "<users><user id=\"u---S\" key=\"" + key.toLatin1() + "\"/></users>"));
    QVERIFY(verifies(QStringLiteral("u"), QStringLiteral("S"), password));
    // One unit short must fail. For the row that ends in a character of two units this leaves half
    // of a surrogate pair, which must not match either.
    QVERIFY(!verifies(QStringLiteral("u"), QStringLiteral("S"), password.chopped(1)));
    // A trailing space counts as part of the password and is not trimmed.
    QVERIFY(!verifies(QStringLiteral("u"), QStringLiteral("S"), password + QLatin1Char(' ')));
}

// Tells the three answers apart, which verifies can't do, and checks that hasPass agrees with
// them. The user eva was stored with an empty password and must look like bob, who was never
// stored.
void TestPassManager::answersOfACheck()
{
    using Check = PassManager::Check;
    store(QStringLiteral("ana"), QStringLiteral("L"), QStringLiteral("pw"));
    store(QStringLiteral("eva"), QStringLiteral("L"), QString());
    QCOMPARE(PassManager::checkPass(QStringLiteral("ana"), QStringLiteral("L"), QStringLiteral("pw")).result(),
             Check::Match);
    QCOMPARE(PassManager::checkPass(QStringLiteral("ana"), QStringLiteral("L"), QStringLiteral("px")).result(),
             Check::Mismatch);
    QCOMPARE(PassManager::checkPass(QStringLiteral("bob"), QStringLiteral("L"), QStringLiteral("pw")).result(),
             Check::NoEntry);
    // an empty password stored is none stored
    QCOMPARE(PassManager::checkPass(QStringLiteral("eva"), QStringLiteral("L"), QString()).result(), Check::NoEntry);
    QVERIFY(PassManager::hasPass(QStringLiteral("ana"), QStringLiteral("L")));
    QVERIFY(!PassManager::hasPass(QStringLiteral("eva"), QStringLiteral("L")));
    QVERIFY(!PassManager::hasPass(QStringLiteral("bob"), QStringLiteral("L")));
}

// Uses the form with a context and a callback. The answer arrives through the event loop of the
// context's thread, so the caller may go on after the call without the callback having run.
void TestPassManager::answerGoesToTheContextThread()
{
    store(QStringLiteral("ana"), QStringLiteral("L"), QStringLiteral("pw"));
    QObject context;
    QList<PassManager::Check> answers;
    QThread *answeredOn = nullptr;
    // The callback holds references to local variables, so the test has to wait for the answer
    // before it returns.
    PassManager::checkPass(QStringLiteral("ana"), QStringLiteral("L"), QStringLiteral("pw"), &context,
                           [&](PassManager::Check check) {
                               answers << check;
                               answeredOn = QThread::currentThread();
                           });
    // never before the call has returned
    QVERIFY(answers.isEmpty());
    // The wait runs the event loop, which is what lets the answer be delivered; the list also
    // shows that it came once.
    QTRY_COMPARE(answers, QList<PassManager::Check>{PassManager::Check::Match});
    QCOMPARE(answeredOn, context.thread());
}

// Deletes the context of the first check before its answer is delivered. A second check on a
// living context serves as the clock: once it has answered, the first would have had its turn.
void TestPassManager::noAnswerAfterTheContextIsGone()
{
    store(QStringLiteral("ana"), QStringLiteral("L"), QStringLiteral("pw"));
    // The first callback would add 1 and the second adds 10, so 11 would show that the dead
    // context had still been answered.
    int answers = 0;
    QObject later;
    auto *context = new QObject;
    PassManager::checkPass(QStringLiteral("ana"), QStringLiteral("L"), QStringLiteral("pw"), context,
                           [&](PassManager::Check) { ++answers; });
    // answered on its own context after the first one's would have been
    PassManager::checkPass(QStringLiteral("ana"), QStringLiteral("L"), QStringLiteral("pw"), &later,
                           [&](PassManager::Check) { answers += 10; });
    // No event loop has run since the calls, so at this point neither callback can have been
    // reached.
    delete context;
    QTRY_COMPARE(answers, 10);
    // Another round of events, so an answer that is merely late would still be counted before the
    // last comparison.
    QCoreApplication::processEvents();
    QCOMPARE(answers, 10);
}

// A check asked for after a store sees the store, whichever takes longer.
void TestPassManager::callsRunInTheirOrder()
{
    // None of the four calls is waited for before the next is made, so only the order kept by
    // PassManager can make both checks match.
    QFuture<void> first = PassManager::addPass(QStringLiteral("ana"), QStringLiteral("L"), QStringLiteral("one"));
    QFuture<PassManager::Check> between =
        PassManager::checkPass(QStringLiteral("ana"), QStringLiteral("L"), QStringLiteral("one"));
    QFuture<void> second = PassManager::addPass(QStringLiteral("ana"), QStringLiteral("L"), QStringLiteral("two"));
    QFuture<PassManager::Check> last =
        PassManager::checkPass(QStringLiteral("ana"), QStringLiteral("L"), QStringLiteral("two"));
    // Typed with the first password, this matches only if the check ran after the first store and
    // before the second.
    QCOMPARE(between.result(), PassManager::Check::Match);
    QCOMPARE(last.result(), PassManager::Check::Match);
    // Not waited for: once the last check has its result, both stores made before it must already
    // be finished.
    QVERIFY(first.isFinished() && second.isFinished());
    // The second store replaced the first one's entry, so two stores in quick succession leave
    // one.
    QCOMPARE(ids(), QStringList{"ana---L"});
}

// Needs no window system: the tests use files, threads and an event loop, for which the core
// application is enough.
QTEST_GUILESS_MAIN(TestPassManager)
#include "tst_passmanager.moc"
