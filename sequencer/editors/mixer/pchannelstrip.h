// `PChannelStrip`: the view that shows one mixer channel through the strip view the channel makes
// for itself (view kind 4097), and answers the name lookups of its skin controls from that
// channel. The mixer windows derive their strips from it.
//
// The strip does not own its channel. Main thread only.
#pragma once

#include "sequencer/ui/views/ubaseview.h"

class PMixerChannel;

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

    // Lookups of the skin controls, answered by the channel.
    UValue* getValue(const char8* name);
    bool getBool(const char8* name);
    FObject* getObject(const char8* name);

private:
    PMixerChannel* channel = nullptr;
    UView* content = nullptr;
};
