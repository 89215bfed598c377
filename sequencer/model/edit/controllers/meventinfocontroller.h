// `MEventInfoController`, the info line controller of parts (and the base of the info line
// controllers of other event kinds): it publishes the fields "name", "start", "end", "length",
// "offset", "muted", "locked", "transpose" and "rootkey" of one event, or of a selection of
// events whose first entry is shown, and turns a field the user edits into one undoable edit of
// every affected event.
//
// Values are made on first request (getValue) and filled at once; a refresh (kAllTags, or one
// field's tag) never makes an edit. Locked events or tracks are skipped silently; input the events
// cannot take (a start outside the allowed range, ends of a selection that cannot agree, a
// relative length leaving an event's range) edits nothing and shows the event's value again.
// With a selection, edits are relative to the first event unless the modifier keys equal the
// mask of "All Events Same Value" (Control), which gives every event the shown value.
//
// Holds references on the event, the context, the event list, the context provider and each
// value; a clone holds its own. Main thread only.
#pragma once

#include "sequencer/model/edit/meventcontroller.h"

#include <utility>
#include <vector>

class CmContainer;
class MLockValue;
class MRelativeTimeValue;
class TTimeValue;
class UIntDefValue;
class UStringListValue;
class UStringValue;

// Gives the context in which an event of a selection is shown.
class MEventContextProvider : public CmObject {
public:
    FOBJECT_TYPE(MEventContextProvider, CmObject)
    CmObject* clone() const override { return nullptr; }
    // No reference added; null when the event is not shown.
    virtual MContext* getEventContext(MEvent* event) = 0;
};

class MEventInfoController : public MEventController {
public:
    FOBJECT_TYPE(MEventInfoController, MEventController)

    static constexpr int32 kNameTag = 141415;
    static constexpr int32 kStartTag = 141416;
    static constexpr int32 kEndTag = 141417;
    static constexpr int32 kLengthTag = 141418;
    static constexpr int32 kOffsetTag = 141419;
    static constexpr int32 kMutedTag = 141420;
    static constexpr int32 kLockedTag = 141421;
    static constexpr int32 kTransposeTag = 141422;
    static constexpr int32 kRootKeyTag = 141423;

    static constexpr const char8* kNameField = "name";
    static constexpr const char8* kStartField = "start";
    static constexpr const char8* kEndField = "end";
    static constexpr const char8* kLengthField = "length";
    static constexpr const char8* kOffsetField = "offset";
    static constexpr const char8* kMutedField = "muted";
    static constexpr const char8* kLockedField = "locked";
    static constexpr const char8* kTransposeField = "transpose";
    static constexpr const char8* kRootKeyField = "rootkey";

    static constexpr const char16* kRenameTitle = u"Rename Events";
    static constexpr const char16* kMoveTitle = u"Move Events";
    static constexpr const char16* kSizeTitle = u"Size Events";
    static constexpr const char16* kOffsetTitle = u"Set Offset";
    static constexpr const char16* kMuteTitle = u"Mute Events";
    static constexpr const char16* kUnmuteTitle = u"Unmute Events";
    static constexpr const char16* kLockTitle = u"Lock Event";
    static constexpr const char16* kUnlockTitle = u"Unlock Event";
    static constexpr const char16* kTransposeTitle = u"Transpose";
    static constexpr const char16* kRootKeyTitle = u"Root Key";

    static constexpr const char16* kNotMutedEntry = u"-";
    static constexpr const char16* kMutedEntry = u"Muted";
    static constexpr int32 kTransposeLimit = 100;
    // A length edit at or below this (event units) is not applied.
    static constexpr double kMinLength = 0.0001;

    // The view of parts, and the modifier mask of "All Events Same Value" (Control).
    static constexpr const char8* kPartViewName = "PartInfoView";
    static constexpr int32 kAllEventsSameValueMask = 4;
    static constexpr const char8* kModifierGroup = "Info Line";
    static constexpr const char8* kAllEventsSameValue = "All Events Same Value";

    // The message that refreshes every field.
    static constexpr const char8* kInvalidMessage = "invalid";

    // Mode bits.
    enum Mode : int32 { kMulti = 0x1, kStartResizes = 0x2 };

    // One event (mode 0); references added.
    MEventInfoController(MEvent* event, MContext* context);
    // A selection (mode kMulti), filled through setEvents.
    MEventInfoController();
    // Event, context, list, provider, values, view name and mode; a reference of its own on each.
    MEventInfoController(const MEventInfoController& other);
    ~MEventInfoController() override;

    CmObject* clone() const override { return new MEventInfoController(*this); }
    int32 handleMessage(FMessage* message) override;

    // --- the controller operations ---

    // Holds the list and the provider (references added; null allowed).
    void setEvents(CmContainer* events, MEventContextProvider* provider) override;
    bool isMulti() const override { return (mode & kMulti) != 0; }
    void setStartResizes(bool on) override;
    bool getStartResizes() const override { return (mode & kStartResizes) != 0; }
    void nudgeValue(const char8* name, int32 steps) override;

    // The field's value, made on first request; "rootkey" only when set; null for other names.
    UValue* getParameter(const char8* name) override;
    UValue* getValue(const char8* name) { return getParameter(name); }
    // The root key value comes from elsewhere (reference added).
    void setRootKeyValue(UValue* value);

    const char16* getTitle(int32 tag) const override { return getCommandTitle(tag); }
    bool ownsTag(int32 tag) const override;
    // The field's value with that tag, when it was made.
    UValue* findParameterByTag(int32 tag) const override { return valueOfTag(tag); }
    void updateValue(int32 tag, MEvent* event, MContext* context) override {
        updateValues(tag, event, context);
    }
    MCommand* createCommand(int32 tag, MEvent* event, MContext* context) override;

    // The undo title of an edit of the tag's field (untranslated); null for other tags.
    virtual const char16* getCommandTitle(int32 tag) const;
    // Fills the tag's field (every field for kAllTags) from event in context.
    virtual void updateValues(int32 tag, MEvent* event, MContext* context);
    // The edit of one event as a new command, or null; relative when reference is another event.
    // invalid: the input cannot be applied (the whole edit is dropped); executed: the command has
    // already run.
    virtual MCommand* createCommand(int32 tag, MEvent* event, MContext* context, bool& invalid,
                                    bool& executed, MEvent* reference, MContext* referenceContext);
    using Candidates = std::vector<std::pair<MEvent*, MContext*>>;
    // Makes the shown value fit every candidate before the edit; true when it changed the value.
    virtual bool prepareCommands(int32 tag, const Candidates& candidates, bool& invalid, MEvent* reference,
                                 MContext* referenceContext);
    // With the transport in edit mode and stopped: the transport command that follows the field
    // ("Locate Selection" for start, "Locate Selection End" for end and length), performed; else
    // null.
    virtual const char8* locateField(int32 tag);

    // The value edit entry: a field the user edited becomes the edit; a change of the shown
    // context or node refreshes every field.
    void notify(CmObject* sender, int32 message) override;
    // The edit of the tag's field for the current event (or selection), as the user's value edit
    // does; true when an edit entered the history.
    bool editField(int32 tag);

    int32 getMode() const { return mode; }
    CmContainer* getEvents() const { return events; }
    MEventContextProvider* getContextProvider() const { return contextProvider; }

    UStringValue* getNameValue() const { return nameValue; }
    TTimeValue* getStartValue() const { return startValue; }
    TTimeValue* getEndValue() const { return endValue; }
    MRelativeTimeValue* getLengthValue() const { return lengthValue; }
    MRelativeTimeValue* getOffsetValue() const { return offsetValue; }
    UStringListValue* getMutedValue() const { return mutedValue; }
    MLockValue* getLockedValue() const { return lockedValue; }
    UIntDefValue* getTransposeValue() const { return transposeValue; }
    UValue* getRootKeyValue() const { return rootKeyValue; }

    // The registry's creators for parts ("EventController" and "MultiEventController" under
    // "MPartEvent"), and their registration.
    static FUnknown* createForEvent(FObject* target, FComponentDescription* description);
    static FUnknown* createForSelection(FObject* target, FComponentDescription* description);
    static bool registerControllers();

protected:
    // The modifier keys of the current input (the main loop's, 0 without one).
    virtual int32 currentModifiers() const;
    // The shown event and its context: the stored ones, or the list's first and its context.
    bool currentEvent(MEvent*& event, MContext*& context) const;

private:
    void refreshField(int32 tag);
    // The sender is the shown context, its node, a tempo or signature track of its root, or the
    // root while the node has content or event updates pending.
    bool shownPlacementChanged(CmObject* sender, MContext* context) const;
    void releaseValues();
    UValue* valueOfTag(int32 tag) const;

    CmContainer* events = nullptr;
    MEventContextProvider* contextProvider = nullptr;
    UStringValue* nameValue = nullptr;
    TTimeValue* startValue = nullptr;
    TTimeValue* endValue = nullptr;
    MRelativeTimeValue* lengthValue = nullptr;
    MRelativeTimeValue* offsetValue = nullptr;
    UStringListValue* mutedValue = nullptr;
    MLockValue* lockedValue = nullptr;
    UIntDefValue* transposeValue = nullptr;
    UValue* rootKeyValue = nullptr;
    int32 mode = 0;
};
