#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

// The branding of one customer build. Pictures are image resource paths;
// an empty path stands for none.
class ITheme {
public:
    virtual ~ITheme() = default;
    virtual QString getName() const = 0;
    virtual QString getApplicationBackground() const = 0;
    // empty map for none
    virtual QVariantMap getApplicationBackgroundAttributes() const = 0;
    virtual QString getLogoLogin() const = 0;
    virtual QString getLogoQzm() const = 0;
    virtual QString getCatalogListSeparator() const = 0;
    virtual QString getTitleLogo() const = 0;
    // keys "SMALL_..." / "MEDIUM_..." apply only in that size class (see titleLogoAttributesFor)
    virtual QVariantMap getTitleLogoAttributes() const = 0;
    virtual QString getLogoutIcon() const = 0;
    virtual QString getRefreshIcon() const = 0;
    virtual QString getSettingsIcon() const = 0;
    virtual QString getBackHomeIcon() const = 0;
    virtual QString getUpdateCatalogIcon() const = 0;
    // 0xRRGGBB values; empty for none
    virtual QList<quint32> getApplicationBackgroundColors() const = 0;
    virtual bool hideActionBar() const = 0;

    struct GradientEntry {
        quint32 color;
        double ratio;
        double alpha;
    };
    // Entry i of n colours at ratio i * ceil(100 / n) / 100, fully opaque; none counts as black.
    static QList<GradientEntry> backgroundGradient(const QList<quint32> &colors);
    // The title logo's properties that apply in the given size class, prefixes removed.
    static QVariantMap titleLogoAttributesFor(const QVariantMap &attributes, const QString &sizeClass);
};
