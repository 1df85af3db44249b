#pragma once

#include "components/PageComponent.h"
#include "platform/widgets/MovieLoaderElement.h"

#include <QPointer>

class Resource;

// The SWF movie component: its movie loader at index 0, scaled to the
// component's size, loading by itself once the component is added.
// Presses and releases are relayed. It does not unload its movie when it is
// removed: the page's reset or the slider does (unloadAndStop).
class SwfContainer : public PageComponent {
    Q_OBJECT
public:
    explicit SwfContainer(QGraphicsItem *parent = nullptr);
    ~SwfContainer() override;

    QPointer<Resource> resource;
    // none after unloadAndStop
    MovieLoaderElement *swfLoader() const { return m_swfLoader; }

    // Stops and unloads the movie and drops the loader.
    void unloadAndStop();

protected:
    void creationComplete() override;
    void sizeChanged() override;

private:
    QPointer<MovieLoaderElement> m_swfLoader;
};
