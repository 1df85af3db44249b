/*
 * Keeps a picture and a content widget on the same rectangle, so whatever is laid out in the group
 * shows in front of the picture.
 */
#include "components/SharePopUpSkin.h"

#include "components/BitmapImage.h"

#include <QResizeEvent>

SharePopUpSkin::SharePopUpSkin(QWidget *parent)
    : QWidget(parent), m_background(new BitmapImage(this)), m_contentGroup(new QWidget(this))
{
    setObjectName(QStringLiteral("sharePopUpSkin"));
    m_background->setObjectName(QStringLiteral("backgroundRect"));
    m_background->setSmooth(true);
    m_background->setSource(BACKGROUND);
    m_contentGroup->setObjectName(QStringLiteral("contentGroup"));
    m_contentGroup->raise();
}

void SharePopUpSkin::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Neither child is in a layout, so both follow the size by hand.
    m_background->setGeometry(rect());
    m_contentGroup->setGeometry(rect());
}
