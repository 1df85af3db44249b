/*
 * Moves whole settings files between disk and memory, each function reporting failure through its
 * return value.
 */
#include "com/config/SettingsFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

bool readSettingsFile(const QString &path, QByteArray *bytes, QString *why)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (why)
            *why = f.errorString();
        return false;
    }
    *bytes = f.readAll();
    return true;
}

bool setAsideSettingsFile(const QString &path)
{
    // QFile::rename does not overwrite an existing file, so an older ".bad" copy has to go first.
    const QString aside = path + QStringLiteral(".bad");
    QFile::remove(aside);
    return QFile::rename(path, aside);
}

bool writeSettingsFile(const QString &path, const QByteArray &bytes, QString *why)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile f(path);
    // QSaveFile replaces the target only in commit(), so a short write leaves the old file intact.
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (why)
            *why = f.errorString();
        return false;
    }
    return true;
}
