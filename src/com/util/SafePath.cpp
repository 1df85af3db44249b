#include "com/util/SafePath.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSafePath, "com.util.SafePath")

bool SafePath::isSafeRelative(const QString &name, QString *why)
{
    auto fail = [why](const char *reason) {
        if (why)
            *why = QString::fromLatin1(reason);
        return false;
    };
    if (name.isEmpty())
        return fail("empty name");
    if (name.contains(QChar(u'\0')))
        return fail("NUL character");
    if (name.contains(u'\\'))
        return fail("backslash");
    if (name.startsWith(u'/') || name.startsWith(u'~'))
        return fail("absolute path");
    if (name.size() >= 2 && name.at(1) == u':' && name.at(0).isLetter())
        return fail("drive prefix");
    if (name.contains(QStringLiteral("://")))
        return fail("address, not a path");
    const auto segments = name.split(u'/');
    for (const QString &s : segments) {
        if (s == QStringLiteral(".."))
            return fail("parent folder segment");
        if (s.size() > kMaxSegmentBytes || QFile::encodeName(s).size() > kMaxSegmentBytes)
            return fail("name segment longer than 255 bytes");
    }
    return true;
}

QString SafePath::resolve(const QString &base, const QString &name)
{
    QString why;
    if (!isSafeRelative(name, &why)) {
        qCWarning(lcSafePath) << "refused path" << name.left(300) << ":" << why;
        return {};
    }
    const QString cleanBase = QDir::cleanPath(QDir(base).absolutePath());
    const QString full = QDir::cleanPath(cleanBase + u'/' + name);
    if (full == cleanBase || !full.startsWith(cleanBase + u'/')) {
        qCWarning(lcSafePath) << "refused path" << name << ": outside" << cleanBase;
        return {};
    }
    if (QFile::encodeName(full).size() > kMaxPathBytes) {
        qCWarning(lcSafePath) << "refused path" << name.left(300) << ": longer than" << kMaxPathBytes << "bytes";
        return {};
    }
    return full;
}
