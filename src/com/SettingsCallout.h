#pragma once

#include <QFrame>
#include <QPointer>

class QKeyEvent;
class QPushButton;

// The settings callout of the home view: about, log-out and Facebook
// entries in a small box with an arrow, anchored to a button. It only
// reports the chosen entry, with a signal on itself that does not travel
// up ("settingsCalloutAboutClick", "settingsCalloutLogoutClick",
// "facebookCalloutLogoutClick"); its owner closes it. A press anywhere
// outside it while it is open is reported too.
class SettingsCallout : public QFrame {
    Q_OBJECT
public:
    static inline const QString ABOUT_CLICK = QStringLiteral("settingsCalloutAboutClick");
    static inline const QString LOGOUT_CLICK = QStringLiteral("settingsCalloutLogoutClick");
    static inline const QString FACEBOOK_CLICK = QStringLiteral("facebookCalloutLogoutClick");

    explicit SettingsCallout(QWidget *parent = nullptr);
    ~SettingsCallout() override;

    // Shows the callout in the anchor's window, its arrow under the anchor.
    // The content and its two flags are made at the first opening.
    void open(QWidget *anchor);
    void close();
    bool isOpen() const { return m_open; }

    bool logoutVisible() const { return m_logoutVisible; }
    bool osConfiguration() const { return m_osConfiguration; }
    QPushButton *botonAbout() const { return m_botonAbout; }
    QPushButton *botonLogOut() const { return m_botonLogOut; }
    QPushButton *botonFacebook() const { return m_botonFacebook; }

    QString currentState() const { return m_state; }
    void setCurrentState(const QString &state);

signals:
    // One per entry, with its event type.
    void entryClicked(const QString &type);
    void mouseDownOutside();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createContent();
    void applyState();
    void place();
    // a key pressed on one of the entries; true when it was taken
    bool entryKey(QPushButton *entry, QKeyEvent *event);

    QPushButton *m_botonAbout = nullptr;
    QPushButton *m_botonLogOut = nullptr;
    QPushButton *m_botonFacebook = nullptr;
    QPointer<QWidget> m_anchor;
    bool m_created = false;
    bool m_open = false;
    bool m_logoutVisible = true;
    bool m_osConfiguration = false;
    QString m_state = QStringLiteral("SMALL");
};
