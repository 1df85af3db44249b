#include "views/QzmAutologinConfigView.h"

QzmAutologinConfigView::QzmAutologinConfigView(QWidget *parent) : NavigatorView(parent) {}
