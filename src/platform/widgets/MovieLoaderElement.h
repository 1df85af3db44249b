#pragma once

#include "components/PageComponent.h"

#include <memory>

namespace platform {
class MovieLoader;
}

// The display of a movie loader: a still in place of the movie, with the
// movie's name and what its header says. It loads its source by itself when
// it is added, when autoLoad is on; the movie's content is scaled to the
// element's size.
class MovieLoaderElement : public PageComponent {
    Q_OBJECT
public:
    explicit MovieLoaderElement(QGraphicsItem *parent = nullptr);
    ~MovieLoaderElement() override;

    QString source() const { return m_source; }
    // Loads at once when the element has been added and autoLoad is on.
    void setSource(const QString &source);
    bool autoLoad = true;
    bool scaleContent = true;

    platform::MovieLoader *loader() const { return m_loader.get(); }
    // "loading", "complete" or "error"; "" before loading and after unloading
    QString status() const { return m_status; }

    // Stops and unloads the movie and empties the source.
    void unloadAndStop();

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void creationComplete() override;

private:
    void startLoading();

    std::unique_ptr<platform::MovieLoader> m_loader;
    QString m_source;
    QString m_status;
    QString m_detail;
};
