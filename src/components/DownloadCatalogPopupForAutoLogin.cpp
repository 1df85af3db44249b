#include "components/DownloadCatalogPopupForAutoLogin.h"

#include "com/core/BubblingEvent.h"
#include "com/descargas/events/DownloadCancelEvent.h"
#include "com/descargas/events/DownloadEvent.h"
#include "components/BusyIndicator.h"
#include "components/DownloadCatalogPopUpSkin.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QFont pixelFont(int px, bool bold = false)
{
    QFont f;
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}
} // namespace

DownloadCatalogPopupForAutoLogin::DownloadCatalogPopupForAutoLogin(QWidget *parent)
    : PopUpContainer(parent), m_skin(new DownloadCatalogPopUpSkin(this))
{
    setObjectName(QStringLiteral("DownloadCatalogPopupForAutoLogin"));
    m_botonRetryVisible = false;
    m_botonCancelVisible = true;
    m_cantidadDescargasVisible = false;

    m_group = new QWidget(m_skin->contentGroup());
    m_group->setObjectName(QStringLiteral("verticalGroup"));
    auto *layout = new QVBoxLayout(m_group);
    layout->setContentsMargins(20, 12, 20, 12);
    layout->setSpacing(10);

    m_messageLabel = new QLabel(m_group);
    m_messageLabel->setObjectName(QStringLiteral("messageLabel"));
    m_messageLabel->setAlignment(Qt::AlignCenter);
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setTextFormat(Qt::PlainText);
    m_messageLabel->setStyleSheet(QStringLiteral("color: white;"));

    m_busyIndicator = new BusyIndicator(m_group);
    m_busyIndicator->setObjectName(QStringLiteral("busyIndicator"));

    m_downloadProgress = new QProgressBar(m_group);
    m_downloadProgress->setObjectName(QStringLiteral("downloadProgress"));
    m_downloadProgress->setRange(0, 100);
    m_downloadProgress->setTextVisible(false);
    m_downloadProgress->setFixedHeight(14);

    m_downloadedLabel = new QLabel(m_group);
    m_downloadedLabel->setObjectName(QStringLiteral("downloadedLabel"));
    m_downloadedLabel->setAlignment(Qt::AlignCenter);
    m_downloadedLabel->setStyleSheet(QStringLiteral("color: white;"));

    m_retryButton = new QPushButton(tr("Retry"), m_group);
    m_retryButton->setObjectName(QStringLiteral("retryButton"));
    m_cancelButton = new QPushButton(tr("Cancel"), m_group);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    buttons->addWidget(m_retryButton);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch(1);

    layout->addStretch(1);
    layout->addWidget(m_messageLabel);
    layout->addWidget(m_busyIndicator, 0, Qt::AlignHCenter);
    layout->addWidget(m_downloadProgress);
    layout->addWidget(m_downloadedLabel);
    layout->addLayout(buttons);
    layout->addStretch(1);

    connect(m_retryButton, &QPushButton::clicked, this, [this] {
        setBotonRetryVisible(false);
        setBotonCancelVisible(true);
        BubblingEvent request(DownloadEvent::DOWNLOAD_RETRY_REQUEST, {}, true);
        EventListeners::dispatch(this, request);
    });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        setBotonRetryVisible(true);
        setBotonCancelVisible(false);
        BubblingEvent request(DownloadCancelEvent::DOWNLOAD_CANCEL_REQUEST, {}, true);
        EventListeners::dispatch(this, request);
    });

    for (auto signal :
         {&DownloadCatalogPopupForAutoLogin::tittleChanged, &DownloadCatalogPopupForAutoLogin::cantidadDescargasPopUpChanged,
          &DownloadCatalogPopupForAutoLogin::cantidadDescargadosPopUpChanged,
          &DownloadCatalogPopupForAutoLogin::porcentajeDescargadoChanged,
          &DownloadCatalogPopupForAutoLogin::totalArchivosPorDescargarChanged,
          &DownloadCatalogPopupForAutoLogin::totalArchivosDescargadosChanged,
          &DownloadCatalogPopupForAutoLogin::cantidadDescargasVisibleChanged,
          &DownloadCatalogPopupForAutoLogin::botonRetryVisibleChanged,
          &DownloadCatalogPopupForAutoLogin::botonCancelVisibleChanged})
        connect(this, signal, this, &DownloadCatalogPopupForAutoLogin::refresh);

    resize(434, 247);
    setCurrentState(QStringLiteral("SMALL"));
    refresh();
}

void DownloadCatalogPopupForAutoLogin::setMessage(const QString &text) { setTittle(text); }

void DownloadCatalogPopupForAutoLogin::setAlertMode(const QString &text, bool retryVisible, bool cancelVisible)
{
    m_alert = true;
    m_busyIndicator->hide();
    m_downloadedLabel->hide();
    m_downloadProgress->hide();
    m_alertText = text;
    setBotonRetryVisible(retryVisible);
    setBotonCancelVisible(cancelVisible);
    refresh();
    if (isVisible())
        focusButton();
}

QPushButton *DownloadCatalogPopupForAutoLogin::shownButton() const
{
    if (botonRetryVisible())
        return m_retryButton;
    if (botonCancelVisible())
        return m_cancelButton;
    return nullptr;
}

void DownloadCatalogPopupForAutoLogin::refresh()
{
    m_messageLabel->setText(m_alert ? m_alertText : tittle());
    m_retryButton->setVisible(botonRetryVisible());
    m_cancelButton->setVisible(botonCancelVisible());
    setFocusProxy(shownButton());
    if (m_alert)
        return;
    const bool counters = cantidadDescargasVisible();
    m_downloadProgress->setVisible(counters);
    m_downloadedLabel->setVisible(counters);
    m_downloadProgress->setValue(qBound(0, qRound(porcentajeDescargado()), 100));
    m_downloadedLabel->setText(tr("File %1 of %2 - %3 of %4 MB left")
                                   .arg(qMin(totalArchivosDescargados() + 1, totalArchivosPorDescargar()))
                                   .arg(totalArchivosPorDescargar())
                                   .arg(cantidadDescargadosPopUp(), 0, 'f', 2)
                                   .arg(cantidadDescargasPopUp(), 0, 'f', 2));
}

void DownloadCatalogPopupForAutoLogin::applyState()
{
    const bool small = currentState() == QLatin1String("SMALL");
    m_messageLabel->setFont(pixelFont(small ? 18 : 22, true));
    m_downloadedLabel->setFont(pixelFont(small ? 18 : 16));
    for (QPushButton *b : {m_retryButton, m_cancelButton}) {
        b->setFont(pixelFont(small ? 18 : 20));
        b->setFixedSize(small ? 160 : 180, small ? 53 : 60);
    }
    layoutGroup();
}

void DownloadCatalogPopupForAutoLogin::layoutGroup()
{
    const bool small = currentState() == QLatin1String("SMALL");
    const int h = small ? 312 : height();
    m_group->setGeometry(0, (height() - h) / 2, width(), h);
}

void DownloadCatalogPopupForAutoLogin::resizeEvent(QResizeEvent *event)
{
    m_skin->setGeometry(rect());
    layoutGroup();
    PopUpContainer::resizeEvent(event);
}

void DownloadCatalogPopupForAutoLogin::focusButton()
{
    if (QPushButton *b = shownButton())
        b->setFocus(Qt::PopupFocusReason);
    else
        setFocus(Qt::PopupFocusReason);
}

void DownloadCatalogPopupForAutoLogin::showEvent(QShowEvent *event)
{
    QWidget *current = QApplication::focusWidget();
    if (current && current != this && !isAncestorOf(current))
        m_returnFocus = current;
    focusButton();
    PopUpContainer::showEvent(event);
}

void DownloadCatalogPopupForAutoLogin::hideEvent(QHideEvent *event)
{
    PopUpContainer::hideEvent(event);
    if (m_returnFocus && m_returnFocus->isVisible() && m_returnFocus->isEnabled())
        m_returnFocus->setFocus(Qt::PopupFocusReason);
    m_returnFocus = nullptr;
}

void DownloadCatalogPopupForAutoLogin::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (key != Qt::Key_Escape && !enter) {
        PopUpContainer::keyPressEvent(event);
        return;
    }
    event->accept();
    // Enter never cancels a run: it presses the button only on an alert
    QPushButton *button = shownButton();
    if (event->isAutoRepeat() || !button || (enter && !m_alert))
        return;
    // Escape stands for going back: it cancels a run, never retries
    if (!enter && button == m_retryButton)
        return;
    button->click();
}

bool DownloadCatalogPopupForAutoLogin::focusNextPrevChild(bool)
{
    return true;
}
