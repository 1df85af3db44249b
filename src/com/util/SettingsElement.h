#pragma once

#include "com/util/RowText.h"

#include <QString>
#include <QXmlStreamAttributes>

// A settings element of a stored row: the attributes of one XML element, in
// document order. A missing attribute reads as the empty text.
class SettingsElement {
public:
    SettingsElement() = default;
    explicit SettingsElement(QXmlStreamAttributes attributes) : m_attributes(std::move(attributes)) {}

    // Percent-decodes text and reads it as XML; not well-formed text gives an
    // empty element.
    static SettingsElement fromEncoded(QStringView encoded)
    {
        QXmlStreamAttributes attrs;
        RowText::readElement(RowText::percentDecode(encoded), &attrs);
        return SettingsElement(std::move(attrs));
    }

    QString value(QLatin1StringView name) const { return m_attributes.value(name).toString(); }
    QString value(const QString &name) const { return m_attributes.value(name).toString(); }
    double number(QLatin1StringView name) const { return RowText::readNumber(m_attributes.value(name)); }
    bool has(const QString &name) const { return m_attributes.hasAttribute(name); }
    void setValue(const QString &name, const QString &value)
    {
        for (auto &a : m_attributes) {
            if (a.qualifiedName() == name) {
                a = QXmlStreamAttribute(name, value);
                return;
            }
        }
        m_attributes.append(name, value);
    }
    const QXmlStreamAttributes &attributes() const { return m_attributes; }
    bool isEmpty() const { return m_attributes.isEmpty(); }
    bool operator==(const SettingsElement &o) const { return m_attributes == o.m_attributes; }

private:
    QXmlStreamAttributes m_attributes;
};
