#pragma once

#include <QList>
#include <QString>

// One normalised row of a catalog list answer: made by the remote service
// from a server "row" element, read by the task objects and stored by the
// database. Fields keep the order in which the row is described.
struct RowItem {
    QString pub_fechaini;
    QString pub_fechafin;
    qint64 pub_horaini = 0;
    qint64 pub_horafin = 0;
    qint64 pub_horaini1 = 0;
    qint64 pub_horafin1 = 0;
    qint64 horaini = 0;
    qint64 horafin = 0;
    qint64 pub_tiemporepeticion = 0;
    qint64 pub_trcomercial = 0;
    QString idunivoco;
    QString filename;
    QString actualizado;
    QString row;            // the row element's XML text
    bool esventana = false; // ESVENTANA read as a number equals -1
    QString idscheduler;
    QString nombre;
    QString app;
    QString tiempo_exposicion; // text of ESVENTANA
    QString catalogid;
    QString pathcontentsnapshot;
    QString firmacatalogo;
    QString sendStatistics;
    QString notShare;
    bool descargado = false;      // the row's file needs no download
    bool actualizaciones = false; // set by the catalog updater's header check

    bool operator==(const RowItem &) const = default;
};

using RowItemList = QList<RowItem>;
