// The XML element reader, in both of its readings. Attribute values of a
// document that was read survive both writers and a second reading.
#include "com/util/XmlElement.h"

#include <cstdint>
#include <cstdlib>

namespace {
bool sameAttributes(const XmlElement &a, const XmlElement &b)
{
    if (a.name() != b.name() || a.attributes() != b.attributes() || a.children().size() != b.children().size())
        return false;
    for (qsizetype i = 0; i < a.children().size(); ++i)
        if (!sameAttributes(a.children().at(i), b.children().at(i)))
            return false;
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto settings = XmlElement::parse(bytes, nullptr, XmlElement::Reading::Settings)) {
        const auto again = XmlElement::parse(settings->toCompactXml(), nullptr, XmlElement::Reading::Settings);
        if (!again || !sameAttributes(*settings, *again))
            std::abort();
    }
    const auto message = XmlElement::parse(bytes);
    if (!message)
        return 0;
    const auto again = XmlElement::parse(message->toString());
    if (!again || !sameAttributes(*message, *again))
        std::abort();
    return 0;
}
