// A stored statistics file (StatisticsHelper::readRows) and the query its
// rows are sent in (JvtServiceInvoker::statisticsQuery, carried as text in
// the envelope's xmlParam attribute). Checks: each row's values reach the
// query as they were read, through both readings of the envelope.
#include "com/service/JvtServiceInvoker.h"
#include "com/statistics/StatisticsHelper.h"

#include <cstdint>
#include <cstdlib>

namespace {
void check(bool ok)
{
    if (!ok)
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto rows = StatisticsHelper::readRows(bytes);
    if (!rows)
        return 0;
    const XmlElement query = JvtServiceInvoker::statisticsQuery(*rows);
    XmlElement prms(QStringLiteral("prms"));
    prms.setAttribute(QStringLiteral("xmlParam"), query.toString());
    const auto envelope = XmlElement::parse(prms.toString());
    check(envelope.has_value());
    const auto sent = XmlElement::parse(envelope->attribute(QStringLiteral("xmlParam")));
    check(sent.has_value());
    const QList<XmlElement> srvs = sent->children();
    check(srvs.size() == rows->size());
    for (qsizetype i = 0; i < srvs.size(); ++i)
        for (const QString &field : JvtServiceInvoker::STATISTICS_FIELDS)
            check(srvs[i].attribute(field) == rows->at(i).attribute(field));
    return 0;
}
