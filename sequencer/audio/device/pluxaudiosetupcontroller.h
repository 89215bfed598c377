// `PAudioSystemController`, the controller of the audio system setup panel: driver choice,
// control panel and reset, driver state, latencies, sample rate, pull factor, audio priority,
// preload time, processor options, record latency compensation, record shift and pre-record
// time. It publishes its values by name, refreshes the driver information on every "Idle",
// switches the driver and the sample rate at once and writes the other settings into the
// multitrack audio device, the recorder and the process root on "Apply".
//
// It keeps no state of its own beyond the values. Main thread only.
#pragma once

#include "sequencer/ui/values/controllers/fcontroller.h"

#include <vector>

class UValue;
class UValueContainer;

class PAudioSystemController : public FController {
public:
    CMOBJECT_CLASS(PAudioSystemController, FController)

    enum Tag : int32 {
        kTagDriver = 100,
        kTagDriverPanel = 101,
        kTagResetDriver = 102,
        kTagReleaseHardware = 103,
        kTagInputLatency = 104,
        kTagOutputLatency = 105,
        kTagSampleRate = 106,
        kTagSelectSampleRate = 107,
        kTagAudioPriority = 108,
        kTagPreload = 109,
        kTagMultiProcessing = 110,
        kTagLatencyCompensation = 111,
        kTagRecordShift = 112,
        kTagPreRecordTime = 113,
        kTagResetExpertOptions = 115,
        kTagDisableEnergySaving = 116,
        kTagPullFactor = 117,
        kTagRunningState = 118,
        kTagPrefetchMode = 119,
        kTagPrefetchCycles = 120,
        kTagPrefetchLatency = 121
    };

    // Change codes told to the view.
    static constexpr int32 kViewValuesEdited = 1;
    static constexpr int32 kViewDriverSwitched = 102;

    static constexpr const char16* kSwitchQuestion = u"Do you want to switch the ZULO driver?";
    static constexpr const char16* kMultipleDevicesText = u"(Multiple Devices)";
    static constexpr const char16* kRunningText = u"ZULO running";
    static constexpr const char16* kNotProcessingText = u"ZULO not processing";
    static constexpr const char16* kPowerSchemeNotice =
        u"You have activated the Tolvane Audio Power Scheme.\n\nThe Tolvane Audio Power Scheme optimizes "
        u"Windows "
        u"power handling for best possible audio performance at\nlow-latency ZULO settings. However, this "
        u"also "
        u"increases the power consumption of the computer.\n\nIf power consumption is a concern, please "
        u"disable "
        u"this option and increase the buffer size of your audio hardware.\n\nFurther information on the "
        u"Tolvane "
        u"Audio Power Scheme can be found in the Tolvane Knowledge Base.";

    // Fills the values from the device, the recorder and the process root, refreshes the
    // latencies, the rate and the pull factor, and listens for "Idle".
    PAudioSystemController();
    PAudioSystemController(const PAudioSystemController& other);
    PAudioSystemController& operator=(const PAudioSystemController&) = delete;
    ~PAudioSystemController() override;
    CmObject* clone() const override { return new PAudioSystemController(*this); }

    // Known names answer their value; "selectSampleRate" is made (and filled) on first request.
    UValue* findValue(const char8* name) override;
    // "canSetMaximumCpuPower", "hasProject"; every other name answers false.
    bool checkCondition(const char8* name) override;
    // The object told about changes (not owned; null: none).
    void setView(CmObject* view) { this->view = view; }
    // "Idle" refreshes; "Apply" and "apply" apply.
    int32 handleMessage(FMessage* message) override;
    // A value's edit, by its tag.
    void notify(CmObject* sender, int32 message) override;

    void refresh();
    void apply();

    UValueContainer& getValues() { return *values; }

private:
    void refreshLatencies();
    void refreshSampleRate();
    void refreshPullFactor();
    void refreshDriverControls();
    // The driver choice lists the manager's drivers anew when they changed.
    void refreshDriverList();
    void refreshRunningState();
    void fillSampleRateMenu();
    void onDriverChosen();
    void resetExpertOptions();
    void tellView(int32 code);

    UValueContainer* values;
    CmObject* view = nullptr;
    // The standard-rate index of each entry of the "selectSampleRate" menu.
    std::vector<int32> menuRates;
};
