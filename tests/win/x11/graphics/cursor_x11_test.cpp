// Cursors on a real X server: with the pointer moved into a window by XTest, the server's
// current cursor image (XFixes) is the one a named, file or bitmap cursor shows.
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/files/ffiletype.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/drawing/ucursor.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/win/plat/desktop.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/window/platformcursor.h"
#include "tests/support/bytes.h"
#include "tests/support/cursorfiles.h"
#include "tests/win/x11/x11fixture.h"

#include <X11/cursorfont.h>
#include <X11/extensions/Xfixes.h>

#include <string>
#include <vector>

using namespace plat;

namespace {

// Equality is defaulted, so two pictures match only when size, hot spot and every pixel agree.
// Pixels run row by row from the top as premultiplied 0xAARRGGBB, the form XFixes reports them in.
struct CursorPicture {
    int width = 0;
    int height = 0;
    int hotX = 0;
    int hotY = 0;
    std::vector<uint32> argb;
    bool operator==(const CursorPicture&) const = default;
};

// Each test starts with the pointer already resting inside a window of its own, because the server
// shows the cursor of the window under the pointer. Tests then compare what current() reads with a
// picture built separately.
class CursorOnScreen : public seamtest::X11Test {
protected:
    void SetUp() override {
        X11Test::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be asked for here
        // before the connection is used.
        if (IsSkipped()) return;
        int event = 0, error = 0;
        if (!XFixesQueryExtension(tester, &event, &error)) GTEST_SKIP() << "no XFixes";
        // Named cursors are cached for the whole process. Emptying the cache here and in TearDown
        // keeps a name that one test registered from answering in the next.
        UCursor::releaseCursors();
        window = makeWindow(Rect{100, 100, 300, 300});
        // The point (200, 200) is the middle of the window, which spans 100 to 300 both ways.
        // Waiting for the move message proves that the pointer has arrived before a test looks at
        // the cursor.
        moveMouse(200, 200);
        ASSERT_TRUE(pumpUntil([&] { return hasSeen(WM_MOUSEMOVE, window); })) << "the pointer never came in";
    }
    void TearDown() override {
        UCursor::releaseCursors();
        X11Test::TearDown();
    }

    // The server's cursor image now.
    CursorPicture current() {
        CursorPicture picture;
        XFixesCursorImage* image = XFixesGetCursorImage(tester);
        // Without an image the picture stays 0 x 0 with no pixels. That equals no real expected
        // picture, so waitFor goes on polling.
        if (!image) return picture;
        picture.width = image->width;
        picture.height = image->height;
        picture.hotX = image->xhot;
        picture.hotY = image->yhot;
        // XFixes hands the pixels over as unsigned long, which is 64 bits wide on common 64-bit
        // systems, so they are narrowed one at a time rather than copied as a block.
        for (int i = 0; i < image->width * image->height; ++i)
            picture.argb.push_back(static_cast<uint32>(image->pixels[i]));
        XFree(image);
        return picture;
    }
    // Pumps the seam until the server shows the expected image; the last image read.
    CursorPicture waitFor(const CursorPicture& expected) {
        CursorPicture seen;
        // The assignment inside the condition keeps the latest image even when time runs out, so
        // the caller's EXPECT_EQ reports what was really on screen.
        pumpUntil([&] { return (seen = current()) == expected; }, 1500);
        return seen;
    }
    // The image of a cursor-font shape, defined on the window from the test's connection.
    CursorPicture fontShape(unsigned int shape) {
        const Cursor cursor = XCreateFontCursor(tester, shape);
        XDefineCursor(tester, window, cursor);
        // The requests must have been carried out by the server before its cursor image is read
        // back.
        XSync(tester, False);
        CursorPicture picture = current();
        XUndefineCursor(tester, window);
        XFreeCursor(tester, cursor);
        // The undefine must reach the server before the caller goes on; otherwise it could arrive
        // after a cursor set over another connection and wipe that one out. The window is left
        // with no cursor of its own, so callers take this picture first and show the cursor under
        // test afterwards.
        XSync(tester, False);
        return picture;
    }

    HWnd window = 0;
};

// The picture cursorFromMasks makes of a 1-bit image: AND 1 transparent, else XOR white over
// black; the inverting pixels (both 1) show black.
CursorPicture maskPicture(const CursorFileImage& image) {
    // Both planes are read as 32 x 32 at one bit per pixel, so a row is 4 bytes and only images of
    // that size may be passed in. The leftmost pixel is the highest bit: x = 10 lies in byte 1
    // under mask 0x20.
    const std::vector<uint8> andPlane = cursorFilePlane(image, true);
    const std::vector<uint8> xorPlane = cursorFilePlane(image, false);
    CursorPicture picture{32, 32, image.hotX, image.hotY, {}};
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const uint8 bit = static_cast<uint8>(0x80 >> (x % 8));
            const bool transparent = (andPlane[y * 4 + x / 8] & bit) != 0;
            const bool white = (xorPlane[y * 4 + x / 8] & bit) != 0;
            picture.argb.push_back(
                transparent && !white ? 0u : (white && !transparent ? 0xFFFFFFFFu : 0xFF000000u));
        }
    }
    return picture;
}

// A back-end bitmap of 32-bit pixels in one of the two channel orders.
class PixelBitmap : public FObject, public Graphics::IBitmap, public Graphics::IBitmapAccessor {
public:
    PixelBitmap(int32 width, int32 height, int32 format) : width(width), height(height), format(format) {
        // All bytes zero means every pixel starts fully transparent, so a test only has to put the
        // pixels it cares about.
        bytes.assign(static_cast<size_t>(width) * height * 4, 0);
    }
    tresult queryInterface(const TUID& iid, void** obj) override { return FObject::queryInterface(iid, obj); }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    Graphics::Point* getSize(Graphics::Point* out) override {
        *out = Graphics::Point{double(width), double(height)};
        return out;
    }
    Graphics::IBitmapAccessor* lock(int32) override {
        // The bitmap is its own accessor. The added reference belongs to whoever locked it and is
        // given back through release.
        addRef();
        return this;
    }
    int32 getFormat() override { return format; }
    int32 getRowBytes() override { return width * 4; }
    void* getRow(int32 y) override {
        // Rows count from 0, so with a height of 3 asking for row 3 gives null.
        return y < height ? bytes.data() + static_cast<size_t>(y) * width * 4 : nullptr;
    }
    // Stores a premultiplied 0xAARRGGBB pixel in the bitmap's channel order.
    void put(int32 x, int32 y, uint32 argb) {
        uint8* p = bytes.data() + (static_cast<size_t>(y) * width + x) * 4;
        // Converting to uint8 keeps only the low byte of each shift. The pixel 0x80004000 is thus
        // stored as 80 00 40 00 in ARGB order and as 00 40 00 80 in BGRA order. The coordinates
        // are not checked and must lie inside the bitmap.
        const uint8 a = argb >> 24, r = argb >> 16, g = argb >> 8, b = argb;
        if (format == kFormatARGB32)
            p[0] = a, p[1] = r, p[2] = g, p[3] = b;
        else
            p[0] = b, p[1] = g, p[2] = r, p[3] = a;
    }

private:
    int32 width, height, format;
    std::vector<uint8> bytes;
};

// A loader whose description is built in the test.
class FixtureWizard : public UIWizard {
public:
    // The pointer is kept without taking a reference, so the test has to hold the description for
    // as long as the wizard uses it.
    explicit FixtureWizard(UIDescription* description) : description(description) {}
    UIDescription* getDescription() override { return description; }

private:
    UIDescription* description;
};

// The caller owns the returned stream and releases it.
FMemoryStream* cursorStream(const std::string& bytes) {
    auto* stream = new FMemoryStream;
    fillStream(*stream, bytes);
    stream->setFileType(UCursor::cursorFileType());
    return stream;
}

} // namespace

TEST_F(CursorOnScreen, namedCursorsShowTheirStockShapeAndAreMadeOnce) {
    struct Case {
        const char8* name;
        uint32 stock;
        unsigned int shape; // XC_num_glyphs: an animated theme cursor, whose frame depends on the time
    };
    // Several names may share one stock cursor: "arrow" and "copy" both expect IDC_ARROW, "pencil"
    // and "pointhand" both IDC_HAND.
    const Case cases[] = {{"arrow", IDC_ARROW, XC_left_ptr},
                          {"copy", IDC_ARROW, XC_left_ptr},
                          {"beam", IDC_IBEAM, XC_xterm},
                          {"pencil", IDC_HAND, XC_hand2},
                          {"pointhand", IDC_HAND, XC_hand2},
                          {"size-all", IDC_SIZEALL, XC_fleur},
                          {"size-horizontal", IDC_SIZEWE, XC_sb_h_double_arrow},
                          {"split-vertical", IDC_SIZENS, XC_sb_v_double_arrow},
                          {"wait", IDC_WAIT, XC_num_glyphs}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UCursor* cursor = UCursor::getNamedCursor(c.name);
        ASSERT_NE(cursor, nullptr);
        ASSERT_NE(cursor->getPlatformCursor(), nullptr);
        EXPECT_EQ(UCursor::getNamedCursor(c.name), cursor) << "made once";
        EXPECT_EQ(cursor->getPlatformCursor()->getHandle(), stockCursor(c.stock));
        EXPECT_FALSE(cursor->getPlatformCursor()->isOwned());
        // For "wait" the handle and ownership checks above still run; only the comparison on
        // screen is left out, since two readings could catch different frames.
        if (c.shape == XC_num_glyphs) continue;
        const CursorPicture expected = fontShape(c.shape);
        // An empty expected picture would match a failed reading, so it must not get as far as the
        // comparison.
        ASSERT_GT(expected.width, 0);
        UCursor::showNamedCursor(c.name);
        EXPECT_EQ(waitFor(expected), expected);
    }
    EXPECT_EQ(UCursor::getNamedCursor("hourglass"), nullptr);
}

TEST_F(CursorOnScreen, aSkinCursorFromAFileWinsOverTheStockOne) {
    // The three images differ in hot spot as well as in size or depth, so the picture on screen
    // tells which was chosen. The test expects the last, the 32 x 32 one-bit image with hot spot
    // (5, 9), although it comes after the other two.
    const CursorFileImage small{16, 16, 1, 1, 1, 40, 1};
    const CursorFileImage colour{32, 32, 2, 2, 8, 40, 2};
    const CursorFileImage big{32, 32, 5, 9, 1, 40, 3};
    auto* stream = new FMemoryStream;
    fillStream(*stream, cursorFileBytes({small, colour, big}));
    stream->setFileType(UCursor::cursorFileType());
    UCursor* fromFile = UCursor::loadCursorFile(stream);
    stream->release();
    ASSERT_NE(fromFile, nullptr);
    EXPECT_TRUE(fromFile->getPlatformCursor()->isOwned());

    const CursorPicture stock = fontShape(XC_left_ptr);
    // Showing the stock arrow first puts the name in the cache, so the registration that follows
    // has to replace an existing entry and not merely fill a free one.
    UCursor::showNamedCursor("arrow");
    EXPECT_EQ(waitFor(stock), stock);
    EXPECT_TRUE(UCursor::registerCursor(fromFile, "arrow"));
    // The test gives up its own reference here; the cursor shown next lives on through its
    // registration.
    fromFile->release();
    UCursor::showNamedCursor("arrow");
    const CursorPicture expected = maskPicture(big);
    EXPECT_EQ(waitFor(expected), expected);

    // A file of colour images only gives none: the skin then tries it as a bitmap.
    auto* colourOnly = new FMemoryStream;
    fillStream(*colourOnly, cursorFileBytes({colour}));
    colourOnly->setFileType(UCursor::cursorFileType());
    EXPECT_EQ(UCursor::loadCursorFile(colourOnly), nullptr);
    colourOnly->release();
}

TEST_F(CursorOnScreen, bitmapCursorsShowTheirPixelsInEitherChannelOrder) {
    for (int32 format :
         {Graphics::IBitmapAccessor::kFormatBGRA32, Graphics::IBitmapAccessor::kFormatARGB32}) {
        SCOPED_TRACE(format);
        auto* image = new PixelBitmap(4, 3, format);
        // The expected picture starts as twelve transparent pixels with the hot spot at (2, 1),
        // the point given to createFromBitmap below.
        CursorPicture expected{4, 3, 2, 1, std::vector<uint32>(12, 0)};
        // The third colour is half transparent and already premultiplied: its green, 0x40, does
        // not exceed its alpha, 0x80. It shows whether alpha gets through unchanged.
        const uint32 pixels[] = {0xFFFF0000u, 0xFF00FF00u, 0x80004000u, 0xFF0000FFu};
        for (int32 i = 0; i < 4; ++i) {
            // The row is i % 3, so the pixels land at (0, 0), (1, 1), (2, 2) and (3, 0), which are
            // indexes 0, 5, 10 and 3 of the expected picture. Different colours off a single row
            // expose swapped channels and a wrong row stride.
            image->put(i, i % 3, pixels[i]);
            expected.argb[(i % 3) * 4 + i] = pixels[i];
        }
        auto* bitmap = new UBitmap(image);
        image->release();
        UCursor* cursor = UCursor::createFromBitmap(bitmap, UPoint(2, 1));
        // The bitmap is let go before the cursor is first shown, so the cursor may not depend on
        // the test's reference to it.
        bitmap->release();
        ASSERT_NE(cursor, nullptr);
        cursor->show();
        EXPECT_EQ(waitFor(expected), expected);
        // A clone shares the platform cursor and goes on showing it when the first is gone.
        auto* copy = static_cast<UCursor*>(cursor->clone());
        cursor->release();
        copy->show();
        EXPECT_EQ(waitFor(expected), expected);
        copy->release();
    }
}

TEST_F(CursorOnScreen, theSkinsCursorResourcesWinByNameAndFallBackToTheirBitmap) {
    const CursorFileImage mono{32, 32, 7, 3, 1, 40, 9};
    const CursorFileImage colour{32, 32, 0, 0, 32, 40, 10};
    auto* image = new PixelBitmap(2, 2, Graphics::IBitmapAccessor::kFormatBGRA32);
    image->put(0, 0, 0xFF00FF00u);
    image->put(1, 1, 0xFFFF00FFu);
    auto* bitmap = new UBitmap(image);
    image->release();
    FMemoryStream* monoFile = cursorStream(cursorFileBytes({mono}));
    FMemoryStream* colourFile = cursorStream(cursorFileBytes({colour}));

    auto* description = new UIDescription;
    // The point passed here is (0, 0), yet the picture expected below has the hot spot (7, 3) from
    // the file: a usable cursor file brings its own.
    description->addCursor("arrow", monoFile, nullptr, UPoint(0, 0));
    description->addCursor("knob", colourFile, bitmap, UPoint(1, 0)); // colour only: the bitmap
    description->addCursor("nothing", nullptr, nullptr, UPoint(0, 0));
    monoFile->release();
    colourFile->release();
    bitmap->release();
    FixtureWizard wizard(description);
    wizard.apply();

    // Checked first, because the comparison on the next line would also hold if both sides were
    // null.
    ASSERT_NE(description->findCursor("arrow"), nullptr);
    EXPECT_EQ(UCursor::getNamedCursor("arrow"), description->findCursor("arrow"));
    // An entry with neither file nor bitmap yields no cursor, and its name stays unknown to the
    // cache as well.
    EXPECT_EQ(description->findCursor("nothing"), nullptr);
    EXPECT_EQ(UCursor::getNamedCursor("nothing"), nullptr);
    UCursor::showNamedCursor("arrow");
    const CursorPicture fromFile = maskPicture(mono);
    EXPECT_EQ(waitFor(fromFile), fromFile);
    UCursor::showNamedCursor("knob");
    // The hot spot (1, 0) is the one given to addCursor, as the colour file's own is (0, 0). The
    // two opaque pixels sit on the diagonal, at indexes 0 and 3.
    const CursorPicture fromBitmap{2, 2, 1, 0, {0xFF00FF00u, 0, 0, 0xFFFF00FFu}};
    EXPECT_EQ(waitFor(fromBitmap), fromBitmap);
    description->release();
    // The cache keeps the skin's cursors after the description is gone.
    UCursor::showNamedCursor("arrow");
    EXPECT_EQ(waitFor(fromFile), fromFile);
}

TEST_F(CursorOnScreen, ownedCursorsGoWithTheirObjectAndStockOnesStay) {
    const CursorFileImage mono{32, 32, 0, 0, 1, 40, 11};
    const std::string file = cursorFileBytes({mono});
    auto* stream = cursorStream(file);
    UCursor* owned = UCursor::loadCursorFile(stream);
    stream->release();
    ASSERT_NE(owned, nullptr);
    // Only the handle's value is kept, for comparing after the cursor itself is gone.
    const HCursor handle = owned->getPlatformCursor()->getHandle();
    owned->show();
    const CursorPicture fromFile = maskPicture(mono);
    EXPECT_EQ(waitFor(fromFile), fromFile);
    owned->release();
    // setCursor returns the cursor that was current before, so 0 means that releasing the object
    // also cleared its handle from that place.
    EXPECT_EQ(setCursor(0), 0u) << "the freed cursor is no longer the current one";

    // The seam's own stock and file cursors are never freed by a caller.
    const HCursor arrow = stockCursor(IDC_ARROW);
    const HCursor ofFile = cursorFromFile(reinterpret_cast<const uint8*>(file.data()), file.size());
    ASSERT_NE(ofFile, 0u);
    EXPECT_NE(ofFile, handle);
    // Both calls must leave the cursors usable, which the two pictures below prove by showing each
    // handle after it was passed to destroyCursor.
    destroyCursor(arrow);
    destroyCursor(ofFile);
    setCursor(ofFile);
    EXPECT_EQ(waitFor(fromFile), fromFile);
    // This has to come before setCursor(arrow), since fontShape takes the window's cursor away
    // when it finishes.
    const CursorPicture stock = fontShape(XC_left_ptr);
    setCursor(arrow);
    EXPECT_EQ(waitFor(stock), stock);
}
