#pragma once

#include "com/service/RowItem.h"

#include <QList>
#include <QString>

// One server catalog record of the index synchronisation, as the index
// operations of the database read it.
struct IndexItem {
    QString idscheduler;
    QString idunivoco;
    QString catalogid;
    QString pathcontentsnapshot;
    QString firmacatalogo;
    QString row;
    bool actualizaciones = false;

    static IndexItem fromRowItem(const RowItem &item)
    {
        return {item.idscheduler,   item.idunivoco, item.catalogid,      item.pathcontentsnapshot,
                item.firmacatalogo, item.row,       item.actualizaciones};
    }

    bool operator==(const IndexItem &) const = default;
};

using IndexItemList = QList<IndexItem>;
