// The "GDI+" back end's image encoder: which bitmaps it takes as frames, the calls that write one
// frame or several, writing nothing without a frame, and files that read back equal and that
// outside tools (pngcheck, djpeg) accept.
#include "sequencer/ui/graphics/gdiplus/gdipluscodecs.h"

#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusbitmaps.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusfactory.h"
#include "sequencer/win/draw/core/callrecorder.h"
#include "sequencer/win/draw/core/gdi.h"
#include "sequencer/win/draw/core/imagecodecs.h"
#include "tests/support/bytes.h"
#include "tests/support/outsidetool.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"
#include "tests/ui/graphics/gdiplus/gdiplustestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace Graphics;
using gdiplustest::ForeignBitmap;

namespace {

// A started GDI+ factory, its codecs, and bitmaps with a known pattern.
class GdiPlusEncoderTest : public gdiplustest::GdiPlusBitmapsTest {
protected:
    void SetUp() override {
        gdiplustest::GdiPlusBitmapsTest::SetUp();
        // A fatal failure in the base SetUp returns only from there, and bitmaps may then not be
        // usable.
        if (HasFatalFailure()) return;
        // The ownership mode is chosen while the list is still empty, before collectCodecs fills
        // it.
        codecs.setOwnership(CmContainer::kSharing);
        ASSERT_EQ(bitmaps->collectCodecs(static_cast<FObject*>(&codecs)), kDone);
    }
    void TearDown() override {
        // codecs is a member, so without this its entries would stay until the fixture is
        // destroyed, after the base teardown has already run.
        codecs.removeAll();
        gdiplustest::GdiPlusBitmapsTest::TearDown();
    }

    // Takes the first collected codec whose name equals format and lets it make an encoder, which
    // the caller releases. A format that no codec carries gives null, so callers check before use.
    IImageEncoder* encoderFor(const char* format) {
        for (int32 i = 0; i < codecs.count(); ++i) {
            void* found = nullptr;
            if (codecs.at(i)->queryInterface(IImageCodec::iid, &found) != kResultOk) continue;
            auto* codec = static_cast<IImageCodec*>(found);
            // The reference that queryInterface added is given back at once; the list keeps the
            // codec alive for the two calls below.
            codec->release();
            if (utf8(ConstString(codec->getName())) == format) return codec->createEncoder();
        }
        return nullptr;
    }

    // width x height straight pixels: a gradient, with alpha falling to the right when withAlpha
    // (the first column opaque, the last fully transparent).
    IBitmap* patterned(int32 width, int32 height, bool withAlpha) {
        Point size{double(width), double(height)};
        IBitmap* bitmap = bitmaps->createBitmap(&size);
        if (!bitmap) return nullptr;
        IBitmapAccessor* writer = bitmap->lock(IBitmap::kWrite);
        // The writer is tested in the loop condition, so a failed lock skips the filling and the
        // bitmap is returned as it was created.
        for (int32 y = 0; writer && y < height; ++y) {
            auto* row = static_cast<uint8*>(writer->getRow(y));
            for (int32 x = 0; x < width; ++x) {
                // The three formulas stay within a byte for any size. In the last pixel of a 16 x
                // 12 bitmap (x 15, y 11) they give 40 + 165 = 205, 239 and 220 - 92 = 128.
                row[x * 4] = uint8(40 + y * 180 / height);
                row[x * 4 + 1] = uint8(x * 255 / width);
                row[x * 4 + 2] = uint8(220 - (x + y) * 100 / (width + height));
                // Dividing by width - 1 makes the last column reach exactly 0: at width 16, x = 1
                // gives 255 - 17 = 238 and x = 15 gives 255 - 255 = 0. With alpha the width must
                // therefore be at least 2.
                row[x * 4 + 3] = withAlpha ? uint8(255 - x * 255 / (width - 1)) : 255;
            }
        }
        if (writer) writer->release();
        return bitmap;
    }

    // Returns the rows packed without gaps, so two results can be compared byte by byte. With
    // flags 0 the values are straight, with kPremultiplied the colours are scaled by alpha; a
    // refused lock gives an empty vector.
    std::vector<uint8> pixels(IBitmap* bitmap, int32 flags) {
        std::vector<uint8> out;
        Point size;
        bitmap->getSize(&size);
        IBitmapAccessor* reader = bitmap->lock(flags);
        if (!reader) return out;
        for (int32 y = 0; y < int32(size.y); ++y) {
            auto* row = static_cast<const uint8*>(reader->getRow(y));
            // Only the size.x * 4 pixel bytes of a row are taken, which keeps row padding out of
            // the comparison.
            out.insert(out.end(), row, row + int32(size.x) * 4);
        }
        reader->release();
        return out;
    }

    // The bytes the encoder of format writes for one frame; empty when it fails.
    std::string encode(const char* format, IBitmap* frame) {
        IImageEncoder* encoder = encoderFor(format);
        if (!encoder) return {};
        auto* stream = new FMemoryStream;
        std::string bytes;
        // The frame has to be added before the save, and the stream is read only when both
        // succeeded, so a partly written file is never returned. Stream and encoder are released
        // either way.
        if (encoder->addFrame(frame, nullptr) == kDone &&
            encoder->save(static_cast<FObject*>(stream)) == kDone)
            bytes = streamBytes(*stream);
        stream->release();
        encoder->release();
        return bytes;
    }

    // Loads the bytes through the back end's own bitmap factory. The caller owns the bitmap, and
    // the stream is let go before anyone reads the pixels.
    IBitmap* decode(const std::string& bytes) {
        auto* stream = new FMemoryStream;
        fillStream(*stream, bytes);
        IBitmap* bitmap = bitmaps->loadStream(static_cast<FObject*>(stream));
        stream->release();
        return bitmap;
    }

    CmLinkedList codecs;
};

TEST_F(GdiPlusEncoderTest, framesMustBeBitmapsOfThisBackEndWithPixels) {
    IImageEncoder* encoder = encoderFor("PNG");
    ASSERT_NE(encoder, nullptr);
    auto* empty = new GdiPlusBitmap(nullptr);
    auto* foreign = new ForeignBitmap("D2DBitmap");
    // Both refusals use the same ForeignBitmap type; only the name passed in tells them apart.
    auto* gdiWithoutHandle = new ForeignBitmap("GdiBitmap");
    struct Case {
        const char* what;
        IBitmap* frame;
    };
    const Case cases[] = {
        {"no bitmap", nullptr},
        {"an empty bitmap", empty},
        {"another back end's bitmap", foreign},
        {"a GDI bitmap without a handle", gdiWithoutHandle},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(encoder->addFrame(c.frame, nullptr), Graphics::kInvalidArgument);
    }
    // All four refusals went to one encoder, so a count of 0 shows that none of them left a frame
    // behind. The count belongs to the implementing class, hence the way from the interface back
    // to the object.
    EXPECT_EQ(
        static_cast<GdiPlusImageEncoder*>(gdiplusObjectOf(encoder, "GdiPlusImageEncoder"))->countFrames(), 0);
    EXPECT_EQ(encoder->setProperty(u"quality", nullptr), kNotImplemented);
    empty->release();
    foreign->release();
    gdiWithoutHandle->release();
    encoder->release();
}

// A GDI bitmap of the GDI back end, whose handle the test's reader hands out.
win32::HBITMAP gdiHandle = nullptr;
// Ignores its argument and answers with whatever handle the running case has put into gdiHandle.
// The reader is passed as a plain function address, so the handle has to reach it through a
// variable outside the test.
HBITMAP readGdiHandle(FObject*) {
    return gdiHandle;
}

TEST_F(GdiPlusEncoderTest, gdiBitmapsAreCopiedIntoFramesThroughTheirHandle) {
    void* bits = nullptr;
    win32::HBITMAP section = gdiplustest::makeDibSection(3, 2, &bits);
    ASSERT_NE(section, nullptr);
    // Covers the whole section: 3 x 2 pixels of 4 bytes are 24 bytes, and 4-byte pixels leave no
    // row padding.
    std::memset(bits, 0x80, 3 * 2 * 4);
    // The GDI back end's own reader goes back afterwards: its bitmaps save through it.
    const GdiPlusImageEncoder::GdiBitmapHandleReader installed =
        GdiPlusImageEncoder::setGdiBitmapHandleReader(&readGdiHandle);
    auto* gdiBitmap = new ForeignBitmap("GdiBitmap");
    struct Case {
        const char* what;
        win32::HBITMAP handle;
        tresult result;
    };
    const Case cases[] = {
        {"a DIB section", section, kDone},
        {"no handle", nullptr, Graphics::kInvalidArgument},
        {"a handle that is no bitmap", reinterpret_cast<win32::HBITMAP>(uintptr_t(0x1234)),
         static_cast<tresult>(0x80004005)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new encoder; otherwise the frame accepted in the first case would let
        // the later saves succeed.
        IImageEncoder* encoder = encoderFor("BMP");
        ASSERT_NE(encoder, nullptr);
        gdiHandle = c.handle;
        EXPECT_EQ(encoder->addFrame(gdiBitmap, nullptr), c.result);
        auto* stream = new FMemoryStream;
        // A refused frame leaves the encoder without frames, so the save must fail too and the
        // stream must stay empty.
        EXPECT_EQ(encoder->save(static_cast<FObject*>(stream)), c.result == kDone ? kDone : kFailed);
        EXPECT_EQ(stream->getSize() > 0, c.result == kDone);
        stream->release();
        encoder->release();
    }
    // The object is back to the test's own reference, so none of the three encoders left one
    // behind.
    EXPECT_EQ(gdiBitmap->getRefCount(), 1);
    GdiPlusImageEncoder::setGdiBitmapHandleReader(installed);
    gdiHandle = nullptr;
    gdiBitmap->release();
    // Deleted last, once neither the encoders nor the reader can reach the handle any more.
    win32::DeleteObject(section);
}

TEST_F(GdiPlusEncoderTest, savingWithoutAFrameFailsAndWritesNothing) {
    IImageEncoder* encoder = encoderFor("PNG");
    ASSERT_NE(encoder, nullptr);
    auto* stream = new FMemoryStream;
    EXPECT_EQ(encoder->save(static_cast<FObject*>(stream)), kFailed);
    // The size tells a plain failure from one that wrote a header before giving up.
    EXPECT_EQ(stream->getSize(), 0);
    stream->release();
    encoder->release();
}

// The recorded save calls print the save flag they pass: -1 for no parameters, 18 multi-frame,
// 23 a further page, 20 flush.
TEST_F(GdiPlusEncoderTest, oneFrameIsOneSaveAndSeveralAreSaveAddAndFlush) {
    struct Case {
        int32 frames;
        std::vector<std::string> calls;
    };
    // For three frames the first opens the file with 18, the other two are added with 23, and a
    // closing flush with 20 makes four calls. A single frame needs one call and no flush.
    const Case cases[] = {
        {1, {"GdipSaveImageToStream(bitmap,stream,clsid,-1)"}},
        {3,
         {"GdipSaveImageToStream(bitmap,stream,clsid,18)", "GdipSaveAddImage(bitmap,bitmap,23)",
          "GdipSaveAddImage(bitmap,bitmap,23)", "GdipSaveAdd(bitmap,20)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        IImageEncoder* encoder = encoderFor("PNG");
        ASSERT_NE(encoder, nullptr);
        std::vector<IBitmap*> frames;
        for (int32 i = 0; i < c.frames; ++i) {
            frames.push_back(patterned(4, 4, false));
            ASSERT_EQ(encoder->addFrame(frames.back(), nullptr), kDone);
            // One reference is the test's and the other the encoder's: addFrame holds on to a
            // bitmap of this back end instead of copying it.
            EXPECT_EQ(GdiPlusBitmap::fromUnknown(frames.back())->getRefCount(), 2);
        }
        auto* stream = new FMemoryStream;
        // Recording starts after the frames are made and added, so only the calls of save are
        // listed.
        win32::core::clearRecordedCalls();
        win32::core::setCallRecording(true);
        EXPECT_EQ(encoder->save(static_cast<FObject*>(stream)), kDone);
        win32::core::setCallRecording(false);
        std::vector<std::string> saves;
        // Searching backwards from position 0 can match only at the start of a line, so this keeps
        // the calls whose names begin with GdipSave.
        for (const std::string& line : win32::core::recordedCalls())
            if (line.rfind("GdipSave", 0) == 0) saves.push_back(line);
        EXPECT_EQ(saves, c.calls);
        EXPECT_GT(stream->getSize(), 0);
        for (IBitmap* frame : frames) {
            // The encoder is still alive here, so it is save itself that gives up the frames, not
            // the encoder's release.
            EXPECT_EQ(GdiPlusBitmap::fromUnknown(frame)->getRefCount(), 1);
            frame->release();
        }
        stream->release();
        encoder->release();
    }
}

TEST_F(GdiPlusEncoderTest, writtenFilesReadBackEqual) {
    struct Case {
        const char* format;
        bool withAlpha;
        int32 tolerance; // per channel: 0 for lossless formats
    };
    // JPEG has no alpha channel and loses detail, so it appears only opaque and with a tolerance;
    // PNG and BMP must return each byte exactly.
    const Case cases[] = {
        {"PNG", true, 0}, {"PNG", false, 0}, {"BMP", true, 0}, {"BMP", false, 0}, {"JPEG", false, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.format << (c.withAlpha ? " with alpha" : " opaque"));
        IBitmap* source = patterned(16, 12, c.withAlpha);
        ASSERT_NE(source, nullptr);
        std::string bytes = encode(c.format, source);
        ASSERT_FALSE(bytes.empty());

        // The file holds the straight pixels themselves.
        win32::core::DecodedImage decoded;
        // This decoder is called directly on the bytes, so the file is checked without the back
        // end's own loading.
        ASSERT_TRUE(
            win32::core::decodeImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), decoded));
        if (c.withAlpha) {
            EXPECT_TRUE(decoded.hasAlpha);
        }
        std::vector<uint8> expected = pixels(source, 0);
        ASSERT_EQ(decoded.pixels.size(), expected.size());
        // Keeping only the largest difference gives one number in a failure instead of one per
        // byte. The values are widened first, so 10 against 12 counts as 2.
        int32 worst = 0;
        for (size_t i = 0; i < expected.size(); ++i)
            worst = std::max(worst, std::abs(int32(decoded.pixels[i]) - int32(expected[i])));
        EXPECT_LE(worst, c.tolerance);

        // And the back end reads it back as the same premultiplied pixels.
        IBitmap* again = decode(bytes);
        ASSERT_NE(again, nullptr);
        // Premultiplied colours are scaled by alpha: 200 at alpha 51 becomes 40, and in the fully
        // transparent last column nothing of the colour remains.
        std::vector<uint8> read = pixels(again, IBitmap::kPremultiplied);
        std::vector<uint8> wanted = pixels(source, IBitmap::kPremultiplied);
        ASSERT_EQ(read.size(), wanted.size());
        worst = 0;
        for (size_t i = 0; i < read.size(); ++i)
            worst = std::max(worst, std::abs(int32(read[i]) - int32(wanted[i])));
        EXPECT_LE(worst, c.tolerance);
        again->release();
        source->release();
    }
}

TEST_F(GdiPlusEncoderTest, outsideToolsAcceptTheWrittenFiles) {
    // A machine without the tools fails this test instead of passing it unchecked.
    ASSERT_TRUE(toolInstalled("pngcheck"));
    ASSERT_TRUE(toolInstalled("djpeg"));
    TempFolder folder("gdiplusencoder");
    ASSERT_TRUE(folder.ok());
    struct Case {
        const char* format;
        bool withAlpha;
        const char* file;
        std::vector<std::string> check;
    };
    // Both commands report through their exit code: pngcheck examines the file quietly, and djpeg
    // decodes all of it and discards the picture.
    const Case cases[] = {
        {"PNG", true, "alpha.png", {"pngcheck", "-q"}},
        {"PNG", false, "opaque.png", {"pngcheck", "-q"}},
        {"JPEG", false, "opaque.jpg", {"djpeg", "-outfile", "/dev/null"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        IBitmap* source = patterned(20, 10, c.withAlpha);
        ASSERT_NE(source, nullptr);
        std::string bytes = encode(c.format, source);
        source->release();
        ASSERT_FALSE(bytes.empty());
        folder.writeFile(c.file, bytes);
        // The case is const, so its command is copied before the file's path is added as the last
        // argument.
        std::vector<std::string> argv = c.check;
        argv.push_back(folder.nativeOf(c.file));
        ToolRun run = runTool(argv);
        // Checked first, because the exit code means nothing for a tool that did not start.
        ASSERT_TRUE(run.started);
        EXPECT_EQ(run.exitCode, 0) << run.output;
    }
}

} // namespace
