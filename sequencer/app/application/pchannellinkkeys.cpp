/*
 * Filters the key strokes of the whole window system down to Shift and Alt and forwards those to
 * the mixer's value synchroniser with a corrected modifier state. The start-up and shut-down
 * procedures add and remove the one static handler; every other event is ignored and left to the
 * windows.
 */
#include "sequencer/app/application/pchannellinkkeys.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/mixer/slots/pmixervaluesynchronizer.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/window/controller/ueventhandlerregistry.h"

namespace {

PChannelLinkKeys linkKeys;
// Keeps install() and uninstall() repeatable: the handler is added once and removed only if it was
// added.
bool linkKeysInstalled = false;

const OneTimeProcedure linkKeysStartUp(true, &PChannelLinkKeys::install, "PChannelLinkKeys", 100);
const OneTimeProcedure linkKeysShutDown(false, &PChannelLinkKeys::uninstall, "PChannelLinkKeys", 50);

// The modifier bit of a Shift or Alt key, 0 for any other key.
uint8 ownBit(const UKeyCode& key) {
    // The result serves twice: non-zero selects the keys to forward, and its value is the bit to
    // set or clear.
    if (key.virtualKey == PMixerValueSynchronizer::kShiftKeyCode) return UKeyCode::kShift;
    if (key.virtualKey == PMixerValueSynchronizer::kAltKeyCode) return UKeyCode::kAlternate;
    return 0;
}

} // namespace

bool PChannelLinkKeys::install() {
    if (!linkKeysInstalled) UEventHandlerRegistry::addHandler(&linkKeys);
    linkKeysInstalled = true;
    return true;
}

bool PChannelLinkKeys::uninstall() {
    if (linkKeysInstalled) UEventHandlerRegistry::removeHandler(&linkKeys);
    linkKeysInstalled = false;
    return true;
}

PChannelLinkKeys* PChannelLinkKeys::instance() {
    return &linkKeys;
}

bool PChannelLinkKeys::onKeyDown(const UKeyCode& key) {
    const uint8 bit = ownBit(key);
    // For any other key the synchroniser is not even looked up, and the null pointer ends the
    // matter.
    PMixerValueSynchronizer* synchronizer = bit ? PMixerValueSynchronizer::instance(false) : nullptr;
    // Never consumed: the windows see the key as well.
    if (synchronizer) synchronizer->onKeyDown(key.character, key.virtualKey, key.modifiers | bit);
    return false;
}

bool PChannelLinkKeys::onKeyUp(const UKeyCode& key) {
    const uint8 bit = ownBit(key);
    PMixerValueSynchronizer* synchronizer = bit ? PMixerValueSynchronizer::instance(false) : nullptr;
    // Releasing Alt while Shift stays down arrives with both bits and goes on with Shift alone.
    // The cast is needed because ~ widens the bit to int.
    if (synchronizer) synchronizer->onKeyUp(key.character, key.virtualKey, key.modifiers & uint8(~bit));
    return false;
}

// The mouse and window handlers have nothing to do here; false leaves the mouse events unconsumed.
bool PChannelLinkKeys::onMouseDown(UWindow*, uint16) {
    return false;
}
bool PChannelLinkKeys::onMouseUp(UWindow*, uint16) {
    return false;
}
bool PChannelLinkKeys::onMouseMove(UWindow*) {
    return false;
}
void PChannelLinkKeys::onMouseLeave(UWindow*) {}
bool PChannelLinkKeys::onMouseWheel(UWindow*, int32, int32, int32, int32) {
    return false;
}
void PChannelLinkKeys::onWindowMoved(UWindow*) {}
void PChannelLinkKeys::onWindowResized(UWindow*) {}
void PChannelLinkKeys::onWindowOpened(UWindow*, bool) {}
void PChannelLinkKeys::onApplicationActivated(bool) {}
