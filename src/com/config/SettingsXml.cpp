/*
 * Turns XML text into a tree of nested value objects and back, and reads and writes the files that
 * hold such text. Parsing keeps the open elements on a stack and moves each finished one into its
 * parent, so the tree is built from the leaves up. The writer walks the same tree recursively.
 * Lookups are linear and take the first match, so a repeated child name hides the later ones from
 * them.
 */
#include "com/config/SettingsXml.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

bool SettingsXml::hasAttribute(const QString &key) const
{
    for (const auto &a : attributes)
        if (a.first == key)
            return true;
    return false;
}

QString SettingsXml::attribute(const QString &key) const
{
    for (const auto &a : attributes)
        if (a.first == key)
            return a.second;
    return QString();
}

// Replacing a value keeps the attribute's place in the order, while a new key goes to the end;
// setting a key twice therefore never makes a duplicate.
void SettingsXml::setAttribute(const QString &key, const QString &value)
{
    for (auto &a : attributes) {
        if (a.first == key) {
            a.second = value;
            return;
        }
    }
    attributes.append({key, value});
}

// The pointer leads into the children list itself, so it must not be used after that list has been
// appended to or otherwise changed.
SettingsXml *SettingsXml::child(const QString &childName)
{
    for (auto &c : children)
        if (c.name == childName)
            return &c;
    return nullptr;
}

const SettingsXml *SettingsXml::child(const QString &childName) const
{
    for (const auto &c : children)
        if (c.name == childName)
            return &c;
    return nullptr;
}

QString SettingsXml::childText(const QString &childName) const
{
    const SettingsXml *c = child(childName);
    return c ? c->text : QString();
}

void SettingsXml::setChildText(const QString &childName, const QString &value)
{
    SettingsXml *c = child(childName);
    if (!c) {
        children.append(SettingsXml(childName));
        c = &children.last();
    }
    c->text = value;
}

// On failure *root may already be filled, because it is assigned as soon as the root element
// closes and an error can still follow. Callers must go by the return value.
bool SettingsXml::parse(const QByteArray &bytes, SettingsXml *root, QString *why)
{
    QXmlStreamReader reader(bytes);
    // Elements opened but not yet closed, outermost first. For <a><b>x</b></a> it holds a, then a
    // and b; closing b moves it into a, and closing a empties the stack and yields the root.
    QList<SettingsXml> stack;
    bool haveRoot = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            if (why)
                *why = QStringLiteral("document type declarations are not accepted");
            return false;
        case QXmlStreamReader::StartElement: {
            if (stack.isEmpty() && haveRoot) {
                // Raising an error makes atEnd() true, so the loop ends and the check below
                // reports the failure.
                reader.raiseError(QStringLiteral("extra content after the root element"));
                break;
            }
            SettingsXml e(reader.name().toString());
            // Attributes keep their namespace prefix, whereas the element above is stored under
            // its local name only.
            for (const auto &a : reader.attributes())
                e.attributes.append({a.qualifiedName().toString(), a.value().toString()});
            stack.append(std::move(e));
            break;
        }
        case QXmlStreamReader::EndElement: {
            SettingsXml done = stack.takeLast();
            // Indentation around child elements arrives as text and is dropped here. An element
            // without children keeps its text even if it is all blanks, since that may be a real
            // value.
            if (!done.children.isEmpty() && done.text.trimmed().isEmpty())
                done.text.clear();
            if (stack.isEmpty()) {
                *root = std::move(done);
                haveRoot = true;
            } else {
                stack.last().children.append(std::move(done));
            }
            break;
        }
        case QXmlStreamReader::Characters:
            // Appends rather than assigns, because the text of one element can arrive in several
            // pieces, for instance on both sides of a child element.
            if (!stack.isEmpty())
                stack.last().text += reader.text();
            break;
        default:
            break;
        }
    }
    if (reader.hasError() || !haveRoot) {
        if (why)
            *why = reader.hasError() ? reader.errorString() : QStringLiteral("no root element");
        return false;
    }
    return true;
}

namespace {
void writeElement(QXmlStreamWriter &w, const SettingsXml &e)
{
    w.writeStartElement(e.name);
    for (const auto &a : e.attributes)
        w.writeAttribute(a.first, a.second);
    // Text is written only for an element without children.
    if (e.children.isEmpty()) {
        if (!e.text.isEmpty())
            w.writeCharacters(e.text);
        else if (e.attributes.isEmpty())
            w.writeCharacters(QString()); // keeps "<a></a>" rather than "<a/>"
    }
    for (const auto &c : e.children)
        writeElement(w, c);
    w.writeEndElement();
}
} // namespace

QByteArray SettingsXml::toXml() const
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    writeElement(w, *this);
    return out;
}

// Works in a single pass, so the ampersands it inserts are not escaped again: a<b & c becomes
// a&lt;b &amp; c. toXml() does not need it, as QXmlStreamWriter escapes what it is given.
QString SettingsXml::escape(const QString &value)
{
    QString s;
    s.reserve(value.size());
    for (QChar c : value) {
        switch (c.unicode()) {
        case '&': s += QStringLiteral("&amp;"); break;
        case '<': s += QStringLiteral("&lt;"); break;
        case '>': s += QStringLiteral("&gt;"); break;
        case '\'': s += QStringLiteral("&apos;"); break;
        case '"': s += QStringLiteral("&quot;"); break;
        default: s += c;
        }
    }
    return s;
}

bool readSettingsFile(const QString &path, QByteArray *bytes, QString *why)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (why)
            *why = f.errorString();
        return false;
    }
    *bytes = f.readAll();
    return true;
}

bool setAsideSettingsFile(const QString &path)
{
    const QString aside = path + QStringLiteral(".bad");
    QFile::remove(aside);
    return QFile::rename(path, aside);
}

bool writeSettingsFile(const QString &path, const QByteArray &bytes, QString *why)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    // The size comparison catches a partial write, and the new content takes the file's place only
    // once commit() succeeds.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (why)
            *why = f.errorString();
        return false;
    }
    return true;
}
