// `PluxProcessControlChannel`: the process channel of a monitoring channel. Its chain has no
// input filter, equaliser, compressor or listen taps; instead a "merger patcher" right behind
// the input splitter patcher holds the "listen/talkback merger", which adds whatever other
// channels route to its merger bus (the listen and talkback signals) to the channel's own
// input and mixes the metronome click into the monitoring output.
//
// The click switch and gains go to the merger, not to the device output bus; the meter tap stays
// where the chain was built (the output splitter). The channel's input enters at the merger
// patcher, or at an alternative entry operator while the entry mode is 1.
//
// Ownership: the merger patcher is a child of the channel like the other patchers and holds the
// merger; the alternative entry operator is not held (its owner clears it before it goes).
//
// Threads: as the process channel; the click fields are atomics of the merger.
#pragma once

#include "sequencer/audio/graph/channels/pluxprocesschannel.h"

class PluxOpChannelMerger;

class PluxProcessControlChannel : public PluxProcessChannel {
public:
    CMOBJECT_CLASS(PluxProcessControlChannel, PluxProcessChannel)

    // The entry mode that selects the alternative entry operator.
    static constexpr int32 kAlternativeEntryMode = 1;

    // An empty channel: no chain, no merger (the registered creator's).
    PluxProcessControlChannel();
    // Builds the chain from setup without input filter, equaliser, compressor and listen, then
    // links the merger patcher behind the input splitter patcher.
    explicit PluxProcessControlChannel(const PluxProcessChannelSetup& setup);
    ~PluxProcessControlChannel() override;

    // An empty control channel of the same name and entry mode: no chain, merger or entry
    // operator (they belong to one channel).
    CmObject* clone() const override;

    // The alternative entry operator when it is set and the entry mode is 1, else the merger
    // patcher.
    PluxOperator* getEntryPatcher() const override;
    void setAlternativeEntry(PluxOperator* entry) { alternativeEntry = entry; }
    PluxOperator* getAlternativeEntry() const { return alternativeEntry; }
    void setEntryMode(int32 mode) { entryMode = mode; }
    int32 getEntryMode() const { return entryMode; }

    // The merger's click switch and its click gains (a mono merger uses their mean).
    void setClickEnabled(bool on) override;
    void setClickGains(float left, float right) override;
    // Does nothing: a monitoring channel meters where its chain was built.
    void selectSplitterTap(int32 mode) override;

    PluxOpChannelMerger* getListenMerger() const { return listenMerger; }
    PluxOpPatcher* getMergerPatcher() const { return mergerPatcher; }

private:
    PluxOpChannelMerger* listenMerger = nullptr;
    PluxOpPatcher* mergerPatcher = nullptr;
    PluxOperator* alternativeEntry = nullptr;
    int32 entryMode = 0;
};
