#include "support/PlayerFakes.h"

#include "com/Constants.h"
#include "com/Public.h"
#include "com/config/Configuracion.h"
#include "com/config/PassManager.h"
#include "platform/DeviceFacts.h"
#include "platform/SecretStore.h"
#include "platform/Stage.h"
#include "util/UpdatesTimerHelper.h"
#include "support/fakes/PlatformFakes.h"

QString StartModeLoginFake::getName() const { return Constants::STARTMODE_LOGIN; }

void StartModeLoginFake::applyMode() { Public::tipoAcceso = Constants::STARTMODE_LOGIN; }

void PlayerFakes::install()
{
    Public::resetForTests();
    folders = std::make_unique<TempFolders>();
    platform::DeviceFacts::install(std::make_unique<platform::DeviceFactsFake>());
    platform::SecretStore::install(std::make_unique<platform::SecretStoreFake>());
    platform::Stage::install(std::make_unique<platform::StageFake>());
    PassManager::resetForTests();
}

void PlayerFakes::remove()
{
    UpdatesTimerHelper::disposeChecker();
    Configuracion::resetForTests();
    platform::SecretStore::install(nullptr);
    platform::Stage::install(nullptr);
    platform::DeviceFacts::install(nullptr);
    folders.reset();
    Public::resetForTests();
}

void useLocalServerAt(quint16 port)
{
    Configuracion::resetForTests();
    Configuracion::setBuiltInServersForTests(
        QStringLiteral("Other|127.0.0.1|1|JVT|webQzm;Local|127.0.0.1|%1|JVT|webQzm").arg(port));
}
