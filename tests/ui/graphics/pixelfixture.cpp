#include "tests/ui/graphics/pixelfixture.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/bitmaps/ubitmapaccessor.h"

namespace pixeltest {

using namespace Graphics;

namespace {

class FormatLock : public FObject, public IBitmapAccessor {
public:
    explicit FormatLock(FormatBitmap* owner) : owner(owner) {
        owner->addRef();
        owner->liveLocks++;
    }
    ~FormatLock() override {
        owner->liveLocks--;
        owner->release();
    }
    tresult queryInterface(const TUID& id, void** obj) override { return FObject::queryInterface(id, obj); }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    int32 getFormat() override { return owner->format; }
    int32 getRowBytes() override { return 4 * owner->width; }
    void* getRow(int32 y) override {
        if (y < 0 || y >= owner->height || y >= owner->rowsWithAddress) return nullptr;
        return owner->bytesAt(0, y);
    }

private:
    FormatBitmap* owner;
};

} // namespace

FormatBitmap::FormatBitmap(int32 width, int32 height, int32 format)
    : width(width), height(height), format(format), pixels(size_t(4) * width * height) {}

tresult FormatBitmap::queryInterface(const TUID& id, void** obj) {
    if (id == IBitmap::iid) {
        addRef();
        *obj = static_cast<IBitmap*>(this);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

Point* FormatBitmap::getSize(Point* out) {
    if (out) *out = Point{double(width), double(height)};
    return out;
}

IBitmapAccessor* FormatBitmap::lock(int32 flags) {
    lockFlags.push_back(flags);
    if (refuseLock) return nullptr;
    return new FormatLock(this);
}

void PixelTest::SetUp() {
    factory = createFactory(ConstString("GDI+"));
    ASSERT_NE(factory, nullptr);
    setFactory(factory);
}

void PixelTest::TearDown() {
    setFactory(nullptr);
    if (factory) factory->release();
    factory = nullptr;
}

IBitmap* PixelTest::makeEmptyBitmap(int32 width, int32 height) {
    const Point size{double(width), double(height)};
    IBitmap* bitmap = factory->getBitmapFactory()->createBitmap(&size);
    EXPECT_NE(bitmap, nullptr) << width << " x " << height;
    return bitmap;
}

IBitmap* PixelTest::makeBitmap(int32 width, int32 height, const std::vector<uint32>& argb) {
    EXPECT_EQ(argb.size(), size_t(width) * size_t(height));
    IBitmap* bitmap = makeEmptyBitmap(width, height);
    if (!bitmap) return nullptr;
    UBitmapAccessor pixels(bitmap, UBitmapAccessor::kWriteStraight);
    size_t i = 0;
    for (uint8* p = pixels.getData(); p && i < argb.size(); p = pixels.next())
        pixels.writePixel(p, argb[i++]);
    EXPECT_EQ(i, argb.size());
    return bitmap;
}

std::vector<uint32> PixelTest::readPixels(IBitmap* bitmap, bool premultiplied) {
    std::vector<uint32> argb;
    UBitmapAccessor pixels(bitmap, premultiplied ? UBitmapAccessor::kReadPremultiplied
                                                 : UBitmapAccessor::kReadStraight);
    for (uint8* p = pixels.getData(); p; p = pixels.next()) argb.push_back(pixels.readPixel(p));
    return argb;
}

void PixelTest::writePremultiplied(IBitmap* bitmap, const std::vector<uint32>& argb) {
    UBitmapAccessor pixels(bitmap, UBitmapAccessor::kWritePremultiplied);
    size_t i = 0;
    for (uint8* p = pixels.getData(); p && i < argb.size(); p = pixels.next())
        pixels.writePixel(p, argb[i++]);
    EXPECT_EQ(i, argb.size());
}

Point PixelTest::sizeOf(IBitmap* bitmap) {
    Point size;
    if (bitmap) bitmap->getSize(&size);
    return size;
}

} // namespace pixeltest
