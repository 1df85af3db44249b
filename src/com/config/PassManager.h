#pragma once

#include "com/util/XmlElement.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Remembers, per account and server, a verifier of the password of the last
// successful online sign-in, so that a later sign-in can be checked without a
// connection. The file storedLocalUsersKeys.xml is read anew on every call.
class PassManager {
public:
    PassManager() = delete;

    // Stores a verifier for password under user + "---" + serverLabel,
    // replacing an earlier entry of that id; creates the file when missing.
    static void addPass(const QString &user, const QString &serverLabel, const QString &password);
    // True when typed is the password stored for user and server. No entry,
    // no file, or an entry holding the empty password never matches.
    [[nodiscard]] static bool checkPass(const QString &user, const QString &serverLabel, const QString &typed);
    // True when a non-empty password is stored for user and server.
    [[nodiscard]] static bool hasPass(const QString &user, const QString &serverLabel);

    static QString filePath();
    // The document of the file's text: a "users" element of "user" entries
    // (id, key); a blank text has none. Nothing, and why, when unreadable.
    static std::optional<XmlElement> parseStore(const QByteArray &bytes, QString *why);

    // Key of the older scrambled form; the build setting unless set here.
    static void setLegacyKeyForTests(const QString &key);
    static void resetForTests();
};
