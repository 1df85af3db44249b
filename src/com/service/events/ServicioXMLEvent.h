/*
 * A plain copyable value that pairs an event name with the parsed rows and three strings, declared
 * to Qt's meta-type system so that it can travel in a QVariant.
 */
#pragma once

#include "com/service/RowItem.h"

#include <QMetaType>
#include <QString>

// The outcome of a catalog list answer: its row items and the control row's values.
class ServicioXMLEvent {
public:
    // The text differs from the constant's name, so compare against the constant and not a
    // typed-out literal.
    static inline const QString SERVICIO_XML_EVENT = QStringLiteral("SERVICIO_EVENT");
    static inline const QString NO_NEW_DATA_EVENT = QStringLiteral("NO_NEW_DATA_EVENT");

    // Leaves type empty, which matches neither constant above.
    ServicioXMLEvent() = default;
    ServicioXMLEvent(const QString &type, const RowItemList &resultado, const QString &firmaServicio = QString(),
                     const QString &sendStatistics = QString(), const QString &notShare = QString(),
                     bool bubbles = false, bool cancelable = false)
        : type(type), resultado(resultado), firmaServicio(firmaServicio), sendStatistics(sendStatistics),
          notShare(notShare), bubbles(bubbles), cancelable(cancelable)
    {
    }

    QString type;
    RowItemList resultado;
    QString firmaServicio;
    QString sendStatistics;
    QString notShare;
    bool bubbles = false;
    bool cancelable = false;
};

Q_DECLARE_METATYPE(ServicioXMLEvent)
