/*
 * Describes a start mode that holds its account and server label until applyMode publishes them,
 * with setters to adjust them up to then.
 */
#pragma once

#include "com/initializer/IStartMode.h"

// Signs in with a built-in account on a fixed server label.
class StartModeAutoLogin : public IStartMode {
public:
    StartModeAutoLogin(const QString &loginUser, const QString &loginPassword, const QString &serverName);

    QString getName() const override { return m_name; }
    void applyMode() override;

    QString getLoginUser() const { return m_loginUser; }
    QString getLoginPassword() const { return m_loginPassword; }
    QString getServerName() const { return m_serverName; }
    StartModeAutoLogin &setLoginUser(const QString &v);
    StartModeAutoLogin &setLoginPassword(const QString &v);
    StartModeAutoLogin &setServerName(const QString &v);

private:
    QString m_loginUser;
    QString m_loginPassword;
    QString m_serverName;
    // Set by the constructor and without a setter, so getName and the access type written by
    // applyMode agree.
    QString m_name;
};
