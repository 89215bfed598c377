/*
 * Checks which back-end calls the physical draw device makes for lines, rectangles, text and
 * clips, and how the process graphics factory is made, dropped and found through the class
 * registry. The device tests draw through a RecordedDevice, whose back end logs these calls as
 * text, and compare the latest entry with the expected one. The two tests that use the process
 * factory drop it with setFactory(nullptr) at the start and at the end, so neither depends on the
 * other.
 */
#include "sequencer/ui/graphics/udrawdevice.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/graphics.h"
#include "tests/ui/graphics/fakegraphics.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// A back-end device that writes each call it gets as one line.
class RecordingDevice : public FObject, public Graphics::IDrawDevice {
public:
    tresult queryInterface(const TUID& id, void** obj) override { return FObject::queryInterface(id, obj); }
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    tresult drawLine(const Graphics::Point* a, const Graphics::Point* b) override {
        // The comma logs the call before answering, so a line that is told to fail is still
        // recorded.
        return log("line", a->x, a->y, b->x, b->y), lineResult;
    }
    tresult drawRect(const Graphics::Rect* r, int32 mode) override {
        return log("rect" + std::to_string(mode), r->x, r->y, r->width, r->height), 0;
    }
    tresult drawEllipse(const Graphics::Rect*, int32) override { return 0; }
    tresult drawPath(Graphics::IPath*, int32, const double*) override { return 1; }
    tresult drawText(const char16*, const Graphics::Rect* box, Graphics::IFontFace*, uint32,
                     int32 align) override {
        return log("text" + std::to_string(align), box->x, box->y, box->width, box->height), 0;
    }
    tresult drawBitmap(Graphics::IBitmap*, const Graphics::Rect*, const Graphics::Point*, double) override {
        return 1;
    }
    tresult drawBitmapStretched(Graphics::IBitmap*, const Graphics::Rect*, double) override { return 1; }
    tresult clearRect(const Graphics::Rect*) override { return 0; }
    void setAntialias(bool) override {}
    void setStrokeColor(uint32) override {}
    void setStrokeWidth(double) override {}
    void setStrokeDashes(const Graphics::penStyleRecord*) override {}
    void setFillColor(uint32) override {}
    void concatTransform(const double*) override {}
    void setClip(const Graphics::Rect* r) override { log("clip", r->x, r->y, r->width, r->height); }
    void saveState() override {}
    tresult restoreState() override { return 1; }
    // Hands out no batch of lines, as beginFastRects does for rectangles; what is to be recorded
    // has to come through the single calls.
    Graphics::IFastLines* beginFastLines(int32) override { return nullptr; }
    tresult drawFastLines(Graphics::IFastLines*) override { return 1; }
    Graphics::IFastRects* beginFastRects(int32) override { return nullptr; }
    tresult drawFastRects(Graphics::IFastRects*, int32) override { return 1; }

    void log(const std::string& what, double a, double b, double c, double d) {
        // A default stream prints up to six significant digits and no trailing zeros: 10.0 becomes
        // "10" and -30001.5 just fits. Expected numbers with more digits would be rounded.
        std::ostringstream line;
        line << what << " " << a << " " << b << " " << c << " " << d;
        calls.push_back(line.str());
    }
    std::vector<std::string> calls;
    tresult lineResult = 0;
};

// Takes its back end at construction and lets the tests read the pen position, which no back-end
// call shows by itself.
class RecordedDevice : public UPhysicalDrawDevice {
public:
    explicit RecordedDevice(RecordingDevice* backEnd) { setBackEnd(backEnd); }
    FPoint penAt() const { return penPosition; }
};

class PhysicalDeviceTest : public FakeGraphicsTest {
protected:
    void SetUp() override {
        // The fake graphics are set up first and taken down last, so the device and its back end
        // live entirely within them.
        FakeGraphicsTest::SetUp();
        backEnd = new RecordingDevice;
        device = new RecordedDevice(backEnd);
    }
    void TearDown() override {
        // The device goes before the back end it draws to; the fixture then gives up its own
        // reference to the back end.
        device->release();
        backEnd->release();
        FakeGraphicsTest::TearDown();
    }
    // An empty string means no call was logged, which is how the tables express that nothing was
    // drawn.
    std::string last() const { return backEnd->calls.empty() ? "" : backEnd->calls.back(); }

    RecordingDevice* backEnd = nullptr;
    RecordedDevice* device = nullptr;
};

} // namespace

TEST_F(PhysicalDeviceTest, linesOfOddWidthFallOnPixelCentres) {
    struct Case {
        int32 width;
        const char* call;
    };
    // A line of width 1 centred on y 0.5 covers exactly the row from 0 to 1, where one centred on
    // 0 would cover half of two rows. Odd widths are therefore shifted by 0.5 and width 2 is not.
    const Case cases[] = {{1, "line 0.5 0.5 10.5 0.5"}, {2, "line 0 0 10 0"}, {3, "line 0.5 0.5 10.5 0.5"}};
    for (const Case& c : cases) {
        device->setPen(UPen(UColor(0), c.width));
        // Needed in each round, because a drawn line leaves the pen at its end, (10, 0).
        device->moveTo(UPoint(0, 0));
        device->lineTo(UPoint(10, 0));
        EXPECT_EQ(last(), c.call) << c.width;
    }
}

TEST_F(PhysicalDeviceTest, penMovesOnlyWhenTheLineWasDrawn) {
    device->moveTo(UPoint(3, 4));
    // Any later line fails until this is set back; the pen must then still be at (3, 4), so that a
    // second try starts from the same point.
    backEnd->lineResult = 1;
    device->lineTo(UPoint(10, 10));
    EXPECT_EQ(device->penAt(), FPoint(3, 4));
    backEnd->lineResult = 0;
    device->lineTo(UPoint(10, 10));
    EXPECT_EQ(device->penAt(), FPoint(10, 10));
}

TEST_F(PhysicalDeviceTest, rectanglesReachTheBackEndAsTheyShould) {
    struct Case {
        FRect rect;
        bool frame;
        const char* call;
    };
    // Mode 1 is a frame and mode 2 a fill. The frame of 10 x 10 is drawn along pixel centres, from
    // 0.5 and 9 long, so its pen of width 1 stays inside the rectangle. In the last case the cut
    // leaves -30002 to 30002, 60004 wide; the same half-pixel inset gives -30001.5 and 60003.
    const Case cases[] = {
        {{0, 0, 10, 10}, true, "rect1 0.5 0.5 9 9"},
        {{0, 0, 10, 10}, false, "rect2 0 0 10 10"},
        {{5, 5, 5, 10}, true, ""},
        {{5, 5, 5, 10}, false, ""},
        // Cut to the clip grown by twice the pen width.
        {{-100000, 0, 100000, 10}, true, "rect1 -30001.5 0.5 60003 9"},
    };
    for (const Case& c : cases) {
        // Without this, last() would return the previous case's call where an empty rectangle
        // draws nothing.
        backEnd->calls.clear();
        if (c.frame)
            device->frameRect(URect(c.rect));
        else
            device->fillRect(URect(c.rect));
        EXPECT_EQ(last(), c.call) << c.call;
    }
}

TEST_F(PhysicalDeviceTest, textBoxesFollowTheBaselineAndTheFlags) {
    device->setFont(UFont(u"Sans", 12, 0, 0, 1.0f));
    // Ascent 9.2 and descent 2.1 round up to 10 and 3; "ab" is 15 wide.
    device->drawText(u"ab", UPoint(10, 20));
    // The point is on the baseline: the box starts at 20 - 10 = 10 and is 10 + 3 = 13 high, with
    // the text's own width of 15.
    EXPECT_EQ(last(), "text5 10 10 15 13");
    struct Case {
        int32 flags;
        int32 inset;
        const char* call;
    };
    // The low digit of the flags passes through and the high one moves down two bits: 0x12 gives 2
    // + 4 = 6 and 0x21 gives 1 + 8 = 9. Where 1 and 2 are both set, 1 wins. The inset is taken off
    // both sides, so 5 leaves a width of 90.
    const Case cases[] = {{0x12, 0, "text6 0 0 100 20"},
                          {0x21, 0, "text9 0 0 100 20"},
                          {0, 5, "text0 5 0 90 20"},
                          {0x3, 0, "text1 0 0 100 20"}};
    for (const Case& c : cases) {
        device->drawString(u"ab", URect(FRect(0, 0, 100, 20)), c.flags, c.inset);
        EXPECT_EQ(last(), c.call) << c.flags;
    }
}

TEST_F(PhysicalDeviceTest, clipIsNormalisedAndResetOpensItAgain) {
    // Right and bottom lie before left and top. They are pulled up to them, which gives an empty
    // clip at (10, 10) and not the swapped rectangle from 5 to 10.
    device->setClipRect(URect(FRect(10, 10, 5, 5)));
    URect clip;
    device->getClipRect(clip);
    EXPECT_EQ(clip.rect, FRect(10, 10, 10, 10));
    EXPECT_EQ(last(), "clip 10 10 0 0");
    device->reset();
    device->getClipRect(clip);
    EXPECT_EQ(clip.rect, UPhysicalDrawDevice::kNoClip);
    EXPECT_EQ(device->getBrush().getColor().getARGB(), UColor::getStandardColor(1));
}

TEST(UPhysicalDrawDevice, withoutABackEndOnlyTheStateChanges) {
    // A device that is never given a back end: drawing calls must pass without effect while the
    // brush set on it is kept.
    struct Bare : UPhysicalDrawDevice {};
    auto* device = new Bare;
    device->setBrush(UBrush(UColor(0xFF00FF00u)));
    device->fillRect(URect(FRect(0, 0, 5, 5)));
    device->lineTo(UPoint(4, 4));
    EXPECT_EQ(device->getBrush().getColor().getARGB(), 0xFF00FF00u);
    EXPECT_EQ(device->getBackEnd(), nullptr);
    device->release();
}

TEST(GraphicsFactory, isMadeOnceOnDemandAndAnewAfterItWasDropped) {
    Graphics::setFactory(nullptr);
    // With false the call only looks; with true it makes the factory if there is none.
    EXPECT_EQ(Graphics::getFactory(false), nullptr);
    Graphics::IFactory* first = Graphics::getFactory(true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Graphics::getFactory(true), first);
    Graphics::setFactory(nullptr);
    EXPECT_EQ(Graphics::getFactory(false), nullptr);
    // Checks only that there is a factory again: a new one may lie at the address of the old, so
    // comparing it with the first would prove nothing.
    EXPECT_NE(Graphics::getFactory(true), nullptr);
    Graphics::setFactory(nullptr);
}

TEST(GraphicsFactory, knowsItsBackEndsByExactName) {
    struct Case {
        const char16* name;
        bool made;
    };
    // Names are compared with case, and an unknown or empty name gives null instead of a default
    // factory.
    const Case cases[] = {
        {u"default", true}, {u"interim", true}, {u"Default", false}, {u"gdi", false}, {u"", false}};
    for (const Case& c : cases) {
        Graphics::IFactory* factory = Graphics::createFactory(ConstString(c.name));
        EXPECT_EQ(factory != nullptr, c.made) << String(c.name).text8();
        if (factory) {
            Graphics::IDeviceFactory* devices = nullptr;
            // The interface obtained here carries its own reference, so it is released separately
            // from the factory.
            EXPECT_EQ(
                factory->queryInterface(Graphics::IDeviceFactory::iid, reinterpret_cast<void**>(&devices)),
                kResultOk);
            if (devices) {
                // No native window, no context: no device.
                EXPECT_EQ(devices->createWindowDevice(nullptr, nullptr), nullptr);
                EXPECT_EQ(devices->createDCDevice(nullptr, nullptr, 0, nullptr), nullptr);
                devices->release();
            }
            factory->release();
        }
    }
}

TEST(GraphicsFactory, theRegistryHandsOutTheProcessFactoryByItsClassId) {
    // Starts without a factory, so the registry has to make one; getFactory(false) below then
    // finds it, which shows that it was installed for the process.
    Graphics::setFactory(nullptr);
    constexpr TUID kFactoryClassId = makeTUID(0x8F42CCBF, 0x88AC43E5, 0xA075D378, 0x6D8ED9F9);
    FUnknown* made = ClassFactory::instance()->createInstance(kFactoryClassId);
    ASSERT_NE(made, nullptr);
    Graphics::IFactory* process = Graphics::getFactory(false);
    ASSERT_NE(process, nullptr);
    // Both sides are compared as FUnknown, since pointers to different interfaces of one object
    // can differ.
    EXPECT_EQ(static_cast<FUnknown*>(process), made);
    FUnknown* again = ClassFactory::instance()->createInstance(kFactoryClassId);
    EXPECT_EQ(again, made);
    // Each createInstance call gave a reference to the same object, so there are two to release
    // besides the process's own.
    again->release();
    made->release();
    Graphics::setFactory(nullptr);
}
