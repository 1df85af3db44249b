#pragma once

#include <QGraphicsObject>
#include <QPointF>
#include <QString>
#include <memory>

class QGraphicsSceneMouseEvent;
class QSvgRenderer;

// A vector picture drawn into its square; its opacity is the item's.
class IconItem : public QGraphicsObject {
    Q_OBJECT
public:
    explicit IconItem(QGraphicsItem *parent = nullptr);
    ~IconItem() override;

    QString source() const { return m_source; }
    void setSource(const QString &source);
    bool hasPicture() const;
    double side() const { return m_side; }
    void setSide(double side);

    QRectF boundingRect() const override { return {0, 0, m_side, m_side}; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override;

private:
    QString m_source;
    std::shared_ptr<QSvgRenderer> m_renderer;
    double m_side = 0;
};

// The face of an icon button: a rectangle that answers presses, with one
// icon centred in it. A press and its release are reported wherever the
// release happens; a release inside the area after a press on it is a tap.
class IconTapArea : public QGraphicsObject {
    Q_OBJECT
public:
    explicit IconTapArea(QGraphicsItem *parent = nullptr);

    void setSize(double width, double height);
    double width() const { return m_width; }
    double height() const { return m_height; }
    IconItem *icon() const { return m_icon; }
    // Puts the icon square of that side in the middle of the area.
    void setIconSide(double side);

    QRectF boundingRect() const override { return {0, 0, m_width, m_height}; }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}

signals:
    void pressed(QGraphicsSceneMouseEvent *event);
    void released(QGraphicsSceneMouseEvent *event);
    void tapped();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    void placeIcon();

    IconItem *m_icon;
    double m_width = 0;
    double m_height = 0;
};
