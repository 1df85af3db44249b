/*
 * Stacks a content widget over a background graphic and dims both through one opacity effect. Qt's
 * enabled state drives the named state, which in turn sets the opacity.
 */
#include "themes/DumoSelkoClientes/skins/CustomSkinnableContainerSkin.h"

#include "themes/DumoSelkoClientes/skins/TopBar.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>

namespace themes::DumoSelkoClientes {

// Siblings stack in order of creation, so the background must be made before the content.
CustomSkinnableContainerSkin::CustomSkinnableContainerSkin(QWidget *parent)
    : QWidget(parent), m_background(new TopBar(this)), m_content(new QWidget(this)),
      m_opacity(new QGraphicsOpacityEffect(this))
{
    m_opacity->setOpacity(1.0);
    setGraphicsEffect(m_opacity);
}

void CustomSkinnableContainerSkin::setCurrentState(const QString &state)
{
    // Any name other than "disabled" falls back to normal.
    m_state = state == STATE_DISABLED ? STATE_DISABLED : STATE_NORMAL;
    m_opacity->setOpacity(m_state == STATE_DISABLED ? 0.5 : 1.0);
}

double CustomSkinnableContainerSkin::skinOpacity() const { return m_opacity->opacity(); }

void CustomSkinnableContainerSkin::resizeEvent(QResizeEvent *event)
{
    m_background->setGeometry(rect());
    m_content->setGeometry(rect());
    QWidget::resizeEvent(event);
}

void CustomSkinnableContainerSkin::changeEvent(QEvent *event)
{
    // Also reached when a parent widget is enabled or disabled.
    if (event->type() == QEvent::EnabledChange)
        setCurrentState(isEnabled() ? STATE_NORMAL : STATE_DISABLED);
    QWidget::changeEvent(event);
}

} // namespace themes::DumoSelkoClientes
