#pragma once

#include <QMetaType>
#include <QString>

// A fault of the remote object, or a request of the invoker that failed for good.
class JvtSrvInvokeERROR {
public:
    static inline const QString SERVICE_INVOKE_ERROR = QStringLiteral("SERVICE_INVOKE_ERROR");

    JvtSrvInvokeERROR() = default;
    explicit JvtSrvInvokeERROR(const QString &type, bool bubbles = false, bool cancelable = false)
        : type(type), bubbles(bubbles), cancelable(cancelable)
    {
    }

    QString type;
    bool bubbles = false;
    bool cancelable = false;
};

Q_DECLARE_METATYPE(JvtSrvInvokeERROR)
