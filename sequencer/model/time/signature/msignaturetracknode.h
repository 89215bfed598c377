// `MSignatureTrackNode`, the data node of the signature track: a list node of
// `MTimeSignatureEvent`s in ascending order of bar, and the published map that threads other
// than the main thread read.
//
// The map is an immutable record of every signature's bar, start position in ticks, numerator
// and denominator. The main thread builds it anew whenever a write accessor on the node closes
// (the node sees its root's writer lock given back or its changes handed on), when it changes
// roots, after its track restored or loaded it, when
// a signature is set directly, when a stored version is activated and when the node is copied;
// a record equal to the current one is not published again. Readers on any thread take it inside
// an `FReadSection` (freclaimer.h) without locking or allocating; the record it replaced is freed
// once no reader can still see it.
//
// Start positions: the first signature starts at tick 0, each further one at the previous start
// plus (its bar − the previous bar) × the previous bar length. Sums that would leave the int64
// range stay at its end.
#pragma once

#include "sequencer/base/threads/freclaimer.h"
#include "sequencer/model/edit/nodes/mlistnode.h"

#include <vector>

class MSignatureTrackNode : public MListNode {
public:
    CMOBJECT_CLASS(MSignatureTrackNode, MListNode)

    // One signature as the readers see it.
    struct Entry {
        int64 bar = 0;
        int64 start = 0;
        int16 numerator = 4;
        int16 denominator = 4;
        bool operator==(const Entry&) const = default;
    };
    struct Map {
        std::vector<Entry> entries;
    };

    explicit MSignatureTrackNode(const char16* name = nullptr);
    // The list node's copy (clones of the events), with a map of its own.
    MSignatureTrackNode(const MSignatureTrackNode& source);
    MSignatureTrackNode& operator=(const MSignatureTrackNode&) = delete;

    CmObject* clone() const override { return new MSignatureTrackNode(*this); }

    // After the writer lock of a write accessor (or of any writer) is given back, the map is
    // built anew.
    void lockRoot(int32 kind, bool acquire) override;
    // A write accessor whose node changed roots while it was open gives its lock straight back
    // to the old root and never reaches lockRoot: the map is built anew when the node changes
    // roots (for what was written before) and when the closing write hands its changes on (for
    // what was written after).
    void setRoot(MRoot* root) override;
    void notifyChangedLater(int32 message) override;
    bool activateVersion(int32 index) override;

    // The current map; call inside an `FReadSection` and use it only there. Never null.
    const Map* getMap() const { return map.get(); }
    // Builds the map from the events as they are and publishes it when it differs. Main thread.
    void publishMap();

    // Start of a signature at nextBar that follows one starting at start at bar with bars of
    // barLength ticks; the int64 range is kept, and a nextBar not after bar starts at start.
    static int64 nextStart(int64 start, int64 bar, int64 barLength, int64 nextBar);

private:
    FPublished<Map> map;
};
