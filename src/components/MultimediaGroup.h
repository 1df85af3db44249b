#pragma once

#include <QGraphicsObject>
#include <QList>
#include <QString>

// One layer of a page: holds its elements, front-most last.
class MultimediaLayer : public QGraphicsObject {
    Q_OBJECT
public:
    using QGraphicsObject::QGraphicsObject;
    QRectF boundingRect() const override { return {}; }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}
};

// The display group of a page with its five layers, back to front:
// "-2" capaFondo, "-1" capaMedioMenos, "0" capaMedio, "1" capaMedioMas, "2" capaAdelante.
class MultimediaGroup : public QGraphicsObject {
    Q_OBJECT
public:
    explicit MultimediaGroup(QGraphicsItem *parent = nullptr);

    MultimediaLayer *capaFondo;
    MultimediaLayer *capaMedioMenos;
    MultimediaLayer *capaMedio;
    MultimediaLayer *capaMedioMas;
    MultimediaLayer *capaAdelante;

    // nullptr for a key other than "-2".."2"
    MultimediaLayer *layer(const QString &key) const;
    // The five layers, back to front.
    QList<MultimediaLayer *> layers() const;

    // Empties the five layers, from "-2" to "2"; the elements are released.
    void removeAllLayersElements();

    QRectF boundingRect() const override { return {}; }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}
};
