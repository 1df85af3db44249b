#pragma once

#include "com/util/Observable.h"
#include "components/PopUpContainer.h"

#include <QPointer>

class BusyIndicator;
class DownloadCatalogPopUpSkin;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

// What every progress box of a download shows: message line, busy
// indicator, progress bar and counters line, in a column centred on the
// box. Subclasses add their buttons and say which one shows. Shown, the box
// takes the keyboard focus on that button; Escape presses it, and so does
// Enter once the box is an alert. Hidden, it gives the focus back to where
// it was.
class DownloadProgressPopUp : public PopUpContainer {
    Q_OBJECT
    QZM_OBSERVABLE(QString, tittle, setTittle)
    QZM_OBSERVABLE(double, cantidadDescargasPopUp, setCantidadDescargasPopUp)
    QZM_OBSERVABLE(double, cantidadDescargadosPopUp, setCantidadDescargadosPopUp)
    QZM_OBSERVABLE(double, porcentajeDescargado, setPorcentajeDescargado)
    QZM_OBSERVABLE(double, totalArchivosPorDescargar, setTotalArchivosPorDescargar)
    QZM_OBSERVABLE(double, totalArchivosDescargados, setTotalArchivosDescargados)
    QZM_OBSERVABLE(bool, cantidadDescargasVisible, setCantidadDescargasVisible)
public:
    // The message line, busy indicator, progress bar and counters line, made
    // alike wherever a download's progress is shown.
    struct ProgressParts {
        QLabel *message;
        BusyIndicator *busy;
        QProgressBar *progress;
        QLabel *counters;
    };
    static ProgressParts makeProgressParts(QWidget *parent);
    static QString countersText(double filesDone, double filesTotal, double mbLeft, double mbTotal);

    void setMessage(const QString &text);
    bool isAlertMode() const { return m_alert; }

    DownloadCatalogPopUpSkin *skin() const { return m_skin; }
    QWidget *verticalGroup() const { return m_group; }
    QLabel *messageLabel() const { return m_messageLabel; }
    BusyIndicator *busyIndicator() const { return m_busyIndicator; }
    QProgressBar *downloadProgress() const { return m_downloadProgress; }
    QLabel *downloadedLabel() const { return m_downloadedLabel; }

protected:
    explicit DownloadProgressPopUp(QWidget *parent);

    // the button row goes between the counters line and the bottom stretch
    void addButtons(QWidget *button);
    void addButtons(QLayout *row);
    // last step of a subclass's constructor: size, state and first refresh
    void finishSetup();
    // alert mode for good: busy indicator, counters and progress bar leave
    // the layout; endAlertMode() shows the result once the buttons are set
    void beginAlertMode(const QString &text);
    void endAlertMode();
    bool isSmall() const;
    static void styleButton(QPushButton *button, bool small, int smallWidth, int largeWidth);

    // the button that shows now, if any
    virtual QPushButton *shownButton() const = 0;
    virtual void refreshButtons() = 0;
    // whether Escape may press the button shown
    virtual bool escapePresses(QPushButton *) const { return true; }

    void refresh();
    void applyState() override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void layoutGroup();
    void focusButton();

    DownloadCatalogPopUpSkin *m_skin;
    QWidget *m_group;
    QVBoxLayout *m_column;
    QLabel *m_messageLabel;
    BusyIndicator *m_busyIndicator;
    QProgressBar *m_downloadProgress;
    QLabel *m_downloadedLabel;
    QPointer<QWidget> m_returnFocus;
    QString m_alertText;
    bool m_alert = false;
};
