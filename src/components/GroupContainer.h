#pragma once

#include "components/PageComponent.h"

#include <QPointer>

class MultimediaGroup;
class Page;
class Resource;

// The nested group of a "PAGE_GRO" item: a page of its own made from the
// item's children and painted with the page painter's rules into the
// container's five layers, whose origin is the container's top-left corner.
// The nested page is a group page (Page::setGroupPage): it reports no
// "MULTIMEDIA_READY". When the container is removed the nested page closes
// its web-page and video group content and is reset.
class GroupContainer : public PageComponent {
    Q_OBJECT
public:
    explicit GroupContainer(QGraphicsItem *parent = nullptr);
    ~GroupContainer() override;

    // Set by the creator before the container is added.
    QPointer<Resource> groupResource;
    // the container's own five layers
    MultimediaGroup *mainGroup() const { return m_mainGroup; }
    // the nested page; none until the container has been initialised
    QPointer<Page> groupContainer;

    // Makes the nested page close its web-page and video group content.
    virtual void closeHTMLGroupResources();

protected:
    void creationComplete() override;
    void removedFromParent() override;

private:
    MultimediaGroup *m_mainGroup;
};
