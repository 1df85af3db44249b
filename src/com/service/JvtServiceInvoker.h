#pragma once

#include "com/service/ListAnswerNormalisation.h"
#include "com/service/events/JvtSrvInvokeERROR.h"
#include "com/service/events/JvtSrvInvokeOK.h"
#include "com/service/events/ServicioEvent.h"
#include "com/service/events/ServicioXMLEvent.h"
#include "com/util/XmlElement.h"

#include <QObject>
#include <QStringList>
#include <optional>

class JvtAMFClient;
class JvtSrv;

// The four queries of the catalog server. Each call returns at once; its
// outcome comes later as exactly one of the signals below (a list answer
// first brings SERVICIO_EXITOSO). A request that times out is sent again up
// to maxRetryCount times. One request at a time per invoker.
class JvtServiceInvoker : public QObject {
    Q_OBJECT
public:
    static inline const QString SERVICE_ID = QStringLiteral("executeSrvDataMultiple");
    static inline const QString PATH_CFG = QStringLiteral("xmlDataServices/ds_qorvane.xml");
    static inline const QString QUERY_LIST = QStringLiteral("getCampaignAndResources20121106_CATALOG_BY_PARAM");
    static inline const QString QUERY_LOGOUT = QStringLiteral("logoutStation");
    static inline const QString QUERY_STATISTICS = QStringLiteral("insertQZMStatisticLOG");
    static inline const QString QUERY_STATION_SIGN = QStringLiteral("getStationDownloadSign");
    // Attributes of a statistics row, in the order they are sent.
    static const QStringList STATISTICS_FIELDS;

    // Takes the endpoint values from the selected server of Configuracion.
    explicit JvtServiceInvoker(QObject *parent = nullptr);
    ~JvtServiceInvoker() override;

    void invoke(const QString &firmaServicio, const QString &catalogID, const QString &contentFilter);
    void invokeLogout();
    void invokeStatistics(const QList<XmlElement> &rowList);
    void invokeGetStationDownloadSign();

    // The query documents (they hold the password: never log them).
    static XmlElement listQuery(const QString &firmaServicio, const QString &catalogID, const QString &contentFilter);
    static XmlElement logoutQuery();
    static XmlElement statisticsQuery(const QList<XmlElement> &rowList);
    static XmlElement stationSignQuery();

    JvtSrv *srv() const { return jvtSrv; }
    int requestTimeout() const;
    void setRequestTimeout(int ms);

    // The previous list answer: its query and its rows.
    std::optional<ListAnswerNormalisation::PreviousAnswer> resultadoOld;
    uint retryCount = 0;
    uint maxRetryCount = 3;
    QString lastCalledMethod;

signals:
    void servicio(const ServicioEvent &event);
    void servicioXml(const ServicioXMLEvent &event);
    void invokeError(const JvtSrvInvokeERROR &event);

private:
    enum class Kind { None, Invoke, Logout, Statistics, StationSign };

    void send(Kind kind);
    void onAnswer(const JvtSrvInvokeOK &event);
    void onFault();
    void fail();

    JvtAMFClient *jvtClient = nullptr;
    JvtSrv *jvtSrv = nullptr;
    bool m_hasServer = false;
    Kind m_kind = Kind::None;
    Kind m_pendingAnswer = Kind::None;
    // Arguments of the last request, kept for a re-send.
    struct {
        QStringList invokeArgs;
        QList<XmlElement> rows;
    } tmpParameters;
};
