// `PluxProcessSynth`: the process unit of an instrument plug-in. It holds the instrument's
// plug-in operator and, per output bus of the instrument, a "synth output source patcher" that
// takes the bus's channels from the instrument and a "synth output patcher" that carries them to
// the bus's target (normally the input of the instrument channel). A frozen output bus is fed by
// a freeze player in the output patcher instead of the instrument.
//
// Threads: construction, connections, freezing and the instrument's change messages on the main
// thread (halting the unit around changes); `process` on the unit's block thread.
#pragma once

#include "sequencer/audio/graph/tree/pluxprocessunit.h"

#include <vector>

class ASpeakerArrangement;
class PluxOpBus;
class PluxOperator;
class PluxOpFreezePlayer;
class PluxOpOutputPatcher;
class PluxOpPatcher;

class PluxProcessSynth : public PluxProcessUnit {
public:
    CMOBJECT_CLASS(PluxProcessSynth, PluxProcessUnit)

    // The instrument's change messages.
    enum Message : int32 {
        kHaltRequest = 1007,
        kStateChangeRequest = 1009,
        kChangeDone = 1010,
        kHaltRequestAgain = 1012,
        kChangeDoneAgain = 1013,
    };

    // The creator's form: no instrument, no patchers.
    PluxProcessSynth() = default;
    // The unit with the name; the operator becomes a child; two patchers per output bus of the
    // operator (the bus count taken once, here).
    PluxProcessSynth(const String& name, PluxOperator* instrument);
    PluxProcessSynth(const PluxProcessSynth&) = delete;
    PluxProcessSynth& operator=(const PluxProcessSynth&) = delete;
    // Removes the instrument operator from the children; releases the patchers.
    ~PluxProcessSynth() override;

    CmObject* clone() const override { return nullptr; }

    PluxOperator* getSynthOperator() const { return synthOperator; }
    int32 countOutputBusses() const { return static_cast<int32>(outputPatchers.size()); }
    PluxOpPatcher* getSourcePatcher(int32 bus) const;
    PluxOpOutputPatcher* getOutputPatcher(int32 bus) const;
    // The output patchers that have a target, in bus order.
    int32 countSynthOutputs() const { return static_cast<int32>(synthOutputs.size()); }
    bool isFrozen() const { return synthFrozen; }

    // The target of that bus's output patcher, or null.
    PluxOpBus* getOutputTarget(int32 bus) const;
    // The instrument's output arrangement of that bus, or null.
    const ASpeakerArrangement* getOutputArrangement(int32 bus) const;
    // With a target: source patcher linked to output patcher, taking the instrument's speakers of
    // that bus, the output patcher aimed at the target, both children. Without: both released
    // from the instrument and the children. Then the outputs rebuilt and new process lists asked.
    void connectOutput(int32 bus, PluxOpBus* target);
    // Re-aims the output patcher of the bus when it has a target already.
    void setOutputTarget(int32 bus, PluxOpBus* target);
    // With a player: frozen, the player's playback prepared. Without: not frozen, the playback of
    // the player the bus's output patcher holds stopped. A patcher with a target then takes the
    // player (or none) as its inner operator; new process lists are asked.
    void setFreezePlayer(int32 bus, PluxOpFreezePlayer* player);
    // The instrument's change messages (the wanted state goes with kStateChangeRequest).
    void handleInstrumentMessage(int32 message, bool wantedState);

    // --- unit overrides ---

    // Messages 1007, 1010, 1012, 1013 as handleInstrumentMessage; 1009 asks for the other state.
    void notify(CmObject* sender, int32 message) override;
    bool process() override;
    // The instrument's latency while it is active, else 0.
    int32 getLatency() override;
    // The units of the output patchers' targets.
    int32 countOutputUnits() override;
    PluxProcessUnit* getOutputUnit(int32 index) override;
    bool usesExternalEffect() override;
    bool connectOperators() override;

private:
    void rebuildOutputs();
    void requestRebuild();
    bool isInstrumentActive() const;

    PluxOperator* synthOperator = nullptr;
    std::vector<PluxOpPatcher*> sourcePatchers;
    std::vector<PluxOpOutputPatcher*> outputPatchers;
    std::vector<PluxOpOutputPatcher*> synthOutputs;
    bool synthFrozen = false;
};
