/*
 * Turns QVariant values into AMF3 bytes and such bytes back into values. When writing, writeValue
 * picks a branch by metatype, emits a marker byte and hands over to the method for the payload;
 * lists, maps and typed objects call it again for their elements. When reading, readValue takes
 * the marker and readValueOfType decodes what follows, recursing in the same way. Both sides
 * number strings and traits in order of first appearance, so the tables have to be reset at the
 * same points of the stream on both ends. The first read error is kept in m_error, and nested
 * reads are followed by a check of ok() so that decoding stops there.
 */
#include "com/service/amf/Amf3.h"

#include <QDateTime>
#include <QUuid>
#include <QtEndian>
#include <cstring>

namespace amf {

namespace {
enum Marker : quint8 {
    Undefined = 0x00,
    Null = 0x01,
    False = 0x02,
    True = 0x03,
    Integer = 0x04,
    Double = 0x05,
    String = 0x06,
    XmlDoc = 0x07,
    Date = 0x08,
    Array = 0x09,
    Object = 0x0A,
    Xml = 0x0B,
    ByteArray = 0x0C,
};

// Range of a signed 29-bit number, -268435456 to 268435455. writeInteger sends values outside it
// as doubles.
constexpr qint64 kIntMin = -(qint64(1) << 28);
constexpr qint64 kIntMax = (qint64(1) << 28) - 1;
// Bounds the recursion from readValue through readArray and readObject back to readValue, so that
// deeply nested input ends in an error and does not exhaust the stack.
constexpr int kMaxDepth = 64;

bool isIntegerType(int id)
{
    switch (id) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}
} // namespace

// ---- writer ---------------------------------------------------------------

QByteArray Amf3Writer::u29(quint32 value)
{
    // Only 29 bits fit the format. Cutting the rest here keeps the first byte of the four-byte
    // form to seven value bits below its 0x80 flag.
    value &= 0x1FFFFFFF;
    QByteArray b;
    if (value < 0x80) {
        b += char(value);
    } else if (value < 0x4000) {
        // The high bit says that another byte follows, and the most significant group goes first.
        // For example 300 gives 300 >> 7 = 2 and 300 & 0x7F = 0x2C, sent as 82 2C.
        b += char(0x80 | (value >> 7));
        b += char(value & 0x7F);
    } else if (value < 0x200000) {
        b += char(0x80 | (value >> 14));
        b += char(0x80 | ((value >> 7) & 0x7F));
        b += char(value & 0x7F);
    } else {
        // The fourth byte has no continuation flag and carries eight bits, so the shifts are 22,
        // 15 and 8 instead of multiples of seven: 7 + 7 + 7 + 8 = 29. The value 0x200000 goes out
        // as 80 C0 80 00.
        b += char(0x80 | (value >> 22));
        b += char(0x80 | ((value >> 15) & 0x7F));
        b += char(0x80 | ((value >> 8) & 0x7F));
        b += char(value & 0xFF);
    }
    return b;
}

void Amf3Writer::resetReferences()
{
    // Clears only the reference tables; bytes already written and the target buffer stay.
    m_strings.clear();
    m_traits.clear();
}

void Amf3Writer::writeU29(quint32 value) { out() += u29(value); }

void Amf3Writer::writeStringData(const QString &value)
{
    // The empty string is sent inline as length 0 and gets no table index. readString leaves it
    // out of its table too; numbering it on one side only would shift the later references.
    if (value.isEmpty()) {
        out() += char(0x01);
        return;
    }
    const auto ref = m_strings.constFind(value);
    if (ref != m_strings.constEnd()) {
        // A clear lowest bit marks a reference. The third distinct string has index 2 and goes out
        // as 0x04.
        writeU29(quint32(*ref) << 1);
        return;
    }
    // Taken before the insert, so that the first string gets index 0.
    const int index = int(m_strings.size());
    m_strings.insert(value, index);
    const QByteArray utf8 = value.toUtf8();
    // The length counts UTF-8 bytes, not characters: a single "ñ" takes two bytes and gets the
    // header (2 << 1) | 1 = 5.
    writeU29((quint32(utf8.size()) << 1) | 1);
    out() += utf8;
}

void Amf3Writer::appendDouble(double value)
{
    quint64 bits;
    // Copies the bit pattern, since reading a double through an integer pointer is undefined
    // behaviour. The bytes then go out big-endian whatever the host's order.
    std::memcpy(&bits, &value, sizeof bits);
    char b[8];
    qToBigEndian(bits, b);
    out().append(b, 8);
}

void Amf3Writer::writeDouble(double value)
{
    out() += Double;
    appendDouble(value);
}

void Amf3Writer::writeInteger(qint64 value)
{
    // The receiver gets such a number as a double, so beyond 2^53 in size it may be rounded.
    if (value < kIntMin || value > kIntMax) {
        writeDouble(double(value));
        return;
    }
    out() += Integer;
    // The mask keeps the low 29 bits of the two's complement form: -1 becomes 0x1FFFFFFF, sent as
    // FF FF FF FF. readValueOfType restores the sign from bit 28.
    writeU29(quint32(value) & 0x1FFFFFFF);
}

// Returns true when the traits are known and the reference, which also serves as the object's
// header, has been written. On false the key has just taken the next index, so the caller must
// write the traits inline before any nested value, or the reader's numbering would differ.
bool Amf3Writer::writeTraitsReference(const QString &key)
{
    const auto ref = m_traits.constFind(key);
    if (ref != m_traits.constEnd()) {
        // Bit 0 set means an inline object, bit 1 clear means traits by reference. Index 3 gives
        // (3 << 2) | 1 = 0x0D.
        writeU29((quint32(*ref) << 2) | 0x01);
        return true;
    }
    m_traits.insert(key, int(m_traits.size()));
    return false;
}

void Amf3Writer::writeList(const QVariantList &list)
{
    out() += Array;
    // The count sits above the inline bit: three elements give 0x07.
    writeU29((quint32(list.size()) << 1) | 1);
    out() += char(0x01); // no associative part
    for (const QVariant &v : list)
        writeValue(v);
}

void Amf3Writer::writeMap(const QVariantMap &map)
{
    out() += Object;
    // Maps have no class name and no sealed members, so they can all share one traits entry
    // whatever their keys are.
    if (!writeTraitsReference(QStringLiteral("\x01dynamic"))) {
        writeU29(0x0B); // inline object, inline traits, dynamic, no sealed members
        writeStringData(QString());
    }
    for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
        // An empty key would be read as the end of the members and leave the following value stray
        // in the stream, so the entry is dropped.
        if (it.key().isEmpty())
            continue;
        writeStringData(it.key());
        writeValue(it.value());
    }
    writeStringData(QString());
}

void Amf3Writer::writeTyped(const TypedObject &object)
{
    if (object.className == kCompactAcknowledge) {
        writeCompactAcknowledge(object);
        return;
    }
    out() += Object;
    // A dynamic member with an empty name would end the member list early.
    QList<QPair<QString, QVariant>> members;
    for (const auto &m : object.members)
        if (!object.dynamic || !m.first.isEmpty())
            members.append(m);
    // For a sealed object these names become part of the traits, in the order in which the values
    // follow.
    QStringList names;
    for (const auto &m : std::as_const(members))
        names.append(m.first);
    // A reference makes the reader reuse the sealed names, so two sealed objects may share traits
    // only when class, kind and the ordered names agree. Hence all of these go into the key.
    const QString key = object.className + u'\x01' + (object.dynamic ? u'd' : u's') + names.join(u'\x01');
    const bool sealed = !object.dynamic;
    if (!writeTraitsReference(key)) {
        const quint32 count = sealed ? quint32(names.size()) : 0;
        // Bits from the lowest: inline object, inline traits, externalizable, dynamic, then the
        // sealed count. A sealed object with two members gives (2 << 4) | 0x03 = 0x23, a dynamic
        // one 0x0B.
        writeU29((count << 4) | (object.dynamic ? 0x08 : 0x00) | 0x03);
        writeStringData(object.className);
        if (sealed) {
            for (const QString &name : names)
                writeStringData(name);
        }
    }
    // Sealed values are matched to the names in the traits by position alone; dynamic members
    // carry their name before each value and need the closing empty name.
    for (const auto &m : std::as_const(members)) {
        if (!sealed)
            writeStringData(m.first);
        writeValue(m.second);
    }
    if (!sealed)
        writeStringData(QString());
}

// The compact acknowledge form: flag bytes saying which fields follow, then
// the fields; ids given as text are sent as they are.
void Amf3Writer::writeCompactAcknowledge(const TypedObject &object)
{
    out() += Object;
    // The literal is split because a hex escape takes in every hex digit after it, and D is one.
    if (!writeTraitsReference(QStringLiteral("\x01"
                                             "DSK"))) {
        writeU29(0x07); // inline object, inline traits, externalizable
        writeStringData(object.className);
    }
    // The position in this table is the bit number in the flag byte, so the order must match the
    // table in readAbstractMessage.
    static const char *const fields[] = {"body",      "clientId",  "destination", "headers",
                                         "messageId", "timestamp", "timeToLive"};
    // Seven fields use bits 0 to 6, which leaves the continuation bit 0x80 clear and makes one
    // byte enough. With only body and messageId set, the flags are 0x01 | 0x10 = 0x11.
    quint8 flags = 0;
    for (int i = 0; i < 7; ++i) {
        if (object.value(QLatin1String(fields[i])).isValid())
            flags |= quint8(1 << i);
    }
    out() += char(flags);
    for (int i = 0; i < 7; ++i) {
        if (flags & (1 << i))
            writeValue(object.value(QLatin1String(fields[i])));
    }
    const QVariant correlation = object.value(QStringLiteral("correlationId"));
    // A flag byte of its own for correlationId: the reader takes it in readAsyncMessage, after the
    // fields above.
    out() += char(correlation.isValid() ? 0x01 : 0x00);
    if (correlation.isValid())
        writeValue(correlation);
    out() += char(0x00); // acknowledge flags: none
}

void Amf3Writer::writeValue(const QVariant &value)
{
    // The order of the tests matters. Unsigned 64-bit values come before the general integer test,
    // and the conversion to text comes near the end because numbers and booleans convert to text
    // as well. A type that matches nothing is sent as Null.
    const int type = value.metaType().id();
    if (!value.isValid() || type == QMetaType::Nullptr) {
        out() += Null;
    } else if (type == QMetaType::Bool) {
        out() += value.toBool() ? True : False;
    } else if (type == QMetaType::ULongLong) {
        const quint64 v = value.toULongLong();
        // Compared as unsigned, because a value above the qint64 range would turn negative in the
        // cast and could pass for a small integer.
        if (v > quint64(kIntMax))
            writeDouble(double(v));
        else
            writeInteger(qint64(v));
    } else if (isIntegerType(type)) {
        writeInteger(value.toLongLong());
    } else if (type == QMetaType::Double || type == QMetaType::Float) {
        writeDouble(value.toDouble());
    } else if (type == QMetaType::QString) {
        out() += String;
        writeStringData(value.toString());
    } else if (type == QMetaType::QByteArray) {
        const QByteArray bytes = value.toByteArray();
        out() += ByteArray;
        writeU29((quint32(bytes.size()) << 1) | 1);
        out() += bytes;
    } else if (type == QMetaType::QDateTime) {
        out() += Date;
        // Inline header; the milliseconds since the epoch follow as a double.
        writeU29(0x01);
        appendDouble(double(value.toDateTime().toMSecsSinceEpoch()));
    } else if (type == QMetaType::QVariantList || type == QMetaType::QStringList) {
        writeList(value.toList());
    } else if (type == QMetaType::QVariantMap || type == QMetaType::QVariantHash) {
        writeMap(value.toMap());
    } else if (type == qMetaTypeId<TypedObject>()) {
        writeTyped(value.value<TypedObject>());
    } else if (value.canConvert<QString>()) {
        out() += String;
        writeStringData(value.toString());
    } else {
        out() += Null;
    }
}

// ---- reader ---------------------------------------------------------------

void Amf3Reader::resetReferences()
{
    // Position and error are left alone, so a reader that has failed stays failed after a reset.
    m_strings.clear();
    m_objects.clear();
    m_traits.clear();
}

QVariant Amf3Reader::fail(const QString &why)
{
    // Only the first error is kept, since later ones are mere consequences of it. The invalid
    // value returned lets callers write "return fail(...)".
    if (m_error.isEmpty())
        m_error = QStringLiteral("%1 at byte %2").arg(why).arg(m_pos);
    return {};
}

bool Amf3Reader::readU8(quint8 *value)
{
    if (m_pos >= m_data.size()) {
        fail(QStringLiteral("unexpected end"));
        return false;
    }
    *value = quint8(m_data[m_pos++]);
    return true;
}

bool Amf3Reader::readU29(quint32 *value)
{
    quint32 result = 0;
    for (int i = 0; i < 4; ++i) {
        quint8 b;
        if (!readU8(&b))
            return false;
        // The fourth byte counts with all eight bits, its high bit included, as u29 writes it.
        // Shorter forms end at the first byte without 0x80: 82 2C gives 2, then (2 << 7) | 0x2C =
        // 300.
        if (i == 3) {
            result = (result << 8) | b;
            break;
        }
        result = (result << 7) | (b & 0x7F);
        if (!(b & 0x80))
            break;
    }
    *value = result;
    return true;
}

bool Amf3Reader::readDouble(double *value)
{
    if (m_data.size() - m_pos < 8) {
        fail(QStringLiteral("unexpected end"));
        return false;
    }
    const quint64 bits = qFromBigEndian<quint64>(m_data.constData() + m_pos);
    m_pos += 8;
    std::memcpy(value, &bits, sizeof bits);
    return true;
}

bool Amf3Reader::readString(QString *value)
{
    quint32 header;
    if (!readU29(&header))
        return false;
    if (!(header & 1)) {
        const quint32 index = header >> 1;
        // An index may only point to strings already read; without the check a damaged stream
        // would index outside the list.
        if (index >= quint32(m_strings.size())) {
            fail(QStringLiteral("bad string reference"));
            return false;
        }
        *value = m_strings[index];
        return true;
    }
    const qsizetype length = header >> 1;
    // The length comes from the stream and must be checked before fromUtf8 reads that many bytes
    // through a raw pointer.
    if (m_data.size() - m_pos < length) {
        fail(QStringLiteral("string past the end"));
        return false;
    }
    *value = QString::fromUtf8(m_data.constData() + m_pos, length);
    m_pos += length;
    if (!value->isEmpty())
        m_strings.append(*value);
    return true;
}

// Reads the U29 of a by-reference value; false when the value is a reference
// (then *referenced holds it) or the header cannot be read.
bool Amf3Reader::readObjectHeader(quint32 *header, QVariant *referenced)
{
    if (!readU29(header))
        return false;
    if (*header & 1)
        return true;
    // On a bad index *referenced stays invalid, so callers can return it as it is, in the error
    // case too.
    if ((*header >> 1) >= quint32(m_objects.size()))
        fail(QStringLiteral("bad object reference"));
    else
        *referenced = m_objects[*header >> 1];
    return false;
}

QVariant Amf3Reader::readValue()
{
    quint8 marker;
    // After an error nothing more is consumed, which lets loops over values end without reading on
    // from a wrong position.
    if (!ok() || !readU8(&marker))
        return {};
    // The count goes down again on both ways out. Level 64 is still read, level 65 fails.
    if (++m_depth > kMaxDepth) {
        --m_depth;
        return fail(QStringLiteral("values nested too deep"));
    }
    QVariant v = readValueOfType(marker);
    --m_depth;
    return ok() ? v : QVariant();
}

QVariant Amf3Reader::readValueOfType(quint8 marker)
{
    switch (marker) {
    case Undefined:
    case Null:
        return {};
    case False:
        return false;
    case True:
        return true;
    case Integer: {
        quint32 u;
        if (!readU29(&u))
            return {};
        // Bit 28 is the sign. When it is set the three bits above are filled in: 0x1FFFFFFF
        // becomes 0xFFFFFFFF, which is -1.
        const qint32 v = (u & 0x10000000) ? qint32(u | 0xE0000000) : qint32(u);
        return v;
    }
    case Double: {
        double d;
        return readDouble(&d) ? QVariant(d) : QVariant();
    }
    case String: {
        QString s;
        return readString(&s) ? QVariant(s) : QVariant();
    }
    // These four share the header with its reference bit and take a place in the object table, so
    // a later value can point back to them.
    case XmlDoc:
    case Xml:
    case ByteArray:
    case Date: {
        quint32 header;
        QVariant referenced;
        if (!readObjectHeader(&header, &referenced))
            return referenced;
        QVariant v;
        if (marker == Date) {
            double ms;
            if (!readDouble(&ms))
                return {};
            const auto date = dateFromMilliseconds(ms);
            if (!date)
                return fail(QStringLiteral("date out of range"));
            v = *date;
        } else {
            const qsizetype length = header >> 1;
            if (m_data.size() - m_pos < length)
                return fail(QStringLiteral("data past the end"));
            const QByteArray bytes = m_data.mid(m_pos, length);
            m_pos += length;
            // XML is kept as plain text, so writing the value again sends a String, not an Xml
            // marker.
            v = marker == ByteArray ? QVariant(bytes) : QVariant(QString::fromUtf8(bytes));
        }
        // Adding the value after reading it is enough here, because nothing nested can take an
        // index in between.
        m_objects.append(v);
        return v;
    }
    case Array:
        return readArray();
    case Object:
        return readObject();
    default:
        return fail(QStringLiteral("unsupported AMF3 type 0x%1").arg(marker, 2, 16, QLatin1Char('0')));
    }
}

// Hands a pair to add only once its value has been read without error. Returns true at the empty
// name, false on failure.
bool Amf3Reader::readNamedValues(const std::function<void(const QString &, const QVariant &)> &add)
{
    for (;;) {
        QString key;
        if (!readString(&key))
            return false;
        if (key.isEmpty())
            return true;
        const QVariant value = readValue();
        if (!ok())
            return false;
        add(key, value);
    }
}

QVariant Amf3Reader::readArray()
{
    quint32 header;
    QVariant referenced;
    if (!readObjectHeader(&header, &referenced))
        return referenced;
    const quint32 dense = header >> 1;
    // Each element takes at least one byte, so a larger count cannot be genuine. The test also
    // keeps reserve below from allocating for a made-up size.
    if (dense > quint32(m_data.size() - m_pos))
        return fail(QStringLiteral("array longer than the data"));
    const qsizetype index = m_objects.size();
    // Takes the array's index before its elements take theirs, as objects are numbered in the
    // order in which they begin. Until the result is stored, a reference to this index yields an
    // invalid value.
    m_objects.append(QVariant());
    QVariantMap assoc;
    if (!readNamedValues([&assoc](const QString &key, const QVariant &value) { assoc.insert(key, value); }))
        return {};
    QVariantList list;
    list.reserve(dense);
    for (quint32 i = 0; i < dense; ++i) {
        list.append(readValue());
        if (!ok())
            return {};
    }
    QVariant result;
    if (assoc.isEmpty()) {
        result = list;
    } else {
        // With named entries present the result is a map, and the dense elements join it under
        // their position as text: one element a and the name x give the keys "0" and "x". A named
        // entry "0" would be replaced.
        for (quint32 i = 0; i < dense; ++i)
            assoc.insert(QString::number(i), list[i]);
        result = assoc;
    }
    m_objects[index] = result;
    return result;
}

QVariant Amf3Reader::readObject()
{
    quint32 header;
    QVariant referenced;
    if (!readObjectHeader(&header, &referenced))
        return referenced;
    Traits traits;
    // Bit 1 clear means traits sent before, with the index in the bits above: 0x0D gives index 3.
    if (!(header & 2)) {
        const quint32 index = header >> 2;
        if (index >= quint32(m_traits.size()))
            return fail(QStringLiteral("bad traits reference"));
        traits = m_traits[index];
    } else {
        traits.externalizable = header & 4;
        traits.dynamic = header & 8;
        const quint32 count = header >> 4;
        if (!readString(&traits.className))
            return {};
        // Each name takes at least one byte, which bounds the loop below by the data left.
        if (count > quint32(m_data.size() - m_pos))
            return fail(QStringLiteral("traits longer than the data"));
        for (quint32 i = 0; i < count; ++i) {
            QString name;
            if (!readString(&name))
                return {};
            traits.sealed.append(name);
        }
        // Stored before the member values are read, because a nested object may already refer to
        // these traits.
        m_traits.append(traits);
    }
    const qsizetype index = m_objects.size();
    m_objects.append(QVariant());
    QVariant result;
    if (traits.externalizable) {
        result = readExternal(traits.className);
    } else {
        TypedObject object;
        object.className = traits.className;
        // An object with both sealed and dynamic members is marked sealed, since the writer sends
        // a dynamic object's members all by name. Written again, its dynamic members become sealed
        // ones.
        object.dynamic = traits.dynamic && traits.sealed.isEmpty();
        for (const QString &name : std::as_const(traits.sealed)) {
            object.members.append({name, readValue()});
            if (!ok())
                return {};
        }
        if (traits.dynamic && !readNamedValues([&object](const QString &key, const QVariant &value) {
                object.members.append({key, value});
            }))
            return {};
        // An object without a class name becomes a map, where a repeated name keeps its last
        // value. A named one keeps its class and the order of its members.
        if (object.className.isEmpty()) {
            QVariantMap map;
            for (const auto &m : std::as_const(object.members))
                map.insert(m.first, m.second);
            result = map;
        } else {
            result = QVariant::fromValue(object);
        }
    }
    if (!ok())
        return {};
    m_objects[index] = result;
    return result;
}

// Bit 0x80 of each byte announces another one. On failure the list is empty and the error is set,
// so callers' loops do nothing.
QList<quint8> Amf3Reader::readFlags()
{
    QList<quint8> flags;
    quint8 b;
    do {
        if (!readU8(&b))
            return {};
        flags.append(b);
    } while (b & 0x80);
    return flags;
}

// Fields this reader does not know still have to be read, or the next read would start inside
// them; reading them also keeps the reference tables in step. With flags 0x05 and firstReserved 1,
// bit 2 makes one value be read and dropped. Bit 7 is the continuation flag and stands for no
// field.
void Amf3Reader::skipReserved(quint8 flags, int firstReserved)
{
    for (int bit = firstReserved; bit < 7 && ok(); ++bit) {
        if (flags & (1 << bit))
            readValue();
    }
}

// Ids may come as 16 raw bytes; these become upper-case UUID text without braces. Other values
// pass through unchanged.
QVariant Amf3Reader::readBytesOrUuid()
{
    const QVariant v = readValue();
    if (v.metaType().id() == QMetaType::QByteArray && v.toByteArray().size() == 16)
        return QUuid::fromRfc4122(v.toByteArray()).toString(QUuid::WithoutBraces).toUpper();
    return v;
}

void Amf3Reader::readAbstractMessage(TypedObject &message)
{
    static const char *const fields[] = {"body",      "clientId",  "destination", "headers",
                                         "messageId", "timestamp", "timeToLive"};
    const QList<quint8> flags = readFlags();
    for (qsizetype i = 0; i < flags.size() && ok(); ++i) {
        const quint8 f = flags[i];
        // The first bit without a known meaning. It stays 0 for flag bytes after the second, so
        // all their fields are skipped.
        int reserved = 0;
        if (i == 0) {
            for (int bit = 0; bit < 7 && ok(); ++bit) {
                if (f & (1 << bit))
                    message.set(QLatin1String(fields[bit]), readValue());
            }
            reserved = 7;
        } else if (i == 1) {
            if (f & 0x01)
                message.set(QStringLiteral("clientId"), readBytesOrUuid());
            if (f & 0x02)
                message.set(QStringLiteral("messageId"), readBytesOrUuid());
            reserved = 2;
        }
        skipReserved(f, reserved);
    }
}

// The common fields come first with their own flag bytes, then a second group of flags that covers
// correlationId, either as a value or as raw id bytes.
void Amf3Reader::readAsyncMessage(TypedObject &message)
{
    readAbstractMessage(message);
    const QList<quint8> flags = readFlags();
    for (qsizetype i = 0; i < flags.size() && ok(); ++i) {
        int reserved = 0;
        if (i == 0) {
            if (flags[i] & 0x01)
                message.set(QStringLiteral("correlationId"), readValue());
            if (flags[i] & 0x02)
                message.set(QStringLiteral("correlationId"), readBytesOrUuid());
            reserved = 2;
        }
        skipReserved(flags[i], reserved);
    }
}

QVariant Amf3Reader::readExternal(const QString &className)
{
    // These wrappers contain just one value, so the inner list is returned and the wrapper's class
    // name is lost.
    if (className == u"flex.messaging.io.ArrayCollection" || className == u"flex.messaging.io.ArrayList")
        return readValue();
    TypedObject message;
    if (className == u"DSK" || className == u"DSA") {
        // The short wire name is replaced by the message class constant, so callers need not know
        // that the compact form was used.
        message.className = className == u"DSK" ? kAcknowledgeMessage : kAsyncMessage;
        readAsyncMessage(message);
        if (className == u"DSK") {
            // The acknowledge form ends with one more flag group; its fields are read and dropped.
            for (quint8 f : readFlags())
                skipReserved(f, 0);
        }
    } else if (className == u"DSC") {
        message.className = kCommandMessage;
        readAsyncMessage(message);
        const QList<quint8> flags = readFlags();
        for (qsizetype i = 0; i < flags.size() && ok(); ++i) {
            if (i == 0 && (flags[i] & 0x01))
                message.set(QStringLiteral("operation"), readValue());
            skipReserved(flags[i], i == 0 ? 1 : 0);
        }
    } else {
        // The body of an externalizable object has no length in the stream, so an unknown class
        // cannot be skipped and reading has to end here.
        return fail(QStringLiteral("unsupported externalizable class %1").arg(className));
    }
    return ok() ? QVariant::fromValue(message) : QVariant();
}

} // namespace amf
