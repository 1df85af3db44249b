/*
 * Draws a plain text label inside its box less the padding. creationComplete() turns the public
 * fields into a colour, a font and a text of their own, and paint() uses just those, so a field
 * changed later does not show until it runs again. The padding is outside this scheme: it can
 * change later and repaints at once.
 */
#include "components/CustomLabel.h"

#include "com/util/RowText.h"

#include <QPainter>
#include <cmath>

namespace {
// a font size below 1 is drawn at this size
constexpr int defaultPixelSize = 12;
} // namespace

CustomLabel::CustomLabel(QGraphicsItem *parent) : PageComponent(parent) { setAcceptedMouseButtons(Qt::NoButton); }

QString CustomLabel::colorStyleOf(const QString &fontColor)
{
    return fontColor.isEmpty() ? QStringLiteral("0x000000") : QStringLiteral("0x") + fontColor;
}

double CustomLabel::opacityOf(const QString &fontAlpha)
{
    if (fontAlpha.trimmed().isEmpty())
        return 1;
    const double v = RowText::readNumber(fontAlpha);
    // NaN has no place in an ordering, so it is sorted out before the clamp. A reading of 7 gives
    // 1 and one of -2 gives 0.
    if (std::isnan(v))
        return 1;
    return qBound(0.0, v, 1.0);
}

void CustomLabel::creationComplete()
{
    m_colorStyle = colorStyleOf(fontColor);
    bool ok = false;
    // mid(2) drops the "0x" again: "FF8000" reads as 0xFF8000, while the seven digits "1FF8000"
    // exceed 0xFFFFFF and end up black.
    const uint rgb = m_colorStyle.mid(2).toUInt(&ok, 16);
    // a colour that is no hexadecimal number draws black
    m_color = ok && rgb <= 0xFFFFFF ? QColor::fromRgb(QRgb(0xFF000000u | rgb)) : QColor(Qt::black);
    if (!fontFamily.isEmpty())
        m_font.setFamily(fontFamily);
    m_font.setPixelSize(fontSize >= 1 ? fontSize : defaultPixelSize);
    m_shownText = text;
    setOpacity(opacityOf(fontAlpha));
    update();
}

void CustomLabel::setPadding(const QMarginsF &padding)
{
    m_padding = padding;
    update();
}

void CustomLabel::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF box = textRect();
    // Padding larger than the box leaves an invalid rectangle, and then nothing is drawn.
    if (m_shownText.isEmpty() || !box.isValid() || box.isEmpty())
        return;
    painter->setFont(m_font);
    painter->setPen(m_color);
    // drawText never reads markup: the text is shown as it stands
    painter->drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_shownText);
}
