/*
 * Adds a Retry and a Cancel button to the shared progress box, each with its own visibility flag.
 * A click first swaps the flags, then dispatches its request, and each flag change runs the base
 * refresh(), which updates the buttons and the focus target through the overrides here.
 */
#include "components/DownloadCatalogPopupForAutoLogin.h"

#include "com/core/BubblingEvent.h"
#include "com/descargas/events/DownloadCancelEvent.h"
#include "com/descargas/events/DownloadEvent.h"

#include <QHBoxLayout>
#include <QPushButton>

DownloadCatalogPopupForAutoLogin::DownloadCatalogPopupForAutoLogin(QWidget *parent) : DownloadProgressPopUp(parent)
{
    setObjectName(QStringLiteral("DownloadCatalogPopupForAutoLogin"));
    // The box opens for a run in progress, so there is something to cancel and nothing to retry.
    // The members are set directly because the signals are not connected yet.
    m_botonRetryVisible = false;
    m_botonCancelVisible = true;

    m_retryButton = new QPushButton(tr("Retry"), verticalGroup());
    m_retryButton->setObjectName(QStringLiteral("retryButton"));
    m_cancelButton = new QPushButton(tr("Cancel"), verticalGroup());
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    buttons->addWidget(m_retryButton);
    buttons->addWidget(m_cancelButton);
    buttons->addStretch(1);
    addButtons(buttons);

    connect(m_retryButton, &QPushButton::clicked, this, [this] {
        // The flags change before the request goes out, so a listener that sets them itself, for
        // instance through setAlertMode(), has the last word.
        setBotonRetryVisible(false);
        setBotonCancelVisible(true);
        BubblingEvent request(DownloadEvent::DOWNLOAD_RETRY_REQUEST, {}, true);
        EventListeners::dispatch(this, request);
    });
    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        // Retry appears before Cancel goes, so shownButton() has a button to name at each refresh
        // in between.
        setBotonRetryVisible(true);
        setBotonCancelVisible(false);
        BubblingEvent request(DownloadCancelEvent::DOWNLOAD_CANCEL_REQUEST, {}, true);
        EventListeners::dispatch(this, request);
    });
    for (auto signal : {&DownloadCatalogPopupForAutoLogin::botonRetryVisibleChanged,
                        &DownloadCatalogPopupForAutoLogin::botonCancelVisibleChanged})
        connect(this, signal, this, &DownloadCatalogPopupForAutoLogin::refresh);

    finishSetup();
}

void DownloadCatalogPopupForAutoLogin::setAlertMode(const QString &text, bool retryVisible, bool cancelVisible)
{
    beginAlertMode(text);
    setBotonRetryVisible(retryVisible);
    setBotonCancelVisible(cancelVisible);
    // Refreshes whether or not the flags changed, so the new text shows in either case.
    endAlertMode();
}

// Retry wins when both buttons show. It then gets the focus and Enter, and Escape does nothing,
// because escapePresses() refuses it.
QPushButton *DownloadCatalogPopupForAutoLogin::shownButton() const
{
    if (botonRetryVisible())
        return m_retryButton;
    if (botonCancelVisible())
        return m_cancelButton;
    return nullptr;
}

void DownloadCatalogPopupForAutoLogin::refreshButtons()
{
    m_retryButton->setVisible(botonRetryVisible());
    m_cancelButton->setVisible(botonCancelVisible());
}

// Escape stands for going back: it cancels a run, never retries
bool DownloadCatalogPopupForAutoLogin::escapePresses(QPushButton *button) const { return button != m_retryButton; }

void DownloadCatalogPopupForAutoLogin::applyState()
{
    DownloadProgressPopUp::applyState();
    // Narrow enough for a pair: two of 160 and the spacing of 12 take 332 of the 394 pixels that
    // the margins leave in a box 434 wide.
    for (QPushButton *b : {m_retryButton, m_cancelButton})
        styleButton(b, isSmall(), 160, 180);
}
