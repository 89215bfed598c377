// The audio memory stream as projects store it: its binary form in an object archive (read with
// the archive's byte order), its attribute form as values taken straight from the input (the
// rest of the input is "Data"), and its attribute form inside an attribute tree read from its
// binary form. Whatever a restore accepts must hold its frames inside its data and a usable
// format; the stream is then read across and beyond its frames, written, stored in both forms
// and read back equal.
#include "sequencer/audio/streams/audiomemorystream.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void checkUsable(AudioMemoryStream& stream) {
    const int64 frameSize = stream.getFrameSize();
    const int64 frames = stream.getFrameCount();
    if (frameSize <= 0 || frames < 0) std::abort();
    if (frames > 0 &&
        AudioMemoryStream::kHeaderBytes + frames * frameSize > int64(stream.getData().getSize()))
        std::abort();
}

void useAndRoundTrip(AudioMemoryStream& stream) {
    checkUsable(stream);
    const int64 frameSize = stream.getFrameSize();
    AudioStreamHandle* handle = stream.openDataStream(1);
    // Every frame, with two frames of silence on either side.
    const int32 frames = static_cast<int32>(stream.getFrameCount() + 4);
    std::vector<uint8> read(size_t(frames * frameSize));
    handle->seek(-2);
    if (handle->read(frames, read.data()) != frames) std::abort();
    // A write at the end and one beyond it.
    handle->seek(stream.getFrameCount());
    if (handle->write(2, read.data()) != 2) std::abort();
    handle->seek(stream.getFrameCount() + 3);
    if (handle->write(1, nullptr) != 1) std::abort();
    checkUsable(stream);

    FMemoryStream copy;
    {
        CmBinaryArchive writer(&copy, true);
        if (!stream.save(writer)) std::abort();
    }
    copy.rewind();
    auto* loaded = new AudioMemoryStream;
    {
        CmBinaryArchive reader(&copy, false);
        if (!loaded->load(reader) || !loaded->isEqual(&stream) ||
            loaded->getFrameCount() != stream.getFrameCount())
            std::abort();
    }
    loaded->release();

    auto* attributes = new FAttributes;
    stream.storeAttributes(*attributes);
    auto* restored = new AudioMemoryStream;
    if (!restored->restoreAttributes(*attributes) || restored->getFrameCount() != stream.getFrameCount())
        std::abort();
    restored->release();
    attributes->release();
}

// Input: one presence byte (bits 0 to 4: frame count, sample size, channels, format, rate), then
// four int64 values and a double (missing bytes read as 0), then the "Data" bytes.
void fromValues(const uint8_t* data, size_t size) {
    uint8_t bytes[41] = {};
    const size_t head = size < sizeof(bytes) ? size : sizeof(bytes);
    std::memcpy(bytes, data, head);
    int64 values[4];
    double rate;
    std::memcpy(values, bytes + 1, sizeof(values));
    std::memcpy(&rate, bytes + 33, sizeof(rate));
    auto* attributes = new FAttributes;
    attributes->setBinary("Data", data + head, static_cast<uint32>(size - head), true);
    const char* keys[] = {"FrameCount", "Sample Size", "Channels", "Format"};
    for (int i = 0; i < 4; ++i)
        if (bytes[0] & (1 << i)) attributes->setInt(keys[i], values[i]);
    if (bytes[0] & 16) attributes->setFloat("Rate", rate);
    auto* stream = new AudioMemoryStream;
    if (stream->restoreAttributes(*attributes)) useAndRoundTrip(*stream);
    stream->release();
    attributes->release();
}

} // namespace

// The first byte chooses the form: 0 binary (byte order from its bit 2), 1 attribute values,
// 2 an attribute tree in its binary form.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t choice = data[0];
    const uint8_t form = choice % 3;
    ++data;
    --size;
    if (form == 1) {
        fromValues(data, size);
        return 0;
    }
    FMemoryStream input;
    input.setByteOrder((choice & 4) ? 1 : 0);
    fuzz::fill(input, data, size);
    CmBinaryArchive reader(&input, false);
    auto* stream = new AudioMemoryStream;
    if (form == 0) {
        if (stream->load(reader)) useAndRoundTrip(*stream);
    } else {
        auto* tree = new FAttributes;
        if (tree->load(reader) && stream->restoreAttributes(*tree)) useAndRoundTrip(*stream);
        tree->release();
    }
    stream->release();
    return 0;
}
