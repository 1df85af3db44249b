/*
 * Answers the application's questions about its look with fixed values: image paths, logo size,
 * background and whether the action bar is hidden. The image getters go through one static helper,
 * so folder and file type are set in a single place. The only state is the start mode, which the
 * theme owns.
 */
#pragma once

#include "com/initializer/IStartMode.h"
#include "com/initializer/ITheme.h"

#include <memory>

// The default theme; its start mode is applied when it is built.
class QzmTheme : public ITheme {
public:
    // Without a start mode, the auto-login mode of the build settings.
    explicit QzmTheme(std::unique_ptr<IStartMode> startMode = nullptr);

    // The theme keeps ownership, so the pointer is valid only as long as the theme; the
    // constructor replaces a null mode, so it is set from then on.
    IStartMode *startMode() const { return m_startMode.get(); }

    QString getName() const override { return QStringLiteral("DumoSelkoClientes"); }
    QString getApplicationBackground() const override { return {}; }
    QVariantMap getApplicationBackgroundAttributes() const override { return {}; }
    QString getLogoLogin() const override { return image("logo"); }
    QString getLogoQzm() const override { return image("logo"); }
    QString getCatalogListSeparator() const override { return image("separator"); }
    QString getTitleLogo() const override { return image("titleLogo"); }
    QVariantMap getTitleLogoAttributes() const override;
    QString getLogoutIcon() const override { return image("logout"); }
    QString getRefreshIcon() const override { return image("refresh"); }
    QString getSettingsIcon() const override { return image("settings"); }
    QString getBackHomeIcon() const override { return image("backHome"); }
    QString getUpdateCatalogIcon() const override { return image("updateCatalog"); }
    // A single entry, plain white.
    QList<quint32> getApplicationBackgroundColors() const override { return {0xFFFFFFu}; }
    bool hideActionBar() const override { return true; }

    static QString image(const char *name);

private:
    std::unique_ptr<IStartMode> m_startMode;
};
