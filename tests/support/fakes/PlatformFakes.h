#pragma once

// Recording fakes of the platform layers, for tests and benchmarks. Each
// stands in for the desktop implementation of its layer; the test installs
// it (or the reset point of the global state does) and reads what the
// player asked of it.

#include "platform/Clipboard.h"
#include "platform/DeviceFacts.h"
#include "platform/FacebookClient.h"
#include "platform/Folders.h"
#include "platform/MovieLoader.h"
#include "platform/NativeExtensions.h"
#include "platform/PdfView.h"
#include "platform/ProcessLauncher.h"
#include "platform/ScreenShot.h"
#include "platform/SecretStore.h"
#include "platform/ShareSheet.h"
#include "platform/Stage.h"
#include "platform/UrlOpener.h"
#include "platform/WebView.h"

namespace platform {

// Keeps the text; records each call ("clear", "setText:<text>").
class ClipboardFake : public Clipboard {
public:
    void clear() override
    {
        calls << QStringLiteral("clear");
        content.clear();
    }
    void setText(const QString &text) override
    {
        calls << QStringLiteral("setText:") + text;
        content = text;
    }
    QString text() const override { return content; }

    QString content;
    QStringList calls;
};

// Plain values set by the test.
class DeviceFactsFake : public DeviceFacts {
public:
    QString kindValue = QStringLiteral("OS_DESKTOP");
    QString manufacturerValue = QStringLiteral("Linux desktop (WINDOWS class)");
    QString capabilitiesValue;
    int deviceDpiValue = 96;
    int applicationDpiValue = 96;
    QSize resolution{1280, 1024};
    QString version = QStringLiteral("1.0.0");
    QString id = QStringLiteral("com.qorvane.player");

    QString kind() const override { return kindValue; }
    QString manufacturer() const override { return manufacturerValue; }
    QString capabilities() const override { return capabilitiesValue; }
    int deviceDpi() const override { return deviceDpiValue; }
    int applicationDpi() const override { return applicationDpiValue; }
    QSize screenResolution() const override { return resolution; }
    QString appVersion() const override { return version; }
    QString appId() const override { return id; }
};

// Scripted answers; records every call.
class FacebookClientFake : public FacebookClient {
    Q_OBJECT
public:
    using FacebookClient::FacebookClient;

    std::optional<FacebookSession> getSession() const override { return session; }
    void init(const QString &appId, SessionCallback callback) override;
    void setSessionManagement(bool on) override;
    void login(SessionCallback callback, const QStringList &permissions, WebView *webView) override;
    void logout(BoolCallback callback, const QString &site) override;
    void api(const QString &method, const QVariantMap &params, PostCallback callback) override;

    // Answers the pending call of that kind; false when none is pending.
    bool answerInit(const std::optional<FacebookSession> &result);
    bool answerLogin(const std::optional<FacebookSession> &result);
    bool answerLogout(bool result);

    std::optional<FacebookSession> session;
    QStringList calls;
    QStringList lastPermissions;
    QPointer<WebView> lastWebView;
    QString lastSite;
    bool sessionManagement = true;

private:
    SessionCallback m_init;
    SessionCallback m_login;
    BoolCallback m_logout;
};

class FoldersFake : public Folders {
public:
    // Lays storage/, documents/ and app/ under root unless set one by one.
    explicit FoldersFake(const QString &root);
    QString applicationStorage() const override { return m_storage; }
    QString documents() const override { return m_documents; }
    QString applicationFolder() const override { return m_app; }
    void setApplicationStorage(const QString &p) { m_storage = p; }
    void setDocuments(const QString &p) { m_documents = p; }
    void setApplicationFolder(const QString &p) { m_app = p; }

private:
    QString m_storage, m_documents, m_app;
};

// Records what is asked of it; the test answers with finish() or fail().
class MovieLoaderFake : public MovieLoader {
    Q_OBJECT
public:
    explicit MovieLoaderFake(QObject *parent = nullptr) : MovieLoader(parent) { made().append(this); }
    void load(const QString &source) override;
    void unloadAndStop() override;
    QString source() const override { return m_source; }
    bool isLoaded() const override { return m_loaded; }
    MovieHeader header() const override { return m_header; }

    void finish(const MovieHeader &header);
    void fail(const QString &message);

    QStringList loads;
    int unloads = 0;

    // every fake made since the last clear, for the test to answer
    static QList<QPointer<MovieLoaderFake>> &made();

private:
    QString m_source;
    MovieHeader m_header;
    bool m_loaded = false;
};

// Records every call of every context it made; the test may script answers
// and emit status events through the contexts it gets back from contexts().
class NativeExtensionsFake : public NativeExtensions {
public:
    struct Call {
        QString extensionId;
        QString function;
        QVariantList args;
    };
    class Context;

    // ids for which createContext answers nullptr
    QStringList missing;
    // answers by function name
    QVariantMap answers;
    QList<Call> calls;
    QList<QObject *> contexts() const;

    std::unique_ptr<ExtensionContext> createContext(const QString &extensionId,
                                                    const QString &contextType = {}) override;

private:
    QList<QPointer<QObject>> m_contexts;
};

class NativeExtensionsFake::Context : public ExtensionContext {
    Q_OBJECT
public:
    Context(const QString &id, NativeExtensionsFake *owner) : ExtensionContext(id), m_owner(owner) {}
    QVariant call(const QString &function, const QVariantList &args = {}) override;
    void emitStatus(const QString &code, const QString &level = {}) { emit status(code, level); }

private:
    NativeExtensionsFake *m_owner;
};

// Records what its owner does.
class PdfViewFake : public PdfView {
    Q_OBJECT
public:
    using PdfView::PdfView;
    ~PdfViewFake() override;

    void attach() override;
    void detach() override;
    bool isAttached() const override { return m_attached; }
    void setViewport(const QRectF &viewport) override { m_viewport = viewport; }
    QRectF viewport() const override { return m_viewport; }
    bool load(const QUrl &file) override;
    QUrl location() const override { return m_location; }
    int pageCount() const override { return m_location.isEmpty() ? 0 : 1; }

    QList<QUrl> loaded;
    int attaches = 0;
    int detaches = 0;

    // Fakes alive and attached, for tests that check nothing stays on the stage.
    static int attachedCount();
    static QList<PdfViewFake *> all();
    // Makes PdfView::create() give fakes.
    static void installFactory();

private:
    bool m_attached = false;
    QRectF m_viewport;
    QUrl m_location;
};

// Records starts; the test ends a run with finish(exitCode) or makes starts fail.
class ProcessLauncherFake : public ProcessLauncher {
public:
    struct Start {
        QString program;
        QStringList arguments;
    };
    class FakeProcess;

    bool supported = true;
    // when set, the next start fails with this error
    std::optional<Process::StartError> failNextStart;
    QList<Start> starts;

    bool isSupported() const override { return supported; }
    std::unique_ptr<Process> createProcess() override;
    // the most recently created process that is still alive
    FakeProcess *lastProcess() const;

private:
    QList<QPointer<Process>> m_processes;
};

class ProcessLauncherFake::FakeProcess : public Process {
    Q_OBJECT
public:
    explicit FakeProcess(ProcessLauncherFake *owner) : m_owner(owner) {}
    void start(const QString &program, const QStringList &arguments) override;
    bool isRunning() const override { return m_running; }
    void finish(int exitCode);

private:
    ProcessLauncherFake *m_owner;
    bool m_running = false;
};

// Records every call; writes the file like the desktop unless told to fail.
class ScreenShotFake : public ScreenShot {
public:
    struct Call {
        QSize size;
        QString path;
    };
    bool fail = false;
    QList<Call> calls;
    [[nodiscard]] bool writePng(const QImage &image, const QString &nativePath) override
    {
        calls << Call{image.size(), nativePath};
        return !fail && ScreenShotDesktop().writePng(image, nativePath);
    }
};

// Memory store for tests; records every call as "read:key", "write:key",
// "remove:key" (values are never recorded). Reads answer on the next turn of
// the event loop by default; a test can hold them back and answer them later
// (answerHeld), never answer them, or make them fail. Writes can be held back
// the same way and answered later (answerHeldWrites).
class SecretStoreFake : public SecretStore {
public:
    enum class ReadMode { Answer, Hold, Fail };

    ~SecretStoreFake() override;
    SecretReadReply *read(const QString &key) override;
    // answers on the next turn of the event loop: stored unless the store fails;
    // held while writes are held
    SecretWriteReply *write(const QString &key, const QString &value) override;
    void remove(const QString &key) override;

    // Fail also makes writes and removals do nothing (a write answers that
    // nothing was stored), like a store that cannot be reached.
    void setReadMode(ReadMode mode) { m_mode = mode; }
    void setAvailable(bool available) { m_mode = available ? ReadMode::Answer : ReadMode::Fail; }
    // Answers every held read from the values as they are now.
    void answerHeld();
    int heldReads() const { return int(m_held.size()); }
    void setHoldWrites(bool hold) { m_holdWrites = hold; }
    // Answers every held write as the store stands now: stored unless it fails.
    void answerHeldWrites();
    int heldWrites() const { return int(m_heldWrites.size()); }

    bool contains(const QString &key) const { return m_values.contains(key); }
    QString value(const QString &key) const { return m_values.value(key); }
    void setValue(const QString &key, const QString &value) { m_values.insert(key, value); }
    QStringList calls() const { return m_calls; }
    void clearCalls() { m_calls.clear(); }

private:
    struct Held {
        QString key;
        QPointer<SecretReadReply> reply;
    };
    struct HeldWrite {
        QString key;
        QString value;
        QPointer<SecretWriteReply> reply;
    };
    void answer(SecretReadReply *reply, const QString &key);
    void answer(SecretWriteReply *reply, const QString &key, const QString &value);

    ReadMode m_mode = ReadMode::Answer;
    bool m_holdWrites = false;
    QList<HeldWrite> m_heldWrites;
    QHash<QString, QString> m_values;
    QStringList m_calls;
    QList<Held> m_held;
};

// Records every share.
class ShareSheetFake : public ShareSheet {
public:
    struct Call {
        QString function; // "shareImage" or "shareText"
        QStringList args;
    };
    bool isAvailable() const override { return true; }
    void shareImage(const QString &nativePath, const QString &title) override
    {
        calls << Call{QStringLiteral("shareImage"), {nativePath, title}};
    }
    void shareText(const QString &message, const QString &link, const QString &title) override
    {
        calls << Call{QStringLiteral("shareText"), {message, link, title}};
    }
    QList<Call> calls;
};

// Records what the player does with the stage; sizes, turns and key presses
// are set or made by the test.
class StageFake : public Stage {
    Q_OBJECT
public:
    QSizeF size{1024, 768};
    QString lock;
    bool canTurn = false;
    QString turn = TURN_DEFAULT;
    QString device = TURN_DEFAULT;
    QStringList turnsAsked;
    bool fullScreen = false;
    bool maximized = false;
    QString qualityValue = QUALITY_MEDIUM;
    QList<double> reclaims;
    QRectF window{0, 0, 1040, 807};
    QSize screen{1920, 1080};
    quint32 background = 0xFFFFFFFF;
    bool visible = false;
    QRect available; // invalid: the whole screen
    QSize minimumWindow;
    // the keys whose default action ran (none of the listeners prevented it)
    QList<DeviceKeyEvent::Key> keysToDefault;

    using Stage::Stage;
    QSizeF stageSize() const override { return size; }
    void setOrientationLock(const QString &o) override { lock = o; }
    QString orientationLock() const override { return lock; }
    bool supportsOrientationChange() const override { return canTurn; }
    QString stageTurn() const override { return turn; }
    QString deviceTurn() const override { return device; }
    void setStageTurn(const QString &t) override { turnsAsked << t; }
    bool isFullScreen() const override { return fullScreen; }
    // like a window system: full screen and a new geometry leave the maximized state
    void setFullScreen(bool on) override;
    bool isMaximized() const override { return maximized; }
    void setMaximized(bool on) override;
    QString quality() const override { return qualityValue; }
    void setQuality(const QString &q) override { qualityValue = q; }
    void reclaimMemory(double imminence) override { reclaims << imminence; }
    QRectF windowGeometry() const override { return window; }
    void setWindowGeometry(const QRectF &g) override
    {
        window = g;
        maximized = false;
    }
    void setWindowBackground(quint32 rgb) override { background = rgb; }
    void setWindowVisible(bool v) override { visible = v; }
    QSize screenResolution() const override { return screen; }
    QRect availableScreenArea() const override { return available.isValid() ? available : QRect(QPoint(0, 0), screen); }
    QSize minimumWindowSize() const override { return minimumWindow; }

    // The device turns: the stage reports changing, takes the new turn and
    // size, and reports changed.
    void turnTo(const QString &newTurn, const QSizeF &newSize);
    // A press of a device key; true when a listener prevented its default.
    bool pressKey(DeviceKeyEvent::Key key);
};

// Records every address; answers `handled`.
class UrlOpenerFake : public UrlOpener {
public:
    bool handled = true;
    QList<QUrl> opened;

    [[nodiscard]] bool openUrl(const QUrl &url) override
    {
        opened << url;
        return handled;
    }
};

// Records what its owner does; a test moves it to an address with navigate().
class WebViewFake : public WebView {
    Q_OBJECT
public:
    using WebView::WebView;
    ~WebViewFake() override;

    void attach() override;
    void detach() override;
    bool isAttached() const override { return m_attached; }
    void setViewport(const QRectF &viewport) override { m_viewport = viewport; }
    QRectF viewport() const override { return m_viewport; }
    bool load(const QUrl &url) override;
    void reload() override { ++reloads; }
    QUrl location() const override { return m_location; }

    // As the page would: arrives at the address.
    void navigate(const QUrl &url);

    QList<QUrl> loaded;
    int reloads = 0;
    int attaches = 0;
    int detaches = 0;

    // Fakes alive and attached, for tests that check nothing stays on the stage.
    static int attachedCount();
    static QList<WebViewFake *> all();
    // Makes WebView::create() give fakes.
    static void installFactory();

private:
    bool m_attached = false;
    QRectF m_viewport;
    QUrl m_location;
};

} // namespace platform
