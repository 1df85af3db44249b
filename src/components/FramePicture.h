#pragma once

#include <QGraphicsObject>
#include <QSizeF>
#include <QSvgRenderer>

// An SVG picture stretched over the size it is given (the frame of an
// overlay or a popup); nothing is drawn while the size is empty.
class FramePicture : public QGraphicsObject {
public:
    FramePicture(const QString &svgFile, QGraphicsItem *parent);

    void setSize(double w, double h);

    QRectF boundingRect() const override { return {QPointF(0, 0), m_size}; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override;

private:
    QSvgRenderer m_renderer;
    QSizeF m_size;
};
