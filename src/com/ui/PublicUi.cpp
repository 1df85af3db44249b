// Public's helpers that need widget and graphics types.
#include "com/Public.h"

#include "components/MultimediaGroup.h"

#include <QGraphicsScene>
#include <QWidget>

void Public::addMediaToLayerContainer(MultimediaGroup *group, QGraphicsItem *element, const QString &layer, int index)
{
    MultimediaLayer *target = group && element ? group->layer(layer) : nullptr;
    if (!target)
        return;
    // Taken before the reparenting, so an element new to the layer isn't counted by index.
    const QList<QGraphicsItem *> before = target->childItems();
    element->setParentItem(target);
    // With children a and b, index 0 stacks the element below a; an index outside the list leaves
    // setParentItem()'s placing.
    if (index >= 0 && index < before.size() && before[index] != element)
        element->stackBefore(before[index]);
}

double Public::getElementIndexInLayer(MultimediaGroup *group, QGraphicsItem *element, const QString &layer)
{
    MultimediaLayer *target = group ? group->layer(layer) : nullptr;
    if (!target)
        return -1;
    return double(target->childItems().indexOf(element));
}

void Public::removeElementFromLayer(MultimediaGroup *group, QGraphicsItem *element, const QString &layer)
{
    MultimediaLayer *target = group && element ? group->layer(layer) : nullptr;
    if (!target || element->parentItem() != target)
        return;
    // Without a parent the element would still be in the scene as a top-level item; removeItem()
    // hands its ownership to the caller.
    element->setParentItem(nullptr);
    if (QGraphicsScene *scene = element->scene())
        scene->removeItem(element);
}

void Public::centerPopup(QWidget *popup, double width, double height)
{
    if (!popup)
        return;
    // Dividing by 2.0 keeps the half pixel: width 800 with a popup 301 wide gives 249.5, rounded
    // to 250.
    popup->move(qRound(width / 2 - popup->width() / 2.0), qRound(height / 2 - popup->height() / 2.0));
}
