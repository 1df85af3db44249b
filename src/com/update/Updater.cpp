/*
 * Runs an external updater in up to two passes: a check with /justcheck and, if that exits with 0,
 * a second run with /checknow. checkNow() is the way in: it has initialised() set up the one State
 * with its process, then calls start(). The exit signal brings control to processExited(), which
 * changes the arguments in that State and calls start() again on the same process object.
 */
#include "com/update/Updater.h"

#include "platform/Folders.h"
#include "platform/ProcessLauncher.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <memory>

Q_LOGGING_CATEGORY(lcUpdater, "com.update.Updater")

namespace {
struct State {
    bool initialised = false;
    QString program;
    QStringList arguments{QStringLiteral("/justcheck")};
    std::unique_ptr<platform::Process> process;
    QMetaObject::Connection exitListener;
};

State &state()
{
    static State s;
    return s;
}

QString programPath() { return QDir(platform::Folders::instance().applicationFolder()).filePath(Updater::PROGRAM); }

// The process is made once, when the class is first used and the program exists then.
State &initialised()
{
    State &s = state();
    if (s.initialised)
        return s;
    // Set before the existence test, so the outcome is final: a program installed later gets no
    // process until resetForTests().
    s.initialised = true;
    s.program = programPath();
    auto &launcher = platform::ProcessLauncher::instance();
    if (QFileInfo::exists(s.program) && launcher.isSupported()) {
        s.process = launcher.createProcess();
        // The process is its own context object, so these connections end with it.
        QObject::connect(s.process.get(), &platform::Process::startFailed, s.process.get(),
                         [](platform::Process::StartError error) {
                             switch (error) {
                             case platform::Process::StartError::Refused:
                                 qCDebug(lcUpdater).noquote() << "Can't call QZM Updater.exe process.";
                                 break;
                             case platform::Process::StartError::Rejected:
                                 qCDebug(lcUpdater).noquote() << "Can't find QZM Updater.exe.";
                                 break;
                             case platform::Process::StartError::Other:
                                 qCDebug(lcUpdater).noquote() << "Can't launch QZM Updater.exe.";
                                 break;
                             }
                         });
        s.exitListener =
            QObject::connect(s.process.get(), &platform::Process::exited, s.process.get(), &Updater::processExited);
    }
    return s;
}
} // namespace

void Updater::checkNow()
{
    State &s = initialised();
    if (!QFileInfo::exists(s.program))
        return;
    // process is null here if the program was missing at first use and has appeared since.
    if (!platform::ProcessLauncher::instance().isSupported() || !s.process) {
        qCDebug(lcUpdater).noquote() << "Can't call QZM Updater.exe process. Native process not supported.";
        return;
    }
    start();
}

void Updater::start()
{
    State &s = state();
    if (s.process && !s.process->isRunning())
        s.process->start(s.program, s.arguments);
}

// The listener goes before start() runs again; otherwise the second run's exit code 0 would start
// a third, and so on.
void Updater::processExited(int exitCode)
{
    State &s = state();
    // only the check run is observed
    QObject::disconnect(s.exitListener);
    qCDebug(lcUpdater).noquote() << "QZM Updater exit code: " + QString::number(exitCode);
    if (exitCode != 0)
        return;
    s.arguments = {QStringLiteral("/checknow"), QStringLiteral("-minuseractions")};
    start();
}

// Assigning a fresh State destroys the process, and initialised() will look for the program again.
void Updater::resetForTests() { state() = State(); }
