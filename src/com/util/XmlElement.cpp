#include "com/util/XmlElement.h"

#include <QXmlStreamReader>

std::optional<XmlElement> XmlElement::parse(const QString &text, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<XmlElement> {
        if (error)
            *error = why;
        return std::nullopt;
    };

    QXmlStreamReader reader(text);
    QList<XmlElement> stack;
    std::optional<XmlElement> root;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            return fail(QStringLiteral("document type declarations are not read"));
        case QXmlStreamReader::EntityReference:
            return fail(QStringLiteral("unresolved entity reference"));
        case QXmlStreamReader::StartElement: {
            if (root)
                return fail(QStringLiteral("content after the root element"));
            XmlElement e(reader.qualifiedName().toString());
            const auto attrs = reader.attributes();
            e.m_attributes.reserve(attrs.size());
            for (const auto &a : attrs)
                e.m_attributes.append({a.qualifiedName().toString(), a.value().toString()});
            stack.append(std::move(e));
            break;
        }
        case QXmlStreamReader::EndElement: {
            XmlElement done = stack.takeLast();
            if (!done.m_children.isEmpty())
                done.m_text.clear();
            if (stack.isEmpty())
                root = std::move(done);
            else
                stack.last().m_children.append(std::move(done));
            break;
        }
        case QXmlStreamReader::Characters:
            if (!stack.isEmpty() && (!reader.isWhitespace() || reader.isCDATA()))
                stack.last().m_text += reader.text();
            break;
        default:
            break;
        }
    }
    if (reader.hasError())
        return fail(reader.errorString());
    if (!root)
        return fail(QStringLiteral("no root element"));
    return root;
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
    for (const auto &c : m_children)
        if (c.m_name == name)
            return c;
    return XmlElement();
}

XmlElement &XmlElement::appendChild(const XmlElement &child)
{
    m_children.append(child);
    return m_children.last();
}

namespace {
// Escapes & and < always; " and LF CR TAB in attribute values, > in text.
QString escape(const QString &value, bool inAttribute)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (u == '&')
            out += QLatin1String("&amp;");
        else if (u == '<')
            out += QLatin1String("&lt;");
        else if (!inAttribute && u == '>')
            out += QLatin1String("&gt;");
        else if (inAttribute && u == '"')
            out += QLatin1String("&quot;");
        else if (inAttribute && (u == '\n' || u == '\r' || u == '\t'))
            out += QLatin1String("&#x") + QString::number(u, 16).toUpper() + QLatin1Char(';');
        else
            out += c;
    }
    return out;
}
} // namespace

QString XmlElement::escapeAttribute(const QString &value)
{
    return escape(value, true);
}

QString XmlElement::escapeText(const QString &value)
{
    return escape(value, false);
}

QString XmlElement::toString() const
{
    QString out;
    write(out, 0);
    return out;
}

void XmlElement::write(QString &out, int level) const
{
    const QString indent(level * 2, QLatin1Char(' '));
    out += indent + QLatin1Char('<') + m_name;
    for (const auto &a : m_attributes)
        out += QLatin1Char(' ') + a.first + QLatin1String("=\"") + escapeAttribute(a.second) + QLatin1Char('"');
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
