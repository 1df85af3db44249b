/*
 * Reads and writes whole files, and swaps the platform folders for a fake over a temporary root
 * while a TempFolders object lives.
 */
#include "support/TestSupport.h"

#include "platform/Folders.h"
#include "support/fakes/PlatformFakes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

QByteArray readFileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

TempFolders::TempFolders()
{
    QStandardPaths::setTestModeEnabled(true);
    auto fake = std::make_unique<platform::FoldersFake>(m_dir.path());
    // Taken before the move gives ownership to Folders, so that folders() can still reach the
    // fake.
    m_fake = fake.get();
    platform::Folders::install(std::move(fake));
}

TempFolders::~TempFolders() { platform::Folders::install(nullptr); }
