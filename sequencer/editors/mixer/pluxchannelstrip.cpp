/*
 * Ties a strip to one channel and to that channel's change value. setChannel moves the observation
 * from the old value to the new one and rebuilds; notify rebuilds again on each change. observe
 * and forgetValue are the pair that keeps ioChangedValue and the dependent registration in step.
 */
#include "sequencer/editors/mixer/pluxchannelstrip.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/win/urect.h"

CMOBJECT_REGISTER(PLUXChannelStrip, CmObject, 0)

namespace {

const URect kInitialFrame(FRect(0, 0, 1, 1));

} // namespace

PLUXChannelStrip::PLUXChannelStrip() : PLUXChannelStrip(nullptr, nullptr) {}

PLUXChannelStrip::PLUXChannelStrip(PLUXChannel* newChannel, const char8* name)
    : PChannelStrip(kInitialFrame, newChannel ? newChannel->getTitle() : u""),
      templateName(name ? name : kDefaultTemplate) {
    // During construction this call runs the override of this class, and rebuild then calls this
    // class's buildTemplate, even when the object is of a derived type.
    setChannel(newChannel);
}

PLUXChannelStrip::PLUXChannelStrip(const PLUXChannelStrip& other)
    : PChannelStrip(other), channel(other.channel), templateName(other.templateName) {
    // The copy observes the value itself, so that it hears when the value goes.
    observe(other.ioChangedValue);
}

PLUXChannelStrip::~PLUXChannelStrip() {
    // Unregisters first, so that the value keeps no pointer to a destroyed strip.
    forgetValue();
    channel = nullptr;
}

// Does not let go of an earlier value: callers run forgetValue first or start without one. Null is
// accepted and observes nothing.
void PLUXChannelStrip::observe(UValue* value) {
    ioChangedValue = value;
    if (ioChangedValue) ioChangedValue->addDependent(this);
}

void PLUXChannelStrip::forgetValue() {
    if (!ioChangedValue) return;
    ioChangedValue->removeDependent(this);
    ioChangedValue = nullptr;
}

void PLUXChannelStrip::setChannel(PMixerChannel* newChannel) {
    auto* wanted =
        newChannel && newChannel->isTypeOf("PLUXChannel") ? static_cast<PLUXChannel*>(newChannel) : nullptr;
    // Compared after the type check, so a channel of another type counts as none and changes
    // nothing on an empty strip.
    if (wanted == channel) return;
    forgetValue();
    channel = wanted;
    if (!channel) return;
    observe(channel->getValueById(PLUXChannel::kIdIoChanged));
    rebuild();
}

void PLUXChannelStrip::notify(CmObject* sender, int32 message) {
    if (sender && sender == ioChangedValue) {
        if (message == UValue::kChanged) rebuild();
        if (message == UValue::kDestroyed) forgetValue();
        return;
    }
    PChannelStrip::notify(sender, message);
}

bool PLUXChannelStrip::buildTemplate() {
    return false;
}

void PLUXChannelStrip::rebuild() {
    // A copy, because buildTemplate may change the frame. A strip at (200, 0) whose template
    // measures 90 x 500 ends at (200, 0, 290, 500).
    const FRect before = getFrameRect().rect;
    buildTemplate();
    const FRect& built = getFrameRect().rect;
    const URect moved(
        FRect(before.left, before.top, before.left + built.getWidth(), before.top + built.getHeight()));
    UView::setSize(moved, true);
}
