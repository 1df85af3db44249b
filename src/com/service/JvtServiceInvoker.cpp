/*
 * Builds the query documents, sends them through JvtAMFClient and JvtSrv, and turns each reply
 * into signals. The public calls store their arguments, if they have some, and go through send,
 * which records the kind of query; onAnswer uses that kind to choose the judge, and onFault uses
 * it to send again after a timeout. The pending kind marks a request that still waits for its
 * outcome: it is cleared before the outcome is emitted, so a second reply finds None and is
 * dropped.
 */
#include "com/service/JvtServiceInvoker.h"

#include "com/config/Configuracion.h"
#include "com/service/JvtAMFClient.h"
#include "com/service/JvtAnswer.h"
#include "com/service/JvtContext.h"
#include "com/service/JvtSrv.h"
#include "com/service/ListAnswerNormalisation.h"
#include "com/service/amf/AmfChannel.h"

#include <QLoggingCategory>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcJvtServiceInvoker, "com.service.JvtServiceInvoker")

const QStringList JvtServiceInvoker::STATISTICS_FIELDS = {
    u"IDPLAYLIST"_s, u"TYPE"_s,           u"PATHCONTENT"_s,  u"CAT_NOMBRE"_s, u"PAG_NOMBRE"_s, u"PAG_ORDER"_s,
    u"ITM_NOMBRE"_s, u"STATION_NOMBRE"_s, u"DATE_LOG"_s,     u"ANIO"_s,       u"MES"_s,        u"DIA"_s,
    u"HORA"_s,       u"QUARTER"_s,        u"DISPLAY_TIME"_s, u"CLICKS"_s};

namespace {
XmlElement querySrv(const QString &idQuery)
{
    XmlElement srv(u"srv"_s);
    srv.setAttribute(u"pathCfg"_s, JvtServiceInvoker::PATH_CFG);
    srv.setAttribute(u"idQuery"_s, idQuery);
    return srv;
}

XmlElement document(const XmlElement &srv)
{
    XmlElement srvs(u"srvs"_s);
    srvs.appendChild(srv);
    return srvs;
}

QString kindName(int kind)
{
    // Indexed by the numeric value of Kind, so the names must keep the enum's order: Logout is 2
    // and gives "invokeLogout". A new kind needs its entry here, or the index runs past the array.
    static const char *names[] = {"", "invoke", "invokeLogout", "invokeStatistics", "invokeGetStationDownloadSign"};
    return QString::fromLatin1(names[kind]);
}
} // namespace

JvtServiceInvoker::JvtServiceInvoker(QObject *parent)
    : QObject(parent), jvtClient(new JvtAMFClient(this)), jvtSrv(new JvtSrv(this))
{
    // Without a selected server JvtContext keeps its former values and m_hasServer stays false,
    // which makes send fail each request before anything goes out.
    if (const auto server = Configuracion::getServerSeleccionado()) {
        JvtContext::app = server->app;
        JvtContext::server = server->server;
        JvtContext::port = server->port;
        JvtContext::web = server->web;
        m_hasServer = true;
    } else {
        qCWarning(lcJvtServiceInvoker) << "no selected server: requests will fail";
    }
    jvtSrv->id = SERVICE_ID;
    connect(jvtSrv, &JvtSrv::invokeError, this, &JvtServiceInvoker::onFault);
    connect(jvtSrv, &JvtSrv::invokeOK, this, &JvtServiceInvoker::onAnswer);
}

JvtServiceInvoker::~JvtServiceInvoker() = default;

int JvtServiceInvoker::requestTimeout() const { return jvtSrv->requestTimeout(); }

void JvtServiceInvoker::setRequestTimeout(int ms) { jvtSrv->setRequestTimeout(ms); }

XmlElement JvtServiceInvoker::listQuery(const QString &firmaServicio, const QString &catalogID,
                                        const QString &contentFilter)
{
    XmlElement srv = querySrv(QUERY_LIST);
    srv.setAttribute(u"ACTUALIZADO"_s, firmaServicio);
    srv.setAttribute(u"CATALOG_ID"_s, catalogID);
    srv.setAttribute(u"NOMBRE"_s, Configuracion::getTerminal());
    srv.setAttribute(u"PASS"_s, Configuracion::getPass());
    srv.setAttribute(u"ACCESS_MODE"_s, Configuracion::getTipoAcceso());
    srv.setAttribute(u"CONTENT_FILTER"_s, contentFilter);
    srv.setAttribute(u"SESSION_ID"_s, Configuracion::getDeviceID());
    return document(srv);
}

XmlElement JvtServiceInvoker::logoutQuery()
{
    XmlElement srv = querySrv(QUERY_LOGOUT);
    srv.setAttribute(u"NOMBRE"_s, Configuracion::getTerminal());
    srv.setAttribute(u"PASS"_s, Configuracion::getPass());
    srv.setAttribute(u"SESSION_ID"_s, Configuracion::getDeviceID());
    return document(srv);
}

XmlElement JvtServiceInvoker::statisticsQuery(const QList<XmlElement> &rowList)
{
    XmlElement srvs(u"srvs"_s);
    // Each row becomes its own srv, so three rows travel as three queries in one request. An empty
    // list gives an srvs without children, which is still sent.
    for (const XmlElement &row : rowList) {
        XmlElement srv = querySrv(QUERY_STATISTICS);
        for (const QString &field : STATISTICS_FIELDS)
            srv.setAttribute(field, row.attribute(field));
        srvs.appendChild(srv);
    }
    return srvs;
}

XmlElement JvtServiceInvoker::stationSignQuery()
{
    XmlElement srv = querySrv(QUERY_STATION_SIGN);
    srv.setAttribute(u"NOMBRE"_s, Configuracion::getTerminal());
    return document(srv);
}

void JvtServiceInvoker::invoke(const QString &firmaServicio, const QString &catalogID, const QString &contentFilter)
{
    // The order matters: send reads these by position for listQuery, and ListAnswerNormalisation
    // compares the same list with the previous query.
    tmpParameters.invokeArgs = {firmaServicio, catalogID, contentFilter};
    send(Kind::Invoke);
}

void JvtServiceInvoker::invokeLogout() { send(Kind::Logout); }

void JvtServiceInvoker::invokeStatistics(const QList<XmlElement> &rowList)
{
    tmpParameters.rows = rowList;
    send(Kind::Statistics);
}

void JvtServiceInvoker::invokeGetStationDownloadSign() { send(Kind::StationSign); }

void JvtServiceInvoker::send(Kind kind)
{
    m_kind = kind;
    lastCalledMethod = kindName(int(kind));
    m_pendingAnswer = kind;

    // The document is built anew on each attempt, so a re-send reads the terminal and its password
    // from Configuracion again.
    XmlElement query;
    switch (kind) {
    case Kind::Invoke: {
        const auto &a = tmpParameters.invokeArgs;
        query = listQuery(a.value(0), a.value(1), a.value(2));
        break;
    }
    case Kind::Logout:
        query = logoutQuery();
        break;
    case Kind::Statistics:
        query = statisticsQuery(tmpParameters.rows);
        break;
    case Kind::StationSign:
        query = stationSignQuery();
        break;
    case Kind::None:
        break;
    }
    jvtSrv->prms = {{u"xmlParam"_s, query.toString()}};

    qCDebug(lcJvtServiceInvoker) << "sending" << lastCalledMethod << "attempt" << retryCount + 1;
    // A request that cannot be handed over emits invokeError before the public call returns.
    if (!m_hasServer || !jvtClient->invokeCompress(*jvtSrv)) {
        qCWarning(lcJvtServiceInvoker) << lastCalledMethod << "cannot be sent";
        m_pendingAnswer = Kind::None;
        fail();
    }
}

void JvtServiceInvoker::fail()
{
    // The state is reset before the signal, so a handler may start the next request at once
    // without losing its pending kind.
    retryCount = 0;
    m_pendingAnswer = Kind::None;
    emit invokeError(JvtSrvInvokeERROR(JvtSrvInvokeERROR::SERVICE_INVOKE_ERROR));
}

void JvtServiceInvoker::onFault()
{
    if (m_pendingAnswer == Kind::None)
        return;
    // Only a timeout is sent again. With maxRetryCount at 3 there are at most four attempts, the
    // first one and three more; any other fault ends the request at once.
    if (jvtSrv->error.faultCode == AmfChannel::kTimeoutFault && retryCount < maxRetryCount) {
        ++retryCount;
        qCInfo(lcJvtServiceInvoker) << lastCalledMethod << "timed out, sending again";
        send(m_kind);
        return;
    }
    fail();
}

void JvtServiceInvoker::onAnswer(const JvtSrvInvokeOK &event)
{
    // Taken and cleared before the signals, so that a request started by a handler keeps its own
    // pending kind when control returns here.
    const Kind kind = std::exchange(m_pendingAnswer, Kind::None);
    if (kind == Kind::None)
        return;
    retryCount = 0;
    switch (kind) {
    case Kind::Invoke:
        // The whole list is ready, and any update of resultadoOld done, before the first signal.
        // An accepted answer emits servicio and then the event for its status; a refused one emits
        // a single servicio.
        for (const auto &outcome :
             ListAnswerNormalisation::handle(event.xmlResult, tmpParameters.invokeArgs, resultadoOld)) {
            if (const auto *s = std::get_if<ServicioEvent>(&outcome))
                emit servicio(*s);
            else
                emit servicioXml(std::get<ServicioXMLEvent>(outcome));
        }
        break;
    case Kind::Logout:
        emit servicio(JvtAnswer::judgeLogout(event.xmlResult));
        break;
    case Kind::Statistics:
        emit servicio(JvtAnswer::judgeStatistics(event.xmlResult));
        break;
    case Kind::StationSign:
        emit servicio(JvtAnswer::judgeStationDownloadSign(event.xmlResult));
        break;
    case Kind::None:
        break;
    }
}
