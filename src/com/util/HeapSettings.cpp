#include "com/util/HeapSettings.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <cstdlib> // defines __GLIBC__ where it applies

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace HeapSettings {

void apply()
{
#if defined(__GLIBC__)
    // A fixed threshold also stops glibc from raising it after each freed
    // picture, which left later pictures inside the heap once freed. The
    // trim threshold goes back to glibc's default: a block freed before
    // main() may have raised it with the mapping threshold.
    constexpr int kMapFrom = 256 * 1024;
    constexpr int kTrimFrom = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, kMapFrom);
    mallopt(M_TRIM_THRESHOLD, kTrimFrom);
#endif
}

void releaseFreedLater()
{
#if defined(__GLIBC__)
    // one hand-back serves every ask made before it runs
    static std::atomic_bool queued = false;
    if (QCoreApplication *app = QCoreApplication::instance(); app && !queued.exchange(true))
        QTimer::singleShot(0, app, [] {
            queued = false;
            malloc_trim(0);
        });
#endif
}

} // namespace HeapSettings
