// The audio cluster as projects store it: its binary form read as an object from an archive
// (with the archive's byte order), and its attribute form inside an attribute tree read from its
// binary form. Whatever a restore accepts must play nothing but its own substreams, with usable
// segment values; the cluster is then read through a handle around every segment boundary,
// edited, copied, and stored and read back in both forms.
#include "sequencer/audio/streams/aclustersegment.h"
#include "sequencer/audio/streams/audiocluster.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstdlib>
#include <limits>
#include <vector>

namespace {

// Segments checked per input, and frames per read.
constexpr int32 kMaxSegmentsUsed = 16;
constexpr int32 kReadFrames = 64;

void checkSound(AudioCluster& cluster) {
    int64 total = 0;
    for (const CmLink* link = cluster.getSegments().getHead(); link; link = link->next) {
        if (!link->object->isTypeOf("AClusterSegment", false)) std::abort();
        auto* segment = static_cast<AClusterSegment*>(link->object);
        if (!segment->hasUsableRange()) std::abort();
        if (!segment->isGap() && !cluster.getSubstreams().containsIdentical(segment->getStream()))
            std::abort();
        if (segment->getLength() > std::numeric_limits<int64>::max() - total) std::abort();
        total += segment->getLength();
    }
    for (const CmLink* link = cluster.getSubstreams().getHead(); link; link = link->next)
        if (!link->object->isTypeOf("AudioStream") || link->object == &cluster) std::abort();
}

void readAround(AudioCluster& cluster) {
    const int32 frameSize = cluster.getFrameSize();
    if (frameSize <= 0 || frameSize > 4096) return;
    AudioStreamHandle* handle = cluster.openDataStream(AudioStream::kAccessorOpenMode);
    if (!handle) return;
    std::vector<uint8> buffer(size_t(kReadFrames) * size_t(frameSize));
    std::vector<int64> positions = {-2, cluster.getFrameCount() - 2};
    int32 used = 0;
    for (const CmLink* link = cluster.getSegments().getHead(); link && used < kMaxSegmentsUsed;
         link = link->next) {
        positions.push_back(static_cast<AClusterSegment*>(link->object)->getStart() - kReadFrames / 2);
        used++;
    }
    for (int64 position : positions) {
        handle->seek(position);
        if (handle->read(kReadFrames, buffer.data()) > kReadFrames) std::abort();
    }
    handle->close();
    handle->release();
}

void editCopy(AudioCluster& cluster) {
    // Small edits only: the time line of a restored cluster may lie anywhere in the int64 range.
    if (cluster.getFrameCount() > (int64(1) << 40) || cluster.getSegments().count() > kMaxSegmentsUsed)
        return;
    auto* copy = static_cast<AudioCluster*>(cluster.clone());
    copy->insert(1, 3, nullptr, 0);
    copy->remove(2, 5);
    copy->normalize();
    if (AudioCluster* part = copy->copyRange(-1, 8)) part->release();
    CmLinkedList exported;
    copy->exportSegments(exported, 0, 16);
    copy->isValid();
    checkSound(*copy);
    copy->release();
}

void useAndRoundTrip(AudioCluster& cluster) {
    checkSound(cluster);
    readAround(cluster);
    editCopy(cluster);

    auto* attributes = new FAttributes;
    cluster.storeAttributes(*attributes);
    auto* restored = new AudioCluster;
    if (!restored->restoreAttributes(*attributes) ||
        restored->getSegments().count() != cluster.getSegments().count())
        std::abort();
    restored->release();
    attributes->release();

    FMemoryStream copy;
    {
        CmBinaryArchive writer(&copy, true);
        if (!cluster.save(writer)) return; // a substream that cannot store itself
    }
    copy.rewind();
    auto* loaded = new AudioCluster;
    {
        CmBinaryArchive reader(&copy, false);
        if (!loaded->load(reader) || loaded->getSegments().count() != cluster.getSegments().count())
            std::abort();
    }
    loaded->release();
}

} // namespace

// The first byte chooses the form: bit 0 clear, the binary object; set, an attribute tree in its
// binary form; bit 2 the byte order.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t choice = data[0];
    ++data;
    --size;
    FMemoryStream input;
    input.setByteOrder((choice & 4) ? 1 : 0);
    fuzz::fill(input, data, size);
    CmBinaryArchive reader(&input, false);
    if ((choice & 1) == 0) {
        CmObject* object = reader.readObject("AudioCluster");
        if (object) {
            useAndRoundTrip(*static_cast<AudioCluster*>(object));
            object->release();
        }
        return 0;
    }
    auto* tree = new FAttributes;
    auto* cluster = new AudioCluster;
    if (tree->load(reader) && cluster->restoreAttributes(*tree)) useAndRoundTrip(*cluster);
    cluster->release();
    tree->release();
    return 0;
}
