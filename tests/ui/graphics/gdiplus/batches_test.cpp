// The "GDI+" line and rectangle batches: what they store (snapped, chained or not, growing from
// ten entries) and the one GDI+ call a chained batch or a rectangle batch becomes.
#include "sequencer/ui/graphics/gdiplus/gdiplusbitmaps.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusdrawdevice.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusfastbatches.h"
#include "sequencer/win/draw/gdiplus/gdiplusflat.h"
#include "tests/ui/graphics/gdiplus/drawdevicefixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Graphics;
using gdiplustest::callsOf;

// A line as the caller gives it, before the batch snaps its ends or puts them in order.
struct Line {
    Point from;
    Point to;
};

// The count is of points, two for each line, so a batch of one line gives four floats here.
std::vector<float> storedPoints(const GdiPlusFastLines* batch) {
    std::vector<float> values;
    for (int32 i = 0; i < batch->getCount(); ++i) {
        values.push_back(batch->getPoints()[i].X);
        values.push_back(batch->getPoints()[i].Y);
    }
    return values;
}

class BatchesTest : public gdiplustest::GdiPlusBitmapDeviceTest {
protected:
    BatchesTest() : GdiPlusBitmapDeviceTest(64) {}
    // The batch takes its snapping rule from the device when it is begun, so a test has to set
    // antialiasing before it calls this. The caller owns the returned batch and releases it.
    GdiPlusFastLines* linesOf(const std::vector<Line>& lines) {
        auto* batch = GdiPlusFastLines::fromUnknown(device->beginFastLines(static_cast<int32>(lines.size())));
        for (const Line& line : lines) EXPECT_EQ(batch->add(&line.from, &line.to), Graphics::kDone);
        return batch;
    }
};

TEST_F(BatchesTest, chainsLinesThatStartWhereThePreviousEnded) {
    struct Case {
        const char* what;
        bool antialias;
        std::vector<Line> lines;
        bool chained;
    };
    // In the first path the third line starts at x 10.5 where the second ended at 10, and that
    // half unit still counts as joined. In the fourth case the line from (10, 0) to (0, 0) is
    // stored left end first, so it ends at (10, 0) and the next line, from (0, 0), does not join
    // it. In the last case the third line does join the second, but a chain once broken stays
    // broken.
    const Case cases[] = {
        {"a path of three lines",
         true,
         {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{10.5, 10}, {20, 10}}},
         true},
        {"then one far away",
         true,
         {{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{10.5, 10}, {20, 10}}, {{30, 30}, {40, 40}}},
         false},
        {"one line alone", false, {{{30, 30}, {40, 40}}}, true},
        {"the end point is the ordered one", false, {{{10, 0}, {0, 0}}, {{0, 0}, {0, 10}}}, false},
        {"once unchained, always unchained",
         true,
         {{{0, 0}, {1, 1}}, {{5, 5}, {6, 6}}, {{6, 6}, {7, 7}}},
         false},
    };
    for (const Case& c : cases) {
        device->setAntialias(c.antialias);
        GdiPlusFastLines* batch = linesOf(c.lines);
        EXPECT_EQ(batch->isChained(), c.chained) << c.what;
        EXPECT_EQ(batch->getCount(), static_cast<int32>(2 * c.lines.size())) << c.what;
        batch->release();
    }
}

TEST_F(BatchesTest, storesLinesByTheDeviceRuleAtTheTimeTheBatchWasMade) {
    device->setStrokeWidth(2);
    auto* batch = GdiPlusFastLines::fromUnknown(device->beginFastLines(1));
    // Later changes of the device do not reach the batch.
    device->setStrokeWidth(1);
    device->setAntialias(true);
    const Point from{10.7, 5.2}, to{3.1, 5.9};
    batch->add(&from, &to);
    // The line was given from right to left and is stored left end first: 3.1 becomes 3 and 10.7
    // becomes 10.5, while the heights 5.2 and 5.9 both land on 6.
    EXPECT_EQ(storedPoints(batch), (std::vector<float>{3, 6, 10.5f, 6}));
    batch->release();
}

TEST_F(BatchesTest, drawsAChainedBatchAsOnePolyline) {
    device->setAntialias(true);
    GdiPlusFastLines* chained = linesOf({{{0, 0}, {10, 0}}, {{10, 0}, {10, 10}}, {{10.5, 10}, {20, 10}}});
    // The six points are both ends of each line, so the joint at (10, 0) appears twice, and the
    // polyline bridges the half unit between (10, 10) and (10.5, 10).
    EXPECT_EQ(callsOf([&] { EXPECT_EQ(device->drawFastLines(chained), Graphics::kDone); }),
              (std::vector<std::string>{"GdipDrawLines(g,pen,6,0,0,10,0,10,0,10,10,10.5,10,20,10)"}));
    // One line that does not join puts the whole batch back to a call for each line, including the
    // three that went out as a polyline before.
    const Point far{30, 30}, farther{40, 40};
    chained->add(&far, &farther);
    EXPECT_EQ(
        callsOf([&] { device->drawFastLines(chained); }),
        (std::vector<std::string>{"GdipDrawLine(g,pen,0,0,10,0)", "GdipDrawLine(g,pen,10,0,10,10)",
                                  "GdipDrawLine(g,pen,10.5,10,20,10)", "GdipDrawLine(g,pen,30,30,40,40)"}));
    // A batch keeps its lines and draws them again.
    EXPECT_EQ(callsOf([&] { device->drawFastLines(chained); }).size(), 4u);
    chained->release();
}

TEST_F(BatchesTest, anEmptyBatchDrawsNothing) {
    IFastLines* lines = device->beginFastLines(0);
    IFastRects* rects = device->beginFastRects(0);
    EXPECT_TRUE(callsOf([&] {
                    EXPECT_EQ(device->drawFastLines(lines), Graphics::kDone);
                    EXPECT_EQ(device->drawFastRects(rects, 3), Graphics::kDone);
                }).empty());
    lines->release();
    rects->release();
}

TEST_F(BatchesTest, storesRectanglesSnappedAlsoWhileAntialiased) {
    device->setAntialias(true);
    auto* batch = GdiPlusFastRects::fromUnknown(device->beginFastRects(2));
    const Rect wide{-20, 0.5, 50, 10.5}, small{1.5, 2.5, 3.5, 4.5};
    batch->add(&wide);
    batch->add(&small);
    ASSERT_EQ(batch->getCount(), 2);
    // The left edge at -20 is pulled in to -10 and the width drops from 50 to 40, so the right
    // edge stays at 30. The top goes from 0.5 to 0 and the height of 10.5 is kept.
    const win32::RectF& first = batch->getRects()[0];
    EXPECT_EQ(std::vector<float>({first.X, first.Y, first.Width, first.Height}),
              (std::vector<float>{-10, 0, 40, 10.5f}));
    // With 3 the batch is filled and then outlined, each in one call that carries both rectangles;
    // with 1 a single call is left.
    EXPECT_EQ(callsOf([&] { device->drawFastRects(batch, 3); }),
              (std::vector<std::string>{"GdipFillRectangles(g,brush,2,-10,0,40,10.5,1,2,3.5,4.5)",
                                        "GdipDrawRectangles(g,pen,2,-10,0,40,10.5,1,2,3.5,4.5)"}));
    EXPECT_EQ(callsOf([&] { device->drawFastRects(batch, 1); }).size(), 1u);
    batch->release();
}

TEST_F(BatchesTest, growsTheStorageGeometricallyFromTen) {
    auto* lines = GdiPlusFastLines::fromUnknown(device->beginFastLines(100));
    auto* rects = GdiPlusFastRects::fromUnknown(device->beginFastRects(100));
    // The 100 asked for reserves nothing; storage appears with the first entry.
    EXPECT_EQ(lines->getCapacity(), 0);
    EXPECT_EQ(rects->getCapacity(), 0);
    struct Case {
        int32 added;
        int32 lineCapacity;
        int32 rectCapacity;
    };
    // Line capacity is in points. Five lines fill the first ten; the sixth needs 12 and gets twice
    // that, 24, and the thirteenth needs 26 and gets 52. Rectangles take one entry each, so the
    // eleventh makes 22.
    const Case cases[] = {{1, 10, 10},  {5, 10, 10},  {6, 24, 10}, {10, 24, 10},
                          {11, 24, 22}, {12, 24, 22}, {13, 52, 22}};
    // The number added runs on from case to case, so the cases have to stand in ascending order.
    int32 added = 0;
    for (const Case& c : cases) {
        for (; added < c.added; ++added) {
            const Point from{double(added), 0}, to{double(added), 10};
            const Rect r{double(added), 0, 1, 1};
            lines->add(&from, &to);
            rects->add(&r);
        }
        EXPECT_EQ(lines->getCapacity(), c.lineCapacity) << c.added;
        EXPECT_EQ(rects->getCapacity(), c.rectCapacity) << c.added;
    }
    lines->release();
    rects->release();
}

TEST_F(BatchesTest, batchesOfAnotherDeviceOfThisBackEndAreDrawn) {
    GdiPlusDrawDevice* other = deviceOn(bitmap);
    IFastRects* rects = other->beginFastRects(1);
    const Rect r{0, 0, 2, 2};
    rects->addRect(&r);
    // The other device goes away before its batch is drawn, so the batch must carry all that
    // drawing needs.
    other->release();
    // The batch holds no reference to its device.
    EXPECT_EQ(device->drawFastRects(rects, 2), Graphics::kDone);
    EXPECT_STREQ(GdiPlusFastRects::fromUnknown(rects)->getClassName(), "GdiPlusFastRects");
    rects->release();
}

} // namespace
