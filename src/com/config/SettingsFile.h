#pragma once

#include <QByteArray>
#include <QString>

// File handling of the player's own settings files.

// Reads a settings file: false when missing or unreadable (why tells).
bool readSettingsFile(const QString &path, QByteArray *bytes, QString *why);
// Moves an unreadable settings file to path + ".bad" (replacing an older one);
// false when it could not be moved.
bool setAsideSettingsFile(const QString &path);
// Writes a settings file atomically; false (and why) on failure.
bool writeSettingsFile(const QString &path, const QByteArray &bytes, QString *why);
