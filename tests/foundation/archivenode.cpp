/*
 * Saves and restores small object graphs in two ways. Nodes put a value, a child count and then
 * one archive record per child straight into the stream, and load reads them back in that order.
 * Notes fill an attribute tree first and let the tree write itself, so their save and load go
 * through storeAttributes and restoreAttributes. Both classes hold a reference on what they point
 * to and drop it in the destructor.
 */
#include "archivenode.h"

#include "sequencer/base/metaclass.h"
#include "sequencer/foundation/cmarchive.h"
#include "sequencer/foundation/fattributes.h"
#include "sequencer/foundation/fstream.h"

CMOBJECT_REGISTER(ArchiveNode, CmObject, 1)
CMOBJECT_REGISTER(ArchiveBranch, ArchiveNode, 3)
CMOBJECT_REGISTER(ArchiveNote, CmObject, 0)

ArchiveNode::~ArchiveNode() {
    for (ArchiveNode* child : children) child->release();
}

void ArchiveNode::add(ArchiveNode* child) {
    child->addRef();
    children.push_back(child);
}

bool ArchiveNode::save(CmArchive& archive) {
    if (failSave) return false;
    FStream* stream = archive.getStream();
    stream->writeInt32(value);
    stream->writeInt32(int32(children.size()));
    for (ArchiveNode* child : children)
        if (!archive.writeObject(child, true)) return false;
    return archive.checkStream() == 0;
}

bool ArchiveNode::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    int32 count = 0;
    if (!stream->readInt32(value) || !stream->readInt32(count) || count < 0) return false;
    int64 remaining = stream->remainingBytes();
    // Each child takes at least a 4-byte marker, so a count of 1 << 30 with nothing left is
    // refused before the loop starts. A negative remaining skips this check.
    if (remaining >= 0 && count > remaining / 4) return false;
    for (int32 i = 0; i < count; i++) {
        CmObject* child = archive.readObject("ArchiveNode", true);
        // Children read so far stay in the list, and the destructor releases them when the failed
        // node goes.
        if (!child) return false;
        children.push_back(static_cast<ArchiveNode*>(child));
    }
    return archive.checkStream() == 0;
}

bool ArchiveNode::storeAttributes(FAttributes& attributes) {
    attributes.setInt("value", value);
    for (ArchiveNode* child : children) attributes.addToObjectList("children", child, false);
    return true;
}

bool ArchiveNode::restoreAttributes(FAttributes& attributes) {
    int64 stored = 0;
    attributes.getInt("value", stored);
    value = int32(stored);
    while (CmObject* child = attributes.getNextFromObjectList("children", "ArchiveNode"))
        children.push_back(static_cast<ArchiveNode*>(child));
    return true;
}

ArchiveNote::~ArchiveNote() {
    if (peer) peer->release();
}

void ArchiveNote::setPeer(ArchiveNote* note) {
    // The new peer is retained before the old one is released, so setting the same note again
    // cannot drop its last reference in between.
    if (note) note->addRef();
    if (peer) peer->release();
    peer = note;
}

bool ArchiveNote::storeAttributes(FAttributes& attributes) {
    attributes.setInt("value", value);
    if (peer) attributes.setObject("peer", peer, false);
    return true;
}

bool ArchiveNote::restoreAttributes(FAttributes& attributes) {
    attributes.getInt("value", value);
    CmObject* other = attributes.getObject("peer", "ArchiveNote");
    if (other) {
        if (peer) peer->release();
        // A note whose peer is itself would hold a reference on itself: kept as a plain pointer.
        if (other == this) {
            other->release();
            peer = nullptr;
        } else {
            peer = static_cast<ArchiveNote*>(other);
        }
    }
    return true;
}

bool ArchiveNote::save(CmArchive& archive) {
    FAttributes tree;
    return storeAttributes(tree) && tree.save(archive);
}

bool ArchiveNote::load(CmArchive& archive) {
    FAttributes tree;
    return tree.load(archive) && restoreAttributes(tree);
}
