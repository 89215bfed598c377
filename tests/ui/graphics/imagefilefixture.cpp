/*
 * Installs a fresh factory and codec list around each test, then turns generated bitmaps into
 * image file bytes and reads or paints their pixels. Encoding runs from the pattern through a
 * codec found by name to an encoder that saves into a memory stream. The pattern comes from the
 * process factory, so SetUp must have succeeded first.
 */
#include "tests/ui/graphics/imagefilefixture.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/graphics/bitmaps/bitmapsources.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/bitmaps/ubitmapaccessor.h"
#include "tests/support/bytes.h"
#include "tests/support/text.h"

namespace imagetest {

using namespace Graphics;

void ImageFileTest::SetUp() {
    // The codec list is dropped before the factory changes, here and in TearDown, so a later
    // lookup does not meet codecs gathered under the previous factory.
    releaseImageCodecs();
    IFactory* made = createFactory(ConstString("GDI+"));
    ASSERT_NE(made, nullptr);
    setFactory(made);
    // Gives up the creation reference; the factory then lives on as the installed one until
    // TearDown replaces it with null.
    made->release();
}

void ImageFileTest::TearDown() {
    releaseImageCodecs();
    setFactory(nullptr);
}

IImageCodec* ImageFileTest::codecNamed(const char* name) {
    CmContainer* codecs = getImageCodecs();
    for (int32 i = 0; codecs && i < codecs->count(); ++i) {
        void* found = nullptr;
        if (codecs->at(i)->queryInterface(IImageCodec::iid, &found) != kResultOk) continue;
        auto* codec = static_cast<IImageCodec*>(found);
        // The reference queryInterface added is dropped at once, so the pointer returned stays
        // valid only while the codec list holds the object.
        codec->release();
        if (utf8(ConstString(codec->getName())) == name) return codec;
    }
    return nullptr;
}

UBitmap* ImageFileTest::patterned(int32 width, int32 height, bool withAlpha) {
    IFactory* factory = getFactory(false);
    Point size{double(width), double(height)};
    IBitmap* image = factory ? factory->getBitmapFactory()->createBitmap(&size) : nullptr;
    if (!image) return nullptr;
    if (IBitmapAccessor* writer = image->lock(IBitmap::kWrite)) {
        for (int32 y = 0; y < height; ++y) {
            auto* row = static_cast<uint8*>(writer->getRow(y));
            for (int32 x = 0; x < width; ++x) {
                // Pixel (4, 3) gets the bytes 70, 80, 200 and, with alpha, 175. The casts wrap
                // from x = 13, where 260 becomes 4, and from y = 22.
                row[x * 4] = uint8(40 + y * 10);
                row[x * 4 + 1] = uint8(x * 20);
                row[x * 4 + 2] = 200;
                row[x * 4 + 3] = withAlpha ? uint8(255 - x * 20) : 255;
            }
        }
        writer->release();
    }
    auto* bitmap = new UBitmap(image);
    image->release();
    return bitmap;
}

std::string ImageFileTest::encoded(const char* format, int32 width, int32 height) {
    UBitmap* bitmap = patterned(width, height, false);
    if (!bitmap) return std::string();
    std::string bytes = encodedBitmap(format, *bitmap);
    bitmap->release();
    return bytes;
}

std::string ImageFileTest::encodedBitmap(const char* format, UBitmap& bitmap) {
    IImageCodec* codec = codecNamed(format);
    std::string bytes;
    IImageEncoder* encoder = codec && bitmap.getNativeBitmap() ? codec->createEncoder() : nullptr;
    FMemoryStream stream;
    // A failure in either step leaves bytes empty, the only sign of it a caller gets; the encoder
    // is released either way.
    if (encoder && encoder->addFrame(bitmap.getNativeBitmap(), nullptr) == kDone &&
        encoder->save(static_cast<FObject*>(&stream)) == kDone)
        bytes = streamBytes(stream);
    if (encoder) encoder->release();
    return bytes;
}

Point ImageFileTest::sizeAndRelease(IBitmap* image) {
    Point size{-1, -1};
    if (image) {
        image->getSize(&size);
        image->release();
    }
    return size;
}

std::vector<uint32> ImageFileTest::pixelsOf(UBitmap& bitmap) {
    std::vector<uint32> out;
    UBitmapAccessor pixels(bitmap.getNativeBitmap(), UBitmapAccessor::kReadStraight);
    // The walk ends when getData or next answers null.
    for (uint8* p = pixels.getData(); p; p = pixels.next()) out.push_back(pixels.readPixel(p));
    return out;
}

void ImageFileTest::paint(UBitmap& bitmap, int32 left, int32 top, int32 right, int32 bottom, uint32 argb) {
    UBitmapAccessor pixels(bitmap.getNativeBitmap(), UBitmapAccessor::kWriteStraight);
    for (int32 y = top; y < bottom; ++y)
        for (int32 x = left; x < right; ++x)
            if (pixels.moveTo(uint32(x), y)) pixels.setPixel(argb);
}

} // namespace imagetest
