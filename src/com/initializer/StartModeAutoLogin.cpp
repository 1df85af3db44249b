/*
 * Keeps an account and a server label and copies them into the static fields of Public when
 * applyMode runs. The setters change just this object, so they have to be called before applyMode
 * for their values to be published.
 */
#include "com/initializer/StartModeAutoLogin.h"

#include "com/Constants.h"
#include "com/Public.h"

StartModeAutoLogin::StartModeAutoLogin(const QString &loginUser, const QString &loginPassword,
                                       const QString &serverName)
    : m_loginUser(loginUser), m_loginPassword(loginPassword), m_serverName(serverName),
      m_name(Constants::STARTMODE_AUTOLOGIN)
{
}

void StartModeAutoLogin::applyMode()
{
    Public::tipoAcceso = m_name;
    Public::autologinUser = m_loginUser;
    Public::autologinPassword = m_loginPassword;
    Public::selectedStaticServer = m_serverName;
    Public::usePreloadInitialServer = true;
}

// Returns the object itself, so that calls can be chained.
StartModeAutoLogin &StartModeAutoLogin::setLoginUser(const QString &v)
{
    m_loginUser = v;
    return *this;
}

StartModeAutoLogin &StartModeAutoLogin::setLoginPassword(const QString &v)
{
    m_loginPassword = v;
    return *this;
}

StartModeAutoLogin &StartModeAutoLogin::setServerName(const QString &v)
{
    m_serverName = v;
    return *this;
}
