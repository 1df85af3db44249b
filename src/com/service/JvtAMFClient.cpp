/*
 * Compresses one request envelope and has JvtSrv send it over an AMF channel. The channel is made
 * at the first request from the values JvtContext holds at that moment, so the selected server
 * must be written there before.
 */
#include "com/service/JvtAMFClient.h"

#include "com/service/JvtContext.h"
#include "com/service/JvtSrv.h"
#include "com/service/amf/AmfChannel.h"

#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcJvtAMFClient, "com.service.JvtAMFClient")

JvtAMFClient::JvtAMFClient(QObject *parent) : QObject(parent) {}

// Makes a new channel on each call, owned by this object; invokeCompress calls it once and keeps
// the result.
AmfChannel *JvtAMFClient::getChannel()
{
    const QUrl url(JvtContext::getAMFUrlEndPoint());
    qCDebug(lcJvtAMFClient) << "channel" << AmfChannel::kChannelId << url.toString();
    return new AmfChannel(url, this);
}

bool JvtAMFClient::invokeCompress(JvtSrv &srv)
{
    if (!initialized) {
        channelSet = getChannel();
        destination = DESTINATION;
        initialized = true;
    }
    QByteArray buffer;
    const qint64 length = srv.getXmlParamCompress(buffer);
    if (length < 0) {
        qCWarning(lcJvtAMFClient) << "the request envelope cannot be compressed";
        return false;
    }
    return srv.send(destination, channelSet, buffer, length);
}
