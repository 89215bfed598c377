/*
 * Hosts the view a channel makes for itself and routes name lookups to that channel. setChannel
 * swaps the content and fits the strip's frame to it, and the lookups read the channel pointer it
 * stores. The controller helpers return interfaces with a reference added, so each lookup that
 * obtains one releases it before returning.
 */
#include "sequencer/editors/mixer/pchannelstrip.h"

#include "sequencer/mixer/slots/pmixerchannel.h"
#include "sequencer/mixer/slots/pmixerdevice.h"
#include "sequencer/model/time/transport/ttransportdevice.h"
#include "sequencer/win/urect.h"

#include <cstring>

namespace {

// The object's controller interface (a reference added), or null.
IController* controllerOf(CmObject* object) {
    void* controller = nullptr;
    if (!object || object->queryInterface(IController::iid, &controller) != kResultOk) return nullptr;
    return static_cast<IController*>(controller);
}

// The controller interface of the mixer device above the channel (a reference added), or null.
IController* deviceControllerOf(PMixerChannel* channel) {
    return controllerOf(channel ? channel->getMixerDevice() : nullptr);
}

} // namespace

PChannelStrip::PChannelStrip(const URect& frame, const char16* title) : UBaseView(frame, 0, title) {}

// Only the channel link is carried over: content starts null, and controllerPart is bound to the
// new strip by its member initialiser.
PChannelStrip::PChannelStrip(const PChannelStrip& other) : UBaseView(other), channel(other.channel) {}

void PChannelStrip::setChannel(PMixerChannel* newChannel) {
    if (newChannel == channel) return;
    channel = newChannel;
    if (content) {
        UView* old = content;
        // Cleared before the removal, so that code running during removeSubView finds no content
        // that is on its way out. A successful removal leaves the reference with the strip, hence
        // the release.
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
        // The strip keeps its top-left corner and takes the view's size: at (100, 0) with a view
        // of 80 x 400 it becomes (100, 0, 180, 400).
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

tresult PChannelStrip::queryInterface(const TUID& iid, void** obj) {
    if (iid == IController::iid) {
        // The reference is counted on the strip, because the controller part is a member of it and
        // lives exactly as long.
        addRef();
        *obj = static_cast<IController*>(&controllerPart);
        return kResultOk;
    }
    return UBaseView::queryInterface(iid, obj);
}

UValue* PChannelStrip::getValue(const char8* name) {
    if (name && std::strcmp(name, kRecordStateName) == 0) {
        TransportDevice* transport = TransportDevice::getInstance();
        return transport ? transport->getParameterValue(TransportDevice::kTagRecord) : nullptr;
    }
    return channel ? channel->getValue(name) : nullptr;
}

bool PChannelStrip::getBool(const char8* name) {
    if (!channel) return false;
    // A false may also mean that the channel does not know the name, so only true ends the search
    // here.
    if (channel->getBool(name)) return true;
    IController* controller = deviceControllerOf(channel);
    const bool answer = controller && controller->checkCondition(name);
    if (controller) controller->release();
    return answer;
}

FObject* PChannelStrip::getObject(const char8* name) {
    if (!channel) return nullptr;
    if (FObject* object = channel->getObject(name)) return object;
    IController* controller = deviceControllerOf(channel);
    FUnknown* object = controller ? controller->getObject(name) : nullptr;
    if (controller) controller->release();
    return object ? castToCmObject(object) : nullptr;
}

UView* PChannelStrip::createView(const char8* name, UIViewElement* element) {
    // controllerOf accepts null, so a strip without a channel answers null.
    IController* controller = controllerOf(channel);
    UView* view = controller ? controller->createView(name, element) : nullptr;
    if (controller) controller->release();
    return view;
}
