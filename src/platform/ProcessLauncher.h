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

// Records starts; the test ends a run with finish(exitCode) or makes starts fail.
class ProcessLauncherFake : public ProcessLauncher {
public:
    struct Start {
        QString program;
        QStringList arguments;
    };
    class FakeProcess;

    bool supported = true;
    // when set, the next start fails with this error
    std::optional<Process::StartError> failNextStart;
    QList<Start> starts;

    bool isSupported() const override { return supported; }
    std::unique_ptr<Process> createProcess() override;
    // the most recently created process that is still alive
    FakeProcess *lastProcess() const;

private:
    QList<QPointer<Process>> m_processes;
};

class ProcessLauncherFake::FakeProcess : public Process {
    Q_OBJECT
public:
    explicit FakeProcess(ProcessLauncherFake *owner) : m_owner(owner) {}
    void start(const QString &program, const QStringList &arguments) override;
    bool isRunning() const override { return m_running; }
    void finish(int exitCode);

private:
    ProcessLauncherFake *m_owner;
    bool m_running = false;
};

} // namespace platform
