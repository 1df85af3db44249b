#pragma once

#include "components/PageComponent.h"

#include <QList>
#include <QPointer>
#include <QTimer>
#include <optional>

class HorizontalScroller;
class QGraphicsEllipseItem;
class QPropertyAnimation;
class QParallelAnimationGroup;
class Resource;

// The slider of a "PAGE_SLI" item; the item's children are the slides, in one
// of three kinds named by the settings attribute sliderType: "1" a swipe row
// with dots, "2" a 360-degree slider turned by dragging, "3" an autoplay
// cross-fade. A slide is a child shown "LAYOUT" of type "IMAGE" ("SWF" too in
// the swipe kind); the other children are never shown.
//
// Until it starts the slider shows its first slide under a loading cover;
// startSlider adds the others and starts the kind's behaviour. Presses and
// releases are relayed; the drag of the 360-degree kind dispatches the
// bubbling "SLIDER__TOUCH_BEGIN" and "SLIDER__TOUCH_END", and so does a press
// on a running swipe row of more than one slide, so that the pages around
// hold still while the row is swiped.
class SliderContainer : public PageComponent {
    Q_OBJECT
public:
    static inline const QString SLIDERTYPE_NORMAL = QStringLiteral("1");
    static inline const QString SLIDERTYPE_360 = QStringLiteral("2");
    static inline const QString SLIDERTYPE_AUTOPLAY = QStringLiteral("3");
    static inline const QString STATE_CREATED = QStringLiteral("STATE_CREATED");
    static inline const QString STATE_RUNNING = QStringLiteral("STATE_RUNNING");
    static constexpr QRgb dotColor = 0x7A7A7A;
    static constexpr QRgb dotColorActive = 0xFFFFFF;

    explicit SliderContainer(QGraphicsItem *parent = nullptr);
    ~SliderContainer() override;

    // Set by the creator before the slider is added.
    QPointer<Resource> resource;

    // Adds the other slides and starts the slider; nothing when it runs already.
    virtual void startSlider();

    QString tipoSlider() const { return m_tipoSlider; }
    QString state() const { return m_state; }
    int cantidadItems() const { return int(m_arrayImagenes.size()); }
    int imagenActual() const { return m_imagenActual; }
    int imagenAnterior() const { return m_imagenAnterior; }
    QString horizontalScrollEnabled() const { return m_horizontalScrollEnabled; }
    // The slide elements in their order, and the child resource each shows.
    QList<PageComponent *> arrayImagenes() const;
    QList<Resource *> slideResources() const;
    // The child resource of the slide in view; none without slides.
    Resource *currentSlideResource() const;

    // The swipe kind's scroller and dots; the fade group of the other kinds;
    // the drag surface (360-degree kind, once started); the loading cover
    // (none once it has gone).
    HorizontalScroller *listaScroller() const { return m_listaScroller; }
    PageComponent *dotsRow() const { return m_dots; }
    QList<QGraphicsEllipseItem *> dots() const { return m_dotItems; }
    PageComponent *grupoFade() const { return m_grupoFade; }
    PageComponent *swiper() const { return m_swiper; }
    PageComponent *loader() const { return m_loader; }

    // The autoplay period (5000 ms; tests lower it) and the cross-fade.
    QTimer &autoplayTimer() { return m_timer; }
    int fadeDuration = 600;

    // The swipe kind's dot rule: the slide index at a scroll position.
    static int slideIndexAt(double position, double slideWidth, int count);
    // The 360-degree kind's step of a pointer dx pixels from the drag's start:
    // dx / 50 rounded to the nearest whole number, halves upwards, negated.
    static int dragStep(double dx);

protected:
    void creationComplete() override;
    void removedFromParent() override;
    void sizeChanged() override;

private:
    friend class SliderDragSurface;
    bool isSlide(const Resource *child) const;
    bool isLayout() const;
    QSizeF popUpSize() const;
    void start();
    void addSlide(Resource *child);
    void placeRow();
    void buildDots();
    void scrollChanged(double position);
    void markDot(int index);
    void layoutPassed();
    void autoplayTick();
    void showSlide(int from, int to);
    void dragBegan(const QPointF &stagePos);
    void dragMoved(const QPointF &stagePos);
    void dragEnded();
    void swipePressed(const QPointF &scenePos);
    void swipeEnded();

    QString m_tipoSlider;
    QString m_state;
    QString m_horizontalScrollEnabled = QStringLiteral("off");
    int m_imagenActual = 0;
    int m_imagenAnterior = 0;
    double m_xInicial = 0;
    double m_xFinal = 0;
    std::optional<int> m_lastUpdateFrame;
    bool m_dragging = false;
    bool m_swiping = false;
    bool m_waitingLayout = false;

    struct Slide {
        QPointer<PageComponent> element;
        QPointer<Resource> resource;
        bool fillsSlider; // sized to 100 % of the slider
    };
    QList<Slide> m_arrayImagenes;

    PageComponent *m_grupoScroller = nullptr;
    HorizontalScroller *m_listaScroller = nullptr;
    PageComponent *m_grupoFade = nullptr;
    PageComponent *m_swiper = nullptr;
    PageComponent *m_loader = nullptr;
    PageComponent *m_dots = nullptr;
    QList<QGraphicsEllipseItem *> m_dotItems;
    QPointer<QPropertyAnimation> m_fadeIn;
    QPointer<QPropertyAnimation> m_fadeOut;
    QPointer<QParallelAnimationGroup> m_fade;
    QTimer m_timer;
};
