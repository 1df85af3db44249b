#pragma once

#include "com/util/Observable.h"
#include "components/PopUpContainer.h"

#include <QPointer>

class DownloadCatalogPopUpSkin;
class QLabel;
class QPushButton;

// A modal box with one or two lines and a close button; the button only
// dispatches a bubbling "CLOSE_MESSAGE_REQUEST" on the popup. Shown, it takes
// the keyboard focus on its button; Enter and Escape press the button. Hidden,
// it gives the focus back to where it was.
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
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void refresh();
    void layoutControls();

    DownloadCatalogPopUpSkin *m_skin;
    QLabel *m_first;
    QLabel *m_second;
    QPushButton *m_closeButton;
    QPointer<QWidget> m_returnFocus;
};
