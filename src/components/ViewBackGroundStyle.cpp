/*
 * Paints a themed backdrop for a host widget and keeps it at the host's size. The constructor
 * reads the theme once, stacks three children of full size and installs itself as event filter on
 * the host; from then on eventFilter() passes the host's resizes on. The gradient child keeps no
 * colours of its own but reads the entries from the skin.
 */
#include "components/ViewBackGroundStyle.h"

#include "com/Public.h"
#include "components/BitmapImage.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPaintEvent>
#include <QPainter>
#include <QVBoxLayout>

class ViewBackGroundStyle::Gradient : public QWidget {
public:
    Gradient(ViewBackGroundStyle *skin, QWidget *parent) : QWidget(parent), m_skin(skin)
    {
        setObjectName(QStringLiteral("background"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    // Opaque colours hide whatever lies below: nothing there is painted.
    void entriesChanged()
    {
        bool opaque = true;
        // One entry with alpha 0.5 is enough to clear the flag. With it set, Qt would not paint
        // what lies below a translucent fill.
        for (const ITheme::GradientEntry &e : m_skin->backgroundGradientEntries())
            opaque = opaque && e.alpha >= 1;
        setAttribute(Qt::WA_OpaquePaintEvent, opaque);
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // top to bottom; past the last entry the gradient keeps its colour.
        // A vertical gradient is filled line by line in one colour each, as
        // fast as a copy of a picture of it would be.
        QLinearGradient g(0, 0, 0, height());
        for (const ITheme::GradientEntry &e : m_skin->backgroundGradientEntries()) {
            // fromRgb() ignores the alpha bits of the number, so the entry's own alpha is set
            // separately.
            QColor c = QColor::fromRgb(e.color);
            c.setAlphaF(float(e.alpha));
            g.setColorAt(e.ratio, c);
        }
        // Only the exposed part is filled, but the gradient spans the full height, so partial
        // repaints match their surroundings.
        QPainter(this).fillRect(event->rect(), g);
    }

private:
    ViewBackGroundStyle *m_skin;
};

ViewBackGroundStyle::ViewBackGroundStyle(QWidget *host) : QWidget(host)
{
    setObjectName(QStringLiteral("ViewBackGroundStyle"));
    // Later siblings lie on top, so the order of creation here is the stacking order.
    m_background = new Gradient(this, this);
    m_backgroun = new QWidget(this);
    m_backgroun->setObjectName(QStringLiteral("backgroun"));
    m_backgroun->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_pictureLayout = new QVBoxLayout(m_backgroun);
    m_pictureLayout->setContentsMargins(0, 0, 0, 0);
    m_contentGroup = new QWidget(this);
    m_contentGroup->setObjectName(QStringLiteral("contentGroup"));

    const ITheme *theme = Public::getTheme();
    const QString source = theme ? theme->getApplicationBackground() : QString();
    if (!source.isEmpty()) {
        m_picture = new BitmapImage(m_backgroun);
        m_picture->setSource(source);
        const QVariantMap attributes = theme->getApplicationBackgroundAttributes();
        if (!attributes.isEmpty())
            m_picture->applyAttributes(attributes);
        m_pictureLayout->addWidget(m_picture, 0, Qt::AlignCenter);
    }
    // Must be filled before entriesChanged(), which reads it through the skin.
    m_entries = ITheme::backgroundGradient(theme ? theme->getApplicationBackgroundColors() : QList<quint32>{});
    static_cast<Gradient *>(m_background)->entriesChanged();

    if (host) {
        host->installEventFilter(this);
        setGeometry(host->rect());
    }
    for (QWidget *w : {m_background, m_backgroun, m_contentGroup})
        w->setGeometry(rect());
}

bool ViewBackGroundStyle::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        for (QWidget *w : {m_background, m_backgroun, m_contentGroup})
            w->setGeometry(rect());
    }
    // Returning false lets the host handle its own resize as well.
    return false;
}
