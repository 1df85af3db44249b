/*
 * Lets the user sign in to or out of Facebook from a popup. On opening it asks the client for a
 * session, then shows either the sign-out group or, after an init without result, the sign-in
 * button. Signing in puts a web view over the stage, with a close image outside the popup that
 * follows the stage's size and turns. Signing out also deletes local data and, on Android, asks
 * first and ends the application. Closing is only requested, by a bubbling event. Client callbacks
 * hold a QPointer, as they may outlive the popup.
 */
#include "components/FacebookSessionPopUp.h"

#include "com/Constants.h"
#include "com/Public.h"
#include "com/core/BubblingEvent.h"
#include "components/BitmapImage.h"
#include "components/BusyIndicator.h"
#include "components/DownloadCatalogPopUpSkin.h"
#include "platform/Folders.h"
#include "platform/Stage.h"
#include "platform/WebView.h"
#include "qzm_build_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcFacebookPopUp, "components.FacebookSessionPopUp")

namespace {
// An empty text means that no override is set, and androidDataRoot() then uses the device's own
// folder.
QString &androidRootOverride()
{
    static QString root;
    return root;
}

std::function<void()> &quitHook()
{
    static std::function<void()> hook;
    return hook;
}

QString stageOrientation()
{
    platform::Stage *stage = platform::Stage::instance();
    return stage ? stage->orientation() : QString();
}

// Without a stage this is the default QSizeF, whose sides are -1 and not 0.
QSizeF stageSize()
{
    platform::Stage *stage = platform::Stage::instance();
    return stage ? stage->stageSize() : QSizeF();
}

QPushButton *button(const QString &name, const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(name);
    return b;
}

QLabel *label(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    // Plain text, so a name taken from the session is shown as it stands and never read as markup.
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setStyleSheet(QStringLiteral("color: white;"));
    return l;
}
} // namespace

void FacebookSessionPopUp::setAndroidDataRootForTests(const QString &root) { androidRootOverride() = root; }
// The function is called in place of QCoreApplication::quit(); an empty one brings the real quit
// back.
void FacebookSessionPopUp::setQuitForTests(std::function<void()> quit) { quitHook() = std::move(quit); }

// The content column holds the title, the status group, the question group and the Close button.
// The status group stacks three alternatives, of which showOnly() shows one. The close image is a
// child of the popup itself, not of the skin, because it is moved outside the box later.
FacebookSessionPopUp::FacebookSessionPopUp(QWidget *parent)
    : PopUpContainer(parent), m_skin(new DownloadCatalogPopUpSkin(this))
{
    setObjectName(QStringLiteral("FacebookSessionPopUp"));
    QWidget *content = m_skin->contentGroup();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);
    m_title = label(QStringLiteral("title"), content);
    m_title->setText(QStringLiteral("Facebook"));
    m_title->setWordWrap(false);
    m_title->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    column->addWidget(m_title);

    m_statusGroup = new QWidget(content);
    m_statusGroup->setObjectName(QStringLiteral("statusGroup"));
    auto *status = new QVBoxLayout(m_statusGroup);
    status->setContentsMargins(0, 0, 0, 0);

    m_groupBusyIndicator = new QWidget(m_statusGroup);
    m_groupBusyIndicator->setObjectName(QStringLiteral("groupBusyIndicator"));
    auto *busy = new QHBoxLayout(m_groupBusyIndicator);
    m_busyIndicator = new BusyIndicator(m_groupBusyIndicator);
    m_busyIndicator->setObjectName(QStringLiteral("busyIndicator"));
    busy->addWidget(m_busyIndicator, 0, Qt::AlignCenter);
    status->addWidget(m_groupBusyIndicator);

    m_loginGroup = new QWidget(m_statusGroup);
    m_loginGroup->setObjectName(QStringLiteral("loginGroup"));
    auto *loginRow = new QHBoxLayout(m_loginGroup);
    m_loginButton = button(QStringLiteral("loginButton"), tr("Sign in to Facebook"), m_loginGroup);
    loginRow->addWidget(m_loginButton);
    status->addWidget(m_loginGroup);

    m_logOutGroup = new QWidget(m_statusGroup);
    m_logOutGroup->setObjectName(QStringLiteral("logOutGroup"));
    auto *logoutColumn = new QVBoxLayout(m_logOutGroup);
    m_sessionLabel = label(QStringLiteral("sessionLabel"), m_logOutGroup);
    m_logoutButton = button(QStringLiteral("logoutButton"), tr("Sign out of Facebook"), m_logOutGroup);
    logoutColumn->addWidget(m_sessionLabel);
    logoutColumn->addWidget(m_logoutButton);
    status->addWidget(m_logOutGroup);
    column->addWidget(m_statusGroup, 1);

    m_askGroup = new QWidget(content);
    m_askGroup->setObjectName(QStringLiteral("askGroup"));
    auto *ask = new QVBoxLayout(m_askGroup);
    m_ask1 = label(QStringLiteral("ask1"), m_askGroup);
    m_ask1->setText(tr("Sign out of Facebook?"));
    m_ask2 = label(QStringLiteral("ask2"), m_askGroup);
    m_ask2->setText(tr("The application closes afterwards."));
    auto *askRow = new QHBoxLayout;
    m_okButton = button(QStringLiteral("okButton"), tr("OK"), m_askGroup);
    m_cancelAskButton = button(QStringLiteral("cancelAskButton"), tr("Cancel"), m_askGroup);
    askRow->addWidget(m_okButton);
    askRow->addWidget(m_cancelAskButton);
    ask->addWidget(m_ask1);
    ask->addWidget(m_ask2);
    ask->addLayout(askRow);
    column->addWidget(m_askGroup, 1);

    m_cancelButton = button(QStringLiteral("cancelButton"), tr("Close"), content);
    column->addWidget(m_cancelButton, 0, Qt::AlignHCenter);

    m_botonCerrar = new BitmapImage(this);
    m_botonCerrar->setObjectName(QStringLiteral("botonCerrar"));
    m_botonCerrar->setSmooth(true);
    m_botonCerrar->setSource(QStringLiteral(":/components/images/close.svg"));
    // Clicks on the image arrive through eventFilter(), which calls cerrar().
    m_botonCerrar->installEventFilter(this);

    // at opening
    showOnly(m_groupBusyIndicator);
    m_askGroup->hide();
    m_botonCerrar->hide();

    // The label is the context object, so the connection ends with the label it writes to.
    connect(this, &FacebookSessionPopUp::mensajeChanged, m_sessionLabel,
            [this] { m_sessionLabel->setText(mensaje()); });
    connect(m_loginButton, &QPushButton::clicked, this, &FacebookSessionPopUp::login);
    connect(m_logoutButton, &QPushButton::clicked, this, &FacebookSessionPopUp::logout);
    connect(m_okButton, &QPushButton::clicked, this, &FacebookSessionPopUp::confirmLogout);
    connect(m_cancelButton, &QPushButton::clicked, this, &FacebookSessionPopUp::requestClose);
    connect(m_cancelAskButton, &QPushButton::clicked, this, &FacebookSessionPopUp::requestClose);
    // Tied to opening and not to construction: each opening asks for the session again and
    // connects to the stage anew. The closed handler below undoes those connections, so they do
    // not pile up over several openings.
    connect(this, &PopUpContainer::opened, this, &FacebookSessionPopUp::creationComplete);
    connect(this, &PopUpContainer::closed, this, [this] {
        disconnect(m_orientation);
        disconnect(m_turn);
        detachWebView();
    });
    resize(450, 300);
    // The state comes last because applyState() uses the buttons, the labels and the close image,
    // which must all exist by then.
    setCurrentState(QStringLiteral("SMALL"));
}

// A popup may be destroyed without having been closed, so the same clean-up as on closing is done
// here. Disconnecting a second time, or a connection never made, does nothing.
FacebookSessionPopUp::~FacebookSessionPopUp()
{
    disconnect(m_orientation);
    disconnect(m_turn);
    detachWebView();
}

// A widget that is none of the three hides them all. The status group around them is not touched,
// so it must be visible itself for the choice to be seen.
void FacebookSessionPopUp::showOnly(QWidget *shown)
{
    for (QWidget *w : {m_groupBusyIndicator, m_loginGroup, m_logOutGroup})
        w->setVisible(w == shown);
}

void FacebookSessionPopUp::setSessionLine()
{
    // Without a session the line keeps its former text.
    if (m_session)
        setMensaje(QStringLiteral("Actual Session: ") + m_session->firstName + QStringLiteral(" ")
                   + m_session->lastName);
}

// A session the client already has settles the matter at once, and init() is called only when
// there is none. Until its answer comes, the busy indicator from the constructor stays in view.
void FacebookSessionPopUp::creationComplete()
{
    platform::FacebookClient &client = platform::FacebookClient::instance();
    m_session = client.getSession();
    if (platform::Stage *stage = platform::Stage::instance()) {
        // Recorded before the signals are connected, so the first resize is compared with a real
        // orientation.
        m_lastOrientation = stage->orientation();
        m_orientation = connect(stage, &platform::Stage::resized, this, &FacebookSessionPopUp::onStageResized);
        m_turn = connect(stage, &platform::Stage::orientationChanged, this, [this] {
            if (!m_webView)
                return;
            placeWebView();
            // Noting the new orientation keeps a resized signal that follows the same turn from
            // reloading the page a second time.
            m_lastOrientation = stageOrientation();
            m_webView->reload();
        });
    }
    if (m_session) {
        setSessionLine();
        showOnly(m_logOutGroup);
        return;
    }
    // The answer may come after the popup is gone; the QPointer is null then and the result is
    // dropped.
    QPointer<FacebookSessionPopUp> self(this);
    client.init(Public::FACEBOOK_ID, [self](const std::optional<platform::FacebookSession> &result) {
        if (self)
            self->onInit(result);
    });
}

void FacebookSessionPopUp::onInit(const std::optional<platform::FacebookSession> &result)
{
    if (result) {
        // The client's own session is preferred and the delivered result is the substitute, so
        // setSessionLine() has a session to write in either case.
        m_session = platform::FacebookClient::instance().getSession();
        if (!m_session)
            m_session = result;
        setSessionLine();
        showOnly(m_logOutGroup);
    } else {
        showOnly(m_loginGroup);
    }
}

// May run again after an earlier attempt, so the old view is detached before a new one takes its
// place. detachWebView() also hides the close image, which is why the image is shown after it and
// not before.
void FacebookSessionPopUp::login()
{
    showOnly(m_groupBusyIndicator);
    platform::FacebookClient &client = platform::FacebookClient::instance();
    client.setSessionManagement(false);
    detachWebView();
    m_webView = platform::WebView::create();
    m_webView->attach();
    placeWebView();
    m_botonCerrar->show();
    m_botonCerrar->raise();
    QPointer<FacebookSessionPopUp> self(this);
    // The view is lent to the client as a plain pointer, while the popup keeps it in m_webView.
    client.login(
        [self](const std::optional<platform::FacebookSession> &result) {
            // a failed sign-in leaves the popup waiting until it is closed
            if (self && self->isOpen() && result)
                self->requestClose();
        },
        PERMISSIONS, m_webView.get());
}

// Puts the view at a margin of 100 left and right and 450 high, centred vertically. On a stage of
// 1024 by 768 that is x 100, y 159, width 824. The close image is placed even when there is no
// view.
void FacebookSessionPopUp::placeWebView()
{
    const QSizeF stage = stageSize();
    if (m_webView)
        m_webView->setViewport(QRectF(100, stage.height() / 2 - 225, stage.width() - 200, 450));
    const int closeSide = m_botonCerrar->height();
    // In popup coordinates, for a popup centred on the stage. With a popup of 450 by 300, that
    // stage and an image of 50, the result is (637, -125), which is (924, 109) on the stage: the
    // image stands on the view's top edge, starting at its right end.
    setCloseX(width() / 2.0 + stage.width() / 2 - 100);
    setCloseY(height() / 2.0 - 225 - closeSide);
    // the close image lies outside the popup: the popup layer shows it
    if (auto *layer = qobject_cast<PopUpLayer *>(parentWidget())) {
        // A child is clipped to its parent, so at such a position the popup could not show the
        // image itself. The position is therefore converted to the layer's coordinates.
        m_botonCerrar->move(mapTo(layer, QPoint(qRound(closeX()), qRound(closeY()))));
        layer->showOutside(this, m_botonCerrar);
    } else {
        // Without a popup layer the position stays in the popup's own coordinates.
        m_botonCerrar->move(qRound(closeX()), qRound(closeY()));
    }
}

// Each resize moves the view, but only a change of orientation reloads it, so the page keeps its
// contents through plain size changes.
void FacebookSessionPopUp::onStageResized()
{
    if (!m_webView)
        return;
    const QString now = stageOrientation();
    placeWebView();
    if (now != m_lastOrientation) {
        m_lastOrientation = now;
        m_webView->reload();
    }
}

// Takes the view off the stage without destroying it. m_webView stays set afterwards, so whether a
// view is showing must be asked with isAttached().
void FacebookSessionPopUp::detachWebView()
{
    if (m_webView)
        m_webView->detach();
    if (m_botonCerrar)
        m_botonCerrar->hide();
}

// The way out while the web view is up. The stage connections are cut first, so a resize before
// the popup closes cannot place the view and its close image again; the next opening connects them
// anew.
void FacebookSessionPopUp::cerrar()
{
    disconnect(m_orientation);
    disconnect(m_turn);
    m_botonCerrar->hide();
    if (m_webView)
        m_webView->detach();
    requestClose();
}

// Closes nothing by itself: a listener on the popup or further up has to act on the event.
void FacebookSessionPopUp::requestClose()
{
    BubblingEvent request(Constants::CLOSE_FACEBOOK_REQUEST, {}, true);
    EventListeners::dispatch(this, request);
}

void FacebookSessionPopUp::logout()
{
    showOnly(m_groupBusyIndicator);
    // On Android a successful sign-out ends the application, so the question comes first and
    // confirmLogout() does the work. Elsewhere the sign-out starts at once.
    if (Public::DEVICE_OS.get() == Public::OS_ANDROID.get()) {
        // The whole status group goes, including the busy indicator just chosen, and the question
        // takes its room.
        m_statusGroup->hide();
        m_askGroup->show();
        m_okButton->setFocus();
        return;
    }
    QPointer<FacebookSessionPopUp> self(this);
    // afterLogout() gets the QPointer instead of being called through it, so the local data is
    // deleted even if the popup no longer exists.
    platform::FacebookClient::instance().logout([self](bool ok) { afterLogout(self, ok); },
                                                QString::fromUtf8(BuildSettings::facebookSite));
}

void FacebookSessionPopUp::confirmLogout()
{
    m_ask1->setText(QStringLiteral("Shutting. Please Wait..."));
    m_ask2->setText(QString());
    // Keeps a second press from starting another sign-out while the first one runs.
    m_okButton->setEnabled(false);
    QPointer<FacebookSessionPopUp> self(this);
    platform::FacebookClient::instance().logout([self](bool ok) { afterLogout(self, ok); },
                                                QString::fromUtf8(BuildSettings::facebookSite));
}

// Works with or without a popup: only the steps on its widgets and its view test for it. The local
// object folder is removed on every platform, the web data folders only on Android, and there the
// application then quits.
void FacebookSessionPopUp::afterLogout(QPointer<FacebookSessionPopUp> popup, bool ok)
{
    if (!ok)
        return; // the popup keeps waiting until it is closed
    if (popup)
        popup->showOnly(popup->m_loginGroup);
    const QString storage = platform::Folders::instance().applicationStorage();
    removeFolderInside(storage, platform::FacebookClientDesktop::localObjectFolder());
    if (Public::DEVICE_OS.get() != Public::OS_ANDROID.get())
        return;
    // The view is destroyed before the deletion below, so it is not alive while its cache and
    // database folders disappear.
    if (popup)
        popup->m_webView.reset();
    const QString root = androidDataRoot(Public::appId);
    // The results are not used: one folder that is missing or cannot be deleted stops neither the
    // others nor the quit.
    for (const QString &folder : androidDataFolders(Public::appId))
        removeFolderInside(root, folder);
    if (quitHook())
        quitHook()();
    else
        QCoreApplication::quit();
}

// The id becomes part of a path whose folders are deleted. A blank one, or one with a slash or
// "..", would lead to another folder, so it gives an empty root, which the callers take as nothing
// to delete. The id "abc" gives "/data/data/air.abc".
QString FacebookSessionPopUp::androidDataRoot(const QString &appId)
{
    if (appId.trimmed().isEmpty() || appId.contains(QLatin1Char('/')) || appId.contains(QLatin1String("..")))
        return {};
    const QString base = androidRootOverride().isEmpty() ? QStringLiteral("/data/data") : androidRootOverride();
    return QDir(base).filePath(QStringLiteral("air.") + appId);
}

// An empty root gives an empty list. Without that test the relative names would count from the
// current folder.
QStringList FacebookSessionPopUp::androidDataFolders(const QString &appId)
{
    const QString root = androidDataRoot(appId);
    if (root.isEmpty())
        return {};
    const QDir dir(root);
    return {dir.filePath(QStringLiteral("cache/air.") + appId),
            dir.filePath(QStringLiteral("cache/webviewCacheChromium")),
            dir.filePath(QStringLiteral("cache/webviewCacheChromiumStaging")),
            dir.filePath(QStringLiteral("databases"))};
}

// Returns true only when the folder was really removed. A folder that does not exist is no error
// and logs nothing; one that is refused or cannot be removed leaves a warning.
bool FacebookSessionPopUp::removeFolderInside(const QString &root, const QString &folder)
{
    if (root.trimmed().isEmpty() || folder.trimmed().isEmpty())
        return false;
    const QFileInfo rootInfo(root);
    const QFileInfo info(folder);
    if (!info.exists())
        return false; // nothing to delete
    // resolved paths, so that a link cannot lead the deletion elsewhere
    const QString base = rootInfo.canonicalFilePath();
    const QString target = info.canonicalFilePath();
    // The slash added to the base matters twice: with the base "/a/b" it keeps out the neighbour
    // "/a/bc", and it also refuses "/a/b" itself, so the root is never deleted. An unresolved path
    // is empty and is refused as well.
    if (base.isEmpty() || target.isEmpty() || info.isSymLink() || !info.isDir()
        || !target.startsWith(base + QLatin1Char('/'))) {
        qCWarning(lcFacebookPopUp) << "folder not deleted, it is not inside" << root;
        return false;
    }
    if (!QDir(target).removeRecursively()) {
        qCWarning(lcFacebookPopUp) << "folder could not be deleted";
        return false;
    }
    return true;
}

// The small state has the larger controls: buttons are 53 high against 44, with text of 18 pixels
// against 16.
void FacebookSessionPopUp::applyState()
{
    const bool small = currentState() == QLatin1String("SMALL");
    QFont buttons;
    buttons.setPixelSize(small ? 18 : 16);
    for (QPushButton *b : {m_loginButton, m_logoutButton, m_cancelButton, m_okButton, m_cancelAskButton}) {
        b->setFixedHeight(small ? 53 : 44);
        b->setMinimumWidth(140);
        b->setFont(buttons);
    }
    QFont line;
    line.setPixelSize(small ? 18 : 16);
    m_sessionLabel->setFont(line);
    QFont title = line;
    title.setPixelSize(small ? 20 : 18);
    title.setBold(true);
    m_title->setFont(title);
    QFont ask;
    ask.setPixelSize(small ? 22 : 18);
    m_ask1->setFont(ask);
    m_ask2->setFont(ask);
    // placeWebView() reads this height to set the image above the view.
    m_botonCerrar->resize(small ? 50 : 40, small ? 50 : 40);
}

void FacebookSessionPopUp::resizeEvent(QResizeEvent *event)
{
    m_skin->setGeometry(rect());
    // the title fills the band that the box's picture draws at its top
    const QSizeF picture(434, 247);
    // The offsets 6 and 40 are measured on a picture 247 high and scaled with the popup: at a
    // height of 300 the band starts at 7 and is 49 high.
    const int bandTop = qRound(6 * height() / picture.height());
    const int bandHeight = qRound(40 * height() / picture.height());
    if (auto *column = m_skin->contentGroup()->layout()) {
        const QMargins m = column->contentsMargins();
        // Only the top margin follows the picture; the other three keep their values.
        column->setContentsMargins(m.left(), bandTop, m.right(), m.bottom());
    }
    m_title->setFixedHeight(bandHeight);
    PopUpContainer::resizeEvent(event);
}

void FacebookSessionPopUp::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // With the view up, Escape acts like the close image and takes the view down too. The
        // isAttached() test is needed because a detached view is still held in m_webView.
        if (m_webView && m_webView->isAttached())
            cerrar();
        else
            requestClose();
        return;
    }
    PopUpContainer::keyPressEvent(event);
}

bool FacebookSessionPopUp::eventFilter(QObject *watched, QEvent *event)
{
    // the type first: a close image being destroyed still passes its last
    // events through here, and is no longer one to compare with
    if (event->type() == QEvent::MouseButtonRelease && watched == m_botonCerrar) {
        cerrar();
        // The release is used up here and does not reach the image.
        return true;
    }
    return PopUpContainer::eventFilter(watched, event);
}
