/*
 * Builds a tree of elements from XML text and writes such a tree back in two forms. Both parse()
 * overloads wrap their input in a stream reader and hand it to read(), which keeps the open
 * elements on a stack and moves each one into its parent at its end tag. Lookups by name scan the
 * lists in order and stop at the first match, except children(name), which copies all matches.
 * toString() uses the recursive write() and the escape helpers, while toCompactXml() leaves
 * escaping to QXmlStreamWriter.
 */
#include "com/util/XmlElement.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

std::optional<XmlElement> XmlElement::parse(const QString &text, QString *error)
{
    QXmlStreamReader reader(text);
    return read(reader, error, Reading::Message);
}

std::optional<XmlElement> XmlElement::parse(const QByteArray &bytes, QString *error, Reading reading)
{
    QXmlStreamReader reader(bytes);
    return read(reader, error, reading);
}

std::optional<XmlElement> XmlElement::read(QXmlStreamReader &reader, QString *error, Reading reading)
{
    auto fail = [error](const QString &why) -> std::optional<XmlElement> {
        if (error)
            *error = why;
        return std::nullopt;
    };

    const bool settings = reading == Reading::Settings;
    // The last entry is the innermost open element. For <a><b/></a> the stack grows to a, b; the
    // end of b moves it into a, and the end of a finds the stack empty and makes a the root.
    QList<XmlElement> stack;
    std::optional<XmlElement> root;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        // Giving up here, ahead of the root element, means that entities a document declares
        // itself are not expanded into the tree.
        case QXmlStreamReader::DTD:
            return fail(QStringLiteral("document type declarations are not read"));
        case QXmlStreamReader::EntityReference:
            return fail(QStringLiteral("unresolved entity reference"));
        case QXmlStreamReader::StartElement: {
            if (root)
                return fail(QStringLiteral("content after the root element"));
            XmlElement e((settings ? reader.name() : reader.qualifiedName()).toString());
            // Namespace declarations are kept as the attributes they were
            // written as, ahead of the others, so that prefixed names still
            // resolve when the element is written again.
            const auto declarations = reader.namespaceDeclarations();
            const auto attrs = reader.attributes();
            e.m_attributes.reserve(declarations.size() + attrs.size());
            for (const auto &d : declarations)
                e.m_attributes.append(
                    {d.prefix().isEmpty() ? QStringLiteral("xmlns") : QStringLiteral("xmlns:") + d.prefix().toString(),
                     d.namespaceUri().toString()});
            for (const auto &a : attrs)
                e.m_attributes.append({a.qualifiedName().toString(), a.value().toString()});
            stack.append(std::move(e));
            break;
        }
        case QXmlStreamReader::EndElement: {
            // The reader reports an unmatched end tag as an error and not as EndElement, so the
            // stack has an entry to take here.
            XmlElement done = stack.takeLast();
            // Decided at the end tag, because only then is it known whether the element has
            // children. For <a>x<b/></a> Settings keeps the "x" and Message drops it.
            if (!done.m_children.isEmpty() && (!settings || done.m_text.trimmed().isEmpty()))
                done.m_text.clear();
            if (stack.isEmpty())
                root = std::move(done);
            else
                stack.last().m_children.append(std::move(done));
            break;
        }
        case QXmlStreamReader::Characters:
            // Text can arrive in several pieces, for example around a CDATA section or a child
            // element, so it is appended. Blank text written as CDATA counts as intended and is
            // kept in Message mode too.
            if (!stack.isEmpty() && (settings || !reader.isWhitespace() || reader.isCDATA()))
                stack.last().m_text += reader.text();
            break;
        default:
            break;
        }
    }
    // An error also ends the loop, and root may already be set when the trouble comes after the
    // root element, so this check has to precede the use of root.
    if (reader.hasError())
        return fail(reader.errorString());
    if (!root)
        return fail(QStringLiteral("no root element"));
    return root;
}

bool XmlElement::operator==(const XmlElement &other) const
{
    // The lists are compared in order, so two elements with the same attributes in a different
    // order are not equal.
    return m_name == other.m_name && m_attributes == other.m_attributes && m_children == other.m_children
           && m_text == other.m_text;
}

bool XmlElement::hasAttribute(const QString &name) const
{
    for (const auto &a : m_attributes)
        if (a.first == name)
            return true;
    return false;
}

QString XmlElement::attribute(const QString &name) const
{
    for (const auto &a : m_attributes)
        if (a.first == name)
            return a.second;
    // A missing attribute compares equal to an empty one; hasAttribute() tells them apart.
    return QString();
}

void XmlElement::setAttribute(const QString &name, const QString &value)
{
    for (auto &a : m_attributes) {
        if (a.first == name) {
            a.second = value;
            return;
        }
    }
    m_attributes.append({name, value});
}

QList<XmlElement> XmlElement::children(const QString &name) const
{
    QList<XmlElement> out;
    for (const auto &c : m_children)
        if (c.m_name == name)
            out.append(c);
    return out;
}

XmlElement XmlElement::firstChild(const QString &name) const
{
    const XmlElement *c = child(name);
    return c ? *c : XmlElement();
}

XmlElement *XmlElement::child(const QString &name)
{
    // The result points into m_children itself, so adding or removing children can leave it
    // dangling.
    for (auto &c : m_children)
        if (c.m_name == name)
            return &c;
    return nullptr;
}

const XmlElement *XmlElement::child(const QString &name) const { return const_cast<XmlElement *>(this)->child(name); }

QString XmlElement::childText(const QString &name) const
{
    const XmlElement *c = child(name);
    return c ? c->m_text : QString();
}

void XmlElement::setChildText(const QString &name, const QString &value)
{
    XmlElement *c = child(name);
    if (!c)
        c = &appendChild(XmlElement(name));
    // An existing child keeps its attributes and its own children. Both writers print text only
    // for an element without children.
    c->m_text = value;
}

XmlElement &XmlElement::appendChild(const XmlElement &child)
{
    m_children.append(child);
    // Refers to the stored copy, not to the argument, so that changes made through it reach the
    // tree. It holds only until the list changes again.
    return m_children.last();
}

namespace {
// Separate bits, so that callers can combine them with |.
enum Escape { Gt = 1, Quot = 2, Apos = 4, Controls = 8 };

// Escapes & and < always, the rest as asked; Controls writes LF CR TAB as
// hexadecimal references.
QString escape(const QString &value, int what)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        // Each source character is looked at once, so the ampersand of a replacement is not
        // escaped again. With Controls a line feed, code 10, becomes &#xA;; written raw in an
        // attribute, it would be read back as a space.
        if (u == '&')
            out += QLatin1String("&amp;");
        else if (u == '<')
            out += QLatin1String("&lt;");
        else if ((what & Gt) && u == '>')
            out += QLatin1String("&gt;");
        else if ((what & Quot) && u == '"')
            out += QLatin1String("&quot;");
        else if ((what & Apos) && u == '\'')
            out += QLatin1String("&apos;");
        else if ((what & Controls) && (u == '\n' || u == '\r' || u == '\t'))
            out += QLatin1String("&#x") + QString::number(u, 16).toUpper() + QLatin1Char(';');
        else
            out += c;
    }
    return out;
}

void writeCompact(QXmlStreamWriter &w, const XmlElement &e)
{
    w.writeStartElement(e.name());
    for (const auto &a : e.attributes())
        w.writeAttribute(a.first, a.second);
    // The writer leaves a start tag open until content follows, so an element with attributes but
    // no content ends as <a x="1"/>.
    if (e.children().isEmpty()) {
        if (!e.text().isEmpty())
            w.writeCharacters(e.text());
        else if (e.attributes().isEmpty())
            w.writeCharacters(QString()); // closes the start tag: "<a></a>", not "<a/>"
    }
    for (const auto &c : e.children())
        writeCompact(w, c);
    w.writeEndElement();
}
} // namespace

QString XmlElement::escapeAttribute(const QString &value) { return escape(value, Quot | Controls); }

// Escaping > also keeps "]]>" out of the text, which XML does not allow there.
QString XmlElement::escapeText(const QString &value) { return escape(value, Gt); }

QString XmlElement::escapeAll(const QString &value) { return escape(value, Gt | Quot | Apos | Controls); }

QByteArray XmlElement::toCompactXml() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    writeCompact(w, *this);
    return out;
}

QString XmlElement::toString() const
{
    QString out;
    write(out, 0);
    return out;
}

void XmlElement::write(QString &out, int level) const
{
    // Each element writes its own indent but no line break after itself; the parent puts a break
    // before each child. The whole text therefore ends without one.
    const QString indent(level * 2, QLatin1Char(' '));
    out += indent + QLatin1Char('<') + m_name;
    for (const auto &a : m_attributes)
        out += QLatin1Char(' ') + a.first + QLatin1String("=\"") + escapeAttribute(a.second) + QLatin1Char('"');
    // Text stays on the line of its tags, since a break or an indent added here would become part
    // of it when read back.
    if (m_children.isEmpty()) {
        if (m_text.isEmpty())
            out += QLatin1String("/>");
        else
            out += QLatin1Char('>') + escapeText(m_text) + QLatin1String("</") + m_name + QLatin1Char('>');
        return;
    }
    out += QLatin1Char('>');
    for (const auto &c : m_children) {
        out += QLatin1Char('\n');
        c.write(out, level + 1);
    }
    out += QLatin1Char('\n') + indent + QLatin1String("</") + m_name + QLatin1Char('>');
}
