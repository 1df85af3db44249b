#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QStringList>
#include <memory>
#include <optional>

namespace platform {

// One native process: a program started with an argument list, never a shell.
class Process : public QObject {
    Q_OBJECT
public:
    enum class StartError {
        Refused,  // the platform refuses the operation
        Rejected, // the program or its arguments are rejected
        Other,
    };
    Q_ENUM(StartError)

    using QObject::QObject;
    virtual void start(const QString &program, const QStringList &arguments) = 0;
    virtual bool isRunning() const = 0;

signals:
    void startFailed(platform::Process::StartError error);
    void exited(int exitCode);
};

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    virtual bool isSupported() const = 0;
    virtual std::unique_ptr<Process> createProcess() = 0;

    static ProcessLauncher &instance();
    static void install(std::unique_ptr<ProcessLauncher> launcher);
};

class ProcessLauncherDesktop : public ProcessLauncher {
public:
    bool isSupported() const override { return true; }
    std::unique_ptr<Process> createProcess() override;
};

} // namespace platform
