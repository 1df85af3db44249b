/*
 * Fills the sign-in form through simulated key presses, replacing earlier text, and selects the
 * first server.
 */
#include "support/LoginInput.h"

#include "views/qorvaneSyncMobConfiguracion.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

void typeAccount(qorvaneSyncMobConfiguracion *view, const QString &user, const QString &password)
{
    view->terminal()->clear();
    QTest::keyClicks(view->terminal(), user);
    view->pass()->clear();
    QTest::keyClicks(view->pass(), password);
    if (view->serverButton()->currentIndex() != 0) {
        view->serverButton()->setFocus();
        QTest::keyClick(view->serverButton(), Qt::Key_Home);
    }
    // A mismatch returns from this helper only; the calling test carries on.
    QCOMPARE(view->serverButton()->currentText(), QStringLiteral("Local"));
}
