// Process busses: the units that schedule a bus operator of their own.
#include "sequencer/audio/graph/channels/pluxprocessbus.h"

#include "sequencer/audio/graph/busses/pluxhalyxbuspin.h"
#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/graph/scheduling/pluxunitlist.h"
#include "sequencer/audio/graph/tree/ienginesides.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(PluxProcessBus, PluxProcessUnit, 0)
CMOBJECT_REGISTER(PluxProcessHalyxOutputs, PluxProcessBus, 0)
CMOBJECT_REGISTER(PluxProcessRecorder, PluxProcessBus, 0)
CMOBJECT_REGISTER(PluxProcessBusRecorder, PluxProcessRecorder, 0)

// --- PluxProcessBus ---

PluxProcessBus::PluxProcessBus() : PluxProcessUnit(String()) {}

// The caller's reference is dropped only after addChild. A new operator starts with one reference,
// and releasing it first would destroy it before the child list could hold it.
PluxProcessBus::PluxProcessBus(const String& name, PluxOpBus* op) : PluxProcessUnit(name), busOperator(op) {
    if (!op) return;
    addChild(op);
    // The child list holds the operator from here on.
    op->release();
}

// busOperator keeps its null default. The copy constructors of the derived units come through here
// too, so their copies also take the branches for a missing operator.
PluxProcessBus::PluxProcessBus(const PluxProcessBus& other) : PluxProcessUnit(other) {}

PluxProcessBus::~PluxProcessBus() {
    PluxOpBus* op = busOperator;
    // Cleared before the removal, so that the member never points at an operator the child list
    // has already let go.
    busOperator = nullptr;
    if (op) removeChild(op);
}

bool PluxProcessBus::process() {
    // When beginBlock refuses, the bus does not run in this call. The caller gets the same false
    // as from a bus that had no signal.
    if (!beginBlock()) return false;
    return busOperator ? busOperator->process() : false;
}

int32 PluxProcessBus::getLatency() {
    return busOperator ? busOperator->getLatencySamples() : 0;
}

int32 PluxProcessBus::countInputUnits() {
    return busOperator ? busOperator->countSources() : 0;
}

// A source without a process unit still counts in countInputUnits but gives null here, so a caller
// that walks the indexes has to check each result.
PluxProcessUnit* PluxProcessBus::getInputUnit(int32 index) {
    PluxOperator* source = busOperator ? busOperator->getSourceAt(index) : nullptr;
    return source ? source->getProcessUnit() : nullptr;
}

bool PluxProcessBus::connectOperators() {
    return busOperator ? busOperator->connectBuffers() : true;
}

// --- PluxProcessHalyxOutputs ---

PluxProcessHalyxOutputs::PluxProcessHalyxOutputs() : PluxProcessHalyxOutputs(String(), true) {}

PluxProcessHalyxOutputs::PluxProcessHalyxOutputs(const String& name, bool delegateChildBusses)
    : PluxProcessBus(name, new PluxOpHalyxOutputBus(name, delegateChildBusses)) {}

bool PluxProcessHalyxOutputs::hasSharedPin() const {
    // The type check guards the cast below, and it also answers false for a copy, which has no
    // operator.
    if (!busOperator || !busOperator->isTypeOf("PluxOpHalyxOutputBus", true)) return false;
    const auto* bus = static_cast<const PluxOpHalyxOutputBus*>(busOperator);
    for (int32 i = 0; i < bus->countPins(); ++i) {
        PluxHalyxBusPin* pin = bus->getPin(i);
        if (pin && pin->countConnections() > 1) return true;
    }
    return false;
}

void PluxProcessHalyxOutputs::placeInProcessList(PluxUnitList& list, PluxProcessRoot* root) {
    // The pins are searched only when multiprocessing is on. If no barrier comes back, the unit is
    // placed in the ordinary way.
    PluxProcessUnit* barrier = root->isMultiprocessing() && hasSharedPin()
                                   ? root->createBarrier(String(kSharedPinBarrierName))
                                   : nullptr;
    if (!barrier) {
        PluxProcessBus::placeInProcessList(list, root);
        return;
    }
    // With 4 threads the list gains five entries: the same barrier four times, then this unit. The
    // unit has to come last, or its bus could write the device buffers before the threads have
    // met.
    for (int32 t = 0; t < root->countThreads(); ++t) list.append(barrier);
    list.append(this);
}

// --- PluxProcessRecorder ---

PluxProcessRecorder::PluxProcessRecorder() : PluxProcessRecorder(String(), PluxOpBus::kChannelRecorderBus) {}

PluxProcessRecorder::PluxProcessRecorder(const String& name, int32 busType)
    : PluxProcessBus(name, new PluxOpRecorder(String(kRecorderBusName), busType, false)) {}

PluxOpRecorder* PluxProcessRecorder::getRecorder() const {
    if (!busOperator || !busOperator->isTypeOf("PluxOpRecorder", true)) return nullptr;
    return static_cast<PluxOpRecorder*>(busOperator);
}

// Uses the same filter as getOutputUnit, so the indexes 0 to count - 1 match the channels found
// there. Both ask the mixer afresh on each call, so a changed record bus can shift the indexes
// between calls.
int32 PluxProcessRecorder::countOutputUnits() {
    if (!busOperator) return 0;
    IEngineMixerSide* mixer = engineMixerSide();
    int32 count = 0;
    for (int32 i = 0; i < mixer->countAudioChannels(); ++i) {
        const PluxOpBus* bus = mixer->getAudioChannelRecordBus(i);
        if (bus && busOperator->includesBus(bus)) ++count;
    }
    return count;
}

PluxProcessUnit* PluxProcessRecorder::getOutputUnit(int32 index) {
    if (!busOperator || index < 0) return nullptr;
    IEngineMixerSide* mixer = engineMixerSide();
    for (int32 i = 0, found = 0; i < mixer->countAudioChannels(); ++i) {
        const PluxOpBus* bus = mixer->getAudioChannelRecordBus(i);
        if (!bus || !busOperator->includesBus(bus)) continue;
        // If channels 0, 2 and 5 record from this bus, index 1 passes channel 0, which raises
        // found to 1, and returns the unit of channel 2.
        if (found++ == index) return mixer->getAudioChannelProcessUnit(i);
    }
    return nullptr;
}

// --- PluxProcessBusRecorder ---

PluxProcessBusRecorder::PluxProcessBusRecorder() : PluxProcessBusRecorder(String()) {}

PluxProcessBusRecorder::PluxProcessBusRecorder(const String& name)
    : PluxProcessRecorder(name, PluxOpBus::kProcessBusRecorderBus) {
    // Unused, it costs nothing: the recorder allocates its ring only while active.
    PluxProcessRecorder::setActive(false);
    // Unit and recorder both start switched off, in step with a user count of 0, so that the first
    // addUser makes a real change.
    if (busOperator) busOperator->setActive(false);
}

PluxProcessBusRecorder::PluxProcessBusRecorder(const PluxProcessBusRecorder& other)
    : PluxProcessRecorder(other), users(other.countUsers()) {}

int32 PluxProcessBusRecorder::addUser() {
    // fetch_add returns the count before the addition, so of several callers arriving together
    // just one sees 0 and switches the recorder on.
    const int32 before = users.fetch_add(1, std::memory_order_acq_rel);
    if (before == 0) switchActivity(true);
    return before + 1;
}

int32 PluxProcessBusRecorder::removeUser() {
    int32 before = users.load(std::memory_order_acquire);
    // A plain subtraction could take the count below 0. A failed exchange reloads before, so the
    // test runs again: with one user and two callers, one moves 1 to 0 and switches off, and the
    // other then finds 0 and changes nothing.
    do {
        if (before <= 0) return 0;
    } while (!users.compare_exchange_weak(before, before - 1, std::memory_order_acq_rel));
    if (before == 1) switchActivity(false);
    return before - 1;
}

void PluxProcessBusRecorder::switchActivity(bool on) {
    PluxProcessRoot* root = getProcessRoot();
    // The resume is scheduled however the switch ends.
    struct ResumeLater {
        PluxProcessRoot* root;
        ~ResumeLater() {
            if (root) root->scheduleResume();
        }
    };
    if (root) root->suspend();
    // Built after the suspend, so that its destructor schedules the resume only once everything
    // below has been switched. A unit outside a root has nothing to suspend and switches directly.
    ResumeLater resume{root};
    setActive(on);
    if (busOperator) busOperator->setActive(on);
    // The channel that feeds the bus runs the output that feeds it only while it is used.
    PluxProcessUnit* input = getInputUnit(0);
    if (input && input->isTypeOf("PluxProcessChannel", true))
        static_cast<PluxProcessChannel*>(input)->setRecorderOutputEnabled(on);
}
