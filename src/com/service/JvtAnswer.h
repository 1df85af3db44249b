#pragma once

#include "com/service/events/ServicioEvent.h"
#include "com/util/XmlElement.h"

#include <optional>

// Reading and judging of the answer elements of the query service. An
// answer element carries "result", a "data" child with its own "result",
// "data"/"prmsQuery"/"prm" with the query's out values, and the rows.
class JvtAnswer {
public:
    JvtAnswer() = delete;

    static bool resultOk(const XmlElement &answer);
    static bool dataOk(const XmlElement &answer);
    // The attribute of the single "prm"; nothing when it is missing or when
    // there is more than one "prm".
    static std::optional<QString> prm(const XmlElement &answer, const QString &name);
    static bool prmEquals(const XmlElement &answer, const QString &name, const QString &value);

    static ServicioEvent judgeLogout(const XmlElement &answer);
    static ServicioEvent judgeStatistics(const XmlElement &answer);
    static ServicioEvent judgeStationDownloadSign(const XmlElement &answer);
};
