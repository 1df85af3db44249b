/*
 * Composes row elements as text from ordered attribute lists. pageRow() and resourceRow() start
 * from default attributes, let the caller's extra ones override them, and pass the result to
 * rowXml(). Two layers of escaping can meet in one value: serverEscape() encodes the settings, and
 * the XML writer then escapes what XML requires.
 */
#include "support/RowFixtures.h"

#include <QXmlStreamWriter>

namespace RowFixtures {

QString serverEscape(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Only ASCII letters and digits pass, so é becomes %E9, a space %20, a line feed %0A and €
        // %u20AC. The loop sees UTF-16 units, so a character beyond U+FFFF comes out as two %u
        // groups.
        if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9')
            || QStringView(u"@*_+-./").contains(c))
            out += c;
        else if (u < 256)
            out += QLatin1Char('%') + QString::number(u, 16).toUpper().rightJustified(2, u'0');
        else
            out += QLatin1String("%u") + QString::number(u, 16).toUpper().rightJustified(4, u'0');
    }
    return out;
}

QString rowXml(const Attributes &attributes)
{
    QString text;
    QXmlStreamWriter w(&text);
    w.writeStartElement(QStringLiteral("row"));
    for (const auto &[name, value] : attributes)
        w.writeAttribute(name, value);
    // With no content written, the writer closes the element as <row .../>.
    w.writeEndElement();
    return text;
}

namespace {
// Replaces a value where it stands, keeping the attribute order, and appends names not yet
// present. No name is added twice, which XML would reject; if more repeats a name, its last value
// wins.
void applyMore(Attributes &attrs, const Attributes &more)
{
    for (const auto &[name, value] : more) {
        auto it = std::find_if(attrs.begin(), attrs.end(), [&](const auto &a) { return a.first == name; });
        if (it != attrs.end())
            it->second = value;
        else
            attrs.append({name, value});
    }
}
} // namespace

QString pageRow(const QString &schedulerId, const QString &idContent, const QString &order, const Attributes &more)
{
    // For idContent 12 the title is "Page 12" and the path uploads/p12.jpg.
    Attributes attrs{{QStringLiteral("IDCONTENT"), idContent},
                     {QStringLiteral("IDRESOURCE"), QStringLiteral("1")},
                     {QStringLiteral("ESVENTANA"), QStringLiteral("0")},
                     {QStringLiteral("IDSCHEDULER"), schedulerId},
                     {QStringLiteral("TEXTO4"), order},
                     {QStringLiteral("TEXTO5"), QStringLiteral("Page ") + idContent},
                     {QStringLiteral("PATHCONTENT"), QStringLiteral("uploads/p") + idContent + QStringLiteral(".jpg")}};
    applyMore(attrs, more);
    return rowXml(attrs);
}

QString resourceRow(const QString &schedulerId, const QString &idContent, const QString &parent, const QString &type,
                    const QString &path, const QString &settings, const Attributes &more)
{
    // Only the settings argument is encoded here. A TEXTO6 given in more replaces it as it is, so
    // the caller must encode that one.
    Attributes attrs{{QStringLiteral("IDCONTENT"), idContent},
                     {QStringLiteral("IDRESOURCE"), QStringLiteral("7")},
                     {QStringLiteral("ESVENTANA"), parent},
                     {QStringLiteral("IDSCHEDULER"), schedulerId},
                     {QStringLiteral("PATHCONTENT"), path},
                     {QStringLiteral("TEXTO4"), QStringLiteral("1")},
                     {QStringLiteral("TEXTO5"), QStringLiteral("Item ") + idContent},
                     {QStringLiteral("TEXTO6"), serverEscape(settings)},
                     {QStringLiteral("TEXTO7"), QStringLiteral("LAYOUT")},
                     {QStringLiteral("TEXTO9"), type}};
    applyMore(attrs, more);
    return rowXml(attrs);
}

} // namespace RowFixtures
