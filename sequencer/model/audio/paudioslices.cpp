/*
 * Stores and restores a clip's slice list in two forms, a compact binary record and an attribute
 * set with one child per slice. The binary side checks the slice count against the stream before
 * it reserves memory, and replaces the list. The attribute side has no count to check and adds to
 * what is already there.
 */
#include "sequencer/model/audio/paudioslices.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"

namespace {

// Bytes of one stored slice.
constexpr int64 kSliceBytes = 16;

} // namespace

FUnknown* PAudioSlices::newInstance() {
    return static_cast<FObject*>(new PAudioSlices(0));
}

MetaClass PAudioSlices::metaClass("AiffRexData", &PAudioSlices::newInstance, nullptr, &CmObject::metaClass,
                                  0);

const MetaClass* PAudioSlices::getMetaClass() const {
    return &PAudioSlices::metaClass;
}

PAudioSlices::PAudioSlices(int32 capacity) {
    // Only reserves room; the list stays empty. The test also keeps a negative capacity from
    // turning into a huge size_t.
    if (capacity > 0) slices.reserve(size_t(capacity));
}

bool PAudioSlices::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    bool done =
        stream->writeDouble(tempo) && stream->writeInt32(ppqBase) && stream->writeInt32(int32(slices.size()));
    for (const Slice& slice : slices) {
        // After a failed write nothing more is written, and the failure reaches the return value.
        if (!done) break;
        done = stream->writeInt32(slice.position) && stream->writeInt32(slice.second) &&
               stream->writeDouble(slice.ppq);
    }
    return done && archive.checkStream() == 0;
}

bool PAudioSlices::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    int32 count = 0;
    if (!stream->readDouble(tempo) || !stream->readInt32(ppqBase) || !stream->readInt32(count)) {
        archive.setError(CmArchive::kStreamError, "PAudioSlices");
        return false;
    }
    if (count < 0) {
        archive.setError(CmArchive::kNegativeLength, "PAudioSlices");
        return false;
    }
    const int64 remaining = stream->remainingBytes();
    // Rejects a count the stream cannot hold before reserve acts on it. With 800 bytes left, at
    // most 800 / 16 = 50 slices fit, so a count of 51 fails.
    if (remaining >= 0 && int64(count) > remaining / kSliceBytes) {
        archive.setError(CmArchive::kStreamError, "PAudioSlices");
        return false;
    }
    // The old slices survive a rejected count, but tempo and PPQ base have been overwritten by
    // then.
    slices.clear();
    slices.reserve(size_t(count));
    for (int32 i = 0; i < count; i++) {
        Slice slice;
        if (!stream->readInt32(slice.position) || !stream->readInt32(slice.second) ||
            !stream->readDouble(slice.ppq)) {
            // The slices read before the short read stay in the list, so a false result does not
            // mean an empty list.
            archive.setError(CmArchive::kStreamError, "PAudioSlices");
            return false;
        }
        slices.push_back(slice);
    }
    return archive.checkStream() == 0;
}

bool PAudioSlices::storeAttributes(FAttributes& attributes) {
    attributes.setFloat("Tempo", tempo);
    attributes.setInt("PPQBase", ppqBase);
    for (const Slice& slice : slices) {
        auto* child = new FAttributes;
        child->setInt("Position", slice.position);
        child->setInt("Length", slice.second);
        child->setFloat("PPQ", slice.ppq);
        attributes.addToSubList("AIFREXSlice", child);
    }
    return true;
}

bool PAudioSlices::restoreAttributes(FAttributes& attributes) {
    attributes.getFloat("Tempo", tempo);
    attributes.getInt("PPQBase", ppqBase);
    // Starts the list at its first child, wherever an earlier reading stopped.
    attributes.rewindList("AIFREXSlice");
    while (FAttributes* child = attributes.getNextFromSubList("AIFREXSlice")) {
        Slice slice;
        if (!child->getInt("Position", slice.position)) slice.position = 0;
        if (!child->getInt("Length", slice.second)) slice.second = 0;
        if (!child->getFloat("PPQ", slice.ppq)) slice.ppq = 0.0;
        slices.push_back(slice);
        // The values are already copied into the slice, so the child's reference can go.
        child->release();
    }
    return true;
}
