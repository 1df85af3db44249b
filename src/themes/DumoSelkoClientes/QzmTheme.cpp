/*
 * Picks and applies the theme's start mode during construction and builds the resource paths of
 * its images.
 */
#include "themes/DumoSelkoClientes/QzmTheme.h"

#include "com/initializer/StartModeAutoLogin.h"
#include "qzm_build_settings.h"

QzmTheme::QzmTheme(std::unique_ptr<IStartMode> startMode) : m_startMode(std::move(startMode))
{
    if (!m_startMode)
        m_startMode = std::make_unique<StartModeAutoLogin>(QString::fromUtf8(BuildSettings::autologinUser),
                                                           QString::fromUtf8(BuildSettings::autologinPassword),
                                                           QString::fromUtf8(BuildSettings::autologinServer));
    // Comes after the fallback, so there is a mode to apply even when the caller passed null.
    m_startMode->applyMode();
}

QVariantMap QzmTheme::getTitleLogoAttributes() const
{
    return {{QStringLiteral("width"), 140}, {QStringLiteral("height"), 40}};
}

QString QzmTheme::image(const char *name)
{
    // "logo" becomes ":/themes/DumoSelkoClientes/images/logo.svg"; the name is given without
    // folder or extension.
    return QStringLiteral(":/themes/DumoSelkoClientes/images/%1.svg").arg(QLatin1String(name));
}
