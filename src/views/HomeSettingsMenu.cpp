/*
 * Turns clicks in the settings callout into the about box, the Facebook popup or a sign-out
 * signal. The callout is created once and reused, while each popup is created on demand and lives
 * until its close request. A non-null popup pointer means that popup is open, so it also guards
 * against a second one.
 */
#include "views/HomeSettingsMenu.h"

#include "com/Constants.h"
#include "com/core/BubblingEvent.h"
#include "views/HomePopUps.h"

HomeSettingsMenu::HomeSettingsMenu(QWidget *view, const QString &state) : QObject(view), m_view(view), m_state(state)
{
    m_settingsCallout = new SettingsCallout(view);
    m_settingsCallout->setCurrentState(state);
    connect(m_settingsCallout, &SettingsCallout::entryClicked, this, &HomeSettingsMenu::onCalloutEntry);
    connect(m_settingsCallout, &SettingsCallout::mouseDownOutside, this, &HomeSettingsMenu::closeSettingsCallout);
}

HomeSettingsMenu::~HomeSettingsMenu()
{
    // The pointer is null when the callout went first, and deleting null does nothing.
    delete m_settingsCallout;
    if (m_facePopUp)
        m_facePopUp->detachWebView();
}

void HomeSettingsMenu::openSettingsCallout(QWidget *anchor)
{
    if (!m_settingsCallout)
        return;
    if (m_settingsCallout->isOpen()) {
        closeSettingsCallout();
        return;
    }
    m_settingsCallout->open(anchor);
}

void HomeSettingsMenu::closeSettingsCallout()
{
    if (m_settingsCallout)
        m_settingsCallout->close();
}

void HomeSettingsMenu::centerPopUps()
{
    // Both pointers are cast to the shared base so one loop serves them; a popup that is not open
    // gives null and is skipped.
    for (PopUpContainer *p :
         {static_cast<PopUpContainer *>(m_aboutPopUp.data()), static_cast<PopUpContainer *>(m_facePopUp.data())})
        if (p)
            p->centerOnOwner();
}

void HomeSettingsMenu::onCalloutEntry(const QString &type)
{
    // The callout closes before the entry is acted on, so it does not stay over the popup that
    // opens next.
    closeSettingsCallout();
    if (type == SettingsCallout::ABOUT_CLICK)
        openAboutPopUp();
    else if (type == SettingsCallout::LOGOUT_CLICK)
        emit logoutRequested();
    else if (type == SettingsCallout::FACEBOOK_CLICK)
        openFacebookPopUp();
}

void HomeSettingsMenu::openAboutPopUp()
{
    if (m_aboutPopUp)
        return;
    m_aboutPopUp = new AboutPopUp(m_view);
    m_aboutPopUp->resize(HomePopUps::popUpSize(m_state, 350, 250));
    m_aboutPopUp->setCurrentState(m_state);
    EventListeners::listen(m_aboutPopUp, Constants::CLOSE_ABOUT_REQUEST, this, [this](BubblingEvent &e) {
        e.accept();
        if (AboutPopUp *p = m_aboutPopUp) {
            // Cleared before close(), so code that runs during the closing already sees no about
            // box, and a later request creates a new one.
            m_aboutPopUp = nullptr;
            p->close();
        }
    });
    m_aboutPopUp->open(m_view, true);
    m_aboutPopUp->centerOnOwner();
}

void HomeSettingsMenu::openFacebookPopUp()
{
    if (m_facePopUp)
        return;
    m_facePopUp = new FacebookSessionPopUp(m_view);
    m_facePopUp->resize(HomePopUps::popUpSize(m_state, 350, 250));
    m_facePopUp->setCurrentState(m_state);
    // The popup's own close request ends in facePopupClose(), while a press outside it ends in
    // facePopUpClickOutSide(), which detaches the web view itself before closing.
    EventListeners::listen(m_facePopUp, Constants::CLOSE_FACEBOOK_REQUEST, this, [this](BubblingEvent &e) {
        e.accept();
        facePopupClose();
    });
    connect(m_facePopUp, &PopUpContainer::mouseDownOutside, this, &HomeSettingsMenu::facePopUpClickOutSide);
    m_facePopUp->open(m_view, true);
    m_facePopUp->centerOnOwner();
}

void HomeSettingsMenu::facePopUpClickOutSide()
{
    if (FacebookSessionPopUp *p = m_facePopUp) {
        m_facePopUp = nullptr;
        p->detachWebView();
        p->close();
    }
}

void HomeSettingsMenu::facePopupClose()
{
    if (FacebookSessionPopUp *p = m_facePopUp) {
        m_facePopUp = nullptr;
        // the popup takes its web view off the stage as it closes
        p->close();
    }
}
