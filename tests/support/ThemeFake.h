/*
 * Gives tests an ITheme whose background getters return public fields, while its other getters
 * return fixed values.
 */
#pragma once

#include "com/initializer/ITheme.h"

// A theme that gives only a background (picture, attributes, colours) and
// hides the action bar; every other resource is empty.
class ThemeFake : public ITheme {
public:
    ThemeFake() = default;
    // Sets the colours alone; picture and attributes start empty and can be filled in afterwards.
    explicit ThemeFake(QList<quint32> backgroundColors) : colors(std::move(backgroundColors)) {}

    // The getters read these fields at each call, so a change made after construction shows at the
    // next call, but code that kept an earlier result does not see it.
    QString picture;
    QVariantMap attributes;
    QList<quint32> colors;

    QString getName() const override { return QStringLiteral("fake"); }
    QString getApplicationBackground() const override { return picture; }
    QVariantMap getApplicationBackgroundAttributes() const override { return attributes; }
    QString getLogoLogin() const override { return {}; }
    QString getLogoQzm() const override { return {}; }
    QString getCatalogListSeparator() const override { return {}; }
    QString getTitleLogo() const override { return {}; }
    QVariantMap getTitleLogoAttributes() const override { return {}; }
    QString getLogoutIcon() const override { return {}; }
    QString getRefreshIcon() const override { return {}; }
    QString getSettingsIcon() const override { return {}; }
    QString getBackHomeIcon() const override { return {}; }
    QString getUpdateCatalogIcon() const override { return {}; }
    QList<quint32> getApplicationBackgroundColors() const override { return colors; }
    // Fixed, with no field behind it: a test that needs the bar shown has to override this.
    bool hideActionBar() const override { return true; }
};
