#pragma once

#include "com/share/events/ShareEvent.h"
#include "components/BitmapImage.h"
#include "components/PopUpContainer.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <memory>
#include <optional>

class BusyIndicator;
class QLabel;
class SharePopUpSkin;
class ShareCancelButton;
class ShareSelectButton;
class ShareSocialButton;

namespace platform {
class WebView;
struct FacebookSession;
} // namespace platform

// The share chooser: the user picks the pressed item or a picture of the page
// in view, and a channel. It shares nothing and never closes itself; it asks
// its opener with one bubbling ShareEvent or a "CLOSE_SHARE_REQUEST".
// Facebook, e-mail and the share sheet ask 300 ms after their press, behind a
// loading view; a Facebook request waits for the client to be signed in.
class SharePopup : public PopUpContainer {
    Q_OBJECT
public:
    static inline const QStringList PERMISSIONS{QStringLiteral("user_photos"), QStringLiteral("publish_stream")};

    explicit SharePopup(QWidget *parent = nullptr);
    ~SharePopup() override;

    ShareMode selectModeVal = ShareMode::singleItem();

    // the wait between a delayed channel's press and its request (300 ms)
    QTimer timer;
    QString requestEvent() const { return m_requestEvent; }

    ShareSocialButton *facebookButton() const { return m_facebookButton; }
    ShareSocialButton *eMailButton() const { return m_eMailButton; }
    ShareSocialButton *androidShareButton() const { return m_androidShareButton; }
    ShareSocialButton *twitterButton() const { return m_twitterButton; }
    ShareSocialButton *copyButton() const { return m_copyButton; }
    ShareSelectButton *singleItem() const { return m_singleItem; }
    ShareSelectButton *printScreen() const { return m_printScreen; }
    ShareCancelButton *cancelButton() const { return m_cancelButton; }
    BitmapImage *botonCerrar() const { return m_botonCerrar; }
    QWidget *selectContainer() const { return m_selectContainer; }
    QWidget *loadingGroup() const { return m_loadingGroup; }
    SharePopUpSkin *skin() const { return m_skin; }
    platform::WebView *webView() const { return m_webView.get(); }
    double closeX() const { return m_closeX; }
    double closeY() const { return m_closeY; }

    // the mode toggles and the channel presses, as the buttons call them
    void selectSingleItem();
    void selectPrintScreen();
    void facebookPress();
    void mailPress();
    void androidSharePress();
    void copyPress();
    void twitterPress();
    // the cancel button and a press outside the chooser
    void cancelPress();
    // the close image of the sign-in
    void botonCerrarPress();

protected:
    void applyState() override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startDelayed(const QString &type);
    void timerHandler();
    void facebookAppLogin(const std::optional<platform::FacebookSession> &result);
    void facebookUserLogin(const std::optional<platform::FacebookSession> &result);
    void placeSignIn();
    void detachWebView();
    void dispatchShare(const QString &type);
    void requestClose();

    QString m_requestEvent;
    // a close request has been made: late answers are dropped
    bool m_closing = false;
    double m_closeX = 0;
    double m_closeY = 0;
    std::unique_ptr<platform::WebView> m_webView;
    QMetaObject::Connection m_stageResized;

    SharePopUpSkin *m_skin;
    QWidget *m_selectContainer;
    QWidget *m_loadingGroup;
    BusyIndicator *m_busyIndicator;
    QLabel *m_loadingText;
    QLabel *m_title;
    ShareSocialButton *m_facebookButton;
    ShareSocialButton *m_eMailButton;
    ShareSocialButton *m_androidShareButton;
    ShareSocialButton *m_twitterButton;
    ShareSocialButton *m_copyButton;
    ShareSelectButton *m_singleItem;
    ShareSelectButton *m_printScreen;
    ShareCancelButton *m_cancelButton;
    QPointer<BitmapImage> m_botonCerrar;
};
