/*
 * Exercises the process-wide graphics factory, the paths and pixels drawn through it, and the
 * permanent draw device a window can keep. The factory sits in one slot shared by the whole
 * process, so the tests that set it put null back when they finish. Recording doubles stand in
 * where call order, path text or reference counts matter; named back ends draw into bitmaps whose
 * bytes are then read. Reference counting runs through all of it: what a create call returns
 * belongs to the caller, while getFactory lends the slot's pointer and the tests do not release
 * it. Font faces are cached outside the slot, so the font test clears that cache separately.
 */
#include "sequencer/ui/graphics/graphics.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/window/uscreen.h"
#include "tests/support/stubdrawdevice.h"
#include "tests/support/testfonts.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/ui/graphics/recordingdevice.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// A factory that counts the references others hold on it.
class CountedFactory : public RecordingFactory {};

// A window that is constructed but never opened, so it has no native window behind it.
class PlainWindow : public UWindow {
public:
    PlainWindow() : UWindow(URect(FRect(0, 0, 50, 50)), 0, u"plain") {}
    int32 getWindowType() const override { return kDocument; }
};

} // namespace

TEST(GraphicsFactory, isMadeOnceOnDemandAndAnewAfterItWasDropped) {
    // Empties the slot first, because an earlier test in the same process may have left a factory
    // there.
    Graphics::setFactory(nullptr);
    EXPECT_EQ(Graphics::getFactory(false), nullptr);
    // Asking without create makes nothing.
    EXPECT_EQ(Graphics::getFactory(false), nullptr);
    Graphics::IFactory* first = Graphics::getFactory(true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Graphics::getFactory(true), first);
    EXPECT_EQ(Graphics::getFactory(false), first);
    Graphics::setFactory(nullptr);
    EXPECT_EQ(Graphics::getFactory(false), nullptr);
    // Compared with null and not with first: that factory may be freed by now, and a new one could
    // land at the same address.
    EXPECT_NE(Graphics::getFactory(true), nullptr);
    Graphics::setFactory(nullptr);
}

TEST(GraphicsFactory, knowsItsBackEndsByExactName) {
    struct Case {
        const char16* name;
        bool made;
    };
    // Names compare case-sensitively; Direct2D does not exist on this platform.
    const Case cases[] = {
        {u"default", true}, {u"GDI+", true}, {u"Default", false}, {u"gdi", false}, {u"GDI", true},
        {u"D2D", false},    {u"d2d", false}, {u"gdi+", false},    {u"", false},    {u"GDI+ ", false},
    };
    for (const Case& c : cases) {
        Graphics::IFactory* factory = Graphics::createFactory(ConstString(c.name));
        EXPECT_EQ(factory != nullptr, c.made) << String(c.name).text8();
        if (factory) {
            // Each factory that gets made must also offer the device factory interface. The query
            // adds a reference of its own, so two releases follow: one for the interface, one for
            // the creation.
            Graphics::IDeviceFactory* devices = nullptr;
            EXPECT_EQ(
                factory->queryInterface(Graphics::IDeviceFactory::iid, reinterpret_cast<void**>(&devices)),
                kResultOk);
            if (devices) devices->release();
            factory->release();
        }
    }
}

TEST(GraphicsFactory, setFactoryHoldsTheNewOneAndReleasesTheOld) {
    auto* first = new CountedFactory;
    auto* second = new CountedFactory;
    Graphics::setFactory(first);
    // One reference from new and one held by the slot.
    EXPECT_EQ(first->getRefCount(), 2);
    EXPECT_EQ(Graphics::getFactory(true), first);
    // Setting the factory that is already in the slot must leave the count at 2. A swap that only
    // added would show 3, and one that only released would show 1.
    Graphics::setFactory(first);
    EXPECT_EQ(first->getRefCount(), 2);
    // Replaced while the old one still lives (someone holds it).
    Graphics::setFactory(second);
    // Only the test's own reference is left, which keeps first alive so that its count can still
    // be read.
    EXPECT_EQ(first->getRefCount(), 1);
    EXPECT_EQ(second->getRefCount(), 2);
    EXPECT_EQ(Graphics::getFactory(false), second);
    Graphics::setFactory(nullptr);
    EXPECT_EQ(second->getRefCount(), 1);
    EXPECT_EQ(Graphics::getFactory(false), nullptr);
    first->release();
    second->release();
}

TEST(GraphicsFactory, theRegistryHandsOutTheProcessFactoryByItsClassId) {
    Graphics::setFactory(nullptr);
    constexpr TUID kFactoryClassId = makeTUID(0x8F42CCBF, 0x88AC43E5, 0xA075D378, 0x6D8ED9F9);
    // With the slot empty, creating by class id also has to fill the slot: the next lookup passes
    // false and so cannot make a factory itself.
    FUnknown* made = ClassFactory::instance()->createInstance(kFactoryClassId);
    ASSERT_NE(made, nullptr);
    Graphics::IFactory* process = Graphics::getFactory(false);
    ASSERT_NE(process, nullptr);
    // The cast brings both pointers to the same base type, so the comparison is about object
    // identity.
    EXPECT_EQ(static_cast<FUnknown*>(process), made);
    FUnknown* again = ClassFactory::instance()->createInstance(kFactoryClassId);
    EXPECT_EQ(again, made);
    // Both createInstance calls handed out a reference to the same object, so both are given back
    // before the slot drops its own.
    again->release();
    made->release();
    Graphics::setFactory(nullptr);
}

TEST(PermanentDrawDevice, isNullAndStoresNothingWithoutANativeWindowOrABackEndThatMakesOne) {
    auto* window = new PlainWindow;
    auto* factory = new RecordingFactory;
    Graphics::setFactory(factory);
    EXPECT_EQ(window->getPermanentDrawDevice(false), nullptr);
    EXPECT_EQ(window->getPermanentDrawDevice(true), nullptr);
    // The failed request must leave no trace: no attribute list was created just to hold a device
    // that never came.
    EXPECT_EQ(static_cast<const UWindow*>(window)->getAttributeList(), nullptr);
    // Releasing must also cope with a window that never had a device.
    window->releasePermanentDrawDevice();
    Graphics::setFactory(nullptr);
    factory->release();
    window->release();
}

namespace {

// Takes over the caller's reference: the text is copied out before the release, after which the
// path may be gone. The cast holds only for paths made by the recording factory. A null path
// becomes the word null, so refusals can be compared like any other result.
std::string figuresOf(Graphics::IPath* path) {
    if (!path) return "null";
    std::string figures = static_cast<RecordingPath*>(path)->figures;
    path->release();
    return figures;
}

// The search resumes one character after the start of the last hit, so overlapping hits count too:
// "aa" occurs twice in "aaa".
int32 countOf(const std::string& text, const std::string& part) {
    int32 count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
    return count;
}

} // namespace

TEST_F(RecordingTest, rectanglesMakeRoundedAndPiePathsThroughTheFactory) {
    const URect rect(FRect(0, 0, 40, 20));
    struct Case {
        const char* name;
        double radius;
        std::string figures;
    };
    // A negative radius means a tenth of the width, here 40 / 10 = 4, and 50 is cut to half the
    // height, 20 / 2 = 10. Curve control points lie about 0.5523 of the radius beyond the straight
    // edge: 36 + 4 * 0.5523 = 38.209 and 30 + 10 * 0.5523 = 35.523. At radius 10 the vertical
    // sides shrink to nothing, yet their line commands are still written.
    const Case cases[] = {
        {"a tenth of the width", -1,
         "F M 4 0 L 36 0 C 38.209139 0 40 1.790861001 40 4 L 40 16 C 40 18.209139 38.209139 20 36 20 L 4 20 "
         "C "
         "1.790861001 20 0 18.209139 0 16 L 0 4 C 0 1.790861001 1.790861001 0 4 0 Z"},
        {"square corners", 0, "F M 0 0 L 40 0 L 40 20 L 0 20 L 0 0 Z"},
        {"held at half the height", 50,
         "F M 10 0 L 30 0 C 35.5228475 0 40 4.477152502 40 10 L 40 10 C 40 15.5228475 35.5228475 20 30 20 L "
         "10 20 C "
         "4.477152502 20 0 15.5228475 0 10 L 0 10 C 0 4.477152502 4.477152502 0 10 0 Z"},
    };
    for (const Case& c : cases) EXPECT_EQ(figuresOf(rect.roundRectPath(c.radius)), c.figures) << c.name;

    // A quarter: the centre, the start, 90 one-degree steps, the centre again.
    const std::string quarter = figuresOf(rect.piePath(0, 1.5707964f));
    // The ellipse has its centre at 20,10 and half axes of 20 and 10. One degree on, x is 20 + 20
    // * cos(1°) = 39.997; the compared prefix stops before the later digits.
    EXPECT_EQ(quarter.substr(0, 24), "F M 20 10 L 40 10 L 39.9");
    EXPECT_EQ(countOf(quarter, "L "), 1 + 90 + 1);
    EXPECT_EQ(quarter.substr(quarter.size() - 9), "L 20 10 Z");
    // Backwards sweeps walk the other way; more than a turn is one turn.
    const std::string back = figuresOf(rect.piePath(0, -0.5f));
    EXPECT_EQ(back.substr(0, 25), "F M 20 10 L 40 10 L 39.99");
    // Going backwards, the first step has y = 10 - 10 * sin(1°) = 9.825; a forward sweep would
    // give 10.175 there.
    EXPECT_NE(back.find(" 9.8"), std::string::npos);
    // The angle is in radians, so 100 is nearly 16 turns, yet just 360 steps come out.
    EXPECT_EQ(countOf(figuresOf(rect.piePath(0, 100.0f)), "L "), 1 + 360 + 1);
    // A sweep of zero or of NaN gives no path at all, not a degenerate one.
    EXPECT_EQ(figuresOf(rect.piePath(0, 0)), "null");
    EXPECT_EQ(figuresOf(rect.piePath(0, std::numeric_limits<float>::quiet_NaN())), "null");
    // Set last, since from here on the factory refuses every path and both shapes must pass that
    // null on.
    factory->noPaths = true;
    EXPECT_EQ(figuresOf(rect.roundRectPath(3)), "null");
    EXPECT_EQ(figuresOf(rect.piePath(0, 1)), "null");
}

TEST(GraphicsFactory, aGdiPlusFactoryMadeWhileAnotherLivesStillDrawsWhenTheOldOneGoes) {
    Graphics::setFactory(nullptr);
    Graphics::IFactory* old = Graphics::createFactory(ConstString("GDI+"));
    ASSERT_NE(old, nullptr);
    Graphics::setFactory(old);
    // The slot now holds the only reference, so the later setFactory(made) is what ends the old
    // factory, at a moment when the new one already exists.
    old->release();
    // Replaced as the application does it: the new one is made while the old one lives.
    Graphics::IFactory* made = Graphics::createFactory(ConstString("default"));
    ASSERT_NE(made, nullptr);
    Graphics::setFactory(made);
    made->release();
    Graphics::IFactory* current = Graphics::getFactory(false);
    ASSERT_EQ(current, made);

    const Graphics::Point size{8, 4};
    Graphics::IBitmap* bitmap = current->getBitmapFactory()->createBitmap(&size);
    ASSERT_NE(bitmap, nullptr);
    Graphics::IDrawDevice* backEnd = current->createBitmapDevice(bitmap);
    ASSERT_NE(backEnd, nullptr);
    {
        auto* device = new UPhysicalDrawDevice(backEnd);
        device->reset();
        device->setBrush(UBrush(UColor(0xFF204060u)));
        device->fillRect(URect(FRect(0, 0, 4, 4)));
        device->release();
    }
    backEnd->release();
    Graphics::IBitmapAccessor* pixels = bitmap->lock(0);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->getFormat(), Graphics::IBitmapAccessor::kFormatBGRA32);
    const auto* row = static_cast<const uint8*>(pixels->getRow(1));
    ASSERT_NE(row, nullptr);
    // Pixels take four bytes in the order blue, green, red, alpha, so 0xFF204060 reads back as 60
    // 40 20 FF. Index 4 * 6 + 3 below is the alpha byte of pixel 6, to the right of the square
    // that covers pixels 0 to 3.
    EXPECT_EQ((std::vector<int32>{row[0], row[1], row[2], row[3]}),
              (std::vector<int32>{0x60, 0x40, 0x20, 0xFF}));
    // Outside the filled square the new bitmap stays transparent.
    EXPECT_EQ(row[4 * 6 + 3], 0);
    pixels->release();
    bitmap->release();
    Graphics::setFactory(nullptr);
}

namespace {

// The dark pixels a font leaves on white when it draws a title through the process factory, made
// by the back end's name.
int32 darkPixelsOfTitle(const char* backEnd, const UFont& given) {
    Graphics::IFactory* factory = Graphics::createFactory(ConstString(backEnd));
    if (!factory) return -1;
    Graphics::setFactory(factory);
    // The pointer stays usable below because the slot holds its own reference.
    factory->release();
    const Graphics::Point size{120, 24};
    Graphics::IBitmap* bitmap = factory->getBitmapFactory()->createBitmap(&size);
    if (!bitmap) return -1;
    Graphics::IDrawDevice* backEndDevice = factory->createBitmapDevice(bitmap);
    if (backEndDevice) {
        // The font takes its face first, as measuring a title does; the copy shares it.
        given.getPlatformFont();
        UFont font(given);
        // The colour is set on the copy, so a font kept by a scheme is not changed between draws.
        font.setColor(UColor(0xFF000000u));
        auto* device = new UPhysicalDrawDevice(backEndDevice);
        device->reset();
        device->setBrush(UBrush(UColor(0xFFFFFFFFu)));
        // The white ground is needed for the count: a new bitmap is all zero bytes, which would
        // pass for dark.
        device->fillRect(URect(FRect(0, 0, size.x, size.y)));
        device->setFont(font);
        device->drawString(u"Marrick", URect(FRect(0, 0, size.x, size.y)), UDrawDevice::kLeft, 2);
        device->release();
        backEndDevice->release();
    }
    int32 dark = 0;
    if (Graphics::IBitmapAccessor* pixels = bitmap->lock(0)) {
        for (int32 y = 0; y < size.y; ++y) {
            const auto* row = static_cast<const uint8*>(pixels->getRow(y));
            // A pixel counts when blue, green and red are all below 128, so faint edge pixels of
            // smoothed text are left out. Alpha is not looked at.
            for (int32 x = 0; row && x < size.x; ++x)
                if (row[4 * x] < 128 && row[4 * x + 1] < 128 && row[4 * x + 2] < 128) ++dark;
        }
        pixels->release();
    }
    bitmap->release();
    return dark;
}

} // namespace

// The scheme's fonts name no face: each back end draws them in its default face, also after
// another back end drew them first in the same process (the faces one back end made are of no use
// to the next: GDI+ drew nothing with the faces GDI had left in the font cache), and also through
// a font that holds the face it drew with before (as a scheme keeps its fonts).
TEST(GraphicsFactory, theSchemesDefaultFontsDrawThroughEachBackEndInTurn) {
    useTestFonts();
    constexpr int32 kTreeTitleFont = 11;
    struct Case {
        const char* name;
        std::vector<const char*> backEnds;
        int32 fontIndex;
        bool keptFont; // one font for every draw, else a fresh scheme's each time
    };
    // Both orders are tried because faces left by either back end could spoil the other. The
    // alternating case also returns to a back end whose earlier faces may still be cached.
    const Case cases[] = {
        {"GDI, then GDI+", {"default", "GDI+"}, kTreeTitleFont, false},
        {"GDI+, then GDI", {"GDI+", "default"}, kTreeTitleFont, false},
        {"back and forth", {"default", "GDI+", "default", "GDI+"}, kTreeTitleFont, false},
        {"the label font, GDI then GDI+", {"default", "GDI+"}, UScheme::kLabelFont, false},
        {"a kept font, GDI then GDI+", {"default", "GDI+"}, kTreeTitleFont, true},
        {"a kept font, GDI+ then GDI", {"GDI+", "default"}, kTreeTitleFont, true},
    };
    for (const Case& c : cases) {
        // Each case starts without faces of an earlier case.
        Graphics::setFactory(nullptr);
        UFontFaceCache::clear();
        // Built after the cache is cleared, and once per case, so its font carries a face from one
        // draw to the next but never into another case. It must outlive the loop below, which
        // refers to its font.
        UScheme keptScheme;
        const UFont& kept = keptScheme.getFont(c.fontIndex);
        for (size_t i = 0; i < c.backEnds.size(); ++i) {
            // A new scheme for each draw means its font holds no face yet, so anything stale could
            // only come from the shared cache.
            UScheme fresh;
            const UFont& font = c.keptFont ? kept : fresh.getFont(c.fontIndex);
            EXPECT_GT(darkPixelsOfTitle(c.backEnds[i], font), 20)
                << c.name << ": draw " << i << " through " << c.backEnds[i] << " drew no title";
        }
        Graphics::setFactory(nullptr);
    }
    UFontFaceCache::clear();
}

TEST(PermanentDrawDevice, theGdiPlusBackEndMakesNone) {
    Graphics::IFactory* factory = Graphics::createFactory(ConstString("GDI+"));
    ASSERT_NE(factory, nullptr);
    Graphics::IDeviceFactory* devices = nullptr;
    ASSERT_EQ(factory->queryInterface(Graphics::IDeviceFactory::iid, reinterpret_cast<void**>(&devices)),
              kResultOk);
    // The handle is just the number 1, not a window opened here; the test needs only the null
    // answer.
    EXPECT_EQ(devices->createPermanentWindowDevice(win32::toHWND(1), nullptr), nullptr);
    devices->release();
    factory->release();
}

namespace {

// A long-lived window device of a back end that makes them: a plain counted object (not a
// CmObject, as back-end objects are) that writes its frames to a shared journal.
class KeptWindowDevice : public CountedWindowDrawDevice {
public:
    explicit KeptWindowDevice(std::vector<std::string>& journal) : journal(journal) {}
    // The journal entry shows exactly when the last reference goes, and its place among the frame
    // calls can be checked.
    ~KeptWindowDevice() override { journal.push_back("destroyed"); }

    tresult drawRect(const Graphics::Rect*, int32) override {
        journal.push_back("drawRect");
        return 0;
    }

    void beginDraw() override { journal.push_back("beginDraw"); }
    tresult endDraw() override {
        journal.push_back("endDraw");
        return endResult;
    }
    tresult resize(const Graphics::Point*) override { return 1; }
    tresult scroll(const Graphics::Rect*, int32, int32) override { return 1; }

    // Owned by the factory that makes the device. Since the destructor still writes here, the
    // factory must outlive its devices.
    std::vector<std::string>& journal;
    // What endDraw reports; a test changes it on a live device to play a lost one.
    tresult endResult = 0;
};

// A factory whose device factory makes permanent window devices (as the Direct2D back end does).
class PermanentDeviceFactory : public RecordingFactory, public Graphics::IDeviceFactory {
public:
    // Each interface has its own base subobject, so the pointer must be cast to the requested one
    // before it goes out through void. Other ids go on to the recording factory.
    tresult queryInterface(const TUID& id, void** obj) override {
        if (id == Graphics::IDeviceFactory::iid) {
            addRef();
            *obj = static_cast<Graphics::IDeviceFactory*>(this);
            return kResultOk;
        }
        if (id == Graphics::IFactory::iid) {
            addRef();
            *obj = static_cast<Graphics::IFactory*>(this);
            return kResultOk;
        }
        return RecordingFactory::queryInterface(id, obj);
    }
    // Both bases declare the counting methods; sending them to one counter keeps a reference taken
    // through either interface on the same object.
    uint32 addRef() override { return RecordingFactory::addRef(); }
    uint32 release() override { return RecordingFactory::release(); }

    Graphics::IDrawDevice* createWindowDevice(Graphics::HWND, const Graphics::Rect*) override {
        return nullptr;
    }
    Graphics::IDrawDevice* createDCDevice(Graphics::HDC, const Graphics::Rect*, int32,
                                          Graphics::IGdiPainter*) override {
        return nullptr;
    }
    Graphics::IDrawDevice* createPermanentWindowDevice(Graphics::HWND, Graphics::IGdiPainter*) override {
        journal.push_back("made");
        made = new KeptWindowDevice(journal);
        made->endResult = nextEndResult;
        // The creation reference goes to the caller. The made member is only a borrowed look at
        // the latest device and dangles once that device is destroyed.
        return made;
    }
    Graphics::IFontFace* createFontFace(const Graphics::LOGFONTW*) override { return nullptr; }

    std::vector<std::string> journal;
    KeptWindowDevice* made = nullptr;
    tresult nextEndResult = 0;
};

using KeptDeviceTest = WindowTest;

} // namespace

TEST_F(KeptDeviceTest, aWindowKeepsThePermanentDeviceOfABackEndThatMakesOneUntilItIsLostOrReleased) {
    auto* factory = new PermanentDeviceFactory;
    Graphics::setFactory(factory);
    JournalWindow* window = openWindow("w");
    // A native window must exist first, since without one no permanent device is made.
    ASSERT_NE(window->getPlatformWindow(), nullptr);

    EXPECT_EQ(window->getPermanentDrawDevice(false), nullptr);
    Graphics::IWindowDrawDevice* kept = window->getPermanentDrawDevice(true);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept, static_cast<Graphics::IWindowDrawDevice*>(factory->made));
    // The attribute holds the only reference; later asks find it without making another.
    EXPECT_EQ(factory->made->getRefCount(), 1);
    EXPECT_EQ(window->getPermanentDrawDevice(false), kept);
    EXPECT_EQ(window->getPermanentDrawDevice(true), kept);
    EXPECT_EQ(factory->journal, (std::vector<std::string>{"made"}));

    // Each paint draws a frame on the kept device.
    factory->journal.clear();
    {
        // The screen spans one frame: beginDraw and endDraw frame its life, even when nothing is
        // drawn in between, as the second screen below shows. Releasing it must not release the
        // kept device.
        auto* screen = new UScreen(window, nullptr, nullptr);
        screen->fillRect(URect(FRect(0, 0, 5, 5)));
        screen->release();
    }
    EXPECT_EQ(factory->journal, (std::vector<std::string>{"beginDraw", "drawRect", "endDraw"}));
    EXPECT_EQ(window->getPermanentDrawDevice(false), kept);

    // A device lost at the end of a frame goes, and the next paint makes a fresh one.
    factory->made->endResult = Graphics::kDeviceLost;
    factory->journal.clear();
    {
        auto* screen = new UScreen(window, nullptr, nullptr);
        screen->release();
    }
    // The device is dropped only after endDraw has returned the loss, and the asks for a device
    // without create do not bring it back.
    EXPECT_EQ(factory->journal, (std::vector<std::string>{"beginDraw", "endDraw", "destroyed"}));
    EXPECT_EQ(window->getPermanentDrawDevice(false), nullptr);
    factory->journal.clear();
    ASSERT_NE(window->getPermanentDrawDevice(true), nullptr);
    // An explicit release destroys the device at once, which proves the window held the only
    // reference.
    window->releasePermanentDrawDevice();
    EXPECT_EQ(factory->journal, (std::vector<std::string>{"made", "destroyed"}));
    EXPECT_EQ(window->getPermanentDrawDevice(false), nullptr);

    window->close();
    Graphics::setFactory(nullptr);
    // Comes last, after the window is closed and the slot emptied, because the factory owns the
    // journal that devices write to as they go.
    factory->release();
}
