#pragma once

#include "components/PageComponent.h"

#include <memory>

class VideoController;

// Stands for the Android native video overlay, which lies above the whole
// window whatever the element's place. show() opens the file at the given
// rectangle through a new bridge and plays it once the plug-in reports it
// open; remove() asks the plug-in to close. On the plug-in's close report the
// element dispatches "VIDEO_CLOSE" (not bubbling) and releases the bridge.
// Touches of the plug-in are dispatched again from the element, bubbling.
class VideoAndroidExtensionVisualElement : public PageComponent {
    Q_OBJECT
public:
    explicit VideoAndroidExtensionVisualElement(QGraphicsItem *parent = nullptr);
    ~VideoAndroidExtensionVisualElement() override;

    // Holds the text from the first "Qorvane/uploads" on, or the whole text.
    QString source() const { return m_source; }
    void setSource(const QString &source);

    // The rectangle in layout units; fractions are cut toward zero.
    int videoX() const { return m_videoX; }
    int videoY() const { return m_videoY; }
    int videoWidth() const { return m_videoWidth; }
    int videoHeight() const { return m_videoHeight; }
    void setVideoX(double v);
    void setVideoY(double v);
    void setVideoWidth(double v);
    void setVideoHeight(double v);
    int applicationDPI = 0;
    int deviceDPI = 0;

    void show();
    bool offersRemove() const override { return true; }
    // Asks the plug-in to close; nothing without a bridge.
    void remove(bool animated = true) override;

    VideoController *bridge() const { return m_bridge.get(); }

    // The part of a path that the plug-ins receive.
    static QString cutSource(const QString &source);
    static int cut(double value);

private:
    void closed();
    void release();

    std::unique_ptr<VideoController> m_bridge;
    QString m_source;
    int m_videoX = 0;
    int m_videoY = 0;
    int m_videoWidth = 0;
    int m_videoHeight = 0;
};
