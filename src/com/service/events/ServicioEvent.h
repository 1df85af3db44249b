#pragma once

#include <QMetaType>
#include <QString>

// The judged outcome of a query; aditionalInformation carries the refusal
// reason ("NOK_LOGIN", "NOK_SESSION") or the station signature.
class ServicioEvent {
public:
    static inline const QString SERVICIO_EXITOSO = QStringLiteral("SERVICIO_EXITOSO");
    static inline const QString SERVICIO_FALLIDO = QStringLiteral("SERVICIO_FALLIDO");
    static inline const QString LOGIN_FAILED = QStringLiteral("LOGIN_FAILED");

    ServicioEvent() = default;
    explicit ServicioEvent(const QString &type, const QString &aditionalInformation = QString(), bool bubbles = false,
                           bool cancelable = false)
        : type(type), aditionalInformation(aditionalInformation), bubbles(bubbles), cancelable(cancelable)
    {
    }

    QString type;
    QString aditionalInformation;
    bool bubbles = false;
    bool cancelable = false;
};

Q_DECLARE_METATYPE(ServicioEvent)
