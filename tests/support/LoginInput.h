#pragma once

#include <QString>

class qorvaneSyncMobConfiguracion;

// Types the account into the login form as a user does and picks the "Local"
// server; a failed check shows in QTest::currentTestFailed().
void typeAccount(qorvaneSyncMobConfiguracion *view, const QString &user, const QString &password);
