/*
 * Keeps the state shared by the whole program and derives part of it from the device.
 * initSystemValues and initValues fill static fields with the system, size class, scales and
 * screen size. The theme and the backup exclusion context sit in function-local statics, made at
 * first use and kept until replaced or reset. Files to be kept out of backups pass through path
 * handling to one native call.
 */
#include "com/Public.h"

#include "com/config/Configuracion.h"
#include "com/initializer/ITheme.h"
#include "com/util/SafePath.h"
#include "platform/NativeExtensions.h"
#include "qzm_build_settings.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <cmath>
#include <memory>

Q_LOGGING_CATEGORY(lcPublic, "com.Public")

const QString Public::FACEBOOK_ID = QString::fromUtf8(BuildSettings::facebookAppId);

// Made at the first call, so static fields of other source files can use it whatever the order of
// their initialization.
ChangeNotifier *publicNotifier()
{
    // Never destroyed: static fields may announce changes until the process ends.
    static ChangeNotifier *notifier = new ChangeNotifier;
    return notifier;
}

namespace {
std::unique_ptr<ITheme> &themeSlot()
{
    static std::unique_ptr<ITheme> theme;
    return theme;
}

// created tells a context not yet asked for from one that was asked for and is unavailable; a null
// pointer alone could not.
struct BackupExclusionHolder {
    bool created = false;
    std::unique_ptr<platform::ExtensionContext> context;
};

BackupExclusionHolder &backupHolder()
{
    static BackupExclusionHolder holder;
    return holder;
}
} // namespace

void Public::initSystemValues(const QString &manufacturer, int deviceDPI, int applicationDPI, int screenX, int screenY)
{
    APPLICATION_DPI = applicationDPI;
    DEVICE_DPI = deviceDPI;
    const bool dpiKnown = deviceDPI > 0;
    // Without a device DPI the ratio and the screen's diagonal are meaningless.
    DPI_RATIO = dpiKnown ? double(applicationDPI) / double(deviceDPI) : 1.0;

    // Upper case makes the search ignore case, and the first match wins. A text that matches none
    // leaves DEVICE_OS as it was.
    const QString upper = manufacturer.toUpper();
    if (upper.contains(QLatin1String("IOS")))
        DEVICE_OS = OS_IOS.get();
    else if (upper.contains(QLatin1String("ANDROID")))
        DEVICE_OS = OS_ANDROID.get();
    else if (upper.contains(QLatin1String("WINDOWS")))
        DEVICE_OS = OS_DESKTOP.get();

    // Sorting the sides makes the size tests independent of how the device is held.
    const int longer = qMax(screenX, screenY);
    const int shorter = qMin(screenX, screenY);
    bool small = false;
    if (dpiKnown) {
        const double wi = double(screenX) / deviceDPI;
        const double hi = double(screenY) / deviceDPI;
        const double diagonal = std::sqrt(wi * wi + hi * hi);
        // A 960 x 640 screen at 326 dpi has a diagonal of about 1154 / 326 = 3.5 inches and is
        // small; 1024 x 768 at 132 dpi gives 9.7 inches and is medium. An unknown DPI also ends as
        // medium.
        small = longer >= 960 && shorter >= 640 && diagonal < 5;
    }
    currentSize = small ? SMALL.get() : MEDIUM.get();

    // Both limits must hold: 480 x 320 gets the reduced scales, 800 x 480 keeps the current ones.
    if (DEVICE_OS.get() == OS_ANDROID.get() && longer <= 480 && shorter <= 320) {
        scaleH = 0.5;
        scaleV = 0.8;
        scaleI = 0.75;
        scaleC = 0.6;
    }
    qCDebug(lcPublic) << "device" << DEVICE_OS.get() << "dpi" << DEVICE_DPI << "app dpi" << APPLICATION_DPI
                      << "size class" << currentSize.get();
}

void Public::initValues(double width, double height, const QString &)
{
    widthDeviceScreen = width;
    heightDeviceScreen = height;
    // A square window counts as vertical, since its width is not greater.
    currentStateImageCover = width > height ? QStringLiteral("horizontal") : QStringLiteral("vertical");
    heightImageIndex = 140;
    widthImageIndex = 185;
}

// The context stays owned by the holder, so callers must not delete it, and it may be null.
platform::ExtensionContext *Public::backupExclusion()
{
    auto &h = backupHolder();
    if (!h.created) {
        // Set before the attempt, so a failure is neither retried nor logged again.
        h.created = true;
        h.context =
            platform::NativeExtensions::instance().createContext(QString::fromUtf8(BuildSettings::pluginBackup));
        if (!h.context)
            qCDebug(lcPublic) << "backup exclusion is not available on this platform";
    }
    return h.context.get();
}

void Public::setFilesToNoBackUp(const QStringList &names)
{
    const QString base = Configuracion::getPathDescargas();
    if (base.isEmpty()) {
        // Names would resolve against the working folder.
        qCWarning(lcPublic) << "download folder unknown, nothing flagged for backup exclusion";
        return;
    }
    for (const QString &name : names) {
        // the names come from a synchronisation step, so from the server
        const QString path = SafePath::resolve(base, name);
        // An empty path means the name was refused; only that name is skipped and the rest are
        // still flagged.
        if (path.isEmpty()) {
            qCWarning(lcPublic) << "not flagged for backup exclusion, unsafe name:" << name;
            continue;
        }
        setFileToNoBackupByFileURL(QDir::toNativeSeparators(path));
    }
}

void Public::setFileToNoBackUp(const QString &file)
{
    // A relative path is taken from the working folder here, not from the download folder as in
    // setFilesToNoBackUp.
    setFileToNoBackupByFileURL(QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath()));
}

void Public::setFileToNoBackupByFileURL(const QString &nativePath)
{
    if (auto *ctx = backupExclusion())
        ctx->call(QStringLiteral("setFileToNoBackUp"), {nativePath}); // its answer is not needed
}

QString Public::prepareLink(const QString &link)
{
    QString out = link;
    // Only spaces are replaced, so parts already encoded stay intact: "a b%20c" becomes
    // "a%20b%20c".
    return out.replace(QLatin1Char(' '), QLatin1String("%20"));
}

void Public::loadTheme(std::unique_ptr<ITheme> theme) { themeSlot() = std::move(theme); }

// Borrowed, and null until a theme is loaded. The next loadTheme destroys the object, so do not
// keep the pointer.
ITheme *Public::getTheme() { return themeSlot().get(); }

QString Public::getTranslation(const QString &key)
{
    // The keys are the English texts themselves; every value other than 1 uses the Spanish table.
    if (idioma == 1)
        return key;
    static const QHash<QString, QString> spanish{
        {QStringLiteral("Invalid Credentials!"), QStringLiteral("Datos de Acceso no válidos!")},
        {QStringLiteral("Remember me"), QStringLiteral("Recordar datos")},
        {QStringLiteral("User"), QStringLiteral("Usuario")},
        {QStringLiteral("Password"), QStringLiteral("Contraseña")},
        {QStringLiteral("YES"), QStringLiteral("SI")},
        {QStringLiteral("NO"), QStringLiteral("NO")},
        {QStringLiteral("OK"), QStringLiteral("Aceptar")},
        {QStringLiteral("Connection Error. Catalogs History Not Found."), QStringLiteral("Error de Conexión")},
        {QStringLiteral("Cancel"), QStringLiteral("Cancelar")},
    };
    // A key without an entry gives an empty string, not the key, so a new text needs its entry
    // above.
    return spanish.value(key, QStringLiteral(""));
}

// A static field left out here carries its value from one test into the next.
void Public::resetForTests()
{
    DEVICE_OS = QString();
    DEVICE_DPI = 0;
    APPLICATION_DPI = 0;
    DPI_RATIO = unset;
    currentSize = QString();
    scaleH = 1;
    scaleV = 1;
    scaleI = 1;
    scaleC = 1;
    widthDeviceScreen = unset;
    heightDeviceScreen = unset;
    widthScreenReference = unset;
    heightScreenReference = unset;
    currentStateImageCover = QString();
    widthImageIndex = unset;
    heightImageIndex = unset;
    resetCatalogsForTests();
    pageIndex = 0;
    pageTotal = unset;
    currentCataogContentView.clear();
    buildingCatalogPopUp.clear();
    tipoAcceso = QString();
    autologinUser = QString();
    autologinPassword = QString();
    selectedStaticServer = QString();
    usePreloadInitialServer = false;
    usarServidorSeleccionado = false;
    preloadInitialUser = QStringLiteral("");
    selectedIdScheduler = QString();
    everLogued = false;
    posicionActual = QString();
    appVersion = QString();
    appId = QString();
    galleryWidth = 720;
    galleryHeight = 480;
    cacheSize = 3;
    updatesCheckTime = 300000;
    filesPerIteration = 3;
    zoomEnabled = false;
    groupClicEnabled = true;
    indiceAjusteScroller = 0;
    defaultAppQuality = QStringLiteral("medium");
    idioma = 2;
    themeSlot().reset();
    // Clears created as well, so the next use asks the platform again.
    backupHolder() = BackupExclusionHolder();
}
