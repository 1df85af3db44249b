#pragma once

#include "components/PageComponent.h"

#include <QPointer>

class Page;
class Resource;

// The nested group of a "PAGE_GRO" item: a page of its own made from the
// item's children. The nested page is marked as a group page
// (Page::setGroupPage), so that it reports no "MULTIMEDIA_READY".
class GroupContainer : public PageComponent {
    Q_OBJECT
public:
    explicit GroupContainer(QGraphicsItem *parent = nullptr) : PageComponent(parent)
    {
        setPlaceholder(QStringLiteral("GroupContainer"));
    }

    QPointer<Resource> groupResource;
    // the nested page; none until the container has been initialised
    QPointer<Page> groupContainer;

    // Makes the nested page close its web-page and video group content.
    virtual void closeHTMLGroupResources() {}
};
