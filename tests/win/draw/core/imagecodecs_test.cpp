// The image codec table and its four formats. Input files are built here byte by byte (PNG,
// BMP) or with the format library's own writer (JPEG colour spaces, GIF frames), so that each
// case shows exactly what the file holds; what our encoders write is checked by the outside
// tools pngcheck and djpeg as well as by reading it back.
#include "sequencer/win/draw/core/imagecodecs.h"

#include "tests/support/littlememory.h"
#include "tests/support/outsidetool.h"
#include "tests/support/tempfolder.h"

#include <gif_lib.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

using namespace win32::core;

namespace {

using Bytes = std::vector<uint8_t>;

// One pixel in the byte order of DecodedImage: blue, green, red, alpha. The default is transparent
// black, and equality compares all four channels, so colours under alpha 0 count as well.
struct Bgra {
    uint8_t b = 0, g = 0, r = 0, a = 0;
    bool operator==(const Bgra&) const = default;
};

// Lets gtest print a pixel as numbers when a check fails. The longest text,
// "bgra(255,255,255,255)", is 21 characters and fits the buffer.
std::ostream& operator<<(std::ostream& out, const Bgra& p) {
    char text[32];
    std::snprintf(text, sizeof text, "bgra(%u,%u,%u,%u)", p.b, p.g, p.r, p.a);
    return out << text;
}

// Rows are packed without padding, top row first. In an image 5 wide, pixel (2,1) starts at byte
// (1 * 5 + 2) * 4 = 28. There is no range check, so callers confirm the size of the image first.
Bgra codecPixelAt(const DecodedImage& image, int x, int y) {
    const uint8_t* p = image.pixels.data() + (static_cast<size_t>(y) * image.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Builds the images that decoded results are compared with. It calls pixel once for each position,
// row by row, and leaves the resolution at the default of DecodedImage. hasAlpha is taken as given
// and not worked out from the pixels.
DecodedImage makeImage(int width, int height, bool hasAlpha, const std::function<Bgra(int, int)>& pixel) {
    DecodedImage image;
    image.width = width;
    image.height = height;
    image.hasAlpha = hasAlpha;
    image.pixels.resize(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const Bgra p = pixel(x, y);
            uint8_t* target = image.pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
            target[0] = p.b, target[1] = p.g, target[2] = p.r, target[3] = p.a;
        }
    return image;
}

// A smooth opaque image, and one whose alpha runs through 0, 128 and 255 with colours that
// differ where alpha is 0 (straight alpha keeps them).
DecodedImage smoothImage(int width, int height) {
    // Neighbouring pixels differ by at most 2 in a channel, which keeps the JPEG loss small. The
    // caps matter for wide images: blue would be 256 at x = 98 and wrap to 0, a sharp edge that
    // JPEG can't keep within the tolerance.
    return makeImage(width, height, false, [&](int x, int y) {
        return Bgra{static_cast<uint8_t>(std::min(255, 60 + 2 * x)),
                    static_cast<uint8_t>(std::min(255, 80 + 2 * y)),
                    static_cast<uint8_t>(std::min(255, 100 + x + y)), 255};
    });
}
DecodedImage alphaImage() {
    // The index (x + y) % 5 shifts the list by one on each row, so all five values occur in each
    // row. Pixel (0,0) is fully transparent with the colour (3,7,0), which would be lost by a
    // codec that multiplied colour by alpha.
    const uint8_t alphas[] = {0, 1, 128, 254, 255};
    return makeImage(5, 4, true, [&](int x, int y) {
        return Bgra{static_cast<uint8_t>(40 * x + 3), static_cast<uint8_t>(50 * y + 7),
                    static_cast<uint8_t>(x * y * 9), alphas[(x + y) % 5]};
    });
}

// Finds a codec that the test relies on. A missing name records a failure and gives an empty codec
// with a lifetime of the whole process, so the reference stays valid.
const ImageCodec& codecNamed(const char16_t* name) {
    const ImageCodec* codec = findCodec(name);
    if (!codec) {
        ADD_FAILURE() << "no codec of that name";
        static const ImageCodec none;
        return none;
    }
    return *codec;
}

// A codec without an encoder, or one that refuses, is recorded as a failure but does not stop the
// test. Callers then get whatever is in out, possibly nothing, so those that index into the bytes
// check the length first.
Bytes encodeWith(const char16_t* name, const DecodedImage& image) {
    Bytes out;
    const ImageCodec& codec = codecNamed(name);
    EXPECT_TRUE(codec.encode && codec.encode(image, out));
    return out;
}

// Same size and flag, and every channel within tolerance.
::testing::AssertionResult samePixels(const DecodedImage& actual, const DecodedImage& expected,
                                      int tolerance = 0) {
    // Sizes are compared before pixels, and then the byte counts, so that the loop reads inside
    // both buffers. The first difference ends the comparison and is named in the message.
    if (actual.width != expected.width || actual.height != expected.height)
        return ::testing::AssertionFailure() << "size " << actual.width << "x" << actual.height
                                             << ", expected " << expected.width << "x" << expected.height;
    if (actual.pixels.size() != expected.pixels.size())
        return ::testing::AssertionFailure() << actual.pixels.size() << " pixel bytes";
    for (int y = 0; y < actual.height; ++y)
        for (int x = 0; x < actual.width; ++x) {
            const Bgra a = codecPixelAt(actual, x, y), e = codecPixelAt(expected, x, y);
            // The channels are promoted to int before the subtraction, so a difference can be
            // negative and std::abs sees its true size: 3 - 5 gives 2, not 254. Alpha is held to
            // the same tolerance as the colours.
            if (std::abs(a.b - e.b) > tolerance || std::abs(a.g - e.g) > tolerance ||
                std::abs(a.r - e.r) > tolerance || std::abs(a.a - e.a) > tolerance)
                return ::testing::AssertionFailure()
                       << "pixel " << x << "," << y << " is " << a << ", expected " << e;
        }
    return ::testing::AssertionSuccess();
}

const Bgra kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255};

// The state that a refused decode has to leave behind. Width, height and pixels all count; the
// alpha flag and the resolution are not looked at.
bool isEmpty(const DecodedImage& image) {
    return image.width == 0 && image.height == 0 && image.pixels.empty();
}

// The decoded pixels, rows top-down, are pixels (the caller has checked the image's size).
void expectPixels(const DecodedImage& image, const std::vector<Bgra>& pixels) {
    // Turns a position in the list into coordinates: element 4 of an image 3 wide is (1,1). Each
    // mismatch is reported, not just the first. A list longer than the image would read past its
    // pixels, hence the size checks in the callers.
    for (size_t i = 0; i < pixels.size(); ++i)
        EXPECT_EQ(codecPixelAt(image, static_cast<int>(i % image.width), static_cast<int>(i / image.width)),
                  pixels[i])
            << "pixel " << i;
}

// The codec named codec refuses file (described by what) and leaves the image it was given empty.
void expectRefused(const char16_t* codec, const Bytes& file, const char* what) {
    // Starts with pixels in it, so an empty image afterwards proves that the decoder cleared it.
    // An image that began empty would pass even if the decoder never touched it.
    DecodedImage image = smoothImage(2, 2);
    EXPECT_FALSE(codecNamed(codec).decode(file.data(), file.size(), image)) << what;
    EXPECT_TRUE(isEmpty(image)) << what;
}

// Every prefix of the file whose length cuts lists is refused by the codec, leaving the image
// empty.
::testing::AssertionResult refusedWhenCut(const char16_t* name, const Bytes& file,
                                          const std::vector<size_t>& cuts) {
    const ImageCodec& codec = codecNamed(name);
    for (size_t cut : cuts) {
        // A cut at the full length or beyond would test the whole file and prove nothing about
        // truncation, so a wrong list of cuts counts as a failure.
        if (cut >= file.size()) return ::testing::AssertionFailure() << "cut " << cut << " is past the file";
        // The prefix is copied into a buffer of its own, which ends where the cut does. Passing a
        // shorter length into the full file would let a decoder that reads too far still find the
        // right bytes.
        const Bytes part(file.begin(), file.begin() + static_cast<ptrdiff_t>(cut));
        DecodedImage image = smoothImage(2, 2);
        if (codec.decode(part.data(), part.size(), image))
            return ::testing::AssertionFailure()
                   << "the first " << cut << " of " << file.size() << " bytes decode";
        if (!isEmpty(image))
            return ::testing::AssertionFailure() << "a refused cut at " << cut << " left pixels";
    }
    return ::testing::AssertionSuccess();
}

// Most significant byte first, as PNG stores numbers: 0x00000102 becomes 0, 0, 1, 2. The shift has
// to be signed, because the loop ends when it goes below 0.
void putBe32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}
// Least significant byte first, as BMP stores numbers. Only the low 16 bits are written, so
// 0x10005 becomes 5, 0.
void putLe16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
// Writes the low half and then the high half. A negative size cast to unsigned comes out as its
// two's complement, so a height of -2 is stored as FE FF FF FF.
void putLe32(Bytes& out, uint32_t v) {
    putLe16(out, v & 0xFFFF);
    putLe16(out, v >> 16);
}

// ---------------------------------------------------------------------------------------------
// The table.

TEST(ImageCodecTable, listsOneCodecPerFormatInOrder) {
    struct Case {
        std::u16string name;
        std::vector<std::u16string> extensions;
        std::u16string mime;
        bool decodes, encodes;
    };
    const Case cases[] = {
        {u"PNG", {u"png"}, u"image/png", true, true},
        {u"JPEG", {u"jpg", u"jpeg", u"jpe", u"jfif"}, u"image/jpeg", true, true},
        {u"BMP", {u"bmp", u"dib"}, u"image/bmp", true, true},
        {u"GIF", {u"gif"}, u"image/gif", true, false},
    };
    // This is the table itself and not a copy, which is why the addresses of its elements can be
    // compared with what findCodec returns.
    const std::vector<ImageCodec>& codecs = imageCodecs();
    // Stops the test if the count differs, since the loop uses the index of a codec to read the
    // expected cases.
    ASSERT_EQ(codecs.size(), std::size(cases));
    for (size_t i = 0; i < codecs.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "codec " << i);
        EXPECT_EQ(codecs[i].name, c.name);
        EXPECT_EQ(codecs[i].extensions, c.extensions);
        EXPECT_EQ(codecs[i].mimeType, c.mime);
        // The flags and the functions must agree. Code that trusts canDecode or canEncode would
        // otherwise call an empty function, or skip a codec that works.
        EXPECT_EQ(codecs[i].canDecode, c.decodes);
        EXPECT_EQ(codecs[i].decode != nullptr, c.decodes);
        EXPECT_EQ(codecs[i].canEncode, c.encodes);
        EXPECT_EQ(codecs[i].encode != nullptr, c.encodes);
        EXPECT_EQ(findCodec(c.name), &codecs[i]);
    }
    EXPECT_EQ(findCodec(u"png"), nullptr); // names are exact
}

TEST(ImageCodecTable, findsTheDecoderBySignatureOnly) {
    struct Case {
        Bytes start;
        const char16_t* codec; // null: none
    };
    // The near misses show how much of each signature counts: all eight bytes for PNG, three for
    // JPEG, two for BMP. GIF accepts the versions 87a and 89a but not 88a.
    const Case cases[] = {
        {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, u"PNG"},
        {{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A}, nullptr}, // one byte short
        {{0x89, 'P', 'N', 'G', '\n', '\n', 0x1A, '\n'}, nullptr},
        {{0xFF, 0xD8, 0xFF, 0xE0}, u"JPEG"},
        {{0xFF, 0xD8}, nullptr},
        {{'B', 'M'}, u"BMP"},
        {{'B', 'A'}, nullptr},
        {{'G', 'I', 'F', '8', '7', 'a'}, u"GIF"},
        {{'G', 'I', 'F', '8', '9', 'a'}, u"GIF"},
        {{'G', 'I', 'F', '8', '8', 'a'}, nullptr},
        {{}, nullptr},
        // A file name in the data says nothing.
        {{'p', 'i', 'c', '.', 'p', 'n', 'g'}, nullptr},
    };
    for (const Case& c : cases) {
        const ImageCodec* found = findDecoder(c.start.data(), c.start.size());
        // Compares addresses, so the decoder found must be the very entry of the table that
        // findCodec gives for that name.
        EXPECT_EQ(found, c.codec ? findCodec(c.codec) : nullptr)
            << "starting with " << c.start.size() << " bytes";
    }
}

TEST(ImageCodecTable, decodeImageEmptiesTheImageWhenNothingDecodes) {
    struct Case {
        const char* what;
        Bytes data;
    };
    // Decoding can fail at two points: no codec recognises the start of the data, or one does and
    // its decoder then refuses the rest. The image has to end up empty in both cases.
    const Case cases[] = {
        {"no signature", {1, 2, 3, 4}},
        {"a PNG signature and nothing else", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}},
        {"a BMP signature and nothing else", {'B', 'M'}},
        {"nothing", {}},
    };
    for (const Case& c : cases) {
        DecodedImage image = smoothImage(3, 3);
        EXPECT_FALSE(decodeImage(c.data.data(), c.data.size(), image)) << c.what;
        EXPECT_TRUE(isEmpty(image)) << c.what;
    }
    DecodedImage image;
    // No data at all, with a null pointer, is an ordinary refusal and not a crash.
    EXPECT_FALSE(decodeImage(nullptr, 0, image));
}

TEST(ImageCodecTable, decodeImageReadsEachWritableFormat) {
    const DecodedImage source = smoothImage(8, 8);
    // GIF is absent because the table has no encoder for it. The tolerance of 8 below is there for
    // JPEG; PNG and BMP are held to exact pixels in their own tests.
    for (const char16_t* name : {u"PNG", u"BMP", u"JPEG"}) {
        const Bytes file = encodeWith(name, source);
        DecodedImage image;
        ASSERT_TRUE(decodeImage(file.data(), file.size(), image));
        EXPECT_TRUE(samePixels(image, source, 8));
    }
}

TEST(ImageCodecTable, testCodecsJoinAtTheEndAndGoAgain) {
    // Only the encoding half is filled in. canDecode keeps its default of false, which is checked
    // after the codec has joined the table.
    ImageCodec writer;
    writer.name = u"TIFF";
    writer.extensions = {u"tif", u"tiff"};
    writer.canEncode = true;
    writer.encode = [](const DecodedImage&, std::vector<uint8_t>& out) {
        out.push_back('T');
        return true;
    };
    addTestCodec(writer);
    ASSERT_EQ(imageCodecs().size(), 5u);
    EXPECT_EQ(imageCodecs().back().name, u"TIFF");
    EXPECT_FALSE(imageCodecs().back().canDecode);
    EXPECT_EQ(findCodec(u"TIFF"), &imageCodecs().back());
    // An encoder-only codec is never asked to decode.
    const Bytes data = {'T', 'I', 'F', 'F'};
    EXPECT_EQ(findDecoder(data.data(), data.size()), nullptr);
    // The table is shared by the whole process, so the added codec has to go before other tests
    // count the entries or look at their order.
    removeTestCodecs();
    EXPECT_EQ(imageCodecs().size(), 4u);
    EXPECT_EQ(findCodec(u"TIFF"), nullptr);
    EXPECT_EQ(imageCodecs()[0].name, u"PNG");
}

TEST(ImageCodecTable, sizeLimitCountsPixelsWithoutOverflow) {
    struct Case {
        uint64_t width, height;
        bool allowed;
    };
    // The limit is 2^28 = 268,435,456 pixels. 16384 x 16384 meets it exactly and one more column
    // is over it by 16384. 2^32 x 2^32 is 2^64, which wraps to 0 in 64 bits, so a check made on
    // the product after multiplying would not see how large the image is. Zero in either direction
    // is refused too.
    const Case cases[] = {
        {1, 1, true},
        {0, 1, false},
        {1, 0, false},
        {uint64_t(1) << 14, uint64_t(1) << 14, true},
        {(uint64_t(1) << 14) + 1, uint64_t(1) << 14, false},
        {uint64_t(1) << 28, 1, true},
        {1, (uint64_t(1) << 28) + 1, false},
        {30000, 30000, false},
        // The product would wrap to a small number in 64 bits.
        {uint64_t(1) << 32, uint64_t(1) << 32, false},
        {UINT64_MAX, 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(imageSizeAllowed(c.width, c.height), c.allowed) << c.width << "x" << c.height;
}

TEST(ImageCodecTable, aLoweredLimitHoldsForEveryDecoderUntilRestored) {
    struct Case {
        const char16_t* codec;
        int width, height;
        bool decodes;
    };
    // With a limit of 100 pixels, 10 x 10 just passes, while 110 pixels and 101 x 1 do not. The
    // product decides, not the length of either side.
    const Case cases[] = {
        {u"PNG", 10, 10, true},  {u"PNG", 11, 10, false}, {u"BMP", 10, 10, true},
        {u"BMP", 10, 11, false}, {u"JPEG", 10, 10, true}, {u"JPEG", 101, 1, false},
    };
    for (const Case& c : cases) {
        const Bytes file = encodeWith(c.codec, smoothImage(c.width, c.height));
        DecodedImage image;
        // Lowered only after the file is written, because the encoders obey the pixel limit as
        // well and would refuse the larger images. Setting 0 restores the normal limit, and it is
        // restored before the checks so that later work is not held to 100 pixels.
        setImagePixelLimit(100);
        const bool decoded = decodeImage(file.data(), file.size(), image);
        setImagePixelLimit(0);
        EXPECT_EQ(decoded, c.decodes) << c.width << "x" << c.height;
        // The same bytes decode once the limit is back, so the refusal came from the limit and not
        // from a broken file.
        EXPECT_TRUE(decodeImage(file.data(), file.size(), image)) << "after restoring the limit";
    }
    // A limit above the largest is the largest.
    setImagePixelLimit(kMaxImagePixels * 4);
    EXPECT_FALSE(imageSizeAllowed(kMaxImagePixels + 1, 1));
    setImagePixelLimit(0);
    EXPECT_TRUE(imageSizeAllowed(kMaxImagePixels, 1));
}

TEST(ImageCodecTable, encodersRefuseImagesTheyCannotWriteAndKeepTheOutput) {
    struct Case {
        const char* what;
        DecodedImage image;
    };
    DecodedImage shortPixels = smoothImage(4, 4);
    // One byte less than the 64 that a 4 x 4 image needs. An encoder that trusted width and height
    // would read past the end of the buffer.
    shortPixels.pixels.resize(4 * 4 * 4 - 1);
    DecodedImage noWidth = smoothImage(4, 4);
    noWidth.width = 0;
    DecodedImage negativeHeight = smoothImage(4, 4);
    negativeHeight.height = -4;
    DecodedImage tooLarge;
    tooLarge.width = 30000, tooLarge.height = 30000; // no pixels: must be refused before reading them
    const Case cases[] = {{"pixels short of the size", shortPixels},
                          {"width 0", noWidth},
                          {"negative height", negativeHeight},
                          {"over the pixel limit", tooLarge}};
    for (const char16_t* name : {u"PNG", u"JPEG", u"BMP"}) {
        for (const Case& c : cases) {
            // The byte already in the output shows whether a refused encode wrote to it, cleared
            // it or replaced it. It must come back unchanged.
            Bytes out = {0xAB};
            EXPECT_FALSE(codecNamed(name).encode(c.image, out)) << c.what;
            EXPECT_EQ(out, Bytes{0xAB}) << c.what;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// PNG.

Bytes pngChunk(const char* type, const Bytes& data) {
    // Lays out a chunk as length, type, data and checksum. The length counts the data only, so
    // IEND has length 0 and 12 bytes in all. type must have at least four characters.
    Bytes chunk;
    putBe32(chunk, static_cast<uint32_t>(data.size()));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The checksum covers the type and the data but not the length, so it starts 4 bytes in. The
    // inner call gives zlib's starting value.
    const uLong crc = crc32(crc32(0, nullptr, 0), chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
    putBe32(chunk, static_cast<uint32_t>(crc));
    return chunk;
}

// Compresses into a buffer of the largest size the result can have. compress then replaces size
// with the number of bytes it used, and the rest is cut off so that no stray bytes follow the
// stream in the IDAT chunk.
Bytes zlibOf(const Bytes& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    EXPECT_EQ(compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size())), Z_OK);
    out.resize(size);
    return out;
}

// The fields go into the file as they are, without checks, so the same type describes both valid
// files and those a decoder must refuse. depth is in bits per sample, and rows must already be
// packed to it.
struct PngContent {
    uint32_t width, height;
    uint8_t depth, colourType;
    Bytes rows; // the scan lines with their filter bytes (filter 0), passes in order when interlaced
    Bytes palette = {};
    Bytes transparency = {};
    uint8_t interlace = 0;
};

Bytes makePng(const PngContent& content) {
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    putBe32(header, content.width);
    putBe32(header, content.height);
    // The two zeros are the compression and filter methods, for which PNG defines only 0. Together
    // with width and height the header is 13 bytes long.
    header.insert(header.end(), {content.depth, content.colourType, 0, 0, content.interlace});
    auto add = [&](const char* type, const Bytes& data) {
        const Bytes chunk = pngChunk(type, data);
        file.insert(file.end(), chunk.begin(), chunk.end());
    };
    add("IHDR", header);
    // PLTE has to come before tRNS, and both before the image data. An empty list writes no chunk
    // at all, which is how the refusal test gets a palette image without a palette.
    if (!content.palette.empty()) add("PLTE", content.palette);
    if (!content.transparency.empty()) add("tRNS", content.transparency);
    add("IDAT", zlibOf(content.rows));
    add("IEND", {});
    return file;
}

TEST(PngCodec, readsEveryColourTypeToStraightBgra) {
    struct Case {
        const char* what;
        PngContent content;
        std::vector<Bgra> pixels; // row by row
        bool hasAlpha;
    };
    // Samples of few bits are spread over the full range: in 2 bits, 1 becomes 0x55 and 3 becomes
    // 255. Sixteen-bit samples keep their high byte. RGB bytes 1, 2, 3 read back as blue 3, green
    // 2, red 1. In the filter case row 0 adds the pixel to the left, 10 and 10 + 5 = 15, and row 1
    // adds the pixel above, 1 + 10 = 11 and 1 + 15 = 16. Palette entries beyond the tRNS list stay
    // opaque.
    const Case cases[] = {
        {"grey 1 bit",
         {3, 1, 1, 0, {0, 0b10100000}},
         {{255, 255, 255, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}},
         false},
        {"grey 2 bits",
         {2, 1, 2, 0, {0, 0b01110000}},
         {{0x55, 0x55, 0x55, 255}, {255, 255, 255, 255}},
         false},
        {"grey 8 bits",
         {2, 1, 8, 0, {0, 0x12, 0xEE}},
         {{0x12, 0x12, 0x12, 255}, {0xEE, 0xEE, 0xEE, 255}},
         false},
        {"grey 16 bits keeps the high byte",
         {2, 1, 16, 0, {0, 0x12, 0x34, 0xFE, 0xDC}},
         {{0x12, 0x12, 0x12, 255}, {0xFE, 0xFE, 0xFE, 255}},
         false},
        {"grey with a transparent value",
         {2, 1, 8, 0, {0, 0x12, 0xEE}, {}, {0x00, 0x12}},
         {{0x12, 0x12, 0x12, 0}, {0xEE, 0xEE, 0xEE, 255}},
         true},
        {"grey and alpha",
         {2, 1, 8, 4, {0, 0x40, 0x80, 0xC0, 0x00}},
         {{0x40, 0x40, 0x40, 0x80}, {0xC0, 0xC0, 0xC0, 0}},
         true},
        {"RGB 8 bits", {2, 1, 8, 2, {0, 1, 2, 3, 4, 5, 6}}, {{3, 2, 1, 255}, {6, 5, 4, 255}}, false},
        {"RGB 16 bits", {1, 1, 16, 2, {0, 1, 2, 3, 4, 5, 6}}, {{5, 3, 1, 255}}, false},
        {"RGB with a transparent colour",
         {2, 1, 8, 2, {0, 1, 2, 3, 4, 5, 6}, {}, {0, 1, 0, 2, 0, 3}},
         {{3, 2, 1, 0}, {6, 5, 4, 255}},
         true},
        {"palette of 2 bits with alpha for its first entry",
         {2, 1, 2, 3, {0, 0b00100000}, {10, 20, 30, 40, 50, 60, 70, 80, 90}, {0x7F}},
         {{30, 20, 10, 0x7F}, {90, 80, 70, 255}},
         true},
        {"palette of 8 bits",
         {2, 1, 8, 3, {0, 1, 0}, {10, 20, 30, 40, 50, 60}},
         {{60, 50, 40, 255}, {30, 20, 10, 255}},
         false},
        {"RGBA 8 bits", {2, 1, 8, 6, {0, 1, 2, 3, 4, 5, 6, 7, 0}}, {{3, 2, 1, 4}, {7, 6, 5, 0}}, true},
        {"RGBA 16 bits",
         {1, 1, 16, 6, {0, 0x11, 0, 0x22, 0, 0x33, 0, 0x44, 0}},
         {{0x33, 0x22, 0x11, 0x44}},
         true},
        {"sub and up filters",
         {2, 2, 8, 0, {1, 10, 5, 2, 1, 1}},
         {{10, 10, 10, 255}, {15, 15, 15, 255}, {11, 11, 11, 255}, {16, 16, 16, 255}},
         false},
        // Adam7 on 3 x 3: pass 1 (0,0); pass 4 (2,0); pass 5 (0,2) (2,2); pass 6 (1,0), then
        // (1,2); pass 7 the whole of row 1. Passes 2 and 3 hold no pixel here.
        {"interlaced",
         {3, 3, 8, 0, {0, 1, 0, 3, 0, 7, 9, 0, 2, 0, 8, 0, 4, 5, 6}, {}, {}, 1},
         {{1, 1, 1, 255},
          {2, 2, 2, 255},
          {3, 3, 3, 255},
          {4, 4, 4, 255},
          {5, 5, 5, 255},
          {6, 6, 6, 255},
          {7, 7, 7, 255},
          {8, 8, 8, 255},
          {9, 9, 9, 255}},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = makePng(c.content);
        DecodedImage image;
        ASSERT_TRUE(codecNamed(u"PNG").decode(file.data(), file.size(), image));
        ASSERT_EQ(image.width, static_cast<int32_t>(c.content.width));
        ASSERT_EQ(image.height, static_cast<int32_t>(c.content.height));
        // The pixel count is confirmed here because expectPixels goes by the length of the
        // expected list.
        ASSERT_EQ(image.pixels.size(), c.pixels.size() * 4);
        EXPECT_EQ(image.hasAlpha, c.hasAlpha);
        // makePng writes no resolution chunk, so this is the value a decoder falls back on.
        EXPECT_EQ(image.dpiX, 96);
        expectPixels(image, c.pixels);
    }
}

TEST(PngCodec, refusesBrokenAndOversizedFiles) {
    struct Case {
        const char* what;
        Bytes file;
    };
    // Takes the file by value, so each damaged version starts from an unchanged copy of the good
    // one.
    auto withByte = [](Bytes file, size_t at, uint8_t value) {
        file[at] = value;
        return file;
    };
    const Bytes good = makePng({2, 2, 8, 0, {0, 1, 2, 0, 3, 4}});
    // The good file's header, then image data that is no zlib stream (with a right checksum).
    Bytes notZlib(good.begin(), good.begin() + 33);
    // The first 33 bytes are the signature (8) and the whole IHDR chunk: 4 for the length, 4 for
    // the type, 13 of data and 4 of checksum.
    for (const Bytes& chunk : {pngChunk("IDAT", {1, 2, 3, 4}), pngChunk("IEND", {})})
        notZlib.insert(notZlib.end(), chunk.begin(), chunk.end());
    // Byte 29 is the first of the IHDR checksum, after 8 + 4 + 4 + 13 bytes. Byte 41 is the first
    // byte of the IDAT data, after the 33 bytes of signature and header and 8 of length and type.
    // Flipping one bit in either place makes the data and its checksum disagree. The oversized
    // files hold almost no data, so they must be refused from the header without first making room
    // for the pixels.
    std::vector<Case> cases = {
        {"30000 x 30000", makePng({30000, 30000, 8, 6, {0, 0, 0, 0, 0}})},
        {"16385 x 16384", makePng({16385, 16384, 8, 0, {0, 0}})},
        {"width 0", makePng({0, 1, 8, 0, {0}})},
        {"fewer rows than the header names", makePng({2, 2, 8, 0, {0, 1, 2}})},
        {"a colour type that does not exist", makePng({1, 1, 8, 5, {0, 1, 2}})},
        {"a bit depth the colour type does not take", makePng({1, 1, 4, 2, {0, 1, 2}})},
        {"a palette image without palette", makePng({1, 1, 8, 3, {0, 0}})},
        {"an unknown filter", makePng({1, 1, 8, 0, {9, 0}})},
        {"a header with a wrong checksum", withByte(good, 29, good[29] ^ 1)},
        {"image data with a wrong checksum", withByte(good, 41, good[41] ^ 1)},
        {"image data that is not zlib", notZlib},
    };
    for (const Case& c : cases) expectRefused(u"PNG", c.file, c.what);
}

TEST(PngCodec, readsFilesCompressedAsFarAsDeflateGoes) {
    // One colour compresses about a thousand times, close to the most deflate can: the check of
    // the file's length against its scan lines must still let it through.
    PngContent content{2048, 2048, 8, 0, Bytes(2048 * 2049, 0)};
    // The file is put together here instead of in makePng, because zlibOf compresses at the
    // default level and this case needs level 9.
    Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    putBe32(header, content.width);
    putBe32(header, content.height);
    header.insert(header.end(), {8, 0, 0, 0, 0});
    uLongf size = compressBound(static_cast<uLong>(content.rows.size()));
    Bytes packed(size);
    ASSERT_EQ(
        compress2(packed.data(), &size, content.rows.data(), static_cast<uLong>(content.rows.size()), 9),
        Z_OK);
    packed.resize(size);
    // Makes sure the file really is the extreme case: 2048 rows of 2049 bytes are 4,196,352 bytes,
    // and the stream must be under 4,196. Without this the test could pass while checking an
    // ordinary file.
    ASSERT_LT(packed.size(), content.rows.size() / 1000);
    for (const Bytes& chunk : {pngChunk("IHDR", header), pngChunk("IDAT", packed), pngChunk("IEND", {})})
        file.insert(file.end(), chunk.begin(), chunk.end());
    DecodedImage image;
    ASSERT_TRUE(decodeImage(file.data(), file.size(), image));
    // The last pixel is read to show that decoding went through to the final row.
    EXPECT_EQ(codecPixelAt(image, 2047, 2047), kBlack);
}

TEST(PngCodec, refusesTruncatedFiles) {
    // Byte 33 is the end of the header chunk. IEND takes the last 12 bytes, so a cut at size - 13
    // loses the last byte of the chunk before it, and a cut at size - 1 loses only the last byte
    // of the final checksum. Even that is refused.
    const Bytes file = encodeWith(u"PNG", alphaImage());
    // In the signature, in the header, at the start, middle and end of the image data, in IEND.
    EXPECT_TRUE(refusedWhenCut(u"PNG", file,
                               {0, 5, 8, 20, 33, 41, file.size() / 2, file.size() - 13, file.size() - 1}));
}

TEST(PngCodec, writesRgbaOrRgbAndReadsItBack) {
    struct Case {
        const char* what;
        DecodedImage image;
        uint8_t colourType;
    };
    const Case cases[] = {{"alpha", alphaImage(), 6}, {"opaque", smoothImage(7, 3), 2}};
    TempFolder folder("pngcodec");
    ASSERT_TRUE(folder.ok());
    // A missing pngcheck fails the test instead of skipping it, so the outside check can't quietly
    // drop out.
    ASSERT_TRUE(toolInstalled("pngcheck"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = encodeWith(u"PNG", c.image);
        ASSERT_GT(file.size(), 26u);
        // Bit depth is byte 24: 8 bytes of signature, 8 of chunk length and type, then 4 each for
        // width and height. The colour type follows, 6 for RGBA and 2 for RGB.
        EXPECT_EQ(file[24], 8);            // bit depth
        EXPECT_EQ(file[25], c.colourType); // IHDR colour type
        DecodedImage image;
        ASSERT_TRUE(decodeImage(file.data(), file.size(), image));
        // No tolerance, since PNG loses nothing. For the image with alpha this includes the
        // colours of fully transparent pixels.
        EXPECT_TRUE(samePixels(image, c.image));
        EXPECT_EQ(image.hasAlpha, c.image.hasAlpha);
        folder.writeFile("out.png", std::string(file.begin(), file.end()));
        const ToolRun check = runTool({"pngcheck", folder.nativeOf("out.png")});
        EXPECT_EQ(check.exitCode, 0) << check.output;
    }
}

TEST(PngCodec, keepsTheResolution) {
    DecodedImage source = smoothImage(2, 2);
    // The two values differ so that a swap of the directions shows. PNG stores whole pixels a
    // metre: 72 dots an inch is 2834.6, stored as 2835, which reads back as 72.009. That is why
    // the check below allows 0.01.
    source.dpiX = 300, source.dpiY = 72;
    const Bytes file = encodeWith(u"PNG", source);
    DecodedImage image;
    ASSERT_TRUE(decodeImage(file.data(), file.size(), image));
    EXPECT_NEAR(image.dpiX, 300, 0.01);
    EXPECT_NEAR(image.dpiY, 72, 0.01);
}

// ---------------------------------------------------------------------------------------------
// BMP.

struct BmpContent {
    // Signed, because a negative height marks rows stored top-down, and the refusal tests also
    // need negative widths.
    int32_t width, height;
    uint16_t bitCount;
    uint32_t compression;
    Bytes palette; // entries as stored (4 bytes each, 3 for the core header)
    Bytes pixels;  // as stored, rows in file order
    // Chooses the layout. 12 is the core header with 16-bit sizes, 40 the plain header, and larger
    // values the versions that hold the masks themselves. makeBmp writes any other number as well,
    // for the test of sizes that no version has.
    uint32_t headerBytes = 40;
    std::vector<uint32_t> masks = {}; // after a 40-byte header, else inside the header
    // 0 means the palette is as long as the bit depth allows, 2 entries for 1 bit. The cases with
    // three colours have to state their count.
    uint32_t coloursUsed = 0;
};

// Writes the headers, the palette and the pixels just as described, including contradictions
// between them, so the same function serves valid and broken files.
Bytes makeBmp(const BmpContent& content) {
    Bytes header;
    putLe32(header, content.headerBytes);
    if (content.headerBytes == 12) {
        // The core header holds each size in 16 bits and ends after the bit count: 4 + 4 * 2 = 12
        // bytes. It has no field for compression, resolution or colour count.
        putLe16(header, static_cast<uint32_t>(content.width));
        putLe16(header, static_cast<uint32_t>(content.height));
        putLe16(header, 1);
        putLe16(header, content.bitCount);
    } else {
        putLe32(header, static_cast<uint32_t>(content.width));
        putLe32(header, static_cast<uint32_t>(content.height));
        putLe16(header, 1);
        putLe16(header, content.bitCount);
        putLe32(header, content.compression);
        putLe32(header, static_cast<uint32_t>(content.pixels.size()));
        // The resolution in pixels a metre, across and down. The resolution test reads it back.
        putLe32(header, 2835), putLe32(header, 2835);
        putLe32(header, content.coloursUsed), putLe32(header, 0);
        // In longer headers the masks take bytes 40 to 55, red, green, blue and alpha, with 0 for
        // any not given. The length check stops them at the stated header size.
        if (content.headerBytes > 40)
            for (size_t i = 0; i < 4 && header.size() < content.headerBytes; ++i)
                putLe32(header, i < content.masks.size() ? content.masks[i] : 0);
        // Fills the rest of a V4 or V5 header with zeros. It has to come before the masks that
        // follow a 40-byte header, as it would otherwise cut them off again.
        header.resize(content.headerBytes, 0);
        if (content.headerBytes == 40)
            for (uint32_t mask : content.masks) putLe32(header, mask);
    }
    Bytes file = {'B', 'M'};
    // Pixels start after the 14-byte file header, the info header and the palette. Masks that
    // follow a 40-byte header are part of header here, so they are counted: three masks and no
    // palette give 14 + 52 = 66.
    const uint32_t offset = static_cast<uint32_t>(14 + header.size() + content.palette.size());
    putLe32(file, static_cast<uint32_t>(offset + content.pixels.size()));
    putLe32(file, 0);
    putLe32(file, offset);
    file.insert(file.end(), header.begin(), header.end());
    file.insert(file.end(), content.palette.begin(), content.palette.end());
    file.insert(file.end(), content.pixels.begin(), content.pixels.end());
    return file;
}

constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitFields = 3, kBiAlphaBitFields = 6;

TEST(BmpCodec, readsEveryDepthAndLayout) {
    struct Case {
        const char* what;
        BmpContent content;
        std::vector<Bgra> pixels; // top row first
        bool hasAlpha;
    };
    // Palette entries are blue, green, red and an unused byte, so these are black as entry 0 and
    // white as entry 1.
    const Bytes blackWhite = {0, 0, 0, 0, 255, 255, 255, 0};
    const Bytes three = {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0};
    const Bgra first{10, 20, 30, 255}, second{40, 50, 60, 255}, third{70, 80, 90, 255};
    // Rows are stored bottom first unless the height is negative, and each is padded to 4 bytes.
    // In the 1-bit case the first stored byte, 010, is the lower row. Narrow channels are scaled
    // to 255 and rounded: 0x0200 in 5-5-5 is green 16 of 31, which gives 132, and 0x0020 in 5-6-5
    // is green 1 of 63, which gives 4. Alpha counts only when the compression says that masks
    // apply, so the V4 header with kBiRgb stays opaque despite its alpha mask.
    const Case cases[] = {
        {"1 bit, bottom-up, rows padded",
         {3, 2, 1, kBiRgb, blackWhite, {0b01000000, 0, 0, 0, 0b10100000, 0, 0, 0}},
         {kWhite, kBlack, kWhite, kBlack, kWhite, kBlack},
         false},
        {"4 bits with three colours",
         {3, 1, 4, kBiRgb, three, {0x20, 0x10, 0, 0}, 40, {}, 3},
         {third, first, second},
         false},
        {"8 bits, an index past the palette reads black",
         {2, 1, 8, kBiRgb, three, {5, 1, 0, 0}, 40, {}, 3},
         {kBlack, second},
         false},
        {"16 bits as 5-5-5",
         {3, 1, 16, kBiRgb, {}, {0x00, 0x7C, 0x1F, 0x00, 0x00, 0x02, 0, 0}},
         {{0, 0, 255, 255}, {255, 0, 0, 255}, {0, 132, 0, 255}},
         false},
        {"16 bits as 5-6-5 through masks after the header",
         {3,
          1,
          16,
          kBiBitFields,
          {},
          {0x00, 0xF8, 0xE0, 0x07, 0x20, 0x00, 0, 0},
          40,
          {0xF800, 0x07E0, 0x001F}},
         {{0, 0, 255, 255}, {0, 255, 0, 255}, {0, 4, 0, 255}},
         false},
        {"24 bits, bottom-up",
         {2, 2, 24, kBiRgb, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}},
         {{7, 8, 9, 255}, {10, 11, 12, 255}, {1, 2, 3, 255}, {4, 5, 6, 255}},
         false},
        {"24 bits, top-down",
         {2, -2, 24, kBiRgb, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0}},
         {{1, 2, 3, 255}, {4, 5, 6, 255}, {7, 8, 9, 255}, {10, 11, 12, 255}},
         false},
        {"32 bits without masks leave the fourth byte unused",
         {1, 1, 32, kBiRgb, {}, {1, 2, 3, 0}},
         {{1, 2, 3, 255}},
         false},
        {"32 bits without masks in a V4 header",
         {1, 1, 32, kBiRgb, {}, {1, 2, 3, 9}, 108, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
         {{1, 2, 3, 255}},
         false},
        {"32 bits with an alpha mask in a V5 header",
         {2, 1, 32, kBiBitFields, {}, {1, 2, 3, 0x80, 4, 5, 6, 0}, 124, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
         {{1, 2, 3, 0x80}, {4, 5, 6, 0}},
         true},
        {"32 bits with swapped masks after the header",
         {1, 1, 32, kBiBitFields, {}, {1, 2, 3, 4}, 40, {0xFF, 0xFF00, 0xFF0000}},
         {{3, 2, 1, 255}},
         false},
        {"32 bits with four masks after the header",
         {1, 1, 32, kBiAlphaBitFields, {}, {1, 2, 3, 4}, 40, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}},
         {{1, 2, 3, 4}},
         true},
        {"16 bits with an alpha bit in a 56-byte header",
         {2, 1, 16, kBiBitFields, {}, {0x1F, 0x80, 0x1F, 0x00}, 56, {0x7C00, 0x03E0, 0x001F, 0x8000}},
         {{255, 0, 0, 255}, {255, 0, 0, 0}},
         true},
        {"an OS/2 core header with a palette of three-byte entries",
         {2, 1, 8, kBiRgb, {10, 20, 30, 40, 50, 60}, {1, 0, 0, 0}, 12},
         {second, first},
         false},
        // File row 0 (the bottom row): a run of three of index 1; then end of line; file row 1:
        // a literal run of 2, 1, 0 (padded to an even count); end of bitmap. Pixels no run
        // reaches keep entry 0.
        {"RLE8 runs and literals",
         {4, 2, 8, kBiRle8, three, {3, 1, 0, 0, 0, 3, 2, 1, 0, 0, 0, 1}},
         {third, second, first, first, second, second, second, first},
         false},
        // A delta of 2 right and 1 up, then a run of one of index 2.
        {"RLE8 delta",
         {4, 2, 8, kBiRle8, three, {0, 2, 2, 1, 1, 2, 0, 1}},
         {first, first, third, first, first, first, first, first},
         false},
        {"RLE8 runs cut at the row's end", {2, 1, 8, kBiRle8, three, {9, 2, 0, 1}}, {third, third}, false},
        {"RLE4 runs alternate two indices",
         {4, 1, 4, kBiRle4, three, {4, 0x12, 0, 1}},
         {second, third, second, third},
         false},
        {"RLE4 literal", {3, 1, 4, kBiRle4, three, {0, 3, 0x21, 0x00, 0, 1}}, {third, second, first}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = makeBmp(c.content);
        DecodedImage image;
        ASSERT_TRUE(codecNamed(u"BMP").decode(file.data(), file.size(), image));
        ASSERT_EQ(image.width, c.content.width);
        // A negative height in the file tells only the row order; the decoded image has a positive
        // height and its rows run top-down.
        ASSERT_EQ(image.height, std::abs(c.content.height));
        ASSERT_EQ(image.pixels.size(), c.pixels.size() * 4);
        EXPECT_EQ(image.hasAlpha, c.hasAlpha);
        expectPixels(image, c.pixels);
    }
}

TEST(BmpCodec, refusesBrokenAndOversizedFiles) {
    struct Case {
        const char* what;
        Bytes file;
    };
    const Bytes three = {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0};
    // Overwrites four bytes with a little-endian number in a copy of the file. The place must be
    // at least four bytes before the end.
    auto patched = [](Bytes file, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
        return file;
    };
    const Bytes good = makeBmp({1, 1, 24, kBiRgb, {}, {1, 2, 3, 0}});
    // Offset 14 holds the header size and offset 10 the start of the pixels. In the case of rows
    // past the end, a row of 4 pixels takes 12 bytes, so 4 rows need 48 and only 40 are there. The
    // run-length file of 30000 x 30000 can't be refused for missing data, because an end mark may
    // come at any time, so the pixel limit has to stop it.
    const Case cases[] = {
        {"30000 x 30000 with no pixel data", makeBmp({30000, 30000, 24, kBiRgb, {}, {}})},
        {"30000 x 30000 run-length encoded", makeBmp({30000, 30000, 8, kBiRle8, three, {0, 1}})},
        {"rows past the end of the file", makeBmp({4, 4, 24, kBiRgb, {}, Bytes(40, 0)})},
        {"7 bits", makeBmp({1, 1, 7, kBiRgb, {}, {0, 0, 0, 0}})},
        {"embedded JPEG", makeBmp({1, 1, 0, 4, {}, {0xFF, 0xD8, 0xFF, 0}})},
        {"RLE8 with 4 bits", makeBmp({2, 1, 4, kBiRle8, three, {0, 1}})},
        {"RLE4 with 8 bits", makeBmp({2, 1, 8, kBiRle4, three, {0, 1}})},
        {"run-length encoded top-down", makeBmp({2, -1, 8, kBiRle8, three, {0, 1}})},
        {"run-length data without its end", makeBmp({4, 2, 8, kBiRle8, three, {3, 1, 0, 0, 2, 2}})},
        {"a literal run past the end", makeBmp({4, 1, 8, kBiRle8, three, {0, 4, 1, 2}})},
        {"a delta past the end", makeBmp({4, 1, 8, kBiRle8, three, {0, 2, 1}})},
        {"bit fields on 24 bits",
         makeBmp({1, 1, 24, kBiBitFields, {}, {1, 2, 3, 0}, 40, {0xFF, 0xFF00, 0xFF0000}})},
        {"a mask with a gap",
         makeBmp({1, 1, 32, kBiBitFields, {}, {1, 2, 3, 4}, 40, {0xF0F0, 0xFF0000, 0xF}})},
        {"a palette image without palette", makeBmp({1, 1, 8, kBiRgb, {}, {0, 0, 0, 0}})},
        {"width 0", makeBmp({0, 1, 24, kBiRgb, {}, {0, 0, 0, 0}})},
        {"negative width", makeBmp({-1, 1, 24, kBiRgb, {}, {0, 0, 0, 0}})},
        {"height 0", makeBmp({1, 0, 24, kBiRgb, {}, {0, 0, 0, 0}})},
        {"the most negative height", makeBmp({1, INT32_MIN, 24, kBiRgb, {}, {0, 0, 0, 0}})},
        {"a header size no version has", makeBmp({1, 1, 24, kBiRgb, {}, {1, 2, 3, 0}, 64})},
        {"a header longer than the file", patched(good, 14, 0x10000)},
        {"pixels offset past the end", patched(good, 10, 0x1000)},
        {"pixels offset inside the header", patched(good, 10, 20)},
        {"two planes",
         [&] {
             Bytes file = good;
             // The number of planes is at 14 + 12 = 26, and 1 is the only valid value.
             file[26] = 2;
             return file;
         }()},
    };
    for (const Case& c : cases) expectRefused(u"BMP", c.file, c.what);
}

TEST(BmpCodec, refusesTruncatedFiles) {
    const Bytes written = encodeWith(u"BMP", smoothImage(5, 4));
    // The file header ends at 14 and the info header at 54, so the cuts fall inside both, at their
    // ends, in the pixels and one byte before the end. A row of 5 pixels is 15 bytes padded to 16,
    // which makes the whole file 54 + 4 * 16 = 118 bytes.
    EXPECT_TRUE(refusedWhenCut(u"BMP", written, {0, 1, 2, 13, 14, 17, 30, 53, 54, 60, written.size() - 1}));
    const Bytes palette =
        makeBmp({3, 2, 1, kBiRgb, {0, 0, 0, 0, 255, 255, 255, 0}, {0, 0, 0, 0, 0, 0, 0, 0}});
    // Here the palette takes bytes 54 to 61 and the pixels 62 to 69. The cuts leave no palette,
    // half of it, all of it without pixels, and all but the last pixel byte. That last byte is
    // only padding, yet the row still counts as incomplete.
    EXPECT_TRUE(refusedWhenCut(u"BMP", palette, {54, 58, 62, palette.size() - 1}));
}

TEST(BmpCodec, writes24BitsOr32BitsWithAlphaAndReadsItBack) {
    struct Case {
        const char* what;
        DecodedImage image;
        uint32_t headerBytes;
        uint16_t bitCount;
        uint32_t compression;
    };
    // The widths go through the amounts of padding: rows of 3, 6, 9 and 15 bytes need 1, 2, 3 and
    // 1 more to reach a multiple of 4.
    const Case cases[] = {
        {"opaque, 1 wide", smoothImage(1, 3), 40, 24, kBiRgb},
        {"opaque, 2 wide", smoothImage(2, 3), 40, 24, kBiRgb},
        {"opaque, 3 wide", smoothImage(3, 2), 40, 24, kBiRgb},
        {"opaque, 5 wide", smoothImage(5, 4), 40, 24, kBiRgb},
        {"alpha", alphaImage(), 124, 32, kBiBitFields},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = encodeWith(u"BMP", c.image);
        ASSERT_GT(file.size(), 54u);
        // Rounds a 24-bit row up to a multiple of 4: for 5 pixels, (15 + 3) & ~3 = 16. Rows of 32
        // bits are already a multiple of 4.
        const size_t stride = c.bitCount == 32 ? c.image.width * 4u : (c.image.width * 3u + 3) & ~3u;
        EXPECT_EQ(file.size(), 14 + c.headerBytes + stride * c.image.height);
        // Reads only the low byte of each little-endian field, which is enough as the expected
        // values are all below 256. The bit count is 14 bytes into the info header and the
        // compression 16.
        EXPECT_EQ(file[14], c.headerBytes);
        EXPECT_EQ(file[28], c.bitCount);
        EXPECT_EQ(file[30], c.compression);
        DecodedImage image;
        ASSERT_TRUE(decodeImage(file.data(), file.size(), image));
        EXPECT_TRUE(samePixels(image, c.image));
        EXPECT_EQ(image.hasAlpha, c.image.hasAlpha);
    }
}

TEST(BmpCodec, keepsTheResolution) {
    DecodedImage source = smoothImage(2, 2);
    source.dpiX = 150, source.dpiY = 600;
    const Bytes file = encodeWith(u"BMP", source);
    DecodedImage image;
    ASSERT_TRUE(decodeImage(file.data(), file.size(), image));
    // BMP also keeps whole pixels a metre. 150 dots an inch is 5905.5, so rounding either way
    // moves the result by about 0.013, and the tolerance is wider than in the PNG test.
    EXPECT_NEAR(image.dpiX, 150, 0.02);
    EXPECT_NEAR(image.dpiY, 600, 0.02);
    // 2835 pixels a metre, as the test files above say: 72 dots an inch.
    const Bytes other = makeBmp({1, 1, 24, kBiRgb, {}, {1, 2, 3, 0}});
    ASSERT_TRUE(decodeImage(other.data(), other.size(), image));
    EXPECT_NEAR(image.dpiX, 72, 0.01);
}

// ---------------------------------------------------------------------------------------------
// JPEG.

// A file written by libjpeg itself, in a colour space our encoder does not write.
// A file libjpeg writes from width x height pixels of components samples in space: configure
// changes its settings after the defaults, sample gives each sample.
Bytes writeWithLibjpeg(int width, int height, J_COLOR_SPACE space, int components,
                       const std::function<void(jpeg_compress_struct&)>& configure,
                       const std::function<uint8_t(int x, int y, int component)>& sample) {
    // Runs libjpeg's compressor from start to finish into memory. The standard error handler ends
    // the process on a fatal error, so the settings passed in have to be ones that libjpeg
    // accepts.
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0, libjpeg allocates the memory and enlarges it as needed.
    // Destroying the compressor does not release that buffer, so it is freed at the end of the
    // function.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = components;
    info.in_color_space = space;
    // The defaults depend on the input colour space, so that is set first. configure runs
    // afterwards, because jpeg_set_defaults would undo what it changes.
    jpeg_set_defaults(&info);
    configure(info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<size_t>(width) * components);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < components; ++k)
                row[static_cast<size_t>(x) * components + k] = sample(x, y, k);
        JSAMPROW rows[] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Writes out what is still held back and the end marker. buffer and size have their final
    // values only after this call, so they are copied later and not before.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes file(buffer, buffer + size);
    free(buffer);
    return file;
}

// A file of libjpeg at quality 95, progressive when asked, with the density when densityUnit is set.
Bytes libjpegFile(int width, int height, J_COLOR_SPACE space, int components, bool progressive,
                  const std::function<uint8_t(int x, int y, int component)>& sample, int densityUnit = 0,
                  int density = 0) {
    return writeWithLibjpeg(
        width, height, space, components,
        [&](jpeg_compress_struct& info) {
            jpeg_set_quality(&info, 95, TRUE);
            if (progressive) jpeg_simple_progression(&info);
            // Unit 1 means dots an inch and 2 dots a centimetre. With 0 the settings of libjpeg
            // stay, which give no more than an aspect ratio.
            if (densityUnit) {
                info.density_unit = static_cast<UINT8>(densityUnit);
                info.X_density = info.Y_density = static_cast<UINT16>(density);
            }
        },
        sample);
}

// A gentle slope that must not wrap. The largest image here, 32 x 32 with three components,
// reaches 40 + 93 + 62 + 40 = 235.
uint8_t smoothSample(int x, int y, int component) {
    return static_cast<uint8_t>(40 + x * 3 + y * 2 + component * 20);
}

TEST(JpegCodec, writesQuality90AndReadsItBackWithinItsLoss) {
    const DecodedImage source = smoothImage(32, 24);
    const Bytes file = encodeWith(u"JPEG", source);
    DecodedImage image;
    ASSERT_TRUE(decodeImage(file.data(), file.size(), image));
    EXPECT_FALSE(image.hasAlpha);
    EXPECT_TRUE(samePixels(image, source, 8));
    // Quality 90 scales the standard luminance table to a fifth: its first entry, 16, becomes 3
    // (quality 75 would make it 8). It is the first table of the first DQT segment.
    size_t at = 2;
    // Walks from segment to segment, starting after the two bytes of the start marker. A segment's
    // length is big-endian and counts its own two bytes but not the two of the marker, hence the 2
    // added. The walk stops at the DQT marker or near the end of the file.
    while (at + 4 < file.size() && !(file[at] == 0xFF && file[at + 1] == 0xDB))
        at += 2 + (file[at + 2] << 8 | file[at + 3]);
    // Ends the test if no such table was found, as the reads below would otherwise go past the
    // file.
    ASSERT_LT(at + 5, file.size());
    EXPECT_EQ(file[at + 4], 0); // 8-bit table 0
    EXPECT_EQ(file[at + 5], 3);
    ASSERT_TRUE(toolInstalled("djpeg"));
    // The file goes to djpeg through its standard input. P6 is the binary colour form of PNM, so
    // djpeg must see three channels and the size 32 x 24.
    const ToolRun run = runTool({"djpeg", "-pnm"}, std::string(file.begin(), file.end()));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output.substr(0, 2), "P6");
    EXPECT_NE(run.output.find("32 24"), std::string::npos);
}

TEST(JpegCodec, dropsAlphaWhenWriting) {
    const Bytes file = encodeWith(u"JPEG", alphaImage());
    DecodedImage image;
    ASSERT_TRUE(decodeImage(file.data(), file.size(), image));
    EXPECT_FALSE(image.hasAlpha);
    // Starts at the first alpha byte and goes from pixel to pixel. Transparent source pixels must
    // come back opaque, as JPEG has no alpha.
    for (size_t at = 3; at < image.pixels.size(); at += 4) ASSERT_EQ(image.pixels[at], 255) << "byte " << at;
}

TEST(JpegCodec, readsGreyRgbAndProgressiveFiles) {
    struct Case {
        const char* what;
        J_COLOR_SPACE space;
        int components;
        bool progressive;
    };
    // The colour space is that of the samples handed in. By default libjpeg stores RGB input as
    // YCbCr, so these rows cover the usual colour files without naming that space.
    const Case cases[] = {
        {"greyscale", JCS_GRAYSCALE, 1, false},
        {"YCbCr", JCS_RGB, 3, false},
        {"progressive YCbCr", JCS_RGB, 3, true},
        {"progressive greyscale", JCS_GRAYSCALE, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes file = libjpegFile(16, 16, c.space, c.components, c.progressive, smoothSample);
        DecodedImage image;
        ASSERT_TRUE(decodeImage(file.data(), file.size(), image));
        // Component 0 is red in the samples but comes third in Bgra, so the order is turned round.
        // A grey sample fills all three colours.
        const DecodedImage expected = makeImage(16, 16, false, [&](int x, int y) {
            if (c.components == 1) {
                const uint8_t v = smoothSample(x, y, 0);
                return Bgra{v, v, v, 255};
            }
            return Bgra{smoothSample(x, y, 2), smoothSample(x, y, 1), smoothSample(x, y, 0), 255};
        });
        EXPECT_TRUE(samePixels(image, expected, 6));
        EXPECT_FALSE(image.hasAlpha);
    }
}

TEST(JpegCodec, readsFilesCompressedAsFarAsHuffmanCodingGoes) {
    // Flat grey in two progressive scans (the DC values whole, then every AC band in one run of
    // empty blocks), optimised tables: close to one bit for each 8 x 8 block, the least a
    // Huffman-coded file can spend. The check of the file's length against its pixels must
    // still let it through.
    jpeg_scan_info scans[2] = {{1, {0, 0, 0, 0}, 0, 0, 0, 0}, {1, {0, 0, 0, 0}, 1, 63, 0, 0}};
    const Bytes file = writeWithLibjpeg(
        2048, 2048, JCS_GRAYSCALE, 1,
        [&](jpeg_compress_struct& info) {
            // info only points to the list of scans, so scans has to live until the compression is
            // over. It belongs to the test and does.
            info.scan_info = scans;
            info.num_scans = 2;
            info.optimize_coding = TRUE;
        },
        [](int, int, int) -> uint8_t { return 128; });
    // 2048 x 2048 pixels are 65,536 blocks, and at one bit each that is 8,192 bytes, or 512 pixels
    // a byte. The bound of 10,485 bytes leaves room for headers and still proves that the file is
    // extreme.
    ASSERT_LT(file.size(), 2048u * 2048 / 400); // more than 400 pixels a byte
    DecodedImage image;
    ASSERT_TRUE(decodeImage(file.data(), file.size(), image));
    EXPECT_EQ(codecPixelAt(image, 2047, 2047), (Bgra{128, 128, 128, 255}));
}

TEST(JpegCodec, refusesCmykFiles) {
    for (J_COLOR_SPACE space : {JCS_CMYK, JCS_YCCK}) {
        // The samples are CMYK both times; only the space they are stored in changes. A decoder
        // that tested for one of the two would let the other through.
        const Bytes file = writeWithLibjpeg(
            8, 8, JCS_CMYK, 4, [&](jpeg_compress_struct& info) { jpeg_set_colorspace(&info, space); },
            [](int, int, int) -> uint8_t { return 100; });
        DecodedImage image = smoothImage(2, 2);
        EXPECT_FALSE(decodeImage(file.data(), file.size(), image)) << space;
        EXPECT_TRUE(isEmpty(image));
    }
}

TEST(JpegCodec, readsAndWritesTheResolution) {
    struct Case {
        const char* what;
        Bytes file;
        double dpi;
    };
    DecodedImage source = smoothImage(8, 8);
    source.dpiX = source.dpiY = 300;
    // 100 dots a centimetre is 100 * 2.54 = 254 an inch. A file that gives just an aspect ratio
    // has no real resolution, so the default of 96 applies.
    const Case cases[] = {
        {"ours at 300 dots an inch", encodeWith(u"JPEG", source), 300},
        {"100 dots a centimetre", libjpegFile(8, 8, JCS_RGB, 3, false, smoothSample, 2, 100), 254},
        {"an aspect ratio only", libjpegFile(8, 8, JCS_RGB, 3, false, smoothSample, 0, 0), 96},
    };
    for (const Case& c : cases) {
        DecodedImage image;
        ASSERT_TRUE(decodeImage(c.file.data(), c.file.size(), image)) << c.what;
        EXPECT_NEAR(image.dpiX, c.dpi, 0.01) << c.what;
        EXPECT_NEAR(image.dpiY, c.dpi, 0.01) << c.what;
    }
}

TEST(JpegCodec, refusesTruncatedFiles) {
    for (bool progressive : {false, true}) {
        const Bytes file = libjpegFile(32, 32, JCS_RGB, 3, progressive, smoothSample);
        // In the markers, in the tables, in the scan data, just before the end marker.
        EXPECT_TRUE(refusedWhenCut(u"JPEG", file, {0, 3, 20, 100, 200, file.size() / 2, file.size() - 3}))
            << (progressive ? "progressive" : "baseline");
    }
}

TEST(JpegCodec, refusesAnOversizedFrameBeforeDecoding) {
    Bytes file = encodeWith(u"JPEG", smoothImage(16, 16));
    // The frame header (SOF0): marker, length, precision, then height and width, big-endian.
    size_t at = 2;
    // The same walk over segments as in the quality test, this time to the SOF0 marker of a
    // baseline file.
    while (at + 4 < file.size() && !(file[at] == 0xFF && file[at + 1] == 0xC0))
        at += 2 + (file[at + 2] << 8 | file[at + 3]);
    ASSERT_LT(at + 9, file.size());
    // Only the stated size changes, to 0x7530 both ways; the data is still that of a 16 x 16
    // image. The decoder must refuse because of the header and not after making room for 900
    // million pixels.
    file[at + 5] = 0x75, file[at + 6] = 0x30; // 30000
    file[at + 7] = 0x75, file[at + 8] = 0x30;
    DecodedImage image;
    EXPECT_FALSE(decodeImage(file.data(), file.size(), image));
    EXPECT_TRUE(isEmpty(image));
}

TEST(JpegCodec, refusesImagesWiderThanTheFormatHolds) {
    DecodedImage wide;
    // A frame header holds each side in 16 bits, so 65,535 is the largest possible. 70,000 pixels
    // are far below the pixel limit and the buffer has the right length, so the width is the only
    // reason to refuse.
    wide.width = 70000, wide.height = 1;
    wide.pixels.resize(70000 * 4, 255);
    Bytes out;
    EXPECT_FALSE(codecNamed(u"JPEG").encode(wide, out));
    EXPECT_TRUE(out.empty());
}

// ---------------------------------------------------------------------------------------------
// GIF.

struct GifFrame {
    // The place and size on the GIF's screen, which may leave part of it uncovered or reach beyond
    // it. indices must hold width * height entries, as makeGif does not check.
    int left, top, width, height;
    Bytes indices; // row by row, in image order
    // The index that shows nothing, or -1 for none. makeGif writes a control extension only when
    // it is 0 or more.
    int transparent = -1;
    bool interlace = false;
    std::vector<GifColorType> localColours = {};
};

// giflib calls this for each piece of output. UserData is the address handed to EGifOpen, so out
// has to outlive the open file. Returning the full length reports that all was written.
int appendGifBytes(GifFileType* file, const GifByteType* bytes, int length) {
    auto* out = static_cast<Bytes*>(file->UserData);
    out->insert(out->end(), bytes, bytes + length);
    return length;
}

// A GIF written by giflib, frames in order; no global colour table when colours is empty.
Bytes makeGif(int width, int height, const std::vector<GifColorType>& colours,
              const std::vector<GifFrame>& frames) {
    Bytes out;
    int error = 0;
    GifFileType* file = EGifOpen(&out, appendGifBytes, &error);
    EXPECT_NE(file, nullptr);
    if (!file) return out;
    // Chooses the 89a version, to which the control extension with the transparent index belongs.
    EGifSetGifVersion(file, true);
    // giflib makes colour maps only in sizes that are powers of two, which is why the lists in
    // these tests have four entries.
    ColorMapObject* global =
        colours.empty() ? nullptr : GifMakeMapObject(static_cast<int>(colours.size()), colours.data());
    EXPECT_EQ(EGifPutScreenDesc(file, width, height, 8, 0, global), GIF_OK);
    for (const GifFrame& frame : frames) {
        // The control extension applies to the image that follows it, so it has to be written
        // before the image's descriptor.
        if (frame.transparent >= 0) {
            GraphicsControlBlock control{};
            control.TransparentColor = frame.transparent;
            GifByteType extension[4];
            const size_t length = EGifGCBToExtension(&control, extension);
            EXPECT_EQ(EGifPutExtension(file, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension),
                      GIF_OK);
        }
        ColorMapObject* local =
            frame.localColours.empty()
                ? nullptr
                : GifMakeMapObject(static_cast<int>(frame.localColours.size()), frame.localColours.data());
        EXPECT_EQ(
            EGifPutImageDesc(file, frame.left, frame.top, frame.width, frame.height, frame.interlace, local),
            GIF_OK);
        std::vector<int> order;
        if (frame.interlace) {
            // Interlaced rows come in four passes: every 8th from 0, every 8th from 4, every 4th
            // from 2 and every 2nd from 1. For 10 rows the order is 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
            for (int start : {0, 4, 2, 1})
                for (int row = start; row < frame.height; row += start == 0 || start == 4 ? 8
                                                                 : start == 2             ? 4
                                                                                          : 2)
                    order.push_back(row);
        } else {
            for (int row = 0; row < frame.height; ++row) order.push_back(row);
        }
        for (int row : order) {
            // Takes row number row from the indices, which are in image order even for interlaced
            // frames. The line is a copy because EGifPutLine wants a pointer it may write through.
            Bytes line(frame.indices.begin() + row * frame.width,
                       frame.indices.begin() + (row + 1) * frame.width);
            EXPECT_EQ(EGifPutLine(file, line.data(), frame.width), GIF_OK);
        }
        if (local) GifFreeMapObject(local);
    }
    // Closing writes the trailer through the callback, so out is complete only after this.
    EXPECT_EQ(EGifCloseFile(file, &error), GIF_OK);
    if (global) GifFreeMapObject(global);
    return out;
}

const std::vector<GifColorType> kGifColours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
// The colour table above is in the order red, green, blue and these are blue first, so {255, 0, 0}
// there is {0, 0, 255, 255} here. kClear stands for the pixels that nothing was drawn on.
const Bgra kCodecRed{0, 0, 255, 255}, kGreen{0, 255, 0, 255}, kBlue{255, 0, 0, 255}, kClear{0, 0, 0, 0};

TEST(GifCodec, readsTheFirstFrame) {
    struct Case {
        const char* what;
        Bytes file;
        int width, height;
        std::vector<Bgra> pixels;
        bool hasAlpha;
    };
    const GifFrame first{0, 0, 3, 2, {0, 1, 2, 3, 2, 1}};
    const GifFrame second{0, 0, 3, 2, {3, 3, 3, 3, 3, 3}};
    GifFrame transparent = first;
    transparent.transparent = 1;
    Bytes tenRows;
    // Neighbouring rows differ in colour, so rows left in file order would show: the second row
    // stored is row 8 with index 2, while row 1 has index 1.
    for (int row = 0; row < 10; ++row) tenRows.push_back(static_cast<uint8_t>(row % 3));
    const GifFrame interlaced{0, 0, 1, 10, tenRows, -1, true};
    GifFrame local = first;
    // Swaps red and blue against the global table and turns white into black, so use of the wrong
    // table shows in all but the green pixels.
    local.localColours = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {0, 0, 0}};
    std::vector<Bgra> interlacedPixels;
    for (int row = 0; row < 10; ++row)
        interlacedPixels.push_back(row % 3 == 0 ? kCodecRed : row % 3 == 1 ? kGreen : kBlue);
    // The image has the size of the screen, and parts that the frame does not cover are clear,
    // which sets hasAlpha. A frame that reaches past the screen widens the image instead of being
    // cut: a screen 2 wide with a frame 3 wide gives 3 pixels.
    const Case cases[] = {
        {"the first of two frames",
         makeGif(3, 2, kGifColours, {first, second}),
         3,
         2,
         {kCodecRed, kGreen, kBlue, kWhite, kBlue, kGreen},
         false},
        {"a transparent index",
         makeGif(3, 2, kGifColours, {transparent, second}),
         3,
         2,
         {kCodecRed, kClear, kBlue, kWhite, kBlue, kClear},
         true},
        {"interlaced rows put back in order", makeGif(1, 10, kGifColours, {interlaced}), 1, 10,
         interlacedPixels, false},
        {"a local colour table",
         makeGif(3, 2, kGifColours, {local}),
         3,
         2,
         {kBlue, kGreen, kCodecRed, kBlack, kCodecRed, kGreen},
         false},
        {"a frame inside the screen",
         makeGif(4, 2, kGifColours, {{1, 1, 2, 1, {0, 2}}}),
         4,
         2,
         {kClear, kClear, kClear, kClear, kClear, kCodecRed, kBlue, kClear},
         true},
        {"a frame reaching past the screen",
         makeGif(2, 1, kGifColours, {{0, 0, 3, 1, {2, 1, 0}}}),
         3,
         1,
         {kBlue, kGreen, kCodecRed},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DecodedImage image;
        ASSERT_TRUE(decodeImage(c.file.data(), c.file.size(), image));
        ASSERT_EQ(image.width, c.width);
        ASSERT_EQ(image.height, c.height);
        EXPECT_EQ(image.hasAlpha, c.hasAlpha);
        expectPixels(image, c.pixels);
    }
}

TEST(GifCodec, refusesBrokenAndOversizedFiles) {
    struct Case {
        const char* what;
        Bytes file;
    };
    Bytes huge = makeGif(4, 4, kGifColours, {{0, 0, 1, 1, {0}}});
    // Bytes 6 to 9 are the screen's width and height, little-endian, and 0x7530 is 30000. The
    // frame stays 1 x 1, so the limit has to be checked against the screen as well as the frame.
    huge[6] = 0x30, huge[7] = 0x75, huge[8] = 0x30, huge[9] = 0x75; // a 30000 x 30000 screen
    // The global table's flag (bit 7 of byte 10) cleared and its four colours (from byte 13) cut.
    Bytes noColours = makeGif(2, 1, kGifColours, {{0, 0, 2, 1, {0, 1}}});
    noColours[10] &= 0x7F;
    // The table starts at 13, after 6 bytes of signature and 7 of screen descriptor, and its four
    // colours take 3 bytes each. Clearing the flag without removing them would leave colour bytes
    // where the next block should begin.
    noColours.erase(noColours.begin() + 13, noColours.begin() + 13 + 12);
    const Case cases[] = {
        {"a 30000 x 30000 screen", huge},
        {"no colour table", noColours},
        {"no frame", makeGif(2, 1, kGifColours, {})},
        {"an empty file after the signature", Bytes{'G', 'I', 'F', '8', '9', 'a'}},
    };
    for (const Case& c : cases) expectRefused(u"GIF", c.file, c.what);
}

TEST(GifCodec, refusesFilesCutInTheFirstFrameButNotAfterIt) {
    Bytes indices(16 * 16);
    // A varied pattern keeps the compressed data long enough for the cuts inside it, where a flat
    // frame would shrink to a few bytes.
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint8_t>((i * 7 + i / 5) % 4);
    const Bytes one = makeGif(16, 16, kGifColours, {{0, 0, 16, 16, indices}});
    // Begins with the same bytes as the file of one frame, up to that file's trailer. The length
    // of one therefore tells where the first frame ends in two.
    const Bytes two = makeGif(16, 16, kGifColours, {{0, 0, 16, 16, indices}, {0, 0, 16, 16, Bytes(256, 3)}});
    // The screen, the colour table, the frame's descriptor and its image data.
    EXPECT_TRUE(refusedWhenCut(u"GIF", two, {0, 6, 10, 13, 20, 25, 30, 40, one.size() - 2}));
    // Cut inside the second frame: the first is whole and is what the file shows.
    DecodedImage whole, cut;
    ASSERT_TRUE(decodeImage(one.data(), one.size(), whole));
    // Half way between the two lengths, so the cut falls inside the second frame. Its pixels are
    // all index 3, which would show if any of them reached the result.
    const size_t at = one.size() + (two.size() - one.size()) / 2;
    ASSERT_TRUE(codecNamed(u"GIF").decode(two.data(), at, cut));
    EXPECT_TRUE(samePixels(cut, whole));
}

// ---------------------------------------------------------------------------------------------
// Memory.

// Files small enough to arrive anywhere that name the largest image the limit lets through
// (16384 x 16384, a gigabyte of pixels): a run-length BMP ended at once, a GIF screen around a
// one-pixel frame, and PNG and JPEG headers followed by as much data as their plausibility checks
// want. Where the memory cannot hold the pixels, each decoder refuses the file like a broken one
// rather than letting the failed allocation end the program.
std::vector<std::pair<const char*, Bytes>> filesNamingAGigabyte() {
    std::vector<std::pair<const char*, Bytes>> files;
    const Bytes palette = {0, 0, 0, 0, 255, 255, 255, 0};
    // The two data bytes are the end mark of run-length coding. They make the file complete
    // without a single pixel, so the size in the header is all that asks for memory.
    files.emplace_back("BMP", makeBmp({16384, 16384, 8, kBiRle8, palette, {0, 1}}));

    Bytes gif = makeGif(4, 4, kGifColours, {{0, 0, 1, 1, {0}}});
    // 0x4000 is 16384 in each direction. That is exactly 2^28 pixels, so the pixel limit lets it
    // pass and only the allocation can fail.
    gif[6] = 0x00, gif[7] = 0x40, gif[8] = 0x00, gif[9] = 0x40; // a 16384 x 16384 screen
    files.emplace_back("GIF", gif);

    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    putBe32(header, 16384);
    putBe32(header, 16384);
    header.insert(header.end(), {8, 6, 0, 0, 0});
    // The chunk has a right checksum but its megabyte of zeros is no picture. It is there for its
    // length: the scan lines named by the header come to about 1024 times as much, near the most
    // that deflate can do.
    for (const Bytes& chunk : {pngChunk("IHDR", header), pngChunk("IDAT", Bytes(1u << 20, 0))})
        png.insert(png.end(), chunk.begin(), chunk.end());
    files.emplace_back("PNG", png);

    Bytes jpeg = encodeWith(u"JPEG", smoothImage(16, 16));
    size_t at = 2;
    while (at + 4 < jpeg.size() && !(jpeg[at] == 0xFF && jpeg[at + 1] == 0xC0))
        at += 2 + (jpeg[at + 2] << 8 | jpeg[at + 3]);
    // A plain condition, because gtest's ASSERT macros can't be used in a function that returns a
    // value. If the frame header were not found, the file would keep its small size, decode, and
    // fail the test that way.
    if (at + 9 < jpeg.size()) {
        jpeg[at + 5] = 0x40, jpeg[at + 6] = 0x00; // height 16384
        jpeg[at + 7] = 0x40, jpeg[at + 8] = 0x00; // width 16384
    }
    // Goes in before the two bytes of the end marker. 0x55 is never read as the start of a marker,
    // so all of it counts as scan data: 2^28 pixels over 2^20 bytes is 256 pixels a byte.
    jpeg.insert(jpeg.end() - 2, size_t(1) << 20, 0x55);
    files.emplace_back("JPEG", jpeg);
    return files;
}

// Decodes the file in a child process that may take 256 MB more memory only. The child exits 0
// when the decoder refused the file and left the image empty, 1 when it decoded, 2 when it
// refused the file but left pixels.
[[noreturn]] void decodeWithLittleMemory(const Bytes& file) {
    // Its own exit code keeps a limit that could not be set apart from the three results of
    // decoding.
    if (!holdToLittleMoreMemory(size_t(256) << 20)) std::_Exit(3);
    DecodedImage image;
    const bool decoded = decodeImage(file.data(), file.size(), image);
    // Leaves at once, without running exit handlers or static destructors, which might need memory
    // that the child can no longer get.
    std::_Exit(decoded ? 1 : isEmpty(image) ? 0 : 2);
}

TEST(ImageCodecTable, anImageTheMemoryCannotHoldIsRefusedLikeABrokenFile) {
    if (!kMemoryCanBeHeld) GTEST_SKIP() << "the memory of a sanitized build cannot be held";
    for (const auto& [format, file] : filesNamingAGigabyte()) {
        SCOPED_TRACE(format);
        // Makes sure that a decoder is chosen for the file. With a wrong signature decodeImage
        // would refuse it without trying to allocate, and the child would exit 0 for the wrong
        // reason.
        ASSERT_NE(findDecoder(file.data(), file.size()), nullptr);
        // The limit is set in the child process only, so the other tests keep their memory. The
        // pixels need 2^28 * 4 bytes, a gigabyte, against the 256 MB allowed. An allocation
        // failure that escaped the decoder would end the child in another way than exit code 0.
        EXPECT_EXIT(decodeWithLittleMemory(file), ::testing::ExitedWithCode(0), "");
    }
}

} // namespace
