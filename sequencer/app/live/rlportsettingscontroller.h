// `RLPortSettingsController`: the port settings page. It publishes the audio port handler's
// output mode as three values and builds the port table (`RLPortMatrixDef` in a `UMatrixView`,
// the view "portMatrix").
//
// Values: "outputMode" (tag 100, "Multi Track" / "Stereo" as an index), "multiTrackMode" (tag
// 101) and "stereoMode" (tag 102), and "isRecording", the transport device's record value
// published under this name. A user edit of one of the first three switches the handler's mode.
// While the audio device records the handler refuses mode changes, and the values go back to the
// mode in force, so the page never shows a mode that is not the one used.
//
// The controller depends on the handler for its whole life and follows its changes. Both the main
// controller and the settings dialog hold one as their child "portSetup". Main thread only.
#pragma once

#include "sequencer/ui/values/controllers/fcontroller.h"

class PArrangement;
class RLAudioPortHandler;
class UIViewElement;
class URect;
class UMatrixView;
class UValue;
class UValueContainer;

class RLPortSettingsController : public FController {
public:
    CMOBJECT_CLASS(RLPortSettingsController, FController)

    enum Tag : int32 { kTagOutputMode = 100, kTagMultiTrackMode = 101, kTagStereoMode = 102 };
    static constexpr const char8* kPortMatrixView = "portMatrix";
    // The name its owners (the main controller, the settings dialog) give it as their child,
    // and the name of its stereo mode value.
    static constexpr const char8* kChildName = "portSetup";
    static constexpr const char8* kStereoModeValue = "stereoMode";
    // The style of the port table: vertical scroll bar, column header, row and multiple selection.
    static constexpr uint32 kMatrixStyle = 0x40210086;
    static constexpr int32 kMatrixRowHeight = 16;
    // The scheme metric that holds the room of the vertical scroll bar.
    static constexpr int32 kScrollBarMetric = 6;

    // Makes the handler when there is none and follows it.
    RLPortSettingsController();
    RLPortSettingsController(const RLPortSettingsController& other);
    RLPortSettingsController& operator=(const RLPortSettingsController&) = delete;
    // Stops following the handler; releases the values.
    ~RLPortSettingsController() override;

    CmObject* clone() const override { return new RLPortSettingsController(*this); }

    // From the handler: the values follow its mode. From a value edited by the user (message 1):
    // the handler's mode is set from it.
    void notify(CmObject* sender, int32 message) override;
    UValue* findValue(const char8* name) override;
    // "portMatrix": the port table sized to its columns; null for any other name.
    UView* createView(const char8* name, UIViewElement* element) override;

    // The values from the handler's mode, each through a plain set.
    void refreshValues();
    UValueContainer* getValues() const { return values; }

    // The port table view in the rectangle's top left corner, as wide as its columns and the
    // scroll bar (one reference for the caller).
    static UMatrixView* makePortMatrix(const URect& size);

private:
    void init();
    void follow(bool on);

    UValueContainer* values = nullptr;
    RLAudioPortHandler* handler = nullptr;
};

// The settings dialog's child maker (`RLSettingsController::setChildMaker`): "portSetup" gives a
// port settings controller, "arrangeSetup" the project setup controller of the document (none
// without one); any other name nothing. One reference for the caller.
FController* makeLiveSettingsChild(const char8* name, PArrangement* document);
