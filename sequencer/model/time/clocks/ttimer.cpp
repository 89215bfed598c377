#include "sequencer/model/time/clocks/ttimer.h"
#include "sequencer/ui/window/core/imainloop.h"

#include "sequencer/base/threads/fthread.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/model/time/clocks/tclock.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>
#include <thread>
#include <unistd.h>

namespace {

constexpr int32 kStopWaitMilliseconds = 1000;
constexpr int32 kDetachPollMilliseconds = 1;
constexpr int32 kLongestPeriodMilliseconds = 86400 * 1000;
// The longest single sleep: how long a stop request may wait to be seen between ticks.
constexpr int64 kSliceNanoseconds = 100 * 1000000;

// CLOCK_MONOTONIC in nanoseconds, as last taken by a tick, an "Idle" message or a start.
std::atomic<double> clockReading{0.0};
std::atomic<TTimer*> currentTimer{nullptr};

int64 monotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

bool isValidInterval(double seconds) {
    return std::isfinite(seconds) && seconds > 0.0;
}

// The link of the tick that the calling thread is running, if any.
thread_local const TTimer::Link* tickingLink = nullptr;

} // namespace

// The client and running state as the thread sees them. Shared with every thread the timer
// started, so a thread that was given up still reads live memory when its tick returns.
struct TTimer::Link {
    std::atomic<TClock*> client{nullptr};
    std::atomic<bool> running{false};
    // Ticks of the timer's threads and of the idle step now under way. Raised before the
    // client is read, so that `detachClient`, which clears the client before reading this
    // count, either sees a tick coming or that tick sees no client (both sides sequentially
    // consistent).
    std::atomic<int32> threadTicks{0};

    void tick() {
        TClock* target = client.load(std::memory_order_acquire);
        if (running.load(std::memory_order_acquire) && target) target->tick();
    }

    // fromIdle: the main thread's idle step, which asks the client for its tick that never
    // waits.
    void countedTick(bool fromIdle) {
        threadTicks.fetch_add(1);
        const Link* outer = tickingLink;
        tickingLink = this;
        TClock* target = client.load();
        if (running.load(std::memory_order_acquire) && target) {
            if (fromIdle)
                target->idleTick();
            else
                target->tick();
        }
        tickingLink = outer;
        threadTicks.fetch_sub(1, std::memory_order_release);
    }
};

// The "Timer" thread of one start. The running body holds a reference to its own object, so
// that the object outlives the body even when the timer gave the thread up and went away.
class TTimer::Thread : public FThread {
public:
    Thread(std::shared_ptr<Link> link, int32 periodMilliseconds)
        : FThread("Timer"), link(std::move(link)), periodMilliseconds(periodMilliseconds) {}

    uint32 run() override {
        const std::shared_ptr<Thread> keep = std::move(self);
        const int64 period = static_cast<int64>(periodMilliseconds) * 1000000;
        const int64 origin = monotonicNanoseconds();
        int64 n = 1;
        while (!stopRequested.load(std::memory_order_acquire)) {
            if (!sleepUntil(origin + n * period)) break;
            takeClockReading();
            link->countedTick(false);
            // The next deadline still ahead: deadlines a late tick missed are dropped, not
            // made up in a burst.
            n = (monotonicNanoseconds() - origin) / period + 1;
        }
        return 0;
    }

    // Sleeps to the absolute deadline; a long period is slept in slices so that a stop
    // request is seen within one slice. False when a stop was requested.
    bool sleepUntil(int64 deadline) {
        for (;;) {
            if (stopRequested.load(std::memory_order_acquire)) return false;
            const int64 now = monotonicNanoseconds();
            if (now >= deadline) return true;
            const int64 wakeAt = deadline - now > kSliceNanoseconds ? now + kSliceNanoseconds : deadline;
            timespec wake{};
            wake.tv_sec = static_cast<time_t>(wakeAt / 1000000000);
            wake.tv_nsec = static_cast<long>(wakeAt % 1000000000);
            while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
            }
        }
    }

    std::atomic<bool> stopRequested{false};
    // Set before the start; the body takes it over.
    std::shared_ptr<Thread> self;

private:
    const std::shared_ptr<Link> link;
    const int32 periodMilliseconds;
};

TTimer::TTimer(TClock* client, double interval) : interval(interval), link(std::make_shared<Link>()) {
    link->client.store(client, std::memory_order_release);
    currentTimer.store(this, std::memory_order_release);
}

TTimer::~TTimer() {
    if (isRunning()) stop();
    TTimer* self = this;
    currentTimer.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

int32 TTimer::handleMessage(FMessage* message) {
    if (message && message->isMessage(IMainLoop::kIdleMessage)) {
        takeClockReading();
        if (TTimer* timer = currentTimer.load(std::memory_order_acquire)) timer->link->countedTick(true);
    }
    return 1;
}

CmObject* TTimer::clone() const {
    auto* copy = new TTimer(getClient(), interval);
    copy->time = time;
    copy->further1 = further1;
    copy->further2 = further2;
    return copy;
}

void TTimer::tick() {
    link->tick();
}

bool TTimer::setClient(TClock* client) {
    link->client.store(client, std::memory_order_release);
    return true;
}

bool TTimer::start() {
    if (isRunning()) return true;
    link->running.store(true, std::memory_order_release);
    time = 0.0;
    further2 = 0.0;
    auto created = std::make_shared<Thread>(link, getPeriodMilliseconds(interval));
    created->self = created;
    created->setPriority(FThread::kHigh);
    created->start();
    if (created->getHandle() == 0) created->self.reset(); // not started: the body never runs
    thread = std::move(created);
    takeClockReading();
    // The main thread's idle step ticks too, so the client keeps running while the UI idles.
    if (IMainLoop* loop = IMainLoop::instance()) {
        loop->addIdleListener(this);
        idleLoop = loop;
    }
    return true;
}

void TTimer::leaveIdleLoop() {
    // A loop that went before the timer stopped took its listener list with it.
    if (idleLoop && IMainLoop::instance() == idleLoop) idleLoop->removeIdleListener(this);
    idleLoop = nullptr;
}

bool TTimer::stop() {
    if (!isRunning()) return true;
    leaveIdleLoop();
    if (thread) {
        thread->stopRequested.store(true, std::memory_order_release);
        // From its own tick the thread cannot wait for itself: it ends after the tick.
        const bool onTimerThread = thread->getHandle() == static_cast<ThreadHandle>(gettid());
        if (onTimerThread || !thread->waitDone(kStopWaitMilliseconds)) thread->terminate();
        thread.reset();
    }
    link->running.store(false, std::memory_order_release);
    return true;
}

void TTimer::detachClient() {
    stop();
    link->client.store(nullptr);
    // A tick of the calling thread itself (the client going away from within its own tick)
    // cannot be waited for; it is the caller's own frame.
    const int32 own = tickingLink == link.get() ? 1 : 0;
    while (link->threadTicks.load(std::memory_order_acquire) > own)
        std::this_thread::sleep_for(std::chrono::milliseconds(kDetachPollMilliseconds));
}

bool TTimer::setTime(double) {
    return false;
}

bool TTimer::setInterval(double seconds) {
    if (!isValidInterval(seconds)) return false;
    const bool wasRunning = isRunning();
    if (wasRunning) stop();
    interval = seconds;
    if (wasRunning) start();
    return true;
}

double TTimer::getClockSeconds() const {
    return clockReading.load(std::memory_order_acquire) / 1e9;
}

bool TTimer::isRunning() const {
    return link->running.load(std::memory_order_acquire);
}

TClock* TTimer::getClient() const {
    return link->client.load(std::memory_order_acquire);
}

int32 TTimer::getPeriodMilliseconds(double interval) {
    if (!isValidInterval(interval)) return 1;
    const double milliseconds = std::floor(interval * 1000.0);
    if (milliseconds < 1.0) return 1;
    if (milliseconds > kLongestPeriodMilliseconds) return kLongestPeriodMilliseconds;
    return static_cast<int32>(milliseconds);
}

TTimer* TTimer::getCurrentTimer() {
    return currentTimer.load(std::memory_order_acquire);
}

void TTimer::takeClockReading() {
    clockReading.store(static_cast<double>(monotonicNanoseconds()), std::memory_order_release);
}
