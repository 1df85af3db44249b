/*
 * Shows one picture and keeps the widget's size in step with it. setSource() and setPicture()
 * store the picture and its unscaled size, m_base, from which fitToPicture() and sizeHint()
 * compute the scaled size. Once a width or height has been set, m_explicitSize stays true and a
 * new picture no longer resizes the widget; paintEvent() stretches it to the widget's rectangle.
 */
#include "components/BitmapImage.h"

#include <QFile>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPainter>
#include <QSvgRenderer>

Q_LOGGING_CATEGORY(lcBitmapImage, "components.BitmapImage")

BitmapImage::BitmapImage(QWidget *parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void BitmapImage::setSource(const QString &source)
{
    m_source = source;
    // Cleared first, so that an unreadable source shows nothing instead of the previous picture.
    m_picture = QPixmap();
    if (source.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer svg(source);
        if (svg.isValid()) {
            // drawn at twice its size so that scaling up stays sharp
            const QSize size = svg.defaultSize();
            // A default size of 100 by 40 gives a pixmap of 200 by 80, while m_base stays 100 by
            // 40 and the layout does not see the extra pixels.
            QPixmap pm(size * 2);
            pm.fill(Qt::transparent);
            QPainter p(&pm);
            svg.render(&p);
            p.end();
            m_picture = pm;
            m_base = size;
        }
    } else if (!source.isEmpty()) {
        m_picture.load(source);
        m_base = m_picture.size();
    }
    if (m_picture.isNull() && !source.isEmpty())
        qCWarning(lcBitmapImage) << "picture not readable" << source;
    if (!m_explicitSize)
        fitToPicture();
    update();
}

void BitmapImage::setPicture(const QString &source, const QPixmap &picture)
{
    m_source = source;
    m_picture = picture;
    m_base = picture.deviceIndependentSize();
    if (!m_explicitSize)
        fitToPicture();
    update();
}

void BitmapImage::fitToPicture()
{
    if (m_picture.isNull())
        return;
    setFixedSize(qRound(m_base.width() * m_scaleX), qRound(m_base.height() * m_scaleY));
}

void BitmapImage::setElementWidth(double w)
{
    m_explicitSize = true;
    setFixedWidth(qRound(w * m_scaleX));
}

void BitmapImage::setElementHeight(double h)
{
    m_explicitSize = true;
    setFixedHeight(qRound(h * m_scaleY));
}

void BitmapImage::setScaleX(double s)
{
    const double old = m_scaleX;
    m_scaleX = s;
    // The current width already contains the old scale, so that is divided out first: 150 pixels
    // at 1.5 become 150 / 1.5 * 2 = 200 at 2. An old scale of 0 cannot be divided out.
    if (m_explicitSize && old > 0)
        setFixedWidth(qRound(width() / old * s));
    else
        fitToPicture();
}

void BitmapImage::setScaleY(double s)
{
    const double old = m_scaleY;
    m_scaleY = s;
    if (m_explicitSize && old > 0)
        setFixedHeight(qRound(height() / old * s));
    else
        fitToPicture();
}

void BitmapImage::setAlpha(double a)
{
    m_alpha = qBound(0.0, a, 1.0);
    update();
}

void BitmapImage::setSmooth(bool s)
{
    m_smooth = s;
    update();
}

void BitmapImage::applyAttributes(const QVariantMap &attributes)
{
    for (auto it = attributes.cbegin(); it != attributes.cend(); ++it) {
        const QByteArray name = it.key().toLatin1();
        // setProperty() would quietly create a dynamic property for an unknown name, hence the
        // check. The map yields its keys sorted, so height comes before scaleY; a height of 50 at
        // scale 1 still becomes 100 when scaleY 2 follows.
        if (metaObject()->indexOfProperty(name.constData()) < 0) {
            qCDebug(lcBitmapImage) << "no picture property" << it.key();
            continue;
        }
        setProperty(name.constData(), it.value());
    }
}

QSize BitmapImage::sizeHint() const
{
    if (m_picture.isNull())
        return {0, 0};
    return QSize(qRound(m_base.width() * m_scaleX), qRound(m_base.height() * m_scaleY));
}

void BitmapImage::paintEvent(QPaintEvent *)
{
    if (m_picture.isNull())
        return;
    QPainter p(this);
    p.setOpacity(m_alpha);
    p.setRenderHint(QPainter::SmoothPixmapTransform, m_smooth);
    p.drawPixmap(rect(), m_picture);
}
