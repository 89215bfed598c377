// A stand-in for the Halyx component in the device layer's tests: a driver list the test
// writes (names, titles, rates, pull factors, channel counts, drivers that refuse to open or to
// close), devices whose channels are plain buffers, and a log of what the device layer asked.
// A reset (resetDevice) or a reopen hands out new channel objects with the same names, as the
// real drivers do; a renamed channel shows what a driver that renames its ports does.
//
// `fakeCallWatch`, when set, hears every call that hands out, drops or changes channels
// ("open", "close", "reset", "channel", "release <name>"), so a test can check the state the
// engine was in at that moment.
//
// Main thread only, like the device layer; nothing runs blocks.
#pragma once

#include "halyx/ihalyx.h"
#include "sequencer/base/strings/fstring.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace halyxtest {

// One object shared by every translation unit, so it outlives the test that sets it. A watch that
// captures locals must be cleared before they go out of scope.
inline std::function<void(const std::string&)> fakeCallWatch;

inline void noteFakeCall(const std::string& call) {
    if (fakeCallWatch) fakeCallWatch(call);
}

// Takes the object twice because the caller must receive the address of the interface part, while
// counting and the fallback lookup go through the FObject part.
template <class Interface>
tresult answerInterface(FObject* self, Interface* part, const TUID& iid, void** obj) {
    if (iid == Interface::iid) {
        self->addRef();
        *obj = part;
        return kResultOk;
    }
    // The qualified call skips virtual dispatch. A plain call would land in the override that
    // called this function and recurse without end.
    return self->FObject::queryInterface(iid, obj);
}

// Both interfaces and FObject share one reference count, since the overrides below forward to
// FObject's counter whichever interface a caller holds.
class FakeChannel final : public FObject, public IHalyxChannel, public IHalyxChannelIndex {
public:
    FakeChannel(std::string name, std::u16string display, int32 index)
        : name(std::move(name)), display(std::move(display)), index(index), buffer(64, 0.0f) {}

    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IHalyxChannelIndex::iid) {
            addRef();
            *obj = static_cast<IHalyxChannelIndex*>(this);
            return kResultOk;
        }
        return answerInterface<IHalyxChannel>(this, this, iid, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override {
        // Noted before the count drops, because the last release may destroy the object and its
        // name with it. Each release is reported, not just the last one, including those the fake
        // device makes itself.
        noteFakeCall("release " + name);
        return FObject::release();
    }

    void setActive(bool on) override {
        active = on;
        // Counts every call, also one that repeats the current state.
        activeCalls++;
    }
    float* getBuffer() override { return buffer.data(); }
    const char8* getName() override { return name.c_str(); }
    const char16* getDisplayName() override { return display.c_str(); }
    int32 getIndex() override { return index; }

    std::string name;
    std::u16string display;
    int32 index;
    std::vector<float> buffer;
    bool active = true;
    int32 activeCalls = 0;
};

// A plain value that FakeDevice copies when it is opened. Later edits to the component's list do
// not reach an open device, and a rate or pull factor changed on the device is lost on reopening:
// after setSampleRate(96000), a default driver opens at 48000 again.
struct FakeDriver {
    std::string name;
    std::u16string title;
    double rate = 48000.0;
    double pull = 1.0;
    int32 captures = 2;
    int32 playbacks = 2;
    bool refusesOpen = false;
    bool refusesClose = false;

    static FakeDriver named(std::string name, std::u16string title) {
        FakeDriver d;
        d.name = std::move(name);
        d.title = std::move(title);
        return d;
    }
};

// Holds one reference to each channel in its two lists. Channels that others still reference
// survive a reset or the device's end, but they are no longer in the lists.
class FakeDevice final : public FObject, public IHalyxDevice {
public:
    explicit FakeDevice(const FakeDriver& driver) : driver(driver) { makeChannels(); }
    ~FakeDevice() override { dropChannels(); }

    tresult queryInterface(const TUID& iid, void** obj) override {
        return answerInterface<IHalyxDevice>(this, this, iid, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    int32 getChannelCount(int32 direction) override {
        return direction == kCapture || direction == kPlayback
                   ? static_cast<int32>(channels[direction].size())
                   : 0;
    }
    IHalyxChannel* getChannel(int32 direction, int32 i) override {
        // The count is 0 for an unknown direction, so this test also keeps such a direction from
        // indexing the array below. A refused request is not reported to the watch.
        if (i < 0 || i >= getChannelCount(direction)) return nullptr;
        noteFakeCall("channel");
        // The caller gets a reference of its own and has to release it.
        channels[direction][i]->addRef();
        return channels[direction][i];
    }
    tresult showControlPanel() override {
        panelShown++;
        if (onPanel) onPanel();
        return kResultOk;
    }
    tresult getLatencies(int64* in, int64* out) override {
        *in = inputLatency;
        *out = outputLatency;
        return kResultOk;
    }
    // Handed out without adding a reference.
    FUnknown* getSyncPoint() override { return syncPoint; }
    int32 getClockSourceCount() override { return 2; }
    tresult getClockSourceName(int32 i, char8* buffer) override {
        if (i < 0 || i > 1) return kResultFalse;
        // Either name needs 9 bytes in the caller's buffer, the terminator included.
        std::strcpy(buffer, i == 0 ? "Internal" : "External");
        return kResultOk;
    }
    int32 getClockSource() override { return clockSource; }
    tresult setClockSource(int32 i) override {
        clockSource = i;
        return kResultOk;
    }
    tresult getExternalClock(bool* flag) override {
        // The flag is left untouched when the clock state is unknown, so the caller must check the
        // result first.
        if (!clockKnown) return kResultFalse;
        *flag = externalClock;
        return kResultOk;
    }
    bool supportsDirectMonitoring() override { return true; }
    tresult setDirectMonitoring(bool on) override {
        directMonitoring = on;
        return kResultOk;
    }
    bool getDirectMonitoring() override { return directMonitoring; }
    bool isPullFactorSupported(double factor) override { return factor == 1.0 || factor == 1.001; }
    double getPullFactor() override { return driver.pull; }
    bool setPullFactor(double factor) override {
        // An unsupported factor leaves the old one in place.
        if (!isPullFactorSupported(factor)) return false;
        driver.pull = factor;
        return true;
    }

    // New channel objects under the same names (a reset or a reopen); renamed gives channel k
    // of a direction a new name.
    void makeChannels(int32 renamedDirection = -1, int32 renamedIndex = -1) {
        // The old channels are released before any new one is created, so a watch hears their
        // releases first.
        dropChannels();
        const int32 counts[2] = {driver.captures, driver.playbacks};
        const char* prefixes[2] = {"capture_", "playback_"};
        for (int32 dir = 0; dir < 2; dir++)
            for (int32 k = 0; k < counts[dir]; k++) {
                // Names count from 1 while the index stays zero-based: k = 0 in the first
                // direction gives "capture_1" with index 0.
                std::string name = prefixes[dir] + std::to_string(k + 1);
                // The default -1 matches no channel. With (1, 0) the first playback channel
                // becomes "playback_1_renamed", and its display name, built afterwards, follows as
                // "Fake playback_1_renamed".
                if (dir == renamedDirection && k == renamedIndex) name += "_renamed";
                std::u16string display = u"Fake ";
                // Widening char by char is enough because the names are plain ASCII.
                for (char c : name) display.push_back(static_cast<char16>(c));
                channels[dir].push_back(new FakeChannel(name, display, k));
            }
    }
    // Neither checks the range nor adds a reference. The pointer may dangle after the next
    // makeChannels.
    FakeChannel* channel(int32 direction, int32 i) { return channels[direction][i]; }

    FakeDriver driver;
    int64 inputLatency = 32;
    int64 outputLatency = 96;
    int32 clockSource = 0;
    bool clockKnown = true;
    bool externalClock = false;
    bool directMonitoring = false;
    int32 panelShown = 0;
    // Runs while the control panel is shown.
    std::function<void()> onPanel;
    FUnknown* syncPoint = nullptr;

private:
    void dropChannels() {
        for (auto& list : channels) {
            for (FakeChannel* c : list) c->release();
            list.clear();
        }
    }
    std::vector<FakeChannel*> channels[2];
};

// Owns one reference to each device in the open list and one to the process client; the listener
// is kept as a bare pointer.
class FakeHalyxComponent final : public FObject, public IHalyxManager, public IHalyxManagerExtra {
public:
    explicit FakeHalyxComponent(std::vector<FakeDriver> drivers) : drivers(std::move(drivers)) {}
    ~FakeHalyxComponent() override {
        for (FakeDevice* d : open) d->release();
        if (client) client->release();
    }

    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IHalyxManagerExtra::iid) {
            addRef();
            *obj = static_cast<IHalyxManagerExtra*>(this);
            return kResultOk;
        }
        return answerInterface<IHalyxManager>(this, this, iid, obj);
    }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    tresult initialize(FUnknown*) override {
        log.push_back("initialize");
        return kResultOk;
    }
    tresult terminate() override {
        log.push_back("terminate");
        return kResultOk;
    }
    // Returns 0 for success and 1 when no device is open, as stop does. Only successful calls
    // reach the log.
    int32 start() override {
        if (!current()) return 1;
        running = true;
        log.push_back("start");
        return 0;
    }
    int32 stop(bool) override {
        if (!current()) return 1;
        running = false;
        log.push_back("stop");
        return 0;
    }
    bool isRunning() override { return running && current(); }
    void setMonitoringMode(int32 mode) override { monitoringMode = mode; }
    int32 getDriverCount() override { return static_cast<int32>(drivers.size()); }
    const char16* getDriverTitle(int32 i) override {
        return i >= 0 && i < getDriverCount() ? drivers[i].title.c_str() : nullptr;
    }
    const char8* getDriverName(int32 i) override {
        return i >= 0 && i < getDriverCount() ? drivers[i].name.c_str() : nullptr;
    }
    IHalyxDevice* openDevice(const char8* name, String* errorText) override {
        // Logged and reported before the outcome is known, so a refused attempt shows up too, and
        // a null name appears as "open (null)".
        log.push_back(std::string("open ") + (name ? name : "(null)"));
        noteFakeCall("open");
        for (FakeDriver& d : drivers) {
            if (!name || d.name != name) continue;
            // An open device blocks any further one, so the old device must be closed before a
            // switch. The search ends at the first driver of that name.
            if (d.refusesOpen || current()) break;
            auto* device = new FakeDevice(d);
            // The list keeps the creation reference and the caller gets the bare pointer. Whoever
            // needs the device beyond closeDevice must add a reference first.
            open.push_back(device);
            return device;
        }
        if (errorText) *errorText = "The fake driver refuses to open.";
        return nullptr;
    }
    tresult resetDevice(IHalyxDevice* handle) override {
        FakeDevice* device = find(handle);
        if (!device) return kResultFalse;
        log.push_back("reset " + device->driver.name);
        noteFakeCall("reset");
        // The device object stays the same and only its channels are replaced, so the watch hears
        // "reset" and then a release for each old channel.
        device->makeChannels(renameOnReset.first, renameOnReset.second);
        return kResultOk;
    }
    int32 closeDevice(IHalyxDevice* handle) override {
        FakeDevice* device = find(handle);
        if (!device) return 1;
        log.push_back("close " + device->driver.name);
        noteFakeCall("close");
        // Reads the device's own copy of the flag, so it has to be set in the list before opening.
        // A refused close is still logged, and the device stays open and keeps its running state.
        if (device->driver.refusesClose) return 1;
        // Taken off the list before the release, which may destroy the device. The lookup above
        // guarantees that the iterator is valid.
        open.erase(std::find(open.begin(), open.end(), device));
        if (open.empty()) running = false;
        device->release();
        return 0;
    }
    int32 isDeviceOpen() override { return current() ? 1 : 0; }
    IHalyxMonitor* getMonitor(int32) override { return nullptr; }
    void refresh() override { log.push_back("refresh"); }
    bool canRouteDirectly(IHalyxChannel* from, IHalyxChannel* to) override { return from && to; }
    void setDirectRoute(IHalyxChannel*, IHalyxChannel*, double gain) override { lastGain = gain; }
    tresult commitDirectRoutes(int64* ns) override {
        *ns = routeTime;
        return kResultOk;
    }
    void setProcessClient(IProcessCallback* next) override {
        // The new client is referenced before the old one is released, so setting the same client
        // again cannot drop its last reference in between.
        if (next) next->addRef();
        if (client) client->release();
        client = next;
    }
    bool setAudioBoost(bool on) override {
        boost = on;
        return true;
    }
    int32 getProcessLevel() override { return boost ? 1 : 0; }
    void setMultiprocessing(int32) override {}
    // A later listener replaces the earlier one.
    void addListener(IMessageHandler* next) override { listener = next; }
    int32 getBlockSize() override { return current() ? blockSize : 64; }
    bool isSampleRateSupported(double rate) override {
        // An open device supports just the rate it runs at: 48000 by default, and after
        // setSampleRate(96000) only 96000. With no device open, 44100 is the one accepted rate.
        return current() ? rate == current()->driver.rate : rate == 44100.0;
    }
    double getSampleRate() override { return current() ? current()->driver.rate : 0.0; }
    int32 setSampleRate(double rate) override {
        if (!current()) return 1;
        current()->driver.rate = rate;
        return 0;
    }

    tresult setDriverThreadProcessor(int32 processor) override {
        pinnedTo = processor;
        return kResultOk;
    }
    // Returns failure without writing the outputs, as does the next method.
    tresult getProcessThreadScheduling(int32*, int32*) override { return kResultFalse; }
    tresult getRealtimeRequest(int32*, int32*) override { return kResultFalse; }
    bool isRunningOrResetting() override { return isRunning(); }
    void setClientName(const char8* name) override { clientName = name ? name : ""; }

    // Null when nothing is open; many methods here use that as their test for an open device.
    FakeDevice* current() const { return open.empty() ? nullptr : open.back(); }
    FakeDevice* find(IHalyxDevice* handle) const {
        // The handle is compared by address and not dereferenced, so the pointer of a device that
        // has already been closed can still be passed in.
        for (FakeDevice* d : open)
            if (static_cast<IHalyxDevice*>(d) == handle) return d;
        return nullptr;
    }
    // Matches whole entries, so the driver name belongs in the text: "open FakeA", not "open".
    bool logged(const std::string& entry) const {
        return std::find(log.begin(), log.end(), entry) != log.end();
    }

    std::vector<FakeDriver> drivers;
    std::vector<FakeDevice*> open;
    std::vector<std::string> log;
    IProcessCallback* client = nullptr;
    IMessageHandler* listener = nullptr;
    bool running = false;
    bool boost = false;
    int32 monitoringMode = 0;
    int32 blockSize = 128;
    int32 pinnedTo = -2;
    std::string clientName; // empty until the program names its client
    double lastGain = 0.0;
    int64 routeTime = 0;
    // Direction and index of the channel that resetDevice renames; -1 in both renames none. It
    // stays in force for later resets until the test changes it.
    std::pair<int32, int32> renameOnReset{-1, -1};
};

} // namespace halyxtest
