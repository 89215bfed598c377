// The IHalyxChannel object of one driver channel.
//
// Created by HalyxDevice, reference counted; holds a reference to the driver's channel, so
// its buffer stays valid as long as this object lives (a port may hold it past a device
// loss). Main thread only.
#pragma once

#include "components/halyx/core/channel.h"
#include "halyx/ihalyx.h"

namespace halyx {

class HalyxChannel : public FObject, public IHalyxChannel, public IHalyxChannelIndex {
public:
    // Takes over the reference it is given.
    explicit HalyxChannel(ChannelRef channel);

    tresult queryInterface(const TUID& id, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    FOBJECT_TYPE(HalyxChannel, FObject)

    void setActive(bool active) override;
    float* getBuffer() override;
    const char8* getName() override;
    const char16* getDisplayName() override;
    int32 getIndex() override;

    Channel* getChannel() const { return channel.get(); }
    // The object behind an interface pointer of this module, or null; adds no reference.
    static HalyxChannel* from(IHalyxChannel* channel);

private:
    ChannelRef channel;
    std::u16string displayName; // kept, so the returned pointer stays valid
};

} // namespace halyx
