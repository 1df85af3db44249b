#pragma once

#include "com/CatalogList.h"
#include "com/core/StaticField.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <limits>
#include <memory>

class Catalog;
class CatalogContentView;
class BuildingCatalogPopUp;
class ITheme;
class MultimediaGroup;
class QGraphicsItem;
class QWidget;
namespace platform {
class ExtensionContext;
}

ChangeNotifier *publicNotifier();

// Application-wide state of one run and its static helpers.
class Public {
public:
    Public() = delete;

    template <typename T>
    using Field = StaticField<T, &publicNotifier>;
    static constexpr double unset = std::numeric_limits<double>::quiet_NaN();

    // Change notifications of the observable fields, by field name.
    static ChangeNotifier *notifier() { return publicNotifier(); }

    // device facts and size class
    static inline Field<QString> DEVICE_OS{"DEVICE_OS"};
    static inline Field<QString> OS_IOS{"OS_IOS", QStringLiteral("OS_MAC")};
    static inline Field<QString> OS_ANDROID{"OS_ANDROID", QStringLiteral("OS_ANDROID")};
    static inline Field<QString> OS_DESKTOP{"OS_DESKTOP", QStringLiteral("OS_DESKTOP")};
    static inline int DEVICE_DPI = 0;
    static inline int APPLICATION_DPI = 0;
    static inline double DPI_RATIO = unset;
    static inline Field<QString> currentSize{"currentSize"};
    static inline Field<QString> SMALL{"SMALL", QStringLiteral("SMALL")};
    static inline Field<QString> MEDIUM{"MEDIUM", QStringLiteral("MEDIUM")};
    static inline Field<double> scaleH{"scaleH", 1};
    static inline Field<double> scaleV{"scaleV", 1};
    static inline Field<double> scaleI{"scaleI", 1};
    static inline Field<double> scaleC{"scaleC", 1};

    // screen and page geometry
    static inline Field<double> widthDeviceScreen{"widthDeviceScreen", unset};
    static inline Field<double> heightDeviceScreen{"heightDeviceScreen", unset};
    static inline Field<double> widthScreenReference{"widthScreenReference", unset};
    static inline Field<double> heightScreenReference{"heightScreenReference", unset};
    static inline Field<QString> currentStateImageCover{"currentStateImageCover"};
    static inline Field<double> widthImageIndex{"widthImageIndex", unset};
    static inline Field<double> heightImageIndex{"heightImageIndex", unset};
    static inline Field<double> galleryWidth{"galleryWidth", 720};
    static inline Field<double> galleryHeight{"galleryHeight", 480};

    // catalogs
    // owns its entries; tells of single entries and of the whole list
    static inline CatalogList catalogsArr{"catalogsArr"};
    static inline Field<QPointer<Catalog>> catalogCurrent{"catalogCurrent"};
    static inline Field<double> pageIndex{"pageIndex", 0};
    static inline Field<double> pageTotal{"pageTotal", unset};
    static inline QPointer<CatalogContentView> currentCataogContentView;
    static inline QPointer<BuildingCatalogPopUp> buildingCatalogPopUp;

    // start mode and account
    static inline QString tipoAcceso;
    static inline QString autologinUser;
    static inline QString autologinPassword;
    static inline QString selectedStaticServer;
    static inline bool usePreloadInitialServer = false;
    static inline bool usarServidorSeleccionado = false;
    static inline QString preloadInitialUser = QStringLiteral("");
    static inline QString selectedIdScheduler;
    static inline bool everLogued = false;
    static inline QString posicionActual;
    static inline Field<QString> appVersion{"appVersion"};
    static inline QString appId;
    static const QString FACEBOOK_ID;

    // tunables
    static inline double cacheSize = 3;
    static inline double updatesCheckTime = 300000;
    static inline double filesPerIteration = 3;
    static inline bool zoomEnabled = false;
    static inline bool groupClicEnabled = true;
    static inline double indiceAjusteScroller = 0;
    static inline QString defaultAppQuality = QStringLiteral("medium");
    static inline double idioma = 2;

    // Classifies the device; a DPI of 0 counts as a ratio of 1 and the size class "MEDIUM".
    static void initSystemValues(const QString &manufacturer, int deviceDPI, int applicationDPI, int screenX,
                                 int screenY);
    static void initValues(double width, double height, const QString &orientation = {});

    // Scales the resource's rectangle (and its popup rectangle for popup and
    // group items) from the open catalog's frame to the page area.
    static void calculateDimensions(const QObject *resource, QObject *target);
    static void calculateDimensions(const QObject *resource, QVariantMap &target);

    // Layer keys "-2".."2"; any other key does nothing (index -1).
    static void addMediaToLayerContainer(MultimediaGroup *group, QGraphicsItem *element,
                                         const QString &layer = QStringLiteral("0"), int index = -1);
    static double getElementIndexInLayer(MultimediaGroup *group, QGraphicsItem *element,
                                         const QString &layer = QStringLiteral("0"));
    static void removeElementFromLayer(MultimediaGroup *group, QGraphicsItem *element,
                                       const QString &layer = QStringLiteral("0"));

    static void actualizarCatalogoSincronizado(const QString &idScheduler);
    static void desactivarCatalogoSincronizado(const QString &idScheduler);
    static void sortCatalogArr();

    static void setFilesToNoBackUp(const QStringList &names);
    static void setFileToNoBackUp(const QString &file);
    static void setFileToNoBackupByFileURL(const QString &nativePath);

    static void centerPopup(QWidget *popup, double width, double height);
    static QString prepareLink(const QString &link);

    // The theme of the run; the one before it goes.
    static void loadTheme(std::unique_ptr<ITheme> theme);
    static ITheme *getTheme();

    static QString getTranslation(const QString &key);

    // Puts every field back to its initial value (tests).
    static void resetForTests();

private:
    static platform::ExtensionContext *backupExclusion();
    static void resetCatalogsForTests();
};
