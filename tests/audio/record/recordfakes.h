// Stand-ins for what the recorder and the preloader talk to: record channels that log what is
// asked of them, the mixer side that lists them, a transport, a UI and a device host.
#pragma once

#include "sequencer/audio/device/irecorderhost.h"
#include "sequencer/audio/graph/tree/ienginesides.h"
#include "sequencer/audio/record/irecordchannel.h"
#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/base/strings/fstring.h"

#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The recorder tests' own names, apart from other suites' stand-ins of the same kind.
namespace recordtest {

// The calls every fake channel made, in order, as "operation:name@time".
class CallLog {
public:
    void add(const std::string& entry) {
        std::lock_guard<std::mutex> guard(mutex);
        entries.push_back(entry);
    }
    std::vector<std::string> take() {
        std::lock_guard<std::mutex> guard(mutex);
        std::vector<std::string> out;
        out.swap(entries);
        return out;
    }

private:
    std::mutex mutex;
    std::vector<std::string> entries;
};

inline std::string timeText(double time) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g", time);
    return text;
}

class FakeRecordChannel : public IRecordChannel {
public:
    FakeRecordChannel(std::string name, CallLog& log) : name(std::move(name)), log(log) {}

    int32 getRecordFlags() override { return flags.load(); }
    void changeRecordFlags(int32 bits, bool on) override {
        if (on)
            flags.fetch_or(bits);
        else
            flags.fetch_and(~bits);
    }
    int32 getRecordEnable() override { return enable; }
    void setRecordEnable(bool on) override {
        enable = on ? 1 : 0;
        log.add("enable:" + name + (on ? "=on" : "=off"));
    }
    bool prepareRecordFile() override {
        log.add("prepare:" + name);
        return prepareSucceeds;
    }
    bool discardRecordFile(bool) override { return true; }
    bool renewRecordFile() override { return true; }
    bool getRecordFilePath(String& path) override {
        path = String(file.c_str());
        return !file.empty();
    }
    bool startRecording(double time, AudioAccessor*) override {
        log.add("start:" + name + "@" + timeText(time));
        flags.fetch_or(kRecordRunning);
        // A start forgets any stop time, as the audio channel's does.
        stopTime = -1.0;
        return true;
    }
    void requestStop(double time) override {
        flags.fetch_or(kRecordStopPending);
        stopTime = time;
    }
    void waitForRecordedData(double time) override { log.add("wait:" + name + "@" + timeText(time)); }
    bool writeRecordedAudio() override {
        writes.fetch_add(1);
        return writesSomething;
    }
    void stopRecording(double time) override {
        log.add("stop:" + name + "@" + timeText(time));
        flags.fetch_and(~kRecordRunning);
        stopTimeAtStop = stopTime;
    }
    void splitRecording(double time) override { log.add("split:" + name + "@" + timeText(time)); }
    // The origin set below while the take runs, as the audio channel tells it.
    bool getRecordFileOrigin(PluxTakeEntry& entry) override {
        if (!(flags.load() & kRecordRunning) || !origin.hasOrigin()) return false;
        entry.project = origin.project;
        entry.trackId = origin.trackId;
        entry.start = origin.start;
        entry.offset = origin.offset;
        return true;
    }
    bool isRecordingHealthy() override { return true; }
    bool isRecordFileNearlyFull() override { return nearlyFull; }
    bool getRecordFileLimitTime(double& time) override {
        time = limitTime;
        return hasLimit;
    }
    bool syncRecordFile() override {
        syncs.fetch_add(1);
        if (onSync) onSync();
        return true;
    }
    // The halves of a round: the begin counts as the file's sync.
    bool beginRecordFileSync() override {
        if (syncOrder) syncOrder->push_back("begin " + name);
        return syncRecordFile();
    }
    bool finishRecordFileSync() override {
        if (syncOrder) syncOrder->push_back("finish " + name);
        return true;
    }
    PluxStreamCache* getPlaybackStream() override { return stream; }
    bool isPlaying() override { return stream != nullptr; }
    void resizePlaybackStream(double seconds) override { resizedTo = seconds; }

    std::string name;
    CallLog& log;
    std::atomic<int32> flags{0};
    int32 enable = 0;
    bool prepareSucceeds = true;
    bool writesSomething = false;
    bool nearlyFull = false;
    bool hasLimit = false;
    double limitTime = 0.0;
    double stopTime = -1.0;
    // The stop time the channel held when its take ended.
    double stopTimeAtStop = -1.0;
    double resizedTo = 0.0;
    std::string file;
    // Where the take belongs (none by default).
    PluxTakeEntry origin;
    std::atomic<int32> writes{0};
    std::atomic<int32> syncs{0};
    // Runs inside each sync (a test's slow disk).
    std::function<void()> onSync;
    // Where the halves of the syncs are noted in their order, when given.
    std::vector<std::string>* syncOrder = nullptr;
    PluxStreamCache* stream = nullptr;
};

// The mixer side listing the fake channels; installed for the life of the object.
class FakeRecordMixerSide : public IEngineMixerSide {
public:
    FakeRecordMixerSide() { setEngineMixerSide(this); }
    ~FakeRecordMixerSide() override { setEngineMixerSide(nullptr); }
    int32 countAudioChannels() override { return int32(channels.size()); }
    IRecordChannel* getRecordChannel(int32 index) override {
        return index >= 0 && index < int32(channels.size()) ? channels[size_t(index)] : nullptr;
    }
    std::vector<FakeRecordChannel*> channels;
};

class FakeRecorderTransport : public IRecorderTransport {
public:
    bool isRecordMode() override { return recordMode; }
    bool isRunning() override { return running; }
    double getPosition() override { return position; }
    double getEditPosition() override { return editPosition; }
    bool isGroupEditActive() override { return groupEdit; }
    bool requestRecordOff() override {
        ++recordOffRequests;
        if (locked) return false;
        recordMode = false;
        return true;
    }
    bool stop() override {
        if (locked) return false;
        ++stops;
        return true;
    }
    bool waitUntilIdle() override {
        ++idleWaits;
        return true;
    }
    int32 getMode() override { return mode.load(); }
    bool getScrubPosition(int64& samples) override {
        samples = scrubPosition;
        return true;
    }
    void addRecordListener(IRecordListener* value) override { listener = value; }
    void removeRecordListener(IRecordListener* value) override {
        if (listener == value) listener = nullptr;
    }

    bool recordMode = false;
    bool running = false;
    bool groupEdit = false;
    double position = 0.0;
    double editPosition = 0.0;
    std::atomic<int32> mode{kModeNormal};
    int64 scrubPosition = 0;
    int32 recordOffRequests = 0;
    int32 stops = 0;
    // The transport's record lock: record-off and stop are refused.
    bool locked = false;
    int32 idleWaits = 0;
    IRecordListener* listener = nullptr;
};

class FakeRecorderUI : public IRecorderUI {
public:
    void postNotification(const String& text) override { notifications.push_back(text); }
    void showPopup(const String& text) override {
        popups.push_back(text);
        popupOpen = true;
    }
    void closePopup() override { popupOpen = false; }
    void addIdleListener(CmObject* value) override { idleListener = value; }
    void removeIdleListener(CmObject* value) override {
        if (idleListener == value) idleListener = nullptr;
    }

    std::vector<String> notifications;
    std::vector<String> popups;
    bool popupOpen = false;
    CmObject* idleListener = nullptr;
};

class FakeRecorderHost : public IRecorderHost {
public:
    void onRecordEnableChanged(int32 index) override { enableChanges.push_back(index); }
    void onRecordStateChanged(int32 index, bool started, double) override {
        stateChanges.push_back(started ? index : -1 - index);
    }
    bool isDiskNearlyFull() override { return diskNearlyFull; }

    bool diskNearlyFull = false;
    std::vector<int32> enableChanges;
    // Started channels as their index, stopped ones as -1 - index.
    std::vector<int32> stateChanges;
};

} // namespace recordtest
