#pragma once

#include <QString>

// The endpoint values shared by the whole process; every invoker writes the
// selected server's values here when it is made.
class JvtContext {
public:
    JvtContext() = delete;

    static inline QString app = QStringLiteral("webJvt");
    static inline QString server = QStringLiteral("localhost");
    static inline QString port = QStringLiteral("8080");
    static inline QString web = QStringLiteral("JVT");

    // "http://" + server + ":" + port + "/" + web + "/messagebroker/amf"; the port is always written.
    static QString getAMFUrlEndPoint()
    {
        return QStringLiteral("http://") + server + QLatin1Char(':') + port + QLatin1Char('/') + web
               + QStringLiteral("/messagebroker/amf");
    }
};
