/*
 * Test doubles that stand in for the engine's surroundings: a process unit that runs its operators
 * and counts what the engine asks of it, a thread that plays the audio driver, and a device side
 * that starts and stops that thread. Units keep their links in both directions, so adding,
 * removing and destroying one updates its neighbours too. Counters that the audio side changes are
 * atomic, so a test can read them while blocks run.
 */
#include "tests/audio/graph/testprocessunit.h"

#include "sequencer/audio/graph/operators/pluxoperator.h"
#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"

#include <algorithm>
#include <chrono>

std::vector<PluxProcessUnit*> TestUnitLog::units() const {
    std::vector<PluxProcessUnit*> result;
    for (int32 i = 0; i < size(); ++i) result.push_back(at(i));
    return result;
}

TestProcessUnit::TestProcessUnit(const String& name) : PluxProcessUnit(name) {}

// Takes this unit out of its neighbours' lists, which would otherwise keep pointers to a destroyed
// unit. Inputs of other classes have no such list and are passed over.
TestProcessUnit::~TestProcessUnit() {
    for (PluxProcessUnit* input : inputs)
        if (auto* unit = dynamic_cast<TestProcessUnit*>(input))
            unit->outputs.erase(std::remove(unit->outputs.begin(), unit->outputs.end(), this),
                                unit->outputs.end());
    for (TestProcessUnit* output : outputs)
        output->inputs.erase(std::remove(output->inputs.begin(), output->inputs.end(), this),
                             output->inputs.end());
}

// The order of adding is the order of connecting and processing. The caller keeps its own
// reference, which OperatorGraph::add releases afterwards.
void TestProcessUnit::addOperator(PluxOperator* op) {
    if (!op) return;
    addChild(op);
    operators.push_back(op);
}

void TestProcessUnit::addInputUnit(PluxProcessUnit* input) {
    // A second link to the same input is ignored, so each input is listed and counted once.
    if (!input || std::find(inputs.begin(), inputs.end(), input) != inputs.end()) return;
    inputs.push_back(input);
    if (auto* unit = dynamic_cast<TestProcessUnit*>(input)) unit->outputs.push_back(this);
}

void TestProcessUnit::removeInputUnit(PluxProcessUnit* input) {
    inputs.erase(std::remove(inputs.begin(), inputs.end(), input), inputs.end());
    if (auto* unit = dynamic_cast<TestProcessUnit*>(input))
        unit->outputs.erase(std::remove(unit->outputs.begin(), unit->outputs.end(), this),
                            unit->outputs.end());
}

PluxProcessUnit* TestProcessUnit::getInputUnit(int32 index) {
    return index >= 0 && index < countInputUnits() ? inputs[static_cast<size_t>(index)] : nullptr;
}

PluxProcessUnit* TestProcessUnit::getOutputUnit(int32 index) {
    return index >= 0 && index < countOutputUnits() ? outputs[static_cast<size_t>(index)] : nullptr;
}

bool TestProcessUnit::process() {
    // Counts refused calls as well: with 5 calls of which beginBlock refuses 2, calls is 5 and
    // processedBlocks is 3.
    calls.fetch_add(1, std::memory_order_acq_rel);
    if (!beginBlock()) return false;
    processedBlocks.fetch_add(1, std::memory_order_acq_rel);
    // Recorded before the operators run, so the log gives the order in which units began their
    // block.
    if (log) log->record(this);
    if (!times) {
        for (PluxOperator* op : operators) op->process();
        return true;
    }
    const auto start = std::chrono::steady_clock::now();
    for (PluxOperator* op : operators) op->process();
    // Covers the operators alone, without beginBlock and the log, and is filed under the
    // processing thread.
    times->add(getThreadIndex(),
               std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
                   .count());
    return true;
}

bool TestProcessUnit::connectOperators() {
    ++connectPasses;
    for (PluxOperator* op : operators) op->connectBuffers();
    return true;
}

void TestProcessUnit::startProcessing() {
    // Counts only calls that find the unit stopped, so the state is read before the base class may
    // change it.
    if (isStopped()) ++starts;
    PluxProcessUnit::startProcessing();
}

void TestProcessUnit::restartNotify() {
    restarts.fetch_add(1, std::memory_order_acq_rel);
    PluxProcessUnit::restartNotify();
}

void TestProcessUnit::stopNotify() {
    stops.fetch_add(1, std::memory_order_acq_rel);
    PluxProcessUnit::stopNotify();
}

FakeAudioThread::FakeAudioThread(IProcessCallback* callback, int32 blockSize, int32 periodMicroseconds)
    : callback(callback), blockSize(blockSize), period(periodMicroseconds) {}

FakeAudioThread::~FakeAudioThread() {
    // Destroying a std::thread that is still joinable would end the program.
    stop();
}

void FakeAudioThread::start() {
    // A second start while running does nothing; assigning to a joinable thread would end the
    // program.
    if (running.exchange(true)) return;
    thread = std::thread([this] { loop(); });
}

void FakeAudioThread::stop() {
    running.store(false, std::memory_order_release);
    // Waits for the current block and the sleep after it, so no callback runs once stop returns.
    // Must not be called from the callback, as the thread would join itself.
    if (thread.joinable()) thread.join();
}

void FakeAudioThread::loop() {
    while (running.load(std::memory_order_acquire)) {
        // While stalled the thread lives on, but delivers no blocks and its position stands still.
        if (!stalled.load(std::memory_order_acquire)) {
            inside.store(true, std::memory_order_release);
            callback->onAudioBlock(PluxProcessTimer::nowNanoseconds(), position);
            inside.store(false, std::memory_order_release);
            // Moves on by exactly one block, since PluxProcessTimer takes any other step as lost
            // sync.
            position += blockSize;
            blocks.fetch_add(1, std::memory_order_acq_rel);
        }
        std::this_thread::sleep_for(std::chrono::microseconds(period));
    }
}

bool FakeAudioThread::waitForBlocks(int64 n) {
    // Counts from now: with 12 blocks done and n = 3 it waits for 15. A stalled or stopped thread
    // makes it return false after 10 seconds.
    const int64 target = countBlocks() + n;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (countBlocks() < target) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

bool FakeDeviceSide::isDriverRunning() {
    // With a thread attached, its state decides and the plain flag is not consulted.
    return audioThread ? audioThread->isRunning() : running;
}

void FakeDeviceSide::stopDriver() {
    stopCalls.fetch_add(1, std::memory_order_acq_rel);
    if (audioThread) audioThread->stop();
    running = false;
}

void FakeDeviceSide::startDriver() {
    startCalls.fetch_add(1, std::memory_order_acq_rel);
    if (audioThread) audioThread->start();
    running = true;
}

ScopedEngineSides::ScopedEngineSides(IEngineDeviceSide* device, IEngineMixerSide* mixer) {
    setEngineDeviceSide(device);
    setEngineMixerSide(mixer);
}

ScopedEngineSides::~ScopedEngineSides() {
    // Clears both sides instead of restoring earlier ones, so an inner scope leaves none installed
    // for an outer one.
    setEngineDeviceSide(nullptr);
    setEngineMixerSide(nullptr);
}

// Takes the root through setup into the running state. A caller that still has units to add
// suspends it again, as OperatorGraph does.
void startTestEngine(PluxProcessRoot& root) {
    root.beginSetup();
    root.endSetup();
    root.applyPendingResumes();
    root.resume();
}
