/*
 * Draws a popup's box from three stacked child widgets under one opacity effect, so a state change
 * dims background, chrome and content together. setCurrentState decides the chrome's visibility
 * and the opacity, while layoutSkin, run on each resize, fits the three widgets to the box and
 * reads the background colour from the parent popup.
 */
#include "components/UpdateCatalogBackGroundStyle.h"

#include "components/PopUpContainer.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

UpdateCatalogBackGroundStyle::UpdateCatalogBackGroundStyle(QWidget *parent)
    : QWidget(parent), m_background(new QWidget(this)), m_chrome(new QWidget(this)), m_contentGroup(new QWidget(this)),
      m_opacity(new QGraphicsOpacityEffect(this))
{
    m_background->setObjectName(QStringLiteral("background"));
    m_chrome->setObjectName(QStringLiteral("chrome"));
    m_chrome->setStyleSheet(QStringLiteral("#chrome { border: 2px solid rgba(255,255,255,160); border-radius: 12px;"
                                           " background: rgba(20,20,20,220); }"));
    m_contentGroup->setObjectName(QStringLiteral("contentGroup"));
    m_opacity->setOpacity(1);
    setGraphicsEffect(m_opacity);
}

void UpdateCatalogBackGroundStyle::setCurrentState(const QString &state)
{
    if (state == m_state)
        return;
    m_state = state;
    // "disabledAndClosed" sets both flags, giving opacity 0.5 without chrome; a name not listed
    // here sets neither and looks like "normal".
    const bool disabled = state == QLatin1String("disabled") || state == QLatin1String("disabledAndClosed");
    const bool closed = state == QLatin1String("closed") || state == QLatin1String("disabledAndClosed");
    m_chrome->setVisible(!closed);
    const double target = disabled ? 0.5 : 1.0;
    // A length of zero or less sets the opacity at once, without an animation.
    if (fadeDuration <= 0) {
        m_opacity->setOpacity(target);
        return;
    }
    auto *a = new QPropertyAnimation(m_opacity, "opacity", this);
    a->setDuration(fadeDuration);
    a->setStartValue(m_opacity->opacity());
    a->setEndValue(target);
    a->start(QAbstractAnimation::DeleteWhenStopped);
}

void UpdateCatalogBackGroundStyle::layoutSkin()
{
    // Only a direct parent of this type supplies the colour; with another parent the background
    // stays hidden.
    const auto *popup = qobject_cast<const PopUpContainer *>(parentWidget());
    const QString color = popup ? popup->getStyle(QStringLiteral("backgroundColor")) : QString();
    m_background->setVisible(!color.isEmpty());
    if (!color.isEmpty())
        m_background->setStyleSheet(QStringLiteral("background: %1;").arg(color));
    m_background->setGeometry(rect());
    m_chrome->setGeometry(rect());
    m_contentGroup->setGeometry(rect());
    // The order counts: the background is lowered last and so ends beneath the chrome, with the
    // content group above both.
    m_chrome->lower();
    m_background->lower();
}

void UpdateCatalogBackGroundStyle::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutSkin();
}
