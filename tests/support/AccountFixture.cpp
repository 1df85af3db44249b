/*
 * Sets up global configuration and a fake secret store for one test, then undoes both on
 * destruction.
 */
#include "support/AccountFixture.h"

#include "com/config/Configuracion.h"
#include "platform/SecretStore.h"
#include "support/fakes/PlatformFakes.h"

AccountFixture::AccountFixture(const QString &user, const QString &password, quint16 port, const QString &accessType,
                               const QString &web)
    : m_folders(std::make_unique<TempFolders>())
{
    platform::SecretStore::install(std::make_unique<platform::SecretStoreFake>());
    Configuracion::resetForTests();
    Configuracion::setBuiltInServersForTests(QStringLiteral("Local|127.0.0.1|%1|%2|webQzm").arg(port).arg(web));
    Configuracion::cargar(m_folders->root() + QStringLiteral("/documents/Qorvane"), QString());
    setAccount(user, password, accessType);
}

AccountFixture::~AccountFixture()
{
    // The member holding the temporary folders is destroyed after this body, so they still exist
    // during the reset.
    Configuracion::resetForTests();
    platform::SecretStore::install(nullptr);
}

void AccountFixture::setAccount(const QString &user, const QString &password, const QString &accessType)
{
    const auto server = Configuracion::getServerEspecifico(QStringLiteral("Local"));
    // When the lookup finds no server, the account stays as it was.
    if (server)
        Configuracion::configurarDatos(user, *server, password, true, accessType, false);
}
