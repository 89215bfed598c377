// List and array nodes read from outside: the binary form (`MListNode::load`, `MArrayNode::load`:
// the node part, an int32 count, then the events one by one) and the attribute form
// (`restoreAttributes` from an attribute tree in its binary form, the object list "Events"). The
// first input byte chooses: bit 0 the array node, bit 1 the attribute form. What was read is
// walked, sought, edited through a write accessor, cloned, written and read once more; every
// event must be held by the node that read it, and an array must chain its events in its order.
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/marraynode.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "tests/fuzz/archivedobjects.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/support/stackedtestevent.h"

namespace {

using fuzz::require;

void checkHeld(MDataNode& node) {
    MAccessor* reader = node.newAccessor(MAccessor::kRead);
    int32 walked = 0;
    reader->first();
    while (MEvent* event = reader->next()) {
        require(event->getParentNode() == &node);
        walked++;
    }
    require(walked == node.getEventCount());
    reader->release();
    if (node.isTypeOf("MArrayNode")) {
        const MEventArray& events = static_cast<MArrayNode&>(node).getEvents();
        const CmIDLink* link = events.getChain().getHead();
        for (int32 i = 0; i < events.count(); i++, link = link->getNext()) require(link == events.at(i));
        require(link == nullptr);
    }
}

void exercise(MDataNode& node) {
    checkHeld(node);
    MAccessor* writer = node.newAccessor(MAccessor::kWrite);
    const double times[] = {-1.0, 0.0, 0.5, 3.0, 1e9};
    for (double time : times) {
        writer->seek(time);
        writer->findNearest(time);
    }
    writer->insert(new StackedTestEvent(1.0));
    writer->first();
    if (MEvent* taken = writer->current(); taken && writer->remove(taken)) taken->release();
    writer->release();
    checkHeld(node);

    CmObject* copy = node.clone();
    checkHeld(static_cast<MDataNode&>(*copy));
    copy->release();
}

MDataNode* newNode(bool array) {
    return array ? static_cast<MDataNode*>(new MArrayNode) : new MListNode;
}

void readBinary(FMemoryStream& input, bool array) {
    MDataNode* node = newNode(array);
    fuzz::loadFrom(input, *node);
    exercise(*node);
    FMemoryStream saved;
    const bool written = fuzz::saveInto(saved, *node);
    node->release();
    if (written) {
        MDataNode* again = newNode(array);
        fuzz::loadFrom(saved, *again);
        checkHeld(*again);
        again->release();
    }
}

void readAttributes(FMemoryStream& input, bool array) {
    FAttributes* tree = fuzz::readAttributeTree(input);
    MDataNode* node = newNode(array);
    node->restoreAttributes(*tree);
    tree->release();
    exercise(*node);
    auto* stored = new FAttributes;
    node->storeAttributes(*stored);
    MDataNode* again = newNode(array);
    again->restoreAttributes(*stored);
    stored->release();
    node->release();
    checkHeld(*again);
    again->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t choice = data[0];
    FMemoryStream input;
    fuzz::fill(input, data + 1, size - 1);
    if (choice & 2)
        readAttributes(input, (choice & 1) != 0);
    else
        readBinary(input, (choice & 1) != 0);
    return 0;
}
