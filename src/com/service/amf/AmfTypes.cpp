/*
 * Looks up and changes the members of a typed object by a linear search in which the first match
 * counts, and converts AMF dates; value() answers an absent member like a null one, so has() is
 * needed to tell them apart.
 */
#include "com/service/amf/AmfTypes.h"

#include <cmath>

namespace amf {

QVariant TypedObject::value(const QString &name) const
{
    for (const auto &m : members) {
        if (m.first == name)
            return m.second;
    }
    return {};
}

bool TypedObject::has(const QString &name) const
{
    for (const auto &m : members) {
        if (m.first == name)
            return true;
    }
    return false;
}

void TypedObject::set(const QString &name, const QVariant &value)
{
    for (auto &m : members) {
        if (m.first == name) {
            m.second = value;
            return;
        }
    }
    members.append({name, value});
}

bool TypedObject::operator==(const TypedObject &other) const
{
    return className == other.className && dynamic == other.dynamic && members == other.members;
}

std::optional<QDateTime> dateFromMilliseconds(double ms)
{
    // 100,000,000 days of 86,400,000 ms. The check precedes the cast, which is undefined for NaN
    // or values beyond qint64.
    constexpr double kLimit = 8.64e15;
    if (!std::isfinite(ms) || ms < -kLimit || ms > kLimit)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(qint64(ms), Qt::UTC);
}

} // namespace amf
