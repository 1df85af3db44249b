#pragma once

#include "com/config/Configuracion.h"
#include "com/config/ServerRecord.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// The facade through which the start views load the settings and learn
// whether an account is configured.
class LoginHelper : public QObject {
    Q_OBJECT
public:
    static inline const QString MODELO_CONFIGURADO = QStringLiteral("MODELO_CONFIGURADO");
    static inline const QString MODELO_NO_CONFIGURADO = QStringLiteral("MODELO_NO_CONFIGURADO");

    explicit LoginHelper(QObject *parent = nullptr);

    // Loads the settings, then answers before returning: modeloNoConfigurado
    // when no user name is stored or no server is selected, else modeloConfigurado.
    void cargar(const QString &folder, const QString &preloadUser);
    void configurarDatos(const QString &user, const ServerRecord &server, const QString &password, bool remember,
                         const QString &accessType, bool statistics, bool notShare = false,
                         Configuracion::PassStorage storage = Configuracion::PassStorage::SecretStore);
    QString getTerminal() const;
    QString getPass() const;
    bool isPassKnown() const;
    // As Configuracion::loadPass.
    void loadPass(QObject *context, std::function<void(bool read)> done);
    bool getChkPass() const;
    QList<ServerRecord> getServers() const;
    std::optional<ServerRecord> getServerSeleccionado() const;
    std::optional<ServerRecord> getServerEspecifico(const QString &label) const;

signals:
    void modeloConfigurado();
    void modeloNoConfigurado();
    // Either answer, by its type string.
    void answered(const QString &type);
};
