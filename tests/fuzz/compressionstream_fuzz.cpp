// The compression stream (`FCompressionStream`) reading damaged or crafted compressed data. The
// first four input bytes give the unpacked size the reader is told (as an archive directory or
// a file header tells it; a negative value: unknown), the next four a plan of reads and seeks;
// the rest is the compressed content. The content is read in pieces with seeks forward and
// back, unpacked at once with `unpackToMemory`, and what it unpacked to is compressed again and
// must read back to the same bytes.
#include "sequencer/foundation/compression/fcompressionstream.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "tests/fuzz/fuzzsupport.h"

#include <cstdlib>
#include <string>

namespace {

// Unpacked sizes beyond this are told as unknown, so that one input cannot ask for gigabytes.
constexpr int64 kMaxTold = int64(1) << 20;
constexpr int64 kMaxRead = int64(1) << 20;

FCompressionStream* readerOf(const uint8_t* data, size_t size, int64 unpacked) {
    auto* inner = new FMemoryStream;
    if (size) inner->writeRaw(data, static_cast<int64>(size));
    inner->rewind();
    auto* stream = new FCompressionStream(inner, nullptr);
    inner->release();
    if (!stream->beginRead(unpacked)) {
        stream->release();
        return nullptr;
    }
    return stream;
}

std::string readAll(FCompressionStream* stream) {
    std::string out;
    char buffer[4096];
    int64 n = 0;
    while (static_cast<int64>(out.size()) < kMaxRead && (n = stream->readRaw(buffer, sizeof(buffer))) > 0)
        out.append(buffer, static_cast<size_t>(n));
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Choices choices(data, size);
    int32 told = 0;
    for (int i = 0; i < 4; ++i) told = int32(uint32(told) << 8 | choices.byte());
    const int64 unpacked = told >= 0 && told <= kMaxTold ? told : -1;
    uint8_t plan[4];
    for (uint8_t& step : plan) step = choices.byte();

    if (FCompressionStream* stream = readerOf(data, size, unpacked)) {
        char buffer[512];
        for (uint8_t step : plan) {
            switch (step & 3) {
            case 0:
                stream->readRaw(buffer, (step >> 2) + 1);
                break;
            case 1:
                stream->seek(step >> 2, FStreamer::kSeekSet);
                break;
            case 2:
                stream->seek(step >> 2, FStreamer::kSeekCurrent);
                break;
            default:
                stream->rewind();
                break;
            }
            stream->tell();
        }
        int64 total = 0;
        stream->getStreamSize(&total);
        stream->release();
    }

    std::string plain;
    bool whole = false;
    if (FCompressionStream* stream = readerOf(data, size, unpacked)) {
        if (IPluxStream* memory = unpackToMemory(stream)) memory->release();
        stream->rewind();
        plain = readAll(stream);
        whole = stream->isOk() && static_cast<int64>(plain.size()) < kMaxRead;
        stream->release();
    }
    if (!whole) return 0;

    auto* target = new FMemoryStream;
    {
        auto* writer = new FCompressionStream(target, nullptr);
        if (writer->beginWrite(0.5f)) writer->writeRaw(plain.data(), static_cast<int64>(plain.size()));
        writer->release();
    }
    const std::string packed = fuzz::bytesOf(*target);
    target->release();
    FCompressionStream* again = readerOf(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(),
                                         static_cast<int64>(plain.size()));
    if (!again) {
        std::fprintf(stderr, "a compressed copy does not open\n");
        std::abort();
    }
    if (readAll(again) != plain) {
        std::fprintf(stderr, "a compressed copy reads back different bytes\n");
        std::abort();
    }
    again->release();
    return 0;
}
