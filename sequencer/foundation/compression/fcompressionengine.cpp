/*
 * Wraps zlib's deflate and inflate in coder objects with 64 KiB buffers of their own, and makes
 * the engine that creates them known to the component registry. A compressor pushes: write feeds
 * deflate, and full buffers go to the sink until finish drains the rest. A decompressor pulls:
 * read refills its input from the source whenever inflate has used it up. Both keep a started flag
 * that begin sets and the coding calls require. The lookup functions at the end register the zlib
 * engine before they ask the registry.
 */
#include "sequencer/foundation/compression/fcompressionengine.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/streams/ipluxstream.h"

#include <zlib.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>

namespace {

constexpr int32 kBlockSize = 65536;
// What a zlib call that threw is taken for.
constexpr int kZlibException = -1000;

voidpf zlibAlloc(voidpf, uInt items, uInt size) {
    // Widening before the multiplication keeps items * size from wrapping in 32-bit uInt. zlib
    // turns a null result into Z_MEM_ERROR.
    return new (std::nothrow) char[static_cast<size_t>(items) * size];
}

void zlibFree(voidpf, voidpf address) {
    delete[] static_cast<char*>(address);
}

// A throw becomes a code outside zlib's own range (-6 to 2), so each caller's comparison with the
// results it accepts sends it down the ordinary failure path.
template <class Call> int guarded(Call call) {
    try {
        return call();
    } catch (...) {
        return kZlibException;
    }
}

// Calls run begin, then write and flush as needed, then finish, after which begin may start a new
// stream on the same object. The sink is borrowed without a reference, so it has to outlive the
// last call that writes.
class ZlibCompressor : public Compressor {
public:
    ZlibCompressor() {
        std::memset(&stream, 0, sizeof(stream));
        stream.zalloc = zlibAlloc;
        stream.zfree = zlibFree;
        stream.opaque = this;
    }
    ~ZlibCompressor() override {
        // Frees zlib's memory but writes nothing: a complete stream needs finish first.
        if (started) deflateEnd(&stream);
    }

    bool begin(IPluxStream* newSink, float level) override {
        if (started || !newSink) return false;
        sink = newSink;
        int zlevel = Z_DEFAULT_COMPRESSION;
        if (level >= 0) {
            // The cast cuts off the fraction: 0.5 gives 4.5 and so level 4, while 2 gives 18 and
            // is limited to 9.
            zlevel = static_cast<int>(level * 9.f);
            zlevel = zlevel < 0 ? 0 : (zlevel > 9 ? 9 : zlevel);
        }
        resetOutput();
        started = guarded([&] { return deflateInit(&stream, zlevel); }) == Z_OK;
        return started;
    }

    bool write(const void* data, int32 length) override {
        if (!started || length < 0) return false;
        stream.next_in = static_cast<Bytef*>(const_cast<void*>(data));
        stream.avail_in = static_cast<uInt>(length);
        while (stream.avail_in > 0) {
            if (guarded([&] { return deflate(&stream, Z_NO_FLUSH); }) != Z_OK) return false;
            // Draining a full buffer at once gives the next deflate call room for output; with
            // none it would answer Z_BUF_ERROR. A partly filled buffer stays here for a later
            // write, flush or finish.
            if (stream.avail_out == 0 && !writeOut()) return false;
        }
        return true;
    }

    bool finish() override {
        if (!started) return false;
        stream.next_in = nullptr;
        stream.avail_in = 0;
        int result;
        bool written = true;
        // Z_OK with no room left means more is to come, so Z_FINISH is repeated. With 70000 bytes
        // still to come out, 65536 leave inside the loop and the last 4464 after Z_STREAM_END.
        for (;;) {
            result = guarded([&] { return deflate(&stream, Z_FINISH); });
            if (stream.avail_out == 0 && result == Z_OK) {
                written = writeOut() && written;
                continue;
            }
            break;
        }
        if (result == Z_STREAM_END) written = writeOut() && written;
        // The zlib state is freed on failure too; clearing started then keeps the destructor from
        // freeing it twice.
        deflateEnd(&stream);
        started = false;
        return result == Z_STREAM_END && written;
    }

    bool flush() override {
        if (!started) return false;
        stream.next_in = nullptr;
        stream.avail_in = 0;
        for (;;) {
            int result = guarded([&] { return deflate(&stream, Z_SYNC_FLUSH); });
            // Z_BUF_ERROR is no damage here: deflate gives it when there is nothing new to flush,
            // as on a second flush in a row.
            if (result != Z_OK && result != Z_BUF_ERROR) return false;
            // Noted before writeOut, which resets avail_out. Room left over shows that the flush
            // is complete; a full buffer may hide more.
            bool full = stream.avail_out == 0;
            if (!writeOut()) return false;
            if (!full) return true;
        }
    }

private:
    void resetOutput() {
        stream.next_out = output;
        stream.avail_out = kBlockSize;
    }
    // Writes the bytes produced since the last write and reuses the buffer.
    bool writeOut() {
        // avail_out counts down from kBlockSize: 65000 left means 536 bytes to write. A short
        // write by the sink counts as failure.
        int32 produced = kBlockSize - static_cast<int32>(stream.avail_out);
        resetOutput();
        if (produced == 0) return true;
        int32 written = 0;
        return sink->write(output, produced, &written) == kResultOk && written == produced;
    }

    z_stream stream;
    IPluxStream* sink = nullptr;
    bool started = false;
    Bytef output[kBlockSize];
};

// Three flags stop the decoding: finished at zlib's own end mark, early when the source runs dry
// before it, failed on damage or a read error. After failed, reads answer -1; after the other two,
// 0. Input is fetched in whole blocks, so the source may end up standing past the compressed data.
class ZlibDecompressor : public Decompressor {
public:
    ZlibDecompressor() {
        std::memset(&stream, 0, sizeof(stream));
        stream.zalloc = zlibAlloc;
        stream.zfree = zlibFree;
        stream.opaque = this;
    }
    ~ZlibDecompressor() override {
        if (started) inflateEnd(&stream);
    }

    bool begin(IPluxStream* newSource) override {
        if (started || !newSource) return false;
        source = newSource;
        finished = false;
        early = false;
        failed = false;
        int32 got = 0;
        // The first block is fetched before inflateInit, so an empty or unreadable source fails
        // here and started stays false.
        if (source->read(input, kBlockSize, &got) != kResultOk || got <= 0) return false;
        stream.next_in = input;
        stream.avail_in = static_cast<uInt>(got);
        started = guarded([&] { return inflateInit(&stream); }) == Z_OK;
        return started;
    }

    int32 read(void* buffer, int32 length) override {
        if (!started || failed || length < 0) return -1;
        stream.next_out = static_cast<Bytef*>(buffer);
        stream.avail_out = static_cast<uInt>(length);
        while (stream.avail_out > 0 && !finished && !early) {
            if (stream.avail_in == 0) {
                int32 got = 0;
                tresult r = source->read(input, kBlockSize, &got);
                // A result of 1 is let through because the byte count decides: no bytes then mean
                // the end of the source, not a failure.
                if (r != kResultOk && r != 1) {
                    failed = true;
                    return -1;
                }
                if (got <= 0) {
                    early = true;
                    break;
                }
                stream.next_in = input;
                stream.avail_in = static_cast<uInt>(got);
            }
            int result = guarded([&] { return inflate(&stream, Z_NO_FLUSH); });
            if (result == Z_STREAM_END) {
                finished = true;
            } else if (result == Z_BUF_ERROR) {
                // No progress possible with the input at hand: fetch more above.
                if (stream.avail_in != 0) {
                    failed = true;
                    return -1;
                }
            } else if (result != Z_OK) {
                failed = true;
                return -1;
            }
        }
        return length - static_cast<int32>(stream.avail_out);
    }

    bool end() override {
        if (!started) return false;
        started = false;
        return inflateEnd(&stream) == Z_OK;
    }

    bool canSeek(int64, int32) override { return false; }
    int64 seek(int64, int32) override { return -1; }
    bool endedEarly() const override { return early; }

private:
    z_stream stream;
    IPluxStream* source = nullptr;
    bool started = false;
    bool finished = false;
    bool early = false;
    bool failed = false;
    Bytef input[kBlockSize];
};

std::once_flag zlibOnce;

FUnknown* createZlibEngine(FObject*, FComponentDescription*) {
    return static_cast<FObject*>(new (std::nothrow) FZlibEngine);
}

FCompressionEngine* engineOf(FObject* object) {
    return static_cast<FCompressionEngine*>(object);
}

bool registerCompressionEngines() {
    registerZlibCompressor();
    // registerZlibCompressor also answers false when an earlier call did the work, so its result
    // is not passed on.
    return true;
}

OneTimeProcedure zlibProcedure(true, &registerCompressionEngines, "ZLibCompressor", 0);

} // namespace

bool FCompressionEngine::isEngine(const FUID& classId) const {
    FUID id;
    getClassID(id);
    return std::memcmp(&id.getTUID(), &classId.getTUID(), sizeof(TUID)) == 0;
}

const FUID FZlibEngine::classId(0x443752F1, 0x5680439C, 0xAC5CB48A, 0x13A8D6DE);

Compressor* FZlibEngine::newCompressor() {
    return new (std::nothrow) ZlibCompressor;
}

Decompressor* FZlibEngine::newDecompressor() {
    return new (std::nothrow) ZlibDecompressor;
}

FUnknown* FZlibEngine::newInstance() {
    return static_cast<FObject*>(new FZlibEngine);
}

FCompressionEngine* createCompressionEngine(const FUID& classId) {
    registerZlibCompressor();
    return engineOf(
        FComponentRegistry::instance().createInstanceOfClass("FCompressionEngine", nullptr, classId));
}

int32 countCompressionEngines() {
    registerZlibCompressor();
    return FComponentRegistry::instance().countComponents(kCompressionEngineCategory);
}

FCompressionEngine* createCompressionEngineAt(int32 index) {
    registerZlibCompressor();
    return engineOf(FComponentRegistry::instance().createInstanceOfClass("FCompressionEngine", nullptr,
                                                                         kCompressionEngineCategory, index));
}

bool registerZlibCompressor() {
    // Only the call that runs the lambda can answer true. Threads that arrive meanwhile wait in
    // call_once until the registration is over.
    bool registered = false;
    std::call_once(zlibOnce, [&registered]() {
        registered = FComponentRegistry::instance().registerCompiledIn(
            kCompressionEngineCategory, u"Zlib Compressor", FComponentDescription::kManyInstances,
            &createZlibEngine, &FZlibEngine::classId);
    });
    return registered;
}
