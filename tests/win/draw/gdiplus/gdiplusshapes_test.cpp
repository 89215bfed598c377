// Which pixels the GDI+-shaped stand-in's lines, rectangles, ellipses and paths cover: GDI+'s
// pixel rules on a memory bitmap (centres on integers, so aliased strokes and fills move by half
// a pixel unless the pixel offset is Half), dashes in multiples of the pen width, even-odd and
// winding fills, translucent blending and the clip.
#include "tests/win/draw/gdiplus/gdiplustesting.h"

#include <functional>

namespace {

using namespace gdiplustesting;

// One drawing and the pixels it must cover. draw gets a fresh graphics with a black pen of width 1
// and a black brush, and may change any of them. Each Cells holds left, top, right and bottom, all
// inclusive; the pixels covered are their union, so cells may overlap, as at the corners of the
// frame.
struct ShapeCase {
    const char* name;
    std::function<void(GpGraphics*, GpPen*, GpBrush*)> draw;
    std::vector<Cells> covered;
};

class GdiplusShapes : public GdiplusTest {};

// Fills a path of two closed squares, 10 x 10 with 4 x 4 inside it, in the fill mode.
void fillNestedSquares(GpGraphics* g, GpBrush* brush, FillMode mode) {
    GpPath* path = nullptr;
    GdipCreatePath(mode, &path);
    // The corners lie at d and 10 - d: 0 and 10 for the outer square, 3 and 7 for the inner. Both
    // run the same way round, so a point inside the inner square has winding number 2: filled by
    // the winding rule, left out by the even-odd one. Turning one square round would give 0 and
    // make both rules agree.
    for (REAL d : {0.0f, 3.0f}) {
        GdipStartPathFigure(path);
        GdipAddPathLine(path, d, d, 10 - d, d);
        GdipAddPathLine(path, 10 - d, d, 10 - d, 10 - d);
        GdipAddPathLine(path, 10 - d, 10 - d, d, 10 - d);
        // Closing adds the fourth side and ends the figure, so the next square starts apart from
        // this one.
        GdipClosePathFigure(path);
    }
    GdipFillPath(g, brush, path);
    GdipDeletePath(path);
}

TEST_F(GdiplusShapes, aliasedShapesCoverThePixelsOfTheRules) {
    const REAL dashes32[] = {3, 2};
    // A pixel is covered when its centre, on whole numbers here, lies in the shape, with the far
    // edge excluded. A line to 10.5 therefore includes pixel 10, while a fill from 0 to 10 stops
    // at pixel 9. A pen of width 1 on y = 0 spans -0.5 to 0.5 and hits row 0.
    const ShapeCase cases[] = {
        {"horizontal line to x + 0.5",
         [](GpGraphics* g, GpPen* pen, GpBrush*) { GdipDrawLine(g, pen, 0, 0, 10.5f, 0); },
         {{0, 0, 10, 0}}},
        {"frame of 9 x 9",
         [](GpGraphics* g, GpPen* pen, GpBrush*) { GdipDrawRectangle(g, pen, 0, 0, 9, 9); },
         {{0, 0, 9, 0}, {0, 9, 9, 9}, {0, 0, 0, 9}, {9, 0, 9, 9}}},
        {"fill of 10 x 10",
         [](GpGraphics* g, GpPen*, GpBrush* brush) { GdipFillRectangle(g, brush, 0, 0, 10, 10); },
         {{0, 0, 9, 9}}},
        {"snapped slanted line, width 1",
         [](GpGraphics* g, GpPen* pen, GpBrush*) { GdipDrawLine(g, pen, 3, 5, 10.5f, 5); },
         {{3, 5, 10, 5}}},
        {"snapped line of width 2 one row lower",
         [](GpGraphics* g, GpPen* pen, GpBrush*) {
             // Width 2 around y = 6 spans 5 to 7. The centres of rows 5 and 6 lie in it, and row 7
             // sits on the excluded edge.
             GdipSetPenWidth(pen, 2);
             GdipDrawLine(g, pen, 3, 6, 10.5f, 6);
         },
         {{3, 5, 10, 6}}},
        {"vertical line to y + 0.5",
         [](GpGraphics* g, GpPen* pen, GpBrush*) { GdipDrawLine(g, pen, 4, 2, 4, 9.5f); },
         {{4, 2, 4, 9}}},
        {"dashes 3/2 from 0",
         [&](GpGraphics* g, GpPen* pen, GpBrush*) {
             // Three pixels on and two off: the dashes are 0 to 3 and 5 to 8, and the line ends
             // just as the second one does.
             GdipSetPenDashArray(pen, dashes32, 2);
             GdipDrawLine(g, pen, 0, 0, 8, 0);
         },
         {{0, 0, 2, 0}, {5, 0, 7, 0}}},
        {"dashes scale with the pen width",
         [&](GpGraphics* g, GpPen* pen, GpBrush*) {
             // The pattern is multiplied by the width of 2, so it runs 6 on and 4 off. The second
             // dash starts at 10 and is cut short by the end of the line at 12.
             GdipSetPenWidth(pen, 2);
             GdipSetPenDashArray(pen, dashes32, 2);
             GdipDrawLine(g, pen, 0, 1, 12, 1);
         },
         {{0, 0, 5, 1}, {10, 0, 11, 1}}},
        {"dash offset in pen widths",
         [&](GpGraphics* g, GpPen* pen, GpBrush*) {
             GdipSetPenDashArray(pen, dashes32, 2);
             // The pattern starts one unit in, so 2 of the first 3 are left: pixels 0 and 1, a gap
             // of 2, then a full dash from 4 to 6.
             GdipSetPenDashOffset(pen, 1);
             GdipDrawLine(g, pen, 0, 0, 8, 0);
         },
         {{0, 0, 1, 0}, {4, 0, 6, 0}}},
        {"chained lines in one polyline",
         [](GpGraphics* g, GpPen* pen, GpBrush*) {
             // The second leg ends at y = 10 exactly, which leaves row 10 out, unlike the ends at
             // .5 in the cases above.
             const PointF points[] = {{0, 0}, {10, 0}, {10, 10}};
             GdipDrawLines(g, pen, points, 3);
         },
         {{0, 0, 10, 0}, {10, 0, 10, 9}}},
        {"world translation moves fills",
         [](GpGraphics* g, GpPen*, GpBrush* brush) {
             GpMatrix* m = nullptr;
             // The six numbers are m11, m12, m21, m22, dx and dy: no scaling or turning, and a
             // shift by (5, 5). The graphics keeps its own copy, so the matrix can be deleted
             // before the fill.
             GdipCreateMatrix2(1, 0, 0, 1, 5, 5, &m);
             GdipSetWorldTransform(g, m);
             GdipDeleteMatrix(m);
             GdipFillRectangle(g, brush, 0, 0, 2, 2);
         },
         {{5, 5, 6, 6}}},
        {"half pixel offset: the same fill",
         [](GpGraphics* g, GpPen*, GpBrush* brush) {
             // With this offset the centres lie at .5. A fill between whole numbers still holds
             // the same ten of them, 0.5 to 9.5.
             GdipSetPixelOffsetMode(g, PixelOffsetModeHalf);
             GdipFillRectangle(g, brush, 0, 0, 10, 10);
         },
         {{0, 0, 9, 9}}},
        {"half pixel offset: a line on y = 0 leaves row 0",
         [](GpGraphics* g, GpPen* pen, GpBrush*) {
             // The line on y = 1 spans 0.5 to 1.5. The centre of row 0 lies on the included edge
             // and that of row 1 on the excluded one, so the line lands a row higher than without
             // the offset.
             GdipSetPixelOffsetMode(g, PixelOffsetModeHalf);
             GdipDrawLine(g, pen, 0, 1, 10, 1);
         },
         {{0, 0, 9, 0}}},
        {"clip rectangle in device pixels",
         [](GpGraphics* g, GpPen*, GpBrush* brush) {
             // The last two numbers are width and height, so the clip ends at pixel 2 + 4 - 1 = 5
             // across and 3 + 5 - 1 = 7 down.
             GdipSetClipRectI(g, 2, 3, 4, 5, CombineModeReplace);
             GdipFillRectangle(g, brush, 0, 0, 12, 12);
         },
         {{2, 3, 5, 7}}},
        {"intersected clips",
         [](GpGraphics* g, GpPen*, GpBrush* brush) {
             GdipSetClipRectI(g, 0, 0, 6, 6, CombineModeReplace);
             GdipSetClipRectI(g, 3, 3, 6, 6, CombineModeIntersect);
             GdipFillRectangle(g, brush, 0, 0, 12, 12);
         },
         {{3, 3, 5, 5}}},
        {"clips that do not meet leave nothing",
         [](GpGraphics* g, GpPen*, GpBrush* brush) {
             GdipSetClipRectI(g, 0, 0, 2, 2, CombineModeReplace);
             GdipSetClipRectI(g, 5, 5, 2, 2, CombineModeIntersect);
             // An empty clip must stay empty when something is intersected with it. If it were
             // mistaken for having no clip, this call would open the whole bitmap again.
             GdipSetClipRectI(g, 0, 0, 12, 12, CombineModeIntersect);
             GdipFillRectangle(g, brush, 0, 0, 12, 12);
         },
         {}},
        {"united clips",
         [](GpGraphics* g, GpPen*, GpBrush* brush) {
             GdipSetClipRectI(g, 0, 0, 2, 2, CombineModeReplace);
             // The union of two squares that do not touch is no rectangle. Keeping just its
             // bounding box would fill the pixels between them too.
             GdipSetClipRectI(g, 8, 8, 2, 2, CombineModeUnion);
             GdipFillRectangle(g, brush, 0, 0, 12, 12);
         },
         {{0, 0, 1, 1}, {8, 8, 9, 9}}},
        {"even-odd path leaves the inner square",
         [](GpGraphics* g, GpPen*, GpBrush* brush) { fillNestedSquares(g, brush, FillModeAlternate); },
         {{0, 0, 9, 2}, {0, 7, 9, 9}, {0, 3, 2, 6}, {7, 3, 9, 6}}},
        {"winding path fills it",
         [](GpGraphics* g, GpPen*, GpBrush* brush) { fillNestedSquares(g, brush, FillModeWinding); },
         {{0, 0, 9, 9}}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Bitmap, pen and brush are new for each case, because the drawings leave changed widths,
        // dashes, clips and transforms behind.
        Drawing drawing(12, 12);
        GpPen* pen = nullptr;
        GpSolidFill* brush = nullptr;
        ASSERT_EQ(GdipCreatePen1(0xFF000000, 1, UnitWorld, &pen), Ok);
        ASSERT_EQ(GdipCreateSolidFill(0xFF000000, &brush), Ok);
        c.draw(drawing.graphics, pen, brush);
        EXPECT_EQ(coverage(readPixels(drawing.bitmap), 12, 12), picture(12, 12, c.covered));
        GdipDeletePen(pen);
        GdipDeleteBrush(brush);
    }
}

TEST_F(GdiplusShapes, ellipsesCoverTheirInsideOnly) {
    Drawing drawing(12, 12);
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFF000000, &brush), Ok);
    ASSERT_EQ(GdipFillEllipse(drawing.graphics, brush, 0, 0, 10, 10), Ok);
    // Each row takes 13 characters, 12 pixels and a line break, so the pixel at column x of row y
    // is character y * 13 + x.
    std::string cover = coverage(readPixels(drawing.bitmap), 12, 12);
    // Row 5 spans the whole diameter, the corners stay empty.
    EXPECT_EQ(cover.substr(5 * 13, 12), "##########..");
    EXPECT_EQ(cover[0], '.');
    EXPECT_EQ(cover[9], '.');
    EXPECT_EQ(cover[9 * 13], '.');
}

TEST_F(GdiplusShapes, translucentFillsBlendOverWhatIsThere) {
    Drawing drawing(2, 1);
    GpSolidFill* brush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(0xFF0000FF, &brush), Ok);
    GdipFillRectangle(drawing.graphics, brush, 0, 0, 2, 1);
    // The same brush now paints half-transparent red over the blue: 0x80 of red, and 255 - 128 =
    // 127 or 0x7F of blue, while the alpha stays full. The second pixel is not touched by this
    // fill.
    GdipSetSolidFillColor(brush, 0x80FF0000);
    GdipFillRectangle(drawing.graphics, brush, 0, 0, 1, 1);
    std::vector<uint32_t> pixels = readPixels(drawing.bitmap);
    EXPECT_EQ(pixels[0], 0xFF80007Fu);
    EXPECT_EQ(pixels[1], 0xFF0000FFu);
}

TEST_F(GdiplusShapes, antialiasingCoversEdgesPartly) {
    struct Case {
        SmoothingMode mode;
        bool partial;
    };
    // The default mode has to behave like None, without partly covered pixels.
    for (Case c : {Case{SmoothingModeNone, false}, Case{SmoothingModeDefault, false},
                   Case{SmoothingModeAntiAlias, true}, Case{SmoothingModeHighQuality, true}}) {
        SCOPED_TRACE(c.mode);
        Drawing drawing(12, 12);
        GpPen* pen = nullptr;
        GdipCreatePen1(0xFF000000, 1, UnitWorld, &pen);
        GdipSetSmoothingMode(drawing.graphics, c.mode);
        // The line is slanted because a straight one lying on the pixel grid can cover its pixels
        // fully even with antialiasing on.
        GdipDrawLine(drawing.graphics, pen, 0, 0, 11, 7);
        bool partial = false;
        for (uint32_t pixel : readPixels(drawing.bitmap))
            partial |= (pixel >> 24) != 0 && (pixel >> 24) != 255;
        EXPECT_EQ(partial, c.partial);
    }
}

TEST_F(GdiplusShapes, clearSetsTheClippedPixelsWithoutTransformOrOffset) {
    Drawing drawing(8, 8);
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(0xFF00FF00, &brush);
    GdipFillRectangle(drawing.graphics, brush, 0, 0, 8, 8);
    GpMatrix* half = nullptr;
    GdipCreateMatrix2(1, 0, 0, 1, 3, 3, &half);
    GdipSetWorldTransform(drawing.graphics, half);
    GdipDeleteMatrix(half);
    // The clip is taken under the transform; clearing itself is not moved.
    GdipSetClipRectI(drawing.graphics, -2, -2, 3, 2, CombineModeReplace);
    // Clearing replaces pixels instead of blending: drawing the transparent colour 0 over the
    // green would have changed nothing.
    ASSERT_EQ(GdipGraphicsClear(drawing.graphics, 0), Ok);
    std::vector<uint32_t> pixels = readPixels(drawing.bitmap);
    EXPECT_EQ(coverage(pixels, 8, 8), "########\n"
                                      "#...####\n"
                                      "#...####\n"
                                      "########\n"
                                      "########\n"
                                      "########\n"
                                      "########\n"
                                      "########\n");
}

TEST_F(GdiplusShapes, onlyClosedFiguresAreStrokedBackToTheirStart) {
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed);
        Drawing drawing(12, 12);
        GpPen* pen = nullptr;
        GdipCreatePen1(0xFF000000, 1, UnitWorld, &pen);
        GdipSetPenLineJoin(pen, LineJoinRound);
        GpPath* path = nullptr;
        GdipCreatePath(FillModeAlternate, &path);
        // Two sides of a triangle that meet at (10, 1). The third one exists only if the figure is
        // closed.
        GdipAddPathLine(path, 1, 1, 10, 1);
        GdipAddPathLine(path, 10, 1, 10, 10);
        if (closed) GdipClosePathFigure(path);
        ASSERT_EQ(GdipDrawPath(drawing.graphics, pen, path), Ok);
        std::vector<uint32_t> pixels = readPixels(drawing.bitmap);
        // (5, 5) lies on the closing diagonal from (10, 10) back to (1, 1).
        EXPECT_EQ((pixels[5 * 12 + 5] >> 24) != 0, closed);
        // The first side must be there in both cases, so the open figure cannot pass by drawing
        // nothing.
        EXPECT_NE(pixels[1 * 12 + 5] >> 24, 0u);
        GdipDeletePath(path);
    }
}

TEST_F(GdiplusShapes, clipsFollowARotatedTransform) {
    struct Case {
        const char* name;
        REAL m11, m12, m21, m22, dx, dy;
        std::vector<Cells> covered;
    };
    // A point (x, y) goes to (12 - y, x): (2, 2) becomes (10, 2) and (6, 4) becomes (8, 6). With
    // the far edges excluded that leaves columns 8 and 9 and rows 2 to 5.
    const Case cases[] = {
        {"quarter turn about (6, 6)", 0, 1, -1, 0, 12, 0, {{8, 2, 9, 5}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Drawing drawing(12, 12);
        GpSolidFill* brush = nullptr;
        GdipCreateSolidFill(0xFF000000, &brush);
        GpMatrix* m = nullptr;
        GdipCreateMatrix2(c.m11, c.m12, c.m21, c.m22, c.dx, c.dy, &m);
        GdipSetWorldTransform(drawing.graphics, m);
        GdipDeleteMatrix(m);
        // (2, 2)-(6, 4) turns into x 8..10, y 2..6.
        ASSERT_EQ(GdipSetClipRectI(drawing.graphics, 2, 2, 4, 2, CombineModeReplace), Ok);
        // Turned about its middle, the 12 x 12 square covers itself, so this intersection must
        // leave the clip as it was.
        ASSERT_EQ(GdipSetClipRectI(drawing.graphics, 0, 0, 12, 12, CombineModeIntersect), Ok);
        GdipSetPixelOffsetMode(drawing.graphics, PixelOffsetModeHalf);
        // The fill is large enough to cover the bitmap however it is turned, so the picture shows
        // the clip alone.
        GdipFillRectangle(drawing.graphics, brush, -20, -20, 50, 50);
        EXPECT_EQ(coverage(readPixels(drawing.bitmap), 12, 12), picture(12, 12, c.covered));
    }
    // An eighth of a turn makes a clip no rectangle can hold: its corners stay out.
    Drawing drawing(12, 12);
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(0xFF000000, &brush);
    const REAL r = 0.70710678f;
    GpMatrix* m = nullptr;
    // The square of 8 turns into a diamond with its top at (6, 0), its sides near (11.7, 5.7) and
    // (0.3, 5.7), and its bottom near (6, 11.3). Pixel (6, 1) lies just below the tip, while the
    // upper corners of the bitmap are outside.
    GdipCreateMatrix2(r, r, -r, r, 6, 0, &m);
    GdipSetWorldTransform(drawing.graphics, m);
    GdipDeleteMatrix(m);
    ASSERT_EQ(GdipSetClipRectI(drawing.graphics, 0, 0, 8, 8, CombineModeReplace), Ok);
    GdipFillRectangle(drawing.graphics, brush, -20, -20, 50, 50);
    std::string cover = coverage(readPixels(drawing.bitmap), 12, 12);
    EXPECT_EQ(cover[5 * 13 + 6], '#');
    EXPECT_EQ(cover[0 * 13 + 0], '.');
    EXPECT_EQ(cover[0 * 13 + 11], '.');
    EXPECT_EQ(cover[1 * 13 + 6], '#');
}

TEST_F(GdiplusShapes, savedStatesComeBackWithTheirClipAndTransform) {
    Drawing drawing(8, 8);
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(0xFF000000, &brush);
    GraphicsState outer = 0, inner = 0;
    ASSERT_EQ(GdipSaveGraphics(drawing.graphics, &outer), Ok);
    GdipSetClipRectI(drawing.graphics, 0, 0, 2, 2, CombineModeReplace);
    ASSERT_EQ(GdipSaveGraphics(drawing.graphics, &inner), Ok);
    GdipSetClipRectI(drawing.graphics, 0, 0, 1, 1, CombineModeReplace);
    // Restoring the outer state drops the inner one as well.
    ASSERT_EQ(GdipRestoreGraphics(drawing.graphics, outer), Ok);
    EXPECT_EQ(GdipRestoreGraphics(drawing.graphics, inner), InvalidParameter);
    // The outer state was saved before any clip was set, so the whole bitmap fills; a clip left
    // over from the 2 x 2 or 1 x 1 call would show here.
    GdipFillRectangle(drawing.graphics, brush, 0, 0, 8, 8);
    EXPECT_EQ(coverage(readPixels(drawing.bitmap), 8, 8), picture(8, 8, {{0, 0, 7, 7}}));
}

TEST_F(GdiplusShapes, clipReadBackUnderATransformRestoresTheSamePixels) {
    Drawing drawing(8, 8);
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(0xFF000000, &brush);
    GpMatrix* shift = nullptr;
    GdipCreateMatrix2(1, 0, 0, 1, 2, 0, &shift);
    // Set before the transform, this clip is pixels 1 and 2 both ways.
    GdipSetClipRectI(drawing.graphics, 1, 1, 2, 2, CombineModeReplace);
    GpRegion* kept = nullptr;
    GdipCreateRegion(&kept);
    GdipSetWorldTransform(drawing.graphics, shift);
    // The region is read in world coordinates. Under the shift by 2, the device columns 1 to 3
    // become -1 to 1. Setting it again under the same transform adds the 2 back; leaving out
    // either conversion would move the clip by two columns.
    ASSERT_EQ(GdipGetClip(drawing.graphics, kept), Ok);
    // The clip is replaced in between, so the pixels below show that the kept region was really
    // put back.
    GdipSetClipRectI(drawing.graphics, 0, 0, 8, 8, CombineModeReplace);
    ASSERT_EQ(GdipSetClipRegion(drawing.graphics, kept, CombineModeReplace), Ok);
    // Starting at -2 makes up for the shift, so the fill covers the whole bitmap.
    GdipFillRectangle(drawing.graphics, brush, -2, 0, 8, 8);
    EXPECT_EQ(coverage(readPixels(drawing.bitmap), 8, 8), picture(8, 8, {{1, 1, 2, 2}}));
    GdipDeleteRegion(kept);
    GdipDeleteMatrix(shift);
}

TEST_F(GdiplusShapes, pathBoundsAreTightAroundCurves) {
    struct Case {
        const char* name;
        std::function<void(GpPath*)> build;
        RectF bounds;
    };
    // The arch has its control points at y = 8, but its height is 24 * t * (1 - t), which peaks at
    // 6 for t = 0.5. Bounds taken from the control points would give 8.
    const Case cases[] = {
        {"one line", [](GpPath* p) { GdipAddPathLine(p, 1, 2, 11, 7); }, {1, 2, 10, 5}},
        {"empty", [](GpPath*) {}, {0, 0, 0, 0}},
        {"arch stays below its control points",
         [](GpPath* p) { GdipAddPathBezier(p, 0, 0, 0, 8, 8, 8, 8, 0); },
         {0, 0, 8, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GpPath* path = nullptr;
        ASSERT_EQ(GdipCreatePath(FillModeAlternate, &path), Ok);
        c.build(path);
        // Starting from -1 shows that the zeros of the empty path are written by the call and not
        // left over.
        RectF bounds{-1, -1, -1, -1};
        // The two nulls stand for no matrix and no pen, so the bounds are neither transformed nor
        // widened by a stroke.
        ASSERT_EQ(GdipGetPathWorldBounds(path, &bounds, nullptr, nullptr), Ok);
        EXPECT_FLOAT_EQ(bounds.X, c.bounds.X);
        EXPECT_FLOAT_EQ(bounds.Y, c.bounds.Y);
        EXPECT_FLOAT_EQ(bounds.Width, c.bounds.Width);
        EXPECT_FLOAT_EQ(bounds.Height, c.bounds.Height);
        GdipDeletePath(path);
    }
}

} // namespace
