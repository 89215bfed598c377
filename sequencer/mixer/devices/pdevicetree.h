// `PDeviceTree`, the studio's tree of devices: a root node "Device Root" under which the devices
// hang. Copies share the root. Main thread only, as the nodes.
#pragma once

#include "sequencer/foundation/containers/fnode.h"

class PDeviceNode;

class PDeviceTree : public FTree {
public:
    CMOBJECT_CLASS(PDeviceTree, FTree)

    PDeviceTree();
    // Shares the root.
    PDeviceTree(const PDeviceTree& other);
    PDeviceTree& operator=(const PDeviceTree&) = delete;
    ~PDeviceTree() override;

    CmObject* clone() const override { return new PDeviceTree(*this); }
    FNode* getRoot() override;
    PDeviceNode* getRootNode() const { return root; }
    const String& getName() const { return name; }

    bool addDevice(PDeviceNode* node);
    bool removeDevice(PDeviceNode* node);

private:
    PDeviceNode* root;
    String name;
};
