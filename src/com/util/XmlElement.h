#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

class QXmlStreamReader;

// An XML element that keeps its attributes in document order. Read with
// QXmlStreamReader (documents with a DTD or unresolved entities are refused).
// toString() writes indented text: one element per line, two spaces per
// level, "\n" line ends, "/>" for an element without content. toCompactXml()
// writes the settings-file form: no indentation, no XML declaration.
class XmlElement {
public:
    using Attribute = QPair<QString, QString>;

    // How a document is read. Message: whitespace-only character data is
    // dropped and an element with children has no text; element names are
    // qualified. Settings: character data is kept as written (an element with
    // children loses only blank text); element names are local names. In
    // both, attribute names are qualified and the namespace declarations of
    // an element are among its attributes ("xmlns", "xmlns:p"), first.
    enum class Reading { Message, Settings };

    XmlElement() = default;
    explicit XmlElement(const QString &name) : m_name(name) {}

    // The root element of a document, or nothing (and the reason in error).
    static std::optional<XmlElement> parse(const QString &text, QString *error = nullptr);
    // The same from encoded bytes (the encoding comes from the declaration,
    // UTF-8 without one).
    static std::optional<XmlElement> parse(const QByteArray &bytes, QString *error = nullptr,
                                           Reading reading = Reading::Message);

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
    // The first child of that name, or nullptr.
    XmlElement *child(const QString &name);
    const XmlElement *child(const QString &name) const;
    XmlElement &appendChild(const XmlElement &child);

    // Character data of an element without child elements.
    const QString &text() const { return m_text; }
    void setText(const QString &text) { m_text = text; }
    // Text of the first child of that name; "" when there is none.
    QString childText(const QString &name) const;
    // Sets the text of the first child of that name, appending one when missing.
    void setChildText(const QString &name, const QString &value);

    QString toString() const;
    // UTF-8 text without indentation and without an XML declaration. An
    // element without attributes, children or text is written "<a></a>".
    QByteArray toCompactXml() const;

    // Escaping of an attribute value: & < " as entities, LF CR TAB as
    // hexadecimal references, > as is.
    static QString escapeAttribute(const QString &value);
    static QString escapeText(const QString &value);
    // All of & < > ' " as entities and LF CR TAB as hexadecimal references:
    // safe, and read back as written, in text and in attribute values in
    // either quote.
    static QString escapeAll(const QString &value);

    // Declared here and defined out of line: a defaulted comparison would need
    // QList<XmlElement>'s while XmlElement is still incomplete.
    bool operator==(const XmlElement &other) const;

private:
    static std::optional<XmlElement> read(QXmlStreamReader &reader, QString *error, Reading reading);
    void write(QString &out, int level) const;

    QString m_name;
    QList<Attribute> m_attributes;
    QList<XmlElement> m_children;
    QString m_text;
};
