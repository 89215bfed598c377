// The stored audio format (`AudioFormat`): its binary form in an object archive, read with the
// archive's byte order, and its attribute form, both as values taken straight from the input and
// as a whole attribute tree read from it. Whatever a read accepts must be a format the stream
// code can use; it is then filled, turned into a wave record and stored and read once more.
#include "sequencer/audio/streams/audioformat.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// A field may be 0 (not set yet); filled, every field is one the stream code can use.
void checkUsable(const AudioFormat& format) {
    if (!AudioFormat::isStoredOrUnsetChannelCount(format.channels) ||
        !AudioFormat::isStoredOrUnsetSampleSize(format.sampleSize) || !std::isfinite(format.rate) ||
        format.rate < 0)
        std::abort();
}

void useAndRoundTrip(AudioFormat& format) {
    checkUsable(format);
    AudioFormat filled(format);
    filled.fillDefaults();
    if (filled.channels < 1 || !AudioFormat::isStoredSampleSize(filled.sampleSize)) std::abort();
    PcmWaveFormat record;
    filled.getWaveFormat(record);

    FMemoryStream copy;
    {
        CmBinaryArchive writer(&copy, true);
        if (!format.save(writer)) std::abort();
    }
    copy.rewind();
    AudioFormat back;
    CmBinaryArchive reader(&copy, false);
    if (!back.load(reader) || std::memcmp(&back.rate, &format.rate, sizeof(float)) != 0 ||
        back.sampleSize != format.sampleSize || back.channels != format.channels)
        std::abort();

    FAttributes attributes;
    format.storeAttributes(attributes);
    AudioFormat restored;
    if (!restored.restoreAttributes(attributes)) std::abort();
}

// Input: one presence byte (bits 0, 1, 2: rate, sample size, channels), then a double and two
// int64 values, missing bytes read as 0.
void fromValues(const uint8_t* data, size_t size) {
    uint8_t bytes[25] = {};
    std::memcpy(bytes, data, size < sizeof(bytes) ? size : sizeof(bytes));
    double rate;
    int64 sampleSize;
    int64 channels;
    std::memcpy(&rate, bytes + 1, 8);
    std::memcpy(&sampleSize, bytes + 9, 8);
    std::memcpy(&channels, bytes + 17, 8);
    FAttributes attributes;
    if (bytes[0] & 1) attributes.setFloat("rate", rate);
    if (bytes[0] & 2) attributes.setInt("sampleSize", sampleSize);
    if (bytes[0] & 4) attributes.setInt("channels", channels);
    AudioFormat format(44100.0f, 16, 2);
    if (format.restoreAttributes(attributes)) useAndRoundTrip(format);
}

} // namespace

// The first byte chooses the form: 0 binary (byte order from the second byte), 1 attribute
// values, 2 an attribute tree in its binary form.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t form = data[0] % 3;
    ++data;
    --size;
    if (form == 1) {
        fromValues(data, size);
        return 0;
    }
    FMemoryStream input;
    if (form == 0) {
        if (size < 1) return 0;
        input.setByteOrder(data[0] & 1);
        ++data;
        --size;
    }
    fuzz::fill(input, data, size);
    CmBinaryArchive reader(&input, false);
    AudioFormat format(44100.0f, 16, 2);
    if (form == 0) {
        if (format.load(reader)) useAndRoundTrip(format);
        return 0;
    }
    auto* tree = new FAttributes;
    if (tree->load(reader) && format.restoreAttributes(*tree)) useAndRoundTrip(format);
    tree->release();
    return 0;
}
