// The JACK driver against real jackd servers (dummy backend). Every test starts a private server
// under a name of its own and points JACK_DEFAULT_SERVER at it, and names its clients after its
// process (ownClientName), so that cases running side by side never meet on one server nor share
// a client's name; each skips when no server can be started.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

#include <jack/jack.h>

#include "components/halyx/core/monotonicclock.h"
#include "components/halyx/core/notifythread.h"
#include "components/halyx/jack/jackdriver.h"
#include "components/halyx/testsig/checker.h"
#include "components/halyx/testsig/identity.h"
#include "sequencer/base/threads/frealtimethread.h"
#include "tests/halyx/jack/identityfeeder.h"
#include "tests/halyx/jack/jackserver.h"
#include "tests/halyx/restartwatch.h"
#include "tests/support/scopedenv.h"
#include "tests/support/waitfor.h"

using namespace halyx;
using halyx::jack::JackDriver;
using halyxtest::JackServer;

namespace {

class Events : public Notifier {
public:
    void notify(Event event, Driver* driver) override {
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back(event);
        running.push_back(driver->isRunning());
    }
    bool waitFor(Event event, int64 timeoutMs) {
        for (int64 t = 0; t < timeoutMs; t += 10) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                for (size_t i = 0; i < seen.size(); ++i) {
                    if (seen[i] == event) {
                        runningAtEvent = running[i];
                        return true;
                    }
                }
            }
            usleep(10000);
        }
        return false;
    }
    bool runningAtEvent = true;

private:
    std::mutex mutex;
    std::vector<Event> seen;
    std::vector<bool> running;
};

// The server options of the cases that neither change nor kill their server: the large port
// limit of a patchbay's server.
const std::vector<std::string> kPlainServer = {"-p", "4096"};
const std::vector<std::string> kPlainBackend = {"-r", "48000", "-p", "256"};

// Writes the identity code of channel 0 to playback_1 once `go` is set, and records capture_1.
class LoopClient : public ProcessClient {
public:
    // The driver's channel lists are locked for the main thread; the buffers are taken here,
    // before the client runs, as the engine binds them.
    explicit LoopClient(JackDriver& d)
        : d(d), in(d.getChannel(kCapture, 0)->getBuffer()), out(d.getChannel(kPlayback, 0)->getBuffer()),
          captured(1 << 20) {}
    int32 onAudioBlock(int64 systemTime, int64 position) override {
        const int32 frames = d.getBlockSize();
        const int64 n = count.load(std::memory_order_relaxed);
        if (n + frames <= static_cast<int64>(captured.size())) {
            std::copy_n(in, frames, captured.begin() + n);
            count.store(n + frames, std::memory_order_release);
        }
        if (go.load(std::memory_order_acquire)) {
            testsig::fill(out, 0, written, frames, 24);
            written += frames;
        } else {
            std::fill_n(out, frames, 0.0f);
        }
        const int64 k = ageCount.load(std::memory_order_relaxed);
        if (k < static_cast<int64>(ages.size())) {
            ages[k] = monotonicNow() - systemTime;
            ageCount.store(k + 1, std::memory_order_release);
        }
        if (lastPosition >= 0 && position <= lastPosition) backwards.fetch_add(1);
        lastPosition = position;
        return 0;
    }
    JackDriver& d;
    float* in;
    float* out;
    std::vector<float> captured;
    std::atomic<int64> count{0};
    std::atomic<bool> go{false};
    int64 written = 0;
    int64 lastPosition = -1;
    std::vector<int64> ages = std::vector<int64>(4096);
    std::atomic<int64> ageCount{0};
    std::atomic<int32> backwards{0};
};

// Whether JACK's process thread still carried the realtime mark when it ended: -1 until it ended.
std::atomic<int32> jackMarkAtThreadEnd{-1};

// Lives on the thread that first touches it, and tells the mark when that thread ends.
struct JackThreadEndProbe {
    bool armed = false;
    ~JackThreadEndProbe() {
        if (armed) jackMarkAtThreadEnd.store(FRealtimeThread::isMarked() ? 1 : 0, std::memory_order_release);
    }
};

// Notes whether every cycle ran marked, and arms the probe on JACK's process thread.
class MarkClient : public ProcessClient {
public:
    int32 onAudioBlock(int64, int64) override {
        thread_local JackThreadEndProbe probe;
        probe.armed = true;
        if (!FRealtimeThread::isMarked()) unmarkedCycles.fetch_add(1);
        cycles.fetch_add(1, std::memory_order_release);
        return 0;
    }
    std::atomic<int32> cycles{0};
    std::atomic<int32> unmarkedCycles{0};
};

void connect(const std::string& from, const std::string& to) {
    EXPECT_TRUE(JackServer::connectPorts(from, to)) << from << " -> " << to;
}

} // namespace

TEST(JackDriver, reportsAServerThatIsNotRunning) {
    ScopedEnv noServer("JACK_DEFAULT_SERVER", "halyx-no-such-server");
    JackDriver d;
    std::string error;
    EXPECT_FALSE(d.open(error));
    EXPECT_NE(error.find("not running"), std::string::npos) << error;
    EXPECT_EQ(d.getBlockSize(), 64);
    EXPECT_FALSE(d.start());
}

TEST(JackDriver, takesAClientNameJackCanListItsPortsUnder) {
    const std::string longest(static_cast<size_t>(jack_client_name_size() - 1), 'a');
    struct Case {
        const char* what;
        std::string given;
        std::string taken;
    };
    const Case cases[] = {
        {"a plain name", "Marrick Live", "Marrick Live"},
        // A colon would end the client's part of every port's full name.
        {"a colon", "Desk:A", "Desk-A"},
        {"empty: the name before", "", "Desk-A"},
        {"the longest", longest, longest},
        {"one byte more", longest + "b", longest},
        // Cut before the two-byte character that would not fit whole.
        {"a character across the end", longest.substr(1) + "\xC3\x84", longest.substr(1)},
    };
    JackDriver d;
    EXPECT_EQ(d.getClientName(), "Halyx");
    for (const Case& c : cases) {
        d.setClientName(c.given);
        EXPECT_EQ(d.getClientName(), c.taken) << c.what;
    }
}

TEST(JackDriver, loopsIdentityBackThroughTheServerAfterOnePeriod) {
    ScopedEnv serverEnv("JACK_DEFAULT_SERVER", nullptr);
    JackServer server(kPlainServer, kPlainBackend);
    if (!server.start()) GTEST_SKIP() << "jackd cannot be started";
    JackDriver d;
    d.setClientName(halyxtest::ownClientName("halyx-loop"));
    std::string error;
    ASSERT_TRUE(d.open(error)) << error;
    ASSERT_GE(d.getChannelCount(kCapture), 1);
    LoopClient client(d);
    d.setProcessClient(&client);
    ASSERT_TRUE(d.start());
    const int64 block = d.getBlockSize();
    connect(d.getPortName(kPlayback, 0), d.getPortName(kCapture, 0));
    // The signal starts once cycles have run on the graph with the new connection, however long
    // a loaded machine takes for them.
    const int64 connectedAt = client.count.load();
    EXPECT_TRUE(waitFor([&] { return client.count.load() >= connectedAt + 8 * block; }));
    client.go.store(true, std::memory_order_release);
    waitFor([&] { return client.count.load() >= 200 * block; }, 60);
    d.stop();
    d.setProcessClient(nullptr);
    const int64 n = client.count.load();
    ASSERT_GE(n, 100 * block);
    int64 first = -1;
    for (int64 i = 0; i < n; ++i) {
        if (client.captured[i] == testsig::sample(0, 0, 24)) {
            first = i;
            break;
        }
    }
    ASSERT_GE(first, 0) << "the looped signal never arrived";
    // The signal started on a block boundary and returns one period later, whole.
    EXPECT_EQ(first % block, 0);
    testsig::Checker checker(0, 0, 24);
    checker.feed(client.captured.data() + first, n - first);
    EXPECT_EQ(checker.finish().faults, 0) << checker.describe();
    // The system time is the cycle's start converted to CLOCK_MONOTONIC nanoseconds. On a
    // loaded non-RT server blocks run tens of milliseconds after their start, so the bound
    // only catches a wrong unit or JACK's own time passed through (its clock counts in µs).
    std::vector<int64> ages(client.ages.begin(), client.ages.begin() + client.ageCount.load());
    ASSERT_FALSE(ages.empty());
    std::nth_element(ages.begin(), ages.begin() + ages.size() / 2, ages.end());
    const int64 median = ages[ages.size() / 2];
    EXPECT_GT(median, -1000000000);
    EXPECT_LT(median, 1000000000);
    EXPECT_EQ(client.backwards.load(), 0);
}

TEST(JackDriver, bufferSizeChangeReportsResetWithValidBuffers) {
    ScopedEnv serverEnv("JACK_DEFAULT_SERVER", nullptr);
    JackServer server({}, {"-r", "48000", "-p", "256"});
    if (!server.start()) GTEST_SKIP() << "jackd cannot be started";
    Events events;
    JackDriver d;
    d.setClientName(halyxtest::ownClientName("Halyx"));
    NotifyThread notify(&events);
    notify.addDriver(&d);
    std::string error;
    ASSERT_TRUE(d.open(error)) << error;
    ASSERT_EQ(d.getBlockSize(), 256);
    ASSERT_TRUE(d.start());
    ASSERT_TRUE(d.requestBufferSize(1024));
    ASSERT_TRUE(events.waitFor(Event::kDeviceWasReset, 30000));
    EXPECT_EQ(d.getBlockSize(), 1024);
    for (int32 dir : {kCapture, kPlayback}) {
        Channel* c = d.getChannel(dir, 0);
        ASSERT_NE(c, nullptr);
        EXPECT_GE(c->getCapacity(), 1024);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(c->getBuffer()) % 64, 0u);
    }
    const uint64 cycles = d.getEngine().getCounters().cycles.load();
    waitFor([&] { return d.getEngine().getCounters().cycles.load() >= cycles + 5; });
    EXPECT_GE(d.getEngine().getCounters().cycles.load(), cycles + 5);
    EXPECT_EQ(d.getEngine().getCounters().lastFrames.load(), 1024);
    d.stop();
    notify.removeDriver(&d);
}

TEST(JackDriver, killedAndRestartedServerIsRemovedThenArrives) {
    ScopedEnv serverEnv("JACK_DEFAULT_SERVER", nullptr);
    auto server = std::make_unique<JackServer>(std::vector<std::string>{},
                                               std::vector<std::string>{"-r", "48000", "-p", "256"});
    if (!server->start()) GTEST_SKIP() << "jackd cannot be started";
    Events events;
    JackDriver d;
    d.setClientName(halyxtest::ownClientName("Halyx"));
    NotifyThread notify(&events);
    notify.addDriver(&d);
    std::string error;
    ASSERT_TRUE(d.open(error)) << error;
    ASSERT_TRUE(d.start());
    ASSERT_TRUE(d.isRunning());
    const std::string name = server->getName();
    server->kill();
    ASSERT_TRUE(events.waitFor(Event::kDeviceWasRemoved, 30000));
    EXPECT_FALSE(events.runningAtEvent);
    EXPECT_FALSE(d.isRunning());
    EXPECT_TRUE(d.isLost());

    // The same name again, as a restarted server would have.
    server.reset();
    JackServer again({}, {"-r", "48000", "-p", "256"}, name);
    ASSERT_TRUE(again.start());
    EXPECT_TRUE(events.waitFor(Event::kRegisteredDeviceArrived, 30000));
    EXPECT_TRUE(d.open(error)) << error;
    EXPECT_TRUE(d.start());
    d.close();
    notify.removeDriver(&d);
}

// Deactivating a JACK client breaks its ports' connections: a stop and start, and a reset (the
// engine's set-up anew), keep what another client patched into our ports, so that a capture port
// fed from a desk records the desk alone, not silence nor the physical input, after it.
TEST(JackDriver, aRestartKeepsTheConnectionsAnotherClientMadeToItsPorts) {
    ScopedEnv serverEnv("JACK_DEFAULT_SERVER", nullptr);
    JackServer server({}, {"-r", "48000", "-p", "256"});
    if (!server.start()) GTEST_SKIP() << "jackd cannot be started";
    struct Restart {
        const char* name;
        bool (*run)(JackDriver&);
    };
    const Restart restarts[] = {
        {"stop and start",
         [](JackDriver& d) {
             d.stop();
             return d.start();
         }},
        {"reset",
         [](JackDriver& d) {
             std::string error;
             return d.reset(error);
         }},
    };
    JackDriver d;
    d.setClientName(halyxtest::ownClientName("Halyx"));
    std::string error;
    ASSERT_TRUE(d.open(error)) << error;
    ASSERT_TRUE(d.start());
    const std::string deskName = halyxtest::ownClientName("desk");
    halyxtest::IdentityFeeder desk(deskName);
    ASSERT_TRUE(desk.open(1));
    const std::string capture = d.getPortName(kCapture, 0);
    // The desk feeds capture_1 alone: the server's own capture port is taken off it.
    ASSERT_TRUE(desk.feedCapture(0, capture));
    const std::vector<std::string> patched = JackServer::connectionsOf(capture);
    ASSERT_EQ(patched, std::vector<std::string>{deskName + ":out_1"});
    for (const Restart& restart : restarts) {
        SCOPED_TRACE(restart.name);
        ASSERT_TRUE(restart.run(d));
        // The desk alone again: the physical port the user took off stays off, or the take
        // would hold the desk and the physical input mixed.
        EXPECT_EQ(JackServer::connectionsOf(capture), patched);
    }
    d.close();
}

TEST(JackDriver, opensTwoThousandPortsOnlyWithTheLargePortLimit) {
    ScopedEnv serverEnv("JACK_DEFAULT_SERVER", nullptr);
    {
        JackServer big({"-p", "4096"}, {"-r", "96000", "-p", "256"});
        if (!big.start()) GTEST_SKIP() << "jackd cannot be started";
        // A starved non-RT server can hang a client with 2048 ports in jack_client_close; the
        // watchdog kills the server then, so that the test fails instead of hanging. Beside other
        // cases on two processors the whole run takes up to a minute, so it waits three.
        std::atomic<bool> finished{false};
        std::thread watchdog([&finished, pid = big.getPid()] {
            for (int i = 0; i < 1800 && !finished.load(); ++i) usleep(100000);
            if (!finished.load()) ::kill(pid, SIGKILL);
        });
        struct Join {
            std::atomic<bool>& finished;
            std::thread& thread;
            ~Join() {
                finished.store(true);
                thread.join();
            }
        } join{finished, watchdog};
        JackDriver d;
        d.setClientName(halyxtest::ownClientName("Halyx"));
        d.setMinimumChannels(1024, 1024);
        std::string error;
        ASSERT_TRUE(d.open(error)) << error;
        EXPECT_EQ(d.getChannelCount(kCapture), 1024);
        EXPECT_EQ(d.getChannelCount(kPlayback), 1024);
        EXPECT_EQ(d.getChannel(kPlayback, 1023)->getName(), "playback_1024");
        ASSERT_TRUE(d.start());
        const uint64 cycles = d.getEngine().getCounters().cycles.load();
        waitFor([&] { return d.getEngine().getCounters().cycles.load() >= cycles + 10; });
        EXPECT_GE(d.getEngine().getCounters().cycles.load(), cycles + 10);
        d.close();
    }
    JackServer small({}, {"-r", "96000", "-p", "256"});
    ASSERT_TRUE(small.start());
    JackDriver d;
    d.setClientName(halyxtest::ownClientName("Halyx"));
    d.setMinimumChannels(1024, 1024);
    std::string error;
    EXPECT_FALSE(d.open(error));
    EXPECT_NE(error.find("port limit is reached"), std::string::npos) << error;
    EXPECT_NE(error.find("jackd -p 4096"), std::string::npos) << error;
}

// A reset is resetting from before the client stops until it runs again, so at no moment does
// the driver look stopped: the program takes a driver that is neither running nor resetting for
// a lost server.
TEST(JackDriver, resetIsRunningOrResettingAtEveryMoment) {
    ScopedEnv serverEnv("JACK_DEFAULT_SERVER", nullptr);
    JackServer server(kPlainServer, kPlainBackend);
    if (!server.start()) GTEST_SKIP() << "jackd cannot be started";
    JackDriver d;
    d.setClientName(halyxtest::ownClientName("Halyx"));
    std::string error;
    ASSERT_TRUE(d.open(error)) << error;
    ASSERT_TRUE(d.start());
    bool reset = false;
    const int64 lookedStopped = halyxtest::momentsLookingStopped(
        d,
        [&] {
            for (int32 i = 0; i < 10; ++i)
                if (!d.reset(error)) return false;
            return true;
        },
        reset);
    ASSERT_TRUE(reset) << error;
    EXPECT_EQ(lookedStopped, 0);
    EXPECT_TRUE(d.isRunning());
    EXPECT_FALSE(d.isResetting());
    d.close();
}

TEST(JackDriver, answersTheServersRateAndOneClockSource) {
    ScopedEnv serverEnv("JACK_DEFAULT_SERVER", nullptr);
    JackServer server(kPlainServer, kPlainBackend);
    if (!server.start()) GTEST_SKIP() << "jackd cannot be started";
    JackDriver d;
    d.setClientName(halyxtest::ownClientName("Halyx"));
    std::string error;
    ASSERT_TRUE(d.open(error)) << error;
    const double rate = d.getSampleRate();
    EXPECT_GT(rate, 0);
    EXPECT_TRUE(d.isSampleRateSupported(rate));
    EXPECT_FALSE(d.isSampleRateSupported(rate * 2));
    EXPECT_TRUE(d.setSampleRate(rate));
    EXPECT_FALSE(d.setSampleRate(rate * 2));
    char8 name[128];
    ASSERT_EQ(d.getClockSourceCount(), 1);
    ASSERT_TRUE(d.getClockSourceName(0, name, sizeof(name)));
    EXPECT_STREQ(name, "JACK Server");
    bool flag = true;
    EXPECT_NE(d.getExternalClock(flag), kResultOk);
    EXPECT_TRUE(d.isPullFactorSupported(1.0));
    EXPECT_FALSE(d.isPullFactorSupported(1.001));
    int64 in = -1, out = -1;
    EXPECT_TRUE(d.getLatencies(in, out));
    EXPECT_GE(in, 0);
    // Display names follow the physical ports.
    EXPECT_EQ(d.getChannel(kCapture, 0)->getDisplayName().substr(0, 7), u"system:");
    d.close();
}

// JACK's process thread is realtime for the cycles only: it runs unmarked once they are over, and
// ends without the mark (what it frees then is no realtime work).
TEST(JackDriver, theProcessThreadCarriesTheRealtimeMarkForTheCyclesOnly) {
    ScopedEnv serverEnv("JACK_DEFAULT_SERVER", nullptr);
    JackServer server(kPlainServer, kPlainBackend);
    if (!server.start()) GTEST_SKIP() << "jackd cannot be started";
    jackMarkAtThreadEnd.store(-1);
    {
        JackDriver d;
        d.setClientName(halyxtest::ownClientName("halyx-mark"));
        std::string error;
        ASSERT_TRUE(d.open(error)) << error;
        MarkClient client;
        d.setProcessClient(&client);
        ASSERT_TRUE(d.start());
        EXPECT_TRUE(waitFor([&] { return client.cycles.load() >= 16; }));
        d.stop();
        d.setProcessClient(nullptr);
        d.close();
        EXPECT_EQ(client.unmarkedCycles.load(), 0);
    }
    ASSERT_TRUE(waitFor([] { return jackMarkAtThreadEnd.load() >= 0; })) << "the process thread never ended";
    EXPECT_EQ(jackMarkAtThreadEnd.load(), 0);
}
