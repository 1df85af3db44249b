// The view navigator's slides, action bar, view menu, device keys and a
// stack that views change from inside their own calls.
#include "platform/Stage.h"
#include "platform/widgets/StageDesktop.h"
#include "support/NavigatorWindow.h"
#include "support/PlayerState.h"
#include "support/Waits.h"
#include "support/fakes/PlatformFakes.h"
#include "views/ViewNavigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

namespace {
class MenuView : public NavigatorView {
public:
    QStringList *calls;
    QString title;
    explicit MenuView(QStringList *calls, QString title = {}) : calls(calls), title(std::move(title)) {}
    QList<ViewMenuItem> viewMenuItems() const override
    {
        if (!calls)
            return {};
        return {{QStringLiteral("Sync"), [c = calls] { c->append(QStringLiteral("Sync")); }},
                {QStringLiteral("Salir"), [c = calls] { c->append(QStringLiteral("Salir")); }}};
    }
    QString viewTitle() const override { return title; }
};

struct Window {
    QWidget window;
    QWidget *bar = new QWidget(&window);
    ViewNavigator *nav = new ViewNavigator(&window);
    Window()
    {
        auto *layout = new QVBoxLayout(&window);
        new QHBoxLayout(bar);
        bar->setFixedHeight(40);
        layout->addWidget(bar);
        layout->addWidget(nav, 1);
        nav->setActionBar(bar);
        window.resize(400, 300);
        window.show();
    }
};
} // namespace

using Key = platform::DeviceKeyEvent::Key;

class TestNavigator : public QObject {
    Q_OBJECT
private slots:
    void init() { m_state = std::make_unique<PlayerState>(); }
    void cleanup() { m_state.reset(); }

    void slideDrawsOverTheNewViewAndEnds_data();
    void slideDrawsOverTheNewViewAndEnds();
    void slideDirections_data();
    void slideDirections();
    void actionBarHidesAnimatedOrAtOnce();
    void viewMenuOfTheActiveView();
    void actionBarShowsTheViewsTitle();
    void deviceKeysGoToTheActiveViewOnly_data();
    void deviceKeysGoToTheActiveViewOnly();
    void escapeIsTheBackKeyOnTheDesktop();
    void viewChangesTheStackFromItsOwnCalls_data();
    void viewChangesTheStackFromItsOwnCalls();
    void destructionPolicySetAtRunTime();

private:
    std::unique_ptr<PlayerState> m_state;
};

void TestNavigator::slideDrawsOverTheNewViewAndEnds_data()
{
    QTest::addColumn<int>("operation");
    QTest::newRow("push") << 0;
    QTest::newRow("pop") << 1;
    QTest::newRow("pop to first") << 2;
}

void TestNavigator::slideDrawsOverTheNewViewAndEnds()
{
    QFETCH(int, operation);
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    w.nav->setTransitionDuration(40);
    w.nav->pushView(QStringLiteral("a"), [] { return new MenuView(nullptr); });
    QVERIFY(!w.nav->isTransitionRunning()); // nothing to slide from
    if (operation > 0) {
        w.nav->pushView(QStringLiteral("b"), [] { return new MenuView(nullptr); });
        w.nav->pushView(QStringLiteral("c"), [] { return new MenuView(nullptr); });
        QTRY_VERIFY(!w.nav->isTransitionRunning());
    }
    if (operation == 0)
        w.nav->pushView(
            QStringLiteral("b"), [] { return new MenuView(nullptr); }, ViewNavigator::Transition::SlideRight);
    else if (operation == 1)
        w.nav->popView(ViewNavigator::Transition::SlideLeft);
    else
        w.nav->popToFirstView(ViewNavigator::Transition::SlideDown);
    // the stack changes at once; the slide is only drawn
    const QString expected = operation == 0 ? "b" : operation == 1 ? "b" : "a";
    QCOMPARE(w.nav->activeViewName(), expected);
    QVERIFY(w.nav->activeView()->isActive());
    QVERIFY(w.nav->isTransitionRunning());
    QTRY_VERIFY(!w.nav->isTransitionRunning());

    // without a duration views switch at once
    w.nav->setTransitionDuration(0);
    w.nav->pushView(
        QStringLiteral("d"), [] { return new MenuView(nullptr); }, ViewNavigator::Transition::SlideUp);
    QVERIFY(!w.nav->isTransitionRunning());
}

void TestNavigator::slideDirections_data()
{
    QTest::addColumn<bool>("push");
    QTest::addColumn<int>("transition");
    QTest::addColumn<int>("direction"); // -1: both pictures move left, +1: right
    QTest::newRow("push slides to the left") << true << int(ViewNavigator::Transition::SlideLeft) << -1;
    QTest::newRow("pop slides to the right") << false << int(ViewNavigator::Transition::SlideRight) << +1;
}

void TestNavigator::slideDirections()
{
    QFETCH(bool, push);
    QFETCH(int, transition);
    QFETCH(int, direction);
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    w.nav->setTransitionDuration(0);
    w.nav->pushView(QStringLiteral("a"), [] { return new MenuView(nullptr); });
    if (!push)
        w.nav->pushView(QStringLiteral("b"), [] { return new MenuView(nullptr); });
    w.nav->setTransitionDuration(400);
    const auto t = ViewNavigator::Transition(transition);
    if (push)
        w.nav->pushView(
            QStringLiteral("b"), [] { return new MenuView(nullptr); }, t);
    else
        w.nav->popView(t);
    auto *from = w.nav->findChild<QLabel *>(QStringLiteral("slideFrom"));
    auto *to = w.nav->findChild<QLabel *>(QStringLiteral("slideTo"));
    QVERIFY(from && to);
    const int width = w.nav->width();
    // the old view leaves from where it was; the new one comes in from the side it moves away from
    QCOMPARE(from->x(), 0);
    QCOMPARE(to->x(), -direction * width);
    QTRY_VERIFY(from->x() * direction > 0 && from->x() * direction < width);
    QVERIFY(to->x() * direction < 0 && to->x() * direction > -width);
    QCOMPARE(to->x() - from->x(), -direction * width);
    QCOMPARE(from->y(), 0);
    QCOMPARE(to->y(), 0);
    QTRY_VERIFY(!w.nav->isTransitionRunning());
}

void TestNavigator::actionBarHidesAnimatedOrAtOnce()
{
    Window w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    w.nav->setTransitionDuration(40);
    w.nav->setActionBarVisible(false, true);
    QVERIFY(!w.nav->isActionBarVisible());
    QVERIFY(w.bar->isVisible()); // still sliding up
    QTRY_VERIFY(w.bar->isHidden());
    w.nav->setActionBarVisible(true, false);
    QVERIFY(w.bar->isVisible());
    QCOMPARE(w.bar->height(), 40);
    // shown again while hiding: the later wish holds
    w.nav->setActionBarVisible(false, true);
    w.nav->setActionBarVisible(true, false);
    // the moment the slide would have ended passes
    QVERIFY(waitPastInterval(40));
    QVERIFY(w.bar->isVisible());
}

void TestNavigator::viewMenuOfTheActiveView()
{
    Window w;
    QStringList calls;
    w.nav->pushView(QStringLiteral("plain"), [] { return new MenuView(nullptr); });
    QCOMPARE(w.nav->openViewMenu(), nullptr);
    w.nav->pushView(QStringLiteral("home"), [&calls] { return new MenuView(&calls); });
    QMenu *menu = w.nav->openViewMenu();
    QVERIFY(menu);
    QStringList labels;
    for (QAction *a : menu->actions())
        labels << a->text();
    QCOMPARE(labels, QStringList({"Sync", "Salir"}));
    menu->actions().at(1)->trigger();
    QCOMPARE(calls, QStringList{"Salir"});
    // the menu key opens it too, when the view leaves it
    menu->close();
    auto stage = std::make_unique<platform::StageDesktop>(&w.window);
    w.nav->setStage(stage.get());
    QTest::keyClick(w.nav->activeView(), Qt::Key_Menu);
    QTRY_VERIFY(w.nav->viewMenu() && w.nav->viewMenu() != menu);
}

void TestNavigator::actionBarShowsTheViewsTitle()
{
    Window w;
    w.nav->pushView(QStringLiteral("a"), [] { return new MenuView(nullptr, QStringLiteral("Catalogs")); });
    auto titles = [&w] {
        QStringList t;
        for (QLabel *l : w.bar->findChildren<QLabel *>(QStringLiteral("titleDisplay")))
            t << l->text();
        return t;
    };
    QCOMPARE(titles(), QStringList{"Catalogs"});
    w.nav->pushView(QStringLiteral("b"), [] { return new MenuView(nullptr, QStringLiteral("Other")); });
    QTRY_COMPARE(titles(), QStringList{"Other"});
}

void TestNavigator::deviceKeysGoToTheActiveViewOnly_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("views");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<bool>("prevented");
    QTest::addColumn<QStringList>("stackAfter");
    QTest::addColumn<bool>("menuOpen");
    const QStringList two{"first", "top"};
    const QStringList one{"first"};
    QTest::newRow("back taken by the view") << int(Key::Back) << 2 << true << true << two << false;
    QTest::newRow("back left: pops") << int(Key::Back) << 2 << false << true << one << false;
    QTest::newRow("back left on the first view: its default") << int(Key::Back) << 1 << false << false << one << false;
    QTest::newRow("menu taken by the view") << int(Key::Menu) << 2 << true << true << two << false;
    QTest::newRow("menu left: the view menu") << int(Key::Menu) << 2 << false << true << two << true;
}

void TestNavigator::deviceKeysGoToTheActiveViewOnly()
{
    QFETCH(int, key);
    QFETCH(int, views);
    QFETCH(bool, taken);
    QFETCH(bool, prevented);
    QFETCH(QStringList, stackAfter);
    QFETCH(bool, menuOpen);
    auto owned = std::make_unique<platform::StageFake>();
    platform::StageFake *stage = owned.get();
    platform::Stage::install(std::move(owned));
    NavigatorWindow w;
    w.nav->setTransitionDuration(0);
    QStringList calls;
    QPointer<ProbeView> first, top;
    w.nav->pushView(QStringLiteral("first"), [&] {
        return first = new ProbeView(QStringLiteral("first"), nullptr, NavigatorView::DestructionPolicy::Never);
    });
    if (views == 2)
        w.nav->pushView(QStringLiteral("top"), [&] { return top = new ProbeView(QStringLiteral("top")); });
    ProbeView *active = views == 2 ? top.data() : first.data();
    active->takesBack = active->takesMenu = taken;
    active->menu = {{QStringLiteral("Salir"), [] {}}};

    QCOMPARE(stage->pressKey(Key(key)), prevented);
    QCOMPARE(Key(key) == Key::Back ? active->backKeys : active->menuKeys, 1);
    // the covered view never hears it
    QCOMPARE(first == active ? 0 : first->backKeys + first->menuKeys, 0);
    QCOMPARE(w.nav->viewNames(), stackAfter);
    QCOMPARE(w.nav->viewMenu() != nullptr, menuOpen);
    QCOMPARE(stage->keysToDefault.isEmpty(), prevented);
}

void TestNavigator::escapeIsTheBackKeyOnTheDesktop()
{
    NavigatorWindow w;
    platform::Stage::install(std::make_unique<platform::StageDesktop>(&w.window));
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    w.nav->setTransitionDuration(0);
    QPointer<ProbeView> first, top;
    w.nav->pushView(QStringLiteral("first"), [&] {
        return first = new ProbeView(QStringLiteral("first"), nullptr, NavigatorView::DestructionPolicy::Never);
    });
    w.nav->pushView(QStringLiteral("top"), [&] { return top = new ProbeView(QStringLiteral("top")); });
    top->takesBack = true;
    // from a focused widget of the view and from the action bar alike
    QTest::keyClick(top->button, Qt::Key_Escape);
    QTest::keyClick(w.barButton, Qt::Key_Escape);
    QCOMPARE(top->backKeys, 2);
    // other keys are no back key
    QTest::keyClick(top->button, Qt::Key_A);
    QTest::keyClick(top->button, Qt::Key_Escape, Qt::ShiftModifier);
    QCOMPARE(top->backKeys, 2);
    // left by the view: back to the view below, which hears nothing of the key
    top->takesBack = false;
    QTest::keyClick(top->button, Qt::Key_Escape);
    QCOMPARE(w.nav->viewNames(), QStringList{"first"});
    QCOMPARE(first->backKeys, 0);
    QTRY_VERIFY(!top);
}

void TestNavigator::viewChangesTheStackFromItsOwnCalls_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("stackAfter");
    QTest::addColumn<QStringList>("announced");
    QTest::newRow("push from activation") << "push in activate" << QStringList{"first", "a", "b"} << QStringList{"b"};
    QTest::newRow("pop from activation") << "pop in activate" << QStringList{"first"} << QStringList{"first"};
    QTest::newRow("push from creation") << "push in creation" << QStringList{"first", "a", "b"} << QStringList{"b"};
    QTest::newRow("pop to first from activation")
        << "popToFirst in activate" << QStringList{"first"} << QStringList{"first"};
}

void TestNavigator::viewChangesTheStackFromItsOwnCalls()
{
    QFETCH(QString, how);
    QFETCH(QStringList, stackAfter);
    QFETCH(QStringList, announced);
    QStringList log; // outlives the views
    NavigatorWindow w;
    w.nav->setTransitionDuration(0);
    QPointer<ProbeView> first, a, b;
    w.nav->pushView(QStringLiteral("first"), [&] {
        return first = new ProbeView(QStringLiteral("first"), &log, NavigatorView::DestructionPolicy::Never);
    });
    // many entries, so that the stack's storage moves while the view acts
    for (int i = 0; i < 3; ++i)
        w.nav->pushView(QStringLiteral("filler"), [] { return new ProbeView(QStringLiteral("filler")); });
    for (int i = 0; i < 3; ++i)
        w.nav->popView();
    log.clear();
    auto makeB = [&] { return b = new ProbeView(QStringLiteral("b"), &log); };
    QSignalSpy changed(w.nav, &ViewNavigator::viewChanged);
    int made = 0;
    w.nav->pushView(QStringLiteral("a"), [&]() -> NavigatorView * {
        a = new ProbeView(QStringLiteral("a"), &log);
        if (made++ > 0)
            return a; // made anew when it returns: it only shows
        if (how == "push in creation")
            w.nav->pushView(QStringLiteral("b"), makeB);
        else if (how == "push in activate")
            a->onActivate = [&](ProbeView *) { w.nav->pushView(QStringLiteral("b"), makeB); };
        else if (how == "pop in activate")
            a->onActivate = [&](ProbeView *) { w.nav->popView(); };
        else
            a->onActivate = [&](ProbeView *) { w.nav->popToFirstView(); };
        return a;
    });
    QCOMPARE(w.nav->viewNames(), stackAfter);
    QStringList heard;
    for (const QList<QVariant> &args : changed)
        heard << args.at(0).toString();
    QCOMPARE(heard, announced);
    // the view on top is the one shown and the only active one
    NavigatorView *top = w.nav->activeView();
    QVERIFY(top);
    QCOMPARE(top->objectName(), stackAfter.constLast());
    QCOMPARE(w.nav->currentWidget(), top);
    QVERIFY(top->isActive());
    QVERIFY(!first || first == top || !first->isActive());
    // the view that moved on is gone (it is made anew when it returns)
    QTRY_VERIFY(!a);
    if (stackAfter.size() == 3) {
        w.nav->popView();
        QCOMPARE(w.nav->activeViewName(), QStringLiteral("a"));
        QVERIFY(a && a->isActive());
    }
}

void TestNavigator::destructionPolicySetAtRunTime()
{
    QStringList log; // outlives the views
    NavigatorWindow w;
    w.nav->setTransitionDuration(0);
    QPointer<ProbeView> v;
    w.nav->pushView(QStringLiteral("viewer"), [&] { return v = new ProbeView(QStringLiteral("viewer"), &log); });
    // kept while covered once it asks so, destroyed when covered after it asks otherwise
    v->setDestructionPolicy(NavigatorView::DestructionPolicy::Never);
    w.nav->pushView(QStringLiteral("document"), [] { return new ProbeView(QStringLiteral("document")); });
    w.nav->popView();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(v);
    QCOMPARE(log.count(QStringLiteral("make viewer")), 1);
    v->setDestructionPolicy(NavigatorView::DestructionPolicy::Auto);
    w.nav->pushView(QStringLiteral("document"), [] { return new ProbeView(QStringLiteral("document")); });
    QTRY_VERIFY(!v);
}

QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
