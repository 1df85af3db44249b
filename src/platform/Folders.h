#pragma once

#include <QString>
#include <memory>

namespace platform {

// The folders the player keeps its files in. The desktop uses QStandardPaths;
// tests install a FoldersFake pointing at temporary folders.
class Folders {
public:
    virtual ~Folders() = default;
    // config.xml, the offline password file, StatisticsFiles
    virtual QString applicationStorage() const = 0;
    // parent of the product folder "Qorvane"
    virtual QString documents() const = 0;
    // files shipped with the player (viewer.html, images/, the updater)
    virtual QString applicationFolder() const = 0;

    static Folders &instance();
    static void install(std::unique_ptr<Folders> folders);
};

class FoldersDesktop : public Folders {
public:
    QString applicationStorage() const override;
    QString documents() const override;
    QString applicationFolder() const override;
};

} // namespace platform
