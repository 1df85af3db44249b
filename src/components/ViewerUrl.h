#pragma once

#include "components/PageComponent.h"

#include <memory>

namespace platform {
class WebView;
}

// A group that owns a native web view laid over the whole window. The
// element's own x, y, width and height are the view's rectangle in stage
// pixels, taken as they are: the view does not follow the display tree.
// "LAYOUT" and "GROUPS" elements show their view by themselves when their
// creation completes; any other owner calls makeViewer() and refresh().
// remove() disposes of the view.
class ViewerUrl : public PageComponent {
    Q_OBJECT
public:
    static inline const QString VIEWER_PAGE = QStringLiteral("viewer.html");

    explicit ViewerUrl(QGraphicsItem *parent = nullptr);
    ~ViewerUrl() override;

    QString showMode;

    // Writes the filled copy of "viewer.html" into the product folder and
    // holds url as the address to load.
    virtual void setSource(const QString &url, double autoPlay);
    QString url() const { return m_url; }
    double autoPlay() const { return m_autoPlay; }

    // The page text with the first "{VIDEOURL}" replaced by the escaped url
    // and the first "{AUTOPLAY}" by "autoplay" (autoPlay 1) or nothing.
    static QString fillViewerPage(const QString &page, const QString &url, double autoPlay);

    // Makes a new web view on the stage; loads nothing. Nothing while one is held.
    void makeViewer();
    // Places the view at the element's rectangle; the first call after
    // makeViewer() then loads the address.
    bool offersRefresh() const override { return true; }
    void refresh() override;
    // Places the view and loads the address again.
    void show();
    bool offersRemove() const override { return true; }
    // Disposes of the view; nothing without one.
    void remove(bool animated = true) override;

    platform::WebView *webView() const { return m_webView.get(); }
    QRectF viewRect() const { return {x(), y(), width(), height()}; }

protected:
    void creationComplete() override;

private:
    void load();

    std::unique_ptr<platform::WebView> m_webView;
    QString m_url;
    double m_autoPlay = 0;
    bool m_placed = false;
};
