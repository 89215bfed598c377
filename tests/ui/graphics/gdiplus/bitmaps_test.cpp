// The "GDI+" back end's bitmaps: making them (empty, from files, streams and GDI bitmaps), the
// formats they are held in, pixel locks, GDI copies, refusing bad input, and freeing them after
// GDI+ has stopped.
#include "sequencer/ui/graphics/gdiplus/gdiplusbitmaps.h"

#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/foundation/streams/ipluxstream.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusfactory.h"
#include "sequencer/win/draw/core/callrecorder.h"
#include "sequencer/win/draw/core/gdi.h"
#include "sequencer/win/draw/gdiplus/gdiplusflat.h"
#include "tests/support/bytes.h"
#include "tests/support/littlememory.h"
#include "tests/support/tempfolder.h"
#include "tests/ui/graphics/bgrapixel.h"
#include "tests/ui/graphics/gdiplus/gdiplustestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace Graphics;
using gdiplustest::ForeignBitmap;

using graphicstest::Pixel;

namespace {

// A 24-bit BMP file (bottom-up rows padded to four bytes) of width x height whose pixel (x, y)
// is red x * 40, green y * 40, blue 200.
std::string bmp24(int32 width, int32 height, int32 headerWidth = 0, int32 headerHeight = 0) {
    // Rows are rounded up to a multiple of four bytes: three pixels take 9 bytes and fill 12.
    int32 rowBytes = (width * 3 + 3) & ~3;
    // The pixels follow 14 bytes of file header and 40 of info header. Fields not set below stay
    // zero, among them the compression, which then means plain pixels.
    std::string file(54 + size_t(rowBytes) * size_t(height), '\0');
    auto put16 = [&](size_t at, uint32 v) {
        file[at] = char(v & 0xFF);
        file[at + 1] = char((v >> 8) & 0xFF);
    };
    // BMP fields are little-endian, so the low half goes first.
    auto put32 = [&](size_t at, uint32 v) {
        put16(at, v & 0xFFFF);
        put16(at + 2, v >> 16);
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, uint32(file.size()));
    put32(10, 54);
    put32(14, 40);
    // A header size other than zero replaces the true one, which lets a test make a file that
    // promises far more pixels than it holds.
    put32(18, uint32(headerWidth ? headerWidth : width));
    put32(22, uint32(headerHeight ? headerHeight : height));
    put16(26, 1);
    put16(28, 24);
    for (int32 y = 0; y < height; ++y)
        for (int32 x = 0; x < width; ++x) {
            // The last row comes first in the file: with two rows, y = 0 lands one whole row after
            // byte 54. A loader that forgot to flip the image would show the green steps upside
            // down.
            size_t at = 54 + size_t(height - 1 - y) * size_t(rowBytes) + size_t(x) * 3;
            // The bytes of a pixel run blue, green, red. A step of 40 stays within a byte up to
            // coordinate 6, which gives 240; larger images would repeat colours.
            file[at] = char(200);
            file[at + 1] = char(y * 40);
            file[at + 2] = char(x * 40);
        }
    return file;
}

// The file with its resolution set in pixels per metre.
std::string withResolution(std::string file, uint32 perMetreX, uint32 perMetreY) {
    // Bytes 38 and 42 start the horizontal and vertical resolution, low byte first: 5906 is 0x1712
    // and is written as 12, 17, 0, 0.
    for (int i = 0; i < 4; ++i) {
        file[38 + i] = char((perMetreX >> (8 * i)) & 0xFF);
        file[42 + i] = char((perMetreY >> (8 * i)) & 0xFF);
    }
    return file;
}

// The pixels of a bitmap through one lock of the given flags, row by row.
std::vector<Pixel> readPixels(IBitmap* bitmap, int32 flags) {
    std::vector<Pixel> pixels;
    Point size;
    bitmap->getSize(&size);
    IBitmapAccessor* accessor = bitmap->lock(flags);
    // A refused lock gives an empty list, so callers check the size before they index into it.
    if (!accessor) return pixels;
    for (int32 y = 0; y < int32(size.y); ++y) {
        auto* row = static_cast<const uint8*>(accessor->getRow(y));
        for (int32 x = 0; x < int32(size.x); ++x)
            pixels.push_back({row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]});
    }
    // The accessor has to go before the next lock, because a bitmap grants one at a time.
    accessor->release();
    return pixels;
}

// Asks GDI+ itself for the format of the store. A lock cannot tell, since it converts the pixels
// to the form its flags ask for. The bitmap must be one of this back end, as the result of the
// cast is used unchecked.
win32::PixelFormat heldFormat(IBitmap* bitmap) {
    win32::PixelFormat format = 0;
    win32::GdipGetImagePixelFormat(GdiPlusBitmap::fromUnknown(bitmap)->getGpBitmap(), &format);
    return format;
}

// A started GDI+ factory and its bitmap factory.
class GdiPlusBitmapObjectTest : public gdiplustest::GdiPlusBitmapsTest {
protected:
    // Releases its stream before it returns, so the bitmap has to stand on its own. The caller
    // owns the bitmap, which is null when the bytes hold no image.
    IBitmap* fromBytes(const std::string& bytes) {
        auto* stream = new FMemoryStream;
        fillStream(*stream, bytes);
        IBitmap* bitmap = bitmaps->loadStream(static_cast<FObject*>(stream));
        stream->release();
        return bitmap;
    }
};

TEST_F(GdiPlusBitmapObjectTest, createBitmapTruncatesItsSizeAndRefusesSizesNoBitmapCanHave) {
    struct Case {
        double width, height;
        bool made;
        double madeWidth, madeHeight;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The size is cut to whole pixels before it is judged, so 0.9 becomes 0 and is refused. The
    // last case has sides that are fine one by one, but at four bytes a pixel it needs
    // 1,073,807,360 bytes, just over 2 to the power of 30. NaN and 1e12 have to be caught before
    // they are converted, as neither has a defined int32 value.
    const Case cases[] = {
        {10.9, 3.2, true, 10, 3},    {1, 1, true, 1, 1},          {0.9, 5, false, 0, 0},
        {0, 5, false, 0, 0},         {-3, 5, false, 0, 0},        {5, -1, false, 0, 0},
        {nan, 5, false, 0, 0},       {5, nan, false, 0, 0},       {1e12, 1, false, 0, 0},
        {30000, 30000, false, 0, 0}, {16384, 16385, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        Point size{c.width, c.height};
        IBitmap* bitmap = bitmaps->createBitmap(&size);
        ASSERT_EQ(bitmap != nullptr, c.made);
        if (!bitmap) continue;
        Point got;
        // The size comes back through the argument, and the same pointer is the return value.
        EXPECT_EQ(bitmap->getSize(&got), &got);
        EXPECT_EQ(got.x, c.madeWidth);
        EXPECT_EQ(got.y, c.madeHeight);
        EXPECT_EQ(heldFormat(bitmap), win32::PixelFormat32bppARGB);
        bitmap->release();
    }
    EXPECT_EQ(bitmaps->createBitmap(nullptr), nullptr);
}

TEST_F(GdiPlusBitmapObjectTest, accessorAddressesEveryRowAndNoOtherOfTheLockedBitmap) {
    Point size{10, 3};
    IBitmap* bitmap = bitmaps->createBitmap(&size);
    ASSERT_NE(bitmap, nullptr);
    IBitmapAccessor* accessor = bitmap->lock(0);
    ASSERT_NE(accessor, nullptr);
    EXPECT_EQ(accessor->getFormat(), IBitmapAccessor::kFormatBGRA32);
    // Ten pixels of four bytes each, with no padding.
    EXPECT_EQ(accessor->getRowBytes(), 40);
    auto* first = static_cast<uint8*>(accessor->getRow(0));
    ASSERT_NE(first, nullptr);
    // Rows run downwards in memory from row 0, so row 2 starts 80 bytes further on. The rows just
    // outside, 3 and -1, give null rather than an address beyond the locked pixels.
    EXPECT_EQ(static_cast<uint8*>(accessor->getRow(2)), first + 2 * 40);
    EXPECT_EQ(accessor->getRow(3), nullptr);
    EXPECT_EQ(accessor->getRow(-1), nullptr);
    accessor->release();
    bitmap->release();
}

TEST_F(GdiPlusBitmapObjectTest, writtenPixelsReadBackExactlyAndPremultipliedOnRequest) {
    Point size{2, 1};
    IBitmap* bitmap = bitmaps->createBitmap(&size);
    ASSERT_NE(bitmap, nullptr);
    IBitmapAccessor* writer = bitmap->lock(IBitmap::kWrite);
    ASSERT_NE(writer, nullptr);
    const uint8 written[8] = {10, 20, 250, 128, 1, 2, 3, 255};
    std::memcpy(writer->getRow(0), written, sizeof written);
    // Releasing the accessor ends the lock. Until then the reads below would get no lock at all.
    writer->release();

    std::vector<Pixel> straight = readPixels(bitmap, 0);
    ASSERT_EQ(straight.size(), 2u);
    EXPECT_EQ(straight[0], (Pixel{10, 20, 250, 128}));
    EXPECT_EQ(straight[1], (Pixel{1, 2, 3, 255}));

    std::vector<Pixel> premultiplied = readPixels(bitmap, IBitmap::kPremultiplied);
    ASSERT_EQ(premultiplied.size(), 2u);
    // Premultiplying scales red to 250 * 128 / 255, about 125.5, so either neighbour is accepted.
    // The opaque second pixel is scaled by 255 / 255 and has to come back unchanged.
    EXPECT_NEAR(premultiplied[0].r, 250 * 128 / 255.0, 1);
    EXPECT_NEAR(premultiplied[0].g, 20 * 128 / 255.0, 1);
    EXPECT_EQ(premultiplied[0].a, 128);
    EXPECT_EQ(premultiplied[1], (Pixel{1, 2, 3, 255}));
    bitmap->release();
}

TEST_F(GdiPlusBitmapObjectTest, aReadLockWritesNothingBack) {
    Point size{1, 1};
    IBitmap* bitmap = bitmaps->createBitmap(&size);
    ASSERT_NE(bitmap, nullptr);
    IBitmapAccessor* reader = bitmap->lock(0);
    ASSERT_NE(reader, nullptr);
    // The memory of a read lock can be written to, but the change must be dropped on release. The
    // new bitmap then still reads as fully transparent black.
    std::memset(reader->getRow(0), 0x7F, 4);
    reader->release();
    EXPECT_EQ(readPixels(bitmap, 0), (std::vector<Pixel>{{0, 0, 0, 0}}));
    bitmap->release();
}

TEST_F(GdiPlusBitmapObjectTest, pixelsWrittenThroughALockAreWhatADeviceDraws) {
    Point sourceSize{2, 2}, targetSize{4, 4};
    IBitmap* source = bitmaps->createBitmap(&sourceSize);
    IBitmap* target = bitmaps->createBitmap(&targetSize);
    ASSERT_NE(source, nullptr);
    ASSERT_NE(target, nullptr);
    IBitmapAccessor* writer = source->lock(IBitmap::kWrite);
    ASSERT_NE(writer, nullptr);
    for (int32 y = 0; y < 2; ++y) {
        auto* row = static_cast<uint8*>(writer->getRow(y));
        // Blue 0x10, green 0x20, red 0xF0 and full alpha. Opaque pixels replace what is below
        // them, so the drawn ones can be compared exactly.
        for (int32 x = 0; x < 2; ++x) std::memcpy(row + x * 4, "\x10\x20\xF0\xFF", 4);
    }
    writer->release();

    IDrawDevice* device = factory->createBitmapDevice(target);
    ASSERT_NE(device, nullptr);
    Rect whole{0, 0, 2, 2};
    Point at{1, 1};
    EXPECT_EQ(device->drawBitmap(source, &whole, &at, 1.0), kDone);
    device->release();

    std::vector<Pixel> drawn = readPixels(target, 0);
    ASSERT_EQ(drawn.size(), 16u);
    const Pixel red{0x10, 0x20, 0xF0, 0xFF}, clear{0, 0, 0, 0};
    for (int32 y = 0; y < 4; ++y)
        for (int32 x = 0; x < 4; ++x) {
            // A 2 x 2 source placed at (1, 1) covers columns and rows 1 and 2. The ring around it
            // has to stay clear, which shows that drawing neither shifts nor smears the edges.
            bool inside = x >= 1 && x < 3 && y >= 1 && y < 3;
            EXPECT_EQ(drawn[size_t(y * 4 + x)], inside ? red : clear) << x << ", " << y;
        }
    source->release();
    target->release();
}

TEST_F(GdiPlusBitmapObjectTest, oneLockAtATime) {
    Point size{4, 4};
    IBitmap* bitmap = bitmaps->createBitmap(&size);
    ASSERT_NE(bitmap, nullptr);
    IBitmapAccessor* first = bitmap->lock(IBitmap::kWrite);
    ASSERT_NE(first, nullptr);
    // The second lock is refused even though it only reads.
    EXPECT_EQ(bitmap->lock(0), nullptr);
    first->release();
    IBitmapAccessor* again = bitmap->lock(0);
    EXPECT_NE(again, nullptr);
    if (again) again->release();
    bitmap->release();
}

TEST_F(GdiPlusBitmapObjectTest, anEmptyBitmapHasNoSizeAndNoPixels) {
    // A bitmap object that wraps no GDI+ image. Each method has to cope with that.
    auto* empty = new GdiPlusBitmap(nullptr);
    // Starts at 7 so that the zeros below prove that getSize wrote them.
    Point size{7, 7};
    empty->getSize(&size);
    EXPECT_EQ(size.x, 0);
    EXPECT_EQ(size.y, 0);
    EXPECT_EQ(empty->lock(0), nullptr);
    bool mustDelete = false;
    EXPECT_EQ(bitmaps->getHBITMAP(empty, &mustDelete), nullptr);
    // Without a handle there is nothing to delete, so the flag must not tell the caller otherwise.
    EXPECT_FALSE(mustDelete);
    empty->release();
}

TEST_F(GdiPlusBitmapObjectTest, aFileIsHeldPremultipliedAndReadsStraight) {
    TempFolder folder("gdiplusbitmap");
    ASSERT_TRUE(folder.ok());
    folder.writeFile("rgb.bmp", bmp24(3, 2));
    FNPath path = folder.path("rgb.bmp");
    IBitmap* bitmap = bitmaps->loadFile(static_cast<FObject*>(&path));
    ASSERT_NE(bitmap, nullptr);
    Point size;
    bitmap->getSize(&size);
    EXPECT_EQ(size.x, 3);
    EXPECT_EQ(size.y, 2);
    // The store is premultiplied, yet a lock with no flags gives straight pixels. At alpha 255
    // both forms are the same, so the colours below are exact.
    EXPECT_EQ(heldFormat(bitmap), win32::PixelFormat32bppPARGB);
    std::vector<Pixel> pixels = readPixels(bitmap, 0);
    ASSERT_EQ(pixels.size(), 6u);
    // Pixel (2, 1), for example, has to read blue 200, green 40, red 80.
    for (int32 y = 0; y < 2; ++y)
        for (int32 x = 0; x < 3; ++x)
            EXPECT_EQ(pixels[size_t(y * 3 + x)], (Pixel{200, uint8(y * 40), uint8(x * 40), 255}));
    bitmap->release();
}

TEST_F(GdiPlusBitmapObjectTest, aStreamIsCopiedIntoAStraightBitmapThatOutlivesIt) {
    auto* stream = new FMemoryStream;
    fillStream(*stream, bmp24(2, 2));
    IBitmap* bitmap = bitmaps->loadStream(static_cast<FObject*>(stream));
    // The stream's bytes are overwritten before any pixel is read. GDI+ may decode an image late
    // and go back to its stream for it, so a bitmap that was not a full copy would show up here.
    fillStream(*stream, std::string(200, 'x'));
    stream->release();
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(heldFormat(bitmap), win32::PixelFormat32bppARGB);
    EXPECT_EQ(
        readPixels(bitmap, 0),
        (std::vector<Pixel>{{200, 0, 0, 255}, {200, 0, 40, 255}, {200, 40, 0, 255}, {200, 40, 40, 255}}));
    bitmap->release();
}

TEST_F(GdiPlusBitmapObjectTest, aStreamCopyKeepsTheImageResolution) {
    // 5906 pixels per metre is 150 dots per inch, 2835 is 72.
    IBitmap* bitmap = fromBytes(withResolution(bmp24(2, 2), 5906, 2835));
    ASSERT_NE(bitmap, nullptr);
    win32::REAL dpiX = 0, dpiY = 0;
    win32::GdipGetImageHorizontalResolution(GdiPlusBitmap::fromUnknown(bitmap)->getGpBitmap(), &dpiX);
    win32::GdipGetImageVerticalResolution(GdiPlusBitmap::fromUnknown(bitmap)->getGpBitmap(), &dpiY);
    // A metre is 39.37 inches, so the whole numbers in the file give 150.01 and 72.01. The two
    // axes differ so that a swap would be noticed.
    EXPECT_NEAR(dpiX, 150, 0.1);
    EXPECT_NEAR(dpiY, 72, 0.1);
    bitmap->release();
}

TEST_F(GdiPlusBitmapObjectTest, badFilesAndStreamsGiveNoBitmap) {
    // The file has 102 bytes: 54 of headers and four rows of 12. Without the last 20 it still
    // holds two full rows, and such a partial image must be refused too.
    std::string whole = bmp24(4, 4);
    struct Case {
        const char* what;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"no image", "hello, this is no image at all"},
        {"header only", whole.substr(0, 54)},
        {"truncated pixels", whole.substr(0, whole.size() - 20)},
        {"30000 x 30000 header", bmp24(4, 4, 30000, 30000)},
        {"random bytes", randomBytes(300, 16)},
    };
    TempFolder folder("gdiplusbadbitmap");
    ASSERT_TRUE(folder.ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each input goes through both loaders, as a stream and as a file, since each has to
        // refuse it by itself.
        EXPECT_EQ(fromBytes(c.bytes), nullptr);
        folder.writeFile("bad.bmp", c.bytes);
        FNPath path = folder.path("bad.bmp");
        EXPECT_EQ(bitmaps->loadFile(static_cast<FObject*>(&path)), nullptr);
    }
    FNPath missing = folder.path("missing.bmp");
    EXPECT_EQ(bitmaps->loadFile(static_cast<FObject*>(&missing)), nullptr);
    EXPECT_EQ(bitmaps->loadFile(nullptr), nullptr);
    EXPECT_EQ(bitmaps->loadStream(nullptr), nullptr);
    // A live object of the wrong kind, neither a path nor a stream. The loaders have to ask what
    // they were given instead of trusting the pointer.
    auto* notAStream = new ForeignBitmap;
    EXPECT_EQ(bitmaps->loadFile(static_cast<IBitmap*>(notAStream)), nullptr);
    EXPECT_EQ(bitmaps->loadStream(static_cast<IBitmap*>(notAStream)), nullptr);
    notAStream->release();
}

// A run-length encoded 8-bit BMP of width x height that ends at once: every pixel is palette
// entry 0 (white). A few dozen bytes that decode to width x height pixels.
std::string emptyRle8(uint32 width, uint32 height) {
    // File header, info header and one palette entry of four bytes, so the pixel data starts at
    // byte 58.
    std::string file(14 + 40 + 4, '\0');
    auto put32 = [&](size_t at, uint32 v) {
        for (int i = 0; i < 4; ++i) file[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(10, 58);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    file[26] = 1; // planes
    file[28] = 8; // bits a pixel
    file[30] = 1; // run-length encoded
    // The count has to be given, because zero would mean a full palette of 256 entries for 8 bits.
    put32(46, 1); // one palette entry
    file[54] = file[55] = file[56] = char(255);
    // The length is passed because the text starts with a zero byte and would otherwise end there.
    file += std::string("\0\1", 2); // end of bitmap
    // Set last, when the file has its final 60 bytes.
    put32(2, uint32(file.size()));
    return file;
}

// Loads the stream in a child process that may take 40 MB more memory only. The child exits 0
// when no bitmap came back, 1 when one did.
[[noreturn]] void loadStreamWithLittleMemory(IBitmapFactory* bitmaps, FObject* stream) {
    // A third exit code keeps a limit that could not be set from passing as the expected refusal.
    if (!holdToLittleMoreMemory(size_t(40) << 20)) std::_Exit(3);
    IBitmap* bitmap = bitmaps->loadStream(stream);
    // Leaves at once, without destructors or exit handlers, so that the child does not tear down
    // what it took over from the test process.
    std::_Exit(bitmap ? 1 : 0);
}

TEST_F(GdiPlusBitmapObjectTest, aStreamImageThatCannotBeCopiedGivesNoBitmap) {
    // With memory enough such a file loads, white.
    IBitmap* bitmap = fromBytes(emptyRle8(64, 64));
    ASSERT_NE(bitmap, nullptr);
    // The index is that of the last pixel, and at() throws if the lock failed and the list is
    // empty.
    EXPECT_EQ(readPixels(bitmap, 0).at(64 * 64 - 1), (Pixel{255, 255, 255, 255}));
    bitmap->release();
    if (!kMemoryCanBeHeld) GTEST_SKIP() << "the memory of a sanitized build cannot be held";
    // 2048 x 2048 pixels are 16 MB in each store: the decoded image and the straight copy fit,
    // the premultiplied stores drawing the image into the copy needs do not. An empty copy must
    // not pass for the image.
    auto* stream = new FMemoryStream;
    fillStream(*stream, emptyRle8(2048, 2048));
    // The limit of 40 MB holds two stores of 16 MB but not a third. The child must come to its own
    // exit with 0; a crash or an exception that escapes fails the test as well.
    EXPECT_EXIT(loadStreamWithLittleMemory(bitmaps, stream), ::testing::ExitedWithCode(0), "");
    stream->release();
}

// A stream of length bytes: "BM", then zeros, made as they are read and never stored.
class EndlessStream : public FObject, public IPluxStream {
public:
    explicit EndlessStream(int64 length) : length(length) {}
    // The stream interface is a second base with its own address, so it is handed out through a
    // cast and with a reference added. Other ids go to FObject.
    tresult queryInterface(const TUID& id, void** obj) override {
        if (id == kIPluxStreamIid) {
            addRef();
            *obj = static_cast<IPluxStream*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(id, obj);
    }
    // Both bases declare the reference methods, and forwarding them to FObject keeps one count for
    // the object.
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override {
        // A negative request counts as zero, and no read goes past the end. There it returns zero
        // bytes and still succeeds, which is how a reader learns that the stream is over.
        int32 count = int32(std::min<int64>(std::max(numBytes, 0), length - position));
        auto* bytes = static_cast<char*>(buffer);
        std::memset(bytes, 0, size_t(count));
        // The two letters belong to positions in the stream, not in the buffer: a read of four
        // bytes from position 1 gives M and three zeros.
        for (int32 i = 0; i < count && position + i < 2; ++i) bytes[i] = "BM"[position + i];
        position += count;
        if (numBytesRead) *numBytesRead = count;
        return kResultOk;
    }
    tresult write(const void*, int32, int32* written) override {
        if (written) *written = 0;
        return kResultFalse;
    }
    // Mode 0 counts from the start, 1 from the current position and 2 from the end, each held
    // within the stream. Seeking to 0 in mode 2 thus reports the full length.
    tresult seek(int64 to, int32 mode, int64* result) override {
        if (mode == 0) position = std::clamp<int64>(to, 0, length);
        if (mode == 1) position = std::clamp<int64>(position + to, 0, length);
        if (mode == 2) position = std::clamp<int64>(length + to, 0, length);
        if (result) *result = position;
        return kResultOk;
    }
    tresult tell(int64* at) override {
        if (at) *at = position;
        return kResultOk;
    }

private:
    int64 length;
    int64 position = 0;
};

TEST_F(GdiPlusBitmapObjectTest, aStreamLongerThanTheMemoryHoldsGivesNoBitmap) {
    if (!kMemoryCanBeHeld) GTEST_SKIP() << "the memory of a sanitized build cannot be held";
    // The stream is read into memory before it is decoded: 512 MB do not fit in the child's 40.
    auto* stream = new EndlessStream(int64(512) << 20);
    EXPECT_EXIT(loadStreamWithLittleMemory(bitmaps, stream), ::testing::ExitedWithCode(0), "");
    stream->release();
}

TEST_F(GdiPlusBitmapObjectTest, gdiBitmapsComeInPremultipliedAndGoOutAsCopiesTheCallerDeletes) {
    void* bits = nullptr;
    win32::HBITMAP section = gdiplustest::makeDibSection(2, 1, &bits);
    ASSERT_NE(section, nullptr);
    // An opaque red pixel and a half transparent green one, already premultiplied: green 64 at
    // alpha 128 stands for a straight value of about 128.
    const uint8 pixels[8] = {0, 0, 255, 255, 0, 64, 0, 128};
    std::memcpy(bits, pixels, sizeof pixels);
    IBitmap* bitmap = bitmaps->createFromHBITMAP(section);
    // The section goes before the pixels are read, so the bitmap must have its own copy of them.
    win32::DeleteObject(section);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(heldFormat(bitmap), win32::PixelFormat32bppPARGB);
    // Read in the form they are held in, the values need no conversion and can be compared
    // exactly.
    std::vector<Pixel> premultiplied = readPixels(bitmap, IBitmap::kPremultiplied);
    EXPECT_EQ(premultiplied, (std::vector<Pixel>{{0, 0, 255, 255}, {0, 64, 0, 128}}));

    bool mustDelete = false;
    win32::HBITMAP copy = bitmaps->getHBITMAP(bitmap, &mustDelete);
    EXPECT_NE(copy, nullptr);
    // The flag passes ownership of the handle to the caller, who has to delete it.
    EXPECT_TRUE(mustDelete);
    if (copy) win32::DeleteObject(copy);
    bitmap->release();
}

TEST_F(GdiPlusBitmapObjectTest, objectsOfOtherBackEndsAndMissingSourcesGiveNothing) {
    auto* foreign = new ForeignBitmap;
    bool mustDelete = false;
    EXPECT_EQ(bitmaps->getHBITMAP(foreign, &mustDelete), nullptr);
    EXPECT_FALSE(mustDelete);
    EXPECT_EQ(GdiPlusBitmap::fromUnknown(static_cast<IBitmap*>(foreign)), nullptr);
    EXPECT_EQ(factory->createBitmapDevice(foreign), nullptr);
    foreign->release();

    Rect screen{0, 0, 10, 10};
    // Even a sensible rectangle gives no bitmap here.
    EXPECT_EQ(bitmaps->captureScreen(&screen), nullptr);
    EXPECT_EQ(bitmaps->createFromIcon(nullptr), nullptr);
    EXPECT_EQ(bitmaps->createFromHBITMAP(nullptr), nullptr);
    EXPECT_EQ(bitmaps->loadResource(nullptr, u"no such bitmap"), nullptr);
}

TEST_F(GdiPlusBitmapObjectTest, theFactoryAnswersItsSecondId) {
    void* found = nullptr;
    ASSERT_EQ(bitmaps->queryInterface(GdiPlusBitmapFactory::iid, &found), kResultOk);
    EXPECT_EQ(found, static_cast<void*>(bitmaps));
    // Gives back the reference the query added; the fixture keeps its own, so the factory lives
    // on.
    bitmaps->release();
    EXPECT_EQ(bitmaps->queryInterface(IFontFace::iid, &found), kNoInterface);
    // The pointer still held the earlier answer, so null shows that a failed query clears it.
    EXPECT_EQ(found, nullptr);
}

TEST_F(GdiPlusBitmapObjectTest, aBitmapReleasedAfterGdiPlusStoppedIsFreedWithoutCallingIt) {
    Point size{4, 4};
    IBitmap* bitmap = bitmaps->createBitmap(&size);
    ASSERT_NE(bitmap, nullptr);
    // Releasing the factory stops GDI+ while the bitmap is still alive. The pointer is cleared so
    // that it is not released a second time.
    factory->release();
    factory = nullptr;
    ASSERT_FALSE(gdiplusRunning());
    // Recording covers the release alone, so calls made while GDI+ was starting, working or
    // stopping do not count.
    win32::core::clearRecordedCalls();
    win32::core::setCallRecording(true);
    bitmap->release();
    win32::core::setCallRecording(false);
    // GDI+ objects must not be handed to it after shutdown, so the release may free its own memory
    // but not dispose of the image.
    EXPECT_TRUE(win32::core::recordedCalls().empty());
}

} // namespace
