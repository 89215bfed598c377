// A stand-in for the running system a project document talks to (`IArrangementSystem`): an audio
// device, a mixer, a transport, a studio and a window manager made of plain fields, which the
// document's calls change and the tests read. `FakeArrangementSystem::Scope` installs one for a
// test and restores the process's system afterwards; it also puts the document out of live mode.
// `FakeSystemDocumentTest` is a fixture with a document on one.
#pragma once

#include "sequencer/app/project/parrangement.h"
#include "sequencer/app/project/parrangesetup.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/ui/ualertcontroller.h"
#include "sequencer/ui/window/application/uwindowlayout.h"
#include "sequencer/ui/window/application/uwindowmanager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

class FakeArrangementSystem : public IArrangementSystem {
public:
    // The device; no device at all when hasDevice is false.
    bool hasDevice = true;
    double deviceRate = 44100.0;
    double devicePull = 1.0;
    double systemRate = 44100.0;
    double systemPull = 1.0;
    std::vector<double> supportedRates{44100.0, 48000.0, 88200.0, 96000.0};
    bool pullSupported = true;
    bool rateLocked = false;
    int32 deviceBits = 24;
    // Sizes the device takes; any other is refused.
    std::vector<int32> acceptedBits{16, 24, 32};
    int32 recordFileType = -1;
    // Every set-rate call as "rate/pull/toHardware".
    std::vector<std::string> rateCalls;

    int32 mixerPanLaw = -1;
    int32 panLawFlag = -1;
    double mixerVolumeMax = 0.0;

    bool running = false;
    int32 starts = 0;
    int32 stops = 0;
    double position = 0.0;
    std::vector<double> locates;
    int32 frameRate = 5;
    int32 timeFormat = 5;
    TTime startOffset;
    TTime displayOffset;
    double projectTimeOffset = 0.0;
    int32 barOffset = 0;
    double filmFactor = 0.0;

    bool studioChanged = false;
    bool windowsChanged = false;
    int32 studioClears = 0;
    int32 windowRefreshes = 0;
    MRoot* windowProject = nullptr;
    CmObject* givenLayouts = nullptr;

    bool hasAudioDevice() override { return hasDevice; }
    double getDeviceSampleRate() override { return deviceRate; }
    double getDevicePullFactor() override { return devicePull; }
    double getSystemSampleRate() override { return systemRate; }
    double getSystemPullFactor() override { return systemPull; }
    bool isSampleRateSupported(double rate) override {
        for (double supported : supportedRates)
            if (supported == rate) return true;
        return false;
    }
    bool isPullFactorSupported(double) override { return pullSupported; }
    bool isRateLocked() override { return rateLocked; }
    void setDeviceSampleRate(double rate, double pull, bool applyToHardware) override {
        char text[96];
        std::snprintf(text, sizeof(text), "%g/%g/%d", rate, pull, applyToHardware ? 1 : 0);
        rateCalls.push_back(text);
        deviceRate = rate;
        devicePull = pull;
        if (applyToHardware) {
            systemRate = rate;
            systemPull = pull;
        }
    }
    int32 getDeviceSampleSize() override { return deviceBits; }
    bool setDeviceSampleSize(int32 bits) override {
        for (int32 accepted : acceptedBits)
            if (accepted == bits) {
                deviceBits = bits;
                return true;
            }
        return false;
    }
    void setDeviceRecordFileType(int32 index) override { recordFileType = index; }

    void setMixerPanLaw(int32 index) override { mixerPanLaw = index; }
    void setMixerPanLawFlag(bool on) override { panLawFlag = on ? 1 : 0; }
    void setMixerVolumeMax(double factor) override { mixerVolumeMax = factor; }

    bool isTransportRunning() override { return running; }
    void stopTransport() override {
        running = false;
        stops++;
    }
    void startTransport() override {
        running = true;
        starts++;
    }
    double getTransportPosition() override { return position; }
    void locateTransport(double seconds) override {
        position = seconds;
        locates.push_back(seconds);
    }
    void refreshTransportPosition() override {}
    int32 getTransportFrameRate() override { return frameRate; }
    int32 getTransportTimeFormat() override { return timeFormat; }
    void setTransportFrameRate(int32 type) override { frameRate = type; }
    void setTransportTimeFormat(int32 type) override { timeFormat = type; }
    void setTransportTimeOffsets(const TTime& start, const TTime& display) override {
        startOffset = start;
        displayOffset = display;
        projectTimeOffset = start.convertTo(gSecondsDomain) - display.convertTo(gSecondsDomain);
    }
    double getProjectTimeOffset() override { return projectTimeOffset; }
    int32 getTransportBarOffset() override { return barOffset; }
    void setFilmSpeedFactor(double factor) override { filmFactor = factor; }

    void updateTrackedDevices() override {}
    bool hasStudioChanges() override { return studioChanged; }
    void clearStudioChanges() override {
        studioChanged = false;
        studioClears++;
    }
    bool hasWindowChanges() override { return windowsChanged; }
    void refreshWindows() override {
        windowsChanged = false;
        windowRefreshes++;
    }
    void setWindowProject(MRoot* root) override { windowProject = root; }
    void giveProjectLayouts(CmObject* layouts) override { givenLayouts = layouts; }
    CmObject* takeProjectLayouts() override { return nullptr; }
    // The window manager's own reader: the layouts form is the one a real file holds.
    CmObject* readLegacyLayouts(CmArchive& archive) override {
        UWindowManager* manager = UWindowManager::instance();
        return manager ? manager->readLegacyLayouts(archive) : nullptr;
    }

    // Installs a system for the scope's life.
    class Scope {
    public:
        explicit Scope(FakeArrangementSystem& system) {
            PArrangement::setSystem(&system);
            PArrangement::setLiveMode(false);
        }
        ~Scope() {
            PArrangement::setSystem(nullptr);
            PArrangement::setLiveMode(false);
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };
};

// A fixture of one project document on the fake system, with a project manager of its own and
// alerts answered with their first button.
class FakeSystemDocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager = new MProject;
        MProject::setInstance(manager);
        UAlertController::setAnswer(1);
        document = new PArrangement(nullptr);
    }
    void TearDown() override {
        document->release();
        MProject::setInstance(nullptr);
        manager->release();
        UAlertController::setAnswer(1);
    }

    PArrangeSetup& setup() { return *document->getSetup(); }

    MProject* manager = nullptr;
    FakeArrangementSystem system;
    FakeArrangementSystem::Scope scope{system};
    PArrangement* document = nullptr;
};
