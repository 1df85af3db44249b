// The desktop stage: full-screen reports, a stage that does not turn and the
// device keys of the window.
#include "platform/Stage.h"
#include "platform/widgets/StageDesktop.h"

#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

namespace {
using Key = platform::DeviceKeyEvent::Key;

// The window hears the keys that get past its children and the stage.
struct Window : QWidget {
    QLineEdit *field = new QLineEdit(this);
    QList<int> keysReached;
    void keyPressEvent(QKeyEvent *event) override { keysReached << event->key(); }
};
} // namespace

class TestStage : public QObject {
    Q_OBJECT
private slots:
    void fullScreenChangesAreReported();
    void desktopStageDoesNotTurn();
    void keysOfTheWindow_data();
    void keysOfTheWindow();
    void windowGrownByItsContentStaysOnScreen_data();
    void windowGrownByItsContentStaysOnScreen();
};

void TestStage::fullScreenChangesAreReported()
{
    Window window;
    window.resize(300, 200);
    window.show();
    platform::StageDesktop stage(&window);
    QSignalSpy changes(&stage, &platform::Stage::fullScreenChanged);
    // the window system confirms each state later: let it
    stage.setFullScreen(true);
    QApplication::processEvents();
    QTRY_COMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).toBool(), true);
    QVERIFY(stage.isFullScreen());
    // left by the window itself (the desktop's own exit), not through the stage
    window.showNormal();
    QApplication::processEvents();
    QTRY_COMPARE(changes.count(), 2);
    QCOMPARE(changes.at(1).at(0).toBool(), false);
    // other state changes are no full-screen change
    window.showMaximized();
    QApplication::processEvents();
    window.showNormal();
    QApplication::processEvents();
    QCOMPARE(changes.count(), 2);
}

void TestStage::desktopStageDoesNotTurn()
{
    Window window;
    platform::StageDesktop stage(&window);
    QVERIFY(!stage.supportsOrientationChange());
    QCOMPARE(stage.stageTurn(), platform::Stage::TURN_DEFAULT);
    QCOMPARE(stage.deviceTurn(), platform::Stage::TURN_DEFAULT);
    QSignalSpy turning(&stage, &platform::Stage::orientationChanging);
    QSignalSpy turned(&stage, &platform::Stage::orientationChanged);
    stage.setStageTurn(platform::Stage::TURN_ROTATED_LEFT);
    QCOMPARE(stage.stageTurn(), platform::Stage::TURN_DEFAULT);
    // the shape follows the window; resizing it is no turn
    window.resize(300, 500);
    QCOMPARE(stage.orientation(), platform::Stage::ORIENTATION_PORTRAIT);
    window.resize(500, 300);
    QCOMPARE(stage.orientation(), platform::Stage::ORIENTATION_LANDSCAPE);
    QCOMPARE(turning.count() + turned.count(), 0);
    stage.setOrientationLock(platform::Stage::ORIENTATION_ANY);
    QCOMPARE(stage.orientationLock(), platform::Stage::ORIENTATION_ANY);
}

void TestStage::keysOfTheWindow_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("prevent");
    QTest::addColumn<QString>("reported"); // "", "back", "menu"
    QTest::addColumn<bool>("reachesWindow");
    QTest::newRow("escape, taken") << int(Qt::Key_Escape) << 0 << true << "back" << false;
    QTest::newRow("escape, left") << int(Qt::Key_Escape) << 0 << false << "back" << true;
    QTest::newRow("back key") << int(Qt::Key_Back) << 0 << true << "back" << false;
    QTest::newRow("menu key") << int(Qt::Key_Menu) << 0 << true << "menu" << false;
    QTest::newRow("shift escape") << int(Qt::Key_Escape) << int(Qt::ShiftModifier) << true << "" << true;
    QTest::newRow("other key") << int(Qt::Key_F1) << 0 << true << "" << true;
}

void TestStage::keysOfTheWindow()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, prevent);
    QFETCH(QString, reported);
    QFETCH(bool, reachesWindow);
    Window window;
    window.show();
    platform::StageDesktop stage(&window);
    QStringList heard;
    connect(&stage, &platform::Stage::deviceKeyDown, this, [&](platform::DeviceKeyEvent *e) {
        heard << (e->key() == Key::Back ? QStringLiteral("back") : QStringLiteral("menu"));
        if (prevent)
            e->preventDefault();
    });
    // from the focused field, which leaves these keys
    QTest::keyClick(window.field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(heard, reported.isEmpty() ? QStringList() : QStringList{reported});
    QCOMPARE(window.keysReached.contains(key), reachesWindow);
    // a key that a child takes never reaches the stage
    QTest::keyClick(window.field, Qt::Key_A);
    QCOMPARE(heard.size(), reported.isEmpty() ? 0 : 1);
}

void TestStage::windowGrownByItsContentStaysOnScreen_data()
{
    QTest::addColumn<bool>("grows");
    QTest::newRow("content needs more room") << true;
    QTest::newRow("content needs less room") << false;
}

// The window near the screen's bottom edge; its content then asks for more
// (or less) height than the window has.
void TestStage::windowGrownByItsContentStaysOnScreen()
{
    QFETCH(bool, grows);
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *content = new QWidget(&window);
    content->setMinimumSize(200, 100);
    layout->addWidget(content);
    platform::StageDesktop stage(&window);
    const QRect area = stage.availableScreenArea();
    QVERIFY(area.height() > 400);
    window.resize(300, 150);
    window.move(area.left() + 40, area.bottom() + 1 - 150 - 10);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QPoint before = window.pos();
    content->setMinimumHeight(grows ? 300 : 50);
    if (grows) {
        QTRY_VERIFY(window.height() >= 300);
        QTRY_VERIFY2(area.contains(window.frameGeometry()), "the grown window went past the screen's edge");
        QCOMPARE(window.x(), before.x());
    } else {
        QApplication::processEvents();
        QCOMPARE(window.pos(), before);
    }
}

QTEST_MAIN(TestStage)
#include "tst_stage.moc"
