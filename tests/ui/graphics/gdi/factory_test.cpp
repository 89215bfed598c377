// The "GDI" back end's factory: the names that make it, what it hands out, and the process-wide
// inner GDI+ factory and back buffer that follow the newest living GDI factory.
#include "sequencer/ui/graphics/gdi/gdifactory.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/gdi/gdibitmaps.h"
#include "sequencer/ui/graphics/gdi/gdidrawdevice.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusfactory.h"
#include "sequencer/win/draw/gdiplus/gdiplusflat.h"
#include "tests/ui/graphics/gdiplus/gdiplustestsupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace Graphics;

namespace {

// The result is null when the object isn't found under that class name or isn't a GdiFactory, so
// callers test it before use. It stands for the reference the caller already holds and is released
// once for both.
GdiFactory* gdiFactoryOf(IFactory* factory) {
    return dynamic_cast<GdiFactory*>(gdiplusObjectOf(factory, "Graphics::GdiFactory"));
}

// Returns a borrowed pointer: the caller must not release it and must finish with it before
// releasing the factory. It is null for a null factory or a failed query.
IDeviceFactory* devicesOf(IFactory* factory) {
    IDeviceFactory* devices = nullptr;
    if (factory) factory->queryInterface(IDeviceFactory::iid, reinterpret_cast<void**>(&devices));
    if (devices) devices->release(); // the factory keeps it alive
    return devices;
}

TEST(GdiFactory, defaultAndGdiMakeTheGdiFactory) {
    for (const char16* name : {u"default", u"GDI"}) {
        IFactory* factory = createFactory(ConstString(name));
        ASSERT_NE(factory, nullptr) << String(name).text8();
        EXPECT_NE(gdiFactoryOf(factory), nullptr);
        IDeviceFactory* devices = devicesOf(factory);
        ASSERT_NE(devices, nullptr);
        // Without a window there is no device, and the call answers null.
        EXPECT_EQ(devices->createPermanentWindowDevice(nullptr, nullptr), nullptr);
        factory->release();
    }
    // Names are matched by case: "GDI" makes a factory above, "gdi" makes none.
    EXPECT_EQ(createFactory(ConstString("gdi")), nullptr);
}

TEST(GdiFactory, servicesAreMadeOnceAndPathsAreGdiPlusOnes) {
    IFactory* factory = createGdiFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_NE(factory->getBitmapFactory(), nullptr);
    // Equal pointers from two calls show that the getter hands out one shared object. The test
    // releases none of these services, in contrast to the path below, which the caller owns.
    EXPECT_EQ(factory->getBitmapFactory(), factory->getBitmapFactory());
    EXPECT_NE(factory->getBitmapFilterFactory(), nullptr);
    EXPECT_EQ(factory->getBitmapFilterFactory(), factory->getBitmapFilterFactory());
    EXPECT_EQ(factory->getFontCollection(), factory->getFontCollection());
    Graphics::IPath* path = factory->createPath();
    ASSERT_NE(path, nullptr);
    EXPECT_NE(gdiplusObjectOf(path, "GdiPlusGraphicsPath"), nullptr);
    path->release();
    factory->release();
}

TEST(GdiFactory, bitmapDevicesTakeOnlyGdiBitmapsWithPixels) {
    IFactory* factory = createGdiFactory();
    ASSERT_NE(factory, nullptr);
    // Carries the accepted class's name without being a GdiBitmap, so a check by name alone would
    // let it through.
    auto* foreign = new ::gdiplustest::ForeignBitmap("GdiBitmap");
    EXPECT_EQ(factory->createBitmapDevice(foreign), nullptr);
    foreign->release();
    EXPECT_EQ(factory->createBitmapDevice(nullptr), nullptr);
    // The right class but an empty size, so the refusal has to come from the missing pixels and
    // not from the type.
    auto* noPixels = new GdiBitmap(0, 0);
    EXPECT_EQ(factory->createBitmapDevice(noPixels), nullptr);
    noPixels->release();
    IFactory* gdiplus = createFactory(ConstString("GDI+"));
    const Point size{4, 4};
    // This one does have pixels, 4 by 4, and is refused because it belongs to the other back end.
    IBitmap* theirs = gdiplus->getBitmapFactory()->createBitmap(&size);
    EXPECT_EQ(factory->createBitmapDevice(theirs), nullptr);
    theirs->release();
    gdiplus->release();
    factory->release();
}

TEST(GdiFactory, aBitmapDeviceEndingOnAnOpaqueBitmapMakesEveryPixelOpaque) {
    IFactory* factory = createGdiFactory();
    ASSERT_NE(factory, nullptr);
    const Point size{3, 3};
    // The cast result is the object createBitmap returned, so the one release at the end gives up
    // the creation reference.
    GdiBitmap* bitmap = GdiBitmap::fromUnknown(factory->getBitmapFactory()->createBitmap(&size));
    bitmap->setFormatFlags(IBitmapFormat::kOpaque);
    // Nothing is drawn: ending the device is itself the step that rewrites the alpha bytes, so the
    // release must come before the pixels are read.
    factory->createBitmapDevice(bitmap)->release();
    EXPECT_TRUE(bitmap->hasAlpha());
    // Four bytes a pixel with alpha in the last one: i = 8 reads byte 35, the last of the 36 in a
    // 3 by 3 bitmap.
    for (int32 i = 0; i < 9; ++i) EXPECT_EQ(bitmap->getPixels()[4 * i + 3], 255) << i;
    bitmap->release();
    factory->release();
}

// The state under test is shared by the whole process, so a leftover factory is dropped first, and
// each pass must end with nothing registered or the next one fails at its first check.
TEST(GdiFactory, theInnerFactoryAndBackBufferFollowTheNewestLivingFactory) {
    ::gdiplustest::releaseProcessFactory();
    struct Case {
        const char* what;
        bool newestEndsFirst;
    };
    const Case cases[] = {{"newest ends first", true}, {"oldest ends first", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GdiFactory::getProcessInnerFactory(), nullptr);
        auto* older = gdiFactoryOf(createGdiFactory());
        ASSERT_NE(older, nullptr);
        EXPECT_EQ(GdiFactory::getProcessInnerFactory(), older->getInnerFactory());
        // Asked for while the older factory is the newest, so this buffer belongs to it.
        GdiBitmap* olderBuffer = GdiFactory::getBackBuffer(8, 8);
        ASSERT_NE(olderBuffer, nullptr);
        // Made while the older lives, as setFactory(createFactory("GDI")) does.
        auto* newer = gdiFactoryOf(createGdiFactory());
        ASSERT_NE(newer, nullptr);
        EXPECT_EQ(GdiFactory::getProcessInnerFactory(), newer->getInnerFactory());
        // Buffers are kept per factory: the new one starts without any, and the older one's isn't
        // shown through it. Asking for the current buffer doesn't create one, whereas
        // getBackBuffer does.
        EXPECT_EQ(GdiFactory::currentBackBuffer(), nullptr);
        GdiBitmap* newerBuffer = GdiFactory::getBackBuffer(4, 4);
        ASSERT_NE(newerBuffer, nullptr);
        if (c.newestEndsFirst) {
            static_cast<IFactory*>(newer)->release();
            EXPECT_EQ(GdiFactory::getProcessInnerFactory(), older->getInnerFactory());
            // The same pointer as before shows that the older factory's buffer was set aside, not
            // freed or remade, while the newer one was in front.
            EXPECT_EQ(GdiFactory::currentBackBuffer(), olderBuffer);
            static_cast<IFactory*>(older)->release();
        } else {
            // Ending a factory that isn't the newest must leave the current inner factory and
            // buffer alone.
            static_cast<IFactory*>(older)->release();
            EXPECT_EQ(GdiFactory::getProcessInnerFactory(), newer->getInnerFactory());
            EXPECT_EQ(GdiFactory::currentBackBuffer(), newerBuffer);
            // A matching pointer could still be a dead object, so the inner factory is also put to
            // use after the older one has gone.
            ASSERT_NE(newer->getInnerFactory()->getFontCollection(), nullptr);
            static_cast<IFactory*>(newer)->release();
        }
        EXPECT_EQ(GdiFactory::getProcessInnerFactory(), nullptr);
        EXPECT_EQ(GdiFactory::currentBackBuffer(), nullptr);
    }
}

TEST(GdiFactory, theBackBufferGrowsAndIsKeptWhenLargeEnough) {
    IFactory* factory = createGdiFactory();
    ASSERT_NE(factory, nullptr);
    GdiBitmap* first = GdiFactory::getBackBuffer(10, 10);
    ASSERT_NE(first, nullptr);
    // 5 by 10 fits inside 10 by 10, so the same bitmap comes back. The size asked for is a
    // minimum, not the exact size returned.
    EXPECT_EQ(GdiFactory::getBackBuffer(5, 10), first);
    // 20 is wider than the 10 at hand, so the buffer is replaced. The earlier pointer must not be
    // used from here on.
    GdiBitmap* grown = GdiFactory::getBackBuffer(20, 10);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown->getWidth(), 20);
    // A smaller request doesn't shrink the buffer again.
    EXPECT_EQ(GdiFactory::getBackBuffer(10, 10), grown);
    factory->release();
}

TEST(GdiFactory, noFactoryIsHandedOutWhenGdiPlusDoesNotStart) {
    ::gdiplustest::releaseProcessFactory();
    // The switch outlasts this test unless it is set back. The checks up to that point are EXPECT,
    // not ASSERT, because an ASSERT that failed would leave the test early and keep GDI+ failing
    // for later ones.
    win32::gdiplustest::setStartupFails(true);
    EXPECT_EQ(createGdiFactory(), nullptr);
    EXPECT_EQ(createFactory(ConstString("GDI")), nullptr);
    win32::gdiplustest::setStartupFails(false);
    // A failed creation must not leave itself registered as the newest factory.
    EXPECT_EQ(GdiFactory::getProcessInnerFactory(), nullptr);
}

} // namespace
