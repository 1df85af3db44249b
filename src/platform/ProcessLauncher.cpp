#include "platform/ProcessLauncher.h"

#include <QFileInfo>

namespace platform {

namespace {
std::unique_ptr<ProcessLauncher> &slot()
{
    static std::unique_ptr<ProcessLauncher> launcher;
    return launcher;
}

class DesktopProcess : public Process {
public:
    DesktopProcess()
    {
        connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
            if (error != QProcess::FailedToStart)
                return;
            const QFileInfo program(m_process.program());
            emit startFailed(program.exists() && program.isExecutable() ? StartError::Other : StartError::Rejected);
        });
        connect(&m_process, &QProcess::finished, this,
                [this](int exitCode, QProcess::ExitStatus) { emit exited(exitCode); });
    }

    void start(const QString &program, const QStringList &arguments) override
    {
        m_process.start(program, arguments);
    }

    bool isRunning() const override { return m_process.state() != QProcess::NotRunning; }

private:
    QProcess m_process;
};
} // namespace

ProcessLauncher &ProcessLauncher::instance()
{
    auto &l = slot();
    if (!l)
        l = std::make_unique<ProcessLauncherDesktop>();
    return *l;
}

void ProcessLauncher::install(std::unique_ptr<ProcessLauncher> launcher) { slot() = std::move(launcher); }

std::unique_ptr<Process> ProcessLauncherDesktop::createProcess() { return std::make_unique<DesktopProcess>(); }

std::unique_ptr<Process> ProcessLauncherFake::createProcess()
{
    auto p = std::make_unique<FakeProcess>(this);
    m_processes << QPointer<Process>(p.get());
    return p;
}

ProcessLauncherFake::FakeProcess *ProcessLauncherFake::lastProcess() const
{
    for (auto it = m_processes.crbegin(); it != m_processes.crend(); ++it)
        if (*it)
            return static_cast<FakeProcess *>(it->data());
    return nullptr;
}

void ProcessLauncherFake::FakeProcess::start(const QString &program, const QStringList &arguments)
{
    m_owner->starts.append({program, arguments});
    if (m_owner->failNextStart) {
        const StartError e = *m_owner->failNextStart;
        m_owner->failNextStart.reset();
        emit startFailed(e);
        return;
    }
    m_running = true;
}

void ProcessLauncherFake::FakeProcess::finish(int exitCode)
{
    m_running = false;
    emit exited(exitCode);
}

} // namespace platform
