#pragma once

#include <QString>

// One catalog server of config.xml. All fields are the attribute texts as
// stored; endPoint is derived from server, port and web.
struct ServerRecord {
    // Copies of the values as loaded; not updated when the selection changes.
    struct Data {
        QString server;
        QString port;
        QString web;
        QString endPoint;
        QString seleccionado;
        bool operator==(const Data &) const = default;
    };

    QString label;
    QString server;
    QString port;
    QString web;
    QString app;
    QString seleccionado;
    QString endPoint;
    Data data;

    // "http://" + server + (":" + port unless the port is "80") + "/" + web + "/JvtServlet"
    static QString makeEndPoint(const QString &server, const QString &port, const QString &web)
    {
        QString url = QStringLiteral("http://") + server;
        if (port != QLatin1String("80"))
            url += QLatin1Char(':') + port;
        return url + QLatin1Char('/') + web + QStringLiteral("/JvtServlet");
    }

    // Two records name the same server only when these five values are equal.
    bool sameServer(const ServerRecord &o) const
    {
        return label == o.label && port == o.port && web == o.web && server == o.server && app == o.app;
    }

    bool operator==(const ServerRecord &) const = default;
};
