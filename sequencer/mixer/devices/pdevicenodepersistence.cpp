// Device-node persistence: attributes, archive form, presets and snapshots.
//
// Placeholder definitions that keep the node linkable until the persistence code replaces this
// file: every store and restore reports failure and changes nothing.
#include "sequencer/mixer/devices/pdevicenode.h"

bool PDeviceNode::load(CmArchive&) {
    return false;
}

bool PDeviceNode::save(CmArchive&) {
    return false;
}

bool PDeviceNode::storeAttributes(FAttributes&) {
    return false;
}

bool PDeviceNode::restoreAttributes(FAttributes&) {
    return false;
}

bool PDeviceNode::skip(CmArchive&) {
    return true;
}

bool PDeviceNode::storeSnapshot(FAttributes*, PDeviceSnapshotFilter*, int32) {
    return false;
}

bool PDeviceNode::applySnapshot(FAttributes*) {
    return false;
}

PPresetChoiceValue* PDeviceNode::getPresetChoiceValue() {
    return nullptr;
}

void PDeviceNode::applySelectedPreset() {}
