/*
 * Passes calls through to the static Configuracion and turns the outcome of loading into signals.
 * The helper holds no settings of its own, so instances share one state and a change made through
 * one is seen by the others. Views connect to the signals first and then call cargar, which emits
 * before it returns.
 */
#include "com/config/LoginHelper.h"

#include "com/config/Configuracion.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLoginHelper, "com.config.LoginHelper")

LoginHelper::LoginHelper(QObject *parent) : QObject(parent) {}

void LoginHelper::cargar(const QString &folder, const QString &preloadUser)
{
    Configuracion::cargar(folder, preloadUser);
    // Both a user name and a selected server are needed. This is worked out anew at each call, so
    // a repeated cargar still answers, with the settings as they are then. Directly connected
    // slots must not delete the helper, since answered is emitted after the first signal.
    const bool configured = !Configuracion::getTerminal().isEmpty() && Configuracion::getServerSeleccionado();
    qCDebug(lcLoginHelper) << (configured ? MODELO_CONFIGURADO : MODELO_NO_CONFIGURADO);
    if (configured) {
        emit modeloConfigurado();
        emit answered(MODELO_CONFIGURADO);
    } else {
        emit modeloNoConfigurado();
        emit answered(MODELO_NO_CONFIGURADO);
    }
}

void LoginHelper::configurarDatos(const QString &user, const ServerRecord &server, const QString &password,
                                  bool remember, const QString &accessType, bool statistics, bool notShare,
                                  Configuracion::PassStorage storage)
{
    Configuracion::configurarDatos(user, server, password, remember, accessType, statistics, notShare, storage);
}

QString LoginHelper::getTerminal() const { return Configuracion::getTerminal(); }
QString LoginHelper::getPass() const { return Configuracion::getPass(); }
bool LoginHelper::isPassKnown() const { return Configuracion::isPassKnown(); }
void LoginHelper::loadPass(QObject *context, std::function<void(bool)> done)
{
    Configuracion::loadPass(context, std::move(done));
}
bool LoginHelper::getChkPass() const { return Configuracion::getChkPass(); }
QList<ServerRecord> LoginHelper::getServers() const { return Configuracion::getServers(); }
std::optional<ServerRecord> LoginHelper::getServerSeleccionado() const
{
    return Configuracion::getServerSeleccionado();
}
std::optional<ServerRecord> LoginHelper::getServerEspecifico(const QString &label) const
{
    return Configuracion::getServerEspecifico(label);
}
