// Image codecs of the GDI+-shaped stand-in: the decoder and encoder lists over the core's codec
// table (names, upper-case extension patterns, shared format ids), and images loaded from and
// saved to COM streams and files through a small test format, including the multi-frame save
// sequence and streams or files that are broken.
#include "sequencer/base/strings/codepage.h"
#include "sequencer/foundation/streams/icomstream.h"
#include "sequencer/win/draw/core/imagecodecs.h"
#include "tests/support/tempfolder.h"
#include "tests/win/draw/gdiplus/gdiplustesting.h"

#include <cstdio>
#include <cstring>

namespace {

using namespace gdiplustesting;

// A stream over bytes in memory that can be told to fail its reads or writes.
class MemoryComStream final : public IStream {
public:
    // Write appends here, and Read takes bytes from the position onwards.
    std::vector<uint8_t> bytes;
    // Moved by Read alone. A stream that was just written can therefore be read from its start
    // without a seek.
    size_t position = 0;
    bool failReads = false;
    bool failWrites = false;
    // Starts at 1 for the test that owns the object. Tests compare it to see whether a save still
    // holds on to the stream.
    uint32 references = 1;

    tresult queryInterface(const TUID&, void** obj) override {
        *obj = nullptr;
        return comresult::kNoInterface;
    }
    uint32 addRef() override { return ++references; }
    // Only counts and never deletes, because the streams live on the stack of the tests.
    uint32 release() override { return --references; }
    // A short read still hands over what is left: with 10 bytes remaining and 16 asked for, it
    // copies 10, reports 10 and returns kFalse.
    tresult Read(void* buffer, uint32 count, uint32* done) override {
        if (failReads) return static_cast<tresult>(0x80004005);
        size_t n = std::min<size_t>(count, bytes.size() - position);
        // With nothing to copy, memcpy is skipped, since an empty vector may give a null data
        // pointer.
        if (n > 0) std::memcpy(buffer, bytes.data() + position, n);
        position += n;
        if (done) *done = uint32(n);
        return n == count ? comresult::kOk : comresult::kFalse;
    }
    tresult Write(const void* buffer, uint32 count, uint32* done) override {
        // Fails before anything is appended, so a failed write leaves the bytes as they were.
        if (failWrites) return static_cast<tresult>(0x80004005);
        const auto* p = static_cast<const uint8_t*>(buffer);
        bytes.insert(bytes.end(), p, p + count);
        if (done) *done = count;
        return comresult::kOk;
    }
    // Seeking and asking for the size are refused here and below, so loading and saving have to
    // manage with Read, Write and Commit.
    tresult Seek(int64, uint32, uint64*) override { return comresult::kNotImplemented; }
    tresult SetSize(uint64) override { return comresult::kNotImplemented; }
    tresult CopyTo(IStream*, uint64, uint64*, uint64*) override { return comresult::kNotImplemented; }
    tresult Commit(uint32) override { return comresult::kOk; }
    tresult Revert() override { return comresult::kNotImplemented; }
    tresult LockRegion(uint64, uint64, uint32) override { return comresult::kNotImplemented; }
    tresult UnlockRegion(uint64, uint64, uint32) override { return comresult::kNotImplemented; }
    tresult Stat(ComStreamStat*, uint32) override { return comresult::kNotImplemented; }
    tresult Clone(IStream**) override { return comresult::kNotImplemented; }
};

// The test format "RAW": "RAW1", width and height (one byte each), the alpha flag, then
// straight BGRA pixels.
bool rawMatches(const uint8_t* data, size_t size) {
    // The size is tested first so that the comparison never reads past the end of shorter data.
    return size >= 4 && std::memcmp(data, "RAW1", 4) == 0;
}

// Relies on the signature having been matched already and does not look at it again. The header
// takes 7 bytes: 4 for the signature, then width, height and the alpha flag.
bool rawDecode(const uint8_t* data, size_t size, core::DecodedImage& out) {
    if (size < 7) return false;
    size_t pixels = size_t(data[4]) * data[5] * 4;
    // The length must fit exactly, so both missing and surplus bytes are refused: a 2 by 1 image
    // needs 7 + 8 = 15. A 0 by 0 image of 7 bytes passes, so refusing an image without a size is
    // left to the caller.
    if (size != 7 + pixels) return false;
    out.width = data[4];
    out.height = data[5];
    out.hasAlpha = data[6] != 0;
    out.pixels.assign(data + 7, data + size);
    return true;
}

// Width and height are stored in one byte each, so this suits only images up to 255 pixels a side.
bool rawEncode(const core::DecodedImage& image, std::vector<uint8_t>& out) {
    const uint8_t head[] = {
        'R', 'A', 'W', '1', uint8_t(image.width), uint8_t(image.height), uint8_t(image.hasAlpha)};
    out.insert(out.end(), head, head + sizeof head);
    out.insert(out.end(), image.pixels.begin(), image.pixels.end());
    return true;
}

// Always fails and writes nothing, which lets a test see what a save reports when the encoder
// itself gives up.
bool refuseEncode(const core::DecodedImage&, std::vector<uint8_t>&) {
    return false;
}

// Builds the file that rawEncode would write. Each pixel goes out lowest byte first, so 0x80FF0000
// becomes 00 00 FF 80, that is blue, green, red, alpha. The pixel count is not checked against the
// size, so callers can also build files that do not fit.
std::vector<uint8_t> rawFile(uint8_t width, uint8_t height, bool alpha, const std::vector<uint32_t>& pixels) {
    std::vector<uint8_t> file = {'R', 'A', 'W', '1', width, height, uint8_t(alpha)};
    for (uint32_t p : pixels)
        for (int i = 0; i < 4; ++i) file.push_back(uint8_t(p >> (8 * i)));
    return file;
}

// The length of -1 means the text ends at its terminating zero. A null pointer becomes visible
// text, so a missing string fails a comparison and does not crash the test.
std::string plusCodecText(const WCHAR* value) {
    return value ? utf16ToUtf8(value, -1) : std::string("(null)");
}

struct Lists {
    std::vector<uint8_t> buffer;
    UINT count = 0;
    // Points into the buffer, so the entries are valid only while this object lives and its buffer
    // is not resized.
    const ImageCodecInfo* infos() const { return reinterpret_cast<const ImageCodecInfo*>(buffer.data()); }
};

// Takes two calls: the first reports the count and the size in bytes, and the second must be given
// exactly those two numbers. The size is asked for separately because it need not be the count
// times the size of one entry.
Lists decoders() {
    Lists lists;
    UINT size = 0;
    EXPECT_EQ(GdipGetImageDecodersSize(&lists.count, &size), Ok);
    lists.buffer.resize(size);
    EXPECT_EQ(GdipGetImageDecoders(lists.count, size, reinterpret_cast<ImageCodecInfo*>(lists.buffer.data())),
              Ok);
    return lists;
}

Lists encoders() {
    Lists lists;
    UINT size = 0;
    EXPECT_EQ(GdipGetImageEncodersSize(&lists.count, &size), Ok);
    lists.buffer.resize(size);
    EXPECT_EQ(GdipGetImageEncoders(lists.count, size, reinterpret_cast<ImageCodecInfo*>(lists.buffer.data())),
              Ok);
    return lists;
}

// Returns the first entry with that name, or null. The pointer leads into the buffer of the given
// lists, which therefore must outlive it.
const ImageCodecInfo* named(const Lists& lists, const std::string& name) {
    for (UINT i = 0; i < lists.count; ++i)
        if (plusCodecText(lists.infos()[i].FormatDescription) == name) return &lists.infos()[i];
    return nullptr;
}

class GdiplusCodecs : public GdiplusTest {
protected:
    // The test codecs have to be in the core's table before a test asks for the lists. RAW works
    // in both directions, while the added GIF codec only encodes.
    void SetUp() override {
        GdiplusTest::SetUp();
        core::ImageCodec raw;
        raw.name = u"RAW";
        raw.extensions = {u"raw", u"rw1"};
        raw.mimeType = u"image/x-raw";
        raw.canDecode = raw.canEncode = true;
        raw.decode = rawDecode;
        raw.encode = rawEncode;
        raw.matches = rawMatches;
        core::addTestCodec(raw);
        core::ImageCodec gifWriter;
        gifWriter.name = u"GIF";
        gifWriter.extensions = {u"gif"};
        gifWriter.canEncode = true;
        // This codec has neither a decoder nor a signature test, so it must not appear among the
        // decoders or be chosen for loading.
        gifWriter.encode = refuseEncode;
        core::addTestCodec(gifWriter);
    }
    void TearDown() override {
        // The codec table is shared by the whole program, so the added codecs are taken out again
        // before the next test runs.
        core::removeTestCodecs();
        GdiplusTest::TearDown();
    }

    CLSID rawEncoder() {
        Lists list = encoders();
        const ImageCodecInfo* info = named(list, "RAW");
        EXPECT_NE(info, nullptr);
        // Copies the id out because the list is destroyed on return. If RAW is missing, the
        // failure is recorded above and an empty id is returned, so the test goes on.
        return info ? info->Clsid : CLSID{};
    }
};

TEST_F(GdiplusCodecs, listsEveryCodecOncePerDirection) {
    Lists decoding = decoders();
    Lists encoding = encoders();
    size_t canDecode = 0, canEncode = 0;
    for (const core::ImageCodec& codec : core::imageCodecs()) {
        // Counts a codec only if it claims the direction and also has the function for it. Each
        // true result adds 1.
        canDecode += codec.canDecode && codec.decode;
        canEncode += codec.canEncode && codec.encode;
    }
    EXPECT_EQ(decoding.count, canDecode);
    EXPECT_EQ(encoding.count, canEncode);
    for (UINT i = 0; i < decoding.count; ++i)
        EXPECT_NE(decoding.infos()[i].Flags & ImageCodecFlagsDecoder, 0u);
    for (UINT i = 0; i < encoding.count; ++i)
        EXPECT_NE(encoding.infos()[i].Flags & ImageCodecFlagsEncoder, 0u);

    struct Case {
        const char* name;
        const char* extensions;
    };
    // The patterns follow the order of each codec's extensions, so RAW's raw and rw1 become
    // *.RAW;*.RW1.
    for (Case c : {Case{"PNG", "*.PNG"}, Case{"JPEG", "*.JPG;*.JPEG;*.JPE;*.JFIF"},
                   Case{"BMP", "*.BMP;*.DIB"}, Case{"GIF", "*.GIF"}, Case{"RAW", "*.RAW;*.RW1"}}) {
        SCOPED_TRACE(c.name);
        const ImageCodecInfo* info = named(decoding, c.name);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(plusCodecText(info->FilenameExtension), c.extensions);
    }
    EXPECT_EQ(plusCodecText(named(decoding, "RAW")->MimeType), "image/x-raw");
}

TEST_F(GdiplusCodecs, formatIdsJoinTheDirectionsOfAFormat) {
    Lists decoding = decoders();
    Lists encoding = encoders();
    const ImageCodecInfo* rawIn = named(decoding, "RAW");
    const ImageCodecInfo* rawOut = named(encoding, "RAW");
    const ImageCodecInfo* gifIn = named(decoding, "GIF");
    ASSERT_TRUE(rawIn && rawOut && gifIn);
    EXPECT_EQ(rawIn->FormatID, rawOut->FormatID);
    // The format id is common to both directions, but the class id has to tell the decoder from
    // the encoder, since saving picks its encoder by it.
    EXPECT_FALSE(rawIn->Clsid == rawOut->Clsid);
    EXPECT_FALSE(rawIn->FormatID == gifIn->FormatID);
    // The encoder-only GIF codec the test added shares the GIF decoder's format.
    bool gifWriterFound = false;
    // Walks the whole list and does not stop at the first match as named does, so every GIF
    // encoder is checked if there is more than one.
    for (UINT i = 0; i < encoding.count; ++i)
        if (plusCodecText(encoding.infos()[i].FormatDescription) == "GIF") {
            gifWriterFound = true;
            EXPECT_EQ(encoding.infos()[i].FormatID, gifIn->FormatID);
        }
    EXPECT_TRUE(gifWriterFound);
}

TEST_F(GdiplusCodecs, listsRefuseAnotherCountOrSize) {
    UINT count = 0, size = 0;
    ASSERT_EQ(GdipGetImageDecodersSize(&count, &size), Ok);
    // Has more room than the size passed on, so the refusals below come from the numbers given and
    // not from a lack of memory.
    std::vector<uint8_t> buffer(size + 64);
    auto* infos = reinterpret_cast<ImageCodecInfo*>(buffer.data());
    EXPECT_EQ(GdipGetImageDecoders(count, size - 1, infos), InvalidParameter);
    EXPECT_EQ(GdipGetImageDecoders(count + 1, size, infos), InvalidParameter);
    EXPECT_EQ(GdipGetImageDecoders(count, size, nullptr), InvalidParameter);
    EXPECT_EQ(GdipGetImageDecodersSize(nullptr, &size), InvalidParameter);
}

TEST_F(GdiplusCodecs, imagesRoundTripThroughStreams) {
    struct Case {
        const char* name;
        bool alpha;
        std::vector<uint32_t> pixels;
        PixelFormat loadedAs;
    };
    // The pixel 0x01020304 would lose its colours if it were premultiplied on the way, since 2 * 1
    // / 255 rounds to 0. The file's alpha flag decides the format of the loaded bitmap.
    const Case cases[] = {
        {"with alpha", true, {0x80FF0000, 0x01020304}, PixelFormat32bppARGB},
        {"opaque", false, {0xFF102030, 0xFF405060}, PixelFormat32bppRGB},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryComStream in;
        in.bytes = rawFile(2, 1, c.alpha, c.pixels);
        GpImage* image = nullptr;
        ASSERT_EQ(GdipLoadImageFromStream(&in, &image), Ok);
        EXPECT_EQ(pixelFormatOf(image), c.loadedAs);
        EXPECT_EQ(readPixels(static_cast<GpBitmap*>(image)), c.pixels);

        MemoryComStream out;
        CLSID encoder = rawEncoder();
        ASSERT_EQ(GdipSaveImageToStream(image, &out, &encoder, nullptr), Ok);
        // Equal bytes also cover the header, so the alpha flag must survive loading and saving
        // along with the pixels.
        EXPECT_EQ(out.bytes, in.bytes);
        GdipDisposeImage(image);
    }
}

TEST_F(GdiplusCodecs, theBuiltInFormatsReadBackWhatTheyWrote) {
    struct Case {
        const char* format;
        std::vector<uint32_t> pixels;
        PixelFormat loadedAs;
        int tolerance;
    };
    // All bitmaps are saved from the ARGB format. The opaque PNG still loads as RGB, so there the
    // loaded format follows the pixels and not the format that was saved. JPEG is lossy, so it
    // gets a flat grey and a tolerance of 3 in each channel.
    const Case cases[] = {
        {"PNG", {0x80FF0000, 0x00000000, 0xFF00FF00, 0x01020304}, PixelFormat32bppARGB, 0},
        {"PNG", {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0}, PixelFormat32bppRGB, 0},
        {"BMP", {0x80FF0000, 0x00000000, 0xFF00FF00, 0x01020304}, PixelFormat32bppARGB, 0},
        {"JPEG", {0xFF808080, 0xFF808080, 0xFF808080, 0xFF808080}, PixelFormat32bppRGB, 3},
    };
    Lists encoding = encoders();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        const ImageCodecInfo* encoder = named(encoding, c.format);
        ASSERT_NE(encoder, nullptr);
        GpBitmap* bitmap = nullptr;
        ASSERT_EQ(GdipCreateBitmapFromScan0(2, 2, 0, PixelFormat32bppARGB, nullptr, &bitmap), Ok);
        ASSERT_EQ(writePixels(bitmap, c.pixels), Ok);
        MemoryComStream stream;
        ASSERT_EQ(GdipSaveImageToStream(bitmap, &stream, &encoder->Clsid, nullptr), Ok);
        GdipDisposeImage(bitmap);
        GpImage* image = nullptr;
        // Reading starts at the first byte because writing did not move the stream's position.
        ASSERT_EQ(GdipLoadImageFromStream(&stream, &image), Ok);
        EXPECT_EQ(pixelFormatOf(image), c.loadedAs);
        std::vector<uint32_t> back = readPixels(static_cast<GpBitmap*>(image));
        // Must stop the test on a mismatch, because the loop below indexes both vectors by the
        // same count.
        ASSERT_EQ(back.size(), c.pixels.size());
        // Channels are compared one at a time, since a difference of 1 in red would look like
        // 65536 in the whole value.
        for (size_t i = 0; i < back.size(); ++i)
            for (int shift = 0; shift < 32; shift += 8)
                EXPECT_NEAR(int(back[i] >> shift & 0xFF), int(c.pixels[i] >> shift & 0xFF), c.tolerance)
                    << "pixel " << i << " bits " << shift;
        GdipDisposeImage(image);
    }
}

TEST_F(GdiplusCodecs, badInputGivesNoImage) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool failReads;
        GpStatus status;
    };
    // The full file has 7 + 16 = 23 bytes. With one dropped the signature still matches, but
    // rawDecode refuses the length.
    std::vector<uint8_t> truncated = rawFile(2, 2, true, {1, 2, 3, 4});
    truncated.pop_back();
    // The status tells how far loading got: UnknownImageFormat if no codec recognises the bytes,
    // GenericError if one does but yields no usable image, and Win32Error if the stream cannot be
    // read, even though its bytes are valid.
    const Case cases[] = {
        {"no known signature", {'X', 'Y', 'Z', '1', 0, 0}, false, UnknownImageFormat},
        {"empty", {}, false, UnknownImageFormat},
        {"truncated", truncated, false, GenericError},
        {"no size", rawFile(0, 0, true, {}), false, GenericError},
        {"failing stream", rawFile(1, 1, true, {1}), true, Win32Error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryComStream in;
        in.bytes = c.bytes;
        in.failReads = c.failReads;
        // A non-null marker, never dereferenced, that shows each failed load setting the pointer
        // to null.
        GpImage* image = reinterpret_cast<GpImage*>(1);
        EXPECT_EQ(GdipLoadImageFromStream(&in, &image), c.status);
        EXPECT_EQ(image, nullptr);
    }
}

TEST_F(GdiplusCodecs, savingReportsEncoderAndStreamFailures) {
    Drawing drawing(1, 1);
    MemoryComStream out;
    CLSID unknown{0x12345678, 1, 2, {}};
    EXPECT_EQ(GdipSaveImageToStream(drawing.bitmap, &out, &unknown, nullptr), InvalidParameter);
    Lists encoding = encoders();
    const ImageCodecInfo* gifWriter = named(encoding, "GIF");
    ASSERT_NE(gifWriter, nullptr);
    EXPECT_EQ(GdipSaveImageToStream(drawing.bitmap, &out, &gifWriter->Clsid, nullptr), GenericError);
    out.failWrites = true;
    CLSID raw = rawEncoder();
    EXPECT_EQ(GdipSaveImageToStream(drawing.bitmap, &out, &raw, nullptr), Win32Error);
    // The same stream served all three saves, so this also shows that the unknown encoder and the
    // refusing one wrote nothing.
    EXPECT_TRUE(out.bytes.empty());
}

TEST_F(GdiplusCodecs, aMultiFrameSaveWritesAtTheFlush) {
    Drawing first(1, 1);
    Drawing second(1, 1);
    writePixels(first.bitmap, {0xFF0000FF});
    writePixels(second.bitmap, {0xFF00FF00});
    auto parameters = [](int32_t value) {
        // The parameter block holds only a pointer to its value, so the value has to outlive the
        // call. All blocks share this one variable, and making a new block changes what the
        // earlier ones point to.
        static int32_t stored;
        stored = value;
        EncoderParameters p;
        p.Count = 1;
        p.Parameter[0].Guid = EncoderSaveFlag;
        p.Parameter[0].NumberOfValues = 1;
        p.Parameter[0].Type = EncoderParameterValueTypeLong;
        p.Parameter[0].Value = &stored;
        return p;
    };
    MemoryComStream out;
    CLSID raw = rawEncoder();
    EncoderParameters multi = parameters(EncoderValueMultiFrame);
    // The multi-frame flag opens a save sequence on the first bitmap. Nothing is written yet, and
    // the stream is kept for later, which shows as a second reference.
    ASSERT_EQ(GdipSaveImageToStream(first.bitmap, &out, &raw, &multi), Ok);
    EXPECT_TRUE(out.bytes.empty());
    EXPECT_EQ(out.references, 2u);
    EncoderParameters page = parameters(EncoderValueFrameDimensionPage);
    // The sequence belongs to the first bitmap, so that one is passed as the image being saved and
    // the second only as the frame to add.
    EXPECT_EQ(GdipSaveAddImage(first.bitmap, second.bitmap, &page), Ok);
    EncoderParameters flush = parameters(EncoderValueFlush);
    ASSERT_EQ(GdipSaveAdd(first.bitmap, &flush), Ok);
    // A format of one frame keeps the first.
    EXPECT_EQ(out.bytes, rawFile(1, 1, true, {0xFF0000FF}));
    // The flush ends the sequence and gives the stream back, so the caller's own reference is the
    // only one left.
    EXPECT_EQ(out.references, 1u);
    // With the sequence closed, another flush is refused and does not write the file twice.
    EXPECT_EQ(GdipSaveAdd(first.bitmap, &flush), WrongState);
    // The second bitmap was only a frame in the sequence and never began one of its own.
    EXPECT_EQ(GdipSaveAddImage(second.bitmap, first.bitmap, &page), WrongState);
}

TEST_F(GdiplusCodecs, filesDecodeByTheirSignature) {
    TempFolder folder("gdipluscodecs");
    ASSERT_TRUE(folder.ok());
    // The extension says nothing: the bytes name the format.
    std::string path = folder.nativeOf("picture.png");
    std::vector<uint8_t> file = rawFile(1, 2, true, {0x11223344, 0x55667788});
    std::FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(file.data(), 1, file.size(), out);
    // Closing writes out any buffered bytes, so it has to come before the file is loaded.
    std::fclose(out);
    // Turns each byte into one UTF-16 unit, which relies on the folder's path being plain ASCII.
    std::u16string wide(path.begin(), path.end());
    GpBitmap* bitmap = nullptr;
    ASSERT_EQ(GdipCreateBitmapFromFile(wide.c_str(), &bitmap), Ok);
    EXPECT_EQ(readPixels(bitmap), (std::vector<uint32_t>{0x11223344, 0x55667788}));
    GdipDisposeImage(bitmap);
    std::u16string missing = wide + u".gone";
    EXPECT_EQ(GdipCreateBitmapFromFile(missing.c_str(), &bitmap), FileNotFound);
    // The pointer still held the disposed bitmap before this call, so a failed load must clear it.
    EXPECT_EQ(bitmap, nullptr);
    EXPECT_EQ(GdipCreateBitmapFromResource(nullptr, u"NoSuchBitmap", &bitmap), InvalidParameter);
}

} // namespace
