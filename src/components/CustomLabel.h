#pragma once

#include "components/PageComponent.h"

#include <QColor>
#include <QFont>
#include <QMarginsF>

// The text label of a "TEXT" item. Its fields are read once, when its
// creation completes; the text is plain text, wrapped in the label's box, at
// the font size of the settings whatever the page's scale.
class CustomLabel : public PageComponent {
    Q_OBJECT
public:
    explicit CustomLabel(QGraphicsItem *parent = nullptr);

    QString fontFamily;
    QString fontColor; // RRGGBB, no prefix; empty is black
    int fontSize = 0;
    QString fontAlpha; // a number from 0 to 1; empty is 1
    QString text;

    // What the creation applied.
    QString colorStyle() const { return m_colorStyle; }
    QColor color() const { return m_color; }
    QFont font() const { return m_font; }

    // "0x" put in front of the colour, "0x000000" for an empty one.
    static QString colorStyleOf(const QString &fontColor);
    // The opacity of an alpha text: clamped to 0..1; empty or not a number gives 1.
    static double opacityOf(const QString &fontAlpha);

    // Room kept free inside the label's box (the border of a popup's frame
    // picture behind it); none unless set.
    QMarginsF padding() const { return m_padding; }
    void setPadding(const QMarginsF &padding);
    // where the text is drawn
    QRectF textRect() const { return boundingRect().marginsRemoved(m_padding); }

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void creationComplete() override;

private:
    QString m_colorStyle;
    QColor m_color = Qt::black;
    QFont m_font;
    QString m_shownText;
    QMarginsF m_padding;
};
