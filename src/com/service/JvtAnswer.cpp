/*
 * Turns the answer element of a query into a ServicioEvent. The judge methods build on small
 * readers that fetch attributes by path and compare them exactly, so "OK" does not pass where "ok"
 * is expected.
 */
#include "com/service/JvtAnswer.h"

using namespace Qt::StringLiterals;

bool JvtAnswer::resultOk(const XmlElement &answer) { return answer.attribute(u"result"_s) == "ok"_L1; }

bool JvtAnswer::dataOk(const XmlElement &answer)
{
    return answer.firstChild(u"data"_s).attribute(u"result"_s) == "ok"_L1;
}

std::optional<QString> JvtAnswer::prm(const XmlElement &answer, const QString &name)
{
    const auto prms = answer.firstChild(u"data"_s).firstChild(u"prmsQuery"_s).children(u"prm"_s);
    if (prms.size() != 1 || !prms.first().hasAttribute(name))
        return std::nullopt;
    return prms.first().attribute(name);
}

bool JvtAnswer::prmEquals(const XmlElement &answer, const QString &name, const QString &value)
{
    // A missing or ambiguous prm compares as unequal, so callers cannot tell it from a different
    // value.
    const auto v = prm(answer, name);
    return v && *v == value;
}

ServicioEvent JvtAnswer::judgeLogout(const XmlElement &answer)
{
    if (!resultOk(answer) || !dataOk(answer))
        return ServicioEvent(ServicioEvent::SERVICIO_FALLIDO);
    // Any severity but "O", or none at all, is a failure, and only then is resultCode read: "1"
    // gives NOK_LOGIN, "-1" gives NOK_SESSION.
    if (!prmEquals(answer, u"resultSeverity"_s, u"O"_s)) {
        if (prmEquals(answer, u"resultCode"_s, u"1"_s))
            return ServicioEvent(ServicioEvent::LOGIN_FAILED, u"NOK_LOGIN"_s);
        if (prmEquals(answer, u"resultCode"_s, u"-1"_s))
            return ServicioEvent(ServicioEvent::LOGIN_FAILED, u"NOK_SESSION"_s);
        return ServicioEvent(ServicioEvent::SERVICIO_FALLIDO);
    }
    return ServicioEvent(ServicioEvent::SERVICIO_EXITOSO);
}

ServicioEvent JvtAnswer::judgeStatistics(const XmlElement &answer)
{
    // Only the outer result counts here; the result of "data" is not looked at.
    return ServicioEvent(resultOk(answer) ? ServicioEvent::SERVICIO_EXITOSO : ServicioEvent::SERVICIO_FALLIDO);
}

ServicioEvent JvtAnswer::judgeStationDownloadSign(const XmlElement &answer)
{
    if (!resultOk(answer) || !dataOk(answer))
        return ServicioEvent(ServicioEvent::SERVICIO_FALLIDO);
    // Without a readable OUT_ACTUALIZADO the event still reports success, with an empty string.
    return ServicioEvent(ServicioEvent::SERVICIO_EXITOSO, prm(answer, u"OUT_ACTUALIZADO"_s).value_or(QString()));
}
