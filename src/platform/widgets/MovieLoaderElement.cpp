/*
 * Shows a drawn placeholder for a movie and keeps its status text in step with a loader. A source
 * set before the element is added waits for creationComplete(); one set later loads at once, if
 * autoLoad is on. The loader answers through its complete and ioError signals, which set the
 * status and detail that paint() draws.
 */
#include "platform/widgets/MovieLoaderElement.h"

#include "platform/MovieLoader.h"

#include <QFileInfo>
#include <QPainter>
#include <QUrl>

MovieLoaderElement::MovieLoaderElement(QGraphicsItem *parent)
    : PageComponent(parent), m_loader(platform::MovieLoader::create())
{
    // Taking no mouse buttons lets presses go through to the items beneath.
    setAcceptedMouseButtons(Qt::NoButton);
    connect(m_loader.get(), &platform::MovieLoader::complete, this, [this] {
        m_status = QStringLiteral("complete");
        const platform::MovieHeader h = m_loader->header();
        // A header without a usable frame size gives the version alone. Otherwise version 9, 550
        // by 400 and one frame give "SWF 9 · 550 × 400 · 1 frame".
        m_detail = h.frameSize.isEmpty()
                       ? QStringLiteral("SWF %1").arg(h.version)
                       : QStringLiteral("SWF %1 · %2 × %3 · %4 %5")
                             .arg(h.version)
                             .arg(h.frameSize.width())
                             .arg(h.frameSize.height())
                             .arg(h.frameCount)
                             .arg(h.frameCount == 1 ? QStringLiteral("frame") : QStringLiteral("frames"));
        update();
    });
    connect(m_loader.get(), &platform::MovieLoader::ioError, this, [this](const QString &message) {
        m_status = QStringLiteral("error");
        m_detail = message;
        update();
    });
}

MovieLoaderElement::~MovieLoaderElement() = default;

void MovieLoaderElement::setSource(const QString &source)
{
    m_source = source;
    // Before the element is initialized the source is only stored, and creationComplete() starts
    // the load.
    if (isInitialized() && autoLoad)
        startLoading();
}

void MovieLoaderElement::creationComplete()
{
    if (autoLoad && !m_source.isEmpty())
        startLoading();
}

void MovieLoaderElement::startLoading()
{
    if (!m_loader)
        return;
    // The status is set before load() so that a loader that answers within the call is not
    // overwritten with "loading".
    m_status = QStringLiteral("loading");
    m_detail.clear();
    m_loader->load(m_source);
    update();
}

void MovieLoaderElement::unloadAndStop()
{
    if (m_loader)
        m_loader->unloadAndStop();
    m_source.clear();
    m_status.clear();
    m_detail.clear();
    update();
}

void MovieLoaderElement::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const QRectF r = boundingRect();
    // An empty status means nothing is loaded, so the element stays transparent.
    if (r.isEmpty() || m_status.isEmpty())
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillRect(r, QColor(40, 44, 52));
    // a film strip along both edges
    const double hole = qBound(4.0, r.height() / 14, 12.0);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(230, 230, 230, 120));
    // Holes and gaps are equally wide, and a hole that would reach the right edge is left out. At
    // 100 wide and 140 high a hole is 10 wide, and the holes start at 5, 25, 45, 65 and 85.
    for (double x = hole / 2; x + hole < r.width(); x += hole * 2) {
        painter->drawRect(QRectF(r.left() + x, r.top() + hole / 2, hole, hole * 0.7));
        painter->drawRect(QRectF(r.left() + x, r.bottom() - hole * 1.2, hole, hole * 0.7));
    }
    // a play mark in the middle
    const double s = qMin(r.width(), r.height()) / 4;
    const QPointF c = r.center();
    painter->setBrush(m_status == QLatin1String("error") ? QColor(200, 90, 80) : QColor(240, 240, 240));
    // The triangle's sides follow the shorter edge: at 200 by 140, s is 35 and the mark ends 17.5
    // below the centre.
    painter->drawPolygon(QPolygonF({c + QPointF(-s / 2, -s / 2), c + QPointF(s / 2, 0), c + QPointF(-s / 2, s / 2)}));
    painter->setPen(QColor(240, 240, 240));
    QFont f = painter->font();
    // A height of 140 gives 11 pixels; the bounds keep the text between 8 and 14.
    f.setPixelSize(qBound(8, int(r.height() / 12), 14));
    painter->setFont(f);
    const QString name = QFileInfo(QUrl(m_source).isLocalFile() ? QUrl(m_source).toLocalFile() : m_source).fileName();
    // The text begins at 68% of the height, which at 200 by 140 is 95.2, under the play mark's
    // lower end at 87.5. It stops above the lower row of holes.
    const QRectF text = r.adjusted(hole, r.height() * 0.68, -hole, -hole * 1.5);
    painter->drawText(text, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, name + QLatin1Char('\n') + m_detail);
    painter->restore();
}
