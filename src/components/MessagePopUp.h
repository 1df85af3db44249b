#pragma once

#include "com/util/Observable.h"
#include "components/PopUpContainer.h"

class DownloadCatalogPopUpSkin;
class QLabel;
class QPushButton;

// A modal box with one or two lines and a close button; the button only
// dispatches a bubbling "CLOSE_MESSAGE_REQUEST" on the popup.
class MessagePopUp : public PopUpContainer {
    Q_OBJECT
    QZM_OBSERVABLE(QString, firstMessage, setFirstMessage)
    QZM_OBSERVABLE(QString, secondMessage, setSecondMessage)
    QZM_OBSERVABLE(bool, secondMessageVisible, setSecondMessageVisible)
public:
    explicit MessagePopUp(QWidget *parent = nullptr);

    QLabel *firstLabel() const { return m_first; }
    QLabel *secondLabel() const { return m_second; }
    QPushButton *closeButton() const { return m_closeButton; }

protected:
    void applyState() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    void layoutControls();

    DownloadCatalogPopUpSkin *m_skin;
    QLabel *m_first;
    QLabel *m_second;
    QPushButton *m_closeButton;
};
