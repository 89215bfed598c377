// Broadcast Wave "bext" payloads (`ABroadcastChunk::read`) as the Wave readers find them in
// files: the first byte chooses whether the set knows a sample rate and how much of the input
// the chunk claims; what was read is written as a new chunk and over an existing one of the
// input's length, and read back.
#include "sequencer/audio/files/audiofileattributes.h"
#include "sequencer/audio/files/metadata/abroadcastchunk.h"
#include "sequencer/base/values/ftaggedvalue.h"
#include "sequencer/model/media/pattributes.h"
#include "tests/fuzz/fuzzsupport.h"

using TolMedia::PAttributes;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t choice = data[0];
    FMemoryStream input;
    fuzz::fill(input, data + 1, size - 1);
    const int64 available = int64(size - 1);
    // Claimed lengths: the bytes there, fewer, or more than the stream holds.
    const int64 lengths[] = {available, available / 2, available + 4096, int64(1) << 40};
    const int64 length = lengths[choice & 3];

    PAttributes set;
    if (choice & 4) set.setAttribute(AudioFileAttributes::kAudioSampleRate, FTaggedValue(48000.0), 2);
    ABroadcastChunk chunk(set);
    chunk.read(&input, length);
    AudioFileAttributes::deriveTimeAttributes(set);

    FMemoryStream fresh;
    chunk.write(&fresh, ABroadcastChunk::kNewChunk);
    FMemoryStream existing;
    chunk.write(&existing, available);
    fresh.rewind();
    PAttributes back;
    ABroadcastChunk reader(back);
    reader.read(&fresh, chunk.getNewChunkSize());
    return 0;
}
