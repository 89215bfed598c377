// `RLSettingsController`: the controller of the live product's settings dialog. It gathers the
// project setup of the open project, the audio system set-up, the port settings and the MIDI port
// of the timecode reader as child controllers, and offers "adjustTrackCount", which brings the
// project's audio tracks back to one mono track per mono input bus.
//
// Values: "adjustTrackCount" (tag 10; only with a project document and not while recording;
// enabled while the tracks do not match the input busses), "ok" (tag 1) and "cancel" (tag -1).
// While the audio device records, the dialog holds no project setup, audio system or port
// settings, and "apply" goes nowhere.
//
// The child controllers whose windows come with the dialog (the project setup and the port
// settings) are made through a maker the window side installs; without one they are absent. The
// audio system set-up is the multitrack device's own controller.
//
// The one-time procedure "PRLiveSetup" (level 50) registers the components "marrick-live-settings"
// (this controller, for the active project's document when made for the main controller) and
// "mtc-settings" (nothing until the MIDI ports exist) in the category "IController".
//
// Main thread only.
#pragma once

#include "sequencer/ui/values/controllers/fcontroller.h"

#include <utility>
#include <vector>

class FMessage;
class PArrangement;
class UValue;
class UValueContainer;

class RLSettingsController : public FController {
public:
    CMOBJECT_CLASS(RLSettingsController, FController)

    enum Tag : int32 { kTagAdjustTrackCount = 10, kTagOk = 1, kTagCancel = -1 };
    static constexpr const char8* kComponentCategory = "IController";
    static constexpr const char8* kSettingsComponent = "marrick-live-settings";
    static constexpr const char8* kMtcSettingsComponent = "mtc-settings";
    static constexpr const char8* kApplyMessage = "apply";
    // The value that brings the tracks to the input busses, and the condition true while the
    // dialog's project part was built.
    static constexpr const char8* kAdjustTrackCountValue = "adjustTrackCount";
    static constexpr const char8* kHasProjectCondition = "hasProject";

    // Makes the named child ("arrangeSetup" with the document, "portSetup") with one reference, or
    // null. The program's own pages (`makeLiveSettingsChild`) unless another maker is installed;
    // null puts them back.
    using ChildMaker = FController* (*)(const char8* name, PArrangement* document);
    static void setChildMaker(ChildMaker maker);

    // document may be null (no project). Builds the children and values.
    explicit RLSettingsController(PArrangement* document = nullptr);
    RLSettingsController(const RLSettingsController&) = delete;
    RLSettingsController& operator=(const RLSettingsController&) = delete;
    // Stops depending on the port handler; releases the values and the children.
    ~RLSettingsController() override;

    CmObject* clone() const override { return nullptr; }

    // The values.
    UValue* findValue(const char8* name) override;
    // "isRecording": the audio device records; "hasProject": the project part was built; other
    // names go to the children in order.
    bool checkCondition(const char8* name) override;
    // A child by name, then the named objects.
    FUnknown* getObject(const char8* name) override;
    // "apply" runs apply; any other message goes to the children in order until one handles it.
    int32 handleMessage(FMessage* message) override;
    // From the port handler: the enable state of "adjustTrackCount". From a value edited to 1:
    // "cancel" closes the window, "ok" closes it and applies, "adjustTrackCount" restores the
    // default track set-up of the active project.
    void notify(CmObject* sender, int32 message) override;

    // Unless the audio device records, "apply" goes to every child in order.
    void apply();
    // "adjustTrackCount" is enabled while the document's tracks do not match the input busses.
    void updateAdjustState();

    PArrangement* getDocument() const { return document; }
    bool hasProjectPart() const { return projectPart; }
    int32 countChildren() const { return static_cast<int32>(children.size()); }
    const char8* getChildName(int32 index) const;
    FController* getChild(int32 index) const;

    // The procedure's registrations; true.
    static bool registerComponents();

private:
    void addChild(const char8* name, FController* child);
    void closeWindow();

    PArrangement* document;
    UValueContainer* values;
    UValue* adjustTrackCount = nullptr;
    // One reference each, in the order they were made.
    std::vector<std::pair<const char8*, FController*>> children;
    bool projectPart = false;
    bool dependsOnHandler = false;
};
