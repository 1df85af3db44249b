#include "com/service/amf/AmfTypes.h"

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

} // namespace amf
