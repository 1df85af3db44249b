#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// An XML element that keeps its attributes in document order. Read with
// QXmlStreamReader (documents with a DTD or unresolved entities are refused)
// and written back as indented text: one element per line, two spaces per
// level, "\n" line ends, "/>" for an element without content.
class XmlElement {
public:
    using Attribute = QPair<QString, QString>;

    XmlElement() = default;
    explicit XmlElement(const QString &name) : m_name(name) {}

    // The root element of a document, or nothing (and the reason in error).
    static std::optional<XmlElement> parse(const QString &text, QString *error = nullptr);

    bool isNull() const { return m_name.isEmpty(); }
    const QString &name() const { return m_name; }

    const QList<Attribute> &attributes() const { return m_attributes; }
    bool hasAttribute(const QString &name) const;
    // "" when the attribute is missing.
    QString attribute(const QString &name) const;
    // An attribute that exists keeps its place; a new one goes after the others.
    void setAttribute(const QString &name, const QString &value);

    const QList<XmlElement> &children() const { return m_children; }
    QList<XmlElement> &children() { return m_children; }
    QList<XmlElement> children(const QString &name) const;
    // The first child of that name, or a null element.
    XmlElement firstChild(const QString &name) const;
    XmlElement &appendChild(const XmlElement &child);

    // Character data of an element without child elements.
    const QString &text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }

    QString toString() const;

    // Escaping of an attribute value: & < " as entities, LF CR TAB as
    // hexadecimal references, > as is.
    static QString escapeAttribute(const QString &value);
    static QString escapeText(const QString &value);

    bool operator==(const XmlElement &) const = default;

private:
    void write(QString &out, int level) const;

    QString m_name;
    QList<Attribute> m_attributes;
    QList<XmlElement> m_children;
    QString m_text;
};
