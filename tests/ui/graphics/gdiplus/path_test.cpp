// The "GDI+" paths: figures of lines and curves added through sinks, their bounds, open and
// closed outlines and even-odd filling.
#include "sequencer/ui/graphics/gdiplus/gdiplusbitmaps.h"
#include "sequencer/ui/graphics/gdiplus/gdiplusdrawdevice.h"
#include "sequencer/ui/graphics/gdiplus/gdipluspath.h"
#include "tests/ui/graphics/gdiplus/drawdevicefixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Graphics;
using gdiplustest::callsOf;
using gdiplustest::pixelOf;

// Opaque red as 0xAARRGGBB; a pixel the path leaves untouched reads 0 in these tests.
constexpr uint32 kGdiPlusPathRed = 0xFFFF0000u;

class PathTest : public gdiplustest::GdiPlusTest {
protected:
    void SetUp() override {
        gdiplustest::GdiPlusTest::SetUp();
        // A fatal assertion in the base SetUp returns only from that function, so this stops
        // before factory is used without one.
        if (HasFatalFailure()) return;
        path = factory->createPath();
        ASSERT_NE(path, nullptr);
    }
    void TearDown() override {
        // Runs before the base TearDown, while the fixture's factory is still there; path is null
        // when a test gave it up itself.
        if (path) path->release();
        gdiplustest::GdiPlusTest::TearDown();
    }
    // Adds a figure through a sink of its own.
    void figure(const std::vector<Point>& points, bool closed) {
        IPathSink* sink = path->openSink();
        // points needs at least one entry, since the first is read unchecked. {{1, 2}, {11, 7}}
        // begins at (1, 2) and adds a single line to (11, 7).
        sink->beginFigure(&points[0], true);
        for (size_t i = 1; i < points.size(); ++i) sink->addLine(&points[i]);
        sink->endFigure(closed);
        sink->release();
    }
    // Strokes or fills the path in a fresh bitmap and answers it.
    GdiPlusBitmap* drawn(int32 mode) {
        // The caller owns the returned bitmap and must release it. Both colours are set, so mode 1
        // (stroke) and mode 2 (fill) both paint red.
        GdiPlusBitmap* bitmap = gdiplustest::makeBitmap(32, 32);
        GdiPlusDrawDevice* device = deviceOn(bitmap);
        device->setStrokeColor(kGdiPlusPathRed);
        device->setFillColor(kGdiPlusPathRed);
        EXPECT_EQ(device->drawPath(path, mode, nullptr), Graphics::kDone);
        device->release();
        return bitmap;
    }

    Graphics::IPath* path = nullptr;
};

TEST_F(PathTest, boundsOfOneLine) {
    figure({{1, 2}, {11, 7}}, false);
    Rect bounds;
    ASSERT_EQ(path->getBounds(&bounds), Graphics::kDone);
    // The far corner gives the size: 11 - 1 = 10 wide and 7 - 2 = 5 high.
    EXPECT_EQ(std::vector<double>({bounds.x, bounds.y, bounds.width, bounds.height}),
              (std::vector<double>{1, 2, 10, 5}));
    EXPECT_EQ(path->getBounds(nullptr), Graphics::kFailed);
}

TEST_F(PathTest, sinksMakeTheirCallsFromTheCurrentPoint) {
    IPathSink* sink = path->openSink();
    const Point to{5, 6}, c1{7, 8}, c2{9, 10}, end{11, 12}, start{1, 1};
    EXPECT_EQ(
        callsOf([&] {
            // The current point starts at (0, 0) and moves to the end of each piece: the line ends
            // at (5, 6), where the curve starts. beginFigure then moves it to (1, 1), so the next
            // line does not start at the curve's end (11, 12). endFigure(false) makes no call,
            // which is why six sink calls record five names.
            sink->addLine(&to);
            sink->addBezier(&c1, &c2, &end);
            sink->beginFigure(&start, false);
            sink->addLine(&to);
            sink->endFigure(false);
            sink->endFigure(true);
        }),
        (std::vector<std::string>{"GdipAddPathLine(path,0,0,5,6)",
                                  "GdipAddPathBezier(path,5,6,7,8,9,10,11,12)", "GdipStartPathFigure(path)",
                                  "GdipAddPathLine(path,1,1,5,6)", "GdipClosePathFigure(path)"}));
    sink->release();
}

TEST_F(PathTest, anOpenFigureStaysOpenAndAClosedOneReturnsToItsStart) {
    struct Case {
        bool closed;
        uint32 onClosingSide;
    };
    const Case cases[] = {{false, 0}, {true, kGdiPlusPathRed}};
    for (const Case& c : cases) {
        // Each round needs an empty path; otherwise the closed round would be drawn over the open
        // figure.
        path->release();
        path = factory->createPath();
        figure({{4, 4}, {20, 4}, {20, 20}, {4, 20}}, c.closed);
        GdiPlusBitmap* bitmap = drawn(1);
        EXPECT_EQ(pixelOf(bitmap, 12, 4), kGdiPlusPathRed) << c.closed;
        // The three added lines leave out the side from (4, 20) up to (4, 4). The point (4, 12)
        // lies on that side, so only closing paints it, while (12, 4) on the top side is red both
        // times.
        EXPECT_EQ(pixelOf(bitmap, 4, 12), c.onClosingSide) << c.closed;
        bitmap->release();
    }
}

TEST_F(PathTest, fillsEvenOdd) {
    figure({{2, 2}, {30, 2}, {30, 30}, {2, 30}}, true);
    figure({{10, 10}, {22, 10}, {22, 22}, {10, 22}}, true);
    GdiPlusBitmap* bitmap = drawn(2);
    // (5, 5) lies inside the outer square only, one outline deep and so filled; (16, 16) lies
    // inside both, and two is even, so it stays clear.
    EXPECT_EQ(pixelOf(bitmap, 5, 5), kGdiPlusPathRed);
    EXPECT_EQ(pixelOf(bitmap, 16, 16), 0u);
    bitmap->release();
}

TEST_F(PathTest, aGivenMatrixHoldsForOneCallOnly) {
    figure({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, true);
    GdiPlusBitmap* bitmap = gdiplustest::makeBitmap(32, 32);
    GdiPlusDrawDevice* device = deviceOn(bitmap);
    // An offset of (20, 20) without scaling: the square from 0 to 4 lands on 20 to 24.
    const double move[6] = {1, 0, 0, 1, 20, 20};
    const std::vector<std::string> calls =
        gdiplustest::namesOf(callsOf([&] { device->drawPath(path, 2, move); }));
    // The first three calls set the given matrix, and the three after the fill set the transform
    // again, so that the move does not outlast the call.
    EXPECT_EQ(calls, (std::vector<std::string>{"GdipCreateMatrix2", "GdipSetWorldTransform",
                                               "GdipDeleteMatrix", "GdipFillPath", "GdipCreateMatrix2",
                                               "GdipSetWorldTransform", "GdipDeleteMatrix"}));
    device->setFillColor(kGdiPlusPathRed);
    device->drawPath(path, 2, move);
    // Were the move still in force, this fill would miss (2, 2). The point (12, 12) lies between
    // the two squares and must stay clear.
    device->drawPath(path, 2, nullptr);
    device->release();
    EXPECT_EQ(pixelOf(bitmap, 22, 22), kGdiPlusPathRed);
    EXPECT_EQ(pixelOf(bitmap, 2, 2), kGdiPlusPathRed);
    EXPECT_EQ(pixelOf(bitmap, 12, 12), 0u);
    bitmap->release();
}

TEST_F(PathTest, aSinkKeepsItsPathAlive) {
    IPathSink* sink = path->openSink();
    path->release();
    // The test's reference is gone, so path is cleared to keep TearDown from releasing it a second
    // time. The sink's own reference carries the addLine below.
    path = nullptr;
    const Point to{3, 3};
    sink->addLine(&to);
    sink->release();
}

TEST_F(PathTest, isKnownByItsClassName) {
    auto* own = GdiPlusGraphicsPath::fromPath(path);
    ASSERT_NE(own, nullptr);
    EXPECT_STREQ(own->getClassName(), "GdiPlusGraphicsPath");
    IPathSink* sink = path->openSink();
    // The cast is unchecked and relies on openSink handing out this class.
    EXPECT_STREQ(static_cast<GdiPlusPathAccessor*>(sink)->getClassName(), "GdiPlusPathAccessor");
    sink->release();
}

} // namespace
