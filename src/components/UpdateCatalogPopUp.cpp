/*
 * Reuses the download popup's content inside a different skin: the constructor hides the inherited
 * skin and moves the content group across. From then on applyState adds larger fonts for the
 * "SMALL" state, and layoutContent places skin and content after each state change or resize.
 */
#include "components/UpdateCatalogPopUp.h"

#include "components/DownloadCatalogPopUpSkin.h"
#include "components/UpdateCatalogBackGroundStyle.h"

#include <QLabel>
#include <QPushButton>

namespace {
QFont pixelFont(int px, bool bold = false)
{
    QFont f;
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}
} // namespace

UpdateCatalogPopUp::UpdateCatalogPopUp(QWidget *parent)
    : DownloadCatalogPopUp(parent), m_updateSkin(new UpdateCatalogBackGroundStyle(this))
{
    setObjectName(QStringLiteral("UpdateCatalogPopUp"));
    setStyle(QStringLiteral("backgroundAlpha"), QStringLiteral("1"));
    // the content moves from the download box into the update skin
    skin()->hide();
    // setParent hides a widget, hence the show() that follows.
    verticalGroup()->setParent(m_updateSkin->contentGroup());
    verticalGroup()->show();
    setCantidadDescargasVisible(false);
    // Virtual calls made during the base constructor cannot reach this class's override, so it is
    // run here.
    applyState();
    layoutContent();
}

void UpdateCatalogPopUp::applyState()
{
    DownloadCatalogPopUp::applyState();
    if (currentState() != QLatin1String("SMALL"))
        return;
    messageLabel()->setFont(pixelFont(18, true));
    downloadedLabel()->setFont(pixelFont(18));
    cancelButton()->setFont(pixelFont(16));
    cancelButton()->setFixedHeight(70);
    layoutContent();
}

void UpdateCatalogPopUp::layoutContent()
{
    if (!m_updateSkin)
        return;
    m_updateSkin->setGeometry(rect());
    // In "SMALL" a height of 500 gives a 300 high group at y 100; a height of 200 is filled from y
    // 0.
    const int h = currentState() == QLatin1String("SMALL") ? std::min(300, height()) : height();
    verticalGroup()->setGeometry(0, (height() - h) / 2, width(), h);
}

void UpdateCatalogPopUp::resizeEvent(QResizeEvent *event)
{
    DownloadCatalogPopUp::resizeEvent(event);
    layoutContent();
}
