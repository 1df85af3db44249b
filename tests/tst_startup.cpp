/*
 * Checks how the player starts, from the parsing of device facts up to a running program. Most
 * tests work inside the test process: they install fakes for the device and the stage, build a
 * theme, a QZM or a navigator, and read the result from the static fields of Public. The last two
 * start the real program through QProcess on a temporary home and watch its lock file, local
 * socket and log output. The static fields and installed fakes outlive a single test, so init puts
 * new folders and device facts in place each time, and tests set the values they depend on before
 * they build a QZM.
 */
#include "QZM.h"
#include "com/Constants.h"
#include "com/Public.h"
#include "com/initializer/StartModeAutoLogin.h"
#include "platform/DeviceFacts.h"
#include "platform/ProcessLauncher.h"
#include "platform/Stage.h"
#include "qzm_build_settings.h"
#include "support/TestSupport.h"
#include "themes/DumoSelkoClientes/QzmTheme.h"
#include "themes/DumoSelkoClientes/skins/CustomSkinnableContainerSkin.h"
#include "views/StartViews.h"
#include "views/ViewNavigator.h"

#include "com/util/SingleInstance.h"
#include "support/PlayerState.h"
#include "support/fakes/PlatformFakes.h"

#include <QDirIterator>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
// A message handler is a plain function without a context of its own, so the lines it collects
// have to live at file level.
QStringList s_lines;
void collect(QtMsgType type, const QMessageLogContext &ctx, const QString &msg)
{
    // The line is formatted as it arrives, with the message pattern in force at that moment, so a
    // message logged before the pattern is set would show up in another shape.
    s_lines << qFormatLogMessage(type, ctx, msg);
}

// A start mode of another access type.
class StartModeFixed : public IStartMode {
public:
    // Stands in for the auto-login mode. Its applyMode writes the access type and nothing else, so
    // the auto-login fields of Public are left alone.
    explicit StartModeFixed(QString name) : m_name(std::move(name)) {}
    QString getName() const override { return m_name; }
    void applyMode() override { Public::tipoAcceso = m_name; }

private:
    QString m_name;
};

// The player program on a profile of its own, offscreen.
class Player {
public:
    // Starts the program without waiting for it; callers use waitForStarted. Two players given the
    // same home share one profile, and so compete for the same lock.
    explicit Player(const QString &home)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        // XDG variables inherited from the desktop would win over HOME and lead to the user's real
        // profile. XDG_DATA_HOME, for one, becomes home/xdg_data_home.
        for (const char *xdg : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            env.insert(QString::fromLatin1(xdg), home + QLatin1Char('/') + QString::fromLatin1(xdg).toLower());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(env);
        // Log lines may go to standard error; merged, they can be read with the rest through the
        // one readAll in output().
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(QZM_BIN_DIR "/qzm"), {});
    }
    ~Player()
    {
        // A failed check leaves the test early, so a player may still be running here. Waiting
        // after the kill makes sure it is gone before the temporary home, declared earlier in the
        // tests, is removed.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    QProcess &process() { return m_process; }
    bool running() const { return m_process.state() == QProcess::Running; }
    const QByteArray &output()
    {
        // readAll empties the process buffer, so the text is added to what came before. A polled
        // check can then find a line that arrived in pieces or was read on an earlier try.
        m_output += m_process.readAll();
        return m_output;
    }

private:
    QProcess m_process;
    QByteArray m_output;
};

// The lock file of the profile under home, once a player has made it.
QString lockFileUnder(const QString &home)
{
    // Hidden lets the search enter directories whose names start with a dot. Without a match the
    // result is empty, which callers that poll take as not made yet.
    QDirIterator it(home, {QStringLiteral("player.lock")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    return it.hasNext() ? it.next() : QString();
}

// Whether a player listens for later starts of the profile whose lock is given.
bool listening(const QString &lockFile)
{
    // No lock file yet means no directory to derive the server name from.
    if (lockFile.isEmpty())
        return false;
    QLocalSocket socket;
    // The name comes from the directory that holds the lock, so only a player of that same profile
    // answers. The file alone proves nothing, since a killed player leaves it behind.
    socket.connectToServer(SingleInstance::serverName(QFileInfo(lockFile).absolutePath()));
    return socket.waitForConnected(1000);
}

class CountingView : public NavigatorView {
public:
    // Counts constructions in the caller's variable, which tells a view that was kept from one
    // that was made again.
    CountingView(DestructionPolicy policy, int *made) : m_policy(policy) { ++*made; }
    DestructionPolicy destructionPolicy() const override { return m_policy; }

private:
    DestructionPolicy m_policy;
};
} // namespace

// Qt Test runs init and cleanup around each test, and around each row of a table; a slot ending in
// _data fills the table for the slot it is named after.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void parseDeviceDpi_data();
    void parseDeviceDpi();
    void firstView_data();
    void firstView();
    void defaultThemeAppliesAutoLogin();
    void themeWithOtherStartMode_data();
    void themeWithOtherStartMode();
    void startModeSettersChain();
    void titleLogoAttributesBySizeClass();
    void backgroundGradient();
    void disabledSkinIsHalfOpaque();

    void startUpLogsAndSetsState();
    void startUpOnStageOnDesktop();
    void startUpOnStageOnAndroid();
    void navigatorDestructionPolicy();

    void secondStartRaisesTheFirst();
    void staleLockIsTakenOver();

private:
    std::unique_ptr<PlayerState> m_folders;
    // Not owned: the fake belongs to DeviceFacts once installed. Tests change its values through
    // this pointer before they build a QZM.
    platform::DeviceFactsFake *m_facts = nullptr;
};

void TestStartup::init()
{
    m_folders = std::make_unique<PlayerState>();
    auto facts = std::make_unique<platform::DeviceFactsFake>();
    // The pointer has to be taken before the move, which leaves facts empty.
    m_facts = facts.get();
    platform::DeviceFacts::install(std::move(facts));
}

void TestStartup::cleanup() { m_folders.reset(); }

void TestStartup::parseDeviceDpi_data()
{
    QTest::addColumn<QString>("capabilities");
    QTest::addColumn<int>("dpi");
    QTest::newRow("ends with number") << "A=t&SA=t&DP=326" << 326;
    // Cut, not rounded: 326.9 gives 326 and not 327.
    QTest::newRow("fraction truncated") << "A=t&DP=326.9" << 326;
    // %26 is an ampersand and %3D an equals sign, so the field is found only after decoding.
    QTest::newRow("percent encoded") << "A=t%26DP%3D132" << 132;
    // The piece after the field's name runs on to the end of the text; "326&COL=color" is no
    // number as a whole, hence 0.
    QTest::newRow("fields follow") << "A=t&DP=326&COL=color" << 0;
    // Here the next DP field ends the piece, which leaves "160"; the first value counts.
    QTest::newRow("second field ends piece") << "A=t&DP=160&DP=320" << 160;
    QTest::newRow("no field") << "A=t&SA=t" << 0;
    QTest::newRow("empty piece") << "A=t&DP=" << 0;
    QTest::newRow("not a number") << "A=t&DP=abc" << 0;
    QTest::newRow("empty text") << "" << 0;
}

void TestStartup::parseDeviceDpi()
{
    QFETCH(QString, capabilities);
    QFETCH(int, dpi);
    QCOMPARE(QZM::parseDeviceDpi(capabilities), dpi);
}

void TestStartup::firstView_data()
{
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("view");
    QTest::newRow("login") << Constants::STARTMODE_LOGIN << "qorvaneSyncMobConfiguracion";
    QTest::newRow("catalog") << Constants::STARTMODE_CATALOG << "SingleCatalogConfigView";
    QTest::newRow("auto-login") << Constants::STARTMODE_AUTOLOGIN << "QzmAutologinConfigView";
    // An unknown access type and an empty one both fall back to the login view.
    QTest::newRow("other") << "STARTMODE_KIOSK"
                           << "qorvaneSyncMobConfiguracion";
    QTest::newRow("none") << QString() << "qorvaneSyncMobConfiguracion";
}

void TestStartup::firstView()
{
    QFETCH(QString, access);
    QFETCH(QString, view);
    QCOMPARE(firstViewFor(access), view);
}

void TestStartup::defaultThemeAppliesAutoLogin()
{
    // Building the theme is enough to apply its start mode; no QZM is involved.
    QzmTheme theme;
    QCOMPARE(Public::tipoAcceso, Constants::STARTMODE_AUTOLOGIN);
    QCOMPARE(Public::autologinUser, QString::fromUtf8(BuildSettings::autologinUser));
    QCOMPARE(Public::autologinPassword, QString::fromUtf8(BuildSettings::autologinPassword));
    QCOMPARE(Public::selectedStaticServer, QString::fromUtf8(BuildSettings::autologinServer));
    QVERIFY(Public::usePreloadInitialServer);
    QCOMPARE(theme.getName(), QStringLiteral("DumoSelkoClientes"));
    QCOMPARE(theme.startMode()->getName(), QStringLiteral("STARTMODE_AUTOLOGIN"));
}

// The same table holds for the bare function and for a whole start-up, so both must agree on the
// view for each access type.
void TestStartup::themeWithOtherStartMode_data() { firstView_data(); }

void TestStartup::themeWithOtherStartMode()
{
    QFETCH(QString, access);
    QFETCH(QString, view);
    QZM app(std::make_unique<QzmTheme>(std::make_unique<StartModeFixed>(access)));
    QCOMPARE(Public::tipoAcceso, access);
    QCOMPARE(app.navigator()->activeViewName(), view);
    QVERIFY(app.navigator()->activeView()->isActive());
    // The fixed mode does not turn this flag on, and the value an earlier auto-login test left
    // must not survive into this start.
    QVERIFY(!Public::usePreloadInitialServer);
}

void TestStartup::startModeSettersChain()
{
    StartModeAutoLogin mode(QStringLiteral("u"), QStringLiteral("p"), QStringLiteral("s"));
    // The setters must return the object itself. With a copy, the second and third calls would
    // change a temporary and mode would keep "p" and "s".
    mode.setLoginUser(QStringLiteral("u2")).setLoginPassword(QStringLiteral("p2")).setServerName(QStringLiteral("s2"));
    QCOMPARE(mode.getLoginUser(), QStringLiteral("u2"));
    QCOMPARE(mode.getLoginPassword(), QStringLiteral("p2"));
    QCOMPARE(mode.getServerName(), QStringLiteral("s2"));
    mode.applyMode();
    QCOMPARE(Public::autologinUser, QStringLiteral("u2"));
    QCOMPARE(Public::selectedStaticServer, QStringLiteral("s2"));
}

void TestStartup::titleLogoAttributesBySizeClass()
{
    // A key with the prefix of the size class replaces the plain one, and a plain key without such
    // a rival stays. SMALL gives 70 by 40, MEDIUM 140 by 50.
    const QVariantMap attributes{{"width", 140}, {"SMALL_width", 70}, {"MEDIUM_height", 50}, {"height", 40}};
    const QVariantMap small = ITheme::titleLogoAttributesFor(attributes, QStringLiteral("SMALL"));
    QCOMPARE(small.value("width").toInt(), 70);
    QCOMPARE(small.value("height").toInt(), 40);
    const QVariantMap medium = ITheme::titleLogoAttributesFor(attributes, QStringLiteral("MEDIUM"));
    QCOMPARE(medium.value("width").toInt(), 140);
    QCOMPARE(medium.value("height").toInt(), 50);
    QVERIFY(!medium.contains("SMALL_width"));
}

void TestStartup::backgroundGradient()
{
    const auto three = ITheme::backgroundGradient({0x111111, 0x222222, 0x333333});
    QCOMPARE(three.size(), 3);
    QCOMPARE(three[1].ratio, 0.34); // ceil(100 / 3) / 100
    // Twice the rounded step of 0.34, so the last colour starts at 0.68 and not at 1.
    QCOMPARE(three[2].ratio, 0.68);
    QCOMPARE(three[2].alpha, 1.0);
    const auto none = ITheme::backgroundGradient({});
    // An empty list still yields one entry, black, so there is a colour to paint with.
    QCOMPARE(none.size(), 1);
    QCOMPARE(none[0].color, 0u);
    QCOMPARE(QzmTheme().getApplicationBackgroundColors(), QList<quint32>{0xFFFFFF});
}

void TestStartup::disabledSkinIsHalfOpaque()
{
    themes::DumoSelkoClientes::CustomSkinnableContainerSkin skin;
    QCOMPARE(skin.currentState(), QStringLiteral("normal"));
    skin.setEnabled(false);
    QCOMPARE(skin.currentState(), QStringLiteral("disabled"));
    QCOMPARE(skin.skinOpacity(), 0.5);
    skin.setEnabled(true);
    QCOMPARE(skin.skinOpacity(), 1.0);
}

void TestStartup::startUpLogsAndSetsState()
{
    m_facts->capabilitiesValue = QStringLiteral("A=t&DP=326");
    m_facts->manufacturerValue = QStringLiteral("Android Linux");
    m_facts->resolution = QSize(960, 640);
    m_facts->version = QStringLiteral("4.2.1");
    m_facts->id = QStringLiteral("com.example.app");
    // These differ from the values expected after start-up, so the checks on cacheSize and
    // groupClicEnabled cannot pass on leftovers.
    Public::cacheSize = 9;
    Public::groupClicEnabled = false;
    Public::usarServidorSeleccionado = true;

    s_lines.clear();
    // The handler covers the constructor alone. The previous one returns before the first check,
    // because a failing check leaves the function and would otherwise keep collect installed.
    QtMessageHandler previous = qInstallMessageHandler(collect);
    QZM app;
    qInstallMessageHandler(previous);

    // the DPI comes from the capabilities text when there is one
    QCOMPARE(Public::DEVICE_DPI, 326);
    QCOMPARE(Public::DEVICE_OS.get(), Public::OS_ANDROID.get());
    QCOMPARE(Public::currentSize.get(), Public::SMALL.get());
    QCOMPARE(Public::cacheSize, 3.0);
    QVERIFY(Public::groupClicEnabled);
    QVERIFY(!Public::everLogued);
    QCOMPARE(Public::appVersion.get(), QStringLiteral("4.2.1"));
    QCOMPARE(Public::appId, QStringLiteral("com.example.app"));
    QVERIFY(Public::usePreloadInitialServer);
    QVERIFY(Public::getTheme());
    // the build's start mode when it asks for the login form, else the theme's auto-login
    const QLatin1String mode(BuildSettings::startMode);
    QCOMPARE(app.navigator()->activeViewName(),
             mode == Constants::STARTMODE_LOGIN     ? QStringLiteral("qorvaneSyncMobConfiguracion")
             : mode == Constants::STARTMODE_CATALOG ? QStringLiteral("SingleCatalogConfigView")
                                                    : QStringLiteral("QzmAutologinConfigView"));

    // Time with milliseconds, then the category as the first capture, then the level. Each
    // collected line has to match, and one that does not is printed.
    const QRegularExpression line(QStringLiteral(
        "^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} (\\S+) \\[(debug|info|warning|critical)\\] "));
    QStringList categories;
    for (const QString &l : std::as_const(s_lines)) {
        const auto m = line.match(l);
        QVERIFY2(m.hasMatch(), qPrintable(l));
        categories << m.captured(1);
    }
    QVERIFY(categories.contains(QStringLiteral("QZM")));
    QVERIFY(categories.contains(QStringLiteral("com.Public")));
    QVERIFY(categories.contains(QStringLiteral("views.ViewNavigator")));

    // A category object takes on the current filter rules when it is created, so these fresh ones
    // show what start-up has set: debug output for the player's own areas and not for others.
    QVERIFY(!QLoggingCategory("other.area").isDebugEnabled());
    QVERIFY(QLoggingCategory("components.Page").isDebugEnabled());
    QVERIFY(QLoggingCategory("util.StringUtils").isDebugEnabled());
}

void TestStartup::startUpOnStageOnDesktop()
{
    auto stage = std::make_unique<platform::StageFake>();
    // Kept for the checks, since install takes over the ownership.
    auto *s = stage.get();
    s->screen = QSize(1920, 1080);
    s->size = QSizeF(1024, 768);
    s->window = QRectF(0, 0, 1024, 768);
    platform::Stage::install(std::move(stage));

    // Without a DPI the ratio must come out as 1, not as 0.
    m_facts->deviceDpiValue = 0; // a screen that reports no DPI
    QZM app;
    QCOMPARE(Public::DEVICE_OS.get(), Public::OS_DESKTOP.get());
    QCOMPARE(Public::DPI_RATIO, 1.0);
    QCOMPARE(Public::currentSize.get(), Public::MEDIUM.get());
    QVERIFY(!s->visible);
    app.show();
    QVERIFY(s->visible);
    QCOMPARE(s->background, 0u);
    // Centred across: (1920 - 1024) / 2 = 448. Down, the centre would be (1080 - 768) / 2 = 156,
    // and the window sits 20 above it.
    QCOMPARE(s->window, QRectF(448, 136, 1024, 768));
}

void TestStartup::startUpOnStageOnAndroid()
{
    auto stage = std::make_unique<platform::StageFake>();
    auto *s = stage.get();
    s->qualityValue = platform::Stage::QUALITY_LOW;
    // Copied before start-up, to show afterwards that the window was left as it was.
    const QRectF window = s->window;
    platform::Stage::install(std::move(stage));
    m_facts->manufacturerValue = QStringLiteral("Android Linux");

    QZM app;
    app.show();
    QCOMPARE(s->quality(), platform::Stage::QUALITY_MEDIUM);
    QCOMPARE(s->window, window); // no desktop window sizing
    QCOMPARE(s->background, 0xFFFFFFFFu);
}

void TestStartup::navigatorDestructionPolicy()
{
    // The factories hold references to these counters and can run again later, so the counters are
    // declared before the navigator and outlive it.
    int autoMade = 0, keptMade = 0;
    ViewNavigator nav;
    nav.pushView("first", [&] { return new CountingView(NavigatorView::DestructionPolicy::Auto, &autoMade); });
    QPointer<NavigatorView> first = nav.activeView();
    nav.pushView("home", [&] { return new CountingView(NavigatorView::DestructionPolicy::Never, &keptMade); });
    QPointer<NavigatorView> home = nav.activeView();
    // The QPointer turns null when the view is deleted. The check polls, so a deletion deferred to
    // the event loop passes as well.
    QTRY_VERIFY(first.isNull()); // covered: destroyed
    nav.pushView("viewer", [&] { return new CountingView(NavigatorView::DestructionPolicy::Auto, &autoMade); });
    // A view with the Never policy stays alive while covered, but it is not active.
    QVERIFY(home && !home->isActive());
    QCOMPARE(nav.viewNames(), (QStringList{"first", "home", "viewer"}));

    nav.popView();
    QCOMPARE(nav.activeView(), home.data()); // kept alive, shown again
    QVERIFY(home->isActive());
    QCOMPARE(keptMade, 1);

    nav.popToFirstView();
    QCOMPARE(nav.activeViewName(), QStringLiteral("first"));
    // One for the first view, one for the viewer and one for the first view again, whose factory
    // ran a second time because the covered view had been destroyed.
    QCOMPARE(autoMade, 3); // the first view is made anew
    QCOMPARE(nav.length(), 1);
    nav.popView(); // never below the first view
    QCOMPARE(nav.length(), 1);
    // This name has no factory to build a view from, so the result is null.
    QCOMPARE(nav.pushView(QStringLiteral("no such view")), nullptr);
}

// A second start of the player on the same profile asks the first to raise
// its window and ends at once with status 0; the first keeps running.
void TestStartup::secondStartRaisesTheFirst()
{
    // Declared before the players, so the directory is removed after they have ended.
    QTemporaryDir home;
    Player first(home.path());
    QVERIFY(first.process().waitForStarted(10000));
    QString lock;
    // Each try searches for the lock again and stores its path, so lock is set once the wait
    // succeeds. The second player must not start earlier, or the two could race for the profile.
    QTRY_VERIFY_WITH_TIMEOUT(listening(lock = lockFileUnder(home.path())), 60000);

    Player second(home.path());
    QVERIFY(second.process().waitForFinished(30000));
    QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process().exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(first.output().contains("window raised for a later start"), 10000);
    QVERIFY(!second.output().contains("window raised"));
    QVERIFY(first.running());
    // The second start must not have put a lock elsewhere in the profile.
    QCOMPARE(lockFileUnder(home.path()), lock);
}

// The lock of a player that was killed is taken over by the next start,
// which then holds the profile itself.
void TestStartup::staleLockIsTakenOver()
{
    QTemporaryDir home;
    QString lock;
    {
        Player crashed(home.path());
        QVERIFY(crashed.process().waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(listening(lock = lockFileUnder(home.path())), 60000);
        // A kill gives the player no chance to tidy up, which is what leaves the lock file behind.
        crashed.process().kill();
        QVERIFY(crashed.process().waitForFinished(10000));
    }
    // The starting point for the takeover: the file is there, but nobody answers behind it.
    QVERIFY(QFileInfo::exists(lock));
    QVERIFY(!listening(lock));

    Player next(home.path());
    QVERIFY(next.process().waitForStarted(10000));
    // The old path is used on purpose: the new player has to listen for the very same profile
    // directory.
    QTRY_VERIFY_WITH_TIMEOUT(listening(lock), 60000);
    QVERIFY(next.running());
    // A third start proves that the takeover is complete: it ends with status 0, and the new
    // holder reports the raise.
    Player another(home.path());
    QVERIFY(another.process().waitForFinished(30000));
    QCOMPARE(another.process().exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(next.output().contains("window raised for a later start"), 10000);
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
