/*
 * Delivers raised events by comparing each driver's running counts with those last delivered. A
 * single thread sleeps on the wakeup, then walks the driver list under the mutex that adding and
 * removing also take.
 */
#include "components/halyx/core/notifythread.h"

#include <algorithm>
#include <pthread.h>

#include "components/halyx/core/driver.h"

namespace halyx {

namespace {
constexpr int64 kPassIntervalNs = 100000000; // 100 ms
}

NotifyThread::NotifyThread(Notifier* notifier) : notifier(notifier) {
    thread = std::thread([this] { run(); });
}

NotifyThread::~NotifyThread() {
    // Set before the post, so the woken thread sees it and leaves without another pass.
    quit.store(true, std::memory_order_release);
    wakeup.post();
    thread.join();
    std::lock_guard<std::mutex> lock(mutex);
    // Drivers still listed must be alive here, because their boards are detached from the wakeup
    // before it is destroyed.
    for (Entry& e : entries) e.driver->getEvents().setWakeup(nullptr);
}

void NotifyThread::addDriver(Driver* driver) {
    std::lock_guard<std::mutex> lock(mutex);
    Entry entry{driver, {}};
    // The current counts are the baseline, so events raised before the driver was added are not
    // delivered.
    for (int32 k = 0; k < kEventCount; ++k)
        entry.delivered[k] = driver->getEvents().count(static_cast<Event>(k));
    entries.push_back(entry);
    driver->getEvents().setWakeup(&wakeup);
}

void NotifyThread::removeDriver(Driver* driver) {
    std::lock_guard<std::mutex> lock(mutex);
    driver->getEvents().setWakeup(nullptr);
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.driver == driver; }),
        entries.end());
}

void NotifyThread::run() {
    pthread_setname_np(pthread_self(), "Halyx Notify");
    while (!quit.load(std::memory_order_acquire)) {
        wakeup.wait(kPassIntervalNs);
        if (quit.load(std::memory_order_acquire)) break;
        pass();
    }
}

void NotifyThread::pass() {
    // Held during the callbacks too: onNotifyPass() and notify() must not add or remove drivers
    // here, as the mutex is not recursive.
    std::lock_guard<std::mutex> lock(mutex);
    for (Entry& e : entries) {
        e.driver->onNotifyPass();
        for (int32 k = 0; k < kEventCount; ++k) {
            const uint32 now = e.driver->getEvents().count(static_cast<Event>(k));
            // A count that went from 3 to 5 gives one call; testing for inequality also survives
            // the counter's wrap to 0.
            if (now == e.delivered[k]) continue;
            e.delivered[k] = now;
            if (notifier) notifier->notify(static_cast<Event>(k), e.driver);
        }
    }
}

} // namespace halyx
