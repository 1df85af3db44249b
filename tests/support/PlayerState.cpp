
/*
 * Returns the player's global state to a known start by resetting the singletons first and then
 * replacing the platform layers with fresh fakes. PlayerState runs this at both ends of its life,
 * so nothing a test installed on top outlasts the object.
 */
#include "support/PlayerState.h"
#include "com/Public.h"
#include "com/config/Configuracion.h"
#include "com/config/PassManager.h"
#include "com/statistics/StatisticsHelper.h"
#include "com/update/Updater.h"
#include "components/ComponentFactory.h"
#include "support/fakes/PlatformFakes.h"
#include "util/UpdatesTimerHelper.h"
#include "views/ViewNavigator.h"

void resetPlayerState()
{
    UpdatesTimerHelper::resetForTests();
    Updater::resetForTests();
    StatisticsHelper::resetForTests();
    ComponentFactory::resetMakers();
    ViewNavigator::resetRegistryForTests();
    PassManager::resetForTests();
    Configuracion::resetForTests();
    Public::resetForTests();

    using namespace platform;
    DeviceFacts::install(std::make_unique<DeviceFactsFake>());
    SecretStore::install(std::make_unique<SecretStoreFake>());
    NativeExtensions::install(std::make_unique<NativeExtensionsFake>());
    Clipboard::install(std::make_unique<ClipboardFake>());
    UrlOpener::install(std::make_unique<UrlOpenerFake>());
    ProcessLauncher::install(std::make_unique<ProcessLauncherFake>());
    ScreenShot::install(std::make_unique<ScreenShotFake>());
    ShareSheet::install(std::make_unique<ShareSheetFake>());
    FacebookClient::install(std::make_unique<FacebookClientFake>());
    // A test that needs a stage installs it after this call, or it is dropped here.
    Stage::install(nullptr);
    WebViewFake::installFactory();
    PdfViewFake::installFactory();
    MovieLoader::setFactory({});
}

PlayerState::PlayerState() { resetPlayerState(); }

// The body runs before the TempFolders base is destroyed, so the reset happens while the temporary
// folders still exist.
PlayerState::~PlayerState() { resetPlayerState(); }
