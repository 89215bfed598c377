// Part events: events on a track that show the events of a content node inside their own time
// span. Several parts may show one node (shared copies); the node knows them as its users.
// Audio parts, group events and the project root derive from `MPartEvent`; `MPartNode` is the
// list node they use as content.
#pragma once

#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/nodes/mlistnode.h"

class MContext;
class MEventFilter;

class MPartEvent : public MEvent {
public:
    FOBJECT_TYPE(MPartEvent, MEvent)
    const MetaClass* getMetaClass() const override;
    static MetaClass metaClass;

    // The binary form keeps the vertical position among the ID attributes under this key ("Vert").
    static constexpr int32 kVerticalKey = 'V' | ('e' << 8) | ('r' << 16) | ('t' << 24);

    MPartEvent() = default;
    // Shares the content node: the copy adds a reference and joins the node's users.
    MPartEvent(const MPartEvent& other);
    MPartEvent& operator=(const MPartEvent&) = delete;
    ~MPartEvent() override;

    void setStart(double value) override { start = value; }
    double getStart() const override { return start; }
    void setLength(double value) override { length = value; }
    double getLength() const override { return length; }
    void setVertical(int32 value) override { vertical = value; }
    int32 getVertical() const override { return vertical; }
    bool isPart() const override { return true; }
    bool hasEditableContent() const override { return true; }

    // Leaves and releases the old node, keeps the new one with a reference and joins its users.
    virtual bool setContentNode(MDataNode* node);
    MDataNode* getContentNode() const { return contentNode; }
    bool setDataNode(MDataNode* node) override { return setContentNode(node); }
    MDataNode* getDataNode() const override { return contentNode; }

    // Splits the part at `seconds` (in the context) into two new parts with nodes of their own;
    // the events are distributed between them, events across the position are split. A filter
    // that rejects an event keeps it whole in the left part. False, with null pieces, when the
    // position is not inside the part, when a contained event cannot be split or when the part
    // class gives no copy without content (`duplicate(1)`). The part itself is left unchanged.
    virtual bool split(MContext* context, double seconds, MEvent** left, MEvent** right,
                       MEventFilter* filter);
    bool split(MContext* context, double seconds, MEvent** left, MEvent** right) override {
        return split(context, seconds, left, right, nullptr);
    }
    // A copy of the earlier part reaching to the later end, holding the events of both; null for
    // parts of different classes or without content, and when an event of either part cannot be
    // copied into it (the joined part would lose it). Not inserted anywhere.
    MEvent* glue(MContext* context, MEvent* other) override;
    // Called by glue for each event copied from this (the later) part into the joined part.
    virtual void eventMovedByGlue(MEvent* copy, MPartEvent* result);

    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;
    bool save(CmArchive& archive) override;
    bool load(CmArchive& archive) override;

    // The plain event split (no content): two copies meeting at `seconds`. False, with the
    // pieces untouched, when the position is not inside the event.
    static bool splitEvent(MEvent* event, MContext* context, double seconds, MEvent** left, MEvent** right);

protected:
    // Puts the events of the content node, measured in `sourceContext` (the context of this part
    // inside `outer`), into the nodes of the two pieces at their absolute starts.
    bool distributeForSplit(MContext* outer, MContext* sourceContext, double seconds, MPartEvent* left,
                            MPartEvent* right, MEventFilter* filter);

private:
    double start = 0.0;
    double length = 0.0;
    MDataNode* contentNode = nullptr;
    int32 vertical = 0;
};

class MPartNode : public MListNode {
public:
    CMOBJECT_CLASS(MPartNode, MListNode)

    explicit MPartNode(const char16* name = nullptr) : MListNode(name) {}
    MPartNode(const MPartNode& other) : MListNode(other) {}
    ~MPartNode() override;

    CmObject* clone() const override { return new MPartNode(*this); }
    MAccessor* newAccessor(int32 mode) override;
};
