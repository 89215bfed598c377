// The direct-monitoring root, the manager's matrix and queues, and its timer passes.
#include "sequencer/audio/device/pluxdirectmonitoringroot.h"

#include "sequencer/audio/device/pluxdirectmonitoring.h"
#include "sequencer/audio/graph/disk/pluxoptrack.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/mixer/ports/pport.h"
#include "sequencer/mixer/ports/pportregistry.h"
#include "sequencer/mixer/ports/pportselectioninfo.h"
#include "sequencer/model/time/transport/tgtransport.h"

#include <algorithm>
#include <atomic>

// Gain changes for input/output pairs go straight to the matrix and the hardware while nothing
// direct is waiting and the manager is not suspended; otherwise they queue. A track's own
// monitoring switch queues twice, as a native update and as a marker among the gain changes, so
// that gains and switches take effect in the order they were requested. Each timer pass moves
// updates from the incoming to the scheduled queues, stamps them with a due time and applies those
// that are due. Two counters link the sides: executed switch-ons open the gains behind their
// marker, and passed switch-off markers let the native switch-offs go. The root shares one manager
// among its nodes and forwards set-up, reset and suspension to it.
CMOBJECT_REGISTER(PluxDirectMonitoringMatrix, CmObject, 0)
CMOBJECT_REGISTER(PluxDirectMonitoringUpdate, CmObject, 0)
CMOBJECT_REGISTER(PluxNativeMonitoringUpdate, CmObject, 0)
CMOBJECT_REGISTER(PluxDirectMonitoringManager, CmObject, 0)
CMOBJECT_REGISTER(PluxDirectMonitoringRoot, CmObject, 0)

namespace {

// One pointer for the whole process, shared by all managers. It is neither counted nor deleted
// here, so the installed object must outlive its use. The release store and acquire load make sure
// that a thread which sees the pointer also sees the object fully set up.
std::atomic<IDirectMonitoringHardware*> installedHardware{nullptr};

using Guard = std::lock_guard<std::recursive_mutex>;

// The cast is unchecked: it holds because only PluxDirectMonitoringUpdate objects are appended to
// the two direct queues.
PluxDirectMonitoringUpdate* directAt(const CmLink* link) {
    return static_cast<PluxDirectMonitoringUpdate*>(link->object);
}

// The newest gain change of the pair in the queue, or null.
PluxDirectMonitoringUpdate* newestFor(const CmLinkedList& queue, PPort* input, PPort* output) {
    PluxDirectMonitoringUpdate* found = nullptr;
    // The walk runs to the end instead of stopping at the first match, because later entries are
    // newer. With 0.5 and then 0.8 queued for the pair on either side of a marker, 0.8 is found.
    for (const CmLink* link = queue.getHead(); link; link = link->next) {
        PluxDirectMonitoringUpdate* update = directAt(link);
        if (update->kind == PluxDirectMonitoringUpdate::kGainChange && update->input == input &&
            update->output == output)
            found = update;
    }
    return found;
}

// The newest gain change of the pair queued after the queue's last switch marker, or null: a
// change behind a marker must wait for that marker's switch, so it never folds into one before.
PluxDirectMonitoringUpdate* newestSinceMarker(const CmLinkedList& queue, PPort* input, PPort* output) {
    PluxDirectMonitoringUpdate* found = nullptr;
    for (const CmLink* link = queue.getHead(); link; link = link->next) {
        PluxDirectMonitoringUpdate* update = directAt(link);
        // Either kind of marker discards the match so far. For gain 0.5, marker, the result is
        // null and the caller has to append; for gain 0.5, marker, gain 0.8 it is the 0.8 entry.
        if (update->kind != PluxDirectMonitoringUpdate::kGainChange)
            found = nullptr;
        else if (update->input == input && update->output == output)
            found = update;
    }
    return found;
}

} // namespace

//------------------------------------------------------------------------------------------------
// PluxDirectMonitoringMatrix

PluxDirectMonitoringMatrix::PluxDirectMonitoringMatrix(const std::vector<PPort*>& in,
                                                       const std::vector<PPort*>& out)
    : inputs(in), outputs(out), cells(in.size() * out.size(), 0.f) {
    // The matrix holds its own reference to each port, so the caller's may go afterwards. Null
    // entries are not allowed here; keepDirectMonitoringPorts has removed them before buildMatrix
    // gets this far.
    for (PPort* port : inputs) port->addRef();
    for (PPort* port : outputs) port->addRef();
}

PluxDirectMonitoringMatrix::~PluxDirectMonitoringMatrix() {
    for (PPort* port : inputs) port->release();
    for (PPort* port : outputs) port->release();
    for (Extra& extra : extras) {
        extra.input->release();
        extra.output->release();
    }
}

// Holds the gain of a pair that lies outside the grid of inputs and outputs. With make false a
// missing pair gives null, so a mere query leaves no entry behind; with make true it is added at
// gain 0 and both ports are referenced until the matrix goes.
float* PluxDirectMonitoringMatrix::extraCell(PPort* input, PPort* output, bool make) {
    if (!input || !output) return nullptr;
    for (Extra& extra : extras)
        if (extra.input == input && extra.output == output) return &extra.gain;
    if (!make) return nullptr;
    input->addRef();
    output->addRef();
    extras.push_back(Extra{input, output, 0.f});
    return &extras.back().gain;
}

float* PluxDirectMonitoringMatrix::cell(PPort* input, PPort* output) {
    const auto row = std::find(inputs.begin(), inputs.end(), input);
    const auto column = std::find(outputs.begin(), outputs.end(), output);
    if (row == inputs.end() || column == outputs.end()) return nullptr;
    // Cells are stored row by row, one row per input. With 2 inputs and 3 outputs, input 1 and
    // output 2 give 1 x 3 + 2 = 5, the last of the 6 cells.
    return &cells[static_cast<size_t>(row - inputs.begin()) * outputs.size() +
                  static_cast<size_t>(column - outputs.begin())];
}

// The grid comes first and the extras second, so a pair has its gain in one place only.
float* PluxDirectMonitoringMatrix::gainCell(PPort* input, PPort* output, bool make) {
    float* found = cell(input, output);
    return found ? found : extraCell(input, output, make);
}

//------------------------------------------------------------------------------------------------
// PluxNativeMonitoringUpdate

PluxNativeMonitoringUpdate::PluxNativeMonitoringUpdate(IPluxTrackTiming* track, bool state)
    : target(track), on(state) {
    if (target) target->addRef();
}

PluxNativeMonitoringUpdate::~PluxNativeMonitoringUpdate() {
    if (target) target->release();
}

//------------------------------------------------------------------------------------------------
// PluxDirectMonitoringManager

PluxDirectMonitoringManager::PluxDirectMonitoringManager() {
    // The queues own their updates: an append hands over the creator's reference, and removeFirst
    // gives it back to be released or appended elsewhere.
    for (CmLinkedList* queue : {&incomingDirect, &scheduledDirect, &incomingNative, &scheduledNative})
        queue->setOwnership(CmContainer::kOwning);
    if (TGTransport* transport = TGTransport::getTransport())
        timer = transport->addTimer(this, 0, kTimerPeriod, 1, true);
}

PluxDirectMonitoringManager::~PluxDirectMonitoringManager() {
    // The timer goes first, so that no pass is started on a manager whose queues and matrix are
    // being taken down. Switches still queued are dropped without being executed, unlike in reset.
    if (timer)
        if (TGTransport* transport = TGTransport::getTransport()) transport->removeTimer(timer);
    timer = nullptr;
    for (CmLinkedList* queue : {&incomingDirect, &scheduledDirect, &incomingNative, &scheduledNative})
        clearQueue(*queue);
    if (matrix) matrix->release();
}

void PluxDirectMonitoringManager::setHardware(IDirectMonitoringHardware* hardware) {
    installedHardware.store(hardware, std::memory_order_release);
}

IDirectMonitoringHardware* PluxDirectMonitoringManager::getHardware() {
    return installedHardware.load(std::memory_order_acquire);
}

void PluxDirectMonitoringManager::clearQueue(CmLinkedList& queue) {
    queue.removeAll();
}

double PluxDirectMonitoringManager::readSystemTime() {
    IDirectMonitoringHardware* hardware = getHardware();
    return hardware ? hardware->getSystemTime() : 0.0;
}

// Both callers hold the lock. The gain is stored even when no hardware is installed, and a pair
// outside the grid gets an extra cell, so getGain can report it later. Without a matrix only the
// hardware receives it.
void PluxDirectMonitoringManager::writeGain(PPort* input, PPort* output, float gain) {
    if (float* cell = matrix ? matrix->gainCell(input, output, true) : nullptr) *cell = gain;
    if (IDirectMonitoringHardware* hardware = getHardware())
        hardware->setDirectMonitorGain(input, output, gain);
}

float PluxDirectMonitoringManager::getGain(PPort* input, PPort* output) {
    if (!input || !output) return 0.f;
    Guard guard(lock);
    // The search goes from newest to oldest: incoming changes were queued after the scheduled
    // ones, and those are newer than what the matrix holds. The caller therefore reads the last
    // gain set, even while it has not reached the hardware.
    if (const PluxDirectMonitoringUpdate* waiting = newestFor(incomingDirect, input, output))
        return waiting->gain;
    if (const PluxDirectMonitoringUpdate* waiting = newestFor(scheduledDirect, input, output))
        return waiting->gain;
    // A pair never written reads 0 without an extra cell being made for it.
    const float* cell = matrix ? matrix->gainCell(input, output, false) : nullptr;
    return cell ? *cell : 0.f;
}

void PluxDirectMonitoringManager::setGain(PPort* input, PPort* output, float gain) {
    if (!input || !output) return;
    Guard guard(lock);
    // Writing directly is allowed only when both direct queues are empty. Otherwise this gain
    // would overtake an older one for the same pair, which a later pass would then write over it,
    // or it would slip past a waiting switch marker.
    if (suspendCount == 0 && incomingDirect.getFirst() == nullptr && scheduledDirect.getFirst() == nullptr) {
        writeGain(input, output, gain);
        readSystemTime();
        return;
    }
    // Only the incoming queue is searched for a change to fold into; scheduled changes already
    // have their due time and stay as they are. A fader move that sends many gains between two
    // passes thus leaves one entry per pair behind the last marker.
    if (PluxDirectMonitoringUpdate* waiting = newestSinceMarker(incomingDirect, input, output)) {
        waiting->gain = gain;
        return;
    }
    incomingDirect.append(
        new PluxDirectMonitoringUpdate(PluxDirectMonitoringUpdate::kGainChange, input, output, gain));
}

// Both entries are made under one lock, so the markers stand in the same order as the native
// updates. The passes match them by counting alone, which works only while neither is queued
// without the other.
void PluxDirectMonitoringManager::setNativeMonitoring(IPluxTrackTiming* target, bool on) {
    Guard guard(lock);
    incomingNative.append(new PluxNativeMonitoringUpdate(target, on));
    incomingDirect.append(new PluxDirectMonitoringUpdate(on ? PluxDirectMonitoringUpdate::kSwitchOn
                                                            : PluxDirectMonitoringUpdate::kSwitchOff));
}

void PluxDirectMonitoringManager::setSuspended(bool on) {
    Guard guard(lock);
    // Suspensions nest: two calls with true need two with false before passes run again. A surplus
    // false is ignored, so the count never falls below 0.
    if (on)
        ++suspendCount;
    else if (suspendCount > 0)
        --suspendCount;
}

int32 PluxDirectMonitoringManager::getSuspendCount() {
    Guard guard(lock);
    return suspendCount;
}

bool PluxDirectMonitoringManager::hasMatrix() {
    Guard guard(lock);
    return matrix != nullptr;
}

// Reads the grid alone: waiting changes are not considered, and a pair kept as an extra reads 0
// here although getGain returns its gain.
float PluxDirectMonitoringManager::getMatrixGain(PPort* input, PPort* output) {
    Guard guard(lock);
    float* cell = matrix ? matrix->cell(input, output) : nullptr;
    return cell ? *cell : 0.f;
}

bool PluxDirectMonitoringManager::isInMatrix(PPort* input, PPort* output) {
    Guard guard(lock);
    return matrix && matrix->cell(input, output);
}

int32 PluxDirectMonitoringManager::countQueued() {
    Guard guard(lock);
    return incomingDirect.count() + scheduledDirect.count() + incomingNative.count() +
           scheduledNative.count();
}

// ---- the timer pass ----

void PluxDirectMonitoringManager::onTimer(int32, double now) {
    Guard guard(lock);
    if (suspendCount > 0) return;
    // The direct side runs before the native side. A switch-off can therefore follow in the same
    // pass as the gains queued ahead of it, while a switch-on executed in this pass opens its
    // marker in the next one at the earliest.
    releaseDirectUpdates();
    applyDirectUpdates(now);
    releaseNativeUpdates();
    applyNativeUpdates(now);
}

void PluxDirectMonitoringManager::releaseDirectUpdates() {
    while (CmObject* head = incomingDirect.getFirst()) {
        auto* update = static_cast<PluxDirectMonitoringUpdate*>(head);
        if (update->kind == PluxDirectMonitoringUpdate::kSwitchOn) {
            // The gains behind a switch-on wait until the track's switch was executed.
            if (switchOnsDone == 0) return;
            // Each executed switch-on pays for one marker, so with two markers queued and one
            // switch done, the gains behind the second keep waiting.
            --switchOnsDone;
            incomingDirect.removeFirst()->release();
            continue;
        }
        // Switch-off markers are scheduled along with the gains and keep their place among them.
        // directDueTime only grows until reset, so due times in the scheduled queue never
        // decrease.
        update->dueTime = directDueTime;
        scheduledDirect.append(incomingDirect.removeFirst());
    }
}

void PluxDirectMonitoringManager::applyDirectUpdates(double now) {
    bool wrote = false;
    while (CmObject* head = scheduledDirect.getFirst()) {
        auto* update = static_cast<PluxDirectMonitoringUpdate*>(head);
        // Stopping at the first entry that is not yet due keeps the order; the entries behind it
        // are due no earlier.
        if (update->dueTime > now) break;
        if (update->kind == PluxDirectMonitoringUpdate::kSwitchOff) {
            ++switchOffsReleased;
        } else if (update->kind == PluxDirectMonitoringUpdate::kGainChange) {
            writeGain(update->input, update->output, update->gain);
            wrote = true;
        }
        scheduledDirect.removeFirst()->release();
    }
    if (!wrote) return;
    const double t = readSystemTime();
    // The base time moves only when this pass wrote gains and a switch-off marker has not yet been
    // claimed. It is the hardware's time, but at most kSwitchOffReach past now, so a clock running
    // far ahead cannot hold up the switch for long.
    if (switchOffsReleased > 0) switchOffBaseTime = std::min(now + kSwitchOffReach, t);
}

void PluxDirectMonitoringManager::releaseNativeUpdates() {
    while (CmObject* head = incomingNative.getFirst()) {
        auto* update = static_cast<PluxNativeMonitoringUpdate*>(head);
        // A switch-off at the head also holds back the switch-ons behind it, which keeps a track's
        // requests in order.
        if (!update->on) {
            // A switch-off waits until the gains queued before its marker were written.
            if (switchOffsReleased == 0) return;
            --switchOffsReleased;
        }
        const double latency = update->target ? update->target->getLatencySeconds() : 0.0;
        // The track is switched earlier by its own latency: base time 12.0 and latency 0.5 give
        // 11.5. A result already in the past is due in this same pass.
        update->dueTime = switchOffBaseTime - latency;
        scheduledNative.append(incomingNative.removeFirst());
    }
}

void PluxDirectMonitoringManager::applyNativeUpdates(double now) {
    while (CmObject* head = scheduledNative.getFirst()) {
        auto* update = static_cast<PluxNativeMonitoringUpdate*>(head);
        if (update->dueTime > now) break;
        if (update->on) {
            ++switchOnsDone;
            const double delay = update->target ? update->target->setMonitoring(true) : 0.0;
            // Gains behind the switch-on wait for the delay the track reports, capped at
            // kSwitchOnReach. At now 10.0 with a delay of 0.02 inside the cap, they are due at
            // 10.02; if an earlier switch already set 10.05, that later time stays.
            directDueTime = std::max(directDueTime, std::min(now + kSwitchOnReach, now + delay));
        } else if (update->target) {
            update->target->setMonitoring(false);
        }
        scheduledNative.removeFirst()->release();
    }
}

// ---- set-up ----

void PluxDirectMonitoringManager::keepDirectMonitoringPorts(std::vector<PPort*>& ports) {
    IDirectMonitoringHardware* hardware = getHardware();
    // Runs backwards so that an erase shifts only entries already checked. Without hardware the
    // list ends up empty, which leaves the matrix without a grid.
    for (size_t i = ports.size(); i-- > 0;)
        if (!ports[i] || !hardware || !hardware->offersDirectMonitoring(ports[i]))
            ports.erase(ports.begin() + static_cast<std::ptrdiff_t>(i));
}

void PluxDirectMonitoringManager::buildMatrix() {
    Guard guard(lock);
    // The sharing arrays hold the ports until the matrix has taken its own references.
    CmArray found[2];
    std::vector<PPort*> ports[2];
    if (PPortRegistry* registry = PPortRegistry::instance()) {
        // Hardware inputs feed the engine (sources); hardware outputs take its signal.
        const int16 directions[2] = {PPortSelectionInfo::kSources, PPortSelectionInfo::kInputs};
        for (int32 d = 0; d < 2; ++d) {
            found[d].setOwnership(CmContainer::kSharing);
            PPortSelectionInfo filter(directions[d], "audio");
            registry->collectPorts(filter, found[d]);
            for (int32 i = 0; i < found[d].count(); ++i)
                if (CmObject* object = found[d].at(i); object && object->isTypeOf("PPort"))
                    ports[d].push_back(static_cast<PPort*>(object));
            keepDirectMonitoringPorts(ports[d]);
        }
    }
    // Gains in the old matrix are not carried over; the new grid starts at 0.
    if (matrix) matrix->release();
    matrix = new PluxDirectMonitoringMatrix(ports[0], ports[1]);
    // Ends every suspension at once, however deeply nested, including the one reset leaves behind.
    suspendCount = 0;
}

void PluxDirectMonitoringManager::clearHardwareRoutes() {
    if (!matrix || matrix->getInputs().empty() || matrix->getOutputs().empty()) return;
    IDirectMonitoringHardware* hardware = getHardware();
    if (!hardware) return;
    for (PPort* input : matrix->getInputs())
        for (PPort* output : matrix->getOutputs()) hardware->setDirectMonitorGain(input, output, 0.f);
    hardware->getSystemTime();
}

void PluxDirectMonitoringManager::reset() {
    Guard guard(lock);
    clearQueue(incomingDirect);
    clearQueue(scheduledDirect);
    // Must come before the matrix is released, since its port lists name the routes to set to 0.
    // The queued gains are already gone by then and cannot reopen a route.
    clearHardwareRoutes();
    // Pending switches are executed now, regardless of due time, because dropping them would leave
    // tracks in the wrong state. Scheduled ones are older and go first, so the last request for a
    // track wins.
    for (CmLinkedList* queue : {&scheduledNative, &incomingNative})
        while (CmObject* object = queue->removeFirst()) {
            auto* update = static_cast<PluxNativeMonitoringUpdate*>(object);
            if (update->target) update->target->setMonitoring(update->on);
            update->release();
        }
    switchOnsDone = 0;
    switchOffsReleased = 0;
    directDueTime = 0.0;
    switchOffBaseTime = 0.0;
    if (matrix) matrix->release();
    matrix = nullptr;
    // Leaves the manager suspended, so gains set before the next buildMatrix are queued rather
    // than written.
    suspendCount = 1;
}

//------------------------------------------------------------------------------------------------
// PluxDirectMonitoringRoot

PluxDirectMonitoringRoot::PluxDirectMonitoringRoot() : manager(new PluxDirectMonitoringManager) {
    // The list shares its nodes: it holds a reference to each, and channels may keep theirs beyond
    // the root's life.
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
    // Adding a node twice has no effect, so a single removeNode is enough to take it out.
    if (!node || nodes.containsIdentical(node)) return;
    node->setOwner(manager);
    nodes.append(node);
}

void PluxDirectMonitoringRoot::removeNode(PluxDirectMonitoringNode* node) {
    if (!node || !nodes.containsIdentical(node)) return;
    // The owner is cleared before the removal, because the list may hold the last reference to the
    // node.
    node->setOwner(nullptr);
    nodes.removeObject(node);
}

bool PluxDirectMonitoringRoot::hasNode(PluxDirectMonitoringNode* node) const {
    return node && nodes.containsIdentical(node);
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
