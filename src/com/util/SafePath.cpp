#include "com/util/SafePath.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSafePath, "com.util.SafePath")

namespace {

// Whether text takes at most limit bytes in the file system's encoding. No
// encoding Qt uses for file names takes more than 4 bytes for one UTF-16
// unit, so a short text needs no conversion.
bool fitsBytes(QStringView text, qsizetype limit)
{
    if (text.size() > limit)
        return false;
    if (text.size() * 4 <= limit)
        return true;
    return QFile::encodeName(text.toString()).size() <= limit;
}

// The absolute, clean form of a folder. Callers resolve many names inside
// the same few folders, often in turn (a file and its temporary file): the
// clean forms of the last few absolute folders are kept (a relative one
// depends on the working folder and is made anew).
QString cleanFolder(const QString &base)
{
    struct Entry {
        QString base;
        QString clean;
    };
    constexpr int kKept = 4;
    thread_local Entry kept[kKept];
    thread_local int next = 0;
    for (const Entry &e : kept) {
        if (!e.base.isNull() && e.base == base)
            return e.clean;
    }
    const QString clean = QDir::cleanPath(QDir(base).absolutePath());
    if (QDir::isAbsolutePath(base)) {
        kept[next] = {base, clean};
        next = (next + 1) % kKept;
    }
    return clean;
}

} // namespace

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
    for (const QStringView s : QStringView(name).tokenize(u'/')) {
        if (s == u"..")
            return fail("parent folder segment");
        if (!fitsBytes(s, kMaxSegmentBytes))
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
    const QString cleanBase = cleanFolder(base);
    const QString full = QDir::cleanPath(cleanBase + u'/' + name);
    if (full.size() <= cleanBase.size() || !full.startsWith(cleanBase) || full.at(cleanBase.size()) != u'/') {
        qCWarning(lcSafePath) << "refused path" << name << ": outside" << cleanBase;
        return {};
    }
    if (!fitsBytes(full, kMaxPathBytes)) {
        qCWarning(lcSafePath) << "refused path" << name.left(300) << ": longer than" << kMaxPathBytes << "bytes";
        return {};
    }
    return full;
}
