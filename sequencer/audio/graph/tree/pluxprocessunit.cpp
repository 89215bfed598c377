#include "sequencer/audio/graph/tree/pluxprocessunit.h"

#include "sequencer/audio/graph/operators/pluxoperator.h"
#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/audio/graph/scheduling/pluxunitlist.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/base/objects/metaclass.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <thread>
#include <vector>

CMOBJECT_REGISTER(PluxProcessUnit, PluxProcessNode, 0)

namespace {

std::atomic<int32> haltTimeout{PluxProcessUnit::kHaltTimeout};

// Milliseconds between two looks while the outputs settle, and while only the current block
// has to pass.
constexpr int32 kHaltPoll = 50;
constexpr int32 kBlockPoll = 1;

// Marks a unit for the length of a walk.
class WalkGuard {
public:
    explicit WalkGuard(bool& flag) : flag(flag) { flag = true; }
    ~WalkGuard() { flag = false; }
    WalkGuard(const WalkGuard&) = delete;
    WalkGuard& operator=(const WalkGuard&) = delete;

private:
    bool& flag;
};

// Appends to readers the units, other than unit, of the operators that the output wires of the
// operators below node reach (at any depth; units below node are units of their own).
void addReadersBelow(PluxProcessNode* node, const PluxProcessUnit* unit, PluxUnitList& readers) {
    for (int32 i = 0; i < node->countChildren(); ++i) {
        PluxProcessNode* child = node->getChild(i);
        if (!child->isTypeOf("PluxOperator", true)) continue;
        auto* op = static_cast<PluxOperator*>(child);
        for (int32 b = 0; b < op->countOutputBusses(); ++b) {
            PluxConnectionArrangement* bus = op->getOutputBus(b);
            for (int32 k = 0; bus && k < bus->countConnections(); ++k) {
                const PluxSpeakerConnection* connection = bus->getConnectionAt(k);
                PluxOperator* peer = connection ? connection->getPeer() : nullptr;
                PluxProcessUnit* reader = peer ? peer->getProcessUnit() : nullptr;
                if (reader && reader != unit && !readers.contains(reader)) readers.append(reader);
            }
        }
        addReadersBelow(op, unit, readers);
    }
}

} // namespace

PluxProcessUnit::PluxProcessUnit(const String& name) : PluxProcessNode(name) {
    timingRecord.setLabel(name);
    PerformanceAnalyser::addRecord(&timingRecord);
}

PluxProcessUnit::PluxProcessUnit(const PluxProcessUnit& other)
    : PluxProcessNode(other), lastLatency(other.lastLatency) {
    timingRecord.setLabel(name);
    PerformanceAnalyser::addRecord(&timingRecord);
}

PluxProcessUnit::~PluxProcessUnit() {
    PerformanceAnalyser::removeRecord(&timingRecord);
}

void PluxProcessUnit::setName(const String& value) {
    PluxProcessNode::setName(value);
    timingRecord.setLabel(name);
}

void PluxProcessUnit::endSetup() {
    PluxProcessNode::endSetup();
    // The root replaced its shared buffers and may have a new block size: the tables must be
    // wired again before the next block.
    connectPending = true;
    const int32 latency = getLatency();
    if (latency != lastLatency) {
        lastLatency = latency;
        if (PluxProcessRoot* root = getProcessRoot()) root->requestRebuild();
    }
}

void PluxProcessUnit::startProcessing() {
    if (!stopped) return;
    if (connectPending) runConnectPassWithReaders();
    if (!isActive()) return;
    PluxProcessNode::startProcessing();
    stopped = false;
}

void PluxProcessUnit::stopProcessing() {
    if (stopped) return;
    if (isActive()) PluxProcessNode::stopProcessing();
    stopped = true;
}

void PluxProcessUnit::collect(PluxUnitList& list, PluxUnitList& earlyList) {
    if (collecting || list.contains(this)) return;
    WalkGuard guard(collecting);
    const int32 inputs = countInputUnits();
    for (int32 i = 0; i < inputs; ++i)
        if (PluxProcessUnit* input = getInputUnit(i)) input->collect(list, earlyList);
    if (!isActive() || list.contains(this)) return;
    if (PluxProcessRoot* root = getProcessRoot()) placeInProcessList(list, root);
}

void PluxProcessUnit::placeInProcessList(PluxUnitList& list, PluxProcessRoot* root) {
    root->placeInList(this, list);
}

bool PluxProcessUnit::isIdle() {
    return false;
}

int32 PluxProcessUnit::getLatency() {
    return 0;
}

int32 PluxProcessUnit::countInputUnits() {
    return 0;
}

PluxProcessUnit* PluxProcessUnit::getInputUnit(int32) {
    return nullptr;
}

int32 PluxProcessUnit::countOutputUnits() {
    return 0;
}

PluxProcessUnit* PluxProcessUnit::getOutputUnit(int32) {
    return nullptr;
}

bool PluxProcessUnit::usesExternalEffect() {
    return false;
}

bool PluxProcessUnit::connectOperators() {
    return true;
}

bool PluxProcessUnit::syncOutputs() {
    return true;
}

bool PluxProcessUnit::isSettled() {
    return true;
}

void PluxProcessUnit::restartNotify() {
    // Sequentially consistent with halt's store, as the block road's read in beginBlock.
    if (haltRequested.load()) return;
    PluxProcessNode::restartNotify();
}

void PluxProcessUnit::stopNotify() {
    if (haltRequested.load()) return;
    PluxProcessNode::stopNotify();
}

bool PluxProcessUnit::halt() {
    // Sequentially consistent with the block road's read in beginBlock and the root's
    // inProcess: once this store is seen as done and the root is outside a block, no later
    // block processes the unit.
    haltRequested.store(true);
    if (PluxProcessRoot* root = getProcessRoot()) {
        const auto start = std::chrono::steady_clock::now();
        const int32 limit = haltTimeout.load(std::memory_order_relaxed);
        for (;;) {
            const bool busy = root->isInsideProcess();
            const bool wasProcessed = processed.load();
            if (!busy && (!wasProcessed || isSettled())) break;
            const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            if (elapsed.count() >= limit) {
                haltRequested.store(false);
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(wasProcessed ? kHaltPoll : kBlockPoll));
        }
    }
    if (!stopped) stopProcessing();
    return true;
}

void PluxProcessUnit::unhalt() {
    PluxProcessRoot* root = getProcessRoot();
    if (stopped && root && !root->isSuspended()) startProcessing();
    haltRequested.store(false);
}

void PluxProcessUnit::reconnect() {
    connectPending = true;
    PluxProcessRoot* root = getProcessRoot();
    if (!root || root->isSuspended()) return;
    // A unit its owner halted is not processed: wire it at once and leave it halted.
    if (isHaltRequested() && stopped) {
        runConnectPassWithReaders();
        return;
    }
    // Halted around the pass: unhalt's start runs the pending pass before the unit processes.
    if (halt()) unhalt();
}

void PluxProcessUnit::runConnectPass() {
    const int32 slots = ringSize > 0 ? ringSize : 1;
    setRingSize(slots);
    for (int32 slot = 0; slot < slots; ++slot) {
        setRingPosition(slot);
        connectOperators();
    }
    setRingPosition(0);
    connectPending = false;
}

void PluxProcessUnit::collectReaderUnits(PluxUnitList& readers) {
    const int32 first = readers.count();
    addReadersBelow(this, this, readers);
    // Readers found on the way are walked in turn, each once: the list grows behind the index.
    for (int32 i = first; i < readers.count(); ++i) addReadersBelow(readers.at(i), this, readers);
}

bool PluxProcessUnit::runConnectPassWithReaders() {
    PluxUnitList found;
    collectReaderUnits(found);
    std::vector<PluxProcessUnit*> readers(found.data(), found.data() + found.count());
    PluxProcessRoot* root = getProcessRoot();
    if (root && readers.size() > 1) {
        // Process order: a reader wires after the readers it reads through. Units the lists
        // leave out come last, as found.
        const auto place = [root](const PluxProcessUnit* unit) {
            const int32 index = root->indexInProcessOrder(unit);
            return index < 0 ? std::numeric_limits<int32>::max() : index;
        };
        std::stable_sort(
            readers.begin(), readers.end(),
            [&place](const PluxProcessUnit* a, const PluxProcessUnit* b) { return place(a) < place(b); });
    }
    // While the root runs, a reader on its block road must not process during its pass (nor read
    // this unit's new buffers before it has them): halt the running ones around the passes. A
    // reader that is stopped is not processed; one below another parent is not on the block road.
    std::vector<PluxProcessUnit*> halted;
    if (root && !root->isSuspended()) {
        for (PluxProcessUnit* reader : readers) {
            if (reader->isStopped() || !reader->getProcessRoot()) continue;
            if (!reader->halt()) {
                for (PluxProcessUnit* unit : halted) unit->unhalt();
                return false;
            }
            halted.push_back(reader);
        }
    }
    runConnectPass();
    for (PluxProcessUnit* reader : readers) reader->runConnectPass();
    for (PluxProcessUnit* unit : halted) unit->unhalt();
    return true;
}

PluxProcessRoot* PluxProcessUnit::getProcessRoot() const {
    if (parent && parent->isTypeOf("PluxProcessRoot", true)) return static_cast<PluxProcessRoot*>(parent);
    return nullptr;
}

bool PluxProcessUnit::dependsOn(PluxProcessUnit* unit) {
    if (!unit) return false;
    if (unit == this) return true;
    if (walkingInputs) return false;
    WalkGuard guard(walkingInputs);
    const int32 inputs = countInputUnits();
    for (int32 i = 0; i < inputs; ++i) {
        PluxProcessUnit* input = getInputUnit(i);
        if (input && input->dependsOn(unit)) return true;
    }
    return false;
}

void PluxProcessUnit::visitInputs(PluxUnitVisitor& visitor) {
    visitor.visit(this);
    const int32 inputs = countInputUnits();
    for (int32 i = 0; i < inputs; ++i) {
        PluxProcessUnit* input = getInputUnit(i);
        if (input && !visitor.skip(input)) input->visitInputs(visitor);
    }
}

void PluxProcessUnit::visitOutputs(PluxUnitVisitor& visitor) {
    visitor.visit(this);
    const int32 outputs = countOutputUnits();
    for (int32 i = 0; i < outputs; ++i) {
        PluxProcessUnit* output = getOutputUnit(i);
        if (output && !visitor.skip(output)) output->visitOutputs(visitor);
    }
}

void PluxProcessUnit::setHaltTimeoutForTests(int32 milliseconds) {
    haltTimeout.store(milliseconds < 0 ? kHaltTimeout : milliseconds, std::memory_order_relaxed);
}

bool PluxProcessUnit::beginBlock() {
    if (haltRequested.load()) {
        if (processed.load(std::memory_order_relaxed) && syncOutputs())
            processed.store(false, std::memory_order_release);
        return false;
    }
    processed.store(true, std::memory_order_release);
    if (!syncOutputs() && ringSize > 1) {
        const int32 next = (ringPosition + 1) % ringSize;
        setRingPosition(next);
    }
    return true;
}
