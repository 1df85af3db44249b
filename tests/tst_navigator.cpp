// The view navigator's slides, action bar and view menu.
#include "views/ViewNavigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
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

class TestNavigator : public QObject {
    Q_OBJECT
private slots:
    void slideDrawsOverTheNewViewAndEnds_data();
    void slideDrawsOverTheNewViewAndEnds();
    void actionBarHidesAnimatedOrAtOnce();
    void viewMenuOfTheActiveView();
    void actionBarShowsTheViewsTitle();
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
        w.nav->pushView(QStringLiteral("b"), [] { return new MenuView(nullptr); },
                        ViewNavigator::Transition::SlideRight);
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
    w.nav->pushView(QStringLiteral("d"), [] { return new MenuView(nullptr); }, ViewNavigator::Transition::SlideUp);
    QVERIFY(!w.nav->isTransitionRunning());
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
    QTest::qWait(80);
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
    // the menu key opens it too
    menu->close();
    QTest::keyClick(w.nav, Qt::Key_Menu);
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

QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
