#include "views/SingleCatalogConfigView.h"

SingleCatalogConfigView::SingleCatalogConfigView(QWidget *parent) : NavigatorView(parent) {}
