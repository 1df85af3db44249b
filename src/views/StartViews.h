#pragma once

#include <QString>

// Registers the start views and the home view with the navigator by their system names.
void registerStartViews();

// The first view for an access type.
QString firstViewFor(const QString &tipoAcceso);
