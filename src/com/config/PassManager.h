#pragma once

#include "com/util/XmlElement.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <functional>
#include <optional>

class QObject;

// Remembers, per account and server, a verifier of the password of the last
// successful online sign-in, so that a later sign-in can be checked without a
// connection. The file storedLocalUsersKeys.xml is read anew on every call.
// Stores and checks derive keys, which takes a while: they run one after the
// other on a worker thread of their own, in the order they were asked for.
class PassManager {
public:
    PassManager() = delete;

    enum class Check { NoEntry, Match, Mismatch };

    // Stores a verifier for password under user + "---" + serverLabel,
    // replacing an earlier entry of that id; creates the file when missing.
    static QFuture<void> addPass(const QString &user, const QString &serverLabel, const QString &password);
    // Whether typed is the password stored for user and server. No entry,
    // no file, or an entry holding the empty password is NoEntry.
    [[nodiscard]] static QFuture<Check> checkPass(const QString &user, const QString &serverLabel,
                                                  const QString &typed);
    // As above; done runs on context's thread, never after context is gone.
    static void checkPass(const QString &user, const QString &serverLabel, const QString &typed, QObject *context,
                          std::function<void(Check)> done);
    // True when a non-empty password is stored for user and server.
    [[nodiscard]] static bool hasPass(const QString &user, const QString &serverLabel);

    static QString filePath();
    // The document of the file's text: a "users" element of "user" entries
    // (id, key); a blank text has none. Nothing, and why, when unreadable.
    static std::optional<XmlElement> parseStore(const QByteArray &bytes, QString *why);

    // Key of the older scrambled form; the build setting unless set here.
    static void setLegacyKeyForTests(const QString &key);
    // Waits for the stores and checks still running and forgets the key.
    static void resetForTests();
};
