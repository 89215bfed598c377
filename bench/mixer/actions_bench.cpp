// Speed of the undo history: 10^4 actions of one target each are performed through a
// `GActionProcessor` (execute, the merge test against the previous action, recording), then all
// undone, then all redone, with branching off and on. The targets only count their calls, so what
// is measured is the processor's and the actions' own work: reference counting, the state checks
// and roll-back bookkeeping, the history entries and the change messages (no dependents, no
// application, so nothing is delivered or posted).
//
// Beside each stands a plain undo stack doing the same on bare data: a std::vector of actions
// that each hold a std::vector of targets with virtual do, undo and redo, a current index, and
// the undone tail dropped when a new action is pushed. The table gives ns per action, ours over
// the plain stack, and the whole phase in ms.
#include "bench/audio/benchtable.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactionprocessor.h"
#include "sequencer/ui/commands/gactiontarget.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int32 kActions = 10000;
const char* const kPhases[] = {"perform", "undo", "redo"};

int64 calls = 0;

class CountingTarget : public GActionTarget {
public:
    bool doIt() override { return ++calls > 0; }
    bool undoIt() override { return ++calls > 0; }
    bool redoIt() override { return ++calls > 0; }
};

// The plain stack.
struct PlainTarget {
    virtual ~PlainTarget() = default;
    virtual bool doIt() { return ++calls > 0; }
    virtual bool undoIt() { return ++calls > 0; }
    virtual bool redoIt() { return ++calls > 0; }
};

struct PlainAction {
    std::vector<std::unique_ptr<PlainTarget>> targets;
    int32 state = 0;
};

struct PlainStack {
    std::vector<std::unique_ptr<PlainAction>> actions;
    size_t current = 0; // actions before it are done

    bool perform(std::unique_ptr<PlainAction> action) {
        for (auto& target : action->targets)
            if (!target->doIt()) return false;
        action->state = 1;
        actions.resize(current);
        actions.push_back(std::move(action));
        ++current;
        return true;
    }
    bool undo() {
        if (current == 0) return false;
        PlainAction& action = *actions[current - 1];
        for (size_t k = action.targets.size(); k-- > 0;)
            if (!action.targets[k]->undoIt()) return false;
        action.state = 2;
        --current;
        return true;
    }
    bool redo() {
        if (current == actions.size()) return false;
        PlainAction& action = *actions[current];
        for (auto& target : action.targets)
            if (!target->redoIt()) return false;
        action.state = 1;
        ++current;
        return true;
    }
};

std::string key(const char* phase, bool branching, const char* who) {
    return std::string(phase) + (branching ? "/branching" : "/linear") + "/" + who;
}

void performAll(GActionProcessor& processor) {
    for (int32 i = 0; i < kActions; ++i) {
        auto* action = new GAction("Edit", "Nudge");
        action->addTarget((new CountingTarget)->getInterface(), false);
        processor.perform(action, u"Nudge");
        action->release();
    }
}

void performAll(PlainStack& stack) {
    for (int32 i = 0; i < kActions; ++i) {
        auto action = std::make_unique<PlainAction>();
        action->targets.push_back(std::make_unique<PlainTarget>());
        stack.perform(std::move(action));
    }
}

// One iteration runs the phase over all actions; what comes before it and the teardown are not
// timed.
template <typename History, typename Phase>
void runPhase(benchmark::State& state, int32 phase, bool branching, Phase undoAll, Phase redoAll) {
    GActionProcessor::setBranchingEnabled(branching);
    for (auto _ : state) {
        state.PauseTiming();
        auto history = std::make_unique<History>();
        if (phase > 0) performAll(*history);
        if (phase > 1) undoAll(*history);
        state.ResumeTiming();
        if (phase == 0) performAll(*history);
        if (phase == 1) undoAll(*history);
        if (phase == 2) redoAll(*history);
        benchmark::ClobberMemory();
        state.PauseTiming();
        history.reset();
        state.ResumeTiming();
    }
    GActionProcessor::setBranchingEnabled(false);
}

void undoAllOurs(GActionProcessor& p) {
    while (p.undo()) {
    }
}
void redoAllOurs(GActionProcessor& p) {
    while (p.redo()) {
    }
}
void undoAllPlain(PlainStack& p) {
    while (p.undo()) {
    }
}
void redoAllPlain(PlainStack& p) {
    while (p.redo()) {
    }
}

void registerAll() {
    for (int32 phase = 0; phase < 3; ++phase)
        for (bool branching : {false, true}) {
            benchmark::RegisterBenchmark(key(kPhases[phase], branching, "ours").c_str(),
                                         [phase, branching](benchmark::State& state) {
                                             runPhase<GActionProcessor>(state, phase, branching, &undoAllOurs,
                                                                        &redoAllOurs);
                                         })
                ->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(key(kPhases[phase], branching, "plain").c_str(),
                                         [phase, branching](benchmark::State& state) {
                                             runPhase<PlainStack>(state, phase, branching, &undoAllPlain,
                                                                  &redoAllPlain);
                                         })
                ->Unit(benchmark::kMillisecond);
        }
}

} // namespace

int main(int argc, char** argv) {
    registerAll();
    TableReporter reporter;
    runForTable(reporter, &argc, argv);

    std::printf("%-8s %-10s %8s %12s %12s %8s %10s\n", "phase", "history", "actions", "ours ns", "plain ns",
                "x plain", "ours ms");
    for (int32 phase = 0; phase < 3; ++phase)
        for (bool branching : {false, true}) {
            // The reporter keeps the time of one iteration in the unit of the run (ms here).
            const double ours = reporter.figure(key(kPhases[phase], branching, "ours"));
            const double plain = reporter.figure(key(kPhases[phase], branching, "plain"));
            const double perAction = 1e6 / kActions;
            std::printf("%-8s %-10s %8d %12.1f %12.1f %8.2f %10.2f\n", kPhases[phase],
                        branching ? "branching" : "linear", kActions, ours * perAction, plain * perAction,
                        plain > 0 ? ours / plain : 0.0, ours);
        }
    return 0;
}
