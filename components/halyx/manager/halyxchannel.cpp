/*
 * Wraps one driver channel as a reference-counted object: calls go straight to the held channel,
 * and from() leads back from an interface pointer to the object.
 */
#include "components/halyx/manager/halyxchannel.h"

namespace halyx {

HalyxChannel::HalyxChannel(ChannelRef c) : channel(std::move(c)) {}

tresult HalyxChannel::queryInterface(const TUID& id, void** obj) {
    if (id == IHalyxChannel::iid) {
        addRef();
        *obj = static_cast<IHalyxChannel*>(this);
        return kResultOk;
    }
    if (id == IHalyxChannelIndex::iid) {
        addRef();
        *obj = static_cast<IHalyxChannelIndex*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

void HalyxChannel::setActive(bool active) {
    channel->setActive(active);
}

float* HalyxChannel::getBuffer() {
    return channel->getBuffer();
}

const char8* HalyxChannel::getName() {
    return channel->getName().c_str();
}

// The string is copied into the member first; the next call overwrites it, so a pointer from an
// earlier call must not be used after that.
const char16* HalyxChannel::getDisplayName() {
    displayName = channel->getDisplayName();
    return displayName.c_str();
}

int32 HalyxChannel::getIndex() {
    return channel->getIndex();
}

HalyxChannel* HalyxChannel::from(IHalyxChannel* channel) {
    if (!channel) return nullptr;
    void* object = nullptr;
    if (channel->queryInterface(FObject::iid, &object) != kResultOk || !object) return nullptr;
    auto* fobject = static_cast<FObject*>(object);
    // Drops the reference queryInterface added; the caller's own keeps the object alive for the
    // cast.
    fobject->release();
    return dynamic_cast<HalyxChannel*>(fobject);
}

} // namespace halyx
