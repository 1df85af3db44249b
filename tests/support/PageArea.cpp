/*
 * Sets up graphics scenes of a fixed size for page items, without frame or scroll bars, and turns
 * clicks at scene points into real mouse events. Both fixtures install the graphics bubbling
 * before their items are added, and give view and scene the same size, so one scene unit is one
 * pixel.
 */
#include "support/PageArea.h"

#include "com/ui/GraphicsBubbling.h"

#include <QTest>

PageArea::PageArea()
{
    installGraphicsBubbling();
    view.setScene(&scene);
    view.setFrameShape(QFrame::NoFrame);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(1024, 768);
    scene.setSceneRect(0, 0, 1024, 768);
    // The scene takes the item, but layer is declared after scene, so it is destroyed first and
    // leaves the scene before the scene would delete it.
    scene.addItem(&layer);
}

void PageArea::show()
{
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
}

void PageArea::click(const QPointF &scenePoint)
{
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, view.mapFromScene(scenePoint));
}

PageStage::PageStage(QSize area)
{
    installGraphicsBubbling();
    window.resize(1280, 800);
    view = new QGraphicsView(&scene, &window);
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setGeometry(0, 0, area.width(), area.height());
    scene.setSceneRect(0, 0, area.width(), area.height());
    group = new MultimediaGroup;
    scene.addItem(group);
    page.setViewContainer(group);
}

// Detaches page while the group still exists; the scene deletes the group later.
PageStage::~PageStage() { page.setViewContainer(nullptr); }

void PageStage::show()
{
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
}

void PageStage::tapCentre(QGraphicsObject *item)
{
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->mapFromScene(item->mapToScene(item->boundingRect().center())));
}
