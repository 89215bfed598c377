/*
 * Answers lookups on behalf of whichever channel is the mixer's output channel 0 at the time of
 * the call. Named values are the exception: findValue wraps the channel's value in a proxy and
 * keeps it, and relink later points the kept proxies at the new channel's values of the same
 * names. The watch on the mixer begins in the constructor and ends once, through a mixer message,
 * releaseInstance or the destructor.
 */
#include "sequencer/mixer/engine/mixerdevice/pdefaultoutputcontroller.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/uvalueproxy.h"

CMOBJECT_REGISTER(PDefaultOutputController, FController, 0)

namespace {

PDefaultOutputController* theController = nullptr;

// The mixer's messages that end the watch (it goes or closes).
constexpr int32 kMixerReleased = 2;
constexpr int32 kMixerClosed = 3;

} // namespace

PDefaultOutputController::PDefaultOutputController() : values(new UValueContainer) {
    if (PLUXMixerDevice* mixer = PLUXMixerDevice::instance()) {
        mixer->addDependent(this);
        watching = true;
    }
}

PDefaultOutputController::~PDefaultOutputController() {
    stopWatching();
    values->release();
    if (theController == this) theController = nullptr;
}

// Without a mixer no instance is made, since the constructor registers with the mixer only once
// and a controller made earlier would never follow it.
PDefaultOutputController* PDefaultOutputController::instance() {
    if (!theController && PLUXMixerDevice::instance()) theController = new PDefaultOutputController;
    return theController;
}

void PDefaultOutputController::releaseInstance() {
    if (PDefaultOutputController* controller = theController) {
        // The pointer is cleared before the release, so instance() no longer hands out this
        // controller even if others still hold references to it.
        theController = nullptr;
        // Whoever still holds it keeps a controller that no longer follows the mixer.
        controller->stopWatching();
        controller->release();
    }
}

PLUXChannel* PDefaultOutputController::firstOutputChannel() {
    PLUXMixerDevice* mixer = PLUXMixerDevice::instance();
    return mixer ? mixer->getOutputChannel(0) : nullptr;
}

void PDefaultOutputController::stopWatching() {
    if (!watching) return;
    // Clearing the flag first makes repeated calls harmless, as when the destructor runs after
    // releaseInstance.
    watching = false;
    if (PLUXMixerDevice* mixer = PLUXMixerDevice::instance()) mixer->removeDependent(this);
}

UValue* PDefaultOutputController::findValue(const char8* name) {
    if (!name || !*name) return nullptr;
    // A kept proxy is returned before the channel is consulted, so a bound control gets the same
    // object even while there is no output channel.
    if (UValue* proxy = values->findValue(name)) return proxy;
    PLUXChannel* channel = firstOutputChannel();
    UValue* target = channel ? channel->getNamedValue(name) : nullptr;
    if (!target) return nullptr;
    auto* proxy = new UValueProxy(target);
    values->addNamedValue(proxy, name);
    return proxy;
}

bool PDefaultOutputController::checkCondition(const char8* name) {
    PLUXChannel* channel = firstOutputChannel();
    return channel && channel->hasFeature(name);
}

FUnknown* PDefaultOutputController::getObject(const char8* name) {
    PLUXChannel* channel = firstOutputChannel();
    return channel ? channel->getChildController(name) : nullptr;
}

UView* PDefaultOutputController::createView(const char8* name, UIViewElement* element) {
    PLUXChannel* channel = firstOutputChannel();
    return channel ? channel->getController()->createView(name, element) : nullptr;
}

UView* PDefaultOutputController::onViewCreated(UView* view, UIViewElement* element) {
    PLUXChannel* channel = firstOutputChannel();
    return channel ? channel->getController()->onViewCreated(view, element) : view;
}

void PDefaultOutputController::onViewBuilt(UView* view, UIViewElement* element) {
    if (PLUXChannel* channel = firstOutputChannel()) channel->getController()->onViewBuilt(view, element);
}

int32 PDefaultOutputController::countProxies() const {
    return values->countValues();
}

void PDefaultOutputController::relink() {
    PLUXChannel* channel = firstOutputChannel();
    for (int32 i = 0; i < values->countValues(); ++i) {
        UValue* value = values->getValueAt(i);
        // The type check guards the cast below; entries that are not proxies are left alone.
        if (!value || !value->isTypeOf("UValueProxy")) continue;
        const char8* name = values->getNameAt(i);
        // A name the new channel lacks gets a null target, but its proxy stays in the container
        // and can be linked again by a later relink.
        static_cast<UValueProxy*>(value)->setTarget(channel && name ? channel->getNamedValue(name) : nullptr);
    }
}

void PDefaultOutputController::notify(CmObject* sender, int32 message) {
    // The sender is compared by address with the present mixer; without a mixer nothing matches
    // and the message is dropped.
    if (!sender || sender != static_cast<CmObject*>(PLUXMixerDevice::instance())) return;
    if (message == kMixerReleased || message == kMixerClosed)
        stopWatching();
    else if (message == kOutputBusAdded || message == kDefaultOutputChanged)
        relink();
}
