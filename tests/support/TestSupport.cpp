#include "support/TestSupport.h"

#include "platform/Folders.h"

#include <QStandardPaths>

TempFolders::TempFolders()
{
    QStandardPaths::setTestModeEnabled(true);
    auto fake = std::make_unique<platform::FoldersFake>(m_dir.path());
    m_fake = fake.get();
    platform::Folders::install(std::move(fake));
}

TempFolders::~TempFolders() { platform::Folders::install(nullptr); }
