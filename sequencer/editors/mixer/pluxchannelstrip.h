// `PLUXChannelStrip`: a channel strip of the mixer windows whose content is built from a skin
// template for one channel ("PLUXChannelStrip" unless named otherwise) and rebuilt whenever that
// channel's I/O changes: the strip observes the channel's "ioChanged" value (id 4106) and rebuilds
// on its change, keeping its top-left corner. It lets go of the value when the value says it goes.
//
// The skins come later: until then a rebuild keeps the strip's content and frame.
//
// The strip does not own its channel. A clone shows the same channel with the same template and
// observes the value itself. Main thread only.
#pragma once

#include "sequencer/editors/mixer/pchannelstrip.h"

#include <string>

class PLUXChannel;

class PLUXChannelStrip : public PChannelStrip {
public:
    CMOBJECT_CLASS(PLUXChannelStrip, PChannelStrip)

    // The template when none is named.
    static constexpr const char8* kDefaultTemplate = "PLUXChannelStrip";

    // The registered creator's: no channel, the default template.
    PLUXChannelStrip();
    // Frame (0, 0, 1, 1), the channel's title as view title; name: the template (null: the
    // default); then setChannel(channel).
    PLUXChannelStrip(PLUXChannel* channel, const char8* name);
    // The same channel and template; observes the value itself.
    PLUXChannelStrip(const PLUXChannelStrip& other);
    PLUXChannelStrip& operator=(const PLUXChannelStrip&) = delete;
    ~PLUXChannelStrip() override;

    CmObject* clone() const override { return new PLUXChannelStrip(*this); }

    // Nothing for the strip's own channel; otherwise lets go of the observed value, takes the
    // channel (a `PLUXChannel`, else none), observes its "ioChanged" value and rebuilds.
    void setChannel(PMixerChannel* channel) override;
    // From the observed value: 1 rebuilds, 2 lets go of it. Everything else goes to the view.
    void notify(CmObject* sender, int32 message) override;

    PLUXChannel* getStripChannel() const { return channel; }
    UValue* getIoChangedValue() const { return ioChangedValue; }
    const std::string& getTemplateName() const { return templateName; }

protected:
    // Builds the template named templateName into the strip: the content and the size of the
    // template. No skins yet: the strip keeps its content and frame (false).
    virtual bool buildTemplate();

private:
    // buildTemplate, with the strip's top-left corner kept.
    void rebuild();
    void observe(UValue* value);
    void forgetValue();

    PLUXChannel* channel = nullptr;
    UValue* ioChangedValue = nullptr;
    std::string templateName;
};
