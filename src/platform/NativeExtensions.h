#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <memory>

namespace platform {

// One context of a native plug-in: functions called by name, status events back.
class ExtensionContext : public QObject {
    Q_OBJECT
public:
    explicit ExtensionContext(const QString &extensionId, QObject *parent = nullptr)
        : QObject(parent), m_id(extensionId)
    {
    }
    QString extensionId() const { return m_id; }
    // The plug-in's answer; invalid when it answers nothing.
    virtual QVariant call(const QString &function, const QVariantList &args = {}) = 0;

signals:
    void status(const QString &code, const QString &level);

private:
    QString m_id;
};

class NativeExtensions {
public:
    virtual ~NativeExtensions() = default;
    // nullptr when the plug-in does not exist on this platform
    virtual std::unique_ptr<ExtensionContext> createContext(const QString &extensionId,
                                                            const QString &contextType = {}) = 0;

    static NativeExtensions &instance();
    static void install(std::unique_ptr<NativeExtensions> extensions);
};

// The desktop has only the plug-ins it knows; their functions answer nothing.
class NativeExtensionsDesktop : public NativeExtensions {
public:
    std::unique_ptr<ExtensionContext> createContext(const QString &extensionId,
                                                    const QString &contextType = {}) override;
};

} // namespace platform
