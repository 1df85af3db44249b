/*
 * Shows the sign-in form and decides what happens before and after a sign-in run, which itself
 * belongs to SignInRunView. The first activation fills the choices and asks LoginHelper for the
 * stored settings; its answer ends in modeloConfigurado or habilitarConfiguracion. The login
 * button, Enter or a stored password lead to configurarDatos, which checks the fields, opens the
 * popup and starts the run. With remember-me on, the sign-in and the store's answer about the
 * password arrive independently: m_passPending, m_passNotKept and m_passKeptWait bring them
 * together, and m_run sorts out answers that belong to an earlier run.
 */
#include "views/qorvaneSyncMobConfiguracion.h"

#include "com/Constants.h"
#include "com/Public.h"
#include "com/config/Configuracion.h"
#include "com/config/LoginHelper.h"
#include "com/core/BubblingEvent.h"
#include "com/initializer/ITheme.h"
#include "com/util/RowText.h"
#include "components/BitmapImage.h"
#include "components/DownloadCatalogPopUp.h"
#include "components/MessagePopUp.h"
#include "components/ViewBackGroundStyle.h"
#include "platform/Stage.h"
#include "util/UpdatesTimerHelper.h"
#include "views/StartViews.h"
#include "views/qorvanePlayerCatalogsHomeView.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcLoginView, "views.qorvaneSyncMobConfiguracion")

namespace {
// Shared by every login view and read anew at each call of offlineWait, so a changed value counts
// from the next reading on.
int s_offlineWait = 3000;

// Pixel sizes, unlike point sizes, do not change with the screen's density, so the text keeps its
// proportion to the fixed pixel widths and heights of applyState.
QFont pixelFont(int px)
{
    QFont f;
    f.setPixelSize(px);
    return f;
}
} // namespace

void qorvaneSyncMobConfiguracion::setOfflineWaitForTests(int ms) { s_offlineWait = ms; }

qorvaneSyncMobConfiguracion::qorvaneSyncMobConfiguracion(QWidget *parent) : SignInRunView(parent)
{
    m_passKeptWait.setSingleShot(true);
    connect(&m_passKeptWait, &QTimer::timeout, this, [this] {
        // no answer from the store in time: the password is not known to be kept
        m_passPending = false;
        // m_passPending has to be false before passKeptAnswered runs, or signedInNotice would
        // start the wait again. A missing answer is then treated like a refusal and brings up the
        // notice.
        m_passNotKept = true;
        passKeptAnswered();
    });
    buildForm();
    applyState();
    // Taken after applyState has fixed the sizes and before the filter is installed, so the first
    // layout request is compared with a real value.
    m_formMinimum = minimumSizeHint();
    m_skin->contentGroup()->installEventFilter(this);
}

void qorvaneSyncMobConfiguracion::buildForm()
{
    m_skin = new ViewBackGroundStyle(this);
    auto *outer = new QVBoxLayout(m_skin->contentGroup());
    outer->setContentsMargins(20, 20, 20, 20);

    m_form = new QWidget(m_skin->contentGroup());
    m_form->setObjectName(QStringLiteral("formColumn"));
    auto *column = new QVBoxLayout(m_form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_logoLoginContainer = new QWidget(m_form);
    m_logoLoginContainer->setObjectName(QStringLiteral("logoLoginContainer"));
    auto *logoColumn = new QVBoxLayout(m_logoLoginContainer);
    logoColumn->setContentsMargins(0, 0, 0, 12);
    logoColumn->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_logoLoginContainer);

    // Captions are collected in m_captions so that applyState can set their font. The server's
    // caption is added by hand, because it belongs to m_serverRow and not to the form's own
    // column.
    auto caption = [this, column](const QString &text) {
        auto *l = new QLabel(text, m_form);
        l->setTextFormat(Qt::PlainText);
        setTextColour(l, 0x333333);
        m_captions << l;
        column->addWidget(l);
        return l;
    };

    caption(Public::getTranslation(QStringLiteral("User")));
    m_terminal = new QLineEdit(m_form);
    m_terminal->setObjectName(QStringLiteral("terminal"));
    column->addWidget(m_terminal);

    caption(Public::getTranslation(QStringLiteral("Password")));
    m_pass = new QLineEdit(m_form);
    m_pass->setObjectName(QStringLiteral("pass"));
    m_pass->setEchoMode(QLineEdit::Password);
    column->addWidget(m_pass);
    m_passNotice = new QLabel(QStringLiteral("The stored password could not be read."), m_form);
    m_passNotice->setObjectName(QStringLiteral("passNotice"));
    m_passNotice->setTextFormat(Qt::PlainText);
    setTextColour(m_passNotice, 0xc00000);
    // A hidden line takes no room in the layout. When onStoredPass shows it, the form grows, and
    // eventFilter passes the new minimum on.
    m_passNotice->hide();
    column->addWidget(m_passNotice);

    // Caption and choice share a widget of their own, so creationComplete can hide both at once.
    m_serverRow = new QWidget(m_form);
    auto *serverColumn = new QVBoxLayout(m_serverRow);
    serverColumn->setContentsMargins(0, 0, 0, 0);
    serverColumn->setSpacing(8);
    auto *serverCaption = new QLabel(QStringLiteral("Server"), m_serverRow);
    setTextColour(serverCaption, 0x333333);
    m_captions << serverCaption;
    serverColumn->addWidget(serverCaption);
    m_serverButton = new QComboBox(m_serverRow);
    m_serverButton->setObjectName(QStringLiteral("serverButton"));
    m_serverButton->setPlaceholderText(QStringLiteral("Select a server"));
    serverColumn->addWidget(m_serverButton);
    column->addWidget(m_serverRow);

    caption(Public::getTranslation(QStringLiteral("Remember me")));
    m_rememberMeButton = new QComboBox(m_form);
    m_rememberMeButton->setObjectName(QStringLiteral("rememberMeButton"));
    column->addWidget(m_rememberMeButton);

    column->addSpacing(12);
    m_asignar = new QPushButton(QStringLiteral("Login"), m_form);
    m_asignar->setObjectName(QStringLiteral("asignar"));
    column->addWidget(m_asignar);

    m_error = new QLabel(m_form);
    m_error->setObjectName(QStringLiteral("error"));
    setTextColour(m_error, 0xc00000);
    m_error->setAlignment(Qt::AlignCenter);
    column->addWidget(m_error);

    // The stretches 1 and 2 share the spare height: of 300 spare pixels 100 go above the form and
    // 200 below it.
    outer->addStretch(1);
    outer->addWidget(m_form, 0, Qt::AlignHCenter);
    outer->addStretch(2);

    connect(m_asignar, &QPushButton::clicked, this, &qorvaneSyncMobConfiguracion::configurarDatos);
    // a password typed while the stored one is still being read wins
    connect(m_pass, &QLineEdit::textEdited, this, [this] { m_waitingForPass = false; });
    // activated is sent when the user picks an entry, not by setCurrentIndex. Code that sets the
    // index itself must therefore also set m_selectedServer or m_rememberMeValue, or display and
    // value part ways.
    connect(m_serverButton, &QComboBox::activated, this, &qorvaneSyncMobConfiguracion::pickServer);
    connect(m_rememberMeButton, &QComboBox::activated, this, &qorvaneSyncMobConfiguracion::pickRememberMe);
}

// The small state gets the larger figures: 476 wide with text of 30 pixels in the fields, against
// 400 and 24. The two choices get a fixed height here but no fixed width; that comes from the
// column.
void qorvaneSyncMobConfiguracion::applyState()
{
    const bool small = m_state == Public::SMALL.get();
    const int width = small ? 476 : 400;
    for (QWidget *w : {m_form, static_cast<QWidget *>(m_terminal), static_cast<QWidget *>(m_pass),
                       static_cast<QWidget *>(m_asignar)})
        w->setFixedWidth(width);
    m_terminal->setFont(pixelFont(small ? 30 : 24));
    m_pass->setFont(pixelFont(small ? 30 : 24));
    for (QWidget *w : m_captions)
        w->setFont(pixelFont(small ? 20 : 18));
    for (QWidget *w : {static_cast<QWidget *>(m_serverButton), static_cast<QWidget *>(m_rememberMeButton),
                       static_cast<QWidget *>(m_asignar)})
        w->setFont(pixelFont(small ? 20 : 18));
    m_serverButton->setFixedHeight(small ? 65 : 50);
    m_rememberMeButton->setFixedHeight(small ? 65 : 50);
    m_asignar->setFixedHeight(small ? 60 : 50);
}

QWidget *qorvaneSyncMobConfiguracion::createNavigationContent(QWidget *parent) const { return newTitleLogo(parent); }

void qorvaneSyncMobConfiguracion::activate()
{
    if (!m_created) {
        m_created = true;
        creationComplete();
    }
    // Repeated at each activation, because the home view switches the bar on again when it becomes
    // active.
    const ITheme *theme = Public::getTheme();
    if (theme && theme->hideActionBar() && navigator())
        navigator()->setActionBarVisible(false, true);
    followStageOrientation();
}

void qorvaneSyncMobConfiguracion::centerPopUps(const QSizeF &size)
{
    // The base class takes care of its own popups; the message about the fields is known to this
    // class and is added here.
    SignInRunView::centerPopUps(size);
    if (m_fieldsPopUp)
        Public::centerPopup(m_fieldsPopUp, size.width(), size.height());
}

bool qorvaneSyncMobConfiguracion::eventFilter(QObject *watched, QEvent *event)
{
    // a line shown or hidden in the form changes the room it needs: the
    // window follows, so that the form is never cut
    if (watched == m_skin->contentGroup() && event->type() == QEvent::LayoutRequest) {
        // Layout requests arrive often and updateGeometry causes further layout work, so the
        // window is told just when the minimum has really changed. Showing the password notice,
        // for example, adds the height of its line and the spacing of 8.
        const QSize minimum = minimumSizeHint();
        if (minimum != m_formMinimum) {
            m_formMinimum = minimum;
            updateGeometry();
        }
    }
    return SignInRunView::eventFilter(watched, event);
}

void qorvaneSyncMobConfiguracion::resizeEvent(QResizeEvent *event)
{
    SignInRunView::resizeEvent(event);
    if (m_fieldsPopUp)
        m_fieldsPopUp->centerOnOwner();
}

void qorvaneSyncMobConfiguracion::creationComplete()
{
    // the theme's login logo
    if (const ITheme *theme = Public::getTheme()) {
        auto *logo = new BitmapImage(m_logoLoginContainer);
        logo->setObjectName(QStringLiteral("logoLogin"));
        logo->setSmooth(true);
        logo->setScaleX(Public::scaleI);
        logo->setScaleY(Public::scaleI);
        logo->setSource(theme->getLogoLogin());
        m_logoLoginContainer->layout()->addWidget(logo);
    }
    // no update checks while signed out
    UpdatesTimerHelper::disposeChecker();
    // the choices
    m_rememberMeValue = false;
    // With a fixed server there is nothing to choose: the row is hidden, and configurarDatos looks
    // the server up by its label at each run.
    m_comboServersVisible = !Public::usarServidorSeleccionado;
    m_serverRow->setVisible(m_comboServersVisible);
    // The order counts: modeloConfigurado selects index 1 for "YES", and the first row must match
    // the value false set above.
    m_rememberMeOptions = {{Public::getTranslation(QStringLiteral("NO")), false},
                           {Public::getTranslation(QStringLiteral("YES")), true}};
    m_rememberMeButton->clear();
    for (const RememberMeOption &o : std::as_const(m_rememberMeOptions))
        m_rememberMeButton->addItem(o.label, o.value);
    m_rememberMeButton->setCurrentIndex(0); // "NO", the value of rememberMeValue
    m_loginHelper = new LoginHelper(this);
    // An empty answer ends the setup here: the error line shows and the stored settings are not
    // loaded.
    if (activateStartView().isEmpty()) {
        m_error->setText(MEMORY_ERROR);
        return;
    }
    cargarModelo();
    // The stored password may still be on its way, so this goes by what the fields hold now;
    // onStoredPass moves the focus again when the answer is there.
    focusFirstEmptyField();
}

// With both fields filled the focus goes to the login button, so that a single key press signs in.
void qorvaneSyncMobConfiguracion::focusFirstEmptyField()
{
    if (m_terminal->text().isEmpty())
        m_terminal->setFocus(Qt::OtherFocusReason);
    else if (m_pass->text().isEmpty())
        m_pass->setFocus(Qt::OtherFocusReason);
    else
        m_asignar->setFocus(Qt::OtherFocusReason);
}

void qorvaneSyncMobConfiguracion::keyPressEvent(QKeyEvent *event)
{
    // Enter in a field or on a focused control of the form presses the login
    // button; the fields and buttons leave the key to their parent
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        event->accept();
        if (m_asignar->isVisible() && m_asignar->isEnabled())
            m_asignar->click();
        return;
    }
    NavigatorView::keyPressEvent(event);
}

// The fixed widths of applyState enter here together with the margins of 20 on both sides: the
// small state needs at least 476 + 40 = 516, the other at least 400 + 40 = 440.
QSize qorvaneSyncMobConfiguracion::minimumSizeHint() const
{
    // the whole form stays visible: the window cannot be made smaller
    if (QLayout *layout = m_skin->contentGroup()->layout())
        return layout->minimumSize();
    return NavigatorView::minimumSizeHint();
}

void qorvaneSyncMobConfiguracion::cargarModelo()
{
    const QString folder = RowText::productFolder();
    // Connected before cargar is called, so an answer given during that call is not missed.
    connect(m_loginHelper, &LoginHelper::answered, this, [this](const QString &type) {
        // One answer is enough. This cuts every connection from the helper to this view, so one
        // that should last has to be made after the answer.
        disconnect(m_loginHelper, nullptr, this, nullptr);
        if (type == LoginHelper::MODELO_CONFIGURADO)
            modeloConfigurado();
        else
            habilitarConfiguracion();
    });
    m_loginHelper->cargar(folder, Public::preloadInitialUser);
}

void qorvaneSyncMobConfiguracion::fillServers()
{
    m_servers = m_loginHelper->getServers();
    m_serverButton->clear();
    for (const ServerRecord &s : std::as_const(m_servers))
        m_serverButton->addItem(s.label);
    // With no entry chosen the placeholder shows. m_selectedServer is left untouched; the callers
    // look for its row afterwards, because clearing the list here would undo an earlier choice.
    m_serverButton->setCurrentIndex(-1);
}

void qorvaneSyncMobConfiguracion::modeloConfigurado()
{
    fillServers();
    m_selectedServer = m_loginHelper->getServerSeleccionado();
    if (m_selectedServer) {
        for (int i = 0; i < m_servers.size(); ++i)
            if (m_servers[i].sameServer(*m_selectedServer))
                m_serverButton->setCurrentIndex(i);
        // Covers a stored server that is not among the entries: no row matches, its label shows as
        // placeholder, and m_selectedServer still serves for the run.
        m_serverButton->setPlaceholderText(m_selectedServer->label);
    }
    m_terminal->setText(m_loginHelper->getTerminal());
    // A stored user named SINGLECATALOG does not stay in the field: the preset initial user
    // replaces it, except in the catalog start mode.
    if (Configuracion::getTerminal() == QLatin1String("SINGLECATALOG")
        && Public::tipoAcceso != Constants::STARTMODE_CATALOG)
        m_terminal->setText(Public::preloadInitialUser);
    m_rememberMeValue = m_loginHelper->getChkPass();
    if (m_rememberMeValue) {
        m_rememberMeButton->setCurrentIndex(1);
        // the secret store answers later; the form shows meanwhile
        m_pass->clear();
        m_waitingForPass = true;
        // m_waitingForPass is set before this call, because onStoredPass drops an answer that
        // comes while it is false, even one given at once.
        m_loginHelper->loadPass(this, [this](bool read) { onStoredPass(read); });
    } else {
        m_pass->clear();
    }
}

void qorvaneSyncMobConfiguracion::onStoredPass(bool read)
{
    if (!m_waitingForPass)
        return; // a run started or a password was typed meanwhile
    m_waitingForPass = false;
    if (!read) {
        // remember-me acts as off for this start: no run with an empty password
        m_pass->clear();
        m_passNotice->show();
        focusFirstEmptyField();
        return;
    }
    m_pass->setText(m_loginHelper->getPass());
    // The focus is set before a run may start, so the form is in order when the user comes back to
    // it. configurarDatos makes the same checks as for a click: without a user or a server the
    // automatic sign-in ends in the message about the fields.
    focusFirstEmptyField();
    if (!Public::everLogued)
        configurarDatos();
}

// The way for every answer other than MODELO_CONFIGURADO. The user comes from the configuration,
// no password is read and remember-me stays at "NO".
void qorvaneSyncMobConfiguracion::habilitarConfiguracion()
{
    m_terminal->setText(Configuracion::getTerminal());
    if (Public::usePreloadInitialServer && !Public::selectedStaticServer.isEmpty()) {
        m_selectedServer = m_loginHelper->getServerEspecifico(Public::selectedStaticServer);
        if (m_selectedServer)
            m_serverButton->setPlaceholderText(m_selectedServer->label);
    }
    fillServers();
    // Has to follow fillServers, which empties the choice and resets its index.
    if (m_selectedServer)
        for (int i = 0; i < m_servers.size(); ++i)
            if (m_servers[i].sameServer(*m_selectedServer))
                m_serverButton->setCurrentIndex(i);
}

// The index fits m_servers because fillServers adds the rows in the same order. An index outside
// the list leaves the earlier choice as it is.
void qorvaneSyncMobConfiguracion::pickServer(int index)
{
    if (index < 0 || index >= m_servers.size())
        return;
    m_selectedServer = m_servers.at(index);
}

void qorvaneSyncMobConfiguracion::pickRememberMe(int index)
{
    if (index < 0 || index >= m_rememberMeOptions.size())
        return;
    m_rememberMeValue = m_rememberMeOptions.at(index).value;
}

QSize qorvaneSyncMobConfiguracion::popUpSize() const
{
    if (m_state == Public::SMALL.get())
        return {434, 247};
    // With scaleH at 1.5 and scaleV at 1.2 this gives 651 by 296, the height rounded from 296.4.
    return {qRound(434 * Public::scaleH), qRound(247 * Public::scaleV)};
}

void qorvaneSyncMobConfiguracion::configurarDatos()
{
    if (syncHelper() || runPopUp() || m_fieldsPopUp)
        return; // a run or a message is showing
    // From here a stored password that arrives late is ignored; it would overwrite the field while
    // the run is under way.
    m_waitingForPass = false;
    resetRunFlags();
    if (Public::usarServidorSeleccionado) {
        // Without a helper, or without a match for the label, the optional is empty and replaces
        // any earlier choice.
        m_selectedServer = m_loginHelper ? m_loginHelper->getServerEspecifico(Public::selectedStaticServer)
                                         : std::nullopt;
        if (!m_selectedServer) {
            // the fixed server is not in the list: nothing is stored
            qCWarning(lcLoginView) << "no server labelled" << Public::selectedStaticServer;
            createAlert(QStringLiteral("Server not found!"),
                        QStringLiteral("No server is labelled \"%1\"").arg(Public::selectedStaticServer));
            return;
        }
    }
    if (m_terminal->text().isEmpty() || !m_selectedServer) {
        createAlert(QStringLiteral("Incomplete data!"), QStringLiteral("Please enter all fields"));
        return;
    }
    const QString user = m_terminal->text();
    const QString password = m_pass->text();
    m_passNotice->hide();
    // Opened before the run starts, because mostrarMensajeErrorDescarga writes into an open popup
    // and drops its text without one.
    openRunPopUp(new DownloadCatalogPopUp(this), popUpSize());
    // reached from a signed-in list ("Sync"): that list's account stays
    // stored unless this sign-in succeeds
    if (ViewNavigator *nav = navigator(); nav && nav->viewNames().contains(qorvanePlayerCatalogsHomeView::NAME))
        keepStoredAccountUnlessSignedIn();
    // The number marks this attempt. If run 4 is cancelled, m_run becomes 5, and a store answer
    // that still carries 4 is dropped below.
    const int run = ++m_run;
    m_passNotKept = false;
    m_noticeShowing = false;
    m_passKeptWait.stop();
    startRun(user, password, m_rememberMeValue);
    // Without remember-me there is no store answer to wait for, and the sign-in may lead straight
    // on.
    m_passPending = m_rememberMeValue;
    if (m_rememberMeValue)
        Configuracion::onPassStored(this, [this, run](bool stored) {
            if (run != m_run)
                return;
            // If the store answers before the sign-in is done, these flags just keep the result
            // for signedInNotice. An active timer means that the sign-in was first and is waiting
            // for this answer.
            m_passPending = false;
            if (!stored)
                m_passNotKept = true;
            // signed in already: the answer decides what follows
            if (m_passKeptWait.isActive()) {
                m_passKeptWait.stop();
                passKeptAnswered();
            }
        });
}

// Returns true when the way to the home view must wait, either for the store's answer or for the
// user to read the notice, and false when nothing stands in the way.
bool qorvaneSyncMobConfiguracion::signedInNotice()
{
    if (!mPopUp())
        return false;
    if (m_passPending) {
        // the popup stays as it is until the store answers
        m_passKeptWait.start(passKeptWait);
        return true;
    }
    if (!m_passNotKept)
        return false;
    // Cleared so that the notice appears once. m_noticeShowing then tells
    // downloadCancelRequestHandler that the popup's button means going on and not cancelling.
    m_passNotKept = false;
    m_noticeShowing = true;
    mostrarMensajeErrorDescarga(PASS_NOT_KEPT, QStringLiteral("OK"));
    return true;
}

// Both callers have cleared m_passPending, so signedInNotice cannot begin another wait here:
// either the notice appears or the home view follows.
void qorvaneSyncMobConfiguracion::passKeptAnswered()
{
    if (signedInNotice())
        return;
    closePopUp();
    goToIndex();
}

QString qorvaneSyncMobConfiguracion::runUser() const { return m_terminal->text(); }

QString qorvaneSyncMobConfiguracion::runPassword() const { return m_pass->text(); }

int qorvaneSyncMobConfiguracion::offlineWait() const { return s_offlineWait; }

void qorvaneSyncMobConfiguracion::mostrarMensajeErrorDescarga(const QString &text, const QString &buttonLabel,
                                                              bool cancelVisible)
{
    // A text that arrives after the popup has closed, for instance after a cancel, has nowhere to
    // go and is dropped.
    if (DownloadCatalogPopUp *popup = mPopUp())
        popup->setAlertMode(text, buttonLabel, cancelVisible);
}

// The run reports what kind of trouble it met, and the wording is chosen here. OfflineLoading is
// no end of the run: it passes an empty button label and hides the cancel button.
void qorvaneSyncMobConfiguracion::showRunAlert(RunAlert alert)
{
    switch (alert) {
    case RunAlert::InvalidCredentials:
        mostrarMensajeErrorDescarga(Public::getTranslation(QStringLiteral("Invalid Credentials!")));
        break;
    case RunAlert::SessionInUse:
        mostrarMensajeErrorDescarga(QStringLiteral("The account is being used in another device!"),
                                    QStringLiteral("OK"));
        break;
    case RunAlert::HistoryNotFound:
        mostrarMensajeErrorDescarga(Public::getTranslation(
                                        QStringLiteral("Connection Error. Catalogs History Not Found.")),
                                    QStringLiteral("OK"));
        break;
    case RunAlert::OfflineEmpty:
        mostrarMensajeErrorDescarga(QStringLiteral("Offline Mode!\n\nCatalogs History Not Found!"));
        break;
    case RunAlert::OfflineLoading:
        mostrarMensajeErrorDescarga(QStringLiteral("Offline Mode!\n\nLoading Catalogs History!"), QString(), false);
        break;
    }
}

void qorvaneSyncMobConfiguracion::downloadCancelRequestHandler()
{
    // The same request has two meanings. After a successful sign-in it leads on to the home view;
    // stopping the timer keeps its timeout from going there a second time.
    if (m_noticeShowing || m_passKeptWait.isActive()) {
        // signed in: the notice read (or not waited for), the home view follows
        m_passKeptWait.stop();
        m_noticeShowing = false;
        closePopUp();
        goToIndex();
        return;
    }
    // Counting up makes a store answer to the cancelled run fail its comparison, so it cannot
    // touch the flags of the next one.
    ++m_run;
    cancelRun();
    closePopUp();
}

void qorvaneSyncMobConfiguracion::createAlert(const QString &first, const QString &second)
{
    auto *popup = new MessagePopUp(this);
    popup->resize(popUpSize());
    popup->setCurrentState(m_state);
    popup->setStyle(QStringLiteral("backgroundColor"), QStringLiteral("#000000"));
    popup->setStyle(QStringLiteral("backgroundAlpha"), QStringLiteral("0"));
    popup->setSecondMessageVisible(true);
    popup->setFirstMessage(first);
    popup->setSecondMessage(second);
    // While this pointer is set, configurarDatos refuses a new run, and centerPopUps and
    // resizeEvent keep the message in the middle.
    m_fieldsPopUp = popup;
    EventListeners::listen(popup, Constants::CLOSE_MESSAGE_REQUEST, this, [this](BubblingEvent &e) {
        e.accept();
        if (MessagePopUp *p = m_fieldsPopUp) {
            // Cleared before close, so a request repeated during the closing finds no popup, and
            // the login button works again.
            m_fieldsPopUp = nullptr;
            p->close();
        }
    });
    popup->open(this, true);
    popup->centerOnOwner();
}
