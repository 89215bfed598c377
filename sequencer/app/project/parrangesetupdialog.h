// The project setup dialog: `PArrangeSetupController` publishes a project's setup (start, length,
// offsets, frame rate and display format, sample rate, film pull-down, sample size, record file
// type, pan law, maximum fader gain) and the project's author and company as named values for the
// template "ArrangementSetupDialog", warns about a sample rate the audio hardware does not run
// at, and applies the values to the project. `runProjectSetupDialog` runs it as a modal standard
// dialog titled "Project Setup"; the live settings dialog embeds the controller as its child
// "arrangeSetup".
//
// `TFrameRateValue` is the frame-rate choice: it holds a timecode type and shows it as an index
// into the frame-rate list, which the one-time procedure "TFrameRateValue" (level 50) picks from
// the edition switch "HDTV_FRAMERATES".
//
// The pan-law menu shows "-6 dB", "-4.5 dB", "-3 dB", "0 dB" and "Equal Power". Both stored
// -3 dB codes (2 and 3) show "-3 dB", and a pan law the user left as it was keeps its stored code,
// so opening and confirming the dialog never changes the project's pan law.
//
// Main thread only.
#pragma once

#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/uvalue.h"

class FMessage;
class PArrangement;
class PluxDeck;
class TTimeValue;
class UMenu;
class UMenuValue;
class UStringListValue;
class UStringValue;

class TFrameRateValue : public UValue {
public:
    // No class name of its own: it reports "UValue".

    struct Entry {
        int32 type;
        const char8* name;
    };
    // The list in force and its length.
    static const Entry* getFrameRates(int32& count);
    // Picks the list from the edition switch "HDTV_FRAMERATES"; always true.
    static bool chooseFrameRates();
    // The index a type reads as when it is not in the list.
    static constexpr int32 kMissingIndex = 2;

    explicit TFrameRateValue(int32 type = 5);
    TFrameRateValue(const TFrameRateValue& other) = default;
    CmObject* clone() const override { return new TFrameRateValue(*this); }

    int32 getType() const { return type; }
    void setType(int32 newType);

    // The index of the held type in the list (kMissingIndex when it is not there).
    int32 getValue() const override;
    // Clamped to the list; a change is signalled only when the type differs.
    void setValue(int32 index) override;
    int32 getMin() const override { return 0; }
    int32 getMax() const override;
    void toString(String& out) override;
    // The held type: showing another entry's text (textForValue, as an option menu does for each
    // choice) puts it back, so that looking at the choices never changes the frame rate.
    void saveState(State& state) const override;
    void restoreState(const State& state) override;

private:
    int32 type;
};

class PArrangeSetupController : public UValueContainer {
public:
    // Reports the class name "UValueContainer".

    enum Tag : int32 {
        kTagStart = 1000,
        kTagLength = 1001,
        kTagDisplayOffset = 1002,
        kTagBarOffset = 1003,
        kTagTimeFormat = 1005,
        kTagFrameRate = 1006,
        kTagSampleRate = 1007,
        kTagSampleSize = 1009,
        kTagRecordFileType = 1010,
        kTagPanLaw = 1011,
        kTagAuthor = 1014,
        kTagCompany = 1015,
        kTagSampleRateWarning = 1016,
        kTagUserModified = 1018,
        kTagApplyChanges = 1019,
        kTagFilmPullFactor = 1020,
        kTagVolumeMax = 1021,
    };
    static constexpr const char8* kTemplateName = "ArrangementSetupDialog";
    // The child name the live settings dialog gives the controller.
    static constexpr const char8* kChildName = "arrangeSetup";
    static constexpr const char16* kTitle = u"Project Setup";
    static constexpr double kMinLength = 15.0;
    static constexpr double kMaxLength = 2592000.0;
    static constexpr double kFilmPullFactor = 0.999000999000999;

    // Pan law: the menu index a stored code shows, and the code an index stores.
    static int32 panLawIndexOf(int32 code);
    static int32 panLawCodeOf(int32 index);
    // "%d.%03d kHz" of a rate.
    static void formatRate(double rate, String& out);

    // The document must outlive the controller.
    explicit PArrangeSetupController(PArrangement* document);
    PArrangeSetupController(const PArrangeSetupController&) = delete;
    PArrangeSetupController& operator=(const PArrangeSetupController&) = delete;
    // Leaves the audio device's dependents.
    ~PArrangeSetupController() override;

    CmObject* clone() const override { return nullptr; }

    void notify(CmObject* sender, int32 message) override;
    // "apply"/"Apply": applies when the user changed something; 1. "GetToolTip": the sample-rate
    // warning for the rate control; 1. Else the base.
    int32 handleMessage(FMessage* message) override;
    // False for every name.
    bool checkCondition(const char8* name) override;

    // Copies the values into the setup and the document and applies the setup.
    void apply();
    // The rate check against the hardware ("sampleratewarning").
    void updateSampleRateWarning();
    // The sample sizes the chosen record file type records are enabled in the sample-size menu
    // (all of them for a valid type; none for a type outside the device's list).
    void updateSampleSizes();
    // The frame rate's time domain to "start", "length" and "displayoffset".
    void updateTimeDomains();

    PArrangement* getDocument() const { return document; }
    bool comparesWithHardwareRate() const { return checkHardwareRate; }
    // The rate menu (empty without audio device).
    UMenu* getRateMenu() const;

    // Runs the dialog of the template for the document; applies when confirmed. Answers whether
    // the dialog was confirmed.
    static bool runProjectSetupDialog(PArrangement* document, const char8* templateName = kTemplateName);

private:
    void buildRateMenu(UMenuValue* value, double rate);
    void selectRate(double rate);
    void followDevice(bool on);

    PArrangement* document;
    PluxDeck* deck = nullptr;
    bool checkHardwareRate = true;
    bool followingDevice = false;
    TTimeValue* start = nullptr;
    TTimeValue* length = nullptr;
    TTimeValue* displayOffset = nullptr;
    TFrameRateValue* frameRate = nullptr;
    UMenuValue* sampleRate = nullptr;
    UMenuValue* sampleSize = nullptr;
    UMenuValue* panLaw = nullptr;
    UMenuValue* volumeMax = nullptr;
    UStringListValue* recordFileType = nullptr;
};
