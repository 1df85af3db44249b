/*
 * Waits for deliveries seen by a witness object, with a time limit, and returns false when they do
 * not come.
 */
#include "support/Waits.h"

#include <QSignalSpy>
#include <QTest>
#include <QTimer>

bool waitPastInterval(int intervalMs)
{
    QTimer witness;
    witness.setTimerType(Qt::PreciseTimer);
    witness.setInterval(intervalMs);
    QSignalSpy ticks(&witness, &QTimer::timeout);
    witness.start();
    // For 50 ms the limit is 2 * 50 + 5000 = 5100 ms.
    return QTest::qWaitFor([&] { return ticks.size() >= 2; }, 2 * intervalMs + 5000);
}

bool waitPastPostedEvents(int rounds)
{
    QObject witness;
    // Each round posts only after the previous one arrived, placing it behind events posted
    // meanwhile.
    for (int i = 0; i < rounds; ++i) {
        bool delivered = false;
        QMetaObject::invokeMethod(
            &witness, [&delivered] { delivered = true; }, Qt::QueuedConnection);
        if (!QTest::qWaitFor([&] { return delivered; }, 5000))
            return false;
    }
    return true;
}
