/*
 * Hands the cluster's sound to the zero crossing search as 16-bit integers, whatever format the
 * cluster has. The search pulls its blocks through a small adapter, which seeks and reads an
 * accessor made for this one call. Without a usable accessor the caller gets its own position
 * back.
 */
#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/audio/streams/audiocluster.h"
#include "sequencer/model/audio/mzerocrossing.h"

#include <bit>

namespace {

// The stream's frames as interleaved 16-bit integers in the machine's byte order.
class AccessorSource : public ZeroCrossingSource {
public:
    AccessorSource(IAudioAccessor& accessor, int64 frames, int32 channels)
        : accessor(accessor), frames(frames), channels(channels) {}

    int64 getFrameCount() override { return frames; }
    int32 getChannelCount() override { return channels; }
    // Seeks before each read, so blocks may be asked for in any order; a failed seek or read comes
    // out as -1.
    int64 readFrames(int64 position, int32 count, int16* out) override {
        if (accessor.seek(position) < 0) return -1;
        const int32 read = accessor.read(count, out);
        return read < 0 ? -1 : read;
    }

private:
    IAudioAccessor& accessor;
    int64 frames;
    int32 channels;
};

} // namespace

int64 AudioCluster::findZeroCrossing(int64 position) {
    IAudioAccessor* accessor = createAccessor();
    if (!accessor) return position;
    int64 result = position;
    const int32 channels = accessor->isValid() ? accessor->getChannelCount() : 0;
    if (channels > 0) {
        accessor->setSampleFormat(kSampleFormatSigned);
        accessor->setSampleSize(16);
        accessor->setFrameFormat(kFrameFormatInterleaved);
        accessor->setFrameSize(int16(2 * channels));
        accessor->setByteOrder(std::endian::native == std::endian::little ? kByteOrderLittleEndian
                                                                          : kByteOrderBigEndian);
        AccessorSource source(*accessor, accessor->getFrameCount(), channels);
        result = ZeroCrossing::find(source, position);
    }
    // The adapter refers to the accessor without owning it, so the release waits until the search
    // is over.
    accessor->release();
    return result;
}
