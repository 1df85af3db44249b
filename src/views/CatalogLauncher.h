#pragma once

#include "components/BuildingCatalogPopUp.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>

class NavigatorView;
class QWidget;

// Takes the current catalog from the view that chose it into its viewer:
// fades the view out, locks the stage to the catalog's orientation and waits
// until it has turned, shows "Building Content", builds the catalog's pages
// and pushes the catalog view or the document view. Owned by the view that
// launches; what the view does around the launch it does on the signals.
class CatalogLauncher : public QObject {
    Q_OBJECT
public:
    // The viewers the launch ends in, by their registered names.
    static inline const QString CATALOG_VIEW = QStringLiteral("CatalogContentView");
    static inline const QString DOCUMENT_VIEW = QStringLiteral("DocumentContentView");

    // sizeState: the layout state the "Building Content" popup takes
    CatalogLauncher(NavigatorView *view, const QString &sizeState);
    ~CatalogLauncher() override;

    // intervals, lowered by tests: the pause before the build and before the
    // push, the fade, the orientation poll, and how long a stage that does
    // not turn is waited for before the catalog opens all the same
    int stepDelay = 300;
    int fadeDuration = 300;
    int orientationPoll = 10;
    int orientationWaitLimit = 3000;
    // how long the screen keeps the closed popup while the viewer has not
    // begun to fade in
    int popUpHoldLimit = 250;

    // the navigator's action bar fades with the view
    bool fadesActionBar = false;
    // "V" or "H" for the shape in use; the view's own shape when unset
    std::function<QString()> actualOrientation;
    // the colour the view fades into; what lies behind the view when unset
    std::function<QColor()> curtainColor;

    // Fades the view out and runs the launch.
    void start();
    // Fades the view (and the action bar) back in where the launch left them out.
    void fadeIn();

    BuildingCatalogPopUp *cPopUp() const { return m_cPopUp; }
    bool isOrientationWaitRunning() const { return m_orientationChangeTimer.isActive(); }
    // 1 when the view shows, 0 when it is faded out
    double alpha() const;
    QString getActualOrientation() const;

signals:
    // each check of the stage's turn, before it compares
    void checkingRotation();
    // the viewer is about to be pushed
    void pushing();
    // the viewer has been pushed
    void pushed();
    // the structure could not be built or no viewer is registered: the
    // popup is closed, the stage free and the view fading back in
    void failed();

private:
    void fade(QWidget *target, bool in, std::function<void()> done = {});
    void onFadeOutComplete();
    void setCatalogOrientation();
    void checkScreenRotation();
    void orientationTimerHandle();
    void onBuildingCatalogPopUpOpen();
    void loadCatalogStructure();
    void lauchCatalog();
    void afterPause(void (CatalogLauncher::*step)());
    void launchFailed();

    NavigatorView *m_view;
    QString m_sizeState;
    QPointer<BuildingCatalogPopUp> m_cPopUp;
    QTimer m_orientationChangeTimer;
    qint64 m_orientationWaitStart = 0;
};
