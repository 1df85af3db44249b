#pragma once

#include "support/TestSupport.h"
#include "support/fakes/PlatformFakes.h"

#include <QString>
#include <memory>

namespace platform {
class SecretStoreFake;
}

// A loaded Configuracion over temporary folders with a fake secret store and
// one selected server "Local" at 127.0.0.1:<port>/<web>, signed in as the
// given account.
class AccountFixture {
public:
    AccountFixture(const QString &user, const QString &password, quint16 port = 8118,
                   const QString &accessType = QStringLiteral("STARTMODE_LOGIN"),
                   const QString &web = QStringLiteral("JVT"));
    ~AccountFixture();
    AccountFixture(const AccountFixture &) = delete;
    AccountFixture &operator=(const AccountFixture &) = delete;

    // Signs in again with another account on the same server.
    void setAccount(const QString &user, const QString &password, const QString &accessType);

private:
    std::unique_ptr<TempFolders> m_folders;
};
