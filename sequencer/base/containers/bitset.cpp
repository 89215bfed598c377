/*
 * Keeps bits in an array of 32-bit words and builds an id allocator on it. The single-bit writers
 * go through holdIndex, which grows the set through setSize, and then call the changed hook. The
 * last word may hold bits past the size, so the searches and isEmpty mask each word with usedMask.
 * IDSet treats a set bit as an id in use, and takes the first clear bit for the next one.
 */
#include "sequencer/base/containers/bitset.h"

#include <bit>
#include <cstring>

namespace {

uint32 wordsFor(uint32 bits) {
    // Rounds up without adding to bits, which could wrap near 2^32: 32 bits give 1 word, 33 give
    // 2. Zero is tested apart because bits - 1 would wrap.
    return bits == 0 ? 0 : (bits - 1) / 32 + 1;
}

} // namespace

BitSet::BitSet() = default;

BitSet::BitSet(uint32 bits) {
    setSize(bits);
}

// The assignment frees and compares the members, so it depends on their defaults of null and 0.
BitSet::BitSet(const BitSet& other) {
    *this = other;
}

BitSet& BitSet::operator=(const BitSet& other) {
    if (this == &other) return *this;
    if (wordCount != other.wordCount) {
        delete[] words;
        words = other.wordCount ? new uint32[other.wordCount] : nullptr;
        wordCount = other.wordCount;
    }
    if (wordCount) memcpy(words, other.words, wordCount * sizeof(uint32));
    size = other.size;
    return *this;
}

BitSet::~BitSet() {
    delete[] words;
}

void BitSet::setSize(uint32 bits) {
    const uint32 newWords = wordsFor(bits);
    if (newWords == wordCount) {
        if (bits < size) {
            const uint32 oldSize = size;
            // The size drops before the loop, so a hook that asks for it already sees the new one.
            size = bits;
            // The dropped bits are cleared one at a time so the hook hears each.
            for (uint32 i = bits; i < oldSize; ++i) {
                words[i / 32] &= ~(1u << (i % 32));
                changed();
            }
        }
        size = bits;
        return;
    }
    // The parentheses zero the new words, so bits in added words start clear.
    uint32* grown = newWords ? new uint32[newWords]() : nullptr;
    const uint32 kept = newWords < wordCount ? newWords : wordCount;
    if (kept) memcpy(grown, words, kept * sizeof(uint32));
    delete[] words;
    words = grown;
    wordCount = newWords;
    size = bits;
}

bool BitSet::holdIndex(uint32 index) {
    // The last index would need 2^32 bits, more than the size can count.
    if (index == 0xFFFFFFFFu) return false;
    if (index >= size) setSize(index + 1);
    return true;
}

bool BitSet::getBit(uint32 index) const {
    // The size test comes first and keeps the word access in range; a bit beyond the size reads as
    // clear and does not grow the set.
    return index < size && (words[index / 32] >> (index % 32)) & 1;
}

void BitSet::setBit(uint32 index) {
    if (!holdIndex(index)) return;
    words[index / 32] |= 1u << (index % 32);
    changed();
}

void BitSet::clearBit(uint32 index) {
    if (!holdIndex(index)) return;
    words[index / 32] &= ~(1u << (index % 32));
    changed();
}

void BitSet::toggleBit(uint32 index) {
    if (!holdIndex(index)) return;
    words[index / 32] ^= 1u << (index % 32);
    changed();
}

void BitSet::setAll() {
    if (wordCount) memset(words, 0xFF, wordCount * sizeof(uint32));
    changed();
}

void BitSet::clearAll() {
    if (wordCount) memset(words, 0, wordCount * sizeof(uint32));
    changed();
}

uint32 BitSet::usedMask(uint32 word) const {
    // With size 40, word 0 is used whole and word 1 gives (1 << 8) - 1 = 0xFF. A size that is a
    // multiple of 32 needs the test, as the formula would give 0 for a full last word.
    if (word + 1 < wordCount || size % 32 == 0) return 0xFFFFFFFFu;
    return (1u << (size % 32)) - 1;
}

bool BitSet::isEmpty() const {
    for (uint32 w = 0; w < wordCount; ++w)
        if (words[w] & usedMask(w)) return false;
    return true;
}

uint32 BitSet::countSetBits(int32 count) const {
    // A negative count, or one above the size, means the whole set.
    const uint32 bits = count < 0 || uint32(count) > size ? size : uint32(count);
    uint32 total = 0;
    for (uint32 w = 0; w * 32 < bits; ++w) {
        uint32 word = words[w];
        const uint32 remaining = bits - w * 32;
        // A count of 40 takes word 0 whole and the low 8 bits of word 1. The test also avoids a
        // shift by 32, which is undefined.
        if (remaining < 32) word &= (1u << remaining) - 1;
        total += static_cast<uint32>(std::popcount(word));
    }
    return total;
}

int32 BitSet::findFirstSet() const {
    if (size == 0) return -2;
    for (uint32 w = 0; w < wordCount; ++w) {
        const uint32 word = words[w] & usedMask(w);
        if (word) return static_cast<int32>(w * 32 + std::countr_zero(word));
    }
    return -1;
}

int32 BitSet::findFirstClear() const {
    if (size == 0) return -2;
    for (uint32 w = 0; w < wordCount; ++w) {
        // Masked after the inversion, or the unused bits of the last word could pass for clear
        // ones.
        const uint32 clear = ~words[w] & usedMask(w);
        if (clear) return static_cast<int32>(w * 32 + std::countr_zero(clear));
    }
    return -1;
}

int32 BitSet::findLastSet() const {
    if (size == 0) return -2;
    for (uint32 w = wordCount; w-- > 0;) {
        const uint32 word = words[w] & usedMask(w);
        // If word 1 is 0b1000, it has 28 leading zeros: 32 + 31 - 28 = bit 35.
        if (word) return static_cast<int32>(w * 32 + 31 - std::countl_zero(word));
    }
    return -1;
}

uint32 BitSet::getWord(uint32 index) const {
    return index < wordCount ? words[index] : 0;
}

void BitSet::setWord(uint32 index, uint32 value) {
    if (index < wordCount) words[index] = value;
}

BitSet& BitSet::operator&=(const BitSet& other) {
    // Sets of different sizes leave this one unchanged and call no hook; equal sizes mean equal
    // word counts, so the loop stays inside both arrays.
    if (size != other.size) return *this;
    for (uint32 w = 0; w < wordCount; ++w) words[w] &= other.words[w];
    changed();
    return *this;
}

BitSet& BitSet::operator|=(const BitSet& other) {
    if (size != other.size) return *this;
    for (uint32 w = 0; w < wordCount; ++w) words[w] |= other.words[w];
    changed();
    return *this;
}

BitSet& BitSet::operator^=(const BitSet& other) {
    if (size != other.size) return *this;
    for (uint32 w = 0; w < wordCount; ++w) words[w] ^= other.words[w];
    changed();
    return *this;
}

bool BitSet::operator==(const BitSet& other) const {
    return size == other.size &&
           (wordCount == 0 || memcmp(words, other.words, wordCount * sizeof(uint32)) == 0);
}

IDSet::IDSet(int32 firstId, int32 growStep)
    : BitSet(growStep > 0 ? uint32(growStep) : 0), firstId(firstId), growStep(growStep > 0 ? growStep : 1) {}

int32 IDSet::allocateId() {
    int32 bit = findFirstClear();
    // Covers both -1 (full) and -2 (no bits). With firstId 100 and growStep 4, the fifth call
    // finds four bits taken, grows to 8 and returns 104.
    if (bit < 0) {
        bit = static_cast<int32>(getSize());
        setSize(getSize() + uint32(growStep));
    }
    setBit(uint32(bit)); // calls the hook
    return firstId + bit;
}

void IDSet::releaseId(int32 id) {
    // An id below the first one was never handed out: growing to it would take 4 GB of bits.
    if (id < firstId) return;
    // A cleared bit is free again, and the lowest free id is handed out first.
    clearBit(uint32(id - firstId));
}
