#include "views/qorvanePlayerCatalogsHomeView.h"

qorvanePlayerCatalogsHomeView::qorvanePlayerCatalogsHomeView(QWidget *parent) : NavigatorView(parent) {}
