/*
 * Drives a physical draw device and compares, as text lines, the calls that reach a recording back
 * end. The fixture's run puts the device in a known state, empties the record, performs a case and
 * matches what was recorded since. Switches on the recorder and the factory make the back end
 * offer batches, fail a line or give no path. The line batch tests put a buffer in front of the
 * same device, and one test goes without a back end.
 */
#include "sequencer/ui/graphics/drawing/udrawdevice.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/controls/buttons/ucustomradiobutton.h"
#include "sequencer/ui/doctool/textsubstitutionhook.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/drawing/ulinebatch.h"
#include "sequencer/ui/graphics/drawing/upolygon.h"
#include "sequencer/ui/graphics/graphics.h"
#include "tests/ui/graphics/recordingdevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// An expected line ending in "..." matches every line that begins with the rest.
void expectCalls(const Calls& actual, const Calls& expected, const std::string& what) {
    // The loop below indexes actual by the length of expected, so a differing count has to end the
    // helper here; the test that called it goes on.
    ASSERT_EQ(actual.size(), expected.size()) << what << ": " << ::testing::PrintToString(actual);
    for (size_t i = 0; i < expected.size(); i++) {
        const std::string& e = expected[i];
        // An expected "drawPath mode 2 F M 10 5 L 20 5 L ..." thus matches whatever path data
        // follow the last L. Three dots alone are too short to count as a pattern and are compared
        // as they stand.
        if (e.size() > 3 && e.compare(e.size() - 3, 3, "...") == 0)
            EXPECT_EQ(actual[i].substr(0, e.size() - 3), e.substr(0, e.size() - 3)) << what << " #" << i;
        else
            EXPECT_EQ(actual[i], e) << what << " #" << i;
    }
}

// A back-end bitmap of a fixed size.
class SizedBitmap : public FObject, public Graphics::IBitmap {
public:
    SizedBitmap(double width, double height) : width(width), height(height) {}
    tresult queryInterface(const TUID& id, void** obj) override {
        if (id == Graphics::IBitmap::iid) {
            addRef();
            *obj = static_cast<Graphics::IBitmap*>(this);
            return kResultOk;
        }
        return FObject::queryInterface(id, obj);
    }
    // Calls through IBitmap must reach the one count kept by FObject, so that a release through
    // either kind of pointer acts on the same object.
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    Graphics::Point* getSize(Graphics::Point* out) override {
        *out = {width, height};
        return out;
    }
    Graphics::IBitmapAccessor* lock(int32) override { return nullptr; }

    double width;
    double height;
};

UPolygon* triangle() {
    auto* polygon = new UPolygon(6);
    const double points[3][2] = {{0, 0}, {10, 0}, {10, 10}};
    for (const auto& p : points) polygon->addPoint(p);
    return polygon;
}

// Gives each test a device of its own and a table runner for cases that share it. Between cases
// only the pen, brush and pen position of the device are reset: a clip or font that a case changes
// is still there for the next.
class PhysicalDeviceTest : public RecordingTest {
protected:
    void SetUp() override {
        RecordingTest::SetUp();
        device = new UPhysicalDrawDevice(recorder);
    }
    void TearDown() override {
        device->release();
        RecordingTest::TearDown();
    }

    struct Case {
        const char* name;
        std::function<void(UPhysicalDrawDevice&)> act;
        Calls calls;
    };
    // Each case starts on a device with a black pen of width 1 and a white brush, without
    // batches, and compares what the back end got.
    void run(const std::vector<Case>& cases, bool batches = false) {
        for (const Case& c : cases) {
            device->setPen(UPen());
            device->setBrush(UBrush());
            device->moveTo(UPoint(0, 0));
            recorder->offerBatches = batches;
            // Throws away the calls the reset above caused, so that a case lists only its own.
            recorder->take();
            c.act(*device);
            expectCalls(recorder->take(), c.calls, c.name);
        }
    }

    UPhysicalDrawDevice* device = nullptr;
};

// What setting the default black pen sends. A rounded fill ends with these four lines, because it
// puts the device's pen back after drawing with one of its own.
const char* const kBlackPen[] = {"setStrokeColor FF000000", "setStrokeWidth 1",
                                 "setStrokeDashes cap 0 join 0 dashes none", "setAntialias off"};

Calls withBlackPenAfter(Calls calls) {
    calls.insert(calls.end(), std::begin(kBlackPen), std::end(kBlackPen));
    return calls;
}

} // namespace

TEST_F(PhysicalDeviceTest, linesOfOddWidthFallOnPixelCentres) {
    const auto line = [](int32 width) {
        return [width](UPhysicalDrawDevice& d) {
            d.setPen(UPen(UColor(0), width));
            d.moveTo(UPoint(0, 0));
            d.lineTo(UPoint(10, 0));
        };
    };
    const auto penOf = [](int32 width, const char* line) {
        return Calls{"setStrokeColor FF000000", "setStrokeWidth " + std::to_string(width),
                     "setStrokeDashes cap 0 join 0 dashes none", "setAntialias off", line};
    };
    // Odd widths shift by half a pixel, so a line of width 1 from 0,0 is centred on 0.5,0.5 and
    // covers whole pixels; width 2 already does so on the plain coordinates.
    run({
        {"width 1", line(1), penOf(1, "drawLine 0.5 0.5 10.5 0.5")},
        {"width 2", line(2), penOf(2, "drawLine 0 0 10 0")},
        {"width 3", line(3), penOf(3, "drawLine 0.5 0.5 10.5 0.5")},
        {"moveBy then lineTo",
         [](UPhysicalDrawDevice& d) {
             d.moveTo(UPoint(2, 3));
             d.moveBy(UPoint(5, -1));
             d.lineTo(UPoint(7, 9));
         },
         {"drawLine 7.5 2.5 7.5 9.5"}},
    });
}

TEST_F(PhysicalDeviceTest, penMovesOnlyWhenTheLineWasDrawn) {
    device->moveTo(UPoint(3, 4));
    // Makes the back end answer a line with a result other than 0. The position then stays at 3,4,
    // so the next line starts where the pen last really was.
    recorder->lineResult = 1;
    device->lineTo(UPoint(10, 10));
    EXPECT_EQ(device->getPenPosition(), FPoint(3, 4));
    recorder->lineResult = 0;
    device->lineTo(UPoint(10, 10));
    EXPECT_EQ(device->getPenPosition(), FPoint(10, 10));
}

TEST_F(PhysicalDeviceTest, segmentListsGoAsOneBatchWhenTheBackEndOffersOne) {
    // Nine values: two segments, the ninth is left out; the pen position stays.
    static int32 values[9] = {0, 0, 10, 0, 5, 5, 5, 15, 99};
    const auto draw = [](UPhysicalDrawDevice& d) {
        // drawLines takes a writable array, so it works on a copy and the shared values are the
        // same for the second run.
        int32 copy[9];
        std::copy(std::begin(values), std::end(values), copy);
        d.drawLines(copy, 9);
        EXPECT_EQ(d.getPenPosition(), FPoint(0, 0));
    };
    // The count is announced first in both modes. Without a batch the segments follow one by one,
    // with one they go in a single call, and the shifted coordinates are the same.
    run({{"line by line",
          draw,
          {"beginFastLines 2", "drawLine 0.5 0.5 10.5 0.5", "drawLine 5.5 5.5 5.5 15.5"}},
         {"fewer than four values", [](UPhysicalDrawDevice& d) { d.drawLines(values, 3); }, {}}});
    run({{"batched", draw, {"beginFastLines 2", "drawFastLines [0.5 0.5 10.5 0.5] [5.5 5.5 5.5 15.5]"}}},
        true);
}

TEST_F(PhysicalDeviceTest, rectanglesReachTheBackEndAsTheyShould) {
    // A frame is moved in by half a pixel and made one smaller, 0,0,10,10 becoming 0.5 0.5 9 9, so
    // that its stroke of width 1 lies inside the rectangle; a fill keeps its edges.
    const auto frame = [](FRect r) { return [r](UPhysicalDrawDevice& d) { d.frameRect(URect(r)); }; };
    const auto fill = [](FRect r) { return [r](UPhysicalDrawDevice& d) { d.fillRect(URect(r)); }; };
    // The huge frame meets the open clip of 30000 each way, grown by twice width 1 to 30002. Its
    // left edge becomes -30002 + 0.5 = -30001.5 and its width 60004 - 1 = 60003; a frame that
    // starts at 40000 lies outside and sends nothing.
    run({
        {"frame", frame({0, 0, 10, 10}), {"drawRect 0.5 0.5 9 9 mode 1"}},
        {"fill", fill({0, 0, 10, 10}), {"drawRect 0 0 10 10 mode 2"}},
        {"empty frame", frame({5, 5, 5, 10}), {}},
        {"empty fill", fill({5, 5, 5, 10}), {}},
        // Cut to the clip grown by twice the pen width.
        {"huge frame", frame({-100000, 0, 100000, 10}), {"drawRect -30001.5 0.5 60003 9 mode 1"}},
        {"frame outside the grown clip", frame({40000, 0, 50000, 10}), {}},
        // A stored pen may be of any width: twice it does not wrap round and cut the frame.
        {"frame with a pen wider than half the int32 range",
         [this](UPhysicalDrawDevice& d) {
             d.setClipRect(URect(FRect(0, 0, 10, 10)));
             // Twice 0x40000001 is 0x80000002, above the largest int32; wrapped to a negative
             // margin it would shrink the clip. Grown without wrapping, the clip leaves
             // -5,-5,20,20 whole, giving -4.5 -4.5 24 24.
             d.setPen(UPen(UColor(0), 0x40000001));
             recorder->take();
             d.frameRect(URect(FRect(-5, -5, 20, 20)));
             // run does not reset the clip, so the case opens it again for those that follow; this
             // call comes after the take and is therefore expected.
             d.setClipRect(URect(UPhysicalDrawDevice::kNoClip));
         },
         {"drawRect -4.5 -4.5 24 24 mode 1", "setClip -30000 -30000 60000 60000"}},
        {"clear",
         [](UPhysicalDrawDevice& d) { d.clearRect(URect(FRect(1, 2, 4, 8))); },
         {"clearRect 1 2 3 6"}},
    });
}

TEST_F(PhysicalDeviceTest, rectangleListsAreFramedOnPixelCentresAndFilledAsTheyAre) {
    const auto list = [](bool fill) {
        return [fill](UPhysicalDrawDevice& d) {
            URectList rects;
            rects.add(FRect(0, 0, 10, 10));
            rects.add(FRect(20, 5, 24, 9));
            d.drawRects(rects, fill);
        };
    };
    run({
        {"framed one by one",
         list(false),
         {"beginFastRects 2", "drawRect 0.5 0.5 9 9 mode 1", "drawRect 20.5 5.5 3 3 mode 1"}},
        {"filled one by one",
         list(true),
         {"beginFastRects 2", "drawRect 0 0 10 10 mode 2", "drawRect 20 5 4 4 mode 2"}},
    });
    run({{"framed batch",
          list(false),
          {"beginFastRects 2", "drawFastRects mode 1 [0.5 0.5 9 9] [20.5 5.5 3 3]"}},
         {"filled batch", list(true), {"beginFastRects 2", "drawFastRects mode 2 [0 0 10 10] [20 5 4 4]"}}},
        true);
}

TEST_F(PhysicalDeviceTest, roundRectanglesDrawWithASmoothTemporaryPen) {
    run({
        {"frame",
         [](UPhysicalDrawDevice& d) {
             UPen red(UColor(0xFFFF0000u), 3);
             red.setStyle(UPen::kDotted);
             d.setPen(red);
             d.frameRoundRect(URect(FRect(0, 0, 40, 20)), -1);
             EXPECT_EQ(d.getPen(), red);
         },
         {"setStrokeColor FFFF0000", "setStrokeWidth 3", "setStrokeDashes cap 0 join 0 dashes 1 1",
          "setAntialias off",
          // Solid and smooth for the path only; radius -1 is a tenth of the width.
          "setStrokeColor FFFF0000", "setStrokeWidth 3", "setStrokeDashes cap 0 join 0 dashes none",
          "setAntialias on", "drawPath mode 1 F M 4 0 L 36 0 C ...", "setStrokeColor FFFF0000",
          "setStrokeWidth 3", "setStrokeDashes cap 0 join 0 dashes 1 1", "setAntialias off"}},
        {"fill",
         [](UPhysicalDrawDevice& d) {
             // The outline around the fill takes the brush colour at width 1, and mode 3 fills and
             // strokes the path in one call.
             d.setBrush(UBrush(UColor(0xFF00FF00u)));
             d.fillRoundRect(URect(FRect(0, 0, 40, 20)), 5);
         },
         withBlackPenAfter({"setFillColor FF00FF00", "setAntialias off", "setStrokeColor FF00FF00",
                            "setStrokeWidth 1", "setStrokeDashes cap 0 join 0 dashes none", "setAntialias on",
                            "drawPath mode 3 F M 5 0 L 35 0 C ..."})},
    });
    // With no path to draw, not even the temporary pen may be set, so the device has to obtain the
    // path before it touches the pen. The switch stays on, so cases that need paths have to come
    // earlier.
    factory->noPaths = true;
    run({{"no path, nothing drawn",
          [](UPhysicalDrawDevice& d) {
              d.frameRoundRect(URect(FRect(0, 0, 40, 20)), 3);
              d.fillRoundRect(URect(FRect(0, 0, 40, 20)), 3);
          },
          {}}});
}

TEST_F(PhysicalDeviceTest, arcsAreEllipsesForAFullTurnAndPieSlicesOtherwise) {
    const URect bounds(FRect(0, 0, 20, 10));
    const auto frame = [bounds](float start, float sweep) {
        return [=](UPhysicalDrawDevice& d) { d.frameArc(bounds, start, sweep); };
    };
    const auto fill = [bounds](float start, float sweep) {
        return [=](UPhysicalDrawDevice& d) { d.fillArc(bounds, start, sweep); };
    };
    // The bounds put the centre at 10,5 and angle 0 at the right edge, 20,5, where both slices
    // begin. A full turn needs no path wherever it starts, as the start of 1 shows; a fill without
    // sweep covers nothing and is dropped.
    run({
        {"full frame", frame(0, 6.2831855f), {"drawEllipse 0 0 20 10 mode 1"}},
        {"full fill", fill(1, 6.2831855f), {"drawEllipse 0 0 20 10 mode 2"}},
        {"fill without sweep", fill(0, 0), {}},
        // From the centre to the start, 180 one-degree steps, back to the centre.
        {"half frame", frame(0, 3.14159265f), {"drawPath mode 1 F M 10 5 L 20 5 L ..."}},
        {"quarter fill", fill(0, 1.57079633f), {"drawPath mode 2 F M 10 5 L 20 5 L ..."}},
    });
    // The switch is static and adds an outline to filled ellipses, mode 3 in place of mode 2. It
    // is set back below, because later tests would otherwise see it.
    UCustomRadioButton::setEllipseOutline(true);
    run({{"full fill with the outline switch", fill(0, 6.2831855f), {"drawEllipse 0 0 20 10 mode 3"}},
         {"frame ignores the switch", frame(0, 6.2831855f), {"drawEllipse 0 0 20 10 mode 1"}}});
    UCustomRadioButton::setEllipseOutline(false);
}

TEST_F(PhysicalDeviceTest, polygonPointsLieOnPixelCentres) {
    UPolygon* points = triangle();
    const UPolygon empty(4);
    // A frame closes its path with Z, a polyline leaves it open. Fill and polyline draw smooth
    // whatever the brush or pen says and then put antialiasing back, while a frame leaves the
    // setting alone.
    run({
        {"frame",
         [points](UPhysicalDrawDevice& d) { d.framePolygon(*points); },
         {"drawPath mode 1 M 0.5 0.5 L 10.5 0.5 L 10.5 10.5 Z"}},
        {"fill",
         [points](UPhysicalDrawDevice& d) { d.fillPolygon(*points); },
         {"setAntialias on", "drawPath mode 2 F M 0.5 0.5 L 10.5 0.5 L 10.5 10.5 Z", "setAntialias off"}},
        {"polyline",
         [points](UPhysicalDrawDevice& d) { d.drawPolyline(*points); },
         {"setAntialias on", "drawPath mode 1 M 0.5 0.5 L 10.5 0.5 L 10.5 10.5 |", "setAntialias off"}},
        {"fill with a smooth brush",
         [points](UPhysicalDrawDevice& d) {
             UBrush smooth;
             // With a brush that is smooth already, the fill still switches antialiasing on, hence
             // the line twice, but there is nothing to switch off afterwards.
             smooth.setAntialias(true);
             d.setBrush(smooth);
             d.fillPolygon(*points);
         },
         {"setFillColor FFFFFFFF", "setAntialias on", "setAntialias on",
          "drawPath mode 2 F M 0.5 0.5 L 10.5 0.5 L 10.5 10.5 Z"}},
        {"polyline with a smooth pen",
         [points](UPhysicalDrawDevice& d) {
             d.setPen(UPen(UColor(0), 1, true));
             d.drawPolyline(*points);
         },
         {"setStrokeColor FF000000", "setStrokeWidth 1", "setStrokeDashes cap 0 join 0 dashes none",
          "setAntialias on", "setAntialias on", "drawPath mode 1 M 0.5 0.5 L 10.5 0.5 L 10.5 10.5 |"}},
        {"empty",
         [&empty](UPhysicalDrawDevice& d) {
             d.framePolygon(empty);
             d.fillPolygon(empty);
             d.drawPolyline(empty);
         },
         {}},
    });
    factory->noPaths = true;
    run({{"no path", [points](UPhysicalDrawDevice& d) { d.fillPolygon(*points); }, {}}});
    points->release();
}

TEST_F(PhysicalDeviceTest, pensAndBrushesReachTheBackEndWithTheirStyles) {
    Graphics::penStyleRecord own{};
    own.cap = 1;
    own.join = 2;
    own.count = 2;
    own.dashes[0] = 3;
    own.dashes[1] = 2;
    run({
        {"dotted",
         [](UPhysicalDrawDevice& d) {
             UPen dotted(UColor(0x80102030u), 2);
             dotted.setStyle(UPen::kDotted);
             d.setPen(dotted);
         },
         {"setStrokeColor 80102030", "setStrokeWidth 2", "setStrokeDashes cap 0 join 0 dashes 1 1",
          "setAntialias off"}},
        {"own record, copied",
         [own](UPhysicalDrawDevice& d) {
             UPen dashed(UColor(0), 1, true);
             dashed.setStyleRecord(own);
             // The device gets a temporary copy of the pen, so the style record has to travel with
             // the copy.
             d.setPen(UPen(dashed));
         },
         {"setStrokeColor FF000000", "setStrokeWidth 1", "setStrokeDashes cap 1 join 2 dashes 3 2",
          "setAntialias on"}},
        {"standard pen",
         [](UPhysicalDrawDevice& d) { d.setStandardPen(1); },
         {"setStrokeColor FFFFFFFF", "setStrokeWidth 1", "setStrokeDashes cap 0 join 0 dashes none",
          "setAntialias off"}},
        {"standard brush",
         [](UPhysicalDrawDevice& d) { d.setStandardBrush(0); },
         {"setFillColor FF000000", "setAntialias off"}},
    });
}

TEST_F(PhysicalDeviceTest, textBoxesFollowTheBaselineAndTheFlags) {
    device->setFont(UFont(u"Sans", 12, 0, 0, 1.0f));
    // Ascent 9.2 and descent 2.1 round up to 10 and 3; "ab" is 15 wide.
    const auto string = [](int32 flags, int32 inset) {
        // Flag 0x1 gives align 1 (left), 0x2 gives 2 (right), 0x10 gives 4 (top) and 0x20 gives 8
        // (bottom), so 0x12 becomes 2 + 4 = 6. The inset comes off both sides: 5 turns 0 to 100
        // into a start of 5 and a width of 90.
        return
            [=](UPhysicalDrawDevice& d) { d.drawString(u"ab", URect(FRect(0, 0, 100, 20)), flags, inset); };
    };
    // Text at a point gets a box built up from the baseline: top 20 - 10 = 10, height 10 + 3 = 13,
    // width 15 as measured, aligned left and top.
    run({
        {"baseline",
         [](UPhysicalDrawDevice& d) { d.drawText(u"ab", UPoint(10, 20)); },
         {"drawText \"ab\" 10 10 15 13 FF000000 align 5"}},
        {"one character",
         [](UPhysicalDrawDevice& d) { d.drawChar(u'a', UPoint(10, 20)); },
         {"drawText \"a\" 10 10 8 13 FF000000 align 5"}},
        {"right and top", string(0x12, 0), {"drawText \"ab\" 0 0 100 20 FF000000 align 6"}},
        {"left and bottom", string(0x21, 0), {"drawText \"ab\" 0 0 100 20 FF000000 align 9"}},
        {"centred, inset", string(0, 5), {"drawText \"ab\" 5 0 90 20 FF000000 align 0"}},
        {"left wins over right", string(0x3, 0), {"drawText \"ab\" 0 0 100 20 FF000000 align 1"}},
        {"no text",
         [](UPhysicalDrawDevice& d) { d.drawString(nullptr, URect(FRect(0, 0, 9, 9)), 0, 0); },
         {}},
    });
}

TEST_F(PhysicalDeviceTest, theSubstitutionHookChoosesWhatIsDrawnAndMeasured) {
    struct Hook : TextSubstitutionHook {
        const char16* replaceText(UDrawDevice* on, const char16* text, const URect& box,
                                  int32 flags) override {
            asked.push_back(String(text).text8() + std::string(" ") + std::to_string(box.rect.left) + " " +
                            std::to_string(box.rect.top) + " " + std::to_string(box.rect.right) + " " +
                            std::to_string(box.rect.bottom) + " " + std::to_string(flags));
            device = on;
            return u"xyz";
        }
        // 42 and 43 differ from each other and from the font's own 15, so a result tells which
        // method was used.
        int32 getStringWidth(const UFont&, const char16*) override { return 42; }
        int32 getStringExtent(const UFont&, const char16*, URect& out) override {
            out.rect = FRect(0, 0, 43, 9);
            return 43;
        }
        std::vector<std::string> asked;
        UDrawDevice* device = nullptr;
    } hook;
    device->setFont(UFont(u"Sans", 12, 0, 0, 1.0f));
    EXPECT_EQ(TextSubstitutionHook::install(&hook), nullptr);
    run({
        {"string",
         [](UPhysicalDrawDevice& d) { d.drawString(u"ab", URect(FRect(0, 0, 100, 20)), 0x11, 0); },
         {"drawText \"xyz\" 0 0 100 20 FF000000 align 5"}},
        // The baseline text is measured through the hook too.
        {"baseline",
         [](UPhysicalDrawDevice& d) { d.drawText(u"ab", UPoint(10, 20)); },
         {"drawText \"xyz\" 10 10 42 13 FF000000 align 5"}},
    });
    URect extent;
    EXPECT_EQ(device->getStringWidth(u"ab"), 42);
    EXPECT_EQ(device->getStringExtent(u"ab", extent), 43);
    EXPECT_EQ(extent.rect, FRect(0, 0, 43, 9));
    // 17 is 0x11. For text at a point the hook is asked with a box one unit wide and high at the
    // baseline point, 10 20 11 21, and flags 0. Only the two draw calls asked; measuring did not.
    EXPECT_EQ(hook.asked, (std::vector<std::string>{"ab 0 0 100 20 17", "ab 10 20 11 21 0"}));
    EXPECT_EQ(hook.device, device);
    // install returns the hook it replaces. This one lives on the test's stack, so it has to be
    // taken out before the test ends; measuring then gives 15 again.
    EXPECT_EQ(TextSubstitutionHook::install(nullptr), &hook);
    EXPECT_EQ(device->getStringWidth(u"ab"), 15);
}

TEST_F(PhysicalDeviceTest, bitmapsDrawOneToOneOrStretchedWithTheirAlpha) {
    auto* image = new SizedBitmap(10, 5);
    auto* bitmap = new UBitmap(image);
    // The bitmap holds a reference of its own, so the test can drop its one and still use image
    // below.
    image->release();
    EXPECT_EQ(bitmap->getWidth(), 10);
    EXPECT_EQ(bitmap->getHeight(), 5);
    const auto draw = [bitmap](FRect src, FRect dst) {
        return [=](UPhysicalDrawDevice& d) { d.drawBitmap(bitmap, URect(src), URect(dst), 0); };
    };
    // Equal sizes draw one to one, cut to the 10 x 5 image: 4,2 to 14,9 leaves 10 - 4 = 6 by 5 - 2
    // = 3. A 10 x 5 source on a 40 x 20 target differs in size and is stretched.
    run({
        {"one to one", draw({0, 0, 10, 5}, {20, 30, 30, 35}), {"drawBitmap 0 0 10 5 at 20 30 alpha 1"}},
        // Cut at the right and bottom edge only.
        {"past the edge", draw({4, 2, 14, 9}, {0, 0, 10, 7}), {"drawBitmap 4 2 6 3 at 0 0 alpha 1"}},
        {"left of the bitmap", draw({-2, 0, 3, 5}, {0, 0, 5, 5}), {"drawBitmap -2 0 5 5 at 0 0 alpha 1"}},
        {"whole, stretched", draw({0, 0, 10, 5}, {0, 0, 40, 20}), {"drawBitmapStretched 0 0 40 20 alpha 1"}},
        {"at a point",
         [bitmap](UPhysicalDrawDevice& d) { d.drawBitmapAt(bitmap, UPoint(7, 8), 0); },
         {"drawBitmap 0 0 10 5 at 7 8 alpha 1"}},
        {"alpha 128",
         [bitmap](UPhysicalDrawDevice& d) {
             d.drawBitmapAlpha(bitmap, URect(FRect(0, 0, 10, 5)), URect(FRect(0, 0, 10, 5)), 128);
         },
         {"drawBitmap 0 0 10 5 at 0 0 alpha " + recorded(128 / 255.0)}},
        {"alpha 0",
         [bitmap](UPhysicalDrawDevice& d) {
             // Alpha 0 counts as done although nothing reaches the back end; false is for a bitmap
             // without an image, as checked at the end.
             EXPECT_TRUE(bitmap->drawWithAlpha(&d, URect(FRect(0, 0, 10, 5)), URect(FRect(0, 0, 10, 5)), 0));
             d.drawBitmapAlpha(bitmap, URect(FRect(0, 0, 10, 5)), URect(FRect(0, 0, 10, 5)), 0);
         },
         {}},
        {"own alpha",
         [bitmap](UPhysicalDrawDevice& d) {
             // The bitmap's own alpha is a fraction with 1 as opaque, unlike the argument above,
             // where 128 means 128 / 255. It is set back because the cases share the bitmap.
             bitmap->setAlpha(0.25);
             d.drawBitmap(bitmap, URect(FRect(0, 0, 10, 5)), URect(FRect(0, 0, 10, 5)), 0);
             bitmap->setAlpha(1);
         },
         {"drawBitmap 0 0 10 5 at 0 0 alpha 0.25"}},
        {"no bitmap", [](UPhysicalDrawDevice& d) { d.drawBitmapAt(nullptr, UPoint(0, 0), 0); }, {}},
    });
    // A bitmap hands out its back-end image, a bitmap without one nothing.
    Graphics::IBitmap* asked = nullptr;
    EXPECT_EQ(bitmap->queryInterface(Graphics::IBitmap::iid, reinterpret_cast<void**>(&asked)), kResultOk);
    EXPECT_EQ(asked, static_cast<Graphics::IBitmap*>(image));
    asked->release();
    UBitmap empty;
    EXPECT_EQ(empty.queryInterface(Graphics::IBitmap::iid, reinterpret_cast<void**>(&asked)), kNoInterface);
    // asked still held the earlier pointer, so null here shows that a refused query clears it.
    EXPECT_EQ(asked, nullptr);
    EXPECT_FALSE(empty.drawWithAlpha(device, URect(FRect(0, 0, 1, 1)), URect(FRect(0, 0, 1, 1)), 1));
    bitmap->release();
}

TEST_F(PhysicalDeviceTest, clipIsNormalisedAndResetOpensItAgain) {
    // Right and bottom lie before left and top. They are raised to meet them, giving an empty clip
    // at 10,10 of size 0 x 0; the edges are not swapped.
    device->setClipRect(URect(FRect(10, 10, 5, 5)));
    URect clip;
    device->getClipRect(clip);
    EXPECT_EQ(clip.rect, FRect(10, 10, 10, 10));
    EXPECT_EQ(recorder->calls.back(), "setClip 10 10 0 0");
    recorder->take();
    // Sends the white brush, the black pen and the open clip in that order; -30000 to 30000 makes
    // the 60000 of width and height.
    device->reset();
    device->getClipRect(clip);
    EXPECT_EQ(clip.rect, UPhysicalDrawDevice::kNoClip);
    EXPECT_EQ(device->getBrush().getColor().getARGB(), UColor::getStandardColor(1));
    expectCalls(recorder->take(),
                {"setFillColor FFFFFFFF", "setAntialias off", "setStrokeColor FF000000", "setStrokeWidth 1",
                 "setStrokeDashes cap 0 join 0 dashes none", "setAntialias off",
                 "setClip -30000 -30000 60000 60000"},
                "reset");
    device->saveState();
    device->restoreState();
    expectCalls(recorder->take(), {"saveState", "restoreState"}, "state");
}

TEST(UPhysicalDrawDevice, withoutABackEndOnlyTheStateChanges) {
    // Setters store their value with no back end to send it to, and drawing does nothing. A line
    // that was not drawn does not move the pen, so the position stays 0,0.
    auto* device = new UPhysicalDrawDevice;
    device->setBrush(UBrush(UColor(0xFF00FF00u)));
    device->setPen(UPen(UColor(0xFF0000FFu), 4));
    device->fillRect(URect(FRect(0, 0, 5, 5)));
    device->lineTo(UPoint(4, 4));
    int32 values[4] = {0, 0, 1, 1};
    device->drawLines(values, 4);
    device->fillArc(URect(FRect(0, 0, 5, 5)), 0, 1);
    device->setClipRect(URect(FRect(1, 2, 3, 4)));
    EXPECT_EQ(device->getBrush().getColor().getARGB(), 0xFF00FF00u);
    EXPECT_EQ(device->getPen().getWidth(), 4);
    URect clip;
    device->getClipRect(clip);
    EXPECT_EQ(clip.rect, FRect(1, 2, 3, 4));
    EXPECT_EQ(device->getPenPosition(), FPoint(0, 0));
    EXPECT_EQ(device->getBackEnd(), nullptr);
    device->release();
}

TEST_F(PhysicalDeviceTest, aLineBatchMergesTouchingSegmentsOnOneLine) {
    struct Step {
        int32 x1, y1, x2, y2;
    };
    struct Case {
        const char* name;
        std::vector<Step> added;
        std::vector<int32> stored;
    };
    // Ends are put in rising order. Two segments on one column or row become one if they overlap
    // or touch: 8 to 20 joins 0 to 10 as 0 to 20, and 0 to 2 joins 2 to 10, while 30 to 40 stays
    // apart. Diagonals are stored as given.
    const Case cases[] = {
        {"vertical continued", {{5, 0, 5, 10}, {5, 8, 5, 20}}, {5, 0, 5, 20}},
        {"vertical apart", {{5, 0, 5, 10}, {5, 8, 5, 20}, {5, 30, 5, 40}}, {5, 0, 5, 20, 5, 30, 5, 40}},
        {"horizontal normalised", {{10, 3, 2, 3}}, {2, 3, 10, 3}},
        {"vertical normalised", {{4, 9, 4, 1}}, {4, 1, 4, 9}},
        {"horizontal reaching back", {{2, 3, 10, 3}, {0, 3, 2, 3}}, {0, 3, 10, 3}},
        {"inside the stored one", {{0, 3, 10, 3}, {4, 3, 6, 3}}, {0, 3, 10, 3}},
        {"other column", {{5, 0, 5, 10}, {6, 5, 6, 20}}, {5, 0, 5, 10, 6, 5, 6, 20}},
        {"diagonal never merges", {{0, 0, 4, 4}, {0, 0, 4, 4}}, {0, 0, 4, 4, 0, 0, 4, 4}},
    };
    for (const Case& c : cases) {
        ULineBatch batch(device, 8);
        for (const Step& s : c.added) batch.addLine(s.x1, s.y1, s.x2, s.y2);
        EXPECT_EQ(std::vector<int32>(batch.getValues(), batch.getValues() + batch.getCount()), c.stored)
            << c.name;
        batch.flush();
    }
}

TEST_F(PhysicalDeviceTest, aLineBatchDrawsWithItsPenWhenFullFlushedOrGone) {
    device->setPen(UPen(UColor(0xFF0000FFu), 1));
    recorder->take();
    {
        // The batch takes the blue pen here; the green one set on the device next must not affect
        // its lines.
        ULineBatch batch(device, 2);
        device->setPen(UPen(UColor(0xFF00FF00u), 1));
        recorder->take();
        batch.flush();
        EXPECT_TRUE(recorder->take().empty());
        // Two lines fill it: drawn at once with the pen the batch took.
        batch.addLine(0, 0, 3, 3);
        // The two lines are diagonal and so stay separate, which brings the batch to its limit of
        // 2.
        batch.addLine(1, 0, 4, 3);
        expectCalls(recorder->take(),
                    {"setStrokeColor FF0000FF", "setStrokeWidth 1",
                     "setStrokeDashes cap 0 join 0 dashes none", "setAntialias off", "beginFastLines 2",
                     "drawLine 0.5 0.5 3.5 3.5", "drawLine 1.5 0.5 4.5 3.5"},
                    "full");
        batch.addLine(7, 7, 8, 8);
        // The waiting line is neither drawn now nor tied to the old pen: it comes out red when the
        // scope ends the batch, and at width 2 without the half pixel.
        batch.setPen(UPen(UColor(0xFFFF0000u), 2));
        EXPECT_TRUE(recorder->take().empty());
    }
    expectCalls(recorder->take(),
                {"setStrokeColor FFFF0000", "setStrokeWidth 2", "setStrokeDashes cap 0 join 0 dashes none",
                 "setAntialias off", "beginFastLines 1", "drawLine 7 7 8 8"},
                "gone");
}
