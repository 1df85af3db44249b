#pragma once

#include <QList>
#include <QPair>
#include <QString>

// A small element tree for the player's own settings files. Attributes keep
// their order; whitespace between elements is dropped. Reading refuses
// documents with a DTD, so no entity is ever expanded.
class SettingsXml {
public:
    QString name;
    QList<QPair<QString, QString>> attributes;
    QString text;
    QList<SettingsXml> children;

    explicit SettingsXml(const QString &elementName = QString()) : name(elementName) {}

    bool hasAttribute(const QString &key) const;
    QString attribute(const QString &key) const;
    void setAttribute(const QString &key, const QString &value);

    // First child of that name, or nullptr.
    SettingsXml *child(const QString &childName);
    const SettingsXml *child(const QString &childName) const;
    // Text of the first child of that name; "" when missing.
    QString childText(const QString &childName) const;
    // Sets the text of the first child of that name, appending it when missing.
    void setChildText(const QString &childName, const QString &value);

    // Parses a whole document; false (and why) when it is not well-formed.
    static bool parse(const QByteArray &bytes, SettingsXml *root, QString *why);
    // UTF-8 XML text of this element without an XML declaration.
    QByteArray toXml() const;

    // Escapes a value for an attribute in single or double quotes or for text.
    static QString escape(const QString &value);
};

// Reads a settings file: false when missing or unreadable (why tells).
bool readSettingsFile(const QString &path, QByteArray *bytes, QString *why);
// Moves an unreadable settings file to path + ".bad" (replacing an older one);
// false when it could not be moved.
bool setAsideSettingsFile(const QString &path);
// Writes a settings file atomically; false (and why) on failure.
bool writeSettingsFile(const QString &path, const QByteArray &bytes, QString *why);
