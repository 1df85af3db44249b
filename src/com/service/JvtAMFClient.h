#pragma once

#include <QObject>
#include <QString>

class AmfChannel;
class JvtSrv;

// Builds the AMF channel at the first request and sends each request of its
// invoker through it; the channel keeps the endpoint it was built with.
class JvtAMFClient : public QObject {
    Q_OBJECT
public:
    static inline const QString DESTINATION = QStringLiteral("JvtDispatcher");

    explicit JvtAMFClient(QObject *parent = nullptr);

    QString destination;
    bool initialized = false;
    AmfChannel *channelSet = nullptr;

    // Writes the envelope of srv and sends it; false when it cannot be sent.
    bool invokeCompress(JvtSrv &srv);
    AmfChannel *getChannel();
};
