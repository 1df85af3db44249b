#pragma once

#include <QSize>
#include <QString>
#include <memory>

namespace platform {

// What the runtime tells about the device the player runs on.
class DeviceFacts {
public:
    virtual ~DeviceFacts() = default;
    // "OS_DESKTOP", "OS_ANDROID" or "OS_MAC"
    virtual QString kind() const = 0;
    // free text naming the maker and system; classified by Public::initSystemValues
    virtual QString manufacturer() const = 0;
    // runtime capabilities text ("...&DP=<dpi>..."); empty where the platform has none
    virtual QString capabilities() const = 0;
    // physical DPI of the screen; 0 when unknown
    virtual int deviceDpi() const = 0;
    virtual int applicationDpi() const = 0;
    // screen resolution in pixels
    virtual QSize screenResolution() const = 0;
    virtual QString appVersion() const = 0;
    virtual QString appId() const = 0;

    static DeviceFacts &instance();
    static void install(std::unique_ptr<DeviceFacts> facts);
};

class DeviceFactsDesktop : public DeviceFacts {
public:
    QString kind() const override;
    QString manufacturer() const override;
    QString capabilities() const override { return {}; }
    int deviceDpi() const override;
    int applicationDpi() const override;
    QSize screenResolution() const override;
    QString appVersion() const override;
    QString appId() const override;
};

} // namespace platform
