/*
 * Puts one coder from a compression engine between the caller and an inner stream, and builds
 * whole-stream helpers on top. beginWrite or beginRead creates the coder, readRaw and writeRaw
 * pass bytes through it, and position counts plain bytes, not compressed ones. The coder gets the
 * bare inner pointer, so the reference this class holds on inner has to last until the coder is
 * gone. compressStream, decompressStream and estimateRatio loop over these calls; the two unpack
 * helpers read a stream of known size with a single request.
 */
#include "sequencer/foundation/compression/fcompressionstream.h"

#include "sequencer/foundation/compression/fcompressionengine.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/streams/fstreamproxy.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"

#include <memory>
#include <new>
#include <vector>

namespace {

constexpr int32 kCompressionCopyBlock = 65536;
constexpr int32 kSampleSize = 8192;

bool reportProgress(UProgressNotifier* progress, int64 sum) {
    if (!progress) return true;
    int32 divisor = progress->getScale();
    // The notifier's scale brings the 64-bit byte sum down to setValue's int32: with a scale of
    // 1024, 131072 bytes report 128. A scale of 0 or less counts as 1.
    progress->setValue(static_cast<int32>(sum / (divisor > 0 ? divisor : 1)));
    return !progress->isCancelled();
}

FCompressionStream* asCompressionStream(IPluxStream* stream) {
    CmObject* object = stream ? castToCmObject(stream) : nullptr;
    if (!object || !object->isA("FCompressionStream")) return nullptr;
    return static_cast<FCompressionStream*>(object);
}

} // namespace

FCompressionStream::FCompressionStream(IPluxStream* inner, FCompressionEngine* engine)
    : inner(inner), engine(engine) {
    if (inner) inner->addRef();
    // findDefaultEngine returns a reference of its own, so none is added in that case. If it finds
    // no engine, the member stays null and beginWrite and beginRead answer false.
    if (engine)
        engine->addRef();
    else
        this->engine = findDefaultEngine();
}

FCompressionStream::FCompressionStream(IPluxStream* inner, const FUID& engineClassId) : inner(inner) {
    if (inner) inner->addRef();
    engine = createCompressionEngine(engineClassId);
}

FCompressionStream::~FCompressionStream() {
    if (engine) engine->release();
    if (compressor) {
        // finish writes the last bytes to inner, so inner is released after this. The result is
        // lost here; endWrite is the way to learn it.
        compressor->finish();
        delete compressor;
    }
    if (decompressor) {
        decompressor->end();
        delete decompressor;
    }
    if (inner) inner->release();
}

tresult FCompressionStream::queryInterface(const TUID& id, void** obj) {
    if (id == ISizeableStream::iid) {
        addRef();
        *obj = static_cast<ISizeableStream*>(this);
        return kResultOk;
    }
    return FStream::queryInterface(id, obj);
}

bool FCompressionStream::beginWrite(float level) {
    // There is one coder at a time, and one whose begin failed stays in place too, so another try
    // needs a new FCompressionStream.
    if (!engine || !inner || compressor || decompressor) return false;
    compressor = engine->newCompressor();
    return compressor && compressor->begin(inner, level);
}

bool FCompressionStream::beginRead(int64 size) {
    if (!engine || !inner || compressor || decompressor) return false;
    unpackedSize = size;
    decompressor = engine->newDecompressor();
    return decompressor && decompressor->begin(inner);
}

bool FCompressionStream::endWrite() {
    if (!compressor) return false;
    bool ok = compressor->finish();
    delete compressor;
    compressor = nullptr;
    return ok;
}

int64 FCompressionStream::readRaw(void* buffer, int64 n) {
    if (!decompressor || failed || n < 0) return -1;
    int64 total = 0;
    char8* out = static_cast<char8*>(buffer);
    // Decompressor::read takes an int32 length, so a large request goes in pieces: 150000 bytes
    // become 65536, 65536 and 18928. A short piece means the coder has no more to give.
    while (total < n) {
        int32 piece =
            n - total > kCompressionCopyBlock ? kCompressionCopyBlock : static_cast<int32>(n - total);
        int32 got = decompressor->read(out + total, piece);
        if (got < 0) {
            failed = true;
            return -1;
        }
        total += got;
        if (got < piece) break;
    }
    position += total;
    // A stream that stops before its end, or before the size it was said to have, is damaged.
    if (decompressor->endedEarly() || (total < n && unpackedSize >= 0 && position < unpackedSize)) {
        // Bytes already decoded are handed out first and the error follows on the next call: with
        // a stated size of 100 but only 60 bytes there, a request for 80 returns 60 and the one
        // after it -1.
        if (total == 0) {
            failed = true;
            return -1;
        }
    }
    return total;
}

int64 FCompressionStream::writeRaw(const void* buffer, int64 n) {
    // The coder's length is an int32, so a larger request is refused whole, not split as in
    // readRaw.
    if (!compressor || n < 0 || n > 0x7FFFFFFF) return 0;
    if (!compressor->write(buffer, static_cast<int32>(n))) return 0;
    position += n;
    return n;
}

int64 FCompressionStream::seek(int64 offset, int32 mode) {
    char8 scratch;
    if (mode == kSeekSet) {
        if (offset < position) {
            rewind();
            return 0;
        }
        // Moving forward means decoding and dropping one byte at a time. The walk stops where the
        // data end, so the returned position may fall short of offset.
        while (position < offset && readRaw(&scratch, 1) == 1) {
        }
        return position;
    }
    if (mode == kSeekCurrent) {
        for (int64 i = 0; i < offset; ++i)
            if (readRaw(&scratch, 1) != 1) break;
        return position;
    }
    return position;
}

void FCompressionStream::rewind() {
    if (position != 0 && decompressor) {
        // The zlib decompressor's begin refuses while it is started, so end comes first. inner
        // goes back to its offset 0, which is where the compressed data have to begin. A
        // successful begin also clears an earlier failure.
        decompressor->end();
        int64 ignored = 0;
        inner->seek(0, kSeekSet, &ignored);
        failed = !decompressor->begin(inner);
    }
    position = 0;
}

void FCompressionStream::flush() {
    if (compressor) compressor->flush();
}

tresult FCompressionStream::getStreamSize(int64* size) {
    if (!engine || !decompressor || !size) return kResultFailed;
    *size = unpackedSize;
    return kResultOk;
}

FCompressionEngine* FCompressionStream::findDefaultEngine() {
    int32 count = countCompressionEngines();
    for (int32 i = 0; i < count; ++i) {
        FCompressionEngine* candidate = createCompressionEngineAt(i);
        if (!candidate) continue;
        // The exact comparison passes over an engine that has kEngineUsesKey as well (1 + 2 = 3).
        // The chosen candidate's reference goes to the caller.
        if (candidate->getFlags() == FCompressionEngine::kEngineCompresses) return candidate;
        candidate->release();
    }
    return nullptr;
}

bool compressStream(IPluxStream* source, IPluxStream* target, FCompressionEngine* engine, float level,
                    UProgressNotifier* progress) {
    if (!source || !target) return false;
    auto* stream = new FCompressionStream(target, engine);
    if (!stream->beginWrite(level)) {
        stream->release();
        return false;
    }
    std::unique_ptr<char8[]> block(new (std::nothrow) char8[kCompressionCopyBlock]);
    bool ok = block != nullptr;
    int64 sum = 0;
    while (ok) {
        int32 got = 0;
        if (source->read(block.get(), kCompressionCopyBlock, &got) != kResultOk) got = 0;
        if (got <= 0) break;
        int64 written = stream->writeRaw(block.get(), got);
        sum += got;
        if (!reportProgress(progress, sum))
            ok = false;
        else if (written != got)
            ok = false;
    }
    // The end of the stream must reach target as well.
    ok = stream->endWrite() && ok;
    stream->release();
    return ok;
}

bool decompressStream(IPluxStream* source, IPluxStream* sink, FCompressionEngine* engine,
                      UProgressNotifier* progress, int32 blockSize) {
    if (!source || !sink) return false;
    if (blockSize <= 0) blockSize = kCompressionCopyBlock;
    auto* stream = new FCompressionStream(source, engine);
    // With -1 the plain size is unknown, so the stream's own end mark alone decides whether it is
    // whole.
    bool ok = stream->beginRead(-1);
    std::unique_ptr<char8[]> block(ok ? new (std::nothrow) char8[blockSize] : nullptr);
    ok = ok && block != nullptr;
    int64 sum = 0;
    while (ok) {
        int64 got = stream->readRaw(block.get(), blockSize);
        if (got < 0) {
            ok = false;
            break;
        }
        // 0 is the regular end, since data that stop early give -1. Blocks written before a
        // failure stay in sink.
        if (got == 0) break;
        int32 written = 0;
        if (sink->write(block.get(), static_cast<int32>(got), &written) != kResultOk) written = 0;
        sum += got;
        if (written != got || !reportProgress(progress, sum)) ok = false;
    }
    stream->release();
    return ok;
}

float estimateRatio(IPluxStream* source, FCompressionEngine* engine, float level) {
    if (!source) return 1.f;
    auto* counter = new FStreamCounter;
    auto* stream = new FCompressionStream(counter, engine);
    bool ok = stream->beginWrite(level);
    int64 sample = 0;
    char8 block[kSampleSize];
    while (ok && sample < kSampleSize) {
        int32 got = 0;
        if (source->read(block, kSampleSize, &got) != kResultOk || got <= 0) break;
        if (stream->writeRaw(block, got) != got) ok = false;
        sample += got;
    }
    // The destructor run by this release finishes the compressor and pushes its remaining output
    // into counter; read earlier, the count would be too small. With 2048 bytes counted for 8192
    // read, the ratio is 0.25.
    stream->release();
    float ratio = 1.f;
    if (ok && sample > 0 && counter->getSize() > 0)
        ratio = static_cast<float>(counter->tell()) / static_cast<float>(sample);
    counter->release();
    return ratio;
}

IPluxStream* unpackToMemory(IPluxStream* stream) {
    FCompressionStream* compressed = asCompressionStream(stream);
    if (!compressed) {
        if (stream) stream->addRef();
        return stream;
    }
    auto* memory = new FMemoryStream;
    int64 size = compressed->getUnpackedSize();
    if (size > kMaxUnpackToMemory) {
        memory->release();
        return nullptr;
    }
    if (size > 0) {
        memory->setSize(size);
        // The full size has to arrive in one request, so a stream that was already partly read
        // yields null.
        if (!memory->isOk() || compressed->readRaw(memory->getData(), size) != size) {
            memory->release();
            return nullptr;
        }
    }
    memory->rewind();
    return static_cast<IPluxStream*>(memory);
}

// No reference is taken on stream, so the caller keeps it alive as long as this object. When no
// memory copy is made, get hands out stream itself.
UnpackedStream::UnpackedStream(IPluxStream* stream) : stream(stream) {
    FCompressionStream* compressed = asCompressionStream(stream);
    int64 size = compressed ? compressed->getUnpackedSize() : 0;
    if (size <= 0 || size > kMaxUnpackToMemory) return;
    buffer = new (std::nothrow) char8[size];
    if (!buffer) return;
    int64 got = compressed->readRaw(buffer, size);
    if (got < 0) got = 0;
    memory = new FMemoryStream(buffer, static_cast<int32>(got));
}

UnpackedStream::~UnpackedStream() {
    // memory was built over buffer, so it is released before the buffer is deleted.
    if (memory) memory->release();
    delete[] buffer;
}

IPluxStream* UnpackedStream::get() const {
    return memory ? static_cast<IPluxStream*>(memory) : stream;
}
