/*
 * Lays out the action bar's content in a fixed-height row and stretches the border graphic behind
 * it.
 */
#include "themes/DumoSelkoClientes/skins/CustomActionBarSkin.h"

#include "themes/DumoSelkoClientes/skins/TopBar.h"

#include <QHBoxLayout>

namespace themes::DumoSelkoClientes {

CustomActionBarSkin::CustomActionBarSkin(QWidget *parent)
    : QWidget(parent), m_border(new TopBar(this)), m_content(new QHBoxLayout(this))
{
    m_content->setContentsMargins(8, 0, 8, 0);
    setFixedHeight(TopBar::VIEW_BOX.height());
    m_border->lower();
}

void CustomActionBarSkin::resizeEvent(QResizeEvent *event)
{
    // The border is not in the layout, so it must be fitted by hand.
    m_border->setGeometry(rect());
    QWidget::resizeEvent(event);
}

} // namespace themes::DumoSelkoClientes
