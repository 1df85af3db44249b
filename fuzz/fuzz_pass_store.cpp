// The offline password store's file (PassManager::parseStore) and its
// rewrite: an entry replaced as a new sign-in stores it, the document
// written compact and read again. Checks: a file the store could read stays
// readable once rewritten, with every entry's id and key as they were.
#include "com/config/PassManager.h"

#include <cstdint>
#include <cstdlib>

namespace {
void check(bool ok)
{
    if (!ok)
        std::abort();
}

QList<QPair<QString, QString>> entries(const XmlElement &doc)
{
    QList<QPair<QString, QString>> out;
    for (const XmlElement &e : doc.children())
        if (e.name() == QLatin1String("user"))
            out.append({e.attribute(QStringLiteral("id")), e.attribute(QStringLiteral("key"))});
    return out;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QString why;
    std::optional<XmlElement> doc = PassManager::parseStore(bytes, &why);
    if (!doc) {
        check(!why.isEmpty());
        return 0;
    }
    check(doc->name() == QLatin1String("users"));
    const QString id = QStringLiteral("ana---Local");
    doc->children().removeIf([&](const XmlElement &e) {
        return e.name() == QLatin1String("user") && e.attribute(QStringLiteral("id")) == id;
    });
    XmlElement entry(QStringLiteral("user"));
    entry.setAttribute(QStringLiteral("id"), id);
    entry.setAttribute(QStringLiteral("key"), QStringLiteral("pbkdf2-sha256$100000$c2FsdA==$aGFzaA=="));
    doc->appendChild(entry);

    const auto again = PassManager::parseStore(doc->toCompactXml(), &why);
    check(again.has_value());
    check(entries(*again) == entries(*doc));
    return 0;
}
