#pragma once

#include "components/PageComponent.h"

#include <QAbstractAnimation>
#include <QPointer>
#include <QPropertyAnimation>
#include <QVariantMap>
#include <functional>

class IconItem;
class QAbstractAnimation;
class QPropertyAnimation;

// The values a group overlay tween runs to: property name -> target value
// (groupX, groupY, scaleX, scaleY, opacity, rotation), after a delay. A tween
// without values still waits out its delay and duration.
struct GroupTween {
    QVariantMap values;
    double delay = 0; // seconds
};

// The overlay that a group button opens in a layer of its page: an optional
// frame picture, the media at child index 1 and an optional close picture.
// It scales and turns about its top-left corner. When its creation completes
// it places the close picture, runs its in-tween on the next frame (or none)
// and then reports "groupContainerMediaReady". A tap on the close picture
// dispatches "closeGroup" (bubbling); every press on the overlay or its media
// dispatches "groupContainerClicked" (bubbling).
class GroupButtonContainer : public PageComponent {
    Q_OBJECT
    Q_PROPERTY(double groupX READ groupX WRITE setGroupX)
    Q_PROPERTY(double groupY READ groupY WRITE setGroupY)
    Q_PROPERTY(double scaleX READ scaleX WRITE setScaleX)
    Q_PROPERTY(double scaleY READ scaleY WRITE setScaleY)
public:
    static inline const QString GROUP_CONTAINER_CLICKED = QStringLiteral("groupContainerClicked");
    static inline const QString GROUP_CONTAINER_MEDIA_READY = QStringLiteral("groupContainerMediaReady");
    static inline const QString CLOSE_GROUP = QStringLiteral("closeGroup");
    static inline const QString closePicture = QStringLiteral(":/components/images/close.svg");
    static inline const QString framePicture = QStringLiteral(":/components/images/marcoalpha.svg");

    explicit GroupButtonContainer(QGraphicsItem *parent = nullptr);
    ~GroupButtonContainer() override;

    // the place in the layer's coordinates; the item's position
    double groupX() const { return x(); }
    double groupY() const { return y(); }
    void setGroupX(double v) { setX(v); }
    void setGroupY(double v) { setY(v); }
    double groupWidth() const { return width(); }
    double groupHeight() const { return height(); }
    void setGroupWidth(double v) { setWidth(v); }
    void setGroupHeight(double v) { setHeight(v); }
    // horizontal and vertical scale about the top-left corner
    double scaleX() const { return m_scaleX; }
    double scaleY() const { return m_scaleY; }
    void setScaleX(double v);
    void setScaleY(double v);

    double definitiveX = 0;
    double definitiveY = 0;
    // the element shown; for a "PAGE_GRO" item a GroupContainer
    QPointer<PageComponent> media;
    bool cerrarVisible = false;
    bool marcoVisible = false;
    QString botonCerrarAdentro = QStringLiteral("0");

    // the in-tween, when there is one
    bool hasAnimation = false;
    GroupTween animationParams;
    double animationDuration = 0; // seconds

    // Tween and fade lengths are multiplied by this (tests lower it).
    double timeScale = 1.0;
    // Length of the close picture's fades, milliseconds.
    int closeFadeMs = 250;

    // Puts element at child index 1 (between the frame and the close picture) as the media.
    void setMedia(PageComponent *element);
    // Takes the media out; a web-view element and the Android native video get remove(),
    // and the video stays the media.
    void removeMedia();
    // Stops taking close-picture taps and fades the close picture out when it is fully shown.
    void hideCloseButton();
    // Runs a tween of this overlay towards values over duration seconds after
    // its delay; done runs at its end. Replaces a tween under way.
    void runTween(const GroupTween &tween, double duration, std::function<void()> done);
    bool isTweening() const { return m_tween != nullptr; }

    double cerrarX() const { return m_cerrarX; }
    double cerrarY() const { return m_cerrarY; }
    // "SMALL" (the close picture 50 x 50) or "MEDIUM" (the same)
    QString currentState() const { return m_state; }
    void setCurrentState(const QString &state);
    QGraphicsObject *imgMarco() const { return m_imgMarco; }
    IconItem *img() const { return m_img; }
    bool takesCloseTaps() const { return m_closeTaps; }

    // Places the close picture by the overlay's size and resting place.
    void placeCloseButton();

signals:
    void pressed(const QPointF &scenePos);
    void released(const QPointF &scenePos);

protected:
    void creationComplete() override;
    void sizeChanged() override;
    bool sceneEventFilter(QGraphicsItem *watched, QEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void applyTransform();
    void applyState();
    void reportReady();
    void fadeClose(double to);
    void notePress(const QPointF &scenePos);

    QPointer<QGraphicsObject> m_imgMarco;
    IconItem *m_img;
    QPointer<QAbstractAnimation> m_tween;
    QPointer<QPropertyAnimation> m_closeFade;
    QString m_state = QStringLiteral("SMALL");
    double m_scaleX = 1;
    double m_scaleY = 1;
    double m_cerrarX = 0;
    double m_cerrarY = 0;
    bool m_closeTaps = false;
    const QEvent *m_pressSeen = nullptr;
};
