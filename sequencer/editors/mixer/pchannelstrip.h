// `PChannelStrip`: the view that shows one mixer channel through the strip view the channel makes
// for itself (view kind 4097), and answers the name lookups of its skin controls from that
// channel. The mixer windows derive their strips from it.
//
// Its skin controls reach it through its controller interface (`IController`): values by name
// ("recordState" the transport's record switch, anything else the channel's), conditions and
// objects from the channel and then from the mixer device that owns it, views made by the channel;
// messages go to the strip's own handler.
//
// The strip does not own its channel. Main thread only.
#pragma once

#include "sequencer/ui/values/controllers/fcontrollerpart.h"
#include "sequencer/ui/views/ubaseview.h"

class PMixerChannel;
class UIViewElement;

class PChannelStrip : public UBaseView {
public:
    FOBJECT_TYPE(PChannelStrip, UBaseView)

    // The view kind a channel makes its strip view for.
    static constexpr int32 kStripViewKind = 4097;

    PChannelStrip(const URect& frame, const char16* title);
    // The view and the channel link.
    PChannelStrip(const PChannelStrip& other);

    CmObject* clone() const override { return new PChannelStrip(*this); }

    // Replaces the content with the channel's strip view and takes its size; a channel without
    // one (or none) leaves the strip zero wide at its height.
    virtual void setChannel(PMixerChannel* channel);
    PMixerChannel* getChannel() const { return channel; }

    // `IController` (the controller part), then the view's interfaces.
    tresult queryInterface(const TUID& iid, void** obj) override;

    // The name of the transport's record switch among the strip's values.
    static constexpr const char8* kRecordStateName = "recordState";

    // Lookups of the skin controls: "recordState" the transport's record switch (tag 4019), else
    // the channel's value.
    UValue* getValue(const char8* name);
    // The channel's answer; when it answers false (null), the mixer device's controller's.
    bool getBool(const char8* name);
    FObject* getObject(const char8* name);
    // Made by the channel's controller interface.
    UView* createView(const char8* name, UIViewElement* element);

    // The controller part's names for the lookups.
    UValue* findValue(const char8* name) { return getValue(name); }
    bool checkCondition(const char8* name) { return getBool(name); }
    IController* getController() { return &controllerPart; }

private:
    FControllerPart<PChannelStrip> controllerPart{this};
    PMixerChannel* channel = nullptr;
    UView* content = nullptr;
};
