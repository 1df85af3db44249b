/*
 * Holds a type string, an answer element and two flags by value, and is declared as a metatype so
 * that a QVariant can carry it; by default the type is empty and both flags are false.
 */
#pragma once

#include "com/util/XmlElement.h"

#include <QMetaType>
#include <QString>

// A reply of the remote object: its answer element, copied.
class JvtSrvInvokeOK {
public:
    static inline const QString SERVICE_INVOKE_OK = QStringLiteral("SERVICE_INVOKE_OK");

    JvtSrvInvokeOK() = default;
    JvtSrvInvokeOK(const QString &type, const XmlElement &xmlResult, bool bubbles = false, bool cancelable = false)
        : type(type), xmlResult(xmlResult), bubbles(bubbles), cancelable(cancelable)
    {
    }

    QString type;
    XmlElement xmlResult;
    bool bubbles = false;
    bool cancelable = false;
};

Q_DECLARE_METATYPE(JvtSrvInvokeOK)
