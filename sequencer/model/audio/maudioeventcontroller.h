// `MAudioEventController`, the info line and inspector controller of audio events: the part
// controller's fields (name, start, end, length, offset, muted, locked, transpose, root key) plus
// the audio fields "fileName" (the clip's name; an edit renames the clip through its pool, without
// an undo step), "eventName" (the description, or the clip's name when there is none), "snapPoint"
// (project time), "fadeIn" and "fadeOut" (lengths in the event's units), "volume" (a decibel value
// from -60 to +24 dB made by its class name "PDbValue", which the editors register; it shows the
// event's linear gain as a level), "followGlobalTranspose" ("Independent"/"Follow") and "tune"
// (cents, -49 to 50).
//
// Each value is made on first request, bound to the controller under its tag and filled at once;
// an edited value becomes one undoable edit of the event, or of every event of a selection
// relative to the shown one (the shown event's change in dB, length or cents applied to each).
// A new volume always lies within the value's range, and a selection shown at a gain of 0 or below
// gives every event the entered level (a relative change from silence has no size).
//
// The component registry makes it by class: category "EventController" under "MAudioEvent"
// (priority 1, one event) and "MultiEventController" (priority 0x7fffffff, a selection); the
// one-time procedure "MAudioEventController" (level 50) registers both. Main thread only.
#pragma once

#include "sequencer/model/edit/controllers/meventinfocontroller.h"

class MAudioEvent;
class UFloatValue;
class UIntDefValue;
class UMenuValue;

class MAudioEventController : public MEventInfoController {
public:
    FOBJECT_TYPE(MAudioEventController, MEventInfoController)

    static constexpr int32 kFileNameTag = 141424;
    static constexpr int32 kEventNameTag = 141425;
    static constexpr int32 kSnapPointTag = 141426;
    static constexpr int32 kVolumeTag = 141427;
    static constexpr int32 kFadeInTag = 141428;
    static constexpr int32 kFadeOutTag = 141429;
    static constexpr int32 kFollowTransposeTag = 141430;
    static constexpr int32 kTuneTag = 141432;

    static constexpr const char8* kFileNameField = "fileName";
    static constexpr const char8* kEventNameField = "eventName";
    static constexpr const char8* kSnapPointField = "snapPoint";
    static constexpr const char8* kVolumeField = "volume";
    static constexpr const char8* kFadeInField = "fadeIn";
    static constexpr const char8* kFadeOutField = "fadeOut";
    static constexpr const char8* kFollowTransposeField = "followGlobalTranspose";
    static constexpr const char8* kTuneField = "tune";

    static constexpr const char8* kViewName = "AudioEventInfoView";
    // The decibel value's class, registered by the editors.
    static constexpr const char8* kDbValueClass = "PDbValue";
    static constexpr float kMinVolumeDb = -60.0f;
    static constexpr float kMaxVolumeDb = 24.0f;
    // A volume nudge step in dB.
    static constexpr float kVolumeNudgeDb = 0.1f;
    static constexpr int32 kMinTune = -49;
    static constexpr int32 kMaxTune = 50;

    static constexpr const char16* kIndependentEntry = u"Independent";
    static constexpr const char16* kFollowEntry = u"Follow";

    static constexpr const char16* kDescriptionTitle = u"Set Event Description";
    static constexpr const char16* kSnapPointTitle = u"Move Events";
    static constexpr const char16* kVolumeTitle = u"Set Volume";
    static constexpr const char16* kFadeInTitle = u"Modify Fade In";
    static constexpr const char16* kFadeOutTitle = u"Modify Fade Out";
    static constexpr const char16* kFollowTransposeTitle = u"Set Follow Global Transpose";
    static constexpr const char16* kTuneTitle = u"Set Fine-Tune";

    static constexpr const char8* kComponentName = "MAudioEvent";
    static constexpr const char8* kEventCategory = "EventController";
    static constexpr const char8* kMultiEventCategory = "MultiEventController";
    static constexpr int32 kEventPriority = 1;
    static constexpr int32 kMultiEventPriority = 0x7fffffff;

    // One event (references added), or a selection filled through setEvents.
    MAudioEventController(MEvent* event, MContext* context);
    MAudioEventController();
    // The base's copy and a reference of its own on each audio value.
    MAudioEventController(const MAudioEventController& other);
    ~MAudioEventController() override;

    CmObject* clone() const override { return new MAudioEventController(*this); }

    // A selection whose first entry is no audio event is not followed.
    void notify(CmObject* sender, int32 message) override;
    // The audio fields, made on first request; other names go to the base. "volume" is null while
    // no "PDbValue" class is registered.
    UValue* getParameter(const char8* name) override;
    UValue* findParameterByTag(int32 tag) const override;
    bool ownsTag(int32 tag) const override;
    const char16* getCommandTitle(int32 tag) const override;
    void updateValues(int32 tag, MEvent* event, MContext* context) override;
    MCommand* createCommand(int32 tag, MEvent* event, MContext* context, bool& invalid, bool& executed,
                            MEvent* reference, MContext* referenceContext) override;
    using MEventInfoController::createCommand;
    // "snapPoint": one step of its time value; "volume": steps x 0.1 dB; "fadeIn"/"fadeOut": the
    // time value's step |steps| times; "tune": + steps; each as a user edit. Others: the base.
    void nudgeValue(const char8* name, int32 steps) override;
    // With the transport in edit mode and stopped: the snap point, the fade-in end or the fade-out
    // start becomes the transport's position (the field name is answered); else the base.
    const char8* locateField(int32 tag) override;

    // The tag of the field that names the event's file.
    static bool isNameTag(int32 tag) { return tag == kFileNameTag; }

    UStringValue* getFileNameValue() const { return fileNameValue; }
    UStringValue* getEventNameValue() const { return eventNameValue; }
    TTimeValue* getSnapPointValue() const { return snapPointValue; }
    MRelativeTimeValue* getFadeInValue() const { return fadeInValue; }
    MRelativeTimeValue* getFadeOutValue() const { return fadeOutValue; }
    UFloatValue* getVolumeValue() const { return volumeValue; }
    UMenuValue* getFollowTransposeValue() const { return followTransposeValue; }
    UIntDefValue* getTuneValue() const { return tuneValue; }

    static FUnknown* createForEvent(FObject* target, FComponentDescription* description);
    static FUnknown* createForSelection(FObject* target, FComponentDescription* description);
    static bool registerControllers();

private:
    UValue* audioValueOfTag(int32 tag) const;
    void refreshAudioField(int32 tag);
    void releaseAudioValues();
    MCommand* createAudioCommand(int32 tag, MAudioEvent* event, MContext* context, bool& invalid,
                                 MAudioEvent* reference, MContext* referenceContext);

    UStringValue* fileNameValue = nullptr;
    UStringValue* eventNameValue = nullptr;
    TTimeValue* snapPointValue = nullptr;
    MRelativeTimeValue* fadeInValue = nullptr;
    MRelativeTimeValue* fadeOutValue = nullptr;
    UFloatValue* volumeValue = nullptr;
    UMenuValue* followTransposeValue = nullptr;
    UIntDefValue* tuneValue = nullptr;
};
