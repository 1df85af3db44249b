/*
 * Starts native programs through QProcess behind a replaceable process-wide launcher. Each
 * DesktopProcess turns the QProcess signals into startFailed() or exited(), so connect to them
 * before calling start().
 */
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
            // A program that never started gives no finished(), so this is its only report. A
            // crash is passed over here because finished() follows it.
            if (error != QProcess::FailedToStart)
                return;
            const QFileInfo program(m_process.program());
            emit startFailed(program.exists() && program.isExecutable() ? StartError::Other : StartError::Rejected);
        });
        connect(&m_process, &QProcess::finished, this,
                [this](int exitCode, QProcess::ExitStatus) { emit exited(exitCode); });
    }

    void start(const QString &program, const QStringList &arguments) override { m_process.start(program, arguments); }

    bool isRunning() const override { return m_process.state() != QProcess::NotRunning; }

private:
    // Destroyed together with its owner, and QProcess kills a program that is still running then.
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

// The previous launcher is destroyed here, which ends references to it.
void ProcessLauncher::install(std::unique_ptr<ProcessLauncher> launcher) { slot() = std::move(launcher); }

std::unique_ptr<Process> ProcessLauncherDesktop::createProcess() { return std::make_unique<DesktopProcess>(); }

} // namespace platform
