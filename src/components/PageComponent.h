#pragma once

#include <QGraphicsObject>

// Base of the components that show a page's resources: a graphics object
// with a width and a height (written by Public::calculateDimensions).
class PageComponent : public QGraphicsObject {
    Q_OBJECT
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY heightChanged)
public:
    using QGraphicsObject::QGraphicsObject;

    double width() const { return m_width; }
    double height() const { return m_height; }
    void setWidth(double w)
    {
        if (w == m_width)
            return;
        prepareGeometryChange();
        m_width = w;
        emit widthChanged();
    }
    void setHeight(double h)
    {
        if (h == m_height)
            return;
        prepareGeometryChange();
        m_height = h;
        emit heightChanged();
    }

    QRectF boundingRect() const override { return {0, 0, m_width, m_height}; }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}

signals:
    void widthChanged();
    void heightChanged();

private:
    double m_width = 0;
    double m_height = 0;
};
