// The "GDI+" draw device: the GDI+ calls it makes (pixel snapping of lines and rectangles, the
// pen and dash record changed in place, image attributes, the saved states) and the pixels those
// calls give on a bitmap.
#include "sequencer/ui/graphics/gdiplus/gdiplusbitmaps.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusdrawdevice.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusfonts.h"
#include "sequencer/win/draw/gdiplus/gdiplusflat.h"
#include "tests/ui/graphics/gdiplus/drawdevicefixture.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace Graphics;
using gdiplustest::callsOf;
using gdiplustest::namesOf;
using gdiplustest::pixelOf;
using gdiplustest::pixelsWhere;

constexpr uint32 kGdiPlusDeviceRed = 0xFFFF0000u;
constexpr uint32 kGdiPlusDeviceBlue = 0xFF0000FFu;

// Appends the lengths in order and counts them; the other fields keep the record's defaults.
// Nothing checks the number of lengths here, so a caller must pass no more than the record's array
// holds.
penStyleRecord dashed(std::initializer_list<double> lengths) {
    penStyleRecord record;
    for (double length : lengths) record.dashes[record.count++] = length;
    return record;
}

class DrawDeviceTest : public gdiplustest::GdiPlusBitmapDeviceTest {
protected:
    DrawDeviceTest() : GdiPlusBitmapDeviceTest(32) {}
    // Ends the drawing (a new device goes on drawing on the same bitmap).
    void finish() {
        // The drawing device has to be gone before the bitmap is read. Its successor starts with
        // fresh pen, brush and transform, so a test that draws again must set them again.
        device->release();
        device = deviceOn(bitmap);
    }
    // Lists each pixel with any alpha at all. This only shows what was drawn if the bitmap was
    // fully transparent before.
    std::vector<std::string> covered() {
        return pixelsWhere(bitmap, [](uint32 argb) { return (argb >> 24) != 0; });
    }
};

// Both ends are included, so run(0, 9, 0, 9) gives 100 pixels. They come row by row, left to
// right, because the lists are compared element by element with what pixelsWhere() returns.
std::vector<std::string> run(int32 x0, int32 x1, int32 y0, int32 y1) {
    std::vector<std::string> pixels;
    for (int32 y = y0; y <= y1; ++y)
        for (int32 x = x0; x <= x1; ++x) pixels.push_back(std::to_string(x) + "," + std::to_string(y));
    return pixels;
}

// The line and rectangle rules: what reaches GDI+ while antialiasing is off and on.
TEST_F(DrawDeviceTest, snapsLinesAndRectanglesToThePixelGrid) {
    struct Case {
        const char* what;
        bool antialias;
        double width;
        bool dashes;
        std::function<void(IDrawDevice*)> draw;
        std::vector<std::string> calls;
    };
    // Both y values floor to 5, so with antialiasing off this slightly slanted line counts as
    // horizontal. It is ordered left to right: 3.1 goes down to 3, and 10.7 goes up to 11, less
    // half a pixel for a solid pen, giving 10.5; a dashed pen keeps 11. Width 2 moves the line
    // from y 5 to 6, so that the stroke covers rows 5 and 6.
    const Point slantFrom{10.7, 5.2}, slantTo{3.1, 5.9};
    const Case cases[] = {
        {"horizontal, width 1",
         false,
         1,
         false,
         [&](IDrawDevice* d) { d->drawLine(&slantFrom, &slantTo); },
         {"GdipDrawLine(g,pen,3,5,10.5,5)"}},
        {"horizontal, width 2",
         false,
         2,
         false,
         [&](IDrawDevice* d) { d->drawLine(&slantFrom, &slantTo); },
         {"GdipDrawLine(g,pen,3,6,10.5,6)"}},
        {"horizontal, dashed",
         false,
         1,
         true,
         [&](IDrawDevice* d) { d->drawLine(&slantFrom, &slantTo); },
         {"GdipDrawLine(g,pen,3,5,11,5)"}},
        {"antialiased: only ordered",
         true,
         1,
         false,
         [&](IDrawDevice* d) { d->drawLine(&slantFrom, &slantTo); },
         {"GdipDrawLine(g,pen,3.1,5.9,10.7,5.2)"}},
        {"vertical, upwards",
         false,
         1,
         false,
         [](IDrawDevice* d) {
             // The ends are swapped so that the line runs downwards. The far end is already whole,
             // so only the half pixel comes off: 10 - 0.5 = 9.5.
             const Point a{4, 10}, b{4, 2};
             d->drawLine(&a, &b);
         },
         {"GdipDrawLine(g,pen,4,2,4,9.5)"}},
        {"vertical, width 2",
         false,
         2,
         false,
         [](IDrawDevice* d) {
             const Point a{4, 10}, b{4, 2};
             d->drawLine(&a, &b);
         },
         {"GdipDrawLine(g,pen,5,2,5,9.5)"}},
        {"slanted: the floors",
         false,
         1,
         false,
         [](IDrawDevice* d) {
             // The floors differ on both axes (1 and 7, 2 and 9), so the line is neither
             // horizontal nor vertical. Each coordinate is floored, with no half pixel taken off
             // the end.
             const Point a{1.5, 2.5}, b{7.9, 9.2};
             d->drawLine(&a, &b);
         },
         {"GdipDrawLine(g,pen,1,2,7,9)"}},
        {"rectangle far left: pulled in to -10",
         false,
         1,
         false,
         [](IDrawDevice* d) {
             // Moving the left edge from -50 to -10 takes the same 40 off the width, 100 - 40 =
             // 60, so the right edge stays at 50.
             const Rect r{-50, 0, 100, 10};
             d->drawRect(&r, 2);
         },
         {"GdipFillRectangle(g,brush,-10,0,60,10)"}},
        {"rectangle far left while antialiased",
         true,
         1,
         false,
         [](IDrawDevice* d) {
             // The limit on the left holds with antialiasing too, but the flooring does not: y
             // stays 0.5.
             const Rect r{-50, 0.5, 100, 10};
             d->drawRect(&r, 1);
         },
         {"GdipDrawRectangle(g,pen,-10,0.5,60,10)"}},
        {"huge extents capped",
         false,
         1,
         false,
         [](IDrawDevice* d) {
             // Width and height are each capped at 7,000,000, which the recorder writes as 7e+06.
             const Rect r{0, 0, 10000000, 20000000};
             d->drawRect(&r, 2);
         },
         {"GdipFillRectangle(g,brush,0,0,7e+06,7e+06)"}},
        {"origin floored, extent kept; fill before frame",
         false,
         1,
         false,
         [](IDrawDevice* d) {
             // Mode 3 joins the bits for frame (1) and fill (2). The fill has to go first, or it
             // would cover the inner half of the frame.
             const Rect r{0.5, 1.7, 9, 9.5};
             d->drawRect(&r, 3);
         },
         {"GdipFillRectangle(g,brush,0,1,9,9.5)", "GdipDrawRectangle(g,pen,0,1,9,9.5)"}},
        {"ellipse by the rectangle rule",
         false,
         1,
         false,
         [](IDrawDevice* d) {
             // The pull-in comes before the flooring: from -20.5 to -10 is 10.5, and 30 - 10.5 =
             // 19.5. Flooring to -21 first would have left 19.
             const Rect r{-20.5, 3.5, 30, 8};
             d->drawEllipse(&r, 3);
         },
         {"GdipFillEllipse(g,brush,-10,3,19.5,8)", "GdipDrawEllipse(g,pen,-10,3,19.5,8)"}},
    };
    for (const Case& c : cases) {
        // Rows without dashes still pass a record, the default one, so that the dashes of an
        // earlier row do not carry over. The setters run outside callsOf(), which therefore
        // records the calls of the drawing alone.
        const penStyleRecord record = c.dashes ? dashed({3, 2}) : penStyleRecord{};
        device->setAntialias(c.antialias);
        device->setStrokeWidth(c.width);
        device->setStrokeDashes(&record);
        EXPECT_EQ(callsOf([&] { c.draw(device); }), c.calls) << c.what;
    }
}

// The pixels of the rules: strokes and fills get half a pixel in the stand-in, clears do not.
TEST_F(DrawDeviceTest, givesTheSamePixelsAsEveryBackEnd) {
    struct Case {
        const char* what;
        double width;
        bool dashes;
        std::function<void(IDrawDevice*)> draw;
        std::vector<std::string> pixels;
    };
    // The border of a 10 by 10 square, 36 pixels, filtered out of the full square so that the row
    // order stays the same.
    std::vector<std::string> ring;
    for (const std::string& p : run(0, 9, 0, 9)) {
        // std::stoi stops at the comma, so the whole "x,y" string gives x, and the part after the
        // comma gives y.
        const int32 x = std::stoi(p), y = std::stoi(p.substr(p.find(',') + 1));
        if (x == 0 || x == 9 || y == 0 || y == 9) ring.push_back(p);
    }
    const Point slantFrom{10.7, 5.2}, slantTo{3.1, 5.9};
    std::vector<std::string> rows56 = run(3, 10, 5, 6);
    const Case cases[] = {
        {"a one-pixel line of the front end", 1, false,
         [](IDrawDevice* d) {
             // Half-pixel coordinates, as for a crisp line: the start floors to 0 and the end
             // becomes 11 - 0.5 = 10.5, so the eleven pixels 0 to 10 are covered.
             const Point a{0.5, 0.5}, b{10.5, 0.5};
             d->drawLine(&a, &b);
         },
         run(0, 10, 0, 0)},
        {"a framed rectangle", 1, false,
         [](IDrawDevice* d) {
             // An extent of 9 frames ten pixels each way, because the one-pixel stroke covers both
             // the line at 0 and the line at 9. The fill in the next case needs an extent of 10
             // for the same square.
             const Rect r{0.5, 0.5, 9, 9};
             d->drawRect(&r, 1);
         },
         ring},
        {"a filled rectangle", 1, false,
         [](IDrawDevice* d) {
             const Rect r{0, 0, 10, 10};
             d->drawRect(&r, 2);
         },
         run(0, 9, 0, 9)},
        {"width 1", 1, false, [&](IDrawDevice* d) { d->drawLine(&slantFrom, &slantTo); }, run(3, 10, 5, 5)},
        {"width 2", 2, false, [&](IDrawDevice* d) { d->drawLine(&slantFrom, &slantTo); }, rows56},
        {"dashed", 1, true, [&](IDrawDevice* d) { d->drawLine(&slantFrom, &slantTo); }, run(3, 10, 5, 5)},
        {"vertical upwards", 1, false,
         [](IDrawDevice* d) {
             const Point a{4, 10}, b{4, 2};
             d->drawLine(&a, &b);
         },
         run(4, 4, 2, 9)},
    };
    for (const Case& c : cases) {
        // Made fully transparent again, as covered() would otherwise also list the pixels of the
        // row before.
        gdiplustest::fillBitmap(bitmap, 0);
        // A dash as long as the line, so that the covered pixels show where it ends.
        const penStyleRecord record = c.dashes ? dashed({20, 1}) : penStyleRecord{};
        device->setStrokeWidth(c.width);
        device->setStrokeDashes(&record);
        // The colours are the same in each round but must be set each time, since finish() put a
        // new device in place.
        device->setStrokeColor(kGdiPlusDeviceRed);
        device->setFillColor(kGdiPlusDeviceRed);
        c.draw(device);
        finish();
        EXPECT_EQ(covered(), c.pixels) << c.what;
    }
}

TEST_F(DrawDeviceTest, dashesOfThreeAndTwoGiveRunsOfThree) {
    const penStyleRecord record = dashed({3, 2});
    device->setStrokeDashes(&record);
    device->setStrokeColor(kGdiPlusDeviceRed);
    const Point a{0, 0}, b{10, 0};
    device->drawLine(&a, &b);
    finish();
    // The pattern repeats after 3 + 2 = 5 pixels: 0 to 2 drawn, 3 and 4 left out, 5 to 7 drawn, 8
    // and 9 left out. Both runs lie in row 0, so joining them keeps the order in which covered()
    // lists pixels.
    std::vector<std::string> expected = run(0, 2, 0, 0);
    for (const std::string& p : run(5, 7, 0, 0)) expected.push_back(p);
    EXPECT_EQ(covered(), expected);
}

TEST_F(DrawDeviceTest, clearsWholePixelsUnderAHalfPixelTranslation) {
    // Filled with opaque red so that the cleared pixels are the only ones with the value 0.
    gdiplustest::fillBitmap(bitmap, kGdiPlusDeviceRed);
    const double half[6] = {1, 0, 0, 1, 0.5, 0.5};
    device->concatTransform(half);
    const Rect area{2, 2, 4, 4};
    device->clearRect(&area);
    // The transform must read as before, although the clear sets it aside for a moment. The values
    // are copied before finish(), which releases the device they are read from.
    const double* transform = device->getTransform();
    EXPECT_EQ(std::vector<double>(transform, transform + 6), (std::vector<double>{1, 0, 0, 1, 0.5, 0.5}));
    finish();
    EXPECT_EQ(pixelsWhere(bitmap, [](uint32 argb) { return argb == 0; }), run(2, 5, 2, 5));
}

TEST_F(DrawDeviceTest, theClearKeepsTheClipAndTheTransform) {
    const double half[6] = {1, 0, 0, 1, 0.5, 0.5};
    device->concatTransform(half);
    const std::vector<std::string> calls = namesOf(callsOf([&] {
        const Rect area{2, 2, 4, 4};
        device->clearRect(&area);
    }));
    // The world transform is replaced first, so that the clip rectangle falls on whole pixels. The
    // old clip is then kept in a region, the clear is limited to the area, and the clip goes back
    // before the transform does. Thus the region is read and set again under the same transform;
    // another order would shift it.
    EXPECT_EQ(calls, (std::vector<std::string>{"GdipCreateMatrix2", "GdipSetWorldTransform",
                                               "GdipDeleteMatrix", "GdipCreateRegion", "GdipGetClip",
                                               "GdipSetClipRectI", "GdipGraphicsClear", "GdipSetClipRegion",
                                               "GdipCreateMatrix2", "GdipSetWorldTransform",
                                               "GdipDeleteMatrix", "GdipFlush", "GdipDeleteRegion"}));
    // Without a transform the world transform is left alone.
    const double back[6] = {1, 0, 0, 1, -0.5, -0.5};
    // Undoes the half pixel: 0.5 - 0.5 = 0 on both axes, which makes the transform the identity
    // again.
    device->concatTransform(back);
    const std::vector<std::string> plain = namesOf(callsOf([&] {
        const Rect area{2, 2, 4, 4};
        device->clearRect(&area);
    }));
    EXPECT_EQ(plain.front(), "GdipCreateRegion");
}

TEST_F(DrawDeviceTest, anUnchangedDashRecordMakesNoCall) {
    const penStyleRecord record = dashed({3, 2});
    const std::vector<std::string> first = callsOf([&] { device->setStrokeDashes(&record); });
    // Only the dashes differ from the device's record, yet the whole set of six calls is sent. The
    // dash array call lists the count first and then the lengths.
    EXPECT_EQ(first,
              (std::vector<std::string>{"GdipSetPenLineCap197819(pen,0,0,0)", "GdipSetPenLineJoin(pen,0)",
                                        "GdipSetPenMiterLimit(pen,0)", "GdipSetPenDashOffset(pen,0)",
                                        "GdipSetPenDashArray(pen,2,3,2)", "GdipSetPenMode(pen,0)"}));
    EXPECT_TRUE(callsOf([&] { device->setStrokeDashes(&record); }).empty());
    // Lengths past the count do not make a record differ.
    penStyleRecord same = record;
    // With a count of 2, only the first two lengths are compared, so a value at index 5 is
    // ignored.
    same.dashes[5] = 9;
    EXPECT_TRUE(callsOf([&] { device->setStrokeDashes(&same); }).empty());
    // The all-zero record of a new device changes nothing either.
    GdiPlusDrawDevice* fresh = deviceOn(bitmap);
    const penStyleRecord solid;
    EXPECT_TRUE(callsOf([&] { fresh->setStrokeDashes(&solid); }).empty());
    fresh->release();
}

TEST_F(DrawDeviceTest, mapsCapsAndJoinsOfTheDashRecord) {
    struct Case {
        int32 cap;
        int32 join;
        const char* capCall;
        const char* joinCall;
    };
    // Values 1 and 2 trade places between the record and GDI+, for caps as well as joins. Values
    // outside the known ones, such as 7 and -1, become 0. Each row differs from the one before, so
    // the device does not skip it as unchanged.
    const Case cases[] = {
        {1, 1, "GdipSetPenLineCap197819(pen,2,2,0)", "GdipSetPenLineJoin(pen,2)"},
        {2, 2, "GdipSetPenLineCap197819(pen,1,1,0)", "GdipSetPenLineJoin(pen,1)"},
        {7, -1, "GdipSetPenLineCap197819(pen,0,0,0)", "GdipSetPenLineJoin(pen,0)"},
    };
    for (const Case& c : cases) {
        penStyleRecord record;
        record.cap = c.cap;
        record.join = c.join;
        record.miterLimit = 4;
        const std::vector<std::string> calls = callsOf([&] { device->setStrokeDashes(&record); });
        // The checks below go by position, so the number of calls must be right first. With a
        // count of 0, the fifth call sets a dash style instead of a dash array.
        ASSERT_EQ(calls.size(), 6u) << c.cap;
        EXPECT_EQ(calls[0], c.capCall);
        EXPECT_EQ(calls[1], c.joinCall);
        EXPECT_EQ(calls[2], "GdipSetPenMiterLimit(pen,4)");
        EXPECT_EQ(calls[4], "GdipSetPenDashStyle(pen,0)");
    }
}

TEST_F(DrawDeviceTest, aBadDashCountIsKeptInRange) {
    penStyleRecord record;
    record.count = 1000;
    // The whole array is filled, so each of the 12 lengths that are passed must read as 1. The
    // count of 1000 is cut to 12 before the array goes to GDI+.
    for (double& length : record.dashes) length = 1;
    const std::vector<std::string> calls = callsOf([&] { device->setStrokeDashes(&record); });
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[4], "GdipSetPenDashArray(pen,12,1,1,1,1,1,1,1,1,1,1,1,1)");
}

TEST_F(DrawDeviceTest, setsSmoothingAndPixelOffsetTogether) {
    EXPECT_EQ(callsOf([&] { device->setAntialias(true); }),
              (std::vector<std::string>{"GdipSetSmoothingMode(g,4)", "GdipSetPixelOffsetMode(g,4)"}));
    EXPECT_TRUE(device->getAntialias());
    EXPECT_EQ(callsOf([&] { device->setAntialias(false); }),
              (std::vector<std::string>{"GdipSetSmoothingMode(g,3)", "GdipSetPixelOffsetMode(g,3)"}));
    // The pen gets the exact 2.75, while getStrokeWidth() reports only the whole part, 2. Changes
    // to the pen's width and colour are followed by the pen mode; the brush colour needs just one
    // call.
    EXPECT_EQ(callsOf([&] { device->setStrokeWidth(2.75); }),
              (std::vector<std::string>{"GdipSetPenWidth(pen,2.75)", "GdipSetPenMode(pen,0)"}));
    EXPECT_EQ(device->getStrokeWidth(), 2);
    EXPECT_EQ(callsOf([&] { device->setStrokeColor(0x80FF0000u); }),
              (std::vector<std::string>{"GdipSetPenColor(pen,0x80FF0000)", "GdipSetPenMode(pen,0)"}));
    EXPECT_EQ(callsOf([&] { device->setFillColor(0x12345678u); }),
              (std::vector<std::string>{"GdipSetSolidFillColor(brush,0x12345678)"}));
    EXPECT_EQ(callsOf([&] {
                  // Each of the four values loses its fraction by itself: the width 10.99 becomes
                  // 10, and the right edge is not worked out from 1.9 + 10.99.
                  const Rect clip{1.9, 2.5, 10.99, 4};
                  device->setClip(&clip);
              }),
              (std::vector<std::string>{"GdipSetClipRectI(g,1,2,10,4,0)"}));
}

TEST_F(DrawDeviceTest, appliesAGivenMatrixBeforeTheCurrentOne) {
    const double scale[6] = {2, 0, 0, 3, 10, 20};
    const double move[6] = {1, 0, 0, 1, 5, 7};
    device->concatTransform(scale);
    const std::vector<std::string> calls = callsOf([&] { device->concatTransform(move); });
    const double* t = device->getTransform();
    // A point is moved first and then scaled, so the offsets are 2 * 5 + 10 = 20 and 3 * 7 + 20 =
    // 41. The other order would give 15 and 27.
    EXPECT_EQ(std::vector<double>(t, t + 6), (std::vector<double>{2, 0, 0, 3, 20, 41}));
    EXPECT_EQ(calls,
              (std::vector<std::string>{"GdipCreateMatrix2(2,0,0,3,20,41)", "GdipSetWorldTransform(g,matrix)",
                                        "GdipDeleteMatrix(matrix)"}));
}

TEST_F(DrawDeviceTest, restoresTwoSavedFramesInTurn) {
    const penStyleRecord dots = dashed({1, 1});
    // The first frame holds width 1 and no transform, the second width 3 and an offset of 5. Dots
    // are set only after the second save, so neither frame contains them.
    device->saveState();
    device->setStrokeWidth(3);
    const double move[6] = {1, 0, 0, 1, 5, 5};
    device->concatTransform(move);
    device->saveState();
    device->setStrokeWidth(5);
    device->setStrokeDashes(&dots);
    device->concatTransform(move);

    const std::vector<std::string> inner =
        namesOf(callsOf([&] { EXPECT_EQ(device->restoreState(), Graphics::kDone); }));
    EXPECT_EQ(device->getStrokeWidth(), 3);
    EXPECT_EQ(device->getTransform()[4], 5);
    // GdipRestoreGraphics brings back the transform in GDI+, so no call sets it again. The pen is
    // a separate object outside that state, so its width and dashes are sent one by one. The dots
    // differ from the saved solid record, hence the dash calls.
    EXPECT_EQ(inner, (std::vector<std::string>{"GdipRestoreGraphics", "GdipSetPenWidth", "GdipSetPenMode",
                                               "GdipSetPenLineCap197819", "GdipSetPenLineJoin",
                                               "GdipSetPenMiterLimit", "GdipSetPenDashOffset",
                                               "GdipSetPenDashStyle", "GdipSetPenMode"}));

    const std::vector<std::string> outer =
        namesOf(callsOf([&] { EXPECT_EQ(device->restoreState(), Graphics::kDone); }));
    EXPECT_EQ(device->getStrokeWidth(), 1);
    EXPECT_EQ(device->getTransform()[4], 0);
    // The dash record saved first equals the current one now: no dash calls.
    EXPECT_EQ(outer, (std::vector<std::string>{"GdipRestoreGraphics", "GdipSetPenWidth", "GdipSetPenMode"}));
    // Two saves allow two restores; a third finds nothing left.
    EXPECT_EQ(device->restoreState(), Graphics::kFailed);
}

TEST_F(DrawDeviceTest, savingReadsThePenWidthAndSavesTheGraphics) {
    // The width is asked of the pen itself, which holds the exact value; getStrokeWidth() would
    // give only its whole part.
    EXPECT_EQ(namesOf(callsOf([&] { device->saveState(); })),
              (std::vector<std::string>{"GdipGetPenWidth", "GdipSaveGraphics"}));
}

TEST_F(DrawDeviceTest, theStrokeColourIsNotPartOfTheSavedState) {
    device->setStrokeColor(kGdiPlusDeviceBlue);
    device->saveState();
    // Set after the save, red outlives the restore: the line comes out red and not blue.
    device->setStrokeColor(kGdiPlusDeviceRed);
    EXPECT_EQ(device->restoreState(), Graphics::kDone);
    const Point a{0.5, 0.5}, b{10.5, 0.5};
    device->drawLine(&a, &b);
    finish();
    EXPECT_EQ(pixelOf(bitmap, 5, 0), kGdiPlusDeviceRed);
}

TEST_F(DrawDeviceTest, restoringWithoutASavedStateFails) {
    EXPECT_EQ(device->restoreState(), Graphics::kFailed);
    // With nothing saved, GDI+ is not touched at all, so the graphics state cannot drift from the
    // device's own.
    EXPECT_TRUE(callsOf([&] { device->restoreState(); }).empty());
}

// A bitmap drawn 1:1 or stretched: which part of it reaches GDI+, and image attributes only below
// alpha 1.
TEST_F(DrawDeviceTest, drawsBitmapsWithTheSourceItsSizeAllows) {
    struct Case {
        const char* what;
        int32 width, height;
        Rect destination;
        std::string call; // up to the source unit
    };
    // The call lists destination, source and unit. When the destination is larger, the source
    // loses a pixel on each side: 10 becomes 8, starting at 1. Each axis decides for itself, and
    // one of two pixels or fewer stays whole; three leave 3 - 2 = 1. Fractions are dropped before
    // the sizes are compared, so 10.9 counts as 10 and nothing is trimmed.
    const Case cases[] = {
        {"enlarged: the outermost pixels left out", 10, 10, {0, 0, 20, 20}, "0,0,20,20,1,1,8,8,2"},
        {"reduced: the whole bitmap", 10, 10, {0, 0, 5, 5}, "0,0,5,5,0,0,10,10,2"},
        {"same size: the whole bitmap", 10, 10, {3.7, 4.2, 10.9, 10}, "3,4,10,10,0,0,10,10,2"},
        {"two pixels wide keep their width", 2, 10, {0, 0, 20, 20}, "0,0,20,20,0,1,2,8,2"},
        {"one pixel high keeps its height", 10, 1, {0, 0, 20, 20}, "0,0,20,20,1,0,8,1,2"},
        {"three pixels keep the middle one", 3, 3, {0, 0, 9, 9}, "0,0,9,9,1,1,1,1,2"},
    };
    for (const Case& c : cases) {
        GdiPlusBitmap* image = gdiplustest::makeBitmap(c.width, c.height);
        const std::vector<std::string> calls = callsOf(
            [&] { EXPECT_EQ(device->drawBitmapStretched(image, &c.destination, 1.0), Graphics::kDone); });
        // Only the last two calls are looked at, the interpolation mode and the draw, so there
        // must be at least two.
        ASSERT_GE(calls.size(), 2u) << c.what;
        EXPECT_EQ(calls[calls.size() - 2], "GdipSetInterpolationMode(g,0)") << c.what;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test. The arguments after the source unit are not compared.
        EXPECT_EQ(calls.back().rfind("GdipDrawImageRectRectI(g,bitmap," + c.call + ",", 0), 0u)
            << c.what << ": " << calls.back();
        image->release();
    }
}

TEST_F(DrawDeviceTest, usesImageAttributesOnlyBelowFullAlpha) {
    GdiPlusBitmap* image = gdiplustest::makeBitmap(4, 4);
    gdiplustest::fillBitmap(image, kGdiPlusDeviceRed);
    const Rect source{0, 0, 4, 4};
    const Point at{1.9, 2.1};
    const std::vector<std::string> opaque = callsOf([&] { device->drawBitmap(image, &source, &at, 1.0); });
    ASSERT_EQ(opaque.size(), 1u);
    EXPECT_EQ(opaque[0].rfind("GdipDrawImageRectRectI(g,bitmap,1,2,4,4,0,0,4,4,2,", 0), 0u) << opaque[0];

    // Placed clear of the first copy, which covers 1 to 4 across and 2 to 5 down, so that both can
    // be read from the same bitmap.
    const Point below{10, 10};
    const std::vector<std::string> half =
        namesOf(callsOf([&] { device->drawBitmap(image, &source, &below, 0.5); }));
    // The attributes are made for this one draw and disposed of straight after it, so nothing is
    // kept between calls.
    EXPECT_EQ(half,
              (std::vector<std::string>{"GdipCreateImageAttributes", "GdipSetImageAttributesColorMatrix",
                                        "GdipDrawImageRectRectI", "GdipDisposeImageAttributes"}));
    finish();
    EXPECT_EQ(pixelOf(bitmap, 1, 2), kGdiPlusDeviceRed);
    // Half of 255 is 127.5, which may end as 127 or 128, hence the tolerance of 1. The colour
    // itself stays full red, because only the alpha is scaled.
    const uint32 halfRed = pixelOf(bitmap, 11, 11);
    EXPECT_NEAR(static_cast<int>(halfRed >> 24), 128, 1);
    EXPECT_EQ(halfRed & 0x00FFFFFFu, 0x00FF0000u);
    image->release();
}

// Where drawText puts the layout point: the box's edges, or the middle of the measured width and
// of the rounded-up cell height.
TEST_F(DrawDeviceTest, alignsTextInItsBox) {
    IFontFamily* family = factory->getFontCollection()->findFamily(u"Arial");
    ASSERT_NE(family, nullptr);
    IFontFace* face = family->createFace(14, 0);
    // The same face seen as the back end's own class, needed to reach its GDI+ font. Only the face
    // is released at the end.
    GdiPlusFontFace* font = GdiPlusFontFace::fromUnknown(face);
    ASSERT_NE(font, nullptr);
    const char16* text = u"Marrick";
    // What GDI+ measures, and the cell height the device centres with.
    win32::RectF layout, bounds;
    win32::GpStringFormat* format = nullptr;
    win32::GdipStringFormatGetGenericTypographic(&format);
    ASSERT_EQ(win32::GdipMeasureString(device->getDrawingGraphics(), text, 7, font->getGpFont(), &layout,
                                       format, &bounds, nullptr, nullptr),
              win32::Ok);
    double metrics[4] = {};
    ASSERT_EQ(face->getMetrics(metrics), kDone);
    // The first two metrics are rounded up separately, which can give more than rounding their
    // sum: 12.2 and 3.2 make 13 + 4 = 17, not 16.
    const double width = bounds.Width, height = std::ceil(metrics[0]) + std::ceil(metrics[1]);
    const Rect box{10, 20, 200, 60};
    struct Case {
        int32 align;
        double x, y;
    };
    // The rows show the bits: 1 is left, 2 right, 4 top and 8 bottom, and an axis with no bit is
    // centred. The box ends at 210 across and 80 down. A text 45 wide would start at 10 + 155 *
    // 0.5 = 87.5 when centred, and at 210 - 45.5 = 164.5 on the right, where half a pixel is added
    // to the width.
    const Case cases[] = {
        {5, 10, 20},
        {0, 10 + (200 - width) * 0.5, 20 + (60 - height) * 0.5},
        {1 | 8, 10, 80 - height},
        {2 | 4, 210 - (width + 0.5), 20},
        {2 | 8, 210 - (width + 0.5), 80 - height},
    };
    for (const Case& c : cases) {
        // The recorder writes floats in their shortest exact form.
        const auto shortest = [](double value) {
            char text[32];
            // std::to_chars writes no terminating zero, so the string is built from the start and
            // end pointers. The cast to float matters: a double would print more digits than the
            // value GDI+ receives.
            const auto end = std::to_chars(text, text + sizeof text, float(value)).ptr;
            return std::string(text, end);
        };
        const std::string expected = shortest(c.x) + "," + shortest(c.y) + ",0,0,format,brush)";
        const std::vector<std::string> calls = callsOf(
            [&] { EXPECT_EQ(device->drawText(text, &box, face, kGdiPlusDeviceRed, c.align), kDone); });
        std::string drawn;
        for (const std::string& call : calls)
            if (call.rfind("GdipDrawString(", 0) == 0) drawn = call;
        // Cuts off everything up to and including "font,", five characters, so that only the
        // layout point and what follows it are compared.
        const std::string tail = drawn.substr(drawn.find("font,") + 5);
        EXPECT_EQ(tail, expected) << c.align << ": " << drawn;
    }
    face->release();
}

TEST_F(DrawDeviceTest, drawsHalfRedOverBlue) {
    gdiplustest::fillBitmap(bitmap, kGdiPlusDeviceBlue);
    device->setFillColor(0x80FF0000u);
    const Rect r{0, 0, 4, 4};
    device->drawRect(&r, 2);
    finish();
    // Alpha 0x80 is 128 of 255, so red comes to 128 (0x80) and blue keeps 255 - 128 = 127 (0x7F).
    // The opaque background keeps the alpha at 0xFF.
    EXPECT_EQ(pixelOf(bitmap, 1, 1), 0xFF80007Fu);
}

// Objects of another back end (or without a GDI+ object inside) are refused.
class ForeignObject : public FObject,
                      public Graphics::IPath,
                      public IFontFace,
                      public IFastLines,
                      public IFastRects,
                      public IBitmap {
public:
    FOBJECT_TYPE(ForeignObject, FObject)
    tresult queryInterface(const TUID& id, void** obj) override { return FObject::queryInterface(id, obj); }
    // Each interface brings its own addRef() and release(). One override serves them all and
    // passes on to FObject, so the object has a single count whichever base it is reached through.
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    IPathSink* openSink() override { return nullptr; }
    tresult getBounds(Rect*) override { return Graphics::kFailed; }
    IFontFamily* getFaceFamily() override { return nullptr; }
    tresult getMetrics(double*) override { return Graphics::kFailed; }
    double getFaceSize() override { return 0; }
    int32 getFaceStyle() override { return 0; }
    tresult measureText(const char16*, double*) override { return Graphics::kFailed; }
    tresult getLOGFONT(LOGFONTW*) override { return Graphics::kFailed; }
    void addLine(const Point*, const Point*) override {}
    void addRect(const Rect*) override {}
    Point* getSize(Point* out) override { return out; }
    IBitmapAccessor* lock(int32) override { return nullptr; }
};

TEST_F(DrawDeviceTest, refusesObjectsOfAnotherBackEnd) {
    auto* foreign = new ForeignObject;
    // The right class this time, but with no GDI+ bitmap inside, so a check of the class alone
    // would let it through.
    GdiPlusBitmap* empty = new GdiPlusBitmap(nullptr);
    const Rect box{0, 0, 10, 10};
    const Point at{0, 0};
    struct Case {
        const char* what;
        std::function<tresult()> call;
        tresult expected;
    };
    const Case cases[] = {
        {"drawPath", [&] { return device->drawPath(foreign, 3, nullptr); }, Graphics::kInvalidArgument},
        {"drawPath without path", [&] { return device->drawPath(nullptr, 3, nullptr); },
         Graphics::kInvalidArgument},
        {"drawText", [&] { return device->drawText(u"x", &box, foreign, kGdiPlusDeviceRed, 0); },
         Graphics::kInvalidArgument},
        {"drawFastLines", [&] { return device->drawFastLines(foreign); }, Graphics::kInvalidArgument},
        {"drawFastRects", [&] { return device->drawFastRects(foreign, 3); }, Graphics::kInvalidArgument},
        {"drawBitmap", [&] { return device->drawBitmap(foreign, &box, &at, 1); }, Graphics::kFailed},
        {"drawBitmap of an empty bitmap", [&] { return device->drawBitmap(empty, &box, &at, 1); },
         Graphics::kFailed},
        {"drawBitmapStretched", [&] { return device->drawBitmapStretched(foreign, &box, 1); },
         Graphics::kFailed},
        {"drawBitmapStretched of an empty bitmap",
         [&] { return device->drawBitmapStretched(empty, &box, 1); }, Graphics::kFailed},
    };
    for (const Case& c : cases) {
        // Starts as success, which none of the cases expects, so a refusal has to come from the
        // call itself. The empty call list shows that it comes before GDI+ is reached. Bitmaps are
        // refused with kFailed, the other objects with kInvalidArgument.
        tresult result = Graphics::kDone;
        EXPECT_TRUE(callsOf([&] { result = c.call(); }).empty()) << c.what;
        EXPECT_EQ(result, c.expected) << c.what;
    }
    empty->release();
    foreign->release();
}

TEST_F(DrawDeviceTest, answersOnlyTheDrawDeviceInterface) {
    void* object = nullptr;
    EXPECT_EQ(device->queryInterface(IDrawDevice::iid, &object), kResultOk);
    EXPECT_EQ(object, static_cast<IDrawDevice*>(device));
    // Gives back the reference that the successful query added. The pointer is still set at this
    // point, so the null check further down proves that a failed query clears it.
    device->release();
    EXPECT_NE(device->queryInterface(IWindowDrawDevice::iid, &object), kResultOk);
    EXPECT_EQ(object, nullptr);
    EXPECT_STREQ(device->getClassName(), "GdiPlusDrawDevice");
    EXPECT_TRUE(device->isTypeOf("FObject"));
    EXPECT_FALSE(device->isTypeOf("CmObject"));
}

TEST_F(DrawDeviceTest, aDeviceWithoutGraphicsStillAnswersAndDrawsNothing) {
    auto* lost = new GdiPlusDrawDevice(nullptr, nullptr, nullptr, nullptr);
    const Point a{0, 0}, b{10, 0};
    // Drawing reports success even with no graphics behind it; the trouble shows only in
    // getGraphicsStatus(), which is not 0. The release at the end has to cope with the null
    // handles as well.
    EXPECT_EQ(lost->drawLine(&a, &b), Graphics::kDone);
    EXPECT_NE(lost->getGraphicsStatus(), 0);
    lost->release();
}

} // namespace
