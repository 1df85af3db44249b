#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTimer>

class BubblingEvent;
class CatalogContentView;
class SharePopup;
class QWidget;

// The long press on a page of the catalog view and the share chooser it
// opens: a press held 400 ms shows the press animation under the pointer,
// held 650 ms more (with at most eight pointer moves and no swipe of the
// pager) it opens the chooser; the chooser's answer is handed to the share
// functions with the pressed view and the visible page.
class CatalogLongPress : public QObject {
    Q_OBJECT
public:
    explicit CatalogLongPress(CatalogContentView &view);
    ~CatalogLongPress() override;

    // The wait before the press animation (400 ms) and the animation's run
    // before the chooser opens (650 ms).
    QTimer &pressDelayer() { return m_pressDelayer; }
    QTimer &pressTimer() { return m_pressTimer; }
    // a scroll of the pager began after the press under way
    bool preventSharePopup() const { return m_preventSharePopup; }
    void setPreventSharePopup(bool on) { m_preventSharePopup = on; }

    // Presses are heard only while sharing is allowed; not listening ends a
    // long press under way.
    void listenLongPress(bool on);
    bool isListeningPresses() const { return m_listeningPresses; }
    // pointer moves count while the press animation runs
    bool isListeningMoves() const { return m_listeningMoves; }
    // a swipe of the pager took the press: the long press ends as on a release
    void scrollStarted();

    QWidget *touchLoader() const { return m_touchLoader; }
    QObject *longClickReference() const { return m_longClickReference; }
    int moveMouseCount() const { return m_moveMouseCount; }
    SharePopup *sPopUp() const;

    void itemPage_MouseDown(BubblingEvent &event);
    void itemPage_MouseUp(BubblingEvent &event);
    void handleTouch();
    void mainContainer_mouseMoveHandler();
    void pressTimerHandler();
    void cancelLongPress();

    void cancelSharePopup();
    void facebookShareHandler(BubblingEvent &event);
    void mailShareHandler(BubblingEvent &event);
    void androidShareHandler(BubblingEvent &event);
    void copyShareHandler(BubblingEvent &event);
    void twitterShareHandler(BubblingEvent &event);

private:
    void listenShareAnswers(bool on);
    void closeSharePopup();

    CatalogContentView &m_view;
    QTimer m_pressDelayer;
    QTimer m_pressTimer;
    bool m_preventSharePopup = false;
    bool m_listeningPresses = false;
    bool m_listeningMoves = false;
    int m_moveMouseCount = 0;
    QPointF m_touchPoint;
    QPointer<QObject> m_touchTarget;
    QPointer<QObject> m_longClickReference;
    QPointer<SharePopup> m_sPopUp;
    QWidget *m_touchLoader = nullptr;
};
