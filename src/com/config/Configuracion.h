#pragma once

#include "com/config/ServerRecord.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QObject;

// The device's settings for the run, kept in config.xml in the application
// storage folder: device id, account, index signature, access type, the two
// server switches and the server list. Loaded once per run; every change
// rewrites the whole file. The account password is kept for the run in
// memory and, when remember-me is on, in the secret store.
class Configuracion {
public:
    Configuracion() = delete;

    // Loads config.xml once per run; later calls do nothing.
    static void cargar(const QString &folder, const QString &preloadUser);

    static QList<ServerRecord> getServers();
    static std::optional<ServerRecord> getServerSeleccionado();
    static std::optional<ServerRecord> getServerEspecifico(const QString &label);
    static QString getTerminal();
    // The account password for the run: "" until it has been read from the
    // secret store (loadPass) or set by configurarDatos.
    static QString getPass();
    // True once getPass() holds the account's password for this run.
    static bool isPassKnown();
    // Reads the stored password from the secret store when it is not known
    // yet in this run. done(true) once getPass() holds it; done(false) when
    // the store could not give it (no service, refused, locked, timed out, no
    // entry). done runs later, never inside this call, and only while
    // context lives. Requests made while a read runs share its answer.
    static void loadPass(QObject *context, std::function<void(bool read)> done);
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

    // Where configurarDatos keeps the account password.
    enum class PassStorage {
        // in memory for the run; in the secret store with remember on
        // (without it an entry stored earlier is removed)
        SecretStore,
        // in memory for the run only; the secret store is not touched (an
        // account that comes from the build settings)
        RunOnly,
    };
    static void configurarDatos(const QString &user, const ServerRecord &server, const QString &password, bool remember,
                                const QString &accessType, bool statistics, bool notShare = false,
                                PassStorage storage = PassStorage::SecretStore);
    // Where the last configurarDatos kept the password.
    static PassStorage getPassStorage();
    // The secret store's answer to the password the last configurarDatos gave
    // it: done(true) once stored, done(false) when it could not be. done runs
    // later, never inside this call, and only while context lives; it never
    // runs when that call gave the store nothing to keep.
    static void onPassStored(QObject *context, std::function<void(bool stored)> done);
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
