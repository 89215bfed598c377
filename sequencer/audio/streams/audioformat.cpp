/*
 * Checks, stores and reloads a rate, sample size and channel count, and fills a PCM record from
 * them. Both ways of reading back take the values into locals, run them through the same static
 * checks and assign the fields only once everything has passed. Zero passes for each of the three
 * fields as "not set"; `fillDefaults` replaces such zeros, while `getWaveFormat` uses the fields
 * as they stand.
 */
#include "sequencer/audio/streams/audioformat.h"

#include "sequencer/audio/streams/audiostreamtypes.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/floattoint.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

CMOBJECT_REGISTER(AudioFormat, CmObject, 0)

namespace {

// The clamp runs in 64 bits, before the narrowing cast, so a rate of 5e9 becomes 4294967295
// instead of wrapping.
uint32 toUInt32Saturated(double value) {
    return static_cast<uint32>(std::clamp<int64>(floatToInt64(value), 0, UINT32_MAX));
}

} // namespace

// The upper bound matters for `restoreAttributes`, which gets a double: 1e300 is finite but lies
// outside what the later cast to float can hold.
bool AudioFormat::isStoredRate(double value) {
    // 0 is a rate not set yet (a new format stores it so).
    return std::isfinite(value) && value >= 0.0 && value <= std::numeric_limits<float>::max();
}

bool AudioFormat::isStoredSampleSize(int64 bits) {
    return bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

bool AudioFormat::isStoredChannelCount(int64 count) {
    return count >= 1 && count <= std::numeric_limits<int16>::max();
}

// Two channels of 24 bits need 2 x 3 = 6 bytes; 8 passes too, as a padded frame. Count and width
// are checked first, which keeps the product small.
bool AudioFormat::isStoredFrameSize(int64 frameSize, int64 count, int64 bits) {
    return isStoredChannelCount(count) && isStoredSampleSize(bits) && frameSize >= count * (bits / 8);
}

bool AudioFormat::isStoredOrUnsetSampleSize(int64 bits) {
    return bits == 0 || isStoredSampleSize(bits);
}

bool AudioFormat::isStoredOrUnsetChannelCount(int64 count) {
    return count == 0 || isStoredChannelCount(count);
}

bool AudioFormat::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    float newRate = 0.0f;
    int16 newSampleSize = 0;
    int16 newChannels = 0;
    // Memory streams stop at their end without an error, so a short read is caught here.
    if (!stream->readFloat(newRate) || !stream->readInt16(newSampleSize) || !stream->readInt16(newChannels))
        return false;
    if (archive.checkStream() != 0) return false;
    if (!isStoredRate(newRate) || !isStoredOrUnsetSampleSize(newSampleSize) ||
        !isStoredOrUnsetChannelCount(newChannels))
        return false;
    // Reached only when all three values passed, so the fields change together or not at all.
    rate = newRate;
    sampleSize = newSampleSize;
    channels = newChannels;
    return true;
}

bool AudioFormat::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    // Same order and widths as `load` reads. The stream's state is asked once, after the last
    // write.
    stream->writeFloat(rate);
    stream->writeInt16(sampleSize);
    stream->writeInt16(channels);
    return archive.checkStream() == 0;
}

bool AudioFormat::storeAttributes(FAttributes& attributes) {
    attributes.setFloat("rate", rate);
    attributes.setInt("sampleSize", sampleSize);
    attributes.setInt("channels", channels);
    return true;
}

bool AudioFormat::restoreAttributes(FAttributes& attributes) {
    // Starting from the current values lets a missing key write its own field back below.
    double newRate = rate;
    int64 newSampleSize = sampleSize;
    int64 newChannels = channels;
    bool hasRate = attributes.getFloat("rate", newRate);
    bool hasSampleSize = attributes.getInt("sampleSize", newSampleSize);
    bool hasChannels = attributes.getInt("channels", newChannels);
    if ((hasRate && !isStoredRate(newRate)) || (hasSampleSize && !isStoredOrUnsetSampleSize(newSampleSize)) ||
        (hasChannels && !isStoredOrUnsetChannelCount(newChannels)))
        return false;
    // Narrowing has to follow the checks: a stored sample size of 65552 would turn into a
    // valid-looking 16 if it were cast first.
    rate = static_cast<float>(newRate);
    sampleSize = static_cast<int16>(newSampleSize);
    channels = static_cast<int16>(newChannels);
    return true;
}

int32 AudioFormat::getSampleFormat() const {
    if (sampleSize == 32) return kSampleFormatFloat;
    return sampleSize > 8 ? kSampleFormatSigned : kSampleFormatUnsigned;
}

void AudioFormat::fillDefaults() {
    if (rate == 0.0f) rate = 44100.0f;
    if (sampleSize == 0) sampleSize = 16;
    if (channels == 0) channels = 2;
}

void AudioFormat::getWaveFormat(PcmWaveFormat& record) const {
    // For 24 bits and 2 channels this is 3 x 2 = 6 bytes, which at 44100 Hz gives 264600 bytes per
    // second.
    uint16 blockAlign = static_cast<uint16>(sampleSize / 8 * channels);
    record.formatTag = kWaveFormatPcm;
    record.channels = static_cast<uint16>(channels);
    record.samplesPerSecond = toUInt32Saturated(rate);
    // Multiplied in single precision, as the record has always been filled.
    record.averageBytesPerSecond = toUInt32Saturated(static_cast<float>(blockAlign) * rate);
    record.blockAlign = blockAlign;
    record.bitsPerSample = static_cast<uint16>(sampleSize);
    record.extensionSize = 0;
}
