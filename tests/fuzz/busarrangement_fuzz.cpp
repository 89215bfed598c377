// The stored bus record of instrument outputs read from outside (`PLUXChannel::readBusArrangement`:
// the bus name as a text value, the version, then a size block with a text, a flag and, when the
// flag is set, a binary bus record whose first arrangement is taken).
//
// Properties: the reader never moves past the input; a record that does not read leaves the
// arrangement as it was; one that reads ends within the input
// and gives an arrangement no larger than the input could describe.
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/win/edition/editionstore.h"
#include "tests/fuzz/fuzzsupport.h"

namespace {

// Each stored speaker takes at least its type word.
constexpr size_t kMinSpeakerBytes = 4;

struct Setup {
    Setup() { EditionStore::loadEditionTable(EditionStore::kProductTable, EditionStore::kProductTableCount); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    FMemoryStream input;
    fuzz::fill(input, data, size);
    const ASpeakerArrangement before = ASpeakerArrangement::ofChannels(1);
    ASpeakerArrangement arrangement = before;
    auto* channel = new PLUXChannel;
    bool read = false;
    {
        CmBinaryArchive reader(&input, false);
        read = channel->readBusArrangement(reader, arrangement);
    }
    const int64 stoppedAt = input.tell();
    if (stoppedAt < 0 || stoppedAt > static_cast<int64>(size)) fuzz::fail("the reader left the input");
    if (!read && arrangement != before) fuzz::fail("a record that did not read changed the arrangement");
    if (read && size_t(arrangement.getSpeakerCount()) * kMinSpeakerBytes > size)
        fuzz::fail("more speakers than the input holds");
    channel->release();
    return 0;
}
