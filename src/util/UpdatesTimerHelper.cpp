/*
 * Runs a periodic query with at most one check under way. A tick sets the busy flag, starts the
 * guard timer, handles statistics and sends the query; an answer, an error or the guard's timeout
 * disconnects the handlers and makes the checker idle again. A static weak pointer finds the
 * running checker, while the guard interval and the view resolver are static and outlive it.
 */
#include "util/UpdatesTimerHelper.h"

#include "com/Public.h"
#include "com/config/Configuracion.h"
#include "com/core/BackgroundHelper.h"
#include "com/statistics/StatisticsHelper.h"
#include "util/StaticEventDispatcher.h"
#include "util/UpdatesTimerEvent.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

Q_LOGGING_CATEGORY(lcUpdatesTimer, "util.UpdatesTimerHelper")

namespace {

// The running checker: its timer, its query object and the busy guard.
class Checker : public QObject {
public:
    explicit Checker(int ms) : QObject(QCoreApplication::instance())
    {
        m_timer.setInterval(ms);
        connect(&m_timer, &QTimer::timeout, this, &Checker::tick);
        m_guard.setSingleShot(true);
        connect(&m_guard, &QTimer::timeout, this, &Checker::giveUp);
        m_helper = new BackgroundHelper(this);
        m_timer.start();
    }

    // Covers the application object deleting the checker without stop(); after stop() the helper
    // is null and nothing is left to do.
    ~Checker() override { dropHelper(); }

    // Called also from a listener of the announcement, hence deleteLater.
    void stop()
    {
        m_timer.stop();
        disconnectAnswers();
        dropHelper();
        idle();
        deleteLater();
    }

    // Set from the start of a tick until its answer, error or timeout; a tick that finds it set
    // does nothing.
    bool processing = false;
    static constexpr int defaultGuardInterval = 45000;
    // Read when a tick starts its check, so a change does not touch a check under way.
    static inline int guardInterval = defaultGuardInterval;
    static inline std::function<UpdatesTimerHelper::CatalogView *()> viewResolver;

private:
    void tick()
    {
        if (processing) {
            qCDebug(lcUpdatesTimer) << "tick skipped: the last check is still under way";
            return;
        }
        processing = true;
        m_guard.start(guardInterval);

        if (Configuracion::getSendStatistics()) {
            // Without a resolver or an open view there is no batch to close, and the sending pass
            // starts alone.
            if (viewResolver) {
                if (UpdatesTimerHelper::CatalogView *view = viewResolver())
                    view->closeAndOpenStatistics();
            }
            StatisticsHelper::openSendFiles(int(Public::filesPerIteration));
        }

        // Both handlers are connected before the query is sent, so an answer given during the call
        // is not lost.
        m_answers << connect(m_helper, &BackgroundHelper::operationComplete, this,
                             [this](const SyncOperationResultEvent &result) {
                                 disconnectAnswers();
                                 // An answer that names no file is announced with an empty
                                 // signature, since value(0) then gives a default string.
                                 UpdatesTimerEvent event(UpdatesTimerEvent::UPDATES_TIMER_EVENT,
                                                         result.fileNames().value(0));
                                 // A listener may stop the checker here; stop() only schedules the
                                 // deletion, so the idle() that follows still has a living object.
                                 StaticEventDispatcher::dispatchEvent(event);
                                 idle();
                             });
        m_answers << connect(m_helper, &BackgroundHelper::operationError, this, [this] {
            disconnectAnswers();
            idle();
        });
        m_helper->getStationDownloadSign();
    }

    void idle()
    {
        processing = false;
        m_guard.stop();
    }

    // The query never answered: a fresh query object takes over, so that a
    // late answer of the old one is dropped.
    void giveUp()
    {
        if (!processing)
            return;
        qCDebug(lcUpdatesTimer) << "signature query gave no answer; the next tick asks again";
        disconnectAnswers();
        dropHelper();
        m_helper = new BackgroundHelper(this);
        idle();
    }

    void disconnectAnswers()
    {
        for (const auto &c : std::as_const(m_answers))
            disconnect(c);
        m_answers.clear();
    }

    void dropHelper()
    {
        if (!m_helper)
            return;
        m_helper->dispose();
        // This can run inside one of the helper's own signals, so it must not be deleted at once.
        m_helper->deleteLater();
        m_helper = nullptr;
    }

    QTimer m_timer;
    QTimer m_guard;
    QPointer<BackgroundHelper> m_helper;
    QList<QMetaObject::Connection> m_answers;
};

QPointer<Checker> &checker()
{
    // The weak pointer turns null when the application object deletes the checker, so isRunning()
    // does not report a dead one.
    static QPointer<Checker> running;
    return running;
}

} // namespace

void UpdatesTimerHelper::initChecker(int ms)
{
    if (checker())
        return;
    checker() = new Checker(ms);
    qCDebug(lcUpdatesTimer) << "checker started, period" << ms << "ms";
}

void UpdatesTimerHelper::disposeChecker()
{
    Checker *running = checker();
    if (!running)
        return;
    // Cleared before stop(), so initChecker() can start a new checker while the old one still
    // waits for its deletion.
    checker() = nullptr;
    running->stop();
    qCDebug(lcUpdatesTimer) << "checker stopped";
}

bool UpdatesTimerHelper::isRunning() { return !checker().isNull(); }

bool UpdatesTimerHelper::isProcessing() { return checker() && checker()->processing; }

void UpdatesTimerHelper::setBusyGuardInterval(int ms) { Checker::guardInterval = ms; }

int UpdatesTimerHelper::busyGuardInterval() { return Checker::guardInterval; }

void UpdatesTimerHelper::resetForTests()
{
    disposeChecker();
    Checker::guardInterval = Checker::defaultGuardInterval;
}

void UpdatesTimerHelper::setCatalogViewResolver(std::function<CatalogView *()> resolver)
{
    Checker::viewResolver = std::move(resolver);
}
