/*
 * Draws a ring of spokes of rising opacity and turns it by a timer. The timer runs from the show
 * event to the hide event, so a hidden indicator asks for no repaints.
 */
#include "components/BusyIndicator.h"

#include <QPainter>
#include <QtMath>

namespace {
constexpr int spokes = 12;
}

BusyIndicator::BusyIndicator(QWidget *parent) : QWidget(parent)
{
    setFixedSize(sizeHint());
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % spokes;
        update();
    });
}

void BusyIndicator::showEvent(QShowEvent *event)
{
    m_timer.start();
    QWidget::showEvent(event);
}

void BusyIndicator::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    const double r = qMin(width(), height()) / 2.0;
    for (int i = 0; i < spokes; ++i) {
        QColor c(Qt::white);
        // Adding spokes keeps the remainder from going negative. With m_step 3, spoke 3 gives 0
        // and opacity 0.15, and spoke 2 gives 11 and full opacity.
        c.setAlphaF(float(0.15 + 0.85 * ((i + spokes - m_step) % spokes) / double(spokes - 1)));
        p.setPen(QPen(c, r / 5, Qt::SolidLine, Qt::RoundCap));
        p.save();
        p.rotate(360.0 * i / spokes);
        p.drawLine(QPointF(0, -r * 0.45), QPointF(0, -r * 0.9));
        p.restore();
    }
}
