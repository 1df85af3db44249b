/*
 * Keeps one password entry per user and server label in an XML file and checks typed passwords
 * against it. addPass and checkPass take the file path and legacy key on the calling thread, then
 * queue store or check on a single worker thread, which reads the file afresh for each task. An
 * entry's key is either a salted PBKDF2 verifier or the older scrambled text; checks accept both,
 * and a store converts the older ones it finds. Results come back through futures, or through a
 * callback tied to a context object.
 */
#include "com/config/PassManager.h"

#include "com/config/SettingsFile.h"
#include "com/util/XmlElement.h"
#include "platform/Folders.h"
#include "qzm_build_settings.h"

#include <QFile>
#include <QFutureWatcher>
#include <QLibrary>
#include <QLoggingCategory>
#include <QPromise>
#include <QRandomGenerator>
#include <QThreadPool>
#include <memory>
#include <openssl/evp.h>
#include <optional>

Q_LOGGING_CATEGORY(lcPassManager, "com.config.PassManager")

namespace {

const QString kFileName = QStringLiteral("storedLocalUsersKeys.xml");
// Tells the two key forms apart: a key without this prefix is unscrambled as the older form, so
// changing the text would make verifiers already stored unusable.
const QString kPrefix = QStringLiteral("pbkdf2-sha256$");
// Applies to new verifiers only. Each verifier carries its own count, so raising this leaves
// stored ones checkable.
constexpr int kIterations = 100000;
constexpr int kSaltBytes = 16;
// Stored hashes must have this length to match, because derive always produces this many bytes.
constexpr int kHashBytes = 32;

std::optional<QString> &legacyKeyOverride()
{
    static std::optional<QString> key;
    return key;
}

QString legacyKey() { return legacyKeyOverride().value_or(QString::fromUtf8(BuildSettings::passLegacyKey)); }

// One thread, so that stores and checks happen in the order they were asked
// for; the pool waits for a store still running when the program ends.
QThreadPool &worker()
{
    struct Worker : QThreadPool {
        // With more threads, two stores could read the same old file and the later write would
        // drop the other's entry.
        Worker() { setMaxThreadCount(1); }
    };
    static Worker pool;
    return pool;
}

// Runs fn on the worker. Not through QtConcurrent::run: a caller waiting for
// that future runs a task still queued on its own thread, out of order.
template <typename T, typename Fn>
QFuture<T> inOrder(Fn fn)
{
    // Shared because the pool keeps the task as a copyable std::function, while QPromise can only
    // be moved.
    auto promise = std::make_shared<QPromise<T>>();
    promise->start();
    QFuture<T> future = promise->future();
    worker().start([promise, fn = std::move(fn)] {
        if constexpr (std::is_void_v<T>)
            fn();
        else
            promise->addResult(fn());
        promise->finish();
    });
    return future;
}

QString entryId(const QString &user, const QString &serverLabel) { return user + QStringLiteral("---") + serverLabel; }

bool constantTimeEqual(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    // Differences are gathered over the whole length instead of stopping at the first, so the time
    // taken does not tell where the contents differ. One unequal pair, such as 0x41 and 0x43,
    // leaves 0x02 in diff, and later equal pairs cannot clear it.
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

// The platform's crypto library, loaded by the worker at the first derive
// rather than with the program: it is large, and most starts derive nothing.
struct Crypto {
    decltype(&PKCS5_PBKDF2_HMAC) pbkdf2 = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
};

const Crypto &crypto()
{
    // Runs once per process. A failed load is kept as well, so derivations then fail until the
    // program is restarted.
    static const Crypto loaded = [] {
        Crypto c;
        // The QLibrary object ends with this block, but its destructor does not unload the
        // library, so the resolved pointers stay valid.
        QLibrary library(QStringLiteral("crypto"), QZM_CRYPTO_SOVERSION);
        if (!library.load()) {
            qCWarning(lcPassManager).noquote() << "the crypto library could not be loaded:" << library.errorString();
            return c;
        }
        c.pbkdf2 = reinterpret_cast<decltype(c.pbkdf2)>(library.resolve("PKCS5_PBKDF2_HMAC"));
        c.sha256 = reinterpret_cast<decltype(c.sha256)>(library.resolve("EVP_sha256"));
        if (!c.pbkdf2 || !c.sha256)
            qCWarning(lcPassManager) << "the crypto library has no PBKDF2";
        return c;
    }();
    return loaded;
}

// PBKDF2-HMAC-SHA256 of the password's UTF-8 bytes; empty when it fails.
QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    const Crypto &c = crypto();
    if (!c.pbkdf2 || !c.sha256)
        return {};
    const QByteArray pass = password.toUtf8();
    // The buffer starts uninitialized and is returned only after PBKDF2 reports 1 for success.
    // Callers take an empty array as failure.
    QByteArray key(kHashBytes, Qt::Uninitialized);
    if (c.pbkdf2(pass.constData(), int(pass.size()), reinterpret_cast<const unsigned char *>(salt.constData()),
                 int(salt.size()), iterations, c.sha256(), int(key.size()),
                 reinterpret_cast<unsigned char *>(key.data()))
        != 1) {
        qCWarning(lcPassManager) << "key derivation failed";
        return {};
    }
    return key;
}

// "pbkdf2-sha256$<iterations>$<salt>$<hash>", salt and hash in Base64; empty
// for the empty password, nothing when the derivation fails.
std::optional<QString> makeVerifier(const QString &password)
{
    if (password.isEmpty())
        return QString();
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // fillRange counts 32-bit words, so 16 bytes are 4 words. The salt size must stay a multiple
    // of 4, or its last bytes would be left unfilled.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / 4);
    const QByteArray hash = derive(password, salt, kIterations);
    if (hash.isEmpty())
        return std::nullopt;
    return kPrefix + QString::number(kIterations) + QLatin1Char('$') + QString::fromLatin1(salt.toBase64())
           + QLatin1Char('$') + QString::fromLatin1(hash.toBase64());
}

bool isVerifier(const QString &key) { return key.startsWith(kPrefix); }

bool matchesVerifier(const QString &key, const QString &typed)
{
    // The prefix ends with its own separator, so what remains is count, salt and hash: exactly
    // three parts. Base64 never contains the dollar sign, so splitting on it is unambiguous.
    const QStringList parts = key.mid(kPrefix.size()).split(QLatin1Char('$'));
    bool ok = false;
    const int iterations = parts.size() == 3 ? parts[0].toInt(&ok) : 0;
    if (!ok || iterations <= 0) {
        qCWarning(lcPassManager) << "stored verifier is malformed";
        return false;
    }
    const QByteArray salt = QByteArray::fromBase64(parts[1].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray derived = derive(typed, salt, iterations);
    return !derived.isEmpty() && constantTimeEqual(derived, expected);
}

// The older form: each code unit XOR the legacy key's unit at the same
// position modulo its length, as UTF-8 in Base64.
QString unscrambleLegacy(const QString &key, const QString &k)
{
    QString text = QString::fromUtf8(QByteArray::fromBase64(key.toLatin1()));
    if (k.isEmpty())
        return text;
    // XOR undoes itself, so the same step scrambles and unscrambles. With a key of 3 units, a text
    // of 5 units uses key units 0, 1, 2, 0, 1.
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(text[i].unicode() ^ k[i % k.size()].unicode()));
    return text;
}

bool matchesLegacy(const QString &stored, const QString &typed)
{
    // Sizes are in bytes, two per UTF-16 unit: three units are compared as 6 bytes.
    return constantTimeEqual(QByteArray(reinterpret_cast<const char *>(stored.utf16()), stored.size() * 2),
                             QByteArray(reinterpret_cast<const char *>(typed.utf16()), typed.size() * 2));
}

enum class Read { Ok, Missing, Unreadable };

// Resets doc to an empty users root first, so that after Missing or Unreadable the caller can
// still build on it. Only Unreadable fills why with a reason.
Read readStore(const QString &path, XmlElement *doc, QString *why)
{
    *doc = XmlElement(QStringLiteral("users"));
    QByteArray bytes;
    if (!QFile::exists(path))
        return Read::Missing;
    if (!readSettingsFile(path, &bytes, why))
        return Read::Unreadable;
    std::optional<XmlElement> parsed = PassManager::parseStore(bytes, why);
    if (!parsed)
        return Read::Unreadable;
    *doc = std::move(*parsed);
    return Read::Ok;
}

// The stored key of user and server; empty when there is none.
QString storedKey(const QString &path, const QString &user, const QString &serverLabel)
{
    XmlElement doc;
    QString why;
    switch (readStore(path, &doc, &why)) {
    case Read::Missing:
        return {};
    case Read::Unreadable:
        qCWarning(lcPassManager) << kFileName << "is unreadable:" << why;
        return {};
    case Read::Ok:
        break;
    }
    const QString id = entryId(user, serverLabel);
    for (const XmlElement &e : doc.children()) {
        if (e.name() == QLatin1String("user") && e.attribute(QStringLiteral("id")) == id)
            return e.attribute(QStringLiteral("key"));
    }
    return {};
}

void store(const QString &path, const QString &legacy, const QString &user, const QString &serverLabel,
           const QString &password)
{
    XmlElement doc;
    QString why;
    // A missing file needs no handling here, as doc is already an empty root. An unreadable one is
    // moved away before the write below puts a new file at the same path.
    if (readStore(path, &doc, &why) == Read::Unreadable) {
        const bool moved = setAsideSettingsFile(path);
        qCWarning(lcPassManager).nospace() << kFileName << " is unreadable (" << why << "), "
                                           << (moved ? "set aside" : "could not be set aside") << " and made anew";
    }

    // Derived before the entries are touched: on failure nothing is written, and an entry already
    // in the file keeps its old password. An empty password is no failure; it gives an entry with
    // an empty key.
    const std::optional<QString> verifier = makeVerifier(password);
    if (!verifier) {
        qCWarning(lcPassManager) << "password not stored";
        return;
    }
    const QString id = entryId(user, serverLabel);
    QList<XmlElement> &entries = doc.children();
    // The old entry is taken out and the new one appended at the end, so storing again replaces
    // the password. The loop stops right after the removal, which shifts the indexes.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].name() == QLatin1String("user") && entries[i].attribute(QStringLiteral("id")) == id) {
            entries.removeAt(i);
            break;
        }
    }
    // Entries still in the older scrambled form become verifiers now.
    for (XmlElement &e : entries) {
        const QString key = e.attribute(QStringLiteral("key"));
        if (e.name() != QLatin1String("user") || key.isEmpty() || isVerifier(key))
            continue;
        // If this derivation fails, the entry keeps its older form, which check still accepts, and
        // the next store tries again.
        if (const std::optional<QString> v = makeVerifier(unscrambleLegacy(key, legacy)))
            e.setAttribute(QStringLiteral("key"), *v);
    }
    XmlElement entry(QStringLiteral("user"));
    entry.setAttribute(QStringLiteral("id"), id);
    entry.setAttribute(QStringLiteral("key"), *verifier);
    doc.appendChild(entry);

    // The future of addPass carries no result, so a failed write shows only in the log.
    if (!writeSettingsFile(path, doc.toCompactXml(), &why))
        qCWarning(lcPassManager) << kFileName << "could not be written:" << why;
}

// NoEntry means there is nothing to compare with, which includes an entry stored for an empty
// password. A malformed verifier or a failed derivation counts as Mismatch.
PassManager::Check check(const QString &path, const QString &legacy, const QString &user, const QString &serverLabel,
                         const QString &typed)
{
    const QString key = storedKey(path, user, serverLabel);
    if (key.isEmpty())
        return PassManager::Check::NoEntry;
    bool matches = false;
    if (isVerifier(key)) {
        matches = matchesVerifier(key, typed);
    } else {
        // the older form may scramble an empty password
        const QString stored = unscrambleLegacy(key, legacy);
        if (stored.isEmpty())
            return PassManager::Check::NoEntry;
        matches = matchesLegacy(stored, typed);
    }
    return matches ? PassManager::Check::Match : PassManager::Check::Mismatch;
}

} // namespace

std::optional<XmlElement> PassManager::parseStore(const QByteArray &bytes, QString *why)
{
    // A blank file counts as an empty store, not a damaged one, so store does not set it aside.
    if (bytes.trimmed().isEmpty())
        return XmlElement(QStringLiteral("users"));
    std::optional<XmlElement> parsed = XmlElement::parse(bytes, why, XmlElement::Reading::Settings);
    // Well-formed XML with another root is refused too, and why must not be null, since the reason
    // is written through it.
    if (parsed && parsed->name() != QLatin1String("users")) {
        *why = QStringLiteral("root element is not users");
        parsed.reset();
    }
    return parsed;
}

QString PassManager::filePath()
{
    return platform::Folders::instance().applicationStorage() + QLatin1Char('/') + kFileName;
}

QFuture<void> PassManager::addPass(const QString &user, const QString &serverLabel, const QString &password)
{
    // Path and legacy key are captured now, so the worker never reads the override, and a change
    // made later does not affect a task already queued.
    return inOrder<void>([path = filePath(), legacy = legacyKey(), user, serverLabel, password] {
        store(path, legacy, user, serverLabel, password);
    });
}

QFuture<PassManager::Check> PassManager::checkPass(const QString &user, const QString &serverLabel,
                                                   const QString &typed)
{
    return inOrder<Check>([path = filePath(), legacy = legacyKey(), user, serverLabel, typed] {
        return check(path, legacy, user, serverLabel, typed);
    });
}

void PassManager::checkPass(const QString &user, const QString &serverLabel, const QString &typed, QObject *context,
                            std::function<void(Check)> done)
{
    // the watcher goes with its context, and with it the answer
    auto *watcher = new QFutureWatcher<Check>(context);
    // Connected before setFuture below, so that a check that finishes at once is still reported.
    // The context must not be null, and its thread needs a running event loop for done to be
    // called.
    QObject::connect(watcher, &QFutureWatcherBase::finished, context, [watcher, context, done = std::move(done)] {
        const Check result = watcher->result();
        watcher->deleteLater();
        // a later turn of the loop, so that done may delete its context
        QMetaObject::invokeMethod(
            context, [done, result] { done(result); }, Qt::QueuedConnection);
    });
    watcher->setFuture(checkPass(user, serverLabel, typed));
}

bool PassManager::hasPass(const QString &user, const QString &serverLabel)
{
    // Reads the file on the calling thread without queueing, so an addPass still waiting on the
    // worker is not seen yet. No derivation is needed, as only the presence of a password is
    // asked.
    const QString key = storedKey(filePath(), user, serverLabel);
    // an empty password leaves an empty key; the older form may scramble one
    return !key.isEmpty() && (isVerifier(key) || !unscrambleLegacy(key, legacyKey()).isEmpty());
}

void PassManager::setLegacyKeyForTests(const QString &key) { legacyKeyOverride() = key; }

void PassManager::resetForTests()
{
    // Waits for queued tasks first, so that none is still writing a store file when the next test
    // begins.
    worker().waitForDone();
    legacyKeyOverride().reset();
}
