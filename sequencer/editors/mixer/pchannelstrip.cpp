#include "sequencer/editors/mixer/pchannelstrip.h"

#include "sequencer/mixer/slots/pmixerchannel.h"
#include "sequencer/mixer/slots/pmixerdevice.h"
#include "sequencer/win/urect.h"

PChannelStrip::PChannelStrip(const URect& frame, const char16* title) : UBaseView(frame, 0, title) {}

PChannelStrip::PChannelStrip(const PChannelStrip& other) : UBaseView(other), channel(other.channel) {}

void PChannelStrip::setChannel(PMixerChannel* newChannel) {
    if (newChannel == channel) return;
    channel = newChannel;
    if (content) {
        UView* old = content;
        content = nullptr;
        if (removeSubView(old)) old->release();
    }
    UView* view = nullptr;
    if (channel) {
        FObject* made = channel->createView(kStripViewKind);
        CmObject* object = made ? castToCmObject(made) : nullptr;
        if (object && object->isTypeOf("UView", true))
            view = static_cast<UView*>(object);
        else if (made)
            made->release();
    }
    const FRect& own = getFrameRect().rect;
    if (view) {
        const FRect& theirs = view->getFrameRect().rect;
        URect size(FRect(own.left, own.top, own.left + theirs.getWidth(), own.top + theirs.getHeight()));
        setFrameSize(size, false);
        if (addSubView(view))
            content = view;
        else
            view->release();
    } else {
        URect size(FRect(own.left, own.top, own.left, own.bottom));
        setFrameSize(size, false);
    }
}

UValue* PChannelStrip::getValue(const char8* name) {
    return channel ? channel->getValue(name) : nullptr;
}

bool PChannelStrip::getBool(const char8* name) {
    return channel && channel->getBool(name);
}

FObject* PChannelStrip::getObject(const char8* name) {
    return channel ? channel->getObject(name) : nullptr;
}
