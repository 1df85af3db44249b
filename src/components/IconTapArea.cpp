#include "components/IconTapArea.h"

#include <QGraphicsSceneMouseEvent>
#include <QHash>
#include <QPainter>
#include <QPixmapCache>
#include <QStyleOptionGraphicsItem>
#include <QSvgRenderer>
#include <QtMath>
#include <algorithm>

namespace {

// The renderer of a source. A still picture has one renderer for every icon
// that shows it, read once while any of them lives (a page's icons are made
// again at each build of the page); an animated one has its own, which runs
// its frames for that icon alone.
std::shared_ptr<QSvgRenderer> rendererOf(const QString &source)
{
    static QHash<QString, std::weak_ptr<QSvgRenderer>> stills;
    if (std::shared_ptr<QSvgRenderer> shared = stills.value(source).lock())
        return shared;
    auto renderer = std::make_shared<QSvgRenderer>(source);
    if (renderer->isValid() && !renderer->animated()) {
        stills.removeIf([](const auto &entry) { return entry.value().expired(); });
        stills.insert(source, renderer);
    }
    return renderer;
}

} // namespace

IconItem::IconItem(QGraphicsItem *parent) : QGraphicsObject(parent) {}

IconItem::~IconItem() = default;

void IconItem::setSource(const QString &source)
{
    if (source == m_source)
        return;
    m_source = source;
    if (m_renderer)
        disconnect(m_renderer.get(), nullptr, this, nullptr);
    m_renderer.reset();
    if (!source.isEmpty()) {
        m_renderer = rendererOf(source);
        // an animated picture repaints itself frame by frame
        if (m_renderer->animated())
            connect(m_renderer.get(), &QSvgRenderer::repaintNeeded, this, [this] { update(); });
    }
    update();
}

bool IconItem::hasPicture() const { return m_renderer && m_renderer->isValid(); }

void IconItem::setSide(double side)
{
    if (side == m_side)
        return;
    prepareGeometryChange();
    m_side = side;
}

void IconItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!hasPicture() || m_side <= 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    if (m_renderer->animated()) {
        m_renderer->render(painter, boundingRect());
        return;
    }
    // rendered once for each size on the screen, then drawn as a picture
    const qreal scale = QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->deviceTransform());
    const int pixels = std::max(1, qCeil(m_side * scale));
    const QString key = QStringLiteral("icon:%1:%2").arg(m_source).arg(pixels);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        m_renderer->render(&p);
        p.end();
        picture = QPixmap::fromImage(std::move(image), Qt::NoFormatConversion);
        QPixmapCache::insert(key, picture);
    }
    painter->drawPixmap(boundingRect(), picture, QRectF(picture.rect()));
}

IconTapArea::IconTapArea(QGraphicsItem *parent) : QGraphicsObject(parent), m_icon(new IconItem(this))
{
    setAcceptedMouseButtons(Qt::LeftButton);
}

void IconTapArea::setSize(double width, double height)
{
    prepareGeometryChange();
    m_width = width;
    m_height = height;
    placeIcon();
}

void IconTapArea::setIconSide(double side)
{
    m_icon->setSide(side);
    placeIcon();
}

void IconTapArea::placeIcon() { m_icon->setPos((m_width - m_icon->side()) / 2, (m_height - m_icon->side()) / 2); }

void IconTapArea::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
    emit pressed(event);
}

void IconTapArea::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    emit released(event);
    if (boundingRect().contains(event->pos()))
        emit tapped();
}
