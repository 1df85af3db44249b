#pragma once

#include "com/core/TaskObject.h"

#include <QVariantMap>

// The task object that checks and updates one catalog without the whole
// index: the header check brings its index row up to date and answers the
// server's item; the update fetches the body rows, the missing files and the
// cover and shows the new rows in one swap.
class CatalogUpdaterHelper : public TaskObject {
    Q_OBJECT
public:
    static inline const QString CONTENTFILTER_HEADER = QStringLiteral("HEADER");
    static inline const QString CONTENTFILTER_BODY = QStringLiteral("BODY");

    explicit CatalogUpdaterHelper(QObject *parent = nullptr);

    // Answers a list of zero or one catalog item: a record with idunivoco,
    // idscheduler, catalogid, firmacatalogo and row, and actualizaciones when
    // the index row was rewritten.
    void downloadSingleCatalog(const QString &idSchedulerFilter, const QString &idSchedulerInvoke);
    void descargarActualizarCatalogo(const QVariantMap &item);
    void selectSingleCatalogo(const QString &idScheduler);
    void selectContenidoCatalogo(const QString &idScheduler);
    void eliminarContenidoCatalogo(const QString &idScheduler);

private:
    void onHeaderAnswer(const QString &idSchedulerFilter, const ServicioXMLEvent &answer);
};
