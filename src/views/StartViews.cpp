/*
 * Gives the navigator a factory for each of its views, picks which view comes first, and holds
 * small helpers for building and starting those views. The names firstViewFor() returns are keys
 * into the navigator's registry, so registerStartViews() has to run before the first push by name;
 * without it pushView() logs a warning and returns null. Registering makes no view: a factory runs
 * when the navigator shows its entry.
 */
#include "views/StartViews.h"

#include "com/Constants.h"
#include "com/Public.h"
#include "com/initializer/ITheme.h"
#include "com/util/RowText.h"
#include "components/BitmapImage.h"
#include "platform/Stage.h"
#include "views/CatalogContentView.h"
#include "views/DocumentContentView.h"
#include "views/QzmAutologinConfigView.h"
#include "views/SingleCatalogConfigView.h"
#include "views/qorvanePlayerCatalogsHomeView.h"
#include "views/qorvaneSyncMobConfiguracion.h"

#include <QDir>
#include <QLoggingCategory>
#include <QPalette>
#include <QWidget>

Q_LOGGING_CATEGORY(lcStartViews, "views.StartViews")

void registerStartViews()
{
    ViewNavigator::registerView(qorvaneSyncMobConfiguracion::NAME, [] { return new qorvaneSyncMobConfiguracion; });
    ViewNavigator::registerView(QzmAutologinConfigView::NAME, [] { return new QzmAutologinConfigView; });
    ViewNavigator::registerView(SingleCatalogConfigView::NAME, [] { return new SingleCatalogConfigView; });
    ViewNavigator::registerView(qorvanePlayerCatalogsHomeView::NAME, [] { return new qorvanePlayerCatalogsHomeView; });
    ViewNavigator::registerView(CatalogContentView::NAME, [] { return new CatalogContentView; });
    ViewNavigator::registerView(DocumentContentView::NAME, [] { return new DocumentContentView; });
}

QString firstViewFor(const QString &tipoAcceso)
{
    // An access type that matches neither test falls through to the last return, so there is a
    // first view for unknown types too.
    if (tipoAcceso == Constants::STARTMODE_CATALOG)
        return SingleCatalogConfigView::NAME;
    if (tipoAcceso == Constants::STARTMODE_AUTOLOGIN)
        return QzmAutologinConfigView::NAME;
    return qorvaneSyncMobConfiguracion::NAME;
}

QString activateStartView()
{
    if (Public::DEVICE_OS.get() != Public::OS_DESKTOP.get())
        if (platform::Stage *stage = platform::Stage::instance())
            stage->setFullScreen(true);
    const QString folder = RowText::productFolder();
    // mkpath() makes missing parent folders as well.
    if (!QDir(folder).exists() && !QDir().mkpath(folder)) {
        qCWarning(lcStartViews) << "product folder cannot be created" << folder;
        return {};
    }
    return folder;
}

QWidget *newTitleLogo(QWidget *parent)
{
    const ITheme *theme = Public::getTheme();
    // No logo is a normal result, so the caller has to test for null before placing the widget.
    if (!theme || theme->getTitleLogo().isEmpty())
        return nullptr;
    auto *logo = new BitmapImage(parent);
    logo->setObjectName(QStringLiteral("titleLogo"));
    logo->setSmooth(true);
    logo->setSource(theme->getTitleLogo());
    logo->applyAttributes(ITheme::titleLogoAttributesFor(theme->getTitleLogoAttributes(), Public::currentSize));
    return logo;
}

void setTextColour(QWidget *label, QRgb colour)
{
    // The change is made on a copy, so the other colour roles stay. fromRgb() ignores alpha:
    // 0x80FF0000 gives opaque red.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgb(colour));
    label->setPalette(palette);
}
