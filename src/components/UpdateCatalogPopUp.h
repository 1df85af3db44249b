#pragma once

#include "components/DownloadCatalogPopUp.h"

class UpdateCatalogBackGroundStyle;

// The popup of an in-viewer catalog update: the progress box of a long
// operation in the update skin. Created with the download amounts hidden;
// the owner sizes it and answers its "DOWNLOAD_CANCEL_REQUEST".
class UpdateCatalogPopUp : public DownloadCatalogPopUp {
    Q_OBJECT
    QZM_OBSERVABLE(double, anchoPopUp, setAnchoPopUp)
    QZM_OBSERVABLE(double, altoPopUp, setAltoPopUp)
public:
    explicit UpdateCatalogPopUp(QWidget *parent = nullptr);

    UpdateCatalogBackGroundStyle *updateSkin() const { return m_updateSkin; }

protected:
    void applyState() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutContent();

    UpdateCatalogBackGroundStyle *m_updateSkin;
};
