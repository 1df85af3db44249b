// AMF0 packets and AMF3 values against byte vectors worked out by hand from
// the published AMF0 and AMF3 formats.
#include "com/service/amf/Amf3.h"
#include "com/service/amf/AmfPacket.h"

#include <QtEndian>
#include <QtTest>

#include <limits>

using amf::TypedObject;

namespace {
// fromHex skips characters that are not hex digits, so the vectors can put spaces between bytes.
QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// Each call makes a new writer, so reference tables start empty and the indexes in an expected
// vector count from 0 within that vector alone.
QByteArray encode(const QVariant &v)
{
    amf::Amf3Writer w;
    w.writeValue(v);
    return w.data();
}

// Also uses a new reader each time. The value comes back even when reading failed, so a caller
// that cares must pass ok; consumed tells whether bytes were left over after the value.
QVariant decode(const QByteArray &bytes, bool *ok = nullptr, qsizetype *consumed = nullptr)
{
    amf::Amf3Reader r(bytes);
    const QVariant v = r.readValue();
    if (ok)
        *ok = r.ok();
    if (consumed)
        *consumed = r.pos();
    return v;
}

// Members are a list of pairs because their order shows in the encoded bytes. With dynamic false
// the names go into the traits as sealed members; with true they follow as name and value pairs.
TypedObject typed(const QString &cls, const QList<QPair<QString, QVariant>> &members, bool dynamic = false)
{
    TypedObject o;
    o.className = cls;
    o.members = members;
    o.dynamic = dynamic;
    return o;
}
} // namespace

// Qt Test pairs slots by name: a slot ending in _data fills a table, and the slot without that
// ending runs once for each row, fetching its columns by name with QFETCH. A column name or type
// must therefore match in both. A failed check returns from the slot at once, so later checks in
// it do not run for that row.
class TestAmf : public QObject {
    Q_OBJECT
private slots:
    void roundTripVectors_data();
    void roundTripVectors();
    void decodeOnlyVectors_data();
    void decodeOnlyVectors();
    void compactAcknowledge();
    void malformedInput_data();
    void malformedInput();
    void remotingPacket();
    void amf0Packet();
    void truncatedPacket();
    void dates_data();
    void dates();
    void emptyMemberNamesAreNotWritten_data();
    void emptyMemberNamesAreNotWritten();
};

// Values whose encoding is fixed: written exactly so, read back equal.
void TestAmf::roundTripVectors_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("null") << QVariant() << hex("01");
    QTest::newRow("false") << QVariant(false) << hex("02");
    QTest::newRow("true") << QVariant(true) << hex("03");
    QTest::newRow("int 0") << QVariant(0) << hex("04 00");
    QTest::newRow("int 127, last 1-byte") << QVariant(0x7F) << hex("04 7F");
    // Integers hold 7 bits per byte, high bits first, with 0x80 meaning that another byte follows:
    // 128 is 1 * 128 + 0, hence 81 00.
    QTest::newRow("int 128, first 2-byte") << QVariant(0x80) << hex("04 81 00");
    QTest::newRow("int 16383, last 2-byte") << QVariant(0x3FFF) << hex("04 FF 7F");
    QTest::newRow("int 16384, first 3-byte") << QVariant(0x4000) << hex("04 81 80 00");
    QTest::newRow("int 2097151, last 3-byte") << QVariant(0x1FFFFF) << hex("04 FF FF 7F");
    // The fourth byte carries a full 8 bits, so the shifts become 22, 15, 8 and 0. Here C0 gives
    // 0x40 << 15 = 0x200000, and the other bytes add nothing.
    QTest::newRow("int 2097152, first 4-byte") << QVariant(0x200000) << hex("04 80 C0 80 00");
    QTest::newRow("int max 2^28-1") << QVariant(0x0FFFFFFF) << hex("04 BF FF FF FF");
    QTest::newRow("int -1") << QVariant(-1) << hex("04 FF FF FF FF");
    // Integers have 29 bits and the top one is the sign: C0 gives 0x40 << 22 = 2^28, which reads
    // as 2^28 - 2^29 = -2^28.
    QTest::newRow("int min -2^28") << QVariant(-(1 << 28)) << hex("04 C0 80 80 00");
    QTest::newRow("double 1.0 stays a double") << QVariant(1.0) << hex("05 3F F0 00 00 00 00 00 00");
    QTest::newRow("double -0.5") << QVariant(-0.5) << hex("05 BF E0 00 00 00 00 00 00");
    QTest::newRow("empty string") << QVariant(QString()) << hex("06 01");
    // The length is shifted left by one and the low bit set to mark an inline value: 5 bytes give
    // 5 * 2 + 1 = 0B. With the low bit clear, the rest is a table index.
    QTest::newRow("ascii string") << QVariant(QStringLiteral("hello")) << hex("06 0B 68 65 6C 6C 6F");
    QTest::newRow("n tilde counts bytes") << QVariant(QStringLiteral("\u00f1")) << hex("06 05 C3 B1");
    QTest::newRow("euro sign") << QVariant(QStringLiteral("\u20ac")) << hex("06 07 E2 82 AC");
    QTest::newRow("byte array") << QVariant(QByteArray("\x01\x02\x03")) << hex("0C 07 01 02 03");
    // 05 is a dense count of 2, and the 01 after it is the empty key that ends the associative
    // part. The second "ab" is 06 00, a reference to string 0.
    QTest::newRow("string reference") << QVariant(QVariantList{QStringLiteral("ab"), QStringLiteral("ab")})
                                      << hex("09 05 01 06 05 61 62 06 00");
    QTest::newRow("empty string is never a reference")
        << QVariant(QVariantList{QString(), QString()}) << hex("09 05 01 06 01 06 01");
    // 13 is binary 10011: inline object, inline traits, not externalizable, not dynamic, one
    // sealed member. The second object is 0A 01, inline but with a reference to traits 0, so only
    // its value follows.
    QTest::newRow("sealed objects share traits") << QVariant(
        QVariantList{QVariant::fromValue(typed("a.B", {{"x", 1}})), QVariant::fromValue(typed("a.B", {{"x", 2}}))})
                                                 << hex("09 05 01 0A 13 07 61 2E 42 03 78 04 01 0A 01 04 02");
    // 0B is binary 01011: inline object, inline traits, dynamic, no sealed members. The final 01
    // is the empty name that ends the dynamic members.
    QTest::newRow("dynamic typed object")
        << QVariant::fromValue(typed("C", {{"k", 1}}, true)) << hex("0A 0B 03 43 03 6B 04 01 01");
    QTest::newRow("anonymous object") << QVariant(QVariantMap{{"k", 5}}) << hex("0A 0B 01 03 6B 04 05 01");
    // Names and string values share one table. The empty class name takes no entry, so "k" is
    // string 0 and its value is written as 06 00.
    QTest::newRow("member name reuses a string")
        << QVariant(QVariantMap{{"k", QStringLiteral("k")}}) << hex("0A 0B 01 03 6B 06 00 01");
}

void TestAmf::roundTripVectors()
{
    QFETCH(QVariant, value);
    QFETCH(QByteArray, bytes);
    // Comparing as spaced hex text makes a failure print the bytes readably.
    QCOMPARE(encode(value).toHex(' '), bytes.toHex(' '));
    bool ok = false;
    qsizetype consumed = 0;
    const QVariant back = decode(bytes, &ok, &consumed);
    QVERIFY(ok);
    // A reader that stopped early could still give the right value, so the whole vector must be
    // used up.
    QCOMPARE(consumed, bytes.size());
    QCOMPARE(back, value);
    // QVariant compares numbers across types, so an int 1 would equal a double 1.0. Only this
    // check tells them apart.
    QCOMPARE(back.metaType(), value.metaType());
}

// Forms a peer may send that the writer does not produce.
void TestAmf::decodeOnlyVectors_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("undefined") << hex("00") << QVariant();
    // The last 02 is a reference to object 1, not 0, because the outer array takes the first place
    // in the object table before its elements are read.
    QTest::newRow("object reference") << hex("09 05 01 0A 0B 01 03 6B 04 05 01 0A 02")
                                      << QVariant(QVariantList{QVariantMap{{"k", 5}}, QVariantMap{{"k", 5}}});
    QTest::newRow("byte array reference")
        << hex("09 05 01 0C 03 FF 0C 02") << QVariant(QVariantList{QByteArray("\xFF"), QByteArray("\xFF")});
    // An array with named keys cannot become a list, so it reads as a map, with the dense element
    // under its index as text, "0".
    QTest::newRow("associative and dense parts")
        << hex("09 03 03 6B 04 01 01 04 02") << QVariant(QVariantMap{{"k", 1}, {"0", 2}});
    // 07 marks inline externalizable traits, and 43 is a name of 33 bytes. The collection wrapper
    // disappears and its inner array is the value.
    QTest::newRow("array collection") << hex("0A 07 43 66 6C 65 78 2E 6D 65 73 73 61 67 69 6E 67 2E 69 6F 2E 41 72 "
                                             "72 61 79 43 6F 6C 6C 65 63 74 69 6F 6E 09 03 01 04 07")
                                      << QVariant(QVariantList{7});
    QTest::newRow("date") << hex("08 01 42 71 E8 F7 D4 C0 00 00")
                          << QVariant(QDateTime::fromMSecsSinceEpoch(1230768000000LL, Qt::UTC));
    QTest::newRow("xml as text") << hex("0B 07 3C 61 3E") << QVariant(QStringLiteral("<a>"));
}

void TestAmf::decodeOnlyVectors()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QVariant, value);
    bool ok = false;
    QCOMPARE(decode(bytes, &ok), value);
    QVERIFY(ok);
}

void TestAmf::compactAcknowledge()
{
    // Externalizable "DSK": body and messageId, then a correlationId.
    bool ok = false;
    // Flag byte 11 has bits 0 and 4 set, for body and messageId. The next flag byte, 01, announces
    // the correlationId, and the closing 00 is a flag byte with nothing set.
    QVariant v = decode(hex("0A 07 07 44 53 4B 11 06 05 6F 6B 06 05 49 44 01 06 05 43 31 00"), &ok);
    QVERIFY(ok);
    TypedObject ack = v.value<TypedObject>();
    QCOMPARE(ack.className, amf::kAcknowledgeMessage);
    QCOMPARE(ack.value("body"), QVariant(QStringLiteral("ok")));
    QCOMPARE(ack.value("messageId"), QVariant(QStringLiteral("ID")));
    QCOMPARE(ack.value("correlationId"), QVariant(QStringLiteral("C1")));

    // A second flag byte: clientId as 16 bytes, read as the id's text.
    v = decode(hex("0A 07 07 44 53 4B 80 01 0C 21 00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF 00 00"), &ok);
    QVERIFY(ok);
    ack = v.value<TypedObject>();
    // In the flags 80 01, the high bit of 80 says that another flag byte follows, and 01 there
    // announces the clientId. 0C 21 is a byte array of 0x21 >> 1 = 16 bytes.
    QCOMPARE(ack.value("clientId"), QVariant(QStringLiteral("00112233-4455-6677-8899-AABBCCDDEEFF")));
    // A field whose flag is clear is left out of the members, not stored as null.
    QVERIFY(!ack.has("correlationId"));

    // What the writer sends in the compact form reads back as the full message.
    TypedObject compact = typed(amf::kCompactAcknowledge, {{"body", QByteArray("zz")},
                                                           {"headers", QVariantMap{{"DSId", QStringLiteral("S1")}}},
                                                           {"correlationId", QStringLiteral("M1")}});
    v = decode(encode(QVariant::fromValue(compact)), &ok);
    QVERIFY(ok);
    ack = v.value<TypedObject>();
    QCOMPARE(ack.className, amf::kAcknowledgeMessage);
    QCOMPARE(ack.value("body"), QVariant(QByteArray("zz")));
    QCOMPARE(ack.value("headers").toMap().value("DSId"), QVariant(QStringLiteral("S1")));
    QCOMPARE(ack.value("correlationId"), QVariant(QStringLiteral("M1")));
}

void TestAmf::malformedInput_data()
{
    // Each row must fail through the reader's own checks. The dense count FF FF FF FF stands for
    // 268435455 elements with none behind it, and the body of an unknown externalizable class has
    // no length, so it cannot be skipped.
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("integer cut short") << hex("04 81");
    QTest::newRow("double cut short") << hex("05 3F F0");
    QTest::newRow("string past the end") << hex("06 0B 68 65");
    QTest::newRow("string reference with no table") << hex("06 00");
    QTest::newRow("object reference with no table") << hex("0A 00");
    QTest::newRow("traits reference with no table") << hex("0A 01");
    QTest::newRow("huge dense count") << hex("09 FF FF FF FF 01");
    QTest::newRow("unknown externalizable") << hex("0A 07 03 58");
    QTest::newRow("dictionary is not supported") << hex("11 01 00");
}

void TestAmf::malformedInput()
{
    QFETCH(QByteArray, bytes);
    // Starts true so that the check below passes only if the reader reports the failure itself.
    bool ok = true;
    QCOMPARE(decode(bytes, &ok), QVariant());
    QVERIFY(!ok);
}

void TestAmf::remotingPacket()
{
    amf::Packet request;
    // The version is left at its default, which the expected bytes show as 3. The body length of 8
    // covers the AMF0 array marker, its 4-byte count, the 11 marker that switches to AMF3, and 04
    // 05.
    request.messages.append({QStringLiteral("null"), QStringLiteral("/1"), QVariantList{5}});
    const QByteArray bytes = hex("00 03 00 00 00 01 00 04 6E 75 6C 6C 00 02 2F 31 00 00 00 08 "
                                 "0A 00 00 00 01 11 04 05");
    QCOMPARE(amf::encodePacket(request).toHex(' '), bytes.toHex(' '));

    amf::Packet back;
    QString error;
    QVERIFY2(amf::decodePacket(bytes, &back, &error), qPrintable(error));
    QCOMPARE(back.version, quint16(3));
    QCOMPARE(back.messages.size(), 1);
    QCOMPARE(back.messages[0].target, QStringLiteral("null"));
    QCOMPARE(back.messages[0].response, QStringLiteral("/1"));
    QCOMPARE(back.messages[0].body, QVariant(QVariantList{5}));

    // String references start again in each message of a packet.
    amf::Packet two;
    two.messages.append({"/1/onResult", "null", QStringLiteral("same")});
    two.messages.append({"/2/onResult", "null", QStringLiteral("same")});
    QVERIFY(amf::decodePacket(amf::encodePacket(two), &back, &error));
    QCOMPARE(back.messages[1].body, QVariant(QStringLiteral("same")));
}

void TestAmf::amf0Packet()
{
    // Version 0: header "h" (true), then one message whose body is a strict
    // array holding an object and a reference to that object.
    const QByteArray bytes = hex("00 00 00 01 00 01 68 00 00 00 00 02 01 01 "
                                 "00 01 00 01 61 00 01 62 FF FF FF FF "
                                 "0A 00 00 00 02 03 00 01 61 01 01 00 00 09 07 00 01");
    // The message length FF FF FF FF means unknown, so the end of the body must come from parsing
    // it. The reference 07 00 01 names object 1, since the array itself is object 0.
    amf::Packet p;
    QString error;
    QVERIFY2(amf::decodePacket(bytes, &p, &error), qPrintable(error));
    QCOMPARE(p.version, quint16(0));
    QCOMPARE(p.headers.size(), 1);
    QCOMPARE(p.headers[0].name, QStringLiteral("h"));
    QCOMPARE(p.headers[0].value, QVariant(true));
    const QVariantMap object{{"a", true}};
    QCOMPARE(p.messages[0].body, QVariant(QVariantList{object, object}));

    // Plain AMF0 values written and read back.
    amf::Packet plain;
    // Must be set, as a new packet defaults to version 3 and would switch its values to AMF3.
    plain.version = 0;
    const QVariantMap body{{"n", 2.5}, {"s", QStringLiteral("\u00e9t\u00e9")}, {"l", QVariantList{true, QVariant()}}};
    plain.messages.append({"t", "r", body});
    QVERIFY(amf::decodePacket(amf::encodePacket(plain), &p, &error));
    QCOMPARE(p.messages[0].body, QVariant(body));
}

void TestAmf::truncatedPacket()
{
    amf::Packet request;
    request.messages.append({QStringLiteral("null"), QStringLiteral("/1"), QVariantList{QStringLiteral("abc")}});
    const QByteArray bytes = amf::encodePacket(request);
    amf::Packet p;
    QString error;
    // Tries each proper prefix, from no bytes up to one byte short. The full length is left out
    // because it decodes.
    for (qsizetype n = 0; n < bytes.size(); ++n)
        QVERIFY2(!amf::decodePacket(bytes.left(n), &p, &error), qPrintable(QString::number(n)));
    QVERIFY(!error.isEmpty());
}

namespace {
// Gives the 8 bytes of a double in network order on any host. Infinities and NaN keep their bits,
// which the date rows rely on. The buffer can start uninitialized because all 8 bytes are
// overwritten.
QByteArray bigEndian(double d)
{
    QByteArray b(8, Qt::Uninitialized);
    qToBigEndian(d, b.data());
    return b;
}
} // namespace

// A date is read only when its milliseconds are finite and within the range
// of an ActionScript date; anything else fails the whole reply.
void TestAmf::dates_data()
{
    QTest::addColumn<double>("ms");
    QTest::addColumn<bool>("valid");
    QTest::newRow("epoch") << 0.0 << true;
    QTest::newRow("2009") << 1230768000000.0 << true;
    QTest::newRow("before the epoch") << -1230768000000.0 << true;
    QTest::newRow("largest") << 8.64e15 << true;
    QTest::newRow("smallest") << -8.64e15 << true;
    // 8.64e15 lies below 2^53, so adding 1 gives an exact double and the row really tests the
    // first millisecond past the limit.
    QTest::newRow("past the largest") << 8.64e15 + 1 << false;
    QTest::newRow("past the smallest") << -8.64e15 - 1 << false;
    // Converting such a double to a 64-bit integer is undefined, so the range has to be checked on
    // the double first.
    QTest::newRow("past 64 bits") << 1e300 << false;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << false;
    QTest::newRow("minus infinite") << -std::numeric_limits<double>::infinity() << false;
    // NaN makes ordered comparisons false, so a check written only as "too large or too small"
    // would let it through.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << false;
}

void TestAmf::dates()
{
    QFETCH(double, ms);
    QFETCH(bool, valid);
    // AMF3: marker, inline flag, milliseconds.
    bool ok = false;
    const QVariant amf3 = decode(hex("08 01") + bigEndian(ms), &ok);
    QCOMPARE(ok, valid);
    if (valid)
        QCOMPARE(amf3, QVariant(QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC)));
    // AMF0, in a packet: marker, milliseconds, time zone.
    const QByteArray packet = hex("00 00 00 00 00 01 00 01 74 00 01 72 00 00 00 0B 0B") + bigEndian(ms) + hex("00 00");
    amf::Packet p;
    QString error;
    // The same milliseconds must get the same verdict in both formats. The body length 0B is 11:
    // one marker byte, 8 for the double and 2 for the time zone.
    QCOMPARE(amf::decodePacket(packet, &p, &error), valid);
    if (valid)
        QCOMPARE(p.messages.value(0).body, QVariant(QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC)));
}

// A member with an empty name cannot be written where an empty name ends
// the member list: it is left out, and the packet still reads.
void TestAmf::emptyMemberNamesAreNotWritten_data()
{
    QTest::addColumn<quint16>("version");
    QTest::addColumn<QVariant>("body");
    // The map sorts the empty name first, so if it were written, "a" would come after what looks
    // like the end of the list.
    const QVariantMap map{{"", 1}, {"a", 2}};
    QTest::newRow("AMF0 object") << quint16(0) << QVariant(map);
    QTest::newRow("AMF0 typed object") << quint16(0) << QVariant::fromValue(typed("T", {{"", 1}, {"a", 2}}));
    // Dynamic is set because only dynamic names run until an empty one; sealed names are counted
    // in the traits.
    QTest::newRow("AMF3 dynamic object") << quint16(3) << QVariant::fromValue(typed("T", {{"", 1}, {"a", 2}}, true));
}

void TestAmf::emptyMemberNamesAreNotWritten()
{
    QFETCH(quint16, version);
    QFETCH(QVariant, body);
    amf::Packet packet;
    packet.version = version;
    packet.messages.append({QStringLiteral("t"), QStringLiteral("r"), body});
    // Shows whether reading stays in step: if the first body ended too early, this message would
    // not be found where it belongs.
    packet.messages.append({QStringLiteral("t2"), QStringLiteral("r2"), QStringLiteral("after")});
    amf::Packet p;
    QString error;
    QVERIFY2(amf::decodePacket(amf::encodePacket(packet), &p, &error), qPrintable(error));
    QCOMPARE(p.messages.size(), 2);
    QCOMPARE(p.messages[1].body, QVariant(QStringLiteral("after")));
    const QVariant read = p.messages[0].body;
    // The anonymous object reads back as a map, the typed ones as TypedObject, so the member is
    // fetched by the type that arrived.
    const QVariant a = read.typeId() == QMetaType::QVariantMap ? read.toMap().value("a")
                                                               : read.value<TypedObject>().value("a");
    // AMF0 numbers are doubles, so the value is compared after conversion. A missing member would
    // convert to 0 and fail here.
    QCOMPARE(a.toInt(), 2);
}

// Runs the tests under QCoreApplication, so no display is needed. The moc file is included because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestAmf)
#include "tst_amf.moc"
