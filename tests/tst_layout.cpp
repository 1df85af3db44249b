// Each view in the player's window made as small as the window lets it be:
// every control still lies whole inside the window.
#include "QZM.h"
#include "com/Catalog.h"
#include "com/Constants.h"
#include "com/Public.h"
#include "com/SettingsCallout.h"
#include "com/ZovCatalog.h"
#include "com/config/Configuracion.h"
#include "com/initializer/StartModeAutoLogin.h"
#include "com/initializer/StartModeCatalog.h"
#include "com/renderer/CatalogItemRenderer.h"
#include "com/renderer/CatalogRendererList.h"
#include "components/AboutPopUp.h"
#include "components/DownloadCatalogPopUp.h"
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
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;
using HomeView = qorvanePlayerCatalogsHomeView;
using LoginView = qorvaneSyncMobConfiguracion;

// Each test starts a fresh player through startApp, brings the window to a size with shrink or
// resizeWindow, and measures the controls in window coordinates. The void helpers report through
// QVERIFY and QCOMPARE, which record a failure and return from the helper alone, so the calling
// test runs on after a helper has failed.
class TestLayout : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls init before and cleanup after each test function, and around each row of a
    // function that has a _data slot, so every row gets its own server and its own player.
    void init();
    void cleanup();

    void loginFormAtMinimumSize();
    void loginFormGrowsForTheStoredPasswordNotice();
    void autologinViewAtMinimumSize();
    void singleCatalogViewAtMinimumSize();
    void homeAtMinimumSize();
    void cardsLineUpAtEveryWidth_data();
    void cardsLineUpAtEveryWidth();
    void homePopUpsStayWholeAndCentred_data();
    void homePopUpsStayWholeAndCentred();
    void popUpsStayCentredAsTheWindowResizes_data();
    void popUpsStayCentredAsTheWindowResizes();

private:
    void startApp(std::unique_ptr<IStartMode> mode);
    // signed in with the sample account, on the home list
    HomeView *startHome();
    // the window at size, and its layouts done
    void resizeWindow(QSize size);
    // the window as small as its minimum lets it be
    void shrink();
    // the controls shown in the window, each whole inside it
    void verifyInside(const QList<QWidget *> &controls);
    QList<QWidget *> shownControls(QWidget *root) const;

    // The three members are set up in the order they stand here and released in the opposite order
    // by cleanup. A member added later has to find its place in both sequences.
    PlayerFakes m_fakes;
    std::unique_ptr<CatalogServer> m_server;
    std::unique_ptr<QZM> m_app;
};

void TestLayout::init()
{
    m_fakes.install();
    // the sample catalogs, with their longest names
    m_server = std::make_unique<CatalogServer>();
    // A failed check in init returns before the port is handed on, and Qt Test then does not run
    // the test function that was due.
    QVERIFY2(m_server->isRunning(), qPrintable(m_server->startError()));
    useLocalServerAt(m_server->port());
}

void TestLayout::cleanup()
{
    // The player goes first, while the server and the platform fakes it was started with still
    // exist. The other way round, a player with a request under way would lose them beneath it.
    m_app.reset();
    m_server.reset();
    m_fakes.remove();
}

void TestLayout::startApp(std::unique_ptr<IStartMode> mode)
{
    // Ownership of the start mode passes to the theme and that of the theme to the player, so a
    // test hands its mode over and keeps no pointer to it.
    m_app = std::make_unique<QZM>(std::make_unique<QzmTheme>(std::move(mode)));
    // With a duration of 0 a change of view takes no time of its own, so the tests can ask for
    // activeView without waiting for an animation to end. It is set before the window is shown.
    m_app->navigator()->setTransitionDuration(0);
    m_app->window()->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_app->window()));
}

void TestLayout::shrink()
{
    QWidget *w = m_app->window();
    // Qt bounds a resize by the widget's minimum size, so asking for 1 x 1 gives the smallest
    // window the layouts allow.
    w->resize(1, 1);
    // Layout requests still in the queue can raise the minimum, so they are handled before the
    // size and the minimum are compared.
    QApplication::processEvents();
    QVERIFY(w->minimumSize().isValid());
    // A window whose layout sets no minimum fails here: it would shrink to 1 x 1 while minimumSize
    // still reads 0 x 0.
    QCOMPARE(w->size(), w->minimumSize());
    // smaller than the start size, or nothing was tried
    QVERIFY(w->width() < 1024 || w->height() < 768);
}

// Searches all descendants of root but not root itself, which is why callers add a popup, a box or
// the logo container to the list by hand.
QList<QWidget *> TestLayout::shownControls(QWidget *root) const
{
    QList<QWidget *> out;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        // isVisibleTo asks whether the widget would show if the window did, so a control is left
        // out when it or a parent below the window is hidden.
        if (!w->isVisibleTo(m_app->window()))
            continue;
        // Check boxes and tool buttons count as QAbstractButton. A label that holds only a picture
        // has an empty text and is passed over, as are plain containers.
        if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)
            || (qobject_cast<QLabel *>(w) && !static_cast<QLabel *>(w)->text().isEmpty()))
            out << w;
    }
    return out;
}

void TestLayout::verifyInside(const QList<QWidget *> &controls)
{
    QWidget *window = m_app->window();
    // An empty list would pass the loop without a single check, for instance when the wrong root
    // was searched.
    QVERIFY(!controls.isEmpty());
    for (QWidget *c : controls) {
        const QRect r(c->mapTo(window, QPoint(0, 0)), c->size());
        // The edges may touch. In a window 400 wide, whose rect covers 0 to 399, a control at x
        // 380 and 20 wide ends at 399 and passes, while one 21 wide fails. A control of size 0 x 0
        // fails too, since QRect never contains a null rectangle.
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
    // The container is neither a button, a field, a combo box nor a label, so shownControls does
    // not return it.
    controls << v->logoLoginContainer();
    verifyInside(controls);
    // the logo keeps its picture's height; the server box keeps its own
    QWidget *logo = v->logoLoginContainer()->findChild<QWidget *>(u"logoLogin"_s);
    QVERIFY(logo);
    // minimumSizeHint is the least height the logo asks for. A layout short of room could go below
    // it and cut the picture, which the position checks above would not notice.
    QVERIFY(logo->height() >= logo->minimumSizeHint().height());
    QVERIFY(v->logoLoginContainer()->rect().contains(QRect(logo->pos(), logo->size())));
    // Equal, not merely at least: at the window's smallest size the box must be neither squeezed
    // below its minimum nor given room that other controls need.
    QCOMPARE(v->serverButton()->height(), v->serverButton()->minimumHeight());
    QVERIFY(v->serverButton()->isVisible());
    // the fields and boxes do not overlap
    const QList<QWidget *> column{v->logoLoginContainer(),
                                  static_cast<QWidget *>(v->terminal()),
                                  static_cast<QWidget *>(v->pass()),
                                  static_cast<QWidget *>(v->serverButton()),
                                  static_cast<QWidget *>(v->rememberMeButton()),
                                  static_cast<QWidget *>(v->asignar())};
    // Starts at 1 because each control is compared with the one above it. If that one begins at y
    // 100 and is 40 high, the next must begin at 140 or lower down. All are mapped to the view
    // first, as they may have different parents.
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
    // The stored account has to be in the configuration before startApp, because the login view
    // looks for it while it starts; isWaitingForStoredPass checks this further down.
    Configuracion::configurarDatos(u"demo"_s, *Configuracion::getServerEspecifico(u"Local"_s), u"demo"_s, true,
                                   Constants::STARTMODE_LOGIN, true);
    // init has set the port already, but the configuration has been loaded and written since, so
    // it is set once more.
    useLocalServerAt(m_server->port());
    // The cast is not checked at run time. It holds only while the fakes that init installed are
    // in place.
    auto &secrets = static_cast<platform::SecretStoreFake &>(platform::SecretStore::instance());
    // Held back, the answer cannot arrive before the window has been shrunk, so the size before
    // the notice can be measured.
    secrets.setReadMode(platform::SecretStoreFake::ReadMode::Hold);
    startApp(std::make_unique<StartModeLoginFake>());
    auto *v = qobject_cast<LoginView *>(m_app->navigator()->activeView());
    QVERIFY(v);
    QVERIFY(v->isWaitingForStoredPass());
    shrink();
    const QSize before = m_app->window()->size();
    // the stored password is gone: the form says so in one more line
    secrets.remove(Configuracion::passwordEntry());
    // The entry is removed first and the held read answered second, so the answer finds no
    // password. In the opposite order the form would get one and have nothing to tell.
    secrets.answerHeld();
    QTRY_VERIFY(v->passNotice()->isVisible());
    // The window stood at its minimum, so there is no spare height to take the extra line. It can
    // fit only if the layout raises the minimum and pushes the window taller.
    QTRY_VERIFY(m_app->window()->height() > before.height());
    // Waits until the view has filled the navigator again, so that the positions read below belong
    // to the grown window and not to the layout before it.
    QTRY_COMPARE(v->size(), m_app->navigator()->size());
    QList<QWidget *> controls = shownControls(v);
    controls << v->logoLoginContainer();
    // Makes sure the notice is really among the measured controls, that is, that it is a visible
    // label with a text.
    QVERIFY(controls.contains(v->passNotice()));
    verifyInside(controls);
    // nothing squeezed: the server box keeps its height
    QCOMPARE(v->serverButton()->height(), v->serverButton()->minimumHeight());
    // The same check from top to bottom as in loginFormAtMinimumSize, now with the notice between
    // the password field and the server box.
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
    // shownControls returns what lies in the popup. The popup's own frame is added so that its
    // edges are measured too.
    controls << v->mPopUp();
    verifyInside(controls);
}

void TestLayout::singleCatalogViewAtMinimumSize()
{
    // a catalog the server does not know: the alert with its Retry button
    startApp(std::make_unique<StartModeCatalog>(u"Local"_s, u"999999"_s));
    auto *v = qobject_cast<SingleCatalogConfigView *>(m_app->navigator()->activeView());
    QVERIFY(v);
    // The alert comes only after the server has answered, so the wait is 10 seconds instead of
    // Qt's usual 5. Shrinking earlier would measure the view without its button.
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
    // Counts the cards that were measured. Without the check after the loop, a window that shows
    // no whole card would pass.
    int cards = 0;
    for (CatalogItemRenderer *r : home->renderers()) {
        ZovCatalog *card = r->card();
        const QRect at(card->mapTo(m_app->window(), QPoint(0, 0)), card->size());
        // A card partly scrolled out is skipped: with a list area from y 100 to 599, a card at 520
        // that is 120 high ends at 639. Only the left corners are asked, so a card too wide for
        // the list is still measured and caught below.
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

// Returns null instead of using QVERIFY, whose plain return does not compile in a function with a
// result. Callers must check the pointer.
HomeView *TestLayout::startHome()
{
    startApp(std::make_unique<StartModeAutoLogin>(u"demo"_s, u"demo"_s, u"Local"_s));
    if (!QTest::qWaitFor([this] { return m_app->navigator()->activeViewName() == HomeView::NAME; }, 10000))
        return nullptr;
    auto *home = qobject_cast<HomeView *>(m_app->navigator()->activeView());
    if (!home || !QTest::qWaitFor([home] { return !home->renderers().isEmpty(); }))
        return nullptr;
    return home;
}

void TestLayout::resizeWindow(QSize size)
{
    QWidget *w = m_app->window();
    w->resize(size);
    // expandedTo takes the larger value in each direction: 1 x 1 asked of a window with a minimum
    // of 600 x 500 waits for 600 x 500. The minimum is read anew at each try, so one that changes
    // meanwhile is followed.
    QTRY_COMPARE(w->size(), size.expandedTo(w->minimumSize()));
    // A null receiver sends the waiting layout requests of all widgets, so positions can be read
    // as soon as the call returns.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

namespace {
const QString kLongTitle = u"Calzado Otoño e Invierno: botas, botines, mocasines y zapatos de piel para toda la "
                           u"familia, en todas las tallas y colores de la temporada"_s;
// 25 characters taken 40 times, less the last space, make 999, more than a card can show.
QString longDescription() { return u"Botas y zapatos de piel. "_s.repeated(40).trimmed(); }

// Where w lies in the coordinates of in.
QRect rectIn(const QWidget *w, const QWidget *in) { return {w->mapTo(in, QPoint(0, 0)), w->size()}; }
} // namespace

void TestLayout::cardsLineUpAtEveryWidth_data()
{
    QTest::addColumn<int>("width");
    QTest::newRow("wide") << 1280;
    QTest::newRow("start size") << 1024;
    QTest::newRow("narrow") << 640;
}

// The sample list's first rows, a landscape and two portrait catalogs, one of
// them with a long title and a long description, in a window as wide as
// asked: every cover is centred in the same first column, the texts start at
// one edge, and long texts are cut with "…" inside the card instead of
// widening the window.
void TestLayout::cardsLineUpAtEveryWidth()
{
    QFETCH(int, width);
    HomeView *home = startHome();
    QVERIFY(home);
    QCOMPARE(Public::catalogsArr.at(0)->orientation(), u"H"_s);
    Catalog *longOne = Public::catalogsArr.at(1);
    // The test rests on the order of the sample list: row 0 landscape, row 1 portrait. A changed
    // sample stops here and not at a puzzling position further down.
    QCOMPARE(longOne->orientation(), u"V"_s);
    longOne->setNombre(kLongTitle);
    longOne->setDescripcion(longDescription());
    Public::catalogsArr.at(2)->setOrientation(u"V"_s);
    resizeWindow({width, 768});
    // a long title does not widen the window
    QCOMPARE(m_app->window()->width(), width);

    // -1 stands for no edge yet. Row 0 sets it and the later rows must match it.
    int textLeft = -1;
    for (int row = 0; row < 3; ++row) {
        CatalogItemRenderer *r = home->list()->rendererAt(row);
        QVERIFY(r);
        ZovCatalog *card = r->card();
        // Each card is as wide as the list's viewport, so edges measured inside different cards
        // can be compared.
        QCOMPARE(card->width(), home->list()->viewport()->width());
        QWidget *frame = card->coverFrame();
        QVERIFY(frame->isVisible());
        const QRect column = frame->parentWidget()->layout()->contentsRect();
        const QRect cover(frame->pos(), frame->size());
        // One pixel of tolerance covers whole-number centres: a cover 61 wide cannot stand exactly
        // in the middle of a column 100 wide.
        QVERIFY2(column.contains(cover) && qAbs(cover.center().x() - column.center().x()) <= 1,
                 qPrintable(u"row %1: cover at %2, column %3..%4"_s.arg(row)
                                .arg(cover.x())
                                .arg(column.left())
                                .arg(column.right())));
        QLabel *title = card->isPortraitOriented() ? card->titlePortrait() : card->titleLandscape();
        const int left = rectIn(title, card).left();
        if (textLeft < 0)
            textLeft = left;
        QCOMPARE(left, textLeft);
        QVERIFY(card->rect().contains(rectIn(title, card)));
        QVERIFY(card->rect().contains(rectIn(card->ta1(), card)));
        // no line of the description is shown in part
        QPlainTextEdit *description = card->ta1();
        QTextCursor end(description->document());
        end.movePosition(QTextCursor::End);
        // The bottom of the cursor at the end of the text is the last pixel row of the last line,
        // so it must be below the height: a viewport 60 high has the rows 0 to 59.
        QVERIFY(description->cursorRect(end).bottom() < description->viewport()->height());
        const QString shown = description->toPlainText();
        if (row != 1) {
            QCOMPARE(shown, card->catalog()->descripcion());
            continue;
        }
        // the long texts: whole in the card's fields, cut on the screen
        QCOMPARE(card->titleLandscape()->text(), kLongTitle);
        // Proves that the title needs cutting at this width; otherwise the row would say nothing
        // about long texts.
        QVERIFY(title->fontMetrics().horizontalAdvance(title->text()) > title->width());
        // Unlike the title, the description holds the shortened text itself. Without its last
        // character it must be the beginning of the full one, as "Botas y za…" would be.
        QVERIFY2(shown.endsWith(u'…') && longDescription().startsWith(shown.chopped(1)), qPrintable(shown));
    }
}

void TestLayout::homePopUpsStayWholeAndCentred_data()
{
    QTest::addColumn<QString>("popup");
    QTest::newRow("about box") << u"about"_s;
    QTest::newRow("download progress") << u"download"_s;
    QTest::newRow("settings callout") << u"callout"_s;
}

// A popup opened over the home list, then the window made wide, small and as
// small as it goes: the popup stays whole in the window, centred on the list
// (the callout under its button).
void TestLayout::homePopUpsStayWholeAndCentred()
{
    QFETCH(QString, popup);
    HomeView *home = startHome();
    QVERIFY(home);
    QWidget *window = m_app->window();
    // A failed check in the lambda leaves only the lambda, so each click is followed by a check of
    // the popup it should have opened.
    auto click = [](QWidget *w) {
        QVERIFY(w && w->isVisible());
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    };
    QWidget *shown = nullptr;
    if (popup == u"download"_s) {
        // the first file is held back: the progress box stays up
        QVERIFY(m_server->addFault(u".jpg"_s, u"hold"_s));
        click(home->renderers().constFirst()->card()->syncSingleCatalog());
        QVERIFY(home->mPopUp());
        shown = home->mPopUp();
    } else {
        click(home->botonSettings());
        QVERIFY(home->settingsCallout()->isOpen());
        shown = home->settingsCallout();
        if (popup == u"about"_s) {
            // The about box is reached only through the callout, so that row opens both, one after
            // the other.
            click(home->settingsCallout()->botonAbout());
            QVERIFY(home->aboutPopUp());
            shown = home->aboutPopUp();
        }
    }
    // The popup is opened once and lives through all three sizes, so it has to follow the window.
    // The last size ends at the window's minimum.
    for (const QSize size : {QSize(1280, 900), QSize(700, 560), QSize(1, 1)}) {
        resizeWindow(size);
        const QRect at = rectIn(shown, window);
        const QString where = u"%1x%2: %3,%4 %5x%6 in %7x%8"_s.arg(size.width())
                                  .arg(size.height())
                                  .arg(at.x())
                                  .arg(at.y())
                                  .arg(at.width())
                                  .arg(at.height())
                                  .arg(window->width())
                                  .arg(window->height());
        QVERIFY2(shown->isVisible() && window->rect().contains(at), qPrintable(where));
        if (popup == u"callout"_s) {
            const QRect button = rectIn(home->botonSettings(), window);
            // QRect::bottom is the last row inside the button: at y 10 and 40 high it is 49, so
            // the callout begins at 50. It must also reach past the button's centre on both sides.
            QVERIFY2(at.top() == button.bottom() + 1 && at.left() < button.center().x()
                         && at.right() > button.center().x(),
                     qPrintable(where));
        } else {
            const QPoint centre = rectIn(home, window).center();
            // The distance adds both directions, so 2 allows one pixel of rounding across and one
            // down.
            QVERIFY2((at.center() - centre).manhattanLength() <= 2, qPrintable(where));
        }
        // what the popup holds lies whole in the window too
        verifyInside(shownControls(shown));
    }
    if (popup == u"download"_s)
        QVERIFY(m_server->release(u".jpg"_s));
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
    // The request is held before the player starts, as the auto-login signs in without any input.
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
            // The End key chooses by position, so the name is checked before signing in.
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
    // Captures by reference and maps both centres anew at each call, so one lambda serves every
    // window size.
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
        // No wait of its own here: once the view has its new size the popup must already be
        // centred.
        QVERIFY2(centredOnView(), qPrintable(u"at %1x%2"_s.arg(size.width()).arg(size.height())));
    }
}

QTEST_MAIN(TestLayout)
#include "tst_layout.moc"
