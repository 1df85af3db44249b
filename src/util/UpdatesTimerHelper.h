#pragma once

#include <functional>

// The update checker: while a user is signed in it asks the server, once per
// period, for the station's index signature and announces it on the
// application-wide bus as "UPDATES_TIMER_EVENT". When statistics are on, each
// tick also closes the open catalog's statistics batch and starts a sending
// pass. Static only.
class UpdatesTimerHelper {
public:
    UpdatesTimerHelper() = delete;

    // What a tick needs of the open catalog view.
    class CatalogView {
    public:
        virtual ~CatalogView() = default;
        virtual void closeAndOpenStatistics() = 0;
    };

    // Starts the checker with its first tick one period from now; nothing
    // when it runs already.
    static void initChecker(int ms);
    // Stops the checker and drops a query in flight; nothing when stopped.
    static void disposeChecker();

    static bool isRunning();
    static bool isProcessing();

    // A tick whose query has not answered after this long is given up, so
    // that the next tick asks again. Default 45000 ms (four requests of 10 s
    // and a margin).
    static void setBusyGuardInterval(int ms);
    static int busyGuardInterval();

    // Gives the active catalog view (currentCataogContentView of Public) or
    // nullptr; set once by the application object.
    static void setCatalogViewResolver(std::function<CatalogView *()> resolver);
};
