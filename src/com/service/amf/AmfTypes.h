#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QPair>
#include <QString>
#include <QVariant>

#include <optional>

// How AMF values map to QVariant (both ways unless told):
//   undefined, null             <-> invalid QVariant (written as null)
//   false/true                  <-> bool
//   AMF3 integer                <-> int (integer types within -2^28 .. 2^28-1;
//                                   larger integers are written as doubles)
//   AMF0 number, AMF3 double    <-> double (a double is always written as one)
//   string, long string, XML    <-> QString (XML is read only)
//   AMF3 ByteArray              <-> QByteArray
//   date                        <-> QDateTime (UTC)
//   AMF3 dense array, AMF0 strict array <-> QVariantList
//   AMF3 array with an associative part, AMF0 object and ECMA array,
//   anonymous AMF3 object       <-> QVariantMap (an associative array's dense
//                                   entries are read under the keys "0", "1", ...)
//   typed object                <-> amf::TypedObject (class name, ordered members)
// Externalizable objects read: flex.messaging.io.ArrayCollection/ArrayList (as
// their QVariantList) and the compact message forms "DSK" (acknowledge),
// "DSA" (async) and "DSC" (command), read as a TypedObject of the full class
// (flex.messaging.messages.AcknowledgeMessage, ...). A TypedObject with the
// class name "DSK" is written in the compact acknowledge form.
namespace amf {

struct TypedObject {
    QString className;
    QList<QPair<QString, QVariant>> members;
    bool dynamic = false; // members written as dynamic members instead of sealed traits

    QVariant value(const QString &name) const;
    bool has(const QString &name) const;
    void set(const QString &name, const QVariant &value);
    bool operator==(const TypedObject &other) const;
};

// The time of an AMF date: milliseconds since the epoch, UTC. Nothing when
// they are not finite or lie outside the range of an ActionScript date
// (100,000,000 days either side of the epoch).
std::optional<QDateTime> dateFromMilliseconds(double ms);

inline const QString kAcknowledgeMessage = QStringLiteral("flex.messaging.messages.AcknowledgeMessage");
inline const QString kAsyncMessage = QStringLiteral("flex.messaging.messages.AsyncMessage");
inline const QString kCommandMessage = QStringLiteral("flex.messaging.messages.CommandMessage");
inline const QString kErrorMessage = QStringLiteral("flex.messaging.messages.ErrorMessage");
inline const QString kRemotingMessage = QStringLiteral("flex.messaging.messages.RemotingMessage");
inline const QString kCompactAcknowledge = QStringLiteral("DSK");

} // namespace amf

Q_DECLARE_METATYPE(amf::TypedObject)
