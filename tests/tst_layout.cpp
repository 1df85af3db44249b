// Each view in the player's window made as small as the window lets it be:
// every control still lies whole inside the window.
#include "QZM.h"
#include "com/Catalog.h"
#include "com/Constants.h"
#include "com/Public.h"
#include "com/ZovCatalog.h"
#include "com/config/Configuracion.h"
#include "com/initializer/StartModeAutoLogin.h"
#include "com/initializer/StartModeCatalog.h"
#include "com/renderer/CatalogItemRenderer.h"
#include "com/renderer/CatalogRendererList.h"
#include "components/PopUpContainer.h"
#include "platform/Folders.h"
#include "platform/SecretStore.h"
#include "support/CatalogServer.h"
#include "support/PlayerFakes.h"
#include "support/Screenshots.h"
#include "support/fakes/PlatformFakes.h"
#include "themes/DumoSelkoClientes/QzmTheme.h"
#include "themes/DumoSelkoClientes/skins/CustomActionBarSkin.h"
#include "views/QzmAutologinConfigView.h"
#include "views/SingleCatalogConfigView.h"
#include "views/ViewNavigator.h"
#include "views/qorvanePlayerCatalogsHomeView.h"
#include "views/qorvaneSyncMobConfiguracion.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;
using HomeView = qorvanePlayerCatalogsHomeView;
using LoginView = qorvaneSyncMobConfiguracion;

class TestLayout : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void loginFormAtMinimumSize();
    void loginFormGrowsForTheStoredPasswordNotice();
    void autologinViewAtMinimumSize();
    void singleCatalogViewAtMinimumSize();
    void homeAtMinimumSize();
    void popUpsStayCentredAsTheWindowResizes_data();
    void popUpsStayCentredAsTheWindowResizes();

private:
    void startApp(std::unique_ptr<IStartMode> mode);
    // the window as small as its minimum lets it be
    void shrink();
    // the controls shown in the window, each whole inside it
    void verifyInside(const QList<QWidget *> &controls);
    QList<QWidget *> shownControls(QWidget *root) const;

    PlayerFakes m_fakes;
    std::unique_ptr<CatalogServer> m_server;
    std::unique_ptr<QZM> m_app;
};

void TestLayout::init()
{
    m_fakes.install();
    // the sample catalogs, with their longest names
    m_server = std::make_unique<CatalogServer>();
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->startError()));
    useLocalServerAt(m_server->port());
}

void TestLayout::cleanup()
{
    m_app.reset();
    m_server.reset();
    m_fakes.remove();
}

void TestLayout::startApp(std::unique_ptr<IStartMode> mode)
{
    m_app = std::make_unique<QZM>(std::make_unique<QzmTheme>(std::move(mode)));
    m_app->navigator()->setTransitionDuration(0);
    m_app->window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
}

void TestLayout::shrink()
{
    QWidget *w = m_app->window();
    w->resize(1, 1);
    QApplication::processEvents();
    QVERIFY(w->minimumSize().isValid());
    QCOMPARE(w->size(), w->minimumSize());
    // smaller than the start size, or nothing was tried
    QVERIFY(w->width() < 1024 || w->height() < 768);
}

QList<QWidget *> TestLayout::shownControls(QWidget *root) const
{
    QList<QWidget *> out;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(m_app->window()))
            continue;
        if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)
            || (qobject_cast<QLabel *>(w) && !static_cast<QLabel *>(w)->text().isEmpty()))
            out << w;
    }
    return out;
}

void TestLayout::verifyInside(const QList<QWidget *> &controls)
{
    QWidget *window = m_app->window();
    QVERIFY(!controls.isEmpty());
    for (QWidget *c : controls) {
        const QRect r(c->mapTo(window, QPoint(0, 0)), c->size());
        QVERIFY2(window->rect().contains(r),
                 qPrintable(u"%1 (%2) at %3,%4 %5x%6 outside %7x%8"_s.arg(c->objectName(), c->metaObject()->className())
                                .arg(r.x())
                                .arg(r.y())
                                .arg(r.width())
                                .arg(r.height())
                                .arg(window->width())
                                .arg(window->height())));
    }
}

void TestLayout::loginFormAtMinimumSize()
{
    startApp(std::make_unique<StartModeLoginFake>());
    auto *v = qobject_cast<LoginView *>(m_app->navigator()->activeView());
    QVERIFY(v);
    shrink();
    QList<QWidget *> controls = shownControls(v);
    controls << v->logoLoginContainer();
    verifyInside(controls);
    // the logo keeps its picture's height; the server box keeps its own
    QWidget *logo = v->logoLoginContainer()->findChild<QWidget *>(u"logoLogin"_s);
    QVERIFY(logo);
    QVERIFY(logo->height() >= logo->minimumSizeHint().height());
    QVERIFY(v->logoLoginContainer()->rect().contains(QRect(logo->pos(), logo->size())));
    QCOMPARE(v->serverButton()->height(), v->serverButton()->minimumHeight());
    QVERIFY(v->serverButton()->isVisible());
    // the fields and boxes do not overlap
    const QList<QWidget *> column{v->logoLoginContainer(),
                                  static_cast<QWidget *>(v->terminal()),
                                  static_cast<QWidget *>(v->pass()),
                                  static_cast<QWidget *>(v->serverButton()),
                                  static_cast<QWidget *>(v->rememberMeButton()),
                                  static_cast<QWidget *>(v->asignar())};
    for (qsizetype i = 1; i < column.size(); ++i)
        QVERIFY2(column[i]->mapTo(v, QPoint(0, 0)).y()
                     >= column[i - 1]->mapTo(v, QPoint(0, 0)).y() + column[i - 1]->height(),
                 qPrintable(column[i]->objectName()));
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
    QVERIFY(saveScreenshot(m_app->window(), QStringLiteral("screenshot-login-minimum.png")));
}

void TestLayout::loginFormGrowsForTheStoredPasswordNotice()
{
    // an account remembered by an earlier start; the store answers later
    Configuracion::cargar(platform::Folders::instance().documents() + u"/Qorvane"_s, QString());
    Configuracion::configurarDatos(u"demo"_s, *Configuracion::getServerEspecifico(u"Local"_s), u"demo"_s, true,
                                   Constants::STARTMODE_LOGIN, true);
    useLocalServerAt(m_server->port());
    auto &secrets = static_cast<platform::SecretStoreFake &>(platform::SecretStore::instance());
    secrets.setReadMode(platform::SecretStoreFake::ReadMode::Hold);
    startApp(std::make_unique<StartModeLoginFake>());
    auto *v = qobject_cast<LoginView *>(m_app->navigator()->activeView());
    QVERIFY(v);
    QVERIFY(v->isWaitingForStoredPass());
    shrink();
    const QSize before = m_app->window()->size();
    // the stored password is gone: the form says so in one more line
    secrets.remove(Configuracion::passwordEntry());
    secrets.answerHeld();
    QTRY_VERIFY(v->passNotice()->isVisible());
    QTRY_VERIFY(m_app->window()->height() > before.height());
    QTRY_COMPARE(v->size(), m_app->navigator()->size());
    QList<QWidget *> controls = shownControls(v);
    controls << v->logoLoginContainer();
    QVERIFY(controls.contains(v->passNotice()));
    verifyInside(controls);
    // nothing squeezed: the server box keeps its height
    QCOMPARE(v->serverButton()->height(), v->serverButton()->minimumHeight());
    const QList<QWidget *> column{v->logoLoginContainer(), v->pass(),   v->passNotice(), v->serverButton(),
                                  v->rememberMeButton(),   v->asignar()};
    for (qsizetype i = 1; i < column.size(); ++i)
        QVERIFY2(column[i]->mapTo(v, QPoint(0, 0)).y()
                     >= column[i - 1]->mapTo(v, QPoint(0, 0)).y() + column[i - 1]->height(),
                 qPrintable(column[i]->objectName()));
}

void TestLayout::autologinViewAtMinimumSize()
{
    startApp(std::make_unique<StartModeAutoLogin>(u"demo"_s, u"demo"_s, u"Local"_s));
    auto *v = qobject_cast<QzmAutologinConfigView *>(m_app->navigator()->activeView());
    QVERIFY(v);
    QVERIFY(v->mPopUp());
    shrink();
    // the progress box with its buttons
    QList<QWidget *> controls = shownControls(v->mPopUp());
    controls << v->mPopUp();
    verifyInside(controls);
}

void TestLayout::singleCatalogViewAtMinimumSize()
{
    // a catalog the server does not know: the alert with its Retry button
    startApp(std::make_unique<StartModeCatalog>(u"Local"_s, u"999999"_s));
    auto *v = qobject_cast<SingleCatalogConfigView *>(m_app->navigator()->activeView());
    QVERIFY(v);
    QTRY_VERIFY_WITH_TIMEOUT(v->eventButton()->isVisible(), 10000);
    QCOMPARE(v->messageLabel()->text(), SingleCatalogConfigView::ERROR_UPDATING);
    shrink();
    QList<QWidget *> controls = shownControls(v);
    controls << v->box();
    verifyInside(controls);
}

void TestLayout::homeAtMinimumSize()
{
    startApp(std::make_unique<StartModeAutoLogin>(u"demo"_s, u"demo"_s, u"Local"_s));
    QTRY_COMPARE_WITH_TIMEOUT(m_app->navigator()->activeViewName(), HomeView::NAME, 10000);
    auto *home = qobject_cast<HomeView *>(m_app->navigator()->activeView());
    QVERIFY(home);
    QTRY_VERIFY(!home->renderers().isEmpty());
    shrink();
    // the action bar's buttons
    QList<QWidget *> controls{home->botonActualizaciones(), home->botonSettings()};
    // each card in view with its cover and the controls it shows
    const QRect listArea(home->list()->viewport()->mapTo(m_app->window(), QPoint(0, 0)),
                         home->list()->viewport()->size());
    int cards = 0;
    for (CatalogItemRenderer *r : home->renderers()) {
        ZovCatalog *card = r->card();
        const QRect at(card->mapTo(m_app->window(), QPoint(0, 0)), card->size());
        if (!listArea.contains(at.topLeft()) || !listArea.contains(at.bottomLeft()))
            continue;
        ++cards;
        controls << card->coverFrame();
        for (QWidget *c : {card->syncSingleCatalog(), card->updateSingleCatalog(), card->removeSingleCatalog()})
            if (c->isVisibleTo(m_app->window()))
                controls << c;
        // whole within the list too, which does not scroll sideways
        for (QWidget *c : {card->coverFrame(), card->syncSingleCatalog()}) {
            const QRect r(c->mapTo(m_app->window(), QPoint(0, 0)), c->size());
            QVERIFY2(listArea.contains(r), qPrintable(card->catalog()->nombre()));
        }
    }
    QVERIFY(cards >= 1);
    verifyInside(controls);
}

void TestLayout::popUpsStayCentredAsTheWindowResizes_data()
{
    QTest::addColumn<bool>("autologin");
    QTest::addColumn<bool>("typed");
    QTest::newRow("login form, incomplete data") << false << false;
    QTest::newRow("login form, sign-in under way") << false << true;
    QTest::newRow("auto-login, sign-in under way") << true << true;
}

void TestLayout::popUpsStayCentredAsTheWindowResizes()
{
    QFETCH(bool, autologin);
    QFETCH(bool, typed);
    // the sign-in waits for the server meanwhile
    QVERIFY(m_server->addFault(u"getCampaignAndResources20121106_CATALOG_BY_PARAM"_s, u"hold"_s, 0, 1));
    if (autologin)
        startApp(std::make_unique<StartModeAutoLogin>(u"demo"_s, u"demo"_s, u"Local"_s));
    else
        startApp(std::make_unique<StartModeLoginFake>());
    NavigatorView *view = m_app->navigator()->activeView();
    QVERIFY(view);
    PopUpContainer *popup = nullptr;
    if (auto *login = qobject_cast<LoginView *>(view)) {
        if (typed) {
            QTest::keyClicks(login->terminal(), u"demo"_s);
            QTest::keyClicks(login->pass(), u"demo"_s);
            // "Local" is the last server of the list
            QTest::keyClick(login->serverButton(), Qt::Key_End);
            QCOMPARE(login->serverButton()->currentText(), u"Local"_s);
            QTest::mouseClick(login->asignar(), Qt::LeftButton);
            popup = login->mPopUp();
        } else {
            QTest::keyClick(login->terminal(), Qt::Key_Return);
            popup = login->fieldsPopUp();
        }
    } else {
        popup = qobject_cast<QzmAutologinConfigView *>(view)->mPopUp();
    }
    QVERIFY(popup && popup->isVisible());
    QWidget *window = m_app->window();
    const auto centredOnView = [&] {
        const QPoint viewCentre = view->mapTo(window, view->rect().center());
        const QPoint popupCentre = popup->mapTo(window, popup->rect().center());
        return (viewCentre - popupCentre).manhattanLength() <= 2;
    };
    QVERIFY(centredOnView());
    // larger (as maximised), then back to a small window
    for (const QSize &size : {QSize(1280, 960), window->minimumSize().expandedTo(QSize(640, 560))}) {
        window->resize(size);
        QTRY_COMPARE(window->size(), size);
        QTRY_COMPARE(view->size(), m_app->navigator()->size());
        QVERIFY2(centredOnView(), qPrintable(u"at %1x%2"_s.arg(size.width()).arg(size.height())));
    }
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
