#pragma once

#include "components/DownloadProgressPopUp.h"

// The progress box of the auto-login view, with two buttons, Retry and
// Cancel. A press swaps which of the two shows and dispatches a bubbling
// "DOWNLOAD_RETRY_REQUEST" or "DOWNLOAD_CANCEL_REQUEST" on the popup; its
// owner decides. Escape never retries.
class DownloadCatalogPopupForAutoLogin : public DownloadProgressPopUp {
    Q_OBJECT
    QZM_OBSERVABLE(bool, botonRetryVisible, setBotonRetryVisible)
    QZM_OBSERVABLE(bool, botonCancelVisible, setBotonCancelVisible)
public:
    explicit DownloadCatalogPopupForAutoLogin(QWidget *parent = nullptr);

    // Alert mode for good; the two flags say which buttons show. Captions stay.
    void setAlertMode(const QString &text, bool retryVisible = true, bool cancelVisible = false);

    QPushButton *retryButton() const { return m_retryButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

protected:
    void applyState() override;
    QPushButton *shownButton() const override;
    void refreshButtons() override;
    bool escapePresses(QPushButton *button) const override;

private:
    QPushButton *m_retryButton;
    QPushButton *m_cancelButton;
};
