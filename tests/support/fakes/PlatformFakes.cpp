/*
 * Replaces platform services with objects that record what they were asked and answer when the
 * test says so. Requests that wait for an outside result keep their callback, reply or state until
 * a method such as answerLogin, answerHeld or finish delivers it. State is updated before the
 * matching callback or completion signal runs, so handlers see the new values. The PDF and web
 * views also keep a static list of their instances, through which a test reaches views created by
 * the installed factories.
 */
#include "support/fakes/PlatformFakes.h"

#include <QDir>
#include <QLoggingCategory>
#include <QTimer>

Q_LOGGING_CATEGORY(lcPlatformFakes, "tests.PlatformFakes")

namespace platform {

// ---- FacebookClient

void FacebookClientFake::init(const QString &appId, SessionCallback callback)
{
    calls << QStringLiteral("init:") + appId;
    // Held until answerInit; a second init before that replaces the callback, and the first one is
    // never called.
    m_init = std::move(callback);
}

void FacebookClientFake::setSessionManagement(bool on)
{
    calls << QStringLiteral("setSessionManagement:") + (on ? QStringLiteral("on") : QStringLiteral("off"));
    sessionManagement = on;
}

void FacebookClientFake::login(SessionCallback callback, const QStringList &permissions, WebView *webView)
{
    calls << QStringLiteral("login");
    lastPermissions = permissions;
    lastWebView = webView;
    m_login = std::move(callback);
}

void FacebookClientFake::logout(BoolCallback callback, const QString &site)
{
    calls << QStringLiteral("logout");
    lastSite = site;
    m_logout = std::move(callback);
}

void FacebookClientFake::api(const QString &method, const QVariantMap &, PostCallback callback)
{
    calls << QStringLiteral("api:") + method;
    // The one request that answers by itself: success with no data, from the event loop after api
    // has returned. With this as context, no answer comes once the fake is destroyed.
    QTimer::singleShot(0, this, [callback] { callback(true, {}); });
}

// Returns false when no init is waiting. An empty result reaches the callback but leaves the
// current session as it was.
bool FacebookClientFake::answerInit(const std::optional<FacebookSession> &result)
{
    if (!m_init)
        return false;
    if (result)
        session = result;
    // Emptied before the call, so that a callback that calls init again keeps its new callback,
    // and a second answer finds nothing waiting.
    auto cb = std::exchange(m_init, nullptr);
    cb(result);
    return true;
}

bool FacebookClientFake::answerLogin(const std::optional<FacebookSession> &result)
{
    if (!m_login)
        return false;
    // An empty result stands for a login that gave no session; one set earlier, for instance by
    // answerInit, stays.
    if (result)
        session = result;
    auto cb = std::exchange(m_login, nullptr);
    cb(result);
    return true;
}

bool FacebookClientFake::answerLogout(bool result)
{
    if (!m_logout)
        return false;
    // A refused logout keeps the session.
    if (result)
        session.reset();
    auto cb = std::exchange(m_logout, nullptr);
    cb(result);
    return true;
}

// ---- Folders

FoldersFake::FoldersFake(const QString &root)
    : m_storage(root + QStringLiteral("/storage")), m_documents(root + QStringLiteral("/documents")),
      m_app(root + QStringLiteral("/app"))
{
    QDir().mkpath(m_storage);
    QDir().mkpath(m_documents);
    QDir().mkpath(m_app);
}

// ---- MovieLoader

QList<QPointer<MovieLoaderFake>> &MovieLoaderFake::made()
{
    // The entries turn null when their loader is destroyed, so check each before use.
    static QList<QPointer<MovieLoaderFake>> list;
    return list;
}

void MovieLoaderFake::load(const QString &source)
{
    // Only records the request; the loader reports nothing until the test calls finish or fail.
    m_source = source;
    loads << source;
}

void MovieLoaderFake::unloadAndStop()
{
    ++unloads;
    m_loaded = false;
    m_source.clear();
}

void MovieLoaderFake::finish(const MovieHeader &header)
{
    // Set before the signals, so that a handler of complete can read the header. Progress reports
    // the full size first, as bytes loaded and as total.
    m_header = header;
    m_loaded = true;
    emit progress(header.fileSize, header.fileSize);
    emit complete();
}

void MovieLoaderFake::fail(const QString &message) { emit ioError(message); }

// ---- NativeExtensions

QList<QObject *> NativeExtensionsFake::contexts() const
{
    QList<QObject *> out;
    for (const auto &c : m_contexts)
        if (c)
            out << c.data();
    return out;
}

std::unique_ptr<ExtensionContext> NativeExtensionsFake::createContext(const QString &extensionId, const QString &)
{
    // An id listed in missing acts like an extension that is not available.
    if (missing.contains(extensionId))
        return nullptr;
    auto ctx = std::make_unique<Context>(extensionId, this);
    // The caller owns the context; the weak pointer lets contexts() skip those already destroyed.
    m_contexts << QPointer<QObject>(ctx.get());
    return ctx;
}

QVariant NativeExtensionsFake::Context::call(const QString &function, const QVariantList &args)
{
    m_owner->calls.append({extensionId(), function, args});
    // Answers are looked up by function name alone, whatever the extension or arguments; a
    // function without an entry gives an invalid QVariant.
    return m_owner->answers.value(function);
}

// ---- ProcessLauncher

std::unique_ptr<Process> ProcessLauncherFake::createProcess()
{
    auto p = std::make_unique<FakeProcess>(this);
    m_processes << QPointer<Process>(p.get());
    return p;
}

ProcessLauncherFake::FakeProcess *ProcessLauncherFake::lastProcess() const
{
    // Searches from the newest back and passes over destroyed processes. The cast relies on
    // createProcess adding only FakeProcess objects.
    for (auto it = m_processes.crbegin(); it != m_processes.crend(); ++it)
        if (*it)
            return static_cast<FakeProcess *>(it->data());
    return nullptr;
}

void ProcessLauncherFake::FakeProcess::start(const QString &program, const QStringList &arguments)
{
    m_owner->starts.append({program, arguments});
    // Fails one start only. The setting is cleared before the signal, so a handler that starts
    // again at once succeeds, and the failed start stays in the starts list.
    if (m_owner->failNextStart) {
        const StartError e = *m_owner->failNextStart;
        m_owner->failNextStart.reset();
        emit startFailed(e);
        return;
    }
    m_running = true;
}

void ProcessLauncherFake::FakeProcess::finish(int exitCode)
{
    m_running = false;
    emit exited(exitCode);
}

// ---- SecretStore

SecretStoreFake::~SecretStoreFake()
{
    // replies that never answered
    for (const Held &h : std::as_const(m_held))
        delete h.reply.data();
    for (const HeldWrite &h : std::as_const(m_heldWrites))
        delete h.reply.data();
}

SecretReadReply *SecretStoreFake::read(const QString &key)
{
    m_calls << QStringLiteral("read:") + key;
    auto *reply = new SecretReadReply;
    // In the other modes the reply is already finished when the caller gets it.
    if (m_mode == ReadMode::Hold)
        m_held.append({key, reply});
    else
        answer(reply, key);
    return reply;
}

void SecretStoreFake::answer(SecretReadReply *reply, const QString &key)
{
    // Mode and value are looked up when answering, not when read was called: a held read sees
    // values written or removed in between, and fails if the mode has become Fail.
    if (m_mode == ReadMode::Fail)
        reply->finish(SecretReadReply::Status::Failed, QString(), QStringLiteral("refused"));
    else if (m_values.contains(key))
        reply->finish(SecretReadReply::Status::Found, m_values.value(key));
    else
        reply->finish(SecretReadReply::Status::NotFound);
}

void SecretStoreFake::answerHeld()
{
    // The list is swapped out first, so reads made while answering wait for the next call instead
    // of changing the list being walked.
    const QList<Held> held = std::exchange(m_held, {});
    for (const Held &h : held)
        if (h.reply)
            answer(h.reply, h.key);
}

SecretWriteReply *SecretStoreFake::write(const QString &key, const QString &value)
{
    m_calls << QStringLiteral("write:") + key;
    auto *reply = new SecretWriteReply;
    // Writes have their own hold switch, apart from the read mode. A held value is not stored
    // until it is answered, so a read answered before then does not find it.
    if (m_holdWrites)
        m_heldWrites.append({key, value, reply});
    else
        answer(reply, key, value);
    return reply;
}

void SecretStoreFake::answer(SecretWriteReply *reply, const QString &key, const QString &value)
{
    if (m_mode != ReadMode::Fail) {
        m_values.insert(key, value);
        reply->finish(true);
    } else {
        reply->finish(false, QStringLiteral("refused"));
    }
}

void SecretStoreFake::answerHeldWrites()
{
    const QList<HeldWrite> held = std::exchange(m_heldWrites, {});
    for (const HeldWrite &h : held)
        if (h.reply)
            answer(h.reply, h.key, h.value);
}

void SecretStoreFake::remove(const QString &key)
{
    m_calls << QStringLiteral("remove:") + key;
    // Removing is never held and gives no reply; in Fail mode the value stays and only the call
    // list shows the attempt.
    if (m_mode != ReadMode::Fail)
        m_values.remove(key);
}

// ---- Stage

void StageFake::setFullScreen(bool on)
{
    // Done before the early return, so that maximized is cleared even if the stage is already full
    // screen.
    if (on)
        maximized = false;
    if (fullScreen == on)
        return;
    fullScreen = on;
    emit fullScreenChanged(on);
}

void StageFake::setMaximized(bool on)
{
    // Turning this on while full screen sets maximized, then leaves full screen with one signal;
    // setFullScreen(false) does not touch maximized. Turning it off leaves full screen alone.
    maximized = on;
    // a maximized window is no longer full screen
    if (on)
        setFullScreen(false);
}

void StageFake::turnTo(const QString &newTurn, const QSizeF &newSize)
{
    // Copied because turn is overwritten before the last signal. Handlers of orientationChanging
    // still see the old turn and size; those of resized already see the new turn, device and size.
    const QString before = turn;
    emit orientationChanging(before, newTurn);
    turn = newTurn;
    device = newTurn;
    size = newSize;
    emit resized();
    emit orientationChanged(before, newTurn);
}

bool StageFake::pressKey(DeviceKeyEvent::Key key)
{
    // The event lives on the stack, so handlers must act during the emit. True means one of them
    // prevented the default; otherwise the key is added to keysToDefault.
    DeviceKeyEvent event(key);
    emit deviceKeyDown(&event);
    if (!event.isDefaultPrevented())
        keysToDefault << key;
    return event.isDefaultPrevented();
}

// ---- PdfView

namespace {
QList<PdfViewFake *> &pdfViewFakes()
{
    static QList<PdfViewFake *> list;
    return list;
}
} // namespace

// The list holds plain pointers, so a view must leave it before it is gone.
PdfViewFake::~PdfViewFake() { pdfViewFakes().removeAll(this); }

void PdfViewFake::attach()
{
    // A view enters the list at its first attach and stays there when detached: all() still
    // returns it, while attachedCount() passes it over.
    if (!pdfViewFakes().contains(this))
        pdfViewFakes().append(this);
    ++attaches;
    m_attached = true;
}

void PdfViewFake::detach()
{
    ++detaches;
    m_attached = false;
}

bool PdfViewFake::load(const QUrl &file)
{
    // A refused file is not recorded and the location keeps its former value.
    if (!isAllowed(file)) {
        qCWarning(lcPlatformFakes) << "file refused" << file.scheme();
        return false;
    }
    loaded.append(file);
    m_location = file;
    return true;
}

int PdfViewFake::attachedCount()
{
    int n = 0;
    for (const PdfViewFake *f : pdfViewFakes())
        n += f->isAttached() ? 1 : 0;
    return n;
}

QList<PdfViewFake *> PdfViewFake::all() { return pdfViewFakes(); }

void PdfViewFake::installFactory()
{
    PdfView::setFactory([] { return std::make_unique<PdfViewFake>(); });
}

// ---- WebView

namespace {
QList<WebViewFake *> &webViewFakes()
{
    static QList<WebViewFake *> list;
    return list;
}
} // namespace

WebViewFake::~WebViewFake() { webViewFakes().removeAll(this); }

void WebViewFake::attach()
{
    // Kept once however often it is attached; a view never attached does not appear in all().
    if (!webViewFakes().contains(this))
        webViewFakes().append(this);
    ++attaches;
    m_attached = true;
}

void WebViewFake::detach()
{
    ++detaches;
    m_attached = false;
}

bool WebViewFake::load(const QUrl &url)
{
    if (!isAllowed(url)) {
        qCWarning(lcPlatformFakes) << "address refused" << url.scheme();
        return false;
    }
    // Emits no signal; a test calls navigate to report a finished load.
    loaded.append(url);
    m_location = url;
    return true;
}

void WebViewFake::navigate(const QUrl &url)
{
    // Acts like a page that moves by itself: the address skips the isAllowed check and is not
    // added to loaded.
    m_location = url;
    emit locationChanged(url);
    emit loadComplete(true);
}

int WebViewFake::attachedCount()
{
    int n = 0;
    for (const WebViewFake *f : webViewFakes())
        n += f->isAttached() ? 1 : 0;
    return n;
}

QList<WebViewFake *> WebViewFake::all() { return webViewFakes(); }

void WebViewFake::installFactory()
{
    // Views created through WebView's factory from now on are fakes; the test finds them through
    // all() once they are attached.
    WebView::setFactory([] { return std::make_unique<WebViewFake>(); });
}

} // namespace platform
