#pragma once

#include <QGraphicsObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "components/IconTapArea.h"
class IconTapArea;
#include <QGraphicsSceneMouseEvent>
class Resource;

// The icons a button class carries: twelve type pictures and the nine
// animations "BOTON1" to "BOTON9", each 55 x 55.
struct ButtonIconSet {
    QString iconImage, iconVideo, iconAudio, iconWeb, iconMail, iconMap, iconGoTo, iconSwf, iconSlider, iconGroup,
        iconPdf, iconGallery;
    QStringList iconBoton; // iconBoton1 .. iconBoton9

    // The set of the popup link.
    static const ButtonIconSet &linkIcons();
};

// The face of a resource button (the popup link, the group button): an icon
// square chosen from the resource's button kind (settings "tipoBoton") and
// type, inside a tap area at the button rectangle. An empty "tipoBoton" is
// written back as "DEFAULT"; a transparent resource keeps an invisible face
// that still takes taps.
class ResourceButtonFace : public QGraphicsObject {
    Q_OBJECT
public:
    static inline const QString DEFAULT = QStringLiteral("DEFAULT");

    ResourceButtonFace(const ButtonIconSet &icons, QGraphicsItem *parent = nullptr);
    ~ResourceButtonFace() override;

    // The side of the icon square: the smaller of the two sides at 80 %, each
    // cut to a whole number, at most 45.
    static int iconSide(double width, double height);
    // The type picture of a resource type; iconImage for any other type.
    static QString typePicture(const ButtonIconSet &icons, const QString &type);
    // The animation named by a button kind ("BOTON1" to "BOTON9", exact); empty otherwise.
    static QString animation(const ButtonIconSet &icons, const QString &tipoBoton);

    // Draws the face once for resource at the button rectangle (the parent's coordinates).
    void draw(Resource *resource, double x, double y, double width, double height);
    // Drops the animation and clears the picture (the button leaves the display).
    void release();
    // Sends the face's presses and releases up from source as bubbling
    // ItemSelectEvents, as the source's own would go.
    void relayPressesFrom(QGraphicsObject *source);

    IconTapArea *buttonContainer() const { return m_buttonContainer; }
    // the type picture; null once taken out
    IconItem *img() const;
    // the animation and the part that stands with it; null once taken out
    IconItem *swf() const { return m_swf; }
    QGraphicsObject *swfClick() const { return m_swfClick; }
    QString imgSource() const { return m_imgSource; }
    int realButtonWidth() const { return m_realButtonWidth; }
    int realButtonHeight() const { return m_realButtonHeight; }

    QRectF boundingRect() const override { return {}; }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}

signals:
    void pressed(QGraphicsSceneMouseEvent *event);
    void released(QGraphicsSceneMouseEvent *event);
    void tapped();

private:
    void takeOutAnimation();

    ButtonIconSet m_icons;
    IconTapArea *m_buttonContainer;
    QPointer<IconItem> m_swf;
    QPointer<QGraphicsObject> m_swfClick;
    bool m_imgOut = false;
    QString m_imgSource;
    int m_realButtonWidth = 0;
    int m_realButtonHeight = 0;
};
