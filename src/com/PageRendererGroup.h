#pragma once

#include "com/Page.h"
#include "components/PageComponent.h"

#include <QPointer>
#include <QString>

class BubblingEvent;
class ImageCoverGroup;
class MultimediaGroup;
class QParallelAnimationGroup;
class QPropertyAnimation;
struct StatisticsRecord;

// One page slot of the catalog view's pager: the page picture (its cover)
// with the page's five resource layers over it. It relays presses on the
// page picture for the long press, adds the page to the click records of
// its components, records the page's open and close, and carries a
// double-tap zoom.
class PageRendererGroup : public PageComponent {
    Q_OBJECT
    Q_PROPERTY(Page *page READ page NOTIFY pageChanged)
public:
    static inline const QString GRUPO_MULTIMEDIA_UPDATE_COMPLETE = QStringLiteral("grupoMultimediaUpdateComplete");
    static inline const QString ALL_MULTIMEDIA_REMOVED = QStringLiteral("allMultimediaRemoved");
    static inline const QString ZOOM_EFFECT_END = QStringLiteral("zoomEffectEnd");

    explicit PageRendererGroup(QGraphicsItem *parent = nullptr);
    ~PageRendererGroup() override;

    // null while the slot is not built
    Page *page() const { return m_page; }
    double numeroPagina = 0;
    QString estado() const { return m_estado; }
    QString zoomState() const { return m_zoomState; }

    // Builds the slot for the page: cover first, painting at the cover's
    // first layout pass, then "grupoMultimediaUpdateComplete".
    void initiaizePage(Page *page);
    // Tears a built slot down and sends "allMultimediaRemoved".
    void removeAllResourcesAndCovers();

    void closeHTMLGroupResources();
    void closeGroupResources();
    void closeGroupResourcesRepeatAnimation();
    void removeAllCloseOutsideGroupResources();
    void notificarPaginaVisible(bool pageChanged = false);

    void statisticsOpenPage();
    void statisticsClosePage();

    // Zooms in at (x, y) or back out; nothing while a zoom plays.
    void changeZoomStateToPoint(double x, double y);
    bool isZooming() const;
    // length of each zoom animation (tests lower it)
    int zoomDuration = 500;

    // The groups of the slot, made on first use (the slot's first build,
    // its first zoom or a call here); an unbuilt slot paints its background
    // itself.
    PageComponent *grupoCover() const;
    MultimediaGroup *grupoMultimedia() const;
    PageComponent *zoomGroup() const;
    ImageCoverGroup *cover() const { return m_cover; }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

signals:
    void pageChanged();

protected:
    void sizeChanged() override;

private:
    friend class PageCoverPressGroup;
    void coverCompleted();
    void multimediaReady();
    void notification(BubblingEvent &event);
    StatisticsRecord pageRecord() const;
    void zoomEnded();
    void makeZoomAnimations();
    void makeGroups() const;

    QPointer<Page> m_page;
    QString m_estado;
    QString m_zoomState;
    // null until first used: most slots of a long catalog are never built
    mutable PageComponent *m_zoomScroll = nullptr;
    mutable PageComponent *m_zoomGroup = nullptr;
    mutable PageComponent *m_grupoFondo = nullptr;
    mutable PageComponent *m_grupoCover = nullptr;
    // above the cover group
    mutable MultimediaGroup *m_grupoMultimedia = nullptr;
    QPointer<ImageCoverGroup> m_cover;
    // null until the first zoom
    QParallelAnimationGroup *m_zoomIn = nullptr;
    QParallelAnimationGroup *m_zoomOut = nullptr;
    QPropertyAnimation *m_scaleIn = nullptr;
    QPropertyAnimation *m_scaleOut = nullptr;
    QPropertyAnimation *m_animateHorizontalPositionIN = nullptr;
    QPropertyAnimation *m_animateVerticalPositionIN = nullptr;
    QPropertyAnimation *m_animateScrollPosition = nullptr;
};
