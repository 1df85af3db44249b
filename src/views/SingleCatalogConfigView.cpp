/*
 * Runs one catalog from start-up to launch: it loads the account, prepares the local database,
 * asks the server for the catalog's row, downloads the content when the stored signature calls for
 * it and hands over to the launcher. Control moves from step to step through the helpers' complete
 * and error signals, whose connections sit in m_step and are dropped before the next step connects
 * its own. When the server gives no answer, a locally stored row is opened instead. Failed steps
 * mostly end in an alert with Retry, which clears the signature and goes round again.
 * m_dataBaseReady, m_launching and m_launched record how far the run has come and decide what
 * Retry, the keys and a return to the view do.
 */
#include "views/SingleCatalogConfigView.h"

#include "com/Catalog.h"
#include "com/Public.h"
#include "com/RowDocument.h"
#include "com/config/Configuracion.h"
#include "com/config/LoginHelper.h"
#include "com/util/RowText.h"
#include "com/util/SettingsElement.h"
#include "components/BuildingCatalogPopUp.h"
#include "components/BusyIndicator.h"
#include "components/DownloadCatalogPopUpSkin.h"
#include "components/DownloadProgressPopUp.h"
#include "components/ViewBackGroundStyle.h"
#include "platform/DeviceFacts.h"
#include "platform/Stage.h"
#include "views/CatalogLauncher.h"
#include "views/StartViews.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcSingleCatalogView, "views.SingleCatalogConfigView")

using namespace Qt::StringLiterals;

namespace {
const QString kLooking = QStringLiteral("Looking for Updates");

// Sized in pixels, not points, so the text keeps its proportion to the box, which applyState also
// fixes in pixels.
QFont pixelFont(int px, bool bold = false)
{
    QFont f;
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// The "&DP=" number of the runtime's capability text, 0 without one.
int deviceDpiOf(const platform::DeviceFacts &facts)
{
    // The text arrives percent-encoded, so "%26DP%3D" has to be decoded before the search can
    // match. An empty text falls back to the device's own dpi figure.
    const QString capabilities = QUrl::fromPercentEncoding(facts.capabilities().toUtf8());
    if (capabilities.isEmpty())
        return facts.deviceDpi();
    // Skips the four characters of the marker and converts all that follows. In "A=1&DP=320" the
    // marker is at 3, so the text from 7 on, "320", gives 320. toInt takes the whole rest, so the
    // number is read only when it ends the text.
    const qsizetype at = capabilities.indexOf(u"&DP="_s);
    return at < 0 ? 0 : capabilities.mid(at + 4).toInt();
}
} // namespace

SingleCatalogConfigView::SingleCatalogConfigView(QWidget *parent) : NavigatorView(parent)
{
    // There are two layouts here: a current size other than MEDIUM gets the SMALL one.
    m_state = Public::currentSize.get() == Public::MEDIUM.get() ? Public::MEDIUM.get() : Public::SMALL.get();
    m_launcher = new CatalogLauncher(this, m_state);
    // the view fades into the theme's background
    m_launcher->curtainColor = [this] {
        if (const ITheme *theme = Public::getTheme())
            return QColor::fromRgb(
                ITheme::backgroundGradient(theme->getApplicationBackgroundColors()).constFirst().color);
        return palette().color(QPalette::Window);
    };
    // the orientation in use is the stage's
    m_launcher->actualOrientation = [this] {
        // Without a stage the view's own size decides. Height must exceed width for "V": 600 x 800
        // gives "V", 800 x 600 and a square 800 x 800 give "H".
        platform::Stage *stage = platform::Stage::instance();
        const QSizeF size = stage ? stage->stageSize() : QSizeF(width(), height());
        return size.height() > size.width() ? QStringLiteral("V") : QStringLiteral("H");
    };
    connect(m_launcher, &CatalogLauncher::checkingRotation, this, [this] {
        // the task objects are done with once the launch goes on
        if (m_loginHelper) {
            // deleteLater, because the helper may still have work on the call stack; the null
            // pointer marks it as gone. A later Retry finds no sync helper either and creates a
            // new one.
            m_loginHelper->deleteLater();
            m_loginHelper = nullptr;
        }
        disposeSyncHelper();
    });
    // m_launched is what lets activate tell a return from the catalog from any other activation.
    connect(m_launcher, &CatalogLauncher::pushing, this, [this] {
        m_launching = false;
        m_launched = true;
    });
    // m_launching is cleared first: while it is set, keyPressEvent ignores Enter and Escape, and
    // the Retry button shown here would not answer the keyboard.
    connect(m_launcher, &CatalogLauncher::failed, this, [this] {
        m_launching = false;
        showAlertWithRetry();
    });

    m_skin = new ViewBackGroundStyle(this);
    auto *outer = new QVBoxLayout(m_skin->contentGroup());
    outer->setContentsMargins(20, 20, 20, 20);

    m_box = new QWidget(m_skin->contentGroup());
    m_box->setObjectName(QStringLiteral("box"));
    m_boxSkin = new DownloadCatalogPopUpSkin(m_box);
    auto *column = new QVBoxLayout(m_box);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);

    const auto parts = DownloadProgressPopUp::makeProgressParts(m_box);
    m_messageLabel = parts.message;
    m_busyIndicator = parts.busy;
    m_downloadProgress = parts.progress;
    m_downloadedLabel = parts.counters;
    m_eventButton = new QPushButton(QStringLiteral("Cancel"), m_box);
    m_eventButton->setObjectName(QStringLiteral("eventButton"));
    // Hidden until it has an action: setEventLabelPopup gives it one, and the first run shows it
    // only when a download starts or an alert comes up.
    m_eventButton->hide();

    column->addStretch(1);
    column->addWidget(m_messageLabel);
    column->addWidget(m_busyIndicator, 0, Qt::AlignHCenter);
    column->addWidget(m_downloadProgress);
    column->addWidget(m_downloadedLabel);
    column->addWidget(m_eventButton, 0, Qt::AlignHCenter);
    column->addStretch(1);

    outer->addStretch(1);
    outer->addWidget(m_box, 0, Qt::AlignCenter);
    outer->addStretch(1);

    // The six notify signals have the same signature, so one loop connects them. refresh reads the
    // values back from the properties, so it doesn't matter which one changed.
    for (auto signal : {&SingleCatalogConfigView::cantidadDescargasPopUpChanged,
                        &SingleCatalogConfigView::cantidadDescargadosPopUpChanged,
                        &SingleCatalogConfigView::porcentajeDescargadoChanged,
                        &SingleCatalogConfigView::totalArchivosPorDescargarChanged,
                        &SingleCatalogConfigView::totalArchivosDescargadosChanged,
                        &SingleCatalogConfigView::cantidadDescargasVisibleChanged})
        connect(this, signal, this, &SingleCatalogConfigView::refresh);
    applyState();
    refresh();
}

// Connections go first, so that cancelling and disposing the helpers can't call back into a view
// that is being destroyed. The helpers aren't deleted here: they were created with this view as
// parent and go with it.
SingleCatalogConfigView::~SingleCatalogConfigView()
{
    dropStep();
    disconnect(m_progress);
    if (m_indexHelper)
        m_indexHelper->dispose();
    if (m_syncHelper) {
        m_syncHelper->cancelarDescargasPendientes();
        m_syncHelper->dispose();
    }
}

// Needs the box, labels and button to exist, so the constructor calls it last. The fixed box size,
// 434 x 260 for SMALL and 480 x 300 otherwise, also feeds minimumSizeHint through the layout.
void SingleCatalogConfigView::applyState()
{
    const bool small = m_state == Public::SMALL.get();
    m_box->setFixedSize(small ? 434 : 480, small ? 260 : 300);
    m_messageLabel->setFont(pixelFont(small ? 18 : 22, true));
    m_downloadedLabel->setFont(pixelFont(small ? 18 : 16));
    m_eventButton->setFont(pixelFont(small ? 18 : 20));
    m_eventButton->setFixedSize(small ? 200 : 220, small ? 53 : 60);
}

void SingleCatalogConfigView::refresh()
{
    // The busy indicator stands for a run in progress: once setAlertMode hides it, a late counter
    // change can't bring the progress bar back over an alert. isHidden is used because isVisible
    // is also false while the view itself isn't shown yet.
    const bool counters = cantidadDescargasVisible() && !m_busyIndicator->isHidden();
    m_downloadProgress->setVisible(counters);
    m_downloadedLabel->setVisible(counters);
    // Rounded first, then clamped to the bar's range: 99.6 shows as 100, 103.2 becomes 103 and
    // then 100, and a negative value shows as 0.
    m_downloadProgress->setValue(qBound(0, qRound(porcentajeDescargado()), 100));
    m_downloadedLabel->setText(
        DownloadProgressPopUp::countersText(totalArchivosDescargados(), totalArchivosPorDescargar(),
                                            cantidadDescargadosPopUp(), cantidadDescargasPopUp()));
}

void SingleCatalogConfigView::resizeEvent(QResizeEvent *event)
{
    // The skin is in no layout, so it is stretched over the box by hand.
    m_boxSkin->setGeometry(m_box->rect());
    NavigatorView::resizeEvent(event);
}

// Takes the larger of the two hints in each dimension. With the SMALL box the layout asks for at
// least 434 plus two margins of 20, so 474 pixels in width.
QSize SingleCatalogConfigView::minimumSizeHint() const
{
    // the window cannot be made smaller than the box and its margins
    if (QLayout *layout = m_skin->contentGroup()->layout())
        return layout->minimumSize().expandedTo(NavigatorView::minimumSizeHint());
    return NavigatorView::minimumSizeHint();
}

void SingleCatalogConfigView::keyPressEvent(QKeyEvent *event)
{
    // Enter presses the button on an alert; Escape cancels a download
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if ((enter || key == Qt::Key_Escape) && !event->isAutoRepeat() && m_eventButton->isVisible() && !m_launching) {
        // The button's text tells which action it has at the moment, so a change to the labels in
        // setEventLabelPopup must be made here too.
        const bool retry = m_eventButton->text() == QLatin1String("Retry");
        // True in two cases: Enter on "Retry" and Escape on "Cancel". Enter on "Cancel" and Escape
        // on "Retry" go to the base class, so Enter can't stop a download by accident. A held key
        // counts once, as auto-repeats are left out above.
        if (enter == retry) {
            event->accept();
            m_eventButton->click();
            return;
        }
    }
    NavigatorView::keyPressEvent(event);
}

// The first activation starts the run; a later one acts only after a launch that went through. An
// activation in the middle of a run leaves the run as it is.
void SingleCatalogConfigView::activate()
{
    if (ViewNavigator *nav = navigator())
        nav->setActionBarVisible(false, false);
    if (!m_created) {
        m_created = true;
        creationComplete();
        return;
    }
    if (m_launched && !m_launching) {
        // back from the catalog: the view shows again and offers to look again
        m_launched = false;
        m_launcher->fadeIn();
        // The alert layout is reused with the catalog's name as its text, or an empty text when
        // there is no current catalog.
        setAlertMode(Public::catalogCurrent.get() ? Public::catalogCurrent.get()->nombre() : QString());
        setEventLabelPopup(QStringLiteral("RETRY"));
        m_eventButton->show();
        m_eventButton->setFocus(Qt::OtherFocusReason);
    }
}

void SingleCatalogConfigView::creationComplete()
{
    m_messageLabel->setText(kLooking);
    m_loginHelper = new LoginHelper(this);
    // Without a start view the run ends here. The button stays hidden, so this alert offers no
    // Retry.
    if (activateStartView().isEmpty()) {
        setAlertMode(MEMORY_ERROR);
        return;
    }
    cargarModelo();
}

// Connects before loading, so an answer given during the call isn't missed. The handler
// disconnects itself first: a second answer would start the database step twice.
void SingleCatalogConfigView::cargarModelo()
{
    connect(m_loginHelper, &LoginHelper::answered, this, [this](const QString &) {
        disconnect(m_loginHelper, &LoginHelper::answered, this, nullptr);
        habilitarConfiguracion();
    });
    m_loginHelper->cargar(RowText::productFolder(), QString());
}

// The first server with the selected label wins, and its data is configured with an empty
// password. The run goes on without a match too, on the account already stored.
void SingleCatalogConfigView::habilitarConfiguracion()
{
    bool found = false;
    for (const ServerRecord &server : m_loginHelper->getServers()) {
        if (server.label == Public::selectedStaticServer) {
            m_loginHelper->configurarDatos(ACCOUNT, server, QString(), false, Public::tipoAcceso, false, false);
            found = true;
            break;
        }
    }
    if (!found)
        qCWarning(lcSingleCatalogView) << "no server labelled" << Public::selectedStaticServer
                                       << "; the stored account stays in force";
    inicializarBaseDatos();
}

// Sets m_dataBaseReady only when the helper reports success; until then Retry comes back to this
// step instead of asking the server. The helper serves this one operation and is released in both
// outcomes.
void SingleCatalogConfigView::inicializarBaseDatos()
{
    m_dataBaseReady = false;
    m_indexHelper = new IndexSyncHelper(this);
    auto release = [this] {
        // Runs before the next step starts: descargarActualizarCatalogo puts its own connections
        // in m_step, and dropping the list after that would cut those off. The helper is the
        // sender of the signal being handled, so it is deleted later rather than on the spot.
        dropStep();
        IndexSyncHelper *helper = m_indexHelper;
        m_indexHelper = nullptr;
        helper->dispose();
        helper->deleteLater();
    };
    m_step = {connect(m_indexHelper, &IndexSyncHelper::operationComplete, this,
                      [this, release] {
                          release();
                          m_dataBaseReady = true;
                          descargarActualizarCatalogo();
                      }),
              connect(m_indexHelper, &IndexSyncHelper::operationError, this, [this, release] {
                  release();
                  // an alert with Retry, not a busy indicator that never ends
                  qCWarning(lcSingleCatalogView) << "the local database could not be prepared";
                  showAlertWithRetry();
              })};
    m_indexHelper->initDataBase();
}

// The operations of a helper share its complete and error signals, so a connection left over from
// one step would also answer the next. Assigning a new list to m_step doesn't disconnect the old
// one; a step must be dropped before another is connected.
void SingleCatalogConfigView::dropStep()
{
    for (const QMetaObject::Connection &c : std::as_const(m_step))
        disconnect(c);
    m_step.clear();
}

void SingleCatalogConfigView::disposeSyncHelper()
{
    dropStep();
    disconnect(m_progress);
    if (!m_syncHelper)
        return;
    CatalogUpdaterHelper *helper = m_syncHelper;
    // The member is cleared before dispose, so whatever dispose sets off finds no helper. This can
    // run inside one of the helper's own signals, as when Retry restarts the run, hence
    // deleteLater.
    m_syncHelper = nullptr;
    helper->dispose();
    helper->deleteLater();
}

// Each run gets a fresh helper; the one before is disposed with its connections, so a late answer
// from it can't reach this run.
void SingleCatalogConfigView::descargarActualizarCatalogo()
{
    setCantidadDescargadosPopUp(0);
    setCantidadDescargasPopUp(0);
    setPorcentajeDescargado(0);
    disposeSyncHelper();
    m_syncHelper = new CatalogUpdaterHelper(this);
    m_step = {connect(m_syncHelper, &CatalogUpdaterHelper::operationComplete, this,
                      &SingleCatalogConfigView::downloadSingleCatalogOK),
              connect(m_syncHelper, &CatalogUpdaterHelper::operationError, this,
                      &SingleCatalogConfigView::downloadSingleCatalogERROR)};
    // the scheduler id is the filter and the catalog id sent
    m_syncHelper->downloadSingleCatalog(Public::selectedIdScheduler, Public::selectedIdScheduler);
}

// Makes the catalog from a row under the index's column names, the form in which both the server
// path and the stored path must pass it.
Catalog *SingleCatalogConfigView::makeCurrent(const QVariantMap &indexRow)
{
    // Owned by the application, not the view, because the public list and current pointer go on
    // using it after the view is gone.
    auto *c = new Catalog(QCoreApplication::instance());
    c->loadCatalogInfo(indexRow);
    c->setSincronizado(true);
    c->setActualizaciones(false);
    c->setOculto(false);
    c->setFavorito(false);
    c->setRating(0);
    RowDocument::Row header;
    // A ROW text that can't be read leaves the frozen flag as the catalog had it. Otherwise only
    // the exact text "true" freezes it; a missing setting counts as not frozen.
    if (RowDocument::Row::read(indexRow.value(u"ROW"_s).toString(), &header)) {
        const SettingsElement settings =
            SettingsElement::fromEncoded(header.value(RowDocument::CATALOG_SETTINGS).toString());
        c->setCatalogoFreezado(settings.value("catalogoFreezado"_L1) == "true"_L1);
    }
    Public::catalogsArr.append(c);
    // Retry takes the id whose content it removes from here, and activate takes the title.
    Public::catalogCurrent = c;
    return c;
}

void SingleCatalogConfigView::downloadSingleCatalogOK(const SyncOperationResultEvent &event)
{
    dropStep();
    // An answer without a result is treated like an empty list. Of several rows only the first is
    // used.
    const QVariantList rows = event.result.value_or(QVariantList());
    if (rows.isEmpty()) {
        qCWarning(lcSingleCatalogView) << "the server knows no catalog" << Public::selectedIdScheduler;
        showAlertWithRetry();
        return;
    }
    const QVariantMap row = rows.constFirst().toMap();
    // a server row under the index's column names
    Catalog *c = makeCurrent({{u"IDUNIVOCO"_s, row.value(u"idunivoco"_s)},
                              {u"IDSCHEDULER"_s, row.value(u"idscheduler"_s)},
                              {u"CATALOGID"_s, row.value(u"catalogid"_s)},
                              {u"FIRMA"_s, row.value(u"firmacatalogo"_s)},
                              {u"ROW"_s, row.value(u"row"_s)}});
    const QString stored = Configuracion::getFirmaServicio();
    // No stored signature forces a download, even for a frozen catalog. With "5" stored and "6"
    // from the server, a normal catalog downloads and a frozen one opens as it is; with "5" on
    // both sides either opens.
    const bool download = stored.isEmpty()
                          || (!c->catalogoFreezado() && !CatalogUpdaterHelper::sameValue(stored, c->firmaCatalogo()));
    qCDebug(lcSingleCatalogView) << "catalog" << c->idScheduler() << (download ? "downloads" : "opens");
    if (download)
        actualizarCatalogo(row);
    else
        ocultarVista();
}

void SingleCatalogConfigView::actualizarCatalogo(const QVariantMap &row)
{
    // Kept because the row's signature may be stored only once the content has arrived, in
    // updateSingleCatalogOK.
    m_targetUpdateCatalog = row;
    setEventLabelPopup(QStringLiteral("CANCEL"));
    m_eventButton->show();
    m_step = {connect(m_syncHelper, &CatalogUpdaterHelper::operationComplete, this,
                      &SingleCatalogConfigView::updateSingleCatalogOK),
              connect(m_syncHelper, &CatalogUpdaterHelper::operationError, this,
                      &SingleCatalogConfigView::updatedSingleCatalogERROR)};
    // Held apart from m_step, since it reports many times during one operation. The handlers that
    // end the download must disconnect it as well as drop the step.
    m_progress = connect(m_syncHelper, &CatalogUpdaterHelper::downloadInfoUpdate, this,
                         &SingleCatalogConfigView::onUpdatePorcentajeDescarga);
    m_syncHelper->descargarActualizarCatalogo(row);
}

void SingleCatalogConfigView::onUpdatePorcentajeDescarga(const DownloadInformationUpdateEvent &event)
{
    setPorcentajeDescargado(event.porcentajeDescargado);
    setCantidadDescargasPopUp(event.cantidadDescargas);
    setCantidadDescargadosPopUp(event.cantidadDescargados);
    setTotalArchivosDescargados(event.totalArchivosDescargados);
    setTotalArchivosPorDescargar(event.totalArchivosPorDescargar);
    // The counters stay hidden until the first progress report, so a run that has nothing to
    // download never shows them.
    setCantidadDescargasVisible(true);
    refresh();
}

void SingleCatalogConfigView::updateSingleCatalogOK(const SyncOperationResultEvent &event)
{
    dropStep();
    disconnect(m_progress);
    // Stored only after success. Had it been stored at the start, a broken download would leave a
    // matching signature and the next run would open the catalog without its content.
    Configuracion::setFirmaServicio(m_targetUpdateCatalog.value(u"firmacatalogo"_s).toString());
    // On iOS the downloaded files are passed on to be kept out of the device's backup; without a
    // result there are no names to pass.
    if (event.result && Public::DEVICE_OS.get() == Public::OS_IOS.get())
        Public::setFilesToNoBackUp(event.fileNames());
    ocultarVista();
}

void SingleCatalogConfigView::updatedSingleCatalogERROR()
{
    dropStep();
    disconnect(m_progress);
    qCWarning(lcSingleCatalogView) << "the catalog's content could not be downloaded";
    showAlertWithRetry();
}

// Reuses the same helper for a local lookup, so the failed request's connections must go before
// the new ones are made.
void SingleCatalogConfigView::downloadSingleCatalogERROR()
{
    dropStep();
    // without the server: the copy an earlier header answer stored
    m_step = {connect(m_syncHelper, &CatalogUpdaterHelper::operationComplete, this,
                      &SingleCatalogConfigView::onStoredRow),
              connect(m_syncHelper, &CatalogUpdaterHelper::operationError, this, [this] {
                  dropStep();
                  showAlertWithRetry();
              })};
    m_syncHelper->selectSingleCatalogo(Public::selectedIdScheduler);
}

// Opens the stored copy with no signature check, as there is no server value to compare. The row
// already has the index's column names and needs no renaming.
void SingleCatalogConfigView::onStoredRow(const SyncOperationResultEvent &event)
{
    dropStep();
    const QVariantList rows = event.result.value_or(QVariantList());
    if (rows.isEmpty()) {
        showAlertWithRetry();
        return;
    }
    makeCurrent(rows.constFirst().toMap());
    ocultarVista();
}

// Hiding the busy indicator is what keeps the counters away: refresh shows them only while it
// isn't hidden.
void SingleCatalogConfigView::setAlertMode(const QString &text)
{
    m_busyIndicator->hide();
    m_downloadedLabel->hide();
    m_downloadProgress->hide();
    m_messageLabel->setText(text);
}

void SingleCatalogConfigView::showAlertWithRetry()
{
    setAlertMode(ERROR_UPDATING);
    setEventLabelPopup(QStringLiteral("RETRY"));
    m_eventButton->show();
    // The focus puts the keyboard on the alert's one action.
    m_eventButton->setFocus(Qt::OtherFocusReason);
}

void SingleCatalogConfigView::setEventLabelPopup(const QString &kind)
{
    // The old action goes first, or one click would both retry and cancel. A kind other than the
    // two handled below leaves the button with its text but no action.
    disconnect(m_buttonAction);
    if (kind == QLatin1String("RETRY")) {
        m_eventButton->setText(QStringLiteral("Retry"));
        m_buttonAction =
            connect(m_eventButton, &QPushButton::clicked, this, &SingleCatalogConfigView::retryBusquedaSingleCatalogo);
    } else if (kind == QLatin1String("CANCEL")) {
        m_eventButton->setText(QStringLiteral("Cancel"));
        m_buttonAction =
            connect(m_eventButton, &QPushButton::clicked, this, &SingleCatalogConfigView::cancelBusquedaSingleCatalogo);
    }
}

// Pending downloads are cancelled while the helper still exists, and then it is disposed. The
// stored signature isn't touched here; Retry clears it.
void SingleCatalogConfigView::cancelBusquedaSingleCatalogo()
{
    disconnect(m_buttonAction);
    if (m_syncHelper) {
        m_syncHelper->cancelarDescargasPendientes();
        disposeSyncHelper();
    }
    showAlertWithRetry();
}

// Picks how far back to go: to the database if it never became ready, straight to a new run if no
// catalog was made yet, and otherwise first to removing the current catalog's content. The restart
// waits for that removal to complete.
void SingleCatalogConfigView::retryBusquedaSingleCatalogo()
{
    disconnect(m_buttonAction);
    if (!m_dataBaseReady) {
        // the database failed: prepare it again before asking the server
        restart();
        return;
    }
    // Cancel and a launch both leave no helper behind, while a failed download keeps its own for
    // reuse.
    if (!m_syncHelper)
        m_syncHelper = new CatalogUpdaterHelper(this);
    // With the signature empty, downloadSingleCatalogOK chooses to download whatever the server's
    // value is, which is needed because the content is about to be removed.
    Configuracion::setFirmaServicio(QString());
    Catalog *current = Public::catalogCurrent.get();
    if (!current) {
        restart();
        return;
    }
    m_step = {connect(m_syncHelper, &CatalogUpdaterHelper::operationComplete, this,
                      [this] {
                          dropStep();
                          restart();
                      }),
              connect(m_syncHelper, &CatalogUpdaterHelper::operationError, this, [this] {
                  dropStep();
                  showAlertWithRetry();
              })};
    m_syncHelper->eliminarContenidoCatalogo(current->idScheduler());
}

void SingleCatalogConfigView::restart()
{
    m_messageLabel->setText(kLooking);
    setEventLabelPopup(QStringLiteral("CANCEL"));
    m_busyIndicator->show();
    setCantidadDescargasVisible(false);
    // Called directly because showing the busy indicator emits none of the signals connected to
    // refresh, although the counters depend on it.
    refresh();
    if (m_dataBaseReady)
        descargarActualizarCatalogo();
    else
        inicializarBaseDatos();
}

// --- launch ---

void SingleCatalogConfigView::ocultarVista()
{
    // Set before anything else, so Enter and Escape can't act on the button during the launch. The
    // launcher's pushing or failed signal clears it.
    m_launching = true;
    // the button does nothing while the catalog opens
    disconnect(m_buttonAction);
    Public::everLogued = true;
    const platform::DeviceFacts &facts = platform::DeviceFacts::instance();
    const QSize screen = facts.screenResolution();
    Public::initSystemValues(facts.manufacturer(), deviceDpiOf(facts), facts.applicationDpi(), screen.width(),
                             screen.height());
    platform::Stage *stage = platform::Stage::instance();
    // Android measures by the whole screen, scaled by DPI_RATIO: at a ratio of 0.5, 1080 x 1920
    // becomes 540 x 960. Elsewhere the stage's size is used unscaled, and without a stage the
    // values stay as they were.
    if (Public::DEVICE_OS.get() == Public::OS_ANDROID.get())
        Public::initValues(screen.width() * Public::DPI_RATIO, screen.height() * Public::DPI_RATIO,
                           stage ? stage->orientation() : QString());
    else if (stage)
        Public::initValues(stage->stageSize().width(), stage->stageSize().height(), stage->orientation());
    // Comes after the size values are set, since the launch goes on from them. Control returns
    // through the three launcher signals connected in the constructor.
    m_launcher->start();
}
