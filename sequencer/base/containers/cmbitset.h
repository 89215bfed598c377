// The registered, persistent form of a `BitSet`: every bit change notifies the dependents
// (message 1), and the bits travel in archives and attribute trees.
//
// Reference counted like every `CmObject`; used by one thread at a time (dependents hear
// changes on the thread that made them).
#pragma once

#include "sequencer/base/containers/bitset.h"
#include "sequencer/base/objects/fobject.h"

class FStreamer;

class CmBitSet : public CmObject, public BitSet {
public:
    CMOBJECT_CLASS(CmBitSet, CmObject)

    CmBitSet() = default;
    explicit CmBitSet(uint32 size) : BitSet(size) {}
    CmBitSet(const CmBitSet& other) : CmObject(), BitSet(other) {}

    void changed() override;
    CmObject* clone() const override;

    // The archive form, on the archive's streamer.
    bool load(CmArchive& archive) override;
    bool save(CmArchive& archive) override;
    // "Bitsize" and "Bits" (the words, each least significant byte first); nothing for size 0.
    // Restoring sizes the set no larger than the stored bits can fill.
    bool storeAttributes(FAttributes& attributes) override;
    bool restoreAttributes(FAttributes& attributes) override;

    // int32 size in the streamer's byte order, then the words as uint32 least significant
    // byte first. Both report whether every value travelled; a record that is cut short or
    // has a negative size reads as false, and a cut record leaves the set unchanged.
    bool writeBits(FStreamer& streamer) const;
    bool readBits(FStreamer& streamer);
};
