#pragma once

#include "components/DownloadProgressPopUp.h"

// The progress box of a long operation with one button. The button only
// dispatches a bubbling "DOWNLOAD_CANCEL_REQUEST" on the popup; its owner
// decides.
class DownloadCatalogPopUp : public DownloadProgressPopUp {
    Q_OBJECT
    QZM_OBSERVABLE(bool, botonCancelarVisible, setBotonCancelarVisible)
public:
    explicit DownloadCatalogPopUp(QWidget *parent = nullptr);

    // Alert mode for good; the caption changes only when one is given.
    void setAlertMode(const QString &text, const QString &buttonLabel = QString(), bool cancelVisible = true);

    QPushButton *cancelButton() const { return m_cancelButton; }

protected:
    void applyState() override;
    QPushButton *shownButton() const override;
    void refreshButtons() override;

private:
    QPushButton *m_cancelButton;
};
