#pragma once

#include "com/util/Observable.h"
#include "components/PopUpContainer.h"

#include <QPointer>

class BusyIndicator;
class DownloadCatalogPopUpSkin;
class QLabel;
class QProgressBar;
class QPushButton;

// The progress box of the auto-login view: message line, busy indicator,
// progress bar, counters line and two buttons, Retry and Cancel. A press
// swaps which of the two shows and dispatches a bubbling
// "DOWNLOAD_RETRY_REQUEST" or "DOWNLOAD_CANCEL_REQUEST" on the popup; its
// owner decides. Escape presses the button shown, and so does Enter once the
// popup is an alert.
class DownloadCatalogPopupForAutoLogin : public PopUpContainer {
    Q_OBJECT
    QZM_OBSERVABLE(QString, tittle, setTittle)
    QZM_OBSERVABLE(double, cantidadDescargasPopUp, setCantidadDescargasPopUp)
    QZM_OBSERVABLE(double, cantidadDescargadosPopUp, setCantidadDescargadosPopUp)
    QZM_OBSERVABLE(double, porcentajeDescargado, setPorcentajeDescargado)
    QZM_OBSERVABLE(double, totalArchivosPorDescargar, setTotalArchivosPorDescargar)
    QZM_OBSERVABLE(double, totalArchivosDescargados, setTotalArchivosDescargados)
    QZM_OBSERVABLE(bool, cantidadDescargasVisible, setCantidadDescargasVisible)
    QZM_OBSERVABLE(bool, botonRetryVisible, setBotonRetryVisible)
    QZM_OBSERVABLE(bool, botonCancelVisible, setBotonCancelVisible)
public:
    explicit DownloadCatalogPopupForAutoLogin(QWidget *parent = nullptr);

    void setMessage(const QString &text);
    // Alert mode for good: busy indicator, counters and progress bar leave
    // the layout; the two flags say which buttons show. Captions stay.
    void setAlertMode(const QString &text, bool retryVisible = true, bool cancelVisible = false);
    bool isAlertMode() const { return m_alert; }

    DownloadCatalogPopUpSkin *skin() const { return m_skin; }
    QWidget *verticalGroup() const { return m_group; }
    QLabel *messageLabel() const { return m_messageLabel; }
    BusyIndicator *busyIndicator() const { return m_busyIndicator; }
    QProgressBar *downloadProgress() const { return m_downloadProgress; }
    QLabel *downloadedLabel() const { return m_downloadedLabel; }
    QPushButton *retryButton() const { return m_retryButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }

protected:
    void applyState() override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void refresh();
    void layoutGroup();
    void focusButton();
    QPushButton *shownButton() const;

    DownloadCatalogPopUpSkin *m_skin;
    QWidget *m_group;
    QLabel *m_messageLabel;
    BusyIndicator *m_busyIndicator;
    QProgressBar *m_downloadProgress;
    QLabel *m_downloadedLabel;
    QPushButton *m_retryButton;
    QPushButton *m_cancelButton;
    QPointer<QWidget> m_returnFocus;
    QString m_alertText;
    bool m_alert = false;
};
