#pragma once

#include <QGraphicsObject>
#include <QString>

class QGraphicsSceneMouseEvent;

// Base of the components that show a page's resources: a graphics object
// with a width and a height (written by Public::calculateDimensions).
//
// Life of a component: its creator makes it without a parent, sets its
// fields, then adds it to a layer or a container; at that first parenting the
// component reads its fields once (creationComplete). When it is taken off its
// parent it releases what it holds (removedFromParent).
class PageComponent : public QGraphicsObject {
    Q_OBJECT
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY widthChanged)
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY heightChanged)
public:
    explicit PageComponent(QGraphicsItem *parent = nullptr);
    ~PageComponent() override;

    double width() const { return m_width; }
    double height() const { return m_height; }
    void setWidth(double w);
    void setHeight(double h);
    void setSize(double w, double h);

    // Runs the creation step once; the first parenting calls it.
    void initialize();
    bool isInitialized() const { return m_initialized; }

    // What the page asks of its shown components; a component that offers
    // an operation overrides both members.
    virtual bool offersRefresh() const { return false; }
    virtual void refresh() {}
    virtual bool offersRemove() const { return false; }
    virtual void remove(bool animated = true) { Q_UNUSED(animated) }

    // A component whose behaviour is not built yet shows a neutral
    // placeholder: its bounds drawn and its kind written in them.
    bool isPlaceholder() const { return !m_placeholderKind.isEmpty(); }
    QString placeholderKind() const { return m_placeholderKind; }

    // Presses and releases on the component go up as bubbling ItemSelectEvents.
    bool relaysPresses() const { return m_relaysPresses; }

    // The point of the stage (the window around the first view of the
    // item's scene) under a scene point; the scene point itself without a view.
    static QPointF stagePoint(const QGraphicsItem *item, const QPointF &scenePos);
    // Dispatches a bubbling ItemSelectEvent of that type on source.
    static void relayPress(QGraphicsObject *source, const QString &type, const QPointF &scenePos);

    QRectF boundingRect() const override { return {0, 0, m_width, m_height}; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

signals:
    void widthChanged();
    void heightChanged();

protected:
    virtual void creationComplete() {}
    virtual void removedFromParent() {}
    virtual void sizeChanged() {}

    void setPlaceholder(const QString &kind);
    void setRelaysPresses(bool on);
    // Draws the placeholder frame and kind into rect.
    void paintPlaceholder(QPainter *painter, const QRectF &rect) const;

    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    double m_width = 0;
    double m_height = 0;
    bool m_initialized = false;
    bool m_relaysPresses = false;
    QString m_placeholderKind;
};
