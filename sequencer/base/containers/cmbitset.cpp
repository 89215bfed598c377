#include "sequencer/base/containers/cmbitset.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/foundation/streams/fstreamer.h"

#include <vector>

CMOBJECT_REGISTER(CmBitSet, CmObject, 0)

namespace {

// The words travel in byte order 0 whatever the stream's order, as stored files expect.
class WordOrder {
public:
    explicit WordOrder(FStreamer& streamer) : streamer(streamer), saved(streamer.getByteOrder()) {
        streamer.setByteOrder(0);
    }
    ~WordOrder() { streamer.setByteOrder(saved); }

private:
    FStreamer& streamer;
    int16 saved;
};

} // namespace

void CmBitSet::changed() {
    notifyChanged(1);
}

CmObject* CmBitSet::clone() const {
    return new CmBitSet(*this);
}

bool CmBitSet::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    const bool read = readBits(*stream);
    return archive.checkStream() == 0 && read;
}

bool CmBitSet::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    const bool written = writeBits(*stream);
    return archive.checkStream() == 0 && written;
}

bool CmBitSet::writeBits(FStreamer& streamer) const {
    if (!streamer.writeInt32(static_cast<int32>(getSize()))) return false;
    if (getSize() == 0) return true;
    WordOrder order(streamer);
    for (uint32 w = 0; w < getWordCount(); ++w)
        if (!streamer.writeUInt32(getWord(w))) return false;
    return true;
}

bool CmBitSet::readBits(FStreamer& streamer) {
    int32 stored = 0;
    if (!streamer.readInt32(stored)) return false;
    // A negative size keeps the current one; its words are still read.
    const uint32 bits = stored >= 0 ? static_cast<uint32>(stored) : getSize();
    const uint32 count = bits == 0 ? 0 : (bits - 1) / 32 + 1;
    // Words are gathered before the set is resized, so a forged size costs no more memory
    // than the stream really holds; an incomplete record leaves the set unchanged.
    std::vector<uint32> words;
    WordOrder order(streamer);
    for (uint32 w = 0; w < count; ++w) {
        uint32 word = 0;
        if (!streamer.readUInt32(word)) return false;
        words.push_back(word);
    }
    setSize(bits);
    for (uint32 w = 0; w < count; ++w) setWord(w, words[w]);
    return stored >= 0;
}

bool CmBitSet::storeAttributes(FAttributes& attributes) {
    if (getSize() == 0) return true;
    std::vector<uint8> bytes(size_t(getWordCount()) * 4);
    for (uint32 w = 0; w < getWordCount(); ++w) {
        uint32 word = getWord(w);
        for (uint32 b = 0; b < 4; ++b) bytes[size_t(w) * 4 + b] = uint8(word >> (8 * b));
    }
    attributes.setInt("Bitsize", getSize());
    attributes.setBinary("Bits", bytes.data(), uint32(bytes.size()), true);
    return true;
}

bool CmBitSet::restoreAttributes(FAttributes& attributes) {
    int64 stored = attributes.getIntValue("Bitsize");
    const auto* data = static_cast<const uint8*>(attributes.getBinaryData("Bits"));
    uint32 available = attributes.getBinarySize("Bits");
    if (!data) available = 0;
    // The size comes from outside: no larger than the stored words can fill, so a missing size or
    // missing words restore an empty set.
    uint64 limit = uint64(available / 4 + (available % 4 ? 1 : 0)) * 32;
    uint32 bits = stored <= 0 ? 0 : uint32(uint64(stored) < limit ? uint64(stored) : limit);
    setSize(bits);
    for (uint32 w = 0; w < getWordCount() && w * 4 < available; ++w) {
        uint32 word = 0;
        for (uint32 b = 0; b < 4 && w * 4 + b < available; ++b) word |= uint32(data[w * 4 + b]) << (8 * b);
        setWord(w, word);
    }
    return true;
}
