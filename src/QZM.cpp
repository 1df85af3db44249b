/*
 * Builds the application's main window and connects the platform services to it, all in one pass
 * started by the constructor. The pass depends on its order: the system values come before the
 * theme, and the stage, the view factories, the theme and the tunables are in place before the
 * first view is pushed. Showing is a separate step that takes effect once and depends on the
 * operating system held in Public. Much of what is set here is process-wide (Public, the installed
 * stage, the factories) and not owned by the object.
 */
#include "QZM.h"

#include "com/Constants.h"
#include "com/DesktopUtils.h"
#include "com/Public.h"
#include "com/initializer/ITheme.h"
#include "com/initializer/StartModeCatalog.h"
#include "com/initializer/StartModeLogin.h"
#include "com/ui/GraphicsBubbling.h"
#include "com/update/Updater.h"
#include "platform/DeviceFacts.h"
#include "platform/Stage.h"
#include "platform/WebView.h"
#include "platform/widgets/PdfViewDesktop.h"
#include "platform/widgets/StageDesktop.h"
#include "platform/widgets/WebViewDesktop.h"
#include "qzm_build_settings.h"
#include "themes/DumoSelkoClientes/QzmTheme.h"
#include "themes/DumoSelkoClientes/skins/CustomActionBarSkin.h"
#include "util/UpdatesTimerHelper.h"
#include "views/CatalogContentView.h"
#include "views/StartViews.h"
#include "views/ViewNavigator.h"

#include <QLoggingCategory>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>
#include <cmath>
#include <limits>

Q_LOGGING_CATEGORY(lcQZM, "QZM")

// The start mode the build asks for; none gives the theme's own.
static std::unique_ptr<IStartMode> startModeOfBuild()
{
    if (QLatin1String(BuildSettings::startMode) == Constants::STARTMODE_LOGIN)
        return std::make_unique<StartModeLogin>();
    if (QLatin1String(BuildSettings::startMode) == Constants::STARTMODE_CATALOG)
        return std::make_unique<StartModeCatalog>(QString::fromUtf8(BuildSettings::singleCatalogServer),
                                                  QString::fromUtf8(BuildSettings::singleCatalogId));
    return nullptr;
}

// Q_INIT_RESOURCE declares an external function, so it must be used outside any namespace. It
// keeps the resources registered even when they are linked from a static library, where the linker
// may drop them.
static void initThemeResources()
{
    Q_INIT_RESOURCE(DumoSelkoClientes);
    Q_INIT_RESOURCE(SelkoDumo);
}

QZM::QZM(std::unique_ptr<ITheme> theme, QObject *parent) : QObject(parent)
{
    initThemeResources();
    preInit(std::move(theme));
}

QZM::~QZM()
{
    // Only a stage installed by preInit() is taken out, and only while it is still the current
    // one. The pointer is compared but not dereferenced, so it may already be stale. This runs
    // before the members are destroyed, so m_window still exists.
    if (m_ownStage && platform::Stage::instance() == m_ownStage)
        platform::Stage::install(nullptr);
}

void QZM::createLog()
{
    // Later rules win over earlier ones. A debug line of "com.Catalog" is switched off by the
    // first rule and on again by "com.*", while other categories lose debug and info but keep
    // their warnings.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n"
                                                    "*.info=false\n"
                                                    "com.*=true\n"
                                                    "util.*=true\n"
                                                    "components.*=true\n"
                                                    "QZM=true\n"
                                                    "views.*=true\n"));
    qSetMessagePattern(QStringLiteral("%{time yyyy-MM-dd hh:mm:ss.zzz} %{category} [%{type}] %{message}"));
}

int QZM::parseDeviceDpi(const QString &capabilities)
{
    // "A%26DP%3D72.9" decodes to "A&DP=72.9", splits into "A" and "72.9", and gives 72. Further
    // fields after the number make the piece unreadable, which gives 0.
    const QString decoded = QUrl::fromPercentEncoding(capabilities.toUtf8());
    const QStringList pieces = decoded.split(QStringLiteral("&DP="));
    if (pieces.size() < 2)
        return 0;
    const QString piece = pieces.at(1).trimmed();
    bool ok = false;
    const double value = piece.toDouble(&ok);
    if (piece.isEmpty() || !ok || !std::isfinite(value))
        return 0;
    // Converting a double outside the range of int is undefined, so the range is checked before
    // the cast.
    if (value >= double(std::numeric_limits<int>::max()) || value <= double(std::numeric_limits<int>::min()))
        return 0;
    return int(std::trunc(value));
}

void QZM::preInit(std::unique_ptr<ITheme> theme)
{
    // log target
    createLog();

    // device facts
    const platform::DeviceFacts &facts = platform::DeviceFacts::instance();
    const QString capabilities = facts.capabilities();
    // The dpi of the facts is used only when there is no capabilities text; a text without a
    // readable field gives 0.
    const int deviceDpi = capabilities.isEmpty() ? facts.deviceDpi() : parseDeviceDpi(capabilities);
    const QSize screen = facts.screenResolution();
    Public::initSystemValues(facts.manufacturer(), deviceDpi, facts.applicationDpi(), screen.width(), screen.height());

    // the window and its stage
    m_window = std::make_unique<QWidget>();
    m_window->setWindowTitle(QStringLiteral("Qorvane"));
    auto *layout = new QVBoxLayout(m_window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The window is the parent of both widgets and deletes them; the members are plain pointers,
    // valid as long as m_window.
    m_actionBar = new themes::DumoSelkoClientes::CustomActionBarSkin(m_window.get());
    m_navigator = new ViewNavigator(m_window.get());
    m_navigator->setActionBar(m_actionBar);
    layout->addWidget(m_actionBar);
    layout->addWidget(m_navigator, 1);
    m_window->resize(1024, 768 + m_actionBar->height());
    // A stage installed beforehand is kept, and m_ownStage then stays null so that the destructor
    // leaves it alone.
    if (!platform::Stage::instance()) {
        auto stage = std::make_unique<platform::StageDesktop>(m_window.get());
        m_ownStage = stage.get();
        platform::Stage::install(std::move(stage));
    }
    installGraphicsBubbling();
    // each tick of the update checker reaches the active catalog view
    UpdatesTimerHelper::setCatalogViewResolver(
        []() -> UpdatesTimerHelper::CatalogView * { return Public::currentCataogContentView.data(); });
    // web views over the main window
    QPointer<QWidget> host = m_window.get();
    // The factory can outlive this object. Its QPointer turns null when the window is destroyed,
    // and later calls then get the null view with a reason instead of a dangling parent.
    platform::WebView::setFactory([host]() -> std::unique_ptr<platform::WebView> {
        if (!host)
            return std::make_unique<platform::WebViewNull>(QStringLiteral("the main window is gone"));
        return std::make_unique<platform::WebViewDesktop>(host);
    });
    platform::PdfView::setFactory([host]() -> std::unique_ptr<platform::PdfView> {
        if (!host)
            return std::make_unique<platform::PdfViewNull>(QStringLiteral("the main window is gone"));
        return std::make_unique<platform::PdfViewDesktop>(host);
    });

    // theme and its start mode
    Public::loadTheme(theme ? std::move(theme) : std::make_unique<QzmTheme>(startModeOfBuild()));
    // constFirst() below needs at least one gradient entry.
    const QList<ITheme::GradientEntry> gradient =
        ITheme::backgroundGradient(Public::getTheme()->getApplicationBackgroundColors());
    QPalette palette = m_navigator->palette();
    palette.setColor(QPalette::Window, QColor::fromRgb(gradient.constFirst().color));
    m_navigator->setPalette(palette);
    m_navigator->setAutoFillBackground(true);

    // tunables
    configureExtras();

    // first view
    registerStartViews();
    const QString first = firstViewFor(Public::tipoAcceso);
    qCDebug(lcQZM) << "access type" << Public::tipoAcceso << "first view" << first;
    m_navigator->pushView(first);
}

void QZM::configureExtras()
{
    Public::cacheSize = 3;
    Public::everLogued = false;
    Public::indiceAjusteScroller = 0;
    Public::groupClicEnabled = true;
    const platform::DeviceFacts &facts = platform::DeviceFacts::instance();
    Public::appVersion = facts.appVersion();
    Public::appId = facts.appId();
    // This only switches the preload on; otherwise the flag keeps the value it had.
    if (Public::usarServidorSeleccionado)
        Public::usePreloadInitialServer = true;
}

void QZM::show()
{
    // The flag is set before the work starts, so a call made from inside it, or any later one,
    // does nothing.
    if (m_onStage)
        return;
    m_onStage = true;
    onAddedToStage();
}

void QZM::onAddedToStage()
{
    platform::Stage *stage = platform::Stage::instance();
    // On any other system neither branch runs and the window is simply shown.
    if (Public::DEVICE_OS.get() == Public::OS_DESKTOP.get()) {
        DesktopUtils::setHorizontal();
        if (stage) {
            stage->setWindowBackground(0x000000);
            stage->setWindowVisible(true);
        }
        Updater::checkNow();
    } else if (Public::DEVICE_OS.get() == Public::OS_ANDROID.get()) {
        if (stage)
            stage->setQuality(Public::defaultAppQuality);
    }
    // The stage may already have made the window visible.
    if (!m_window->isVisible())
        m_window->show();
}
