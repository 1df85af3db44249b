#pragma once

#include "components/PageComponent.h"

// A group wrapping a native web view for a video, a web page or a PDF.
class ViewerUrl : public PageComponent {
    Q_OBJECT
public:
    explicit ViewerUrl(QGraphicsItem *parent = nullptr) : PageComponent(parent)
    {
        setPlaceholder(QStringLiteral("ViewerUrl"));
    }

    QString showMode;

    // Writes the web-view page for url and keeps url as the address to load.
    virtual void setSource(const QString &url, double autoPlay)
    {
        m_url = url;
        m_autoPlay = autoPlay;
    }
    QString url() const { return m_url; }
    double autoPlay() const { return m_autoPlay; }

    bool offersRefresh() const override { return true; }
    bool offersRemove() const override { return true; }

private:
    QString m_url;
    double m_autoPlay = 0;
};
