#pragma once

#include "com/Page.h"
#include "components/MultimediaGroup.h"
#include "components/PageComponent.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QSize>
#include <QWidget>

// A page area of 1024 x 768, as the pager shows it: a view over a scene with
// one layer item.
struct PageArea {
    PageArea();
    void show();
    void click(const QPointF &scenePoint);
    QPoint at(double x, double y) const { return view.mapFromScene(QPointF(x, y)); }

    QGraphicsScene scene;
    QGraphicsView view;
    PageComponent layer;
};

// A window of 1280 x 800 (the stage) with a view at its top-left corner
// showing a page area of the given size, one page group in it, and the page
// that paints its items into that group.
struct PageStage {
    explicit PageStage(QSize area = QSize(1280, 800));
    ~PageStage();
    void show();
    // A click at the centre of an item in the page area.
    void tapCentre(QGraphicsObject *item);

    QWidget window;
    QGraphicsScene scene;
    QGraphicsView *view;
    MultimediaGroup *group;
    Page page;
};
