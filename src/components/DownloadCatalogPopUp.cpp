/*
 * Adds one cancel button to the shared progress box. The visibility flag drives it: a change runs
 * the base refresh(), which calls back into refreshButtons() and shownButton(). A click ends in a
 * bubbling event and leaves the popup as it is.
 */
#include "components/DownloadCatalogPopUp.h"

#include "com/core/BubblingEvent.h"
#include "com/descargas/events/DownloadCancelEvent.h"

#include <QPushButton>

DownloadCatalogPopUp::DownloadCatalogPopUp(QWidget *parent) : DownloadProgressPopUp(parent)
{
    setObjectName(QStringLiteral("DownloadCatalogPopUp"));
    // Written to the member directly, as no listener is connected yet and finishSetup() does the
    // first refresh.
    m_botonCancelarVisible = true;

    m_cancelButton = new QPushButton(tr("Cancel"), verticalGroup());
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    addButtons(m_cancelButton);

    connect(m_cancelButton, &QPushButton::clicked, this, [this] {
        BubblingEvent request(DownloadCancelEvent::DOWNLOAD_CANCEL_REQUEST, {}, true);
        EventListeners::dispatch(this, request);
    });
    connect(this, &DownloadCatalogPopUp::botonCancelarVisibleChanged, this, &DownloadCatalogPopUp::refresh);

    // Must stay last: the refresh it runs reaches the overrides below, which use m_cancelButton.
    finishSetup();
}

void DownloadCatalogPopUp::setAlertMode(const QString &text, const QString &buttonLabel, bool cancelVisible)
{
    beginAlertMode(text);
    setBotonCancelarVisible(cancelVisible);
    // The test is for null, not empty: QString() keeps the caption, while "" blanks it.
    if (!buttonLabel.isNull())
        m_cancelButton->setText(buttonLabel);
    endAlertMode();
}

QPushButton *DownloadCatalogPopUp::shownButton() const { return botonCancelarVisible() ? m_cancelButton : nullptr; }

void DownloadCatalogPopUp::refreshButtons() { m_cancelButton->setVisible(botonCancelarVisible()); }

void DownloadCatalogPopUp::applyState()
{
    DownloadProgressPopUp::applyState();
    styleButton(m_cancelButton, isSmall(), 200, 220);
}
