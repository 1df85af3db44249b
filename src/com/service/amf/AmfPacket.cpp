/*
 * Turns a Packet into bytes and back: the version, the counted headers, then the counted messages,
 * with a byte length before each value. encodePacket() drives a Writer and decodePacket() a
 * Reader; both pass AMF3 values to an inner coder, which writes into the same buffer or takes over
 * the read position and hands it back. startMessage() must come before each header value or
 * message body, as references count from there. A read error stays in the Reader and ends the
 * decoding, and the caller's packet is assigned only after full success.
 */
#include "com/service/amf/AmfPacket.h"

#include "com/service/amf/Amf3.h"

#include <QDateTime>
#include <QtEndian>
#include <cstring>

namespace amf {

namespace {
// The byte in front of each AMF0 value. ObjectEnd is the exception: it is valid only after an
// empty member name, and as a value it ends in the unsupported type error.
enum Amf0Marker : quint8 {
    Number = 0x00,
    Boolean = 0x01,
    String = 0x02,
    Object = 0x03,
    Null = 0x05,
    Undefined = 0x06,
    Reference = 0x07,
    EcmaArray = 0x08,
    ObjectEnd = 0x09,
    StrictArray = 0x0A,
    Date = 0x0B,
    LongString = 0x0C,
    XmlDocument = 0x0F,
    TypedObjectMarker = 0x10,
    AvmPlus = 0x11,
};

// Bounds the recursion of Reader::value(): 64 nested AMF0 values pass, the 65th fails. Levels
// inside an AMF3 value are not counted here.
constexpr int kMaxDepth = 64;

class Writer {
public:
    // The AMF3 writer gets the address of m_out, so AMF0 markers and AMF3 values land in one
    // buffer in the order of the calls.
    explicit Writer(bool amf3) : m_amf3(amf3) { m_amf3Writer.setBuffer(&m_out); }
    QByteArray &out() { return m_out; }

    void u8(quint8 v) { m_out += char(v); }
    void u16(quint16 v)
    {
        char b[2];
        qToBigEndian(v, b);
        m_out.append(b, 2);
    }
    void u32(quint32 v)
    {
        char b[4];
        qToBigEndian(v, b);
        m_out.append(b, 4);
    }
    // The length field has 16 bits and counts UTF-8 bytes, so longer text is cut to 65,535 bytes
    // to keep count and content in step.
    void utf8(const QString &s)
    {
        const QByteArray b = s.toUtf8();
        u16(quint16(qMin<qsizetype>(b.size(), 0xFFFF)));
        m_out += b.left(0xFFFF);
    }
    void number(double d)
    {
        quint64 bits;
        // Copies the bit pattern, not the numeric value, so that the eight bytes can be put in
        // big-endian order.
        std::memcpy(&bits, &d, sizeof bits);
        char b[8];
        qToBigEndian(bits, b);
        m_out.append(b, 8);
    }

    void startMessage() { m_amf3Writer.resetReferences(); }

    // In version 3, a list of two arguments becomes 0A 00 00 00 02 followed by two values, each
    // behind its own 11 marker. Passed to value() instead, the list would become a single AMF3
    // array behind one marker.
    void body(const QVariant &v)
    {
        if (m_amf3 && v.metaType().id() == QMetaType::QVariantList) {
            const QVariantList list = v.toList();
            u8(StrictArray);
            u32(quint32(list.size()));
            for (const QVariant &item : list)
                value(item);
            return;
        }
        value(v);
    }

    // Without AMF3, picks the AMF0 form by the variant's exact type and writes containers
    // recursively. It writes no references, so an object that occurs twice is written out twice.
    void value(const QVariant &v)
    {
        if (m_amf3) {
            u8(AvmPlus);
            m_amf3Writer.writeValue(v);
            return;
        }
        const int type = v.metaType().id();
        if (!v.isValid()) {
            u8(Null);
        } else if (type == QMetaType::Bool) {
            u8(Boolean);
            u8(v.toBool() ? 1 : 0);
        } else if (type == QMetaType::QString) {
            const QByteArray b = v.toString().toUtf8();
            // The limit is in bytes, not characters: 40,000 two-byte characters make 80,000 bytes
            // and need the long form.
            if (b.size() > 0xFFFF) {
                u8(LongString);
                u32(quint32(b.size()));
            } else {
                u8(String);
                u16(quint16(b.size()));
            }
            m_out += b;
        } else if (type == QMetaType::QVariantList) {
            const QVariantList list = v.toList();
            u8(StrictArray);
            u32(quint32(list.size()));
            for (const QVariant &item : list)
                value(item);
        } else if (type == QMetaType::QVariantMap) {
            u8(Object);
            const QVariantMap map = v.toMap();
            for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
                if (it.key().isEmpty())
                    continue; // an empty name is the end marker: it cannot be written
                utf8(it.key());
                value(it.value());
            }
            // An empty name and the marker close the object as 00 00 09.
            utf8(QString());
            u8(ObjectEnd);
        } else if (type == qMetaTypeId<TypedObject>()) {
            const TypedObject object = v.value<TypedObject>();
            u8(TypedObjectMarker);
            utf8(object.className);
            for (const auto &m : object.members) {
                if (m.first.isEmpty())
                    continue; // an empty name is the end marker: it cannot be written
                utf8(m.first);
                value(m.second);
            }
            utf8(QString());
            u8(ObjectEnd);
        } else if (type == QMetaType::QDateTime) {
            u8(Date);
            number(double(v.toDateTime().toMSecsSinceEpoch()));
            // The zone field; the milliseconds before it are already UTC.
            u16(0);
        } else if (v.canConvert<double>() && type != QMetaType::QByteArray) {
            // Integers come here too, as AMF0 has one number type: an int 7 goes out as the double
            // 7.0. A QByteArray is kept out because QVariant would try to parse its text as a
            // number; it is written as null.
            u8(Number);
            number(v.toDouble());
        } else {
            u8(Null);
        }
    }

private:
    QByteArray m_out;
    bool m_amf3;
    Amf3Writer m_amf3Writer;
};

class Reader {
public:
    explicit Reader(const QByteArray &data) : m_data(data), m_amf3(data) {}

    // Joins the errors of both readers, so a failure inside an AMF3 value also stops the AMF0
    // side.
    bool ok() const { return m_error.isEmpty() && m_amf3.ok(); }
    QString error() const { return m_error.isEmpty() ? m_amf3.error() : m_error; }
    qsizetype pos() const { return m_pos; }
    void setPos(qsizetype pos) { m_pos = pos; }

    void startMessage()
    {
        m_objects.clear();
        m_amf3.resetReferences();
    }

    // Like the other fixed-size reads, leaves the output and the position as they were when too
    // few bytes remain.
    bool u8(quint8 *v)
    {
        if (!need(1))
            return false;
        *v = quint8(m_data[m_pos++]);
        return true;
    }
    bool u16(quint16 *v)
    {
        if (!need(2))
            return false;
        *v = qFromBigEndian<quint16>(m_data.constData() + m_pos);
        m_pos += 2;
        return true;
    }
    bool u32(quint32 *v)
    {
        if (!need(4))
            return false;
        *v = qFromBigEndian<quint32>(m_data.constData() + m_pos);
        m_pos += 4;
        return true;
    }
    bool text(qsizetype length, QString *s)
    {
        if (!need(length))
            return false;
        *s = QString::fromUtf8(m_data.constData() + m_pos, length);
        m_pos += length;
        return true;
    }
    bool utf8(QString *s)
    {
        quint16 length;
        return u16(&length) && text(length, s);
    }
    bool number(double *d)
    {
        if (!need(8))
            return false;
        const quint64 bits = qFromBigEndian<quint64>(m_data.constData() + m_pos);
        m_pos += 8;
        std::memcpy(d, &bits, sizeof bits);
        return true;
    }

    // An invalid QVariant means either a null in the data or a failure; only ok() tells them
    // apart.
    QVariant value()
    {
        quint8 marker;
        if (!ok() || !u8(&marker))
            return {};
        if (++m_depth > kMaxDepth) {
            m_error = QStringLiteral("values nested too deep");
            return {};
        }
        QVariant v = valueOfType(marker);
        --m_depth;
        return ok() ? v : QVariant();
    }

private:
    // Compares with the bytes left instead of adding n to the position. If setPos() has gone past
    // the end, the remainder is negative and the next read fails here.
    bool need(qsizetype n)
    {
        if (m_data.size() - m_pos >= n)
            return true;
        if (m_error.isEmpty())
            m_error = QStringLiteral("unexpected end at byte %1").arg(m_pos);
        return false;
    }

    // Reads name and value pairs up to the empty name, keeping their order and any repeated names.
    bool members(QList<QPair<QString, QVariant>> *out)
    {
        for (;;) {
            QString key;
            if (!utf8(&key))
                return false;
            if (key.isEmpty()) {
                quint8 end;
                if (!u8(&end))
                    return false;
                if (end != ObjectEnd) {
                    m_error = QStringLiteral("object without its end marker");
                    return false;
                }
                return true;
            }
            out->append({key, value()});
            if (!ok())
                return false;
        }
    }

    // The map sorts by name, and of repeated names the last value wins.
    QVariant asMap(const QList<QPair<QString, QVariant>> &m)
    {
        QVariantMap map;
        for (const auto &p : m)
            map.insert(p.first, p.second);
        return map;
    }

    QVariant valueOfType(quint8 marker)
    {
        switch (marker) {
        case Number: {
            double d;
            return number(&d) ? QVariant(d) : QVariant();
        }
        case Boolean: {
            quint8 b;
            return u8(&b) ? QVariant(b != 0) : QVariant();
        }
        case String: {
            QString s;
            return utf8(&s) ? QVariant(s) : QVariant();
        }
        case LongString:
        case XmlDocument: {
            quint32 length;
            QString s;
            return u32(&length) && text(length, &s) ? QVariant(s) : QVariant();
        }
        case Null:
        case Undefined:
            return {};
        case Reference: {
            quint16 index;
            if (!u16(&index))
                return {};
            // The index counts the objects and arrays begun so far in this message, from 0: in an
            // array holding one object, the array is 0 and the object 1. A reference to a
            // container still being read gives its empty placeholder.
            if (index >= m_objects.size()) {
                m_error = QStringLiteral("bad AMF0 reference");
                return {};
            }
            return m_objects[index];
        }
        case Object:
        case EcmaArray:
        case TypedObjectMarker: {
            TypedObject object;
            if (marker == EcmaArray) {
                // Read only to get past it; the end marker decides where the members stop.
                quint32 count;
                if (!u32(&count))
                    return {};
            }
            if (marker == TypedObjectMarker && !utf8(&object.className))
                return {};
            // The slot is taken before the members are read because containers are numbered by
            // where they start. Otherwise a nested object would get its parent's number and later
            // references would hit the wrong value.
            const qsizetype index = m_objects.size();
            m_objects.append(QVariant());
            if (!members(&object.members))
                return {};
            const QVariant v = marker == TypedObjectMarker ? QVariant::fromValue(object) : asMap(object.members);
            m_objects[index] = v;
            return v;
        }
        case StrictArray: {
            quint32 count;
            if (!u32(&count))
                return {};
            // Each element takes at least its marker byte, so a count above the bytes left cannot
            // be true: 1,000 elements with 20 bytes left are refused before the loop.
            if (count > quint32(m_data.size() - m_pos)) {
                m_error = QStringLiteral("array longer than the data");
                return {};
            }
            const qsizetype index = m_objects.size();
            m_objects.append(QVariant());
            QVariantList list;
            for (quint32 i = 0; i < count && ok(); ++i)
                list.append(value());
            m_objects[index] = list;
            return list;
        }
        case Date: {
            double ms;
            quint16 zone;
            if (!number(&ms) || !u16(&zone))
                return {};
            // The zone has been read to move past it but does not shift the time.
            const auto date = dateFromMilliseconds(ms);
            if (!date) {
                m_error = QStringLiteral("date out of range");
                return {};
            }
            return *date;
        }
        case AvmPlus: {
            // The AMF3 reader starts right behind the marker, and its end position comes back so
            // that AMF0 reading goes on after the value.
            m_amf3.setPos(m_pos);
            const QVariant v = m_amf3.readValue();
            m_pos = m_amf3.pos();
            return v;
        }
        default:
            m_error = QStringLiteral("unsupported AMF0 type 0x%1").arg(marker, 2, 16, QLatin1Char('0'));
            return {};
        }
    }

    // A reference, not a copy: the bytes given to the constructor must outlive the Reader.
    const QByteArray &m_data;
    qsizetype m_pos = 0;
    QString m_error;
    int m_depth = 0;
    QVariantList m_objects;
    Amf3Reader m_amf3;
};

} // namespace

QByteArray encodePacket(const Packet &packet)
{
    Writer w(packet.version == 3);
    w.u16(packet.version);
    w.u16(quint16(packet.headers.size()));
    // Reserves four bytes, writes the content, then fills in its size: with the field at 16 and
    // the end at 50, the length is 50 - 16 - 4 = 30. It keeps an offset and no pointer, since the
    // buffer may move as it grows.
    auto withLength = [&w](auto writeContent) {
        const qsizetype at = w.out().size();
        w.u32(0);
        writeContent();
        const quint32 length = quint32(w.out().size() - at - 4);
        qToBigEndian(length, w.out().data() + at);
    };
    for (const PacketHeader &h : packet.headers) {
        w.utf8(h.name);
        w.u8(h.mustUnderstand ? 1 : 0);
        w.startMessage();
        withLength([&] { w.value(h.value); });
    }
    w.u16(quint16(packet.messages.size()));
    for (const PacketMessage &m : packet.messages) {
        w.utf8(m.target);
        w.utf8(m.response);
        w.startMessage();
        withLength([&] { w.body(m.body); });
    }
    return w.out();
}

bool decodePacket(const QByteArray &data, Packet *packet, QString *error)
{
    Reader r(data);
    Packet p;
    quint16 headerCount = 0;
    quint16 messageCount = 0;
    auto readContent = [&r](QVariant *value) {
        quint32 length;
        if (!r.u32(&length))
            return false;
        const qsizetype start = r.pos();
        r.startMessage();
        *value = r.value();
        // The stated length decides where the next part starts, even if the value ended earlier.
        // 0xFFFFFFFF stands for an unknown length, and reading then goes on where the value ended.
        if (r.ok() && length != 0xFFFFFFFF)
            r.setPos(start + length);
        return r.ok();
    };
    bool ok = r.u16(&p.version) && r.u16(&headerCount);
    for (quint16 i = 0; ok && i < headerCount; ++i) {
        PacketHeader h;
        quint8 must = 0;
        ok = r.utf8(&h.name) && r.u8(&must) && readContent(&h.value);
        h.mustUnderstand = must != 0;
        p.headers.append(h);
    }
    ok = ok && r.u16(&messageCount);
    for (quint16 i = 0; ok && i < messageCount; ++i) {
        PacketMessage m;
        ok = r.utf8(&m.target) && r.utf8(&m.response) && readContent(&m.body);
        p.messages.append(m);
    }
    if (!ok || !r.ok()) {
        // The error pointer may be null; the packet is left as it was.
        if (error)
            *error = r.error().isEmpty() ? QStringLiteral("truncated packet") : r.error();
        return false;
    }
    *packet = p;
    return true;
}

} // namespace amf
