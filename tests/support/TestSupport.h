#pragma once

#include <QTemporaryDir>
#include <QString>

namespace platform { class FoldersFake; }

// Installs a FoldersFake over a fresh temporary folder for the lifetime of
// the object, so that a test never touches a real home folder.
class TempFolders {
public:
    TempFolders();
    ~TempFolders();
    QString root() const { return m_dir.path(); }
    platform::FoldersFake &folders() { return *m_fake; }

private:
    QTemporaryDir m_dir;
    platform::FoldersFake *m_fake = nullptr;
};
