#include "com/config/PassManager.h"

#include "com/config/SettingsFile.h"
#include "com/util/XmlElement.h"
#include "platform/Folders.h"
#include "qzm_build_settings.h"

#include <QFile>
#include <QLoggingCategory>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <optional>

Q_LOGGING_CATEGORY(lcPassManager, "com.config.PassManager")

namespace {

const QString kFileName = QStringLiteral("storedLocalUsersKeys.xml");
const QString kPrefix = QStringLiteral("pbkdf2-sha256$");
constexpr int kIterations = 100000;
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;

std::optional<QString> &legacyKeyOverride()
{
    static std::optional<QString> key;
    return key;
}

QString legacyKey() { return legacyKeyOverride().value_or(QString::fromUtf8(BuildSettings::passLegacyKey)); }

QString entryId(const QString &user, const QString &serverLabel) { return user + QStringLiteral("---") + serverLabel; }

bool constantTimeEqual(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

QByteArray derive(const QString &password, const QByteArray &salt, int iterations)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt, iterations,
                                              kHashBytes);
}

// "pbkdf2-sha256$<iterations>$<salt>$<hash>", salt and hash in Base64.
QString makeVerifier(const QString &password)
{
    if (password.isEmpty())
        return QString();
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / 4);
    return kPrefix + QString::number(kIterations) + QLatin1Char('$') + QString::fromLatin1(salt.toBase64())
        + QLatin1Char('$') + QString::fromLatin1(derive(password, salt, kIterations).toBase64());
}

bool isVerifier(const QString &key) { return key.startsWith(kPrefix); }

bool matchesVerifier(const QString &key, const QString &typed)
{
    const QStringList parts = key.mid(kPrefix.size()).split(QLatin1Char('$'));
    bool ok = false;
    const int iterations = parts.size() == 3 ? parts[0].toInt(&ok) : 0;
    if (!ok || iterations <= 0) {
        qCWarning(lcPassManager) << "stored verifier is malformed";
        return false;
    }
    const QByteArray salt = QByteArray::fromBase64(parts[1].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[2].toLatin1());
    return constantTimeEqual(derive(typed, salt, iterations), expected);
}

// The older form: each code unit XOR the legacy key's unit at the same
// position modulo its length, as UTF-8 in Base64.
QString unscrambleLegacy(const QString &key)
{
    const QString k = legacyKey();
    QString text = QString::fromUtf8(QByteArray::fromBase64(key.toLatin1()));
    if (k.isEmpty())
        return text;
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(text[i].unicode() ^ k[i % k.size()].unicode()));
    return text;
}

bool matchesLegacy(const QString &key, const QString &typed)
{
    const QString stored = unscrambleLegacy(key);
    if (stored.isEmpty())
        return false;
    return constantTimeEqual(QByteArray(reinterpret_cast<const char *>(stored.utf16()), stored.size() * 2),
                             QByteArray(reinterpret_cast<const char *>(typed.utf16()), typed.size() * 2));
}

enum class Read { Ok, Missing, Unreadable };

Read readStore(XmlElement *doc, QString *why)
{
    *doc = XmlElement(QStringLiteral("users"));
    QByteArray bytes;
    if (!QFile::exists(PassManager::filePath()))
        return Read::Missing;
    if (!readSettingsFile(PassManager::filePath(), &bytes, why))
        return Read::Unreadable;
    std::optional<XmlElement> parsed = PassManager::parseStore(bytes, why);
    if (!parsed)
        return Read::Unreadable;
    *doc = std::move(*parsed);
    return Read::Ok;
}

} // namespace

std::optional<XmlElement> PassManager::parseStore(const QByteArray &bytes, QString *why)
{
    if (bytes.trimmed().isEmpty())
        return XmlElement(QStringLiteral("users"));
    std::optional<XmlElement> parsed = XmlElement::parse(bytes, why, XmlElement::Reading::Settings);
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

void PassManager::addPass(const QString &user, const QString &serverLabel, const QString &password)
{
    XmlElement doc;
    QString why;
    if (readStore(&doc, &why) == Read::Unreadable) {
        const bool moved = setAsideSettingsFile(filePath());
        qCWarning(lcPassManager).nospace() << kFileName << " is unreadable (" << why << "), "
                                           << (moved ? "set aside" : "could not be set aside") << " and made anew";
    }

    const QString id = entryId(user, serverLabel);
    QList<XmlElement> &entries = doc.children();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries[i].name() == QLatin1String("user") && entries[i].attribute(QStringLiteral("id")) == id) {
            entries.removeAt(i);
            break;
        }
    }
    // Entries still in the older scrambled form become verifiers now.
    for (XmlElement &e : entries) {
        const QString key = e.attribute(QStringLiteral("key"));
        if (e.name() == QLatin1String("user") && !key.isEmpty() && !isVerifier(key))
            e.setAttribute(QStringLiteral("key"), makeVerifier(unscrambleLegacy(key)));
    }
    XmlElement entry(QStringLiteral("user"));
    entry.setAttribute(QStringLiteral("id"), id);
    entry.setAttribute(QStringLiteral("key"), makeVerifier(password));
    doc.appendChild(entry);

    if (!writeSettingsFile(filePath(), doc.toCompactXml(), &why))
        qCWarning(lcPassManager) << kFileName << "could not be written:" << why;
}

namespace {
// The stored key of user and server; empty when there is none.
QString storedKey(const QString &user, const QString &serverLabel)
{
    XmlElement doc;
    QString why;
    switch (readStore(&doc, &why)) {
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
} // namespace

bool PassManager::checkPass(const QString &user, const QString &serverLabel, const QString &typed)
{
    const QString key = storedKey(user, serverLabel);
    if (key.isEmpty())
        return false;
    return isVerifier(key) ? matchesVerifier(key, typed) : matchesLegacy(key, typed);
}

bool PassManager::hasPass(const QString &user, const QString &serverLabel)
{
    const QString key = storedKey(user, serverLabel);
    // an empty password leaves an empty key; the older form may scramble one
    return !key.isEmpty() && (isVerifier(key) || !unscrambleLegacy(key).isEmpty());
}

void PassManager::setLegacyKeyForTests(const QString &key) { legacyKeyOverride() = key; }

void PassManager::resetForTests() { legacyKeyOverride().reset(); }
