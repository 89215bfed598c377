// Helpers shared by the dummy device's tests.
#pragma once

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "components/halyx/core/driver.h"
#include "components/halyx/core/notification.h"
#include "components/halyx/core/processclient.h"

namespace halyxtest {

// Records channel `channel` of every captured block into pre-allocated memory (no allocation
// on the audio thread) together with the block positions.
class RecordingClient : public halyx::ProcessClient {
public:
    // All memory is reserved here. Sixteen frames is the smallest block size the settings accept,
    // so maxFrames / 16 + 1 positions are enough: 81920 frames give 5121 slots.
    RecordingClient(halyx::Driver& driver, int32 channel, int64 maxFrames)
        : driver(driver), channel(channel), samples(maxFrames), positions(maxFrames / 16 + 1) {}

    int32 onAudioBlock(int64 systemTime, int64 position) override {
        const int32 frames = driver.getBlockSize();
        halyx::Channel* c = driver.getChannel(halyx::kCapture, channel);
        const int64 n = count.load(std::memory_order_relaxed);
        const int64 b = blocks.load(std::memory_order_relaxed);
        // A block is stored whole or not at all: once the samples or positions are full, or if the
        // channel is missing, the counters stand still and only lastSystemTime moves on.
        if (c && n + frames <= static_cast<int64>(samples.size()) &&
            b < static_cast<int64>(positions.size())) {
            std::copy(c->getBuffer(), c->getBuffer() + frames, samples.begin() + n);
            positions[b] = position;
            // Release order publishes the samples before the count, and the count before blocks,
            // so a thread that sees a new value also sees the data behind it.
            count.store(n + frames, std::memory_order_release);
            blocks.store(b + 1, std::memory_order_release);
        }
        lastSystemTime.store(systemTime, std::memory_order_relaxed);
        return 0;
    }

    halyx::Driver& driver;
    const int32 channel;
    std::vector<float> samples;
    std::vector<int64> positions;
    std::atomic<int64> count{0};
    std::atomic<int64> blocks{0};
    std::atomic<int64> lastSystemTime{0};
};

// Collects notifications; the test thread waits for them.
class RecordingNotifier : public halyx::Notifier {
public:
    void notify(halyx::Event event, halyx::Driver* driver) override {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(event);
        // Sampled at delivery, so a test can check the driver's state at that moment; entry i
        // belongs to events[i].
        runningAtDelivery.push_back(driver->isRunning());
    }
    // Also matches events that arrived before the call, since the list is never cleared. The lock
    // is dropped before each sleep so that notify can get in.
    bool waitFor(halyx::Event event, int64 timeoutMs) {
        for (int64 t = 0; t < timeoutMs; t += 5) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                for (halyx::Event e : events) {
                    if (e == event) return true;
                }
            }
            usleep(5000);
        }
        return false;
    }
    int32 countOf(halyx::Event event) {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<int32>(std::count(events.begin(), events.end(), event));
    }

    std::mutex mutex;
    std::vector<halyx::Event> events;
    std::vector<bool> runningAtDelivery;
};

} // namespace halyxtest
