#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class ZovCatalog;

// One row of the home list: holds one catalog card for as long as it lives;
// a new item only changes the card's catalog.
class CatalogItemRenderer : public QWidget {
    Q_OBJECT
public:
    explicit CatalogItemRenderer(QWidget *parent = nullptr);

    // The card shows the item when it is a Catalog; any other item, or none, unsets it.
    void setData(QObject *item);
    QObject *data() const { return m_item; }
    ZovCatalog *card() const { return m_card; }

private:
    ZovCatalog *m_card;
    QPointer<QObject> m_item;
};
