#pragma once

#include "com/core/TaskObject.h"

// The task object of one catalog's content: fetches its rows and files and
// shows the new rows in one swap; reads the shown rows back and removes a
// catalog's rows.
class CatalogSyncHelper : public TaskObject {
    Q_OBJECT
public:
    explicit CatalogSyncHelper(QObject *parent = nullptr);

    void descargarActualizarCatalogo(const QString &idScheduler, const QString &idCatalogo);
    void selectContenidoCatalogo(const QString &idScheduler);
    void desactivarCatalogo(const QString &idScheduler);
};
