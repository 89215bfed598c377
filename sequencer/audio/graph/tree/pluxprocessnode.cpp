/*
 * Keeps the process tree together and carries configuration and notifications down it. Inserting a
 * child takes a reference, detaches it from its old parent and gives it the root, block sizes and
 * sample rate before it enters the list; removing undoes this and drops the reference. Most other
 * calls store their value in the node first and then repeat themselves on each child, so one call
 * at the top reaches the whole subtree. Starting, stopping and their notifications end at an
 * inactive node, while set-up, ring position and reset pass through it.
 */
#include "sequencer/audio/graph/tree/pluxprocessnode.h"

#include "sequencer/base/objects/metaclass.h"

#include <algorithm>

CMOBJECT_REGISTER(PluxProcessNode, CmObject, 0)

namespace {

double reciprocal(double value) {
    return value > 0.0 ? 1.0 / value : 0.0;
}

} // namespace

PluxProcessNode::PluxProcessNode(const String& name) : name(name) {}

// The parent and child list are left at their defaults, since the copy holds no reference on the
// children. An atomic cannot be copied, so the flag's value is loaded instead.
PluxProcessNode::PluxProcessNode(const PluxProcessNode& other)
    : CmObject(other), sampleRate(other.sampleRate), samplePeriod(other.samplePeriod),
      subBlockPeriod(other.subBlockPeriod), blockSize(other.blockSize), subBlockSize(other.subBlockSize),
      ringSize(other.ringSize), ringPosition(other.ringPosition), name(other.name),
      active(other.active.load(std::memory_order_relaxed)) {}

PluxProcessNode::~PluxProcessNode() {
    // Only a parent that does not hold a reference can still know the node here; it must not
    // keep a dangling entry.
    if (parent) {
        auto& siblings = parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        parent = nullptr;
    }
    std::vector<PluxProcessNode*> released;
    // The list is emptied before anything is released, so a release that leads back to this node
    // finds no children.
    released.swap(children);
    for (PluxProcessNode* child : released) {
        // Cleared before the release: a child destroyed by it would otherwise look itself up in
        // the list of a parent that is going away.
        child->parent = nullptr;
        child->release();
    }
}

void PluxProcessNode::setName(const String& value) {
    name = value;
}

void PluxProcessNode::addChild(PluxProcessNode* child) {
    insertChild(child, countChildren());
}

void PluxProcessNode::insertChild(PluxProcessNode* child, int32 index) {
    if (!child || child == this || containsChild(child)) return;
    // A node has one parent: one that moves leaves its old parent first.
    child->addRef();
    // The old parent drops its reference here; the one taken just before keeps the child alive
    // through the move.
    if (child->parent) child->parent->removeChild(child);
    child->parent = this;
    // The back pointer must be set by now. The child joins the list last, so walks over this
    // node's children do not meet it half configured.
    child->setRoot(getTopmost());
    child->setBlockSize(blockSize, subBlockSize);
    child->setSampleRate(sampleRate);
    // The reference taken above is the parent's.
    const int32 at = std::clamp(index, 0, countChildren());
    // The place is clamped after the virtual calls above, against the list as it is now: with
    // three children, index 9 inserts at 3 and -1 at 0.
    children.insert(children.begin() + at, child);
}

bool PluxProcessNode::removeChild(PluxProcessNode* child) {
    const int32 index = indexOfChild(child);
    if (index < 0) return false;
    // Cleared before the release below, so the child's destructor does not search this list again.
    child->parent = nullptr;
    child->setRoot(child);
    // setRoot may have changed the list; remove by identity.
    auto found = std::find(children.begin(), children.end(), child);
    if (found != children.end()) children.erase(found);
    // May destroy the child, so this is its last use; a caller that wants to keep it needs its own
    // reference.
    child->release();
    return true;
}

PluxProcessNode* PluxProcessNode::getChild(int32 index) const {
    return index >= 0 && index < countChildren() ? children[static_cast<size_t>(index)] : nullptr;
}

int32 PluxProcessNode::indexOfChild(const PluxProcessNode* child) const {
    auto found = std::find(children.begin(), children.end(), child);
    return found == children.end() ? -1 : static_cast<int32>(found - children.begin());
}

PluxProcessNode* PluxProcessNode::getTopmost() const {
    const PluxProcessNode* node = this;
    while (node->parent) node = node->parent;
    return const_cast<PluxProcessNode*>(node);
}

// Stores nothing here, only passes the root on; getTopmost works from the parent links alone.
void PluxProcessNode::setRoot(PluxProcessNode* root) {
    forEachChild([root](PluxProcessNode* child) { child->setRoot(root); });
}

void PluxProcessNode::setBlockSize(int32 size, int32 subSize) {
    blockSize = size;
    subBlockSize = subSize;
    // The inverse of a sample count, not a time: 240 samples give 1/240.
    subBlockPeriod = subSize > 0 ? 1.0 / subSize : 0.0;
    forEachChild([size, subSize](PluxProcessNode* child) { child->setBlockSize(size, subSize); });
}

void PluxProcessNode::setSampleRate(double rate) {
    sampleRate = rate;
    samplePeriod = reciprocal(rate);
    forEachChild([rate](PluxProcessNode* child) { child->setSampleRate(rate); });
}

void PluxProcessNode::beginSetup() {
    forEachChild([](PluxProcessNode* child) { child->beginSetup(); });
}

void PluxProcessNode::endSetup() {
    forEachChild([](PluxProcessNode* child) { child->endSetup(); });
}

// The release store pairs with the acquire load in isActive.
void PluxProcessNode::setActive(bool on) {
    active.store(on, std::memory_order_release);
}

bool PluxProcessNode::isActive() const {
    return active.load(std::memory_order_acquire);
}

void PluxProcessNode::setProcessMode(int32 mode) {
    forEachChild([mode](PluxProcessNode* child) { child->setProcessMode(mode); });
}

void PluxProcessNode::refresh() {
    forEachChild([](PluxProcessNode* child) { child->refresh(); });
}

void PluxProcessNode::setRingSize(int32 n) {
    ringSize = n;
    // Back to zero because the old index may lie outside the new ring: position 6 of 8 does not
    // exist in a ring of 4.
    ringPosition = 0;
    forEachChild([n](PluxProcessNode* child) { child->setRingSize(n); });
}

void PluxProcessNode::startProcessing() {
    // An inactive node cuts the walk off, so even its active children hear nothing.
    if (!isActive()) return;
    forEachChild([](PluxProcessNode* child) { child->startProcessing(); });
}

void PluxProcessNode::stopProcessing() {
    if (!isActive()) return;
    forEachChild([](PluxProcessNode* child) { child->stopProcessing(); });
}

// Ignores the active flag, so a node switched on later already stands at the common ring position.
void PluxProcessNode::setRingPosition(int32 index) {
    ringPosition = index;
    forEachChild([index](PluxProcessNode* child) { child->setRingPosition(index); });
}

// Unlike the other calls, this one is not passed to the children; a derived node has to run what
// lies below it.
bool PluxProcessNode::process() {
    return false;
}

void PluxProcessNode::restartNotify() {
    if (!isActive()) return;
    forEachChild([](PluxProcessNode* child) { child->restartNotify(); });
}

void PluxProcessNode::stopNotify() {
    if (!isActive()) return;
    forEachChild([](PluxProcessNode* child) { child->stopNotify(); });
}

void PluxProcessNode::reset() {
    forEachChild([](PluxProcessNode* child) { child->reset(); });
}
