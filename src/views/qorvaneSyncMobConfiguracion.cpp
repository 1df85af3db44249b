#include "views/qorvaneSyncMobConfiguracion.h"

qorvaneSyncMobConfiguracion::qorvaneSyncMobConfiguracion(QWidget *parent) : NavigatorView(parent) {}
