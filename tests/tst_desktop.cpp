/*
 * Checks window sizing and placement, the updater's two runs, the native extension bridge and the
 * start of real processes. The window arithmetic is tested with plain values first and then
 * through a StageFake, whose window the tested code moves. The updater tests put a program file in
 * the application folder, let Updater use a faked launcher, and read back the recorded starts and
 * captured log lines. Fakes are installed through static calls, so each has to be in place before
 * the call it observes, and the tests look into them through raw pointers.
 */
#include "com/DesktopUtils.h"
#include "com/nativeutils/NativeUtilsInterface.h"
#include "com/update/Updater.h"
#include "platform/Folders.h"
#include "platform/NativeExtensions.h"
#include "platform/ProcessLauncher.h"
#include "platform/Stage.h"
#include "qzm_build_settings.h"
#include "support/PlayerState.h"
#include "support/TestSupport.h"
#include "support/fakes/PlatformFakes.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTest>

// Collects the lines of one logging category.
class LogCapture {
public:
    // The category pointer is kept, not copied, so the text must outlive the capture; the tests
    // pass string literals. Clearing the list lets each capture start empty although the list is
    // static.
    explicit LogCapture(const char *category)
    {
        s_category = category;
        s_lines.clear();
        // Until the destructor puts the previous handler back, messages of other categories are
        // dropped, not passed on.
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    static void handler(QtMsgType, const QMessageLogContext &ctx, const QString &msg)
    {
        // The context may carry no category, and qstrcmp compares the text, since equal names need
        // not share one address.
        if (ctx.category && qstrcmp(ctx.category, s_category) == 0)
            s_lines << msg;
    }
    // Qt takes a plain function pointer as handler, with no room for an object, so the state is
    // static and only one capture can be active at a time.
    static inline const char *s_category = nullptr;
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

class TestDesktop : public QObject {
    Q_OBJECT

private slots:
    // The rule switches on debug output for categories whose name starts with "com.", so a capture
    // also sees lines logged at that level.
    void initTestCase() { QLoggingCategory::setFilterRules(QStringLiteral("com.*.debug=true")); }
    void init();
    void cleanup();

    void fitWindow_data();
    void fitWindow();
    void setHorizontalUsesStageFrame();
    void clampToArea_data();
    void clampToArea();
    void smallScreenKeepsTheWindowOnIt();

    void updaterSecondRunAfterExitZero();
    void updaterStopsOnOtherExitCode();
    void updaterWithoutProgramDoesNothing();
    void updaterStartFailures_data();
    void updaterStartFailures();
    void updaterWithoutNativeProcesses();

    void nativeUtilsCallsPlugin();
    void desktopProcessReportsExitAndMissingProgram();

private:
    void makeProgram();
    std::unique_ptr<PlayerState> m_folders;
    // Borrowed: the launcher itself is handed over in init(), which also renews this pointer
    // before each test function and data row.
    platform::ProcessLauncherFake *m_launcher = nullptr;
};

void TestDesktop::init()
{
    m_folders = std::make_unique<PlayerState>();
    auto launcher = std::make_unique<platform::ProcessLauncherFake>();
    // The pointer is taken before the move, because the unique_ptr is empty afterwards.
    m_launcher = launcher.get();
    platform::ProcessLauncher::install(std::move(launcher));
}

void TestDesktop::cleanup() { m_folders.reset(); }

// An empty file is enough, as the faked launcher never runs it. A failed QVERIFY here leaves only
// this helper, not the calling test.
void TestDesktop::makeProgram()
{
    QFile f(QDir(m_folders->folders().applicationFolder()).filePath(QStringLiteral("QZM Updater.exe")));
    QVERIFY(f.open(QIODevice::WriteOnly));
}

void TestDesktop::fitWindow_data()
{
    QTest::addColumn<QSizeF>("content");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QRectF>("window");
    const QSizeF h(1024, 768), v(768, 1024);
    // The rows use a frame of 16 x 39. Here 1024 + 16 = 1040 and 768 + 39 = 807; x is centred at
    // (1920 - 1040) / 2 = 440, while y sits 20 above the centre: (1080 - 807) / 2 - 20 = 116.5.
    QTest::newRow("roomy screen") << h << QSize(1920, 1080) << QRectF(440, 116.5, 1040, 807);
    // The content height is held to the screen height less 100, here 700, and the width follows in
    // proportion: 700 * 1024 / 768 is about 933.3. The window is 700 + 39 = 739 high.
    QTest::newRow("short and narrow") << h << QSize(1100, 800)
                                      << QRectF((1100 - (700.0 * 1024 / 768 + 16)) / 2, 10.5, 700.0 * 1024 / 768 + 16,
                                                739);
    // The height fits, so just the width is cut to 1100 - 100 = 1000 and the proportion is given
    // up: 1016 wide with the frame, still 807 high.
    QTest::newRow("only narrow") << h << QSize(1100, 1000) << QRectF(42, 76.5, 1016, 807);
    QTest::newRow("portrait on wide screen")
        << v << QSize(1920, 1080)
        << QRectF((1920 - (980.0 * 768 / 1024 + 16)) / 2, 10.5, 980.0 * 768 / 1024 + 16, 1019);
}

void TestDesktop::fitWindow()
{
    QFETCH(QSizeF, content);
    QFETCH(QSize, screen);
    QFETCH(QRectF, window);
    // The sides are compared one by one so a failure names the value that is off; QCOMPARE on
    // doubles allows for rounding in results such as 933.33.
    const QRectF got = DesktopUtils::fitWindow(content, QSize(16, 39), screen);
    QCOMPARE(got.x(), window.x());
    QCOMPARE(got.y(), window.y());
    QCOMPARE(got.width(), window.width());
    QCOMPARE(got.height(), window.height());
}

void TestDesktop::setHorizontalUsesStageFrame()
{
    auto stage = std::make_unique<platform::StageFake>();
    auto *s = stage.get();
    s->size = QSizeF(800, 600);
    // The frame is the difference between window and content size, so both have to be set
    // together.
    s->window = QRectF(0, 0, 816, 639); // frame 16 x 39
    s->screen = QSize(1920, 1080);
    platform::Stage::install(std::move(stage));

    DesktopUtils::setHorizontal();
    QCOMPARE(s->window, QRectF(440, 116.5, 1040, 807));

    s->size = QSizeF(1024, 768);
    s->window = QRectF(0, 0, 1040, 807);
    DesktopUtils::setVertical();
    // Portrait content of 768 x 1024 is held to 1080 - 100 = 980 high, and the frame adds 39.
    QCOMPARE(s->window.height(), 1019.0);
}

void TestDesktop::clampToArea_data()
{
    QTest::addColumn<QRectF>("window");
    QTest::addColumn<QSizeF>("minimum");
    QTest::addColumn<QRectF>("available");
    QTest::addColumn<QRectF>("placed");
    const QRectF screen(0, 0, 1920, 1050);
    QTest::newRow("fits") << QRectF(440, 116.5, 1040, 807) << QSizeF() << screen << QRectF(440, 116.5, 1040, 807);
    // the sizing rule on a 600 x 700 screen: 816 wide at x -108
    QTest::newRow("wider than a narrow screen")
        << QRectF(-108, 10.5, 816, 639) << QSizeF() << QRectF(0, 0, 600, 670) << QRectF(0, 10.5, 816, 639);
    // The left edge of the available area counts, not zero: x moves from 10 to 64 and the size
    // stays.
    QTest::newRow("under a panel on the left")
        << QRectF(10, 40, 500, 400) << QSizeF() << QRectF(64, 0, 1856, 1080) << QRectF(64, 40, 500, 400);
    QTest::newRow("under a panel at the top")
        << QRectF(100, 10, 500, 400) << QSizeF() << QRectF(0, 32, 1920, 1048) << QRectF(100, 32, 500, 400);
    // Pushed back by its own size: 1920 - 500 = 1420 and 1050 - 400 = 650.
    QTest::newRow("past the right and bottom edges")
        << QRectF(1600, 900, 500, 400) << QSizeF() << screen << QRectF(1420, 650, 500, 400);
    // The height grows from 400 to 620, more than the 600 available, so the top edge wins and the
    // bottom hangs over. The width of 700 already exceeds its minimum and stays.
    QTest::newRow("minimum taller than the window")
        << QRectF(200, 30, 700, 400) << QSizeF(600, 620) << QRectF(0, 0, 1100, 600) << QRectF(200, 0, 700, 620);
    QTest::newRow("minimum larger than the screen both ways")
        << QRectF(20, 10, 400, 300) << QSizeF(640, 700) << QRectF(0, 24, 600, 576) << QRectF(0, 24, 640, 700);
}

void TestDesktop::clampToArea()
{
    QFETCH(QRectF, window);
    QFETCH(QSizeF, minimum);
    QFETCH(QRectF, available);
    QFETCH(QRectF, placed);
    QCOMPARE(DesktopUtils::clampToArea(window, minimum, available), placed);
}

void TestDesktop::smallScreenKeepsTheWindowOnIt()
{
    auto stage = std::make_unique<platform::StageFake>();
    auto *s = stage.get();
    s->size = QSizeF(1024, 768);
    s->window = QRectF(0, 0, 1040, 807); // frame 16 x 39
    s->screen = QSize(600, 700);
    // The area is 30 lower than the screen: sizing works from the 700, clamping from the 670.
    s->available = QRect(0, 0, 600, 670);
    // One more than the 639 that sizing yields, so the minimum has a visible effect on the height.
    s->minimumWindow = QSize(556, 640);
    platform::Stage::install(std::move(stage));
    DesktopUtils::setHorizontal();
    // the size rule gives 816 x 639 at x -108: kept as wide, grown to the
    // minimum height and moved onto the screen
    QCOMPARE(s->window, QRectF(0, 10.5, 816, 640));
}

void TestDesktop::updaterSecondRunAfterExitZero()
{
    makeProgram();
    LogCapture log("com.update.Updater");
    Updater::checkNow();
    QCOMPARE(m_launcher->starts.size(), 1);
    QVERIFY(m_launcher->starts[0].program.endsWith(QStringLiteral("/QZM Updater.exe")));
    QCOMPARE(m_launcher->starts[0].arguments, QStringList{"/justcheck"});

    // The second start is expected as soon as finish() returns, with no event loop in between.
    m_launcher->lastProcess()->finish(0);
    QCOMPARE(m_launcher->starts.size(), 2);
    QCOMPARE(m_launcher->starts[1].arguments, (QStringList{"/checknow", "-minuseractions"}));
    QCOMPARE(log.lines(), QStringList{"QZM Updater exit code: 0"});

    // the second run's exit is not observed
    m_launcher->lastProcess()->finish(0);
    QCOMPARE(m_launcher->starts.size(), 2);
    QCOMPARE(log.lines().size(), 1);
}

void TestDesktop::updaterStopsOnOtherExitCode()
{
    makeProgram();
    LogCapture log("com.update.Updater");
    Updater::checkNow();
    // A code other than 0 is logged like the others but must not lead to the second run.
    m_launcher->lastProcess()->finish(3);
    QCOMPARE(m_launcher->starts.size(), 1);
    QCOMPARE(log.lines(), QStringList{"QZM Updater exit code: 3"});
}

void TestDesktop::updaterWithoutProgramDoesNothing()
{
    // makeProgram() is left out on purpose: with no file in the application folder there is
    // neither a start nor a log line.
    LogCapture log("com.update.Updater");
    Updater::checkNow();
    QVERIFY(m_launcher->starts.isEmpty());
    QVERIFY(log.lines().isEmpty());
}

void TestDesktop::updaterStartFailures_data()
{
    QTest::addColumn<platform::Process::StartError>("error");
    QTest::addColumn<QString>("line");
    // The text column is a QString; QTestData turns a plain literal into one.
    QTest::newRow("refused") << platform::Process::StartError::Refused << "Can't call QZM Updater.exe process.";
    QTest::newRow("rejected") << platform::Process::StartError::Rejected << "Can't find QZM Updater.exe.";
    QTest::newRow("other") << platform::Process::StartError::Other << "Can't launch QZM Updater.exe.";
}

void TestDesktop::updaterStartFailures()
{
    QFETCH(platform::Process::StartError, error);
    QFETCH(QString, line);
    makeProgram();
    // Has to be set before checkNow(), which makes the start that is to fail.
    m_launcher->failNextStart = error;
    LogCapture log("com.update.Updater");
    Updater::checkNow();
    QCOMPARE(log.lines(), QStringList{line});
}

void TestDesktop::updaterWithoutNativeProcesses()
{
    // The program exists here, so the missing process support alone stops the start.
    makeProgram();
    m_launcher->supported = false;
    LogCapture log("com.update.Updater");
    Updater::checkNow();
    QVERIFY(m_launcher->starts.isEmpty());
    QCOMPARE(log.lines(), QStringList{"Can't call QZM Updater.exe process. Native process not supported."});
}

void TestDesktop::nativeUtilsCallsPlugin()
{
    auto fake = std::make_unique<platform::NativeExtensionsFake>();
    auto *ext = fake.get();
    platform::NativeExtensions::install(std::move(fake));
    {
        NativeUtilsInterface bridge;
        QVERIFY(bridge.isAvailable());
        bridge.sendMail(QString(), QStringLiteral("Subject"), QStringLiteral("Body"), QStringLiteral("file:///a.png"));
        // The short form still has to reach the plugin with four arguments, the last one empty.
        bridge.sendMail(QStringLiteral("a@b.c"), QString());
        bridge.showHome();
    }
    // Counted after the bridge is gone, so a call made by its destructor would show up too.
    QCOMPARE(ext->calls.size(), 3);
    QCOMPARE(ext->calls[0].extensionId, QString::fromUtf8(BuildSettings::pluginNativeUtils));
    QCOMPARE(ext->calls[0].function, QStringLiteral("sendMail"));
    QCOMPARE(ext->calls[0].args, (QVariantList{QString(), "Subject", "Body", "file:///a.png"}));
    QCOMPARE(ext->calls[1].args.size(), 4);
    QCOMPARE(ext->calls[1].args.at(3).toString(), QString());
    QCOMPARE(ext->calls[2].function, QStringLiteral("showHome"));
    QVERIFY(ext->calls[2].args.isEmpty());

    // From here the fake reports the extension as absent; showHome() must then be dropped, leaving
    // the count at 3.
    ext->missing << QString::fromUtf8(BuildSettings::pluginNativeUtils);
    NativeUtilsInterface missing;
    QVERIFY(!missing.isAvailable());
    missing.showHome();
    QCOMPARE(ext->calls.size(), 3);
    platform::NativeExtensions::install(nullptr);
}

void TestDesktop::desktopProcessReportsExitAndMissingProgram()
{
    platform::ProcessLauncherDesktop launcher;
    auto process = launcher.createProcess();
    // The spy is connected before start(), so a signal sent at once is not lost.
    QSignalSpy exited(process.get(), &platform::Process::exited);
    // the arguments reach the program unchanged, with no shell between
    process->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit $#"), QStringLiteral("x"),
                                               QStringLiteral("a b"), QStringLiteral("*")});
    QTRY_COMPARE(exited.count(), 1);
    // With -c, the shell takes "x" as $0 and counts the rest, so $# is 2. Splitting "a b" would
    // already give 3.
    QCOMPARE(exited.at(0).at(0).toInt(), 2);
    QVERIFY(!process->isRunning());

    auto missing = launcher.createProcess();
    QSignalSpy failed(missing.get(), &platform::Process::startFailed);
    // The path lies inside the test's own folder, where nothing of that name is created.
    missing->start(QDir(m_folders->root()).filePath(QStringLiteral("no such program")), {});
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).value<platform::Process::StartError>(), platform::Process::StartError::Rejected);
}

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
