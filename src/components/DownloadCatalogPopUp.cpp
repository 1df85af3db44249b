#include "components/DownloadCatalogPopUp.h"

#include "com/core/BubblingEvent.h"
#include "com/descargas/events/DownloadCancelEvent.h"
#include "components/BusyIndicator.h"
#include "components/DownloadCatalogPopUpSkin.h"

#include <QApplication>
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

DownloadCatalogPopUp::DownloadCatalogPopUp(QWidget *parent)
    : PopUpContainer(parent), m_skin(new DownloadCatalogPopUpSkin(this))
{
    setObjectName(QStringLiteral("DownloadCatalogPopUp"));
    m_botonCancelarVisible = true;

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

    m_cancelButton = new QPushButton(tr("Cancel"), m_group);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));

    layout->addStretch(1);
    layout->addWidget(m_messageLabel);
    layout->addWidget(m_busyIndicator, 0, Qt::AlignHCenter);
    layout->addWidget(m_downloadProgress);
    layout->addWidget(m_downloadedLabel);
    layout->addWidget(m_cancelButton, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        BubblingEvent request(DownloadCancelEvent::DOWNLOAD_CANCEL_REQUEST, {}, true);
        EventListeners::dispatch(this, request);
    });

    for (auto signal : {&DownloadCatalogPopUp::tittleChanged, &DownloadCatalogPopUp::cantidadDescargasPopUpChanged,
                        &DownloadCatalogPopUp::cantidadDescargadosPopUpChanged,
                        &DownloadCatalogPopUp::porcentajeDescargadoChanged,
                        &DownloadCatalogPopUp::totalArchivosPorDescargarChanged,
                        &DownloadCatalogPopUp::totalArchivosDescargadosChanged,
                        &DownloadCatalogPopUp::cantidadDescargasVisibleChanged,
                        &DownloadCatalogPopUp::botonCancelarVisibleChanged})
        connect(this, signal, this, &DownloadCatalogPopUp::refresh);

    resize(434, 247);
    setCurrentState(QStringLiteral("SMALL"));
    refresh();
}

void DownloadCatalogPopUp::setMessage(const QString &text) { setTittle(text); }

void DownloadCatalogPopUp::setAlertMode(const QString &text, const QString &buttonLabel, bool cancelVisible)
{
    m_alert = true;
    m_busyIndicator->hide();
    m_downloadedLabel->hide();
    m_downloadProgress->hide();
    setBotonCancelarVisible(cancelVisible);
    m_alertText = text;
    if (!buttonLabel.isNull())
        m_cancelButton->setText(buttonLabel);
    refresh();
    if (isVisible())
        focusButton();
}

void DownloadCatalogPopUp::refresh()
{
    m_messageLabel->setText(m_alert ? m_alertText : tittle());
    m_cancelButton->setVisible(botonCancelarVisible());
    // focus given to the popup lands on its button while there is one
    setFocusProxy(botonCancelarVisible() ? m_cancelButton : nullptr);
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

void DownloadCatalogPopUp::applyState()
{
    const bool small = currentState() == QLatin1String("SMALL");
    m_messageLabel->setFont(pixelFont(small ? 18 : 22, true));
    m_downloadedLabel->setFont(pixelFont(small ? 18 : 16));
    m_cancelButton->setFont(pixelFont(small ? 18 : 20));
    m_cancelButton->setFixedSize(small ? 200 : 220, small ? 53 : 60);
    layoutGroup();
}

void DownloadCatalogPopUp::layoutGroup()
{
    const bool small = currentState() == QLatin1String("SMALL");
    const int h = small ? 312 : height();
    // the group is centred on the box; what it holds is centred in the group
    m_group->setGeometry(0, (height() - h) / 2, width(), h);
}

void DownloadCatalogPopUp::resizeEvent(QResizeEvent *event)
{
    m_skin->setGeometry(rect());
    layoutGroup();
    PopUpContainer::resizeEvent(event);
}

void DownloadCatalogPopUp::focusButton()
{
    if (botonCancelarVisible())
        m_cancelButton->setFocus(Qt::PopupFocusReason);
    else
        setFocus(Qt::PopupFocusReason);
}

void DownloadCatalogPopUp::showEvent(QShowEvent *event)
{
    QWidget *current = QApplication::focusWidget();
    if (current && current != this && !isAncestorOf(current))
        m_returnFocus = current;
    focusButton();
    PopUpContainer::showEvent(event);
}

void DownloadCatalogPopUp::hideEvent(QHideEvent *event)
{
    PopUpContainer::hideEvent(event);
    if (m_returnFocus && m_returnFocus->isVisible() && m_returnFocus->isEnabled())
        m_returnFocus->setFocus(Qt::PopupFocusReason);
    m_returnFocus = nullptr;
}

void DownloadCatalogPopUp::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (key != Qt::Key_Escape && !enter) {
        PopUpContainer::keyPressEvent(event);
        return;
    }
    event->accept();
    // Enter would cancel a run by a key held a moment too long: it presses
    // the button only to dismiss an alert
    if (event->isAutoRepeat() || !botonCancelarVisible() || (enter && !m_alert))
        return;
    m_cancelButton->click();
}

bool DownloadCatalogPopUp::focusNextPrevChild(bool)
{
    // Tab keeps the focus in the popup: the form behind it is not for the keyboard now
    return true;
}
