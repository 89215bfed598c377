// Stand-ins for everything the multitrack audio device asks of the areas above it: the Halyx
// manager, the mixer (with record channels), the transport and the project. Each records what it
// was asked in one shared log, so that a test can check the order of events. `DeckSides`
// installs them all for one test and withdraws them when it goes. The stand-ins link no window
// code: a test that checks when alerts were shown gives `DeckSides::alertCount` the alert
// controller's count.
#pragma once

#include "sequencer/audio/device/pluxdecksides.h"
#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"
#include "sequencer/audio/graph/tree/ienginesides.h"
#include "sequencer/audio/record/irecordchannel.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/files/fnpath.h"

#include <functional>
#include <string>
#include <vector>

using EventLog = std::vector<std::string>;

// Keeps its state in public fields that a test can set or read. Discarding or renewing a file and
// ending a take reach the log; preparing a file, starting a take and requesting its stop change
// fields alone.
class FakeRecordChannel : public IRecordChannel {
public:
    explicit FakeRecordChannel(EventLog& log, int32 index) : log(log), index(index) {}

    int32 getRecordFlags() override { return flags; }
    // Touches just the given bits: with flags at 5, switching bits 4 off leaves 1, and switching
    // them on again gives 5.
    void changeRecordFlags(int32 bits, bool on) override { flags = on ? (flags | bits) : (flags & ~bits); }
    int32 getRecordEnable() override { return recordEnable; }
    void setRecordEnable(bool on) override { recordEnable = on ? 1 : 0; }
    bool prepareRecordFile() override {
        prepared = true;
        return true;
    }
    // Succeeds even when no file was prepared, and the call is logged either way. Afterwards
    // renewRecordFile refuses until prepareRecordFile runs again.
    bool discardRecordFile(bool force) override {
        log.push_back("discard " + std::to_string(index) + (force ? " forced" : ""));
        prepared = false;
        return true;
    }
    bool renewRecordFile() override {
        // A refused renewal leaves no log line, so "renew 0" in the log means that channel 0 had a
        // file prepared.
        if (!prepared) return false;
        log.push_back("renew " + std::to_string(index));
        return true;
    }
    bool getRecordFilePath(String&) override { return false; }
    bool startRecording(double, AudioAccessor*) override {
        flags |= kRecordRunning;
        return true;
    }
    // The running flag stays set: between this call and stopRecording the take is both running and
    // waiting to stop.
    void requestStop(double time) override {
        flags |= kRecordStopPending;
        stopTime = time;
    }
    void waitForRecordedData(double) override {}
    bool writeRecordedAudio() override { return false; }
    // Logs the end without checking that a take was running, so a second stop shows up as a second
    // line. The time given here replaces the one from requestStop.
    void stopRecording(double time) override {
        log.push_back("take " + std::to_string(index) + " ends");
        if (alertCount) alertsAtStop = alertCount();
        flags &= ~(kRecordRunning | kRecordStopPending);
        stopTime = time;
    }
    void splitRecording(double) override {}
    bool isRecordingHealthy() override { return true; }
    bool isRecordFileNearlyFull() override { return false; }
    bool getRecordFileLimitTime(double&) override { return false; }
    bool getCapturedEndTime(double& time) override {
        // A captured end of exactly 0.0 counts as known. When it is unknown, the caller's variable
        // is left as it was.
        if (capturedEnd < 0.0) return false;
        time = capturedEnd;
        return true;
    }
    bool syncRecordFile() override { return true; }
    PluxStreamCache* getPlaybackStream() override { return nullptr; }
    bool isPlaying() override { return false; }
    void resizePlaybackStream(double) override {}

    // Held by reference, so the log must outlive the channel; DeckSides deletes its channels
    // before its own log goes.
    EventLog& log;
    int32 index;
    int32 flags = 0;
    int32 recordEnable = 0;
    bool prepared = false;
    double stopTime = -1.0;
    // Where the take's end reads the number of alerts shown so far from, and the number it read
    // (-1 when it has none to read).
    int32 (*alertCount)() = nullptr;
    int32 alertsAtStop = -1;
    // The transport time up to which the input is captured; below 0 when it is not known.
    double capturedEnd = -1.0;
};

// The engine's mixer side: the audio channels as record channels.
class FakeEngineMixer : public IEngineMixerSide {
public:
    int32 countAudioChannels() override { return static_cast<int32>(channels.size()); }
    IRecordChannel* getRecordChannel(int32 index) override {
        // An index outside the list gives null instead of failing, so a caller may probe past the
        // last channel.
        return index >= 0 && index < countAudioChannels() ? channels[static_cast<size_t>(index)] : nullptr;
    }
    // Borrowed pointers: channels made by DeckSides::addChannel are deleted through
    // DeckSides::owned, not here.
    std::vector<FakeRecordChannel*> channels;
};

// Commands are written to the log, while queries are answered silently from the public fields,
// which a test fills beforehand. The monitor setter is silent too and shows up in its field.
class FakeDeckMixer : public IDeckMixerSide {
public:
    explicit FakeDeckMixer(EventLog& log) : log(log) {}
    bool exists() override { return present; }
    void restartEngine(bool force) override {
        log.push_back(force ? "restart engine forced" : "restart engine");
    }
    void engineChangeBegins() override { log.push_back("engine change begins"); }
    void engineChangeUnderway() override { log.push_back("engine change underway"); }
    int32 countChannels(int32 deckKind) override {
        // The bound matches the size of counts: kinds 0 to 8 are looked up, and other values count
        // as no channels.
        return deckKind >= 0 && deckKind < 9 ? counts[deckKind] : 0;
    }
    CmObject* createChannel(int32 mixerKind) override {
        log.push_back("create " + std::to_string(mixerKind));
        // Hands out the same object at each call and adds no reference. With the default null it
        // acts as a mixer that could make no channel, though the request is still logged.
        return made;
    }
    void notifyChannelsChanged() override { log.push_back("channels changed"); }
    void setScrubbing(bool begin, bool withInserts) override {
        // The two flags combine into one of four texts, for example "scrub begins with inserts" or
        // plain "scrub ends".
        log.push_back(std::string(begin ? "scrub begins" : "scrub ends") +
                      (withInserts ? " with inserts" : ""));
    }
    int32 forwardMessage(FMessage*) override {
        log.push_back("forwarded");
        return 7;
    }
    void updateMonitoring() override { log.push_back("update monitoring"); }
    void markRoutingDirty() override { log.push_back("routing dirty"); }
    void markDeviceReset() override { log.push_back("device reset"); }
    // Unlike the width and folder queries below, an index without an entry throws
    // std::out_of_range; a negative one becomes a huge size_t and throws as well. The list
    // therefore needs an entry for each channel asked about.
    int32 getMonitor(int32 index) override { return monitors.at(static_cast<size_t>(index)); }
    void setMonitor(int32 index, int32 state) override { monitors.at(static_cast<size_t>(index)) = state; }
    int32 getRecordChannelCount(int32 index) override {
        // A channel without an entry in widths counts as one channel wide, so a test fills the
        // list just for wider ones.
        return index >= 0 && index < static_cast<int32>(widths.size()) ? widths[static_cast<size_t>(index)]
                                                                       : 1;
    }
    FNPath* getRecordFolder(int32 index) override {
        return index >= 0 && index < static_cast<int32>(folders.size()) ? folders[static_cast<size_t>(index)]
                                                                        : nullptr;
    }

    EventLog& log;
    bool present = true;
    // What createChannel answers (not owned).
    CmObject* made = nullptr;
    int32 counts[9] = {};
    std::vector<int32> monitors;
    std::vector<int32> widths;
    std::vector<FNPath*> folders;
};

// An external sync clock that never has a position.
class FakeSyncClock : public IPluxPositionSource {
public:
    bool hasBreak() override { return false; }
    // The position argument is not written, so the caller must go by the returned code.
    int32 getPositionFor(int64, int64&) override { return kPositionNotAvailable; }
    bool isActive() override { return true; }
};

// Requests to the hardware are logged as they arrive, and the public fields decide the answers.
// The two hooks let a test act in the middle of a call.
class FakeHardware : public IDeckHardwareSide {
public:
    explicit FakeHardware(EventLog& log) : log(log) {}
    bool exists() override { return true; }
    bool isExternallyClocked() override { return externallyClocked; }
    bool isSampleRateSupported(double rate) override {
        for (double r : supportedRates)
            if (r == rate) return true;
        return false;
    }
    // A factor of 1.0 is accepted whatever supportedPull holds; with the default, 1.001 passes too
    // and 0.999 does not.
    bool isPullFactorSupported(double pull) override { return pull == 1.0 || pull == supportedPull; }
    bool setHardwareSampleRate(double rate, double pull) override {
        // The rate is cut to whole hertz in the log, so 44099.9 would read "hardware rate 44099".
        // The line is written before the hook runs, so whatever the hook logs comes after it.
        log.push_back("hardware rate " + std::to_string(static_cast<int>(rate)));
        if (onHardwareRate) onHardwareRate();
        (void)pull;
        return true;
    }
    bool selectDriver(const char8* name, String& errorText) override {
        log.push_back(std::string("select driver ") + name);
        // The error text is written just when the switch fails and a message is set; otherwise the
        // caller's string keeps its content. Neither outcome changes active, so a test that needs
        // the new device name sets it itself.
        if (!switchWorks && managerError) errorText.assign(managerError);
        return switchWorks;
    }
    int32 countDrivers() override { return static_cast<int32>(drivers.size()); }
    const char8* getDriverName(int32 index) override {
        // The pointer refers to the string inside drivers and holds only until that list or entry
        // is changed. An index out of range throws.
        return drivers.at(static_cast<size_t>(index)).c_str();
    }
    // An empty name stands for no active device and is reported as null, not as an empty string.
    const char8* getActiveDeviceName() override { return active.empty() ? nullptr : active.c_str(); }
    int32 countActiveDevices() override { return activeDevices; }
    bool getLatencies(int32& in, int32& out) override {
        in = inputLatency;
        // Both values are written even when latenciesWork is false, so a test can tell whether the
        // caller heeds the result.
        out = outputLatency;
        return latenciesWork;
    }
    void attachAudioDevice(bool on) override { log.push_back(on ? "attached" : "detached"); }
    void releaseHardware() override { log.push_back("release hardware"); }
    void reacquireHardware() override { log.push_back("reacquire hardware"); }
    void setBoostMode(bool on) override {
        log.push_back(on ? "boost on" : "boost off");
        // Runs after the log line, so anything the hook records follows "boost on" or "boost off".
        if (onBoostMode) onBoostMode(on);
    }
    IPluxPositionSource* startSync(int64 position) override {
        log.push_back("sync at " + std::to_string(position));
        return syncGiven ? &syncClock : nullptr;
    }
    void stopSync() override { log.push_back("sync off"); }

    EventLog& log;
    bool externallyClocked = false;
    std::vector<double> supportedRates{44100.0, 48000.0, 96000.0};
    double supportedPull = 1.001;
    bool switchWorks = true;
    const char16* managerError = nullptr;
    std::vector<std::string> drivers;
    std::string active;
    int32 activeDevices = 1;
    int32 inputLatency = 0;
    int32 outputLatency = 0;
    bool latenciesWork = true;
    bool syncGiven = true;
    FakeSyncClock syncClock;
    // Runs while the hardware takes a new rate (what the caller shows meanwhile).
    std::function<void()> onHardwareRate;
    // Runs when the boost mode is switched (the manager's process level follows it).
    std::function<void(bool)> onBoostMode;
};

// The driver the engine runs on, with its rate and pull factor.
class FakeDriver : public IEngineDeviceSide {
public:
    double getSampleRate() override { return rate; }
    double getPullFactor() override { return pull; }
    int32 getProcessLevel() override { return processLevel; }
    double rate = 44100.0;
    double pull = 1.0;
    // Switching FakeHardware's boost mode does not change this by itself; a test that needs the
    // two linked does so through onBoostMode.
    int32 processLevel = 0;
};

class FakeTransport : public IDeckTransportSide {
public:
    explicit FakeTransport(EventLog& log) : log(log) {}
    bool isRunning() override { return running; }
    void start() override {
        // Each start is logged, even when the transport is already running; stop differs.
        log.push_back("transport start");
        running = true;
    }
    void stop() override {
        // Logged just when the transport was running, so two stops in a row leave one "transport
        // stop" line.
        if (running) log.push_back("transport stop");
        running = false;
    }
    void markForRestart() override { log.push_back("transport marked for restart"); }
    void resetPlayEngine() override { log.push_back("reset play engine"); }
    double getPositionSeconds() override { return position; }

    EventLog& log;
    bool running = false;
    // Stays where a test puts it: starting and stopping do not move it.
    double position = 0.0;
};

// Owns one reference to its attributes from construction to destruction. Copying is deleted
// because two copies would release that same reference twice.
class FakeDocument : public IDeckDocument {
public:
    FakeDocument() : attributes(new FAttributes) {}
    ~FakeDocument() override { attributes->release(); }
    FakeDocument(const FakeDocument&) = delete;
    FakeDocument& operator=(const FakeDocument&) = delete;

    bool getFolder(FNPath& out) override {
        // Without a folder the caller's path is left untouched.
        if (!hasFolder) return false;
        out.assign(folder);
        return true;
    }
    // Adds no reference for the caller, so the pointer is good for as long as the document lives
    // unless the caller takes its own.
    FAttributes* getAttributes() override { return attributes; }
    void sendMessage(const char8* id) override { messages.push_back(id); }

    bool hasFolder = true;
    FNPath folder{FPath::kFolder};
    FAttributes* attributes;
    std::vector<std::string> messages;
};

class FakeProject : public IDeckProjectSide {
public:
    IDeckDocument* getCurrentDocument() override { return document; }
    // Borrowed, and null by default, which means no project is open until a test points it at a
    // FakeDocument.
    IDeckDocument* document = nullptr;
};

// Installs every stand-in for the scope of a test.
class DeckSides {
public:
    DeckSides() : deckMixer(log), hardware(log), transport(log) {
        setEngineMixerSide(&engineMixer);
        setEngineDeviceSide(&driver);
        setDeckMixerSide(&deckMixer);
        setDeckHardwareSide(&hardware);
        setDeckTransportSide(&transport);
        setDeckProjectSide(&project);
    }
    ~DeckSides() {
        setDeckProjectSide(nullptr);
        setDeckTransportSide(nullptr);
        setDeckHardwareSide(nullptr);
        setDeckMixerSide(nullptr);
        setEngineDeviceSide(nullptr);
        setEngineMixerSide(nullptr);
        for (FakeRecordChannel* channel : owned) delete channel;
    }
    DeckSides(const DeckSides&) = delete;
    DeckSides& operator=(const DeckSides&) = delete;

    // Adds an audio channel (monitor off, one channel wide).
    FakeRecordChannel& addChannel() {
        // The index is the number of channels added before, so the first is 0 and its events read
        // "take 0 ends". Being on the heap, the channel stays put when the lists grow, and the
        // returned reference remains valid.
        auto* channel = new FakeRecordChannel(log, static_cast<int32>(owned.size()));
        channel->alertCount = alertCount;
        owned.push_back(channel);
        engineMixer.channels.push_back(channel);
        // Keeps one monitor entry per channel, which getMonitor and setMonitor need in order not
        // to throw.
        deckMixer.monitors.push_back(0);
        return *channel;
    }

    bool logged(const std::string& event) const {
        for (const std::string& e : log)
            if (e == event) return true;
        return false;
    }
    // The position of an event in the log, -1 when it is missing.
    int indexOf(const std::string& event) const {
        for (size_t i = 0; i < log.size(); i++)
            if (log[i] == event) return static_cast<int>(i);
        return -1;
    }

    // The number of alerts shown so far, which the channels added after it is set read when their
    // takes end; none by default.
    int32 (*alertCount)() = nullptr;
    EventLog log;
    FakeEngineMixer engineMixer;
    FakeDriver driver;
    FakeDeckMixer deckMixer;
    FakeHardware hardware;
    FakeTransport transport;
    FakeProject project;
    // The one list that deletes channels; taking a channel out of engineMixer.channels hides it
    // from the engine without freeing it.
    std::vector<FakeRecordChannel*> owned;
};
