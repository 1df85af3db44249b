/*
 * Two stateless helpers prepare a theme's raw values for display: one spreads a colour list over
 * gradient stops, the other flattens prefixed logo attributes for one size class.
 */
#include "com/initializer/ITheme.h"

#include <cmath>

QList<ITheme::GradientEntry> ITheme::backgroundGradient(const QList<quint32> &colors)
{
    const QList<quint32> used = colors.isEmpty() ? QList<quint32>{0u} : colors;
    // Rounded up to whole percents: three colours give a step of 0.34 and the ratios 0, 0.34 and
    // 0.68.
    const double step = std::ceil(100.0 / double(used.size())) / 100.0;
    QList<GradientEntry> out;
    for (int i = 0; i < used.size(); ++i)
        out.append({used[i], i * step, 1.0});
    return out;
}

QVariantMap ITheme::titleLogoAttributesFor(const QVariantMap &attributes, const QString &sizeClass)
{
    static const QStringList prefixes{QStringLiteral("SMALL_"), QStringLiteral("MEDIUM_")};
    QVariantMap out;
    QVariantMap sized; // applied last: a size-class key overrides the plain one
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        bool prefixed = false;
        for (const QString &p : prefixes) {
            if (it.key().startsWith(p)) {
                prefixed = true;
                // The underscore is cut off for the comparison, so sizeClass has to be SMALL or
                // MEDIUM; keys of the other class are dropped.
                if (p.chopped(1) == sizeClass)
                    sized.insert(it.key().mid(p.size()), it.value());
            }
        }
        if (!prefixed)
            out.insert(it.key(), it.value());
    }
    out.insert(sized);
    return out;
}
