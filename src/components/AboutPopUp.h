#pragma once

#include "components/PopUpContainer.h"

class BitmapImage;
class DownloadCatalogPopUpSkin;
class QLabel;
class QPushButton;

// The about box: the product's small logo, the about text with the
// application's version and a close button, which only dispatches a
// bubbling "CLOSE_ABOUT_REQUEST" on the box.
class AboutPopUp : public PopUpContainer {
    Q_OBJECT
public:
    static inline const QString LOGO = QStringLiteral(":/components/images/logoQZMSmall.svg");

    explicit AboutPopUp(QWidget *parent = nullptr);

    QPushButton *closeButton() const { return m_closeButton; }
    QLabel *aboutLabel() const { return m_about; }
    BitmapImage *logoQZMSmall() const { return m_logo; }

protected:
    void applyState() override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void layoutControls();

    DownloadCatalogPopUpSkin *m_skin;
    BitmapImage *m_logo;
    QLabel *m_about;
    QPushButton *m_closeButton;
};
