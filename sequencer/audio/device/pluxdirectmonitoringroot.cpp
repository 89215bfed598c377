// The direct-monitoring root and the manager that keeps every pair's monitor gain.
#include "sequencer/audio/device/pluxdirectmonitoringroot.h"

#include "sequencer/audio/device/pluxdirectmonitoring.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/mixer/ports/pport.h"

CMOBJECT_REGISTER(PluxDirectMonitoringManager, CmObject, 0)
CMOBJECT_REGISTER(PluxDirectMonitoringRoot, CmObject, 0)

//------------------------------------------------------------------------------------------------
// PluxDirectMonitoringManager

PluxDirectMonitoringManager::~PluxDirectMonitoringManager() {
    releasePairs();
}

PluxDirectMonitoringManager::Pair* PluxDirectMonitoringManager::findPair(PPort* input, PPort* output) {
    for (Pair& pair : pairs)
        if (pair.input == input && pair.output == output) return &pair;
    return nullptr;
}

void PluxDirectMonitoringManager::releasePairs() {
    for (Pair& pair : pairs) {
        pair.input->release();
        pair.output->release();
    }
    pairs.clear();
}

float PluxDirectMonitoringManager::getGain(PPort* input, PPort* output) {
    if (!input || !output) return 0.f;
    std::lock_guard<std::mutex> guard(lock);
    const Pair* pair = findPair(input, output);
    return pair ? pair->gain : 0.f;
}

void PluxDirectMonitoringManager::setGain(PPort* input, PPort* output, float gain) {
    if (!input || !output) return;
    std::lock_guard<std::mutex> guard(lock);
    if (Pair* pair = findPair(input, output)) {
        pair->gain = gain;
        return;
    }
    pairs.push_back(Pair{input, output, gain});
    input->addRef();
    output->addRef();
}

void PluxDirectMonitoringManager::setSuspended(bool on) {
    std::lock_guard<std::mutex> guard(lock);
    if (on)
        ++suspendCount;
    else if (suspendCount > 0)
        --suspendCount;
}

int32 PluxDirectMonitoringManager::getSuspendCount() {
    std::lock_guard<std::mutex> guard(lock);
    return suspendCount;
}

void PluxDirectMonitoringManager::buildMatrix() {
    std::lock_guard<std::mutex> guard(lock);
    suspendCount = 0;
}

void PluxDirectMonitoringManager::reset() {
    std::lock_guard<std::mutex> guard(lock);
    releasePairs();
    suspendCount = 1;
}

//------------------------------------------------------------------------------------------------
// PluxDirectMonitoringRoot

PluxDirectMonitoringRoot::PluxDirectMonitoringRoot() : manager(new PluxDirectMonitoringManager) {
    nodes.setOwnership(CmContainer::kSharing);
}

PluxDirectMonitoringRoot::~PluxDirectMonitoringRoot() {
    // Nodes the channels still hold must not reach a manager that is gone.
    for (const CmLink* link = nodes.getHead(); link; link = link->next)
        static_cast<PluxDirectMonitoringNode*>(link->object)->setOwner(nullptr);
    nodes.removeAll();
    manager->release();
}

void PluxDirectMonitoringRoot::addNode(PluxDirectMonitoringNode* node) {
    if (!node || nodes.containsIdentical(node)) return;
    node->setOwner(manager);
    nodes.append(node);
}

void PluxDirectMonitoringRoot::removeNode(PluxDirectMonitoringNode* node) {
    if (!node || !nodes.containsIdentical(node)) return;
    node->setOwner(nullptr);
    nodes.removeObject(node);
}

bool PluxDirectMonitoringRoot::hasNode(PluxDirectMonitoringNode* node) const {
    return node && nodes.containsIdentical(node);
}

void PluxDirectMonitoringRoot::setTapActive(PluxOpTrack* tap, bool on) {
    (void)tap;
    (void)on;
}

void PluxDirectMonitoringRoot::beginUpdate() {
    if (updateDepth++ == 0) manager->setSuspended(true);
}

void PluxDirectMonitoringRoot::endUpdate() {
    if (updateDepth == 0) return;
    if (--updateDepth == 0) manager->setSuspended(false);
}

void PluxDirectMonitoringRoot::buildMatrix() {
    manager->buildMatrix();
}

void PluxDirectMonitoringRoot::reset() {
    manager->reset();
}

void PluxDirectMonitoringRoot::setSuspended(bool on) {
    manager->setSuspended(on);
}
