#pragma once

#include "com/service/amf/AmfTypes.h"

#include <QByteArray>
#include <QHash>
#include <QStringList>

#include <functional>

namespace amf {

// Writes AMF3 values (mapping in AmfTypes.h). Strings and traits are sent by
// reference after their first occurrence; objects are always written inline.
class Amf3Writer {
public:
    void writeValue(const QVariant &value);
    QByteArray data() const { return m_out; }
    // Appends to an outside buffer (the AMF0 packet writer's).
    void setBuffer(QByteArray *out) { m_target = out; }
    void resetReferences();

    static QByteArray u29(quint32 value);

private:
    QByteArray &out() { return m_target ? *m_target : m_out; }
    void writeU29(quint32 value);
    void writeStringData(const QString &value);
    void writeDouble(double value);
    void appendDouble(double value);
    void writeInteger(qint64 value);
    void writeList(const QVariantList &list);
    void writeMap(const QVariantMap &map);
    void writeTyped(const TypedObject &object);
    void writeCompactAcknowledge(const TypedObject &object);
    bool writeTraitsReference(const QString &key);

    QByteArray m_out;
    QByteArray *m_target = nullptr;
    QHash<QString, int> m_strings;
    QHash<QString, int> m_traits;
};

// Reads AMF3 values from a buffer, keeping the string, object and traits
// reference tables across the values of one message.
class Amf3Reader {
public:
    explicit Amf3Reader(const QByteArray &data, qsizetype pos = 0) : m_data(data), m_pos(pos) {}

    QVariant readValue();
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    qsizetype pos() const { return m_pos; }
    void setPos(qsizetype pos) { m_pos = pos; }
    void resetReferences();

private:
    struct Traits {
        QString className;
        QStringList sealed;
        bool dynamic = false;
        bool externalizable = false;
    };

    QVariant fail(const QString &why);
    bool readU8(quint8 *value);
    bool readU29(quint32 *value);
    bool readDouble(double *value);
    bool readString(QString *value);
    // Name and value pairs up to the empty name (associative part, dynamic members).
    bool readNamedValues(const std::function<void(const QString &, const QVariant &)> &add);
    QVariant readValueOfType(quint8 marker);
    bool readObjectHeader(quint32 *header, QVariant *referenced);
    QVariant readArray();
    QVariant readObject();
    QVariant readExternal(const QString &className);
    QList<quint8> readFlags();
    void readAbstractMessage(TypedObject &message);
    void readAsyncMessage(TypedObject &message);
    void skipReserved(quint8 flags, int firstReserved);
    QVariant readBytesOrUuid();

    const QByteArray &m_data;
    qsizetype m_pos;
    QString m_error;
    int m_depth = 0;
    QStringList m_strings;
    QVariantList m_objects;
    QList<Traits> m_traits;
};

} // namespace amf
