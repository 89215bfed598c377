// Colour cells: their value, their selection and their drawing, through the recording back end
// and, for the rounded cell on the dialog background, through the "GDI+" back end's pixels.
#include "sequencer/ui/controls/colors/ucolorcell.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/graphics/graphics.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/graphic/ucolorvalue.h"
#include "tests/ui/graphics/recordingdevice.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Compares the exact shape calls of a cell with expected text, reads single pixels back from a
// real bitmap, and checks focus, sharing, notification and redrawing on the cell and its value.
// The dialog background belongs to the class, not to a cell, so the tests that load it from a skin
// also reset it. Colours are written 0xAARRGGBB throughout.
constexpr uint32 kColorCellRed = 0xFFFF0000u;
constexpr uint32 kColorCellBlue = 0xFF0000FFu;

// The colours and shapes a cell sends to the back end.
std::vector<std::string> colorCellShapesOf(const std::vector<std::string>& calls) {
    std::vector<std::string> shapes;
    // A search by rfind from position 0 can match only at the start, so this is a prefix test. The
    // order of the calls is kept, since the tests compare it.
    for (const std::string& call : calls)
        if (call.rfind("draw", 0) == 0 || call.rfind("setFillColor", 0) == 0 ||
            call.rfind("setStrokeColor", 0) == 0)
            shapes.push_back(call);
    return shapes;
}

class ColorCellDrawing : public RecordingTest {
protected:
    void TearDown() override {
        // The background outlives the cells, so a colour left here would show in the cells of
        // later tests.
        UColorCell::resetDialogBackground();
        RecordingTest::TearDown();
    }
    // Draws the cell through a device of its own over the recorder; the shapes it sent.
    std::vector<std::string> drawn(UColorCell& cell) {
        auto* device = new UPhysicalDrawDevice(recorder);
        cell.setDrawDevice(device);
        // Gives up the test's own reference; the cell goes on drawing through the device until it
        // is detached below.
        device->release();
        // Throws away what was recorded while the device was being attached, so only the calls of
        // draw are returned.
        recorder->take();
        cell.draw(URect(FRect(0, 0, cell.getClientWidth(), cell.getClientHeight())));
        cell.setDrawDevice(nullptr);
        return colorCellShapesOf(recorder->take());
    }
};

} // namespace

TEST_F(ColorCellDrawing, drawsTheSwatchAndTheDecorationItsStyleAsks) {
    UIDescription* skin = new UIDescription;
    // Blue differs from the red swatch, the grey and the black frame, so each expected fill names
    // one layer.
    skin->setColor("dialogback", UColor(kColorCellBlue));
    ASSERT_TRUE(UColorCell::readDialogBackground(skin));
    skin->release();

    using Lines = std::vector<std::string>;
    // The sunken border of a 20 x 10 cell, its outer ring at r.
    auto rings = [](int32 l, int32 t, int32 r, int32 b) {
        auto line = [](double x1, double y1, double x2, double y2) {
            return "drawLine " + recorded(x1) + " " + recorded(y1) + " " + recorded(x2) + " " + recorded(y2);
        };
        Lines out;
        // One row for each ring, outer first: the pen of the left and top edges, then the lighter
        // pen of the right and bottom edges.
        const int32 pens[2][2] = {{0x787878, 0xFFFFFF}, {0x505050, 0xC8C8C8}};
        // Each ring lies one pixel inside the last: 0 0 20 10 is followed by 1 1 19 9. The border
        // so takes two pixels on each side and leaves 16 x 6 for the swatch.
        for (int32 ring = 0; ring < 2; ++ring, ++l, ++t, --r, --b) {
            char first[32];
            char second[32];
            std::snprintf(first, sizeof(first), "setStrokeColor FF%06X", pens[ring][0]);
            std::snprintf(second, sizeof(second), "setStrokeColor FF%06X", pens[ring][1]);
            // Lines run through pixel centres. In the outer ring of a 20 x 10 cell the first pen
            // goes up x = 0.5 and along the top to 18.5; the second starts at 19.5 and ends at 1.5
            // on the bottom, so no corner pixel is drawn by both pens.
            out.insert(out.end(),
                       {first, line(l + .5, b - .5, l + .5, t + .5), line(l + .5, t + .5, r - 1.5, t + .5),
                        second, line(r - .5, t + .5, r - .5, b - .5), line(r - .5, b - .5, l + 1.5, b - .5)});
        }
        return out;
    };
    auto join = [](std::initializer_list<Lines> parts) {
        Lines out;
        for (const Lines& part : parts) out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    // Mode 2 goes with the fill colour and mode 1 with the stroke colour. The stroked frame is
    // inset by half a pixel, hence 19 x 9, to cover whole pixels.
    const Lines gray40 = {"setFillColor FFB4B4B4", "drawRect 0 0 20 10 mode 2"};
    const Lines dialogBack = {"setFillColor FF0000FF", "drawRect 0 0 20 10 mode 2"};
    const Lines selectionFrame = {"setStrokeColor FF000000", "drawRect 0.5 0.5 19 9 mode 1"};
    struct Case {
        const char* name;
        uint32 style;
        int32 radius;
        bool selected;
        Lines shapes;
    };
    // The styles are bits: 2 border, 4 outline, 8 selection, so 10 and 14 are sums. With a border
    // the insets add up: selection 1, border 2 and outline 1 put the swatch of style 14 at 4 4,
    // with 12 x 2 left. The selection margin is filled even when the cell is not selected; only
    // the black frame depends on that.
    const Case cases[] = {
        {"plain", 0, 0, false, join({gray40, {"setFillColor FFFF0000", "drawRect 0 0 20 10 mode 2"}})},
        {"rounded",
         0,
         3,
         false,
         {"setFillColor FFFF0000", "setStrokeColor FFFF0000",
          "drawPath mode 3 F M 3 0 L 17 0 C 18.65685425 0 20 1.343145751 20 3 L 20 7 C 20 8.656854249 "
          "18.65685425 10 17 10 L 3 10 C 1.343145751 10 0 8.656854249 0 7 L 0 3 C 0 1.343145751 "
          "1.343145751 0 3 0 Z",
          "setStrokeColor FF000000"}},
        {"border", 2, 0, false,
         join({rings(0, 0, 20, 10), {"setFillColor FFFF0000", "drawRect 2 2 16 6 mode 2"}})},
        {"outline", 4, 0, false,
         join({gray40, selectionFrame, {"setFillColor FFFF0000", "drawRect 1 1 18 8 mode 2"}})},
        {"selection, not selected", 8, 0, false,
         join({dialogBack,
               {"setFillColor FFB4B4B4", "drawRect 1 1 18 8 mode 2", "setFillColor FFFF0000",
                "drawRect 2 2 16 6 mode 2"}})},
        {"selection, selected", 8, 0, true,
         join({dialogBack,
               selectionFrame,
               {"setFillColor FFB4B4B4", "drawRect 1 1 18 8 mode 2", "setFillColor FFFF0000",
                "drawRect 2 2 16 6 mode 2"}})},
        {"selection and border", 10, 0, true,
         join({dialogBack,
               selectionFrame,
               rings(1, 1, 19, 9),
               {"setFillColor FFFF0000", "drawRect 3 3 14 4 mode 2"}})},
        {"selection, border and outline", 14, 0, false,
         join({dialogBack,
               rings(1, 1, 19, 9),
               {"setStrokeColor FF000000", "drawRect 3.5 3.5 13 3 mode 1", "setFillColor FFFF0000",
                "drawRect 4 4 12 2 mode 2"}})},
        {"rounded on the dialog background", 8, 3, true,
         join({dialogBack,
               selectionFrame,
               {"setFillColor FFFF0000", "setStrokeColor FFFF0000",
                "drawPath mode 3 F M 5 2 L 15 2 C 16.65685425 2 18 3.343145751 18 5 L 18 5 C 18 6.656854249 "
                "16.65685425 8 15 8 L 5 8 C 3.343145751 8 2 6.656854249 2 5 L 2 5 C 2 3.343145751 "
                "3.343145751 2 5 2 Z",
                "setStrokeColor FF000000"}})},
    };
    for (const Case& c : cases) {
        // The frame starts at 30, 40 but the expected shapes start at 0, 0: a cell draws in its
        // own client coordinates.
        UColorCell cell(URect(FRect(30, 40, 50, 50)), kColorCellRed, c.style, c.radius);
        cell.setSelected(c.selected);
        EXPECT_EQ(drawn(cell), c.shapes) << c.name;
    }
}

TEST_F(ColorCellDrawing, aHiddenInactiveCellDrawsOnlyItsSubviewsWhileTheValueIsDisabled) {
    struct Case {
        uint32 style;
        bool enabled;
        bool swatch;
    };
    // Only the style together with a disabled value hides the swatch; the other two rows take away
    // one condition each.
    const Case cases[] = {
        {UColorCell::kHideInactive, false, false}, {UColorCell::kHideInactive, true, true}, {0, false, true}};
    for (const Case& c : cases) {
        UColorCell cell(URect(FRect(0, 0, 20, 10)), kColorCellRed, c.style, 0);
        cell.getValue()->plugSetEnabled(c.enabled);
        const std::vector<std::string> shapes = drawn(cell);
        EXPECT_EQ(!shapes.empty(), c.swatch) << c.style << " enabled " << c.enabled;
    }
}

namespace {

// A 20 x 16 "GDI+" bitmap a cell draws into, read back as 0xAARRGGBB.
class ColorCellPixels : public ::testing::Test {
protected:
    void SetUp() override {
        Graphics::setFactory(nullptr);
        Graphics::IFactory* factory = Graphics::createFactory(ConstString("GDI+"));
        ASSERT_NE(factory, nullptr);
        Graphics::setFactory(factory);
        // From here Graphics alone holds the factory, which still has to make the bitmap below.
        factory->release();
        const Graphics::Point size{20, 16};
        bitmap = factory->getBitmapFactory()->createBitmap(&size);
        ASSERT_NE(bitmap, nullptr);
    }
    void TearDown() override {
        // TearDown also runs after a fatal failure in SetUp, when there may be no bitmap yet.
        if (bitmap) bitmap->release();
        UColorCell::resetDialogBackground();
        UFontFaceCache::clear();
        Graphics::setFactory(nullptr);
    }
    void draw(UColorCell& cell) {
        Graphics::IDrawDevice* backEnd = Graphics::getFactory(false)->createBitmapDevice(bitmap);
        // A fatal assertion leaves only this helper; the calling test goes on to its pixel checks.
        ASSERT_NE(backEnd, nullptr);
        auto* device = new UPhysicalDrawDevice(backEnd);
        backEnd->release();
        device->reset();
        cell.setDrawDevice(device);
        device->release();
        cell.draw(URect(FRect(0, 0, 20, 16)));
        cell.setDrawDevice(nullptr);
    }
    uint32 pixel(int32 x, int32 y) {
        Graphics::IBitmapAccessor* pixels = bitmap->lock(0);
        EXPECT_NE(pixels, nullptr);
        // A function that returns a value cannot use ASSERT_NE, so the failure is noted above and
        // the null access is avoided here.
        if (!pixels) return 0;
        // A pixel is four bytes in the order blue, green, red, alpha, so x = 19 starts at byte 76
        // of its row.
        const auto* row = static_cast<const uint8*>(pixels->getRow(y)) + 4 * x;
        const uint32 argb = uint32(row[3]) << 24 | uint32(row[2]) << 16 | uint32(row[1]) << 8 | row[0];
        pixels->release();
        return argb;
    }

    Graphics::IBitmap* bitmap = nullptr;
};

} // namespace

TEST_F(ColorCellPixels, aSelectedRoundedCellSitsOnTheDialogBackgroundInsideABlackFrame) {
    UIDescription* skin = new UIDescription;
    skin->setColor("dialogback", UColor(kColorCellBlue));
    ASSERT_TRUE(UColorCell::readDialogBackground(skin));
    skin->release();
    // With this style the frame takes pixel 0, the margin pixel 1 and the swatch the pixels 2 to
    // 17 across and 2 to 13 down.
    UColorCell cell(URect(FRect(0, 0, 20, 16)), kColorCellRed, UColorCell::kSelection, 3);
    cell.setSelected(true);
    draw(cell);
    struct Case {
        const char* name;
        int32 x;
        int32 y;
        uint32 argb;
    };
    // The swatch's edge is smoothed: the pixels along it blend red into the margin, so the margin
    // is read in the corners and the swatch half a pixel inside its edge.
    const Case cases[] = {
        {"frame, top left", 0, 0, 0xFF000000u},
        {"frame, bottom right", 19, 15, 0xFF000000u},
        {"frame, left", 0, 8, 0xFF000000u},
        {"frame, top", 10, 0, 0xFF000000u},
        {"margin, top left", 1, 1, kColorCellBlue},
        {"margin, top right", 18, 1, kColorCellBlue},
        {"margin, bottom right", 18, 14, kColorCellBlue},
        {"margin, bottom left", 1, 14, kColorCellBlue},
        {"colour, middle", 10, 8, kColorCellRed},
        {"colour, left edge", 2, 8, kColorCellRed},
        {"colour, right edge", 17, 8, kColorCellRed},
        {"colour, top edge", 10, 2, kColorCellRed},
        {"colour, bottom edge", 10, 13, kColorCellRed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pixel(c.x, c.y), c.argb) << c.name << " (" << c.x << ", " << c.y << ")";
    // The corner pixel of the swatch's rectangle lies outside its rounded corner: mostly margin.
    const uint32 corner = pixel(2, 2);
    // Compares the blue byte with the red one: more blue means more margin than swatch. The exact
    // blend is left open because it depends on the smoothing.
    EXPECT_GT(corner & 0xFF, (corner >> 16) & 0xFF) << std::hex << corner;
}

TEST(UColorCell, takesTheFocusUnlessClickThroughAndHoldsItsColour) {
    struct Case {
        uint32 style;
        bool focusable;
    };
    const Case cases[] = {{0, true}, {UColorCell::kSelection, true}, {UColorCell::kClickThrough, false}};
    for (const Case& c : cases) {
        // The half-transparent colour has to come back whole, so a cell that forced its alpha to
        // FF would fail.
        UColorCell cell(URect(FRect(0, 0, 10, 10)), 0x80123456u, c.style, 2);
        EXPECT_EQ(cell.isFocusable(), c.focusable) << c.style;
        EXPECT_EQ(cell.getStyle(), c.style);
        EXPECT_EQ(cell.getCornerRadius(), 2);
        EXPECT_FALSE(cell.isSelected());
        ASSERT_NE(cell.getColorValue(), nullptr);
        EXPECT_EQ(cell.getColorValue()->getPackedColor(), 0x80123456u);
    }
    FUnknown* made = ClassFactory::instance()->createInstance("UColorCell");
    ASSERT_NE(made, nullptr) << "made by its class name";
    made->release();
}

TEST(UColorCell, getColorAnswersEachCellsOwnColour) {
    UColorCell red(URect(FRect(0, 0, 10, 10)), kColorCellRed, 0, 0);
    UColorCell blue(URect(FRect(0, 0, 10, 10)), kColorCellBlue, 0, 0);
    // Both answers are taken before either is checked; with storage shared between the cells, both
    // would read blue.
    const UColor first = red.getColor();
    const UColor second = blue.getColor();
    EXPECT_EQ(first.getARGB(), kColorCellRed) << "a later call does not overwrite an earlier answer";
    EXPECT_EQ(second.getARGB(), kColorCellBlue);
    EXPECT_NE(red.getColor(), blue.getColor());
}

TEST(UColorCell, sharesAGivenValueAndAnnouncesOnlyRealChanges) {
    auto* value = new UColorValue;
    // Makes the messages arrive within setColor, so they can be compared straight after the calls.
    value->setImmediateNotification(true);
    ViewChangeRecorder dependent;
    value->addDependent(&dependent);
    {
        // The inner block ends the cell's life early, to show that it gives back its reference:
        // the count goes from 1 to 2 and back to 1.
        UColorCell cell(URect(FRect(0, 0, 10, 10)), value, 0, 0);
        EXPECT_EQ(cell.getValue(), value);
        EXPECT_EQ(value->getRefCount(), 2);
        cell.setColor(kColorCellRed);
        cell.setColor(kColorCellRed);
        EXPECT_EQ(dependent.messages, std::vector<int32>{UValue::kChanged})
            << "the same colour again is no change";
        EXPECT_EQ(value->getPackedColor(), kColorCellRed);
    }
    EXPECT_EQ(value->getRefCount(), 1);
    // The recorder lives on the stack, so it is taken off the value before it goes.
    value->removeDependent(&dependent);
    value->release();
}

namespace {

class ColorCellInWindow : public ViewTreeTest {};

} // namespace

TEST_F(ColorCellInWindow, setSelectedRedrawsOnlyWhenTheStateChanges) {
    auto* cell = new UColorCell(URect(FRect(10, 10, 30, 20)), kColorCellRed, UColorCell::kSelection, 0);
    window->addSubView(cell);
    struct Case {
        bool state;
        bool redrawn;
    };
    // The rows build on each other. The cell starts unselected, so the first false changes
    // nothing, and the second true repeats the state of the row before.
    const Case cases[] = {{false, false}, {true, true}, {true, false}, {false, true}};
    for (const Case& c : cases) {
        // Also drops whatever adding the cell to the window has invalidated.
        window->invalidated.clear();
        cell->setSelected(c.state);
        EXPECT_EQ(cell->isSelected(), c.state);
        EXPECT_EQ(!window->invalidated.empty(), c.redrawn) << "to " << c.state;
    }
}

namespace {

// A skin loader whose loaded description the test gives.
class SkinWizard : public UIWizard {
public:
    explicit SkinWizard(UIDescription* description) : description(description) {}
    UIDescription* getDescription() override { return description; }
    UIDescription* description;
};

} // namespace

TEST(UColorCell, theDialogBackgroundIsBlackUntilTheSkinGivesIt) {
    // An earlier test may have loaded a colour, so the default is restored before it is checked.
    UColorCell::resetDialogBackground();
    EXPECT_EQ(UColorCell::getDialogBackground().getARGB(), 0xFF000000u);
    UIDescription* skin = new UIDescription;
    UIWizard::setInstance(new SkinWizard(skin));
    // Without an argument the skin is taken from the wizard's instance. A failed read leaves the
    // old background in place.
    EXPECT_FALSE(UColorCell::readDialogBackground()) << "the skin has no such colour";
    EXPECT_EQ(UColorCell::getDialogBackground().getARGB(), 0xFF000000u);
    skin->setColor("dialogback", UColor(0xFFD4D0C8u));
    EXPECT_TRUE(UColorCell::readDialogBackground());
    EXPECT_EQ(UColorCell::getDialogBackground().getARGB(), 0xFFD4D0C8u);
    // The wizard holds a plain pointer to the skin, so it is taken out of use before the skin is
    // released.
    UIWizard::setInstance(nullptr);
    skin->release();
    UColorCell::resetDialogBackground();
}
