/*
 * Checks how a frame's insets, size, brush, background, answers to input and drawing depend on its
 * style number and name. The fixture installs a recording scheme as the default, so the frames
 * measure with its fonts, take their brushes from its colours and send their drawing to it, where
 * the tests read back what arrived. Expected title heights are measured with the same scheme font
 * instead of being written as numbers. The default scheme, the font faces and the graphics factory
 * belong to the whole process, so each test must undo them at its end.
 */
#include "sequencer/ui/dialogs/uframe.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/win/urect.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// A channel runs up to 0xFFFF. The three colours differ in every colour channel they use, so a
// wrong brush cannot pass for the right one; the tests compare the packed ARGB value.
const UColor kFrameRed(0xFFFF, 0, 0, 0xFFFF);
const UColor kFrameGreen(0, 0xFFFF, 0, 0xFFFF);
const UColor kFrameBlue(0, 0, 0xFFFF, 0xFFFF);

// A scheme whose title font (index 1) is much larger than the others, with distinct colours for
// the brushes frames take, that records the elements it is asked to draw.
class RecordingScheme : public UScheme {
public:
    RecordingScheme() {
        setColor(UFrame::kDefaultBrushIndex, kFrameGreen);
        setColor(5, kFrameBlue);
        // Named faces: a font without a face name has no face on GDI, which lists no "default".
        titleFont.setFaceName(u"Arial");
        // The sizes 40 and 6 are far apart so that the two fonts give clearly different title
        // heights.
        titleFont.setSize(40);
        otherFont.setFaceName(u"Arial");
        otherFont.setSize(6);
    }

    const UFont& getFont(int32 fontIndex) const override { return fontIndex == 1 ? titleFont : otherFont; }

    // Only notes the call: brush and pen are read from the device at this moment, because the
    // frame may change them again afterwards. Answering true tells the frame that the element was
    // drawn.
    bool drawElement(UDrawDevice& port, const URect& rect, int32 elementType,
                     const char16* argument) override {
        Drawn drawn;
        drawn.rect = rect.rect;
        drawn.type = elementType;
        if (argument) drawn.title = String(argument).text8();
        drawn.brush = port.getBrush().getColor().getARGB();
        drawn.pen = port.getPen().getColor().getARGB();
        elements.push_back(drawn);
        return true;
    }

    struct Drawn {
        FRect rect;
        int32 type = 0;
        // Left unset when the scheme got a null argument, which keeps "no title" apart from an
        // empty one.
        std::optional<std::string> title;
        uint32 brush = 0;
        uint32 pen = 0;
    };
    std::vector<Drawn> elements;
    UFont titleFont;
    UFont otherFont;
};

class UFrameTest : public ::testing::Test {
protected:
    void SetUp() override { UScheme::setDefaultScheme(scheme); }
    void TearDown() override {
        UScheme::setDefaultScheme(nullptr);
        // The scheme is first taken out as the default and then released, so the default never
        // points to a scheme that is gone.
        scheme->release();
        // Measuring made the process factory and cached faces of it: leave neither behind for
        // the tests that follow in this process.
        UFontFaceCache::clear();
        Graphics::setFactory(nullptr);
    }

    // The top inset of a titled frame: the title's height in the scheme's title font, plus 2.
    int32 titledTop(const char16* title) const {
        URect extent;
        scheme->titleFont.getStringExtent(title, extent);
        return extent.rect.getHeight() + 2;
    }

    RecordingScheme* scheme = new RecordingScheme;
};

TEST_F(UFrameTest, insetsFollowTheStyleAndTheTitle) {
    const int32 top = titledTop(u"Group");
    URect small;
    scheme->otherFont.getStringExtent(u"Group", small);
    // If both fonts gave the same height, the cases below could not show that the title font was
    // the one used, so the test stops here.
    ASSERT_NE(top, small.rect.getHeight() + 2) << "the fonts must tell the title font from the others";

    struct Case {
        int32 style;
        const char16* title;
        FRect client; // in a 100 x 60 frame
    };
    const Case cases[] = {
        {2, u"Group", {2, top, 98, 58}}, {3, u"Group", {2, top, 98, 58}}, {2, u"", {2, 2, 98, 58}},
        {3, u"", {2, 2, 98, 58}},        {3, nullptr, {2, 2, 98, 58}},    {-1, u"Group", {0, 0, 100, 60}},
        {-2, u"Group", {0, 0, 100, 60}}, {-3, u"", {0, 0, 100, 60}},      {-4, u"Group", {0, 0, 100, 60}},
        {-5, u"Group", {2, 2, 98, 58}},  {-6, u"", {2, 2, 98, 58}},       {-7, u"", {2, 2, 98, 58}},
        {0, u"Group", {2, 2, 98, 58}},   {17, u"Group", {2, 2, 98, 58}},  {4, u"Group", {2, 2, 98, 58}},
    };
    for (const Case& c : cases) {
        // The frame lies at (10, 20), but its client area counts from its own corner: 100 x 60
        // with insets of 2 gives 98 and 58 at the right and bottom. Only styles 2 and 3 with a
        // title have the higher top.
        UFrame frame(URect(FRect(10, 20, 110, 80)), c.style, c.title);
        EXPECT_EQ(frame.getClientRect().rect, c.client) << "style " << c.style;
        // A resize keeps the insets.
        frame.setSize(URect(FRect(10, 20, 210, 120)), false);
        // The new size is 200 x 100. An inset edge moves from 98 to 198 and from 58 to 98, an edge
        // without an inset from 100 to 200 and from 60 to 100; left and top stay.
        FRect grown = c.client;
        if (grown.right == 100) grown.right = 200;
        if (grown.right == 98) grown.right = 198;
        if (grown.bottom == 60) grown.bottom = 100;
        if (grown.bottom == 58) grown.bottom = 98;
        EXPECT_EQ(frame.getClientRect().rect, grown) << "style " << c.style << " after a resize";
    }
}

TEST_F(UFrameTest, renamingRecomputesTheTopInset) {
    UFrame frame(URect(FRect(0, 0, 100, 60)), UFrame::kGroupFrame, u"");
    EXPECT_EQ(frame.getClientRect().rect.top, 2);
    frame.setName(u"Levels");
    EXPECT_EQ(frame.getClientRect().rect.top, titledTop(u"Levels"));
    EXPECT_EQ(frame.getName(), String(u"Levels"));
    frame.setName(nullptr);
    // A null name counts as no title, so the top goes back from the title's height to the plain
    // inset of 2.
    EXPECT_EQ(frame.getClientRect().rect.top, 2);
}

TEST_F(UFrameTest, setClientSizeGrowsTheFrameAroundTheWantedClientArea) {
    const int32 top = titledTop(u"Input");
    UFrame frame(URect(FRect(10, 10, 110, 60)), UFrame::kDialogFrame, u"Input");
    frame.setClientSize(URect(FRect(0, 0, 200, 100)), false);
    EXPECT_EQ(frame.getClientWidth(), 200);
    EXPECT_EQ(frame.getClientHeight(), 100);
    // The frame keeps its corner at (10, 10) and grows by its insets: 200 + 2 + 2 = 204 wide, and
    // 100 + top + 2 high.
    EXPECT_EQ(frame.getFrameRect().rect, FRect(10, 10, 10 + 204, 10 + 100 + top + 2));

    UFrame solid(URect(FRect(0, 0, 50, 50)), UFrame::kSolidRect, u"");
    solid.setClientSize(URect(FRect(5, 5, 25, 15)), false);
    // This style has no insets, so the frame becomes exactly 20 x 10. Only the size of the given
    // rectangle counts; its position (5, 5) is not taken over.
    EXPECT_EQ(solid.getFrameRect().rect, FRect(0, 0, 20, 10));
}

TEST_F(UFrameTest, constructorsTakeTheirBrushes) {
    struct Case {
        const char8* label;
        UFrame* frame;
        uint32 colour;
    };
    // The third argument picks the constructor: a plain number is an index into the scheme's
    // colours, a UColor is taken as it is. The cast to int32 in the last row makes a UColor from a
    // standard colour's number.
    const Case cases[] = {
        {"windowback", new UFrame(URect(FRect(0, 0, 10, 10)), 3, u"t"), kFrameGreen.getARGB()},
        {"scheme index", new UFrame(URect(FRect(0, 0, 10, 10)), 3, 5, u"t"), kFrameBlue.getARGB()},
        {"colour", new UFrame(URect(FRect(0, 0, 10, 10)), 3, kFrameRed, u"t"), kFrameRed.getARGB()},
        {"standard colour", new UFrame(URect(FRect(0, 0, 10, 10)), 3, UColor(int32(4)), u"t"),
         UColor::getStandardColor(4)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.frame->getBrush().getColor().getARGB(), c.colour) << c.label;
        EXPECT_EQ(c.frame->getStyle(), 3) << c.label;
        EXPECT_EQ(c.frame->getName(), String(u"t")) << c.label;
        // A clone must carry over the brush and the style, and it has a reference of its own to
        // release.
        CmObject* copy = c.frame->clone();
        ASSERT_TRUE(copy->isA("UFrame")) << c.label;
        EXPECT_EQ(static_cast<UFrame*>(copy)->getBrush().getColor().getARGB(), c.colour) << c.label;
        EXPECT_EQ(static_cast<UFrame*>(copy)->getStyle(), 3) << c.label;
        copy->release();
        c.frame->release();
    }
    UFrame plain;
    EXPECT_EQ(plain.getBrush().getColor().getARGB(), UBrush().getColor().getARGB());
    plain.setBrush(UBrush(kFrameRed));
    EXPECT_EQ(plain.getBrush().getColor().getARGB(), kFrameRed.getARGB());
}

TEST_F(UFrameTest, isRegisteredByName) {
    FUnknown* made = ClassFactory::instance()->createInstance("UFrame");
    ASSERT_NE(made, nullptr);
    // This is the same object seen through its other base and not a second one, so only `made` is
    // released.
    CmObject* object = castToCmObject(made);
    ASSERT_NE(object, nullptr);
    EXPECT_TRUE(object->isTypeOf("UView"));
    made->release();
}

TEST_F(UFrameTest, backgroundIsTheParentsForNonNegativeStylesInAParent) {
    auto parent = new UFrame(URect(FRect(0, 0, 100, 100)), 3, kFrameBlue, u"outer");
    struct Case {
        int32 style;
        bool inParent;
        bool parents;
    };
    // Both conditions are needed for the parent's brush: a style of 0 or above and a parent. Style
    // 3 alone answers its own red, and so does style -1 inside the blue parent.
    const Case cases[] = {{3, true, true},   {0, true, true},   {-1, true, false},
                          {-6, true, false}, {3, false, false}, {-1, false, false}};
    for (const Case& c : cases) {
        auto frame = new UFrame(URect(FRect(5, 5, 50, 50)), c.style, kFrameRed, u"inner");
        if (c.inParent) {
            ASSERT_TRUE(parent->addSubView(frame));
        }
        const UBrush* background = frame->getBackgroundBrush(nullptr);
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->getColor().getARGB(), (c.parents ? kFrameBlue : kFrameRed).getARGB())
            << c.style << (c.inParent ? " in a parent" : " alone");
        if (c.inParent) {
            // Taken out of the parent first, so that the parent no longer lists the frame when the
            // release below gives it up.
            parent->removeSubView(frame);
        }
        frame->release();
    }
    parent->release();
}

// A subview that counts the presses it is offered.
class PressCounter : public UView {
public:
    explicit PressCounter(const FRect& frame) : UView(URect(frame), u"counter") {}
    bool onMouseDown(const UPoint&) override {
        presses++;
        return true;
    }
    int32 presses = 0;
};

// A root that counts as shown, so that presses reach the views inside it.
class ShowingRoot : public UView {
public:
    ShowingRoot() : UView(URect(FRect(0, 0, 200, 200)), u"root") {}
    bool isShowing() const override { return true; }
};

TEST_F(UFrameTest, swallowsPressesAndWheelsByStyle) {
    struct Case {
        int32 style;
        bool subviewPressed;
        int32 wheelAnswer;
    };
    const Case cases[] = {{UFrame::kMouseDownTrue, false, 0},
                          {UFrame::kWheelMoveTrue, true, 1},
                          {UFrame::kGroupFrame, true, 0},
                          {UFrame::kSolidRect, true, 0}};
    for (const Case& c : cases) {
        auto root = new ShowingRoot;
        auto frame = new UFrame(URect(FRect(0, 0, 100, 100)), c.style, u"");
        ASSERT_TRUE(root->addSubView(frame));
        auto counter = new PressCounter(FRect(0, 0, 90, 90));
        ASSERT_TRUE(frame->addSubView(counter));
        // The frame answers true for each of these styles, so the answer alone does not tell who
        // took the press. The counter does: it covers (20, 20) and must hear nothing under
        // kMouseDownTrue.
        EXPECT_TRUE(frame->onMouseDown(UPoint(20, 20))) << c.style;
        EXPECT_EQ(counter->presses > 0, c.subviewPressed) << c.style;

        FMessage wheel(UDesktop::kWheelMessage);
        // Only kWheelMoveTrue claims the wheel message. The second message has another name and
        // must be left alone even by that style.
        EXPECT_EQ(frame->handleMessage(&wheel), c.wheelAnswer) << c.style;
        FMessage other("Timer");
        EXPECT_EQ(frame->handleMessage(&other), 0) << c.style;
        // The frame and the counter belong to the tree by now, so releasing the root is the only
        // release here.
        root->release();
    }
}

TEST_F(UFrameTest, drawsTheSchemeElementOfItsStyleInItsBrush) {
    const uint32 red = kFrameRed.getARGB();
    const uint32 black = UColor(0, 0, 0, 0xFFFF).getARGB();
    struct Case {
        int32 style;
        const char16* title;
        bool drawn;
        // A frame with an empty name is expected to hand the scheme a null argument, hence no
        // value in those rows.
        std::optional<std::string> title8;
        uint32 pen; // the pen the scheme sees
    };
    const Case cases[] = {
        {3, u"Mix", true, "Mix", black},         {2, u"", true, std::nullopt, black},
        {-1, u"", true, std::nullopt, black},    {-3, u"", true, std::nullopt, red},
        {-4, u"Box", true, "Box", red},          {17, u"", true, std::nullopt, red},
        {18, u"", true, std::nullopt, red},      {-2, u"", true, std::nullopt, black},
        {-5, u"Hidden", false, std::nullopt, 0}, {0, u"", true, std::nullopt, black},
    };
    for (const Case& c : cases) {
        scheme->elements.clear();
        auto frame = new UFrame(URect(FRect(30, 40, 130, 90)), c.style, kFrameRed, c.title);
        auto device = new UPhysicalDrawDevice;
        // The device starts with a black pen while the frame's brush is red. So black in the table
        // means that the frame left the pen alone, and red that it set the pen to its own colour
        // for that style.
        device->setPen(UPen(UColor(0, 0, 0, 0xFFFF)));
        frame->setDrawDevice(device);
        // The frame was given the device just before and draws with it next, so it must hold a
        // reference of its own once this one is given up.
        device->release();
        frame->draw(URect(FRect(0, 0, 100, 50)));
        // Style -5 draws nothing, not even with a name, so the scheme must not have been called at
        // all.
        if (!c.drawn) {
            EXPECT_TRUE(scheme->elements.empty()) << c.style;
        } else {
            ASSERT_EQ(scheme->elements.size(), 1u) << c.style;
            const RecordingScheme::Drawn& drawn = scheme->elements[0];
            EXPECT_EQ(drawn.type, c.style);
            // The element covers the whole frame in the frame's own coordinates: it starts at (0,
            // 0) although the frame lies at (30, 40).
            EXPECT_EQ(drawn.rect, FRect(0, 0, 100, 50)) << c.style;
            EXPECT_EQ(drawn.title, c.title8) << c.style;
            EXPECT_EQ(drawn.brush, red) << c.style;
            EXPECT_EQ(drawn.pen, c.pen) << c.style;
        }
        frame->release();
    }
}

} // namespace
