#pragma once

#include "com/config/ServerRecord.h"

#include <QList>
#include <QString>
#include <optional>

// The device's settings for the run, kept in config.xml in the application
// storage folder: device id, account, index signature, access type, the two
// server switches and the server list. Loaded once per run; every change
// rewrites the whole file. The account password lives in the secret store.
class Configuracion {
public:
    Configuracion() = delete;

    // Loads config.xml once per run; later calls do nothing.
    static void cargar(const QString &folder, const QString &preloadUser);

    static QList<ServerRecord> getServers();
    static std::optional<ServerRecord> getServerSeleccionado();
    static std::optional<ServerRecord> getServerEspecifico(const QString &label);
    static QString getTerminal();
    static QString getPass();
    static bool getChkPass();
    static QString getFirmaServicio();
    static QString getTipoAcceso();
    static QString getDeviceID();
    static bool getSendStatistics();
    static bool getNotShare();
    // Content base folder; a null text before cargar.
    static QString getPathAbsoluto();
    // Download folder, content base + "/uploads"; a null text before cargar.
    static QString getPathDescargas();
    // server + ":" + port + "/" + web of the selected server ("" without one).
    static QString getServerPath();

    static void configurarDatos(const QString &user, const ServerRecord &server, const QString &password,
                                bool remember, const QString &accessType, bool statistics,
                                bool notShare = false);
    static void setFirmaServicio(const QString &signature);
    static void setSendStatistics(const QString &value);
    static void setNotShare(const QString &value);
    static void resetAccountData();

    // Path of config.xml in the application storage folder.
    static QString filePath();
    // Secret store entry that holds the account password.
    static QString passwordEntry();

    // Forgets what was loaded, so that the next cargar loads again.
    static void resetForTests();
    // Replaces the built-in server list ("label|server|port|web|app[|enabled[|seleccionado]];...")
    // until the next resetForTests.
    static void setBuiltInServersForTests(const QString &list);
};
