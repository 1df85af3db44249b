/*
 * Prepares the global state for a started player in login mode and points its configuration at a
 * server on this machine.
 */
#include "support/PlayerFakes.h"

#include "com/Constants.h"
#include "com/Public.h"
#include "com/config/Configuracion.h"
#include "platform/Stage.h"
#include "support/fakes/PlatformFakes.h"

QString StartModeLoginFake::getName() const { return Constants::STARTMODE_LOGIN; }

void StartModeLoginFake::applyMode() { Public::tipoAcceso = Constants::STARTMODE_LOGIN; }

void PlayerFakes::install()
{
    folders = std::make_unique<PlayerState>();
    // This has to follow the PlayerState, whose constructor removes the installed stage.
    platform::Stage::install(std::make_unique<platform::StageFake>());
}

void PlayerFakes::remove() { folders.reset(); }

void useLocalServerAt(quint16 port)
{
    Configuracion::resetForTests();
    Configuracion::setBuiltInServersForTests(
        QStringLiteral("Other|127.0.0.1|1|JVT|webQzm;Local|127.0.0.1|%1|JVT|webQzm").arg(port));
}
