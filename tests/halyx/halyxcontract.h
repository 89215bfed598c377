// The component contract, checked the same way on every driver: one table row per driver
// says what differs, runContract() checks everything against it through IHalyxManager.
#pragma once

#include <atomic>
#include <cstring>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "components/halyx/core/monotonicclock.h"
#include "components/halyx/manager/halyxmanager.h"
#include "halyx/ihalyx.h"
#include "sequencer/base/strings/fstring.h"
#include "tests/support/text.h"

namespace halyxtest {

struct DriverContract {
    const char8* name;
    int32 clockSources;
    const char8* firstClockSource;
    bool externalClockKnown;
    bool directMonitoring; // supported, with routes between capture and playback
    bool pullFactors;      // accepts a pull factor other than 1.0
};

// A block callback as the component takes it: reference counted (freed by its last release) and
// found by its interface id. Tests derive from it for what a block does.
class ProcessCallbackObject : public FObject, public IProcessCallback {
public:
    tresult queryInterface(const TUID& id, void** obj) override {
        if (id == IProcessCallback::iid) {
            addRef();
            *obj = static_cast<IProcessCallback*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(id, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
};

class CountingCallback final : public ProcessCallbackObject {
public:
    int32 onAudioBlock(int64 systemTime, int64 position) override {
        if (last.load(std::memory_order_relaxed) >= position) backwards.fetch_add(1);
        last.store(position, std::memory_order_relaxed);
        lastTime.store(systemTime, std::memory_order_relaxed);
        blocks.fetch_add(1, std::memory_order_release);
        return 0;
    }
    bool waitForBlocks(int64 n, int64 timeoutMs) {
        const int64 target = blocks.load() + n;
        for (int64 t = 0; t < timeoutMs; t += 2) {
            if (blocks.load() >= target) return true;
            usleep(2000);
        }
        return false;
    }

    std::atomic<int64> blocks{0};
    std::atomic<int64> last{-1};
    std::atomic<int64> lastTime{0};
    std::atomic<int32> backwards{0};
};

inline void runContract(halyx::HalyxManager& manager, const DriverContract& c) {
    SCOPED_TRACE(c.name);
    int32 index = -1;
    for (int32 i = 0; i < manager.getDriverCount(); ++i) {
        if (std::strcmp(manager.getDriverName(i), c.name) == 0) index = i;
    }
    ASSERT_GE(index, 0);
    EXPECT_NE(manager.getDriverTitle(index), nullptr);
    EXPECT_EQ(manager.getDriverName(manager.getDriverCount()), nullptr);

    // Without a device.
    EXPECT_EQ(manager.getBlockSize(), 64);
    EXPECT_LE(manager.getSampleRate(), 0.0);
    EXPECT_EQ(manager.isDeviceOpen(), 0);
    EXPECT_FALSE(manager.isRunning());
    EXPECT_EQ(manager.getMonitor(0), nullptr);
    EXPECT_NE(manager.start(), 0);
    // The program's rate without a driver, and only that.
    EXPECT_TRUE(manager.isSampleRateSupported(44100.0));
    EXPECT_FALSE(manager.isSampleRateSupported(48000.0));

    String error;
    EXPECT_EQ(manager.openDevice("No Such Driver", &error), nullptr);
    EXPECT_FALSE(utf8(error).empty());
    IHalyxDevice* device = manager.openDevice(c.name, &error);
    ASSERT_NE(device, nullptr) << utf8(error);
    EXPECT_NE(manager.isDeviceOpen(), 0);
    EXPECT_EQ(manager.openDevice(c.name, &error), nullptr) << "one device at a time";

    // Channels: dir 0 is capture, named and indexed from 1 and 0, null out of range.
    ASSERT_GE(device->getChannelCount(IHalyxDevice::kCapture), 1);
    ASSERT_GE(device->getChannelCount(IHalyxDevice::kPlayback), 1);
    IHalyxChannel* capture = device->getChannel(IHalyxDevice::kCapture, 0);
    IHalyxChannel* playback = device->getChannel(IHalyxDevice::kPlayback, 0);
    ASSERT_NE(capture, nullptr);
    ASSERT_NE(playback, nullptr);
    EXPECT_STREQ(capture->getName(), "capture_1");
    EXPECT_STREQ(playback->getName(), "playback_1");
    EXPECT_NE(capture->getDisplayName(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(capture->getBuffer()) % 64, 0u);
    void* raw = nullptr;
    ASSERT_EQ(playback->queryInterface(IHalyxChannelIndex::iid, &raw), kResultOk);
    EXPECT_EQ(static_cast<IHalyxChannelIndex*>(raw)->getIndex(), 0);
    static_cast<IHalyxChannelIndex*>(raw)->release();
    EXPECT_EQ(device->getChannel(IHalyxDevice::kCapture, device->getChannelCount(IHalyxDevice::kCapture)),
              nullptr);
    EXPECT_EQ(device->getChannel(2, 0), nullptr);

    int64 in = -1, out = -1;
    EXPECT_EQ(device->getLatencies(&in, &out), kResultOk);
    EXPECT_GE(in, 0);
    EXPECT_GE(out, 0);
    EXPECT_EQ(device->getSyncPoint(), nullptr);

    char8 name[IHalyxDevice::kClockSourceNameSize];
    EXPECT_EQ(device->getClockSourceCount(), c.clockSources);
    ASSERT_EQ(device->getClockSourceName(0, name), kResultOk);
    EXPECT_STREQ(name, c.firstClockSource);
    EXPECT_NE(device->getClockSourceName(c.clockSources, name), kResultOk);
    bool external = true;
    EXPECT_EQ(device->getExternalClock(&external) == kResultOk, c.externalClockKnown);

    EXPECT_EQ(device->supportsDirectMonitoring(), c.directMonitoring);
    EXPECT_EQ(manager.canRouteDirectly(capture, playback), c.directMonitoring);
    EXPECT_FALSE(manager.canRouteDirectly(playback, capture));
    manager.setDirectRoute(capture, playback, 0.5);
    int64 ns = 0;
    const int64 before = halyx::monotonicNow();
    EXPECT_EQ(manager.commitDirectRoutes(&ns), kResultOk);
    EXPECT_GE(ns, before);
    EXPECT_EQ(device->isPullFactorSupported(1.001), c.pullFactors);
    EXPECT_TRUE(device->isPullFactorSupported(1.0));
    EXPECT_EQ(device->getPullFactor(), 1.0);

    const double rate = manager.getSampleRate();
    EXPECT_GT(rate, 0.0);
    EXPECT_TRUE(manager.isSampleRateSupported(rate));
    EXPECT_EQ(manager.setSampleRate(rate), 0);
    EXPECT_GT(manager.getBlockSize(), 0);

    IHalyxMonitor* monitor = manager.getMonitor(0);
    ASSERT_NE(monitor, nullptr);
    EXPECT_FALSE(monitor->isActive());
    monitor->release();
    EXPECT_EQ(manager.getMonitor(1), nullptr);

    // Processing: the callback gets blocks, a stop is synchronous, the client is released.
    auto* callback = new CountingCallback;
    manager.setProcessClient(callback);
    EXPECT_EQ(callback->getRefCount(), 2);
    ASSERT_EQ(manager.start(), 0);
    EXPECT_TRUE(manager.isRunning());
    ASSERT_TRUE(callback->waitForBlocks(5, 5000));
    int32 policy = -1, priority = -1;
    EXPECT_EQ(manager.getProcessThreadScheduling(&policy, &priority), kResultOk);
    // The boost mode is the process level the program stores; the audio thread can be pinned
    // to processor 0 and let go while it runs.
    for (const bool on : {true, false}) {
        EXPECT_TRUE(manager.setAudioBoost(on));
        EXPECT_EQ(manager.getProcessLevel(), on ? 1 : 0);
    }
    EXPECT_EQ(manager.setDriverThreadProcessor(0), kResultOk);
    EXPECT_EQ(manager.setDriverThreadProcessor(-1), kResultOk);
    // On CLOCK_MONOTONIC; a loaded JACK server's cycle-start estimate may trail by tens of ms.
    EXPECT_GE(callback->lastTime.load(), before - 1000000000);
    EXPECT_EQ(manager.stop(true), 0);
    EXPECT_FALSE(manager.isRunning());
    const int64 blocks = callback->blocks.load();
    usleep(50000);
    EXPECT_EQ(callback->blocks.load(), blocks);
    EXPECT_EQ(callback->backwards.load(), 0);

    // A reset keeps the channel objects; a restart resumes the blocks.
    ASSERT_EQ(manager.resetDevice(device), kResultOk);
    IHalyxChannel* again = device->getChannel(IHalyxDevice::kCapture, 0);
    EXPECT_EQ(again, capture);
    again->release();
    ASSERT_EQ(manager.start(), 0);
    EXPECT_TRUE(callback->waitForBlocks(3, 5000));
    manager.setProcessClient(nullptr);
    EXPECT_EQ(callback->getRefCount(), 1);
    callback->release();

    EXPECT_EQ(manager.closeDevice(device), 0);
    EXPECT_NE(manager.closeDevice(device), 0);
    EXPECT_EQ(manager.isDeviceOpen(), 0);
    EXPECT_EQ(manager.getBlockSize(), 64);
    // Channel objects outlive the device with their buffers.
    EXPECT_STREQ(capture->getName(), "capture_1");
    EXPECT_NE(capture->getBuffer(), nullptr);
    capture->release();
    playback->release();
}

} // namespace halyxtest
