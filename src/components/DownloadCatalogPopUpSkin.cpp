/*
 * Lays a background picture and a content widget over each other, both resized with the box. The
 * picture is created first and so stays underneath.
 */
#include "components/DownloadCatalogPopUpSkin.h"

#include "components/BitmapImage.h"

// Q_INIT_RESOURCE must stand outside any namespace, hence this free function. It registers the
// resource file even when it is linked from a static library, so it has to run before the picture
// is loaded.
static void initComponentResources() { Q_INIT_RESOURCE(components); }

DownloadCatalogPopUpSkin::DownloadCatalogPopUpSkin(QWidget *parent)
    : QWidget(parent), m_background(nullptr), m_contentGroup(nullptr)
{
    initComponentResources();
    m_background = new BitmapImage(this);
    m_background->setObjectName(QStringLiteral("background"));
    m_background->setSmooth(true);
    m_background->setSource(BACKGROUND);
    m_contentGroup = new QWidget(this);
    m_contentGroup->setObjectName(QStringLiteral("contentGroup"));
}

void DownloadCatalogPopUpSkin::resizeEvent(QResizeEvent *event)
{
    // the picture is stretched over the whole box
    m_background->setFixedSize(size());
    m_background->move(0, 0);
    m_contentGroup->setGeometry(rect());
    QWidget::resizeEvent(event);
}
