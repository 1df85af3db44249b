#pragma once

#include <QString>
#include <QStringList>

// Runs the desktop installation's updater program once at start.
class Updater {
public:
    Updater() = delete;

    static inline const QString PROGRAM = QStringLiteral("QZM Updater.exe");

    static void checkNow();
    // exit of the check run
    static void processExited(int exitCode);

    // Forgets the process and the arguments (tests).
    static void resetForTests();

private:
    static void start();
};
