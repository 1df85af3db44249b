#pragma once

#include "com/core/TaskObject.h"

// The task object of the catalog index of the signed-in account: creates the
// tables, keeps the index equal to the server's list of catalogs, fetches the
// covers of new and changed catalogs, reads the index back and signs the
// station out.
class IndexSyncHelper : public TaskObject {
    Q_OBJECT
public:
    explicit IndexSyncHelper(QObject *parent = nullptr);
    ~IndexSyncHelper() override;

    void initDataBase();
    // With usarFirmaServicio false the whole index is asked for.
    void actualizarIndiceCatalogos(bool usarFirmaServicio = true);
    void selectIndiceCatalogos();
    void logoutStation();

private:
    void onIndexAnswer(const ServicioXMLEvent &answer);
};
