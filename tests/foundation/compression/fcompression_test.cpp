/*
 * Checks zlib compression at three levels: the engine and its compressors, the stream that packs
 * on writing and unpacks on reading, and the helpers that handle whole streams; windowed and
 * counting streams follow at the end. Test data are mostly packed into a memory stream and then
 * unpacked either by zlib itself, which proves the format, or by the reading side of the stream. A
 * compression stream needs beginWrite or beginRead before any data pass through it, and a writing
 * stream completes its output when it is released.
 */
#include "sequencer/foundation/compression/fcompressionengine.h"
#include "sequencer/foundation/compression/fcompressionstream.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/streams/fstreamproxy.h"
#include "tests/support/bytes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <zlib.h>

namespace {

// Compresses text into a memory stream through a compression stream.
std::string compress(const std::string& text, float level = 0.5f) {
    auto* target = new FMemoryStream;
    auto* stream = new FCompressionStream(target, nullptr);
    EXPECT_TRUE(stream->beginWrite(level));
    EXPECT_EQ(stream->writeRaw(text.data(), static_cast<int64>(text.size())),
              static_cast<int64>(text.size()));
    // The position counts plain bytes, not the packed ones that reach the target.
    EXPECT_EQ(stream->tell(), static_cast<int64>(text.size()));
    // The release writes the end of the packed data, so the target is read only afterwards. The
    // target survives it, as the test holds its own reference.
    stream->release();
    std::string out = streamBytes(*target);
    target->release();
    return out;
}

// Inflates with zlib itself.
bool zlibInflate(const std::string& packed, std::string& out) {
    // Room for 4 MiB of plain data; anything larger makes uncompress fail. On return size holds
    // the real length, to which the string is then cut.
    uLongf size = 1 << 22;
    out.assign(size, '\0');
    int r = uncompress(reinterpret_cast<Bytef*>(out.data()), &size,
                       reinterpret_cast<const Bytef*>(packed.data()), packed.size());
    out.resize(size);
    return r == Z_OK;
}

// The result is the caller's to release, but inner comes back as a borrowed pointer: its own
// reference is given up here, so it lives only as long as the stream. The size is the plain length
// that the stream is told to expect.
FCompressionStream* reader(const std::string& packed, int64 size, FMemoryStream*& inner) {
    inner = new FMemoryStream;
    inner->writeRaw(packed.data(), static_cast<int64>(packed.size()));
    // Writing left the position at the end, where a reader would find nothing.
    inner->rewind();
    auto* stream = new FCompressionStream(inner, nullptr);
    inner->release();
    EXPECT_TRUE(stream->beginRead(size));
    return stream;
}

TEST(FCompressionEngine, classIdHasItsTextForm) {
    char8 text[40] = {};
    FZlibEngine::classId.toString(text);
    EXPECT_STREQ(text, FZlibEngine::kClassIdText);
    FZlibEngine engine;
    EXPECT_TRUE(engine.isEngine(FZlibEngine::classId));
    EXPECT_EQ(engine.getFlags(), FCompressionEngine::kEngineCompresses);
}

TEST(FCompressionEngine, enginesAreComponentsOfTheRegistry) {
    // The result is ignored, so the test also holds when the compressor is already registered.
    // After this call a further registration must be refused.
    registerZlibCompressor();
    EXPECT_FALSE(registerZlibCompressor()) << "only the first registration counts";
    FComponentRegistry& registry = FComponentRegistry::instance();
    FComponentDescription* zlib =
        registry.findComponent(kCompressionEngineCategory, String(kZlibCompressorName));
    ASSERT_NE(zlib, nullptr);
    EXPECT_EQ(zlib->getClassID(), FZlibEngine::classId);
    EXPECT_EQ(zlib->getCardinality(), FComponentDescription::kManyInstances);
    EXPECT_EQ(countCompressionEngines(), registry.countComponents(kCompressionEngineCategory));

    FCompressionEngine* engine = createCompressionEngine(FZlibEngine::classId);
    ASSERT_NE(engine, nullptr);
    EXPECT_TRUE(engine->isEngine(FZlibEngine::classId));
    // The caller gets the only reference and ends the engine by releasing it.
    EXPECT_EQ(engine->getRefCount(), 1);
    engine->release();
    EXPECT_EQ(createCompressionEngine(FUID(1, 2, 3, 4)), nullptr);
    FCompressionEngine* first = createCompressionEngineAt(0);
    ASSERT_NE(first, nullptr);
    first->release();
    EXPECT_EQ(createCompressionEngineAt(countCompressionEngines()), nullptr);
}

TEST(FCompressionEngine, roundTripsAtEveryLevelAsZlibStream) {
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "take " + std::to_string(i % 97) + " ";
    struct Case {
        float level;
        // The checks use this only to tell the storing row from the others. The pairs follow from
        // scaling 0 to 1 onto 0 to 9 and cutting the fraction, so 0.5 gives 4.5 and then 4; the
        // negative level is paired with 6, zlib's default.
        int zlibLevel;
    } cases[] = {{-1.f, 6}, {0.f, 0}, {0.5f, 4}, {1.f, 9}};
    for (const Case& c : cases) {
        std::string packed = compress(text, c.level);
        std::string plain;
        ASSERT_TRUE(zlibInflate(packed, plain)) << c.level;
        EXPECT_EQ(plain, text);
        // Level 0 stores: the stream is larger than its content.
        if (c.zlibLevel == 0)
            EXPECT_GT(packed.size(), text.size());
        else
            EXPECT_LT(packed.size(), text.size() / 4);
    }
}

TEST(FCompressionEngine, emptyStreamIsValidAndDecompressesToNothing) {
    std::string packed = compress("");
    // Even empty content needs a header, a final block and a checksum, so the output is short but
    // not empty.
    EXPECT_GT(packed.size(), 0u);
    EXPECT_LT(packed.size(), 16u);
    std::string plain = "x";
    ASSERT_TRUE(zlibInflate(packed, plain));
    EXPECT_TRUE(plain.empty());
}

TEST(FCompressionEngine, flushMakesEverythingSoFarDecodable) {
    auto* target = new FMemoryStream;
    FZlibEngine engine;
    Compressor* compressor = engine.newCompressor();
    ASSERT_TRUE(compressor->begin(target, 0.5f));
    std::string first(5000, 'a');
    ASSERT_TRUE(compressor->write(first.data(), static_cast<int32>(first.size())));
    ASSERT_TRUE(compressor->flush());
    // Taken before the compressor is deleted, so that the bytes hold only what the flush brought
    // out.
    std::string partial = streamBytes(*target);
    delete compressor;

    // The packed data have no end yet, and uncompress would reject them as incomplete. Calling
    // inflate directly gives whatever can be decoded so far, which must be all 5000 bytes.
    z_stream z{};
    ASSERT_EQ(inflateInit(&z), Z_OK);
    std::string out(10000, '\0');
    z.next_in = reinterpret_cast<Bytef*>(partial.data());
    z.avail_in = static_cast<uInt>(partial.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    inflate(&z, Z_SYNC_FLUSH);
    EXPECT_EQ(z.total_out, first.size());
    inflateEnd(&z);
    target->release();
}

TEST(FCompressionStream, readsBackWhatWasWritten) {
    std::string text = randomBytes(100, 1);
    std::string packed = compress(text);
    FMemoryStream* inner = nullptr;
    FCompressionStream* stream = reader(packed, 100, inner);
    char8 buffer[200];
    EXPECT_EQ(stream->readRaw(buffer, 200), 100);
    EXPECT_EQ(std::string(buffer, 100), text);
    int64 size = 0;
    EXPECT_EQ(stream->getStreamSize(&size), kResultOk);
    EXPECT_EQ(size, 100);
    stream->release();
}

TEST(FCompressionStream, seeksByReadingAndRewindsBackwards) {
    std::string text;
    for (int i = 0; i < 64; ++i) text.push_back(static_cast<char>(i));
    FMemoryStream* inner = nullptr;
    FCompressionStream* stream = reader(compress(text), 64, inner);
    EXPECT_EQ(stream->seek(10, FStreamer::kSeekSet), 10);
    // A step backwards does not reach its target: the stream starts over and answers 0. The same
    // seek repeated then reads forward to 5, so callers have to look at the returned position.
    EXPECT_EQ(stream->seek(5, FStreamer::kSeekSet), 0);
    EXPECT_EQ(stream->seek(5, FStreamer::kSeekSet), 5);
    char8 c = 0;
    EXPECT_EQ(stream->readRaw(&c, 1), 1);
    EXPECT_EQ(c, 5);
    // The byte read above moved the position from 5 to 6, and 3 more give 9.
    EXPECT_EQ(stream->seek(3, FStreamer::kSeekCurrent), 9);
    stream->release();
}

// Damaged data must fail the read, never pass for a shorter file.
TEST(FCompressionStream, reportsDamagedAndTruncatedData) {
    // Random bytes hardly shrink while the run of one letter almost vanishes, so the middle of the
    // packed data lies within the random part and damage there hits real content.
    std::string text = randomBytes(300000, 2) + std::string(300000, 'z');
    std::string packed = compress(text);
    struct Case {
        const char* what;
        std::string data;
    } cases[] = {
        {"corrupt",
         [&] {
             std::string d = packed;
             for (size_t i = d.size() / 2; i < d.size() / 2 + 64; ++i) d[i] = static_cast<char>(d[i] ^ 0x5A);
             return d;
         }()},
        {"truncated", packed.substr(0, packed.size() / 2)},
        {"bad checksum",
         [&] {
             std::string d = packed;
             // A zlib stream ends with its checksum. Changing the last byte leaves all content
             // decodable, so only the final comparison can reveal the damage.
             d[d.size() - 1] = static_cast<char>(d[d.size() - 1] ^ 1);
             return d;
         }()},
    };
    for (const Case& c : cases) {
        FMemoryStream* inner = nullptr;
        FCompressionStream* stream = reader(c.data, static_cast<int64>(text.size()), inner);
        std::string out(text.size(), '\0');
        int64 total = 0;
        int64 got;
        bool failed = false;
        while ((got = stream->readRaw(out.data() + total, static_cast<int64>(text.size()) - total)) != 0) {
            if (got < 0) {
                failed = true;
                break;
            }
            total += got;
            if (total == static_cast<int64>(text.size())) break;
        }
        // With a bad checksum all 600000 bytes may arrive before the error does, so one more read
        // is tried. Ending early, with fewer bytes than announced, counts as failure too.
        if (!failed) failed = stream->readRaw(out.data(), 1) < 0 || total < static_cast<int64>(text.size());
        EXPECT_TRUE(failed) << c.what;
        stream->release();

        auto* source = new FMemoryStream;
        source->writeRaw(c.data.data(), static_cast<int64>(c.data.size()));
        source->rewind();
        auto* sink = new FMemoryStream;
        EXPECT_FALSE(decompressStream(source, sink, nullptr, nullptr, 0)) << c.what;
        source->release();
        sink->release();
    }
}

TEST(FCompressionStream, notAZlibStreamGivesNothing) {
    FMemoryStream* inner = new FMemoryStream;
    inner->writeRaw("plain text, no zlib", 19);
    inner->rewind();
    auto* stream = new FCompressionStream(inner, nullptr);
    inner->release();
    stream->beginRead(19);
    char8 buffer[32];
    // Zero and a negative error are both accepted here; what matters is that no byte is delivered.
    EXPECT_LT(stream->readRaw(buffer, 32), 1);
    stream->release();
}

TEST(CompressionHelpers, compressAndDecompressStreamRoundTrip) {
    std::string text = randomBytes(200000, 3) + std::string(200000, '\0');
    auto* source = new FMemoryStream;
    source->writeRaw(text.data(), static_cast<int64>(text.size()));
    source->rewind();
    auto* packed = new FMemoryStream;
    FZlibEngine engine;
    ASSERT_TRUE(compressStream(source, packed, &engine, 0.5f, nullptr));
    std::string plain;
    ASSERT_TRUE(zlibInflate(streamBytes(*packed), plain));
    EXPECT_EQ(plain, text);

    // Packing left the position at the end, so unpacking has to start with a rewind.
    packed->rewind();
    auto* sink = new FMemoryStream;
    ASSERT_TRUE(decompressStream(packed, sink, &engine, nullptr, 1000));
    EXPECT_EQ(streamBytes(*sink), text);
    source->release();
    packed->release();
    sink->release();
}

TEST(CompressionHelpers, estimateRatioTellsWhetherCompressionPays) {
    struct Case {
        std::string data;
        // Bounds for packed size divided by plain size. An empty source gives exactly 1, zeros
        // come close to 0, and random bytes end slightly above 1 because the framing is added to
        // data that do not shrink.
        float low, high;
    } cases[] = {
        {"", 1.f, 1.f},
        {std::string(8192, '\0'), 0.f, 0.1f},
        {randomBytes(20000, 4), 1.0001f, 2.f},
    };
    FZlibEngine engine;
    for (const Case& c : cases) {
        auto* source = new FMemoryStream;
        source->writeRaw(c.data.data(), static_cast<int64>(c.data.size()));
        source->rewind();
        float ratio = estimateRatio(source, &engine, 0.5f);
        EXPECT_GE(ratio, c.low);
        EXPECT_LE(ratio, c.high);
        source->release();
    }
}

TEST(CompressionHelpers, unpackToMemoryGivesPlainContent) {
    auto* plainStream = new FMemoryStream;
    IPluxStream* same = unpackToMemory(plainStream);
    // A stream that is not compressed comes back as itself with one more reference, which is why
    // both pointers are released.
    EXPECT_EQ(same, static_cast<IPluxStream*>(plainStream));
    same->release();
    plainStream->release();

    std::string text = randomBytes(5000, 5);
    FMemoryStream* inner = nullptr;
    FCompressionStream* stream = reader(compress(text), 5000, inner);
    IPluxStream* unpacked = unpackToMemory(stream);
    ASSERT_NE(unpacked, nullptr);
    auto* memory = static_cast<FMemoryStream*>(castToCmObject(unpacked));
    EXPECT_EQ(streamBytes(*memory), text);
    unpacked->release();
    stream->release();
}

// A forged entry may claim any unpacked size: above the bound, nothing of it is brought into
// memory, whatever the compressed data really hold.
TEST(CompressionHelpers, unpackHelpersRefuseAnUnpackedSizeAboveTheBound) {
    const std::string packed = compress(randomBytes(5000, 6));
    FMemoryStream* inner = nullptr;
    FCompressionStream* stream = reader(packed, kMaxUnpackToMemory + 1, inner);
    {
        UnpackedStream scope(stream);
        // Above the bound the scope falls back to the stream it was given, while unpackToMemory
        // answers null. Neither takes over the caller's reference, so the stream is released once
        // at the end.
        EXPECT_EQ(scope.get(), static_cast<IPluxStream*>(stream));
    }
    EXPECT_EQ(unpackToMemory(stream), nullptr);
    stream->release();
}

TEST(FStreamProxy, showsAWindowOfItsSource) {
    auto* source = new FMemoryStream;
    std::string data;
    for (int i = 0; i < 1000; ++i) data.push_back(static_cast<char>(i & 0xFF));
    source->writeRaw(data.data(), 1000);
    {
        FStreamProxy proxy(source, 100, 50);
        char8 buffer[80];
        // The window covers source bytes 100 to 149, so a request for 80 stops at 50. Its first
        // byte has the value 100, equal to its offset.
        EXPECT_EQ(proxy.readRaw(buffer, 80), 50);
        EXPECT_EQ(static_cast<uint8>(buffer[0]), 100);
        EXPECT_EQ(proxy.readRaw(buffer, 80), 0);
        EXPECT_EQ(proxy.seek(0, FStreamer::kSeekEnd), 50);
        // Positions outside the window are not errors but are moved to its nearest edge: -10 gives
        // 0, and 60 gives 50.
        EXPECT_EQ(proxy.seek(-10, FStreamer::kSeekSet), 0);
        EXPECT_EQ(proxy.seek(60, FStreamer::kSeekSet), 50);
        int64 size = 0;
        EXPECT_EQ(proxy.getStreamSize(&size), kResultOk);
        EXPECT_EQ(size, 50);
    }
    {
        // A length of 0 opens the window up to the end of the source: 1000 less the start at 100
        // leaves 900.
        FStreamProxy open(source, 100, 0);
        EXPECT_EQ(open.seek(0, FStreamer::kSeekEnd), 900);
    }
    {
        // Two windows share one source, and each keeps a position of its own. The read through b
        // at 500 must not disturb a, whose second read gives byte 1 and not 501.
        FStreamProxy a(source, 0, 10), b(source, 500, 10);
        char8 x, y;
        ASSERT_EQ(a.readRaw(&x, 1), 1);
        ASSERT_EQ(b.readRaw(&y, 1), 1);
        ASSERT_EQ(a.readRaw(&x, 1), 1);
        EXPECT_EQ(x, 1);
        EXPECT_EQ(static_cast<uint8>(y), 500 & 0xFF);
    }
    FStreamProxy none;
    char8 c;
    // Without a source, reading and asking for the position both answer -1, which differs from the
    // 0 at the end of a window.
    EXPECT_EQ(none.readRaw(&c, 1), -1);
    EXPECT_EQ(none.tell(), -1);
    source->release();
}

TEST(FStreamCounter, countsWithoutKeeping) {
    FStreamCounter counter;
    char8 data[20] = {};
    counter.writeRaw(data, 10);
    counter.writeRaw(data, 20);
    EXPECT_EQ(counter.tell(), 30);
    counter.seek(5, FStreamer::kSeekSet);
    // Three bytes written at position 5 end at 8, inside the 30 already counted, so the position
    // changes but the size does not.
    counter.writeRaw(data, 3);
    EXPECT_EQ(counter.tell(), 8);
    EXPECT_EQ(counter.getSize(), 30);
    EXPECT_EQ(counter.seek(-4, FStreamer::kSeekEnd), 26);
    // From 26, going back 100 stops at 0 instead of failing. Only the unknown seek mode in the
    // next check gives -1.
    EXPECT_EQ(counter.seek(-100, FStreamer::kSeekCurrent), 0);
    EXPECT_EQ(counter.seek(1, 7), -1);
    // Clears the counted size as well, unlike a seek to 0, so the counter can be used again from
    // nothing.
    counter.rewind();
    EXPECT_EQ(counter.tell(), 0);
    EXPECT_EQ(counter.getSize(), 0);
}

} // namespace
