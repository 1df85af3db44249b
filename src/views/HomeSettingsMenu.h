#pragma once

#include "com/SettingsCallout.h"
#include "components/AboutPopUp.h"
#include "components/FacebookSessionPopUp.h"

#include <QObject>
#include <QPointer>

class QWidget;

// The home view's settings callout and what its entries open: the about
// box and the Facebook account popup; its sign-out entry is reported.
// The callout shows in the window, outside the view, and this part deletes
// it; it may go with the window first.
class HomeSettingsMenu : public QObject {
    Q_OBJECT
public:
    // view: the owner of the popups; state: their layout state
    HomeSettingsMenu(QWidget *view, const QString &state);
    ~HomeSettingsMenu() override;

    // Opens the callout anchored to anchor, or closes it when it is open.
    void openSettingsCallout(QWidget *anchor);
    void closeSettingsCallout();
    // Re-centres the popups that are open.
    void centerPopUps();

    SettingsCallout *settingsCallout() const { return m_settingsCallout; }
    AboutPopUp *aboutPopUp() const { return m_aboutPopUp; }
    FacebookSessionPopUp *facePopUp() const { return m_facePopUp; }

signals:
    // the callout's sign-out entry
    void logoutRequested();

private:
    void onCalloutEntry(const QString &type);
    void openAboutPopUp();
    void openFacebookPopUp();
    void facePopUpClickOutSide();
    void facePopupClose();

    QWidget *m_view;
    QString m_state;
    QPointer<SettingsCallout> m_settingsCallout;
    QPointer<AboutPopUp> m_aboutPopUp;
    QPointer<FacebookSessionPopUp> m_facePopUp;
};
