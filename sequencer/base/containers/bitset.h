// Growable sets of bits in 32-bit words, and small integer ids handed out on top of them.
//
// Bit i lives in word i / 32 at position i mod 32. Every modification calls the `changed`
// hook, which a subclass may use to tell others (`CmBitSet` notifies its dependents). Plain
// values owned by whoever holds them; no lock: one thread at a time.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class BitSet {
public:
    BitSet();
    explicit BitSet(uint32 size);
    BitSet(const BitSet& other);
    BitSet& operator=(const BitSet& other);
    virtual ~BitSet();

    // Called after each modification.
    virtual void changed() {}

    uint32 getSize() const { return size; }
    uint32 getWordCount() const { return wordCount; }
    void setSize(uint32 bits);

    bool getBit(uint32 index) const;
    // These grow the set to index + 1 bits when index is beyond it. The index 0xFFFFFFFF would
    // need more bits than the size can count: those calls change nothing.
    void setBit(uint32 index);
    void clearBit(uint32 index);
    void toggleBit(uint32 index);
    // Every bit of every word, including those past the size in the last word.
    void setAll();
    void clearAll();

    bool isEmpty() const;
    // Set bits among the first count bits (all when -1).
    uint32 countSetBits(int32 count = -1) const;
    // -1 when no bit qualifies, -2 when the set has no bits at all.
    int32 findFirstSet() const;
    int32 findFirstClear() const;
    int32 findLastSet() const;

    // Raw word access; out of range reads 0 and writes nothing. `setWord` calls no hook.
    uint32 getWord(uint32 index) const;
    void setWord(uint32 index, uint32 value);

    // Word by word, only between sets of the same size.
    BitSet& operator&=(const BitSet& other);
    BitSet& operator|=(const BitSet& other);
    BitSet& operator^=(const BitSet& other);
    bool operator==(const BitSet& other) const;
    bool operator!=(const BitSet& other) const { return !(*this == other); }

private:
    // The word's bits that lie below the size.
    uint32 usedMask(uint32 word) const;
    // Grows the set so that index is inside; false for an index no size can hold.
    bool holdIndex(uint32 index);

    uint32 size = 0;
    uint32 wordCount = 0;
    uint32* words = nullptr;
};

// Hands out ids firstId, firstId + 1, ... and takes them back; grows by growStep when full.
class IDSet : public BitSet {
public:
    IDSet(int32 firstId, int32 growStep);

    int32 allocateId();
    void releaseId(int32 id);

private:
    int32 firstId;
    int32 growStep;
};
