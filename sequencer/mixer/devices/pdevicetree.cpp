/*
 * Wraps one reference-counted root node that holds the devices; a copied tree takes its own
 * reference on the same root, so a device added or removed through one tree shows in its copies.
 */
#include "sequencer/mixer/devices/pdevicetree.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/mixer/devices/pdevicenode.h"

CMOBJECT_REGISTER(PDeviceTree, FTree, 0)

PDeviceTree::PDeviceTree() : root(new PDeviceNode("Device Root", u"Device Root", nullptr)), name("Devices") {}

PDeviceTree::PDeviceTree(const PDeviceTree& other) : FTree(other), root(other.root), name(other.name) {
    root->addRef();
}

PDeviceTree::~PDeviceTree() {
    root->release();
}

FNode* PDeviceTree::getRoot() {
    return root;
}

bool PDeviceTree::addDevice(PDeviceNode* node) {
    return root->addChild(node);
}

bool PDeviceTree::removeDevice(PDeviceNode* node) {
    return root->removeChild(node);
}
