// `NodeUserEvent`, a test event that holds a content node the way a part does: one reference on
// the node and a place among the node's users, both given up when the node changes or the event
// goes. Times, stacking and the rest are the subclass's.
//
// `StillPart`, a part that shows a content node and stands still: it starts at 0, lasts 1, keeps
// neither a new start nor a new length, stacks by priority and makes no copies.
#pragma once

#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/nodes/mdatanode.h"

class NodeUserEvent : public MEvent {
public:
    FOBJECT_TYPE(NodeUserEvent, MEvent)

    ~NodeUserEvent() override { setDataNode(nullptr); }

    bool setDataNode(MDataNode* node) override {
        if (node) {
            node->addRef();
            node->addUser(this);
        }
        if (content) {
            content->removeUser(this);
            content->release();
        }
        content = node;
        return true;
    }
    MDataNode* getDataNode() const override { return content; }

private:
    MDataNode* content = nullptr;
};

class StillPart : public NodeUserEvent {
public:
    explicit StillPart(MDataNode* node) { setDataNode(node); }

    CmObject* clone() const override { return nullptr; }
    void setStart(double) override {}
    double getStart() const override { return 0.0; }
    void setLength(double) override {}
    double getLength() const override { return 1.0; }
    int32 getStackingKind() const override { return kStackByPriority; }
};
