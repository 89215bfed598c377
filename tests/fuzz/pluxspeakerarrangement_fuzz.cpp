// Speaker arrangements described by position, as older mixer data stores them
// (`PLUXSpeakerArrangement::load`: name, type, count, then per speaker two names and three
// floats), read in either byte order.
//
// Properties: whatever loads keeps at most 32 speakers, no more than whole records the input
// holds, with finite positions and every azimuth below 1000 within (-90, 270]; the reader never
// moves past the input. What loads is stored and read back equal; the mask, the channel order
// and the flat export work on any result, and the export leaves no byte of its record unset.
#include "sequencer/mixer/engine/routing/pluxspeakerarrangement.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cmath>
#include <cstring>

namespace {

// The smallest speaker record: two empty string records and three floats.
constexpr size_t kMinSpeakerRecord = 12;

void checkSpeakers(const PLUXSpeakerArrangement& arrangement, size_t size) {
    const int32 count = arrangement.getCount();
    if (count < 0 || count > PLUXSpeakerArrangement::kMaxSpeakers) fuzz::fail("a count outside 0..32");
    if (size_t(count) * kMinSpeakerRecord > size) fuzz::fail("more speakers than the input holds");
    for (int32 i = 0; i < count; ++i) {
        const PLUXSpeakerProperties* speaker = arrangement.getSpeaker(i);
        if (!speaker || speaker->getIndex() != i) fuzz::fail("a used speaker missing or misnumbered");
        const float azimuth = speaker->getAzimuth();
        if (!std::isfinite(azimuth) || !std::isfinite(speaker->getElevation()) ||
            !std::isfinite(speaker->getRadius()))
            fuzz::fail("a position that is no number");
        if (azimuth < 1000.0f && !(azimuth > -90.0f && azimuth <= 270.0f))
            fuzz::fail("an azimuth not normalised");
    }
    if (arrangement.getSpeaker(count) || arrangement.getSpeaker(-1))
        fuzz::fail("a speaker outside the count");
}

void use(const PLUXSpeakerArrangement& arrangement) {
    int32 order[PLUXSpeakerArrangement::kMaxSpeakers];
    const int32 mask = arrangement.getSpeakerMask(order);
    if (mask & ~0x7FF) fuzz::fail("a mask bit outside the speaker classes");
    for (int32 index : order)
        if (index < 0 || index >= PLUXSpeakerArrangement::kMaxSpeakers)
            fuzz::fail("an order entry out of range");

    static uint8 record[PLUXSpeakerArrangement::kFlatRecordSize];
    std::memset(record, 0xAA, sizeof record);
    if (!arrangement.exportFlat(record, int32(sizeof record)))
        fuzz::fail("the flat export refused a full record");
    const int32 used = PLUXSpeakerArrangement::kFlatHeaderSize +
                       arrangement.getCount() * PLUXSpeakerArrangement::kFlatSpeakerSize;
    for (int32 i = used; i < int32(sizeof record); ++i)
        if (record[i] != 0) fuzz::fail("the flat export left bytes past the speakers");
    for (int32 s = 0; s < arrangement.getCount(); ++s) {
        const uint8* at =
            record + PLUXSpeakerArrangement::kFlatHeaderSize + s * PLUXSpeakerArrangement::kFlatSpeakerSize;
        for (int32 b : {12, 13, 14, 15, 80, 81, 82, 83})
            if (at[b] != 0) fuzz::fail("the flat export left a gap unwritten");
        for (int32 b = 88; b < PLUXSpeakerArrangement::kFlatSpeakerSize; ++b)
            if (at[b] != 0) fuzz::fail("the flat export left the tail unwritten");
    }
}

void roundTrip(PLUXSpeakerArrangement& arrangement) {
    FMemoryStream copy;
    {
        CmBinaryArchive writer(&copy, true);
        if (!arrangement.save(writer)) fuzz::fail("a loaded arrangement did not save");
    }
    copy.rewind();
    auto* back = new PLUXSpeakerArrangement;
    {
        CmBinaryArchive reader(&copy, false);
        if (!back->load(reader)) fuzz::fail("a saved arrangement did not load");
    }
    if (!back->isEqual(&arrangement) || back->getType() != arrangement.getType())
        fuzz::fail("an arrangement read back differs");
    if (back->getSpeakerMask() != arrangement.getSpeakerMask())
        fuzz::fail("the mask changed on the way back");
    back->release();
}

} // namespace

// The first byte's bit 0 chooses the byte order.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t choice = data[0];
    ++data;
    --size;
    FMemoryStream input;
    input.setByteOrder((choice & 1) ? 1 : 0);
    fuzz::fill(input, data, size);
    auto* arrangement = new PLUXSpeakerArrangement;
    bool loaded = false;
    {
        CmBinaryArchive reader(&input, false);
        loaded = arrangement->load(reader);
    }
    const int64 stoppedAt = input.tell();
    if (stoppedAt < 0 || stoppedAt > static_cast<int64>(size)) fuzz::fail("the reader left the input");
    checkSpeakers(*arrangement, size);
    use(*arrangement);
    if (loaded) roundTrip(*arrangement);
    arrangement->release();
    return 0;
}
