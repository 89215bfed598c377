// The chunk list (`FChunkList`) as an audio file handler uses it on a RIFF file: the input is
// the file. Its chunks are listed the way a handler walks them (the 12-byte form header, then
// id, little-endian 32-bit size, data and a pad byte to even length; the audio data chunk is
// fixed, "JUNK" is the filler), and the handler's metadata rewrite follows: the "LIST" chunks
// become fillers, a new "iXML" chunk of a size the first input byte chooses is placed, the
// list is compacted, the trailing filler cut off and the file padded to the alignment. The
// list must keep describing the file: chunks in file order, none overlapping another.
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/streams/fchunklist.h"
#include "sequencer/foundation/streams/ffilestream.h"
#include "tests/fuzz/fuzzsupport.h"
#include "tests/support/riffchunk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

RiffChunk junk("JUNK"), audio("data"), list("LIST"), ixml("iXML"), format("fmt "), other("othr");

RiffChunk* typeOf(const uint8_t* id) {
    for (RiffChunk* type : {&junk, &audio, &list, &ixml, &format})
        if (std::memcmp(type->id, id, 4) == 0) return type;
    return &other;
}

// The list must describe chunks in file order that do not overlap.
void checkOrder(const FChunkList& chunks) {
    int64 end = 0;
    for (int32 i = 0; i < chunks.count(); ++i) {
        const FChunkInfo* chunk = chunks.chunkAt(i);
        if (chunk->offset < end) {
            std::fprintf(stderr, "chunk %d at %lld overlaps the one before (ends at %lld)\n", i,
                         static_cast<long long>(chunk->offset), static_cast<long long>(end));
            std::abort();
        }
        end = chunks.getAlignedEnd(chunk);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Choices choices(data, size);
    const uint8_t plan = choices.byte();
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0) return 0;

    TempFolder& temp = fuzz::folder();
    const std::string name = temp.nativeOf("chunks.wav");
    const int descriptor = ::open(name.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
    if (descriptor < 0) return 0;
    if (::write(descriptor, data, size) != static_cast<ssize_t>(size)) {
        ::close(descriptor);
        return 0;
    }
    FNPath path = temp.path("chunks.wav");
    auto* stream = new FFileStream(FFileStream::kRead | FFileStream::kWrite, descriptor, &path, 512);

    FChunkList chunks(&junk, 2);
    int64 at = 12;
    while (at + 8 <= static_cast<int64>(size)) {
        const uint8_t* header = data + at;
        const int64 length =
            int64(header[4]) | int64(header[5]) << 8 | int64(header[6]) << 16 | int64(header[7]) << 24;
        if (at + 8 + length > static_cast<int64>(size)) break;
        FChunkInfo* chunk = chunks.addChunk(typeOf(header), at, length);
        if (chunk && chunk->type == &audio) chunk->fixed = 1;
        at += 8 + length + (length & 1);
    }
    chunks.truncate(static_cast<int64>(size));
    checkOrder(chunks);

    chunks.blankChunks(stream, &list);
    auto* payload = new FMemoryStream;
    const std::string text(size_t(plan) * 3, 'x');
    payload->writeRaw(text.data(), static_cast<int64>(text.size()));
    chunks.placeChunk(stream, &ixml, payload);
    payload->release();
    checkOrder(chunks);
    if (plan & 1) chunks.compact(stream);
    checkOrder(chunks);
    chunks.cutTrailingFiller(stream);
    chunks.padToAlignment(stream);
    checkOrder(chunks);
    stream->release();
    return 0;
}
