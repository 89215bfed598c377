// The "GDI+" factory: its services and devices, GDI+ running while any factory lives (the process
// factory is replaced while the old one still lives), a start-up that fails, and objects that
// outlive every factory.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/bitmaps/bitmapfilterfactory.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusbitmaps.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusdrawdevice.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusfactory.h"
#include "sequencer/win/draw/core/gdi.h"
#include "sequencer/win/draw/gdiplus/gdiplusflat.h"
#include "sequencer/win/plat/eventloop.h"
#include "tests/support/testfonts.h"
#include "tests/ui/graphics/gdiplus/drawdevicefixture.h"
#include "tests/ui/graphics/gdiplus/gdiplustestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace Graphics;
using gdiplustest::callsOf;
using gdiplustest::ForeignBitmap;
using gdiplustest::pixelOf;

// Fully opaque, so the pixel that is read back can be compared exactly, with no blending in it.
constexpr uint32 kGdiPlusFactoryRed = 0xFFFF0000u;

// Holds no factory of its own: the tests make and release theirs, because the number of living
// factories and GDI+ start-ups is part of what they check.
class FactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A factory left in the process by other tests would keep GDI+ running, and the checks
        // that it has stopped would fail.
        gdiplustest::releaseProcessFactory();
        ASSERT_FALSE(plat::open(nullptr));
        useTestFonts();
    }
    void TearDown() override {
        // Also undoes the switch when a test ended between setting and clearing it; otherwise
        // later tests could not start GDI+.
        win32::gdiplustest::setStartupFails(false);
        plat::close();
    }

    // Fills a 4 x 4 bitmap red through a device of factory; answers whether it turned red.
    static bool drawsRed(IFactory* factory) {
        GdiPlusBitmap* bitmap = gdiplustest::makeBitmap(4, 4);
        IDrawDevice* device = factory->createBitmapDevice(bitmap);
        if (!device) {
            bitmap->release();
            return false;
        }
        device->setFillColor(kGdiPlusFactoryRed);
        const Rect all{0, 0, 4, 4};
        device->drawRect(&all, 2);
        // The device is released before the pixel is read, because its release ends the drawing.
        device->release();
        // Pixel 3,3 is the last one inside a 4 x 4 rectangle whose right and bottom edges at 4 are
        // exclusive.
        const bool red = pixelOf(bitmap, 3, 3) == kGdiPlusFactoryRed;
        bitmap->release();
        return red;
    }
};

TEST_F(FactoryTest, isTheGdiPlusFactoryWithTwoInterfaces) {
    IFactory* factory = createGdiPlusFactory();
    ASSERT_NE(factory, nullptr);
    auto* object = static_cast<GdiPlusFactory*>(gdiplusObjectOf(factory, "Graphics::GdiPlusFactory"));
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->getClassName(), "Graphics::GdiPlusFactory");
    EXPECT_TRUE(object->isTypeOf("FObject"));
    // The type name includes its namespace, so the short form must not match.
    EXPECT_FALSE(object->isTypeOf("GdiPlusFactory"));
    void* devices = nullptr;
    ASSERT_EQ(factory->queryInterface(IDeviceFactory::iid, &devices), kResultOk);
    // The object carries two interfaces that may lie at different addresses, so the answer is
    // compared with the cast to that same interface.
    EXPECT_EQ(devices, static_cast<IDeviceFactory*>(object));
    static_cast<IDeviceFactory*>(devices)->release();
    // The query added a reference and the release above took it back, so both interfaces share one
    // count.
    EXPECT_EQ(object->getRefCount(), 1);
    factory->release();
}

TEST_F(FactoryTest, keepsItsSharedServices) {
    IFactory* factory = createGdiPlusFactory();
    ASSERT_NE(factory, nullptr);
    IFontCollection* fonts = factory->getFontCollection();
    ASSERT_NE(fonts, nullptr);
    // Asking again must give the same object. The test releases none of these services, only the
    // factory.
    EXPECT_EQ(factory->getFontCollection(), fonts);
    IBitmapFactory* bitmaps = factory->getBitmapFactory();
    ASSERT_NE(bitmaps, nullptr);
    EXPECT_EQ(factory->getBitmapFactory(), bitmaps);
    FUnknown* filters = factory->getBitmapFilterFactory();
    ASSERT_NE(filters, nullptr);
    EXPECT_EQ(factory->getBitmapFilterFactory(), filters);
    auto* filterFactory = static_cast<BitmapFilterFactory*>(gdiplusObjectOf(filters, "BitmapFilterFactory"));
    ASSERT_NE(filterFactory, nullptr);
    EXPECT_EQ(filterFactory->getContext(), static_cast<FUnknown*>(factory));
    factory->release();
}

TEST_F(FactoryTest, theSecondFontCollectionRequestListsNothing) {
    IFactory* factory = createGdiPlusFactory();
    ASSERT_NE(factory, nullptr);
    // The first request lists the installed fonts and the second must make no recorded call at
    // all, so the collection is built on demand and then kept.
    const std::vector<std::string> first = callsOf([&] { factory->getFontCollection(); });
    EXPECT_NE(std::find(first.begin(), first.end(), "GdipNewInstalledFontCollection()"), first.end());
    EXPECT_TRUE(callsOf([&] { factory->getFontCollection(); }).empty());
    factory->release();
}

TEST_F(FactoryTest, makesNoPermanentWindowDevice) {
    IFactory* factory = createGdiPlusFactory();
    ASSERT_NE(factory, nullptr);
    auto* devices = static_cast<GdiPlusFactory*>(factory);
    // The handle is an arbitrary number, which is enough because the answer has to be null.
    EXPECT_EQ(devices->createPermanentWindowDevice(win32::toHWND(1234), nullptr), nullptr);
    factory->release();
}

TEST_F(FactoryTest, makesBitmapDevicesOnlyForItsOwnBitmaps) {
    IFactory* factory = createGdiPlusFactory();
    ASSERT_NE(factory, nullptr);
    GdiPlusBitmap* empty = new GdiPlusBitmap(nullptr);
    auto* foreign = new ForeignBitmap;
    struct Case {
        const char* what;
        IBitmap* bitmap;
    };
    const Case cases[] = {
        {"no bitmap", nullptr}, {"an empty bitmap", empty}, {"another back end's bitmap", foreign}};
    for (const Case& c : cases) EXPECT_EQ(factory->createBitmapDevice(c.bitmap), nullptr) << c.what;
    // The three refusals must leave the factory able to draw into a proper bitmap.
    EXPECT_TRUE(drawsRed(factory));
    foreign->release();
    empty->release();
    factory->release();
}

TEST_F(FactoryTest, aSecondFactoryStillDrawsAfterTheFirstIsGone) {
    // Counts are compared with this starting value, so the test does not depend on it being 0.
    const int before = win32::gdiplustest::liveStartups();
    IFactory* first = createGdiPlusFactory();
    IFactory* second = createGdiPlusFactory();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Each factory takes a start-up of its own and gives it back on release: before + 2, then
    // before + 1, then before.
    EXPECT_EQ(win32::gdiplustest::liveStartups(), before + 2);
    first->release();
    EXPECT_TRUE(gdiplusRunning());
    EXPECT_EQ(win32::gdiplustest::liveStartups(), before + 1);
    EXPECT_TRUE(drawsRed(second));
    second->release();
    EXPECT_FALSE(gdiplusRunning());
    EXPECT_EQ(win32::gdiplustest::liveStartups(), before);
}

TEST_F(FactoryTest, answersNullWhenGdiPlusDoesNotStart) {
    win32::gdiplustest::setStartupFails(true);
    EXPECT_EQ(createGdiPlusFactory(), nullptr);
    // Asked for by name, or as the default back end: still no factory that silently draws
    // nothing.
    EXPECT_EQ(createFactory(ConstString("GDI+")), nullptr);
    EXPECT_EQ(createFactory(ConstString("default")), nullptr);
    EXPECT_FALSE(gdiplusRunning());
    // A factory that failed to start must not stay in the count.
    EXPECT_EQ(GdiPlusFactory::liveFactories(), 0);
    win32::gdiplustest::setStartupFails(false);
    // The failure is not remembered: once GDI+ can start again, the next request succeeds.
    IFactory* factory = createGdiPlusFactory();
    ASSERT_NE(factory, nullptr);
    EXPECT_TRUE(drawsRed(factory));
    factory->release();
}

TEST_F(FactoryTest, aBitmapReleasedAfterTheFactoryCallsNoGdiPlus) {
    IFactory* factory = createGdiPlusFactory();
    ASSERT_NE(factory, nullptr);
    GdiPlusBitmap* bitmap = gdiplustest::makeBitmap(8, 8);
    ASSERT_NE(bitmap->getGpBitmap(), nullptr);
    factory->release();
    ASSERT_FALSE(gdiplusRunning());
    // The wrapper is freed, but with GDI+ stopped it must not pass its bitmap to GDI+ any more, so
    // not one call is recorded.
    EXPECT_TRUE(callsOf([&] { bitmap->release(); }).empty());
}

TEST_F(FactoryTest, theLastFactoryDeletesTheBackBufferBeforeGdiPlusStops) {
    IFactory* first = createGdiPlusFactory();
    IFactory* second = createGdiPlusFactory();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    win32::GpBitmap* buffer = nullptr;
    win32::GdipCreateBitmapFromScan0(16, 16, 0, win32::PixelFormat32bppPARGB, nullptr, &buffer);
    // From here on the buffer is the factories' to delete; the test never disposes of it.
    GdiPlusFactory::setBackBuffer(buffer);
    first->release();
    // A second factory is still alive, so the shared buffer has to survive the first release.
    EXPECT_EQ(GdiPlusFactory::getBackBuffer(), buffer);
    const std::vector<std::string> calls = gdiplustest::namesOf(callsOf([&] { second->release(); }));
    EXPECT_EQ(GdiPlusFactory::getBackBuffer(), nullptr);
    const auto disposed = std::find(calls.begin(), calls.end(), "GdipDisposeImage");
    const auto stopped = std::find(calls.begin(), calls.end(), "GdiplusShutdown");
    ASSERT_NE(disposed, calls.end());
    ASSERT_NE(stopped, calls.end());
    // Both iterators point into the same list, so the smaller one is the earlier call. An image
    // must be disposed of while GDI+ still runs.
    EXPECT_LT(disposed, stopped);
}

TEST_F(FactoryTest, makesFacesForSystemFontDescriptions) {
    IFactory* factory = createGdiPlusFactory();
    ASSERT_NE(factory, nullptr);
    auto* devices = static_cast<GdiPlusFactory*>(factory);
    win32::LOGFONTW arial;
    // A negative height asks for the character height itself, so -20 gives a face of 20 pixels.
    arial.lfHeight = -20;
    const std::u16string name = u"Arial";
    // Only the characters are copied; the terminator has to come from the structure's initial
    // contents.
    std::copy(name.begin(), name.end(), arial.lfFaceName);
    struct Case {
        const char* what;
        const win32::LOGFONTW* description;
        double size;
    };
    // Without a description: the screen's current font, "System" at 16 pixels.
    const Case cases[] = {{"the screen's font", nullptr, 16}, {"Arial at 20 pixels", &arial, 20}};
    for (const Case& c : cases) {
        IFontFace* face = devices->createFontFace(c.description);
        ASSERT_NE(face, nullptr) << c.what;
        EXPECT_EQ(face->getFaceSize(), c.size) << c.what;
        ASSERT_NE(face->getFaceFamily(), nullptr) << c.what;
        face->release();
    }
    factory->release();
}

// Notes the device contexts it is asked to paint and draws nothing. Both bases declare the
// reference methods, so these are forwarded to FObject and there is a single count whichever
// pointer is used.
class CountingPainter : public FObject, public IGdiPainter {
public:
    tresult queryInterface(const TUID& id, void** obj) override { return FObject::queryInterface(id, obj); }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    void paint(HDC dc) override { painted.push_back(dc); }
    std::vector<HDC> painted;
};

TEST_F(FactoryTest, aDeviceContextDeviceCallsItsPainterOnceAndDeletesAnOwnedDC) {
    IFactory* factory = createGdiPlusFactory();
    ASSERT_NE(factory, nullptr);
    auto* devices = static_cast<GdiPlusFactory*>(factory);
    void* bits = nullptr;
    // With flag 1 the device takes over the device context, with 0 the caller keeps it; drawing
    // and painting must be the same in both cases.
    for (int32 flags : {0, 1}) {
        win32::HDC dc = win32::CreateCompatibleDC(nullptr);
        win32::HBITMAP pixels = gdiplustest::makeDibSection(8, 8, &bits, dc);
        win32::SelectObject(dc, pixels);
        auto* painter = new CountingPainter;
        // An empty area does not clip the drawing away: the fill below still reaches the pixels.
        const Rect area{0, 0, 0, 0};
        IDrawDevice* device = devices->createDCDevice(dc, &area, flags, painter);
        ASSERT_NE(device, nullptr);
        device->setFillColor(kGdiPlusFactoryRed);
        const Rect all{0, 0, 8, 8};
        device->drawRect(&all, 2);
        // Drawing alone must not call the painter; its single call comes with the device's
        // release.
        EXPECT_TRUE(painter->painted.empty());
        device->release();
        EXPECT_EQ(painter->painted.size(), 1u) << flags;
        // Index 9 in rows of 8 pixels is row 1, column 1. The mask leaves alpha out, so only the
        // colour is compared.
        EXPECT_EQ(static_cast<const uint32*>(bits)[9] & 0x00FFFFFFu, 0x00FF0000u) << flags;
        // An owned DC is gone with the device; another one is still the caller's.
        EXPECT_EQ(win32::DeleteDC(dc) != 0, flags == 0) << flags;
        // The bitmap was selected into the device context, so it is deleted only after that
        // context is gone.
        win32::DeleteObject(pixels);
        painter->release();
    }
    factory->release();
}

} // namespace
