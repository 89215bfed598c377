// `MMarkerEventController`, the event controller of marker events for the info line and the
// inspector: the controller of its family with the view "MarkerInfoView", one more parameter
// "id" (tag kIdTag, 1 to 10000) whose edit is the undoable "Set ID", and the two states the skin
// asks, "zerolength" and "displayOnly".
//
// The component registry makes it by the event's class chain: category "EventController" for
// one marker, "MultiEventController" for a selection of markers, both under "MMarkerEvent".
// Main thread only.
#pragma once

#include "sequencer/model/edit/meventcontroller.h"

class FComponentDescription;
class FObject;
class UIntValue;

class MMarkerEventController : public MEventController {
public:
    FOBJECT_TYPE(MMarkerEventController, MEventController)

    static constexpr const char8* kViewName = "MarkerInfoView";
    static constexpr const char8* kIdParameter = "id";
    static constexpr int32 kIdTag = 141424;
    // Tags from here on belong to controllers of other kinds.
    static constexpr int32 kForeignTags = 141425;
    static constexpr int32 kMinId = 1;
    static constexpr int32 kMaxId = 10000;
    static constexpr const char16* kSetIdTitle = u"Set ID";
    static constexpr const char8* kZeroLengthState = "zerolength";
    static constexpr const char8* kDisplayOnlyState = "displayOnly";

    static constexpr const char8* kComponentName = "MMarkerEvent";
    static constexpr const char8* kEventCategory = "EventController";
    static constexpr const char8* kMultiEventCategory = "MultiEventController";

    // Without an event (a selection), or for one; the "id" value is made on first request.
    MMarkerEventController();
    explicit MMarkerEventController(MEvent* event);
    // Shares the source's "id" value.
    MMarkerEventController(const MMarkerEventController& other);
    ~MMarkerEventController() override;

    CmObject* clone() const override { return new MMarkerEventController(*this); }

    // "id": made on first request (range 1 to 10000, tag kIdTag, bound to this controller) and
    // filled at once. Other names go to the base.
    UValue* getParameter(const char8* name) override;
    // "zerolength": the current event has no length; "displayOnly": it cannot be moved.
    bool getState(const char8* name) const;
    const char16* getTitle(int32 tag) const override;
    bool ownsTag(int32 tag) const override;
    void updateValue(int32 tag, MEvent* event, MContext* context) override;
    // For kIdTag and a marker: the ID command for the context's marker track. Null for a
    // protected context, or for tags of other kinds when the event is no marker.
    MCommand* createCommand(int32 tag, MEvent* event, MContext* context) override;

    // The "id" value, null until requested.
    UIntValue* getIdValue() const { return idValue; }

    // The registry's creators.
    static FUnknown* createForEvent(FObject* target, FComponentDescription* description);
    static FUnknown* createForSelection(FObject* target, FComponentDescription* description);
    static bool registerControllers();

private:
    UIntValue* idValue = nullptr;
};
