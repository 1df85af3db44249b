#pragma once

#include "com/Public.h"
#include "components/BuildingCatalogPopUp.h"
#include "views/ViewNavigator.h"

// Stands where the catalog or document view will be: counts its pushes and
// closes "Building Content" as the viewer does when it is ready.
class ViewerProbe : public NavigatorView {
public:
    static inline int pushes = 0;

protected:
    void activate() override
    {
        ++pushes;
        if (BuildingCatalogPopUp *p = Public::buildingCatalogPopUp) {
            p->close();
            Public::buildingCatalogPopUp.clear();
        }
    }
};
