// Start-up of the GDI+-shaped stand-in (one token per start-up, GDI+ runs while any is live, the
// last shutdown frees what is left), the status codes for bad handles and arguments, and the
// lines the call recorder writes.
#include "tests/win/draw/gdiplus/gdiplustesting.h"

#include <functional>

namespace {

using namespace gdiplustesting;

// Starts GDI+ twice and ends the two start-ups one at a time, following one pen through three
// states: a start-up live, none live, and a fresh one. The pen's calls answer Ok, then
// GdiplusNotInitialized, then InvalidParameter.
TEST(GdiplusStartup, runsWhileAnyStartupIsLive) {
    GdiplusStartupInput input;
    ULONG_PTR first = 0, second = 0;
    ASSERT_EQ(GdiplusStartup(&first, &input, nullptr), Ok);
    ASSERT_EQ(GdiplusStartup(&second, &input, nullptr), Ok);
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    // An exact count holds only if nothing else is live here, so tests that start GDI+ themselves
    // must shut down each token they get.
    EXPECT_EQ(gdiplustest::liveStartups(), 2);

    GpPen* pen = nullptr;
    ASSERT_EQ(GdipCreatePen1(0xFF000000, 1, UnitWorld, &pen), Ok);
    // The older start-up ends while the newer one lives: its objects stay usable.
    GdiplusShutdown(first);
    GdiplusShutdown(first); // a second time is ignored
    // The repeated shutdown must not be counted: 2 goes to 1 and not to 0, or the pen would
    // already be gone.
    EXPECT_EQ(gdiplustest::liveStartups(), 1);
    EXPECT_EQ(GdipSetPenWidth(pen, 2), Ok);

    GdiplusShutdown(second);
    EXPECT_EQ(gdiplustest::liveStartups(), 0);
    // The pen is freed by now, yet the answer is not InvalidParameter: whether GDI+ runs is
    // checked before the handle.
    EXPECT_EQ(GdipSetPenWidth(pen, 3), GdiplusNotInitialized);
    GpPen* another = nullptr;
    EXPECT_EQ(GdipCreatePen1(0xFF000000, 1, UnitWorld, &another), GdiplusNotInitialized);

    // The last shutdown freed the pen: after a new start-up its handle is unknown.
    ULONG_PTR third = 0;
    ASSERT_EQ(GdiplusStartup(&third, &input, nullptr), Ok);
    EXPECT_EQ(GdipSetPenWidth(pen, 3), InvalidParameter);
    GdiplusShutdown(third);
}

TEST(GdiplusStartup, refusesWhatItCannotStart) {
    // The token begins at 7 so that the 0 read after a refusal shows that the failed start-up
    // wrote it.
    ULONG_PTR token = 7;
    GdiplusStartupInput later;
    later.GdiplusVersion = 2;
    EXPECT_EQ(GdiplusStartup(&token, &later, nullptr), UnsupportedGdiplusVersion);
    EXPECT_EQ(token, 0u);
    // Both the null token and version 2 are wrong here; InvalidParameter shows that the token is
    // looked at before the version.
    EXPECT_EQ(GdiplusStartup(nullptr, &later, nullptr), InvalidParameter);
    GdiplusStartupInput input;
    EXPECT_EQ(GdiplusStartup(&token, nullptr, nullptr), InvalidParameter);

    gdiplustest::setStartupFails(true);
    EXPECT_EQ(GdiplusStartup(&token, &input, nullptr), GenericError);
    EXPECT_EQ(token, 0u);
    // The forced failure lasts until it is switched off; left on, it would make later start-ups in
    // this process fail too.
    gdiplustest::setStartupFails(false);
    EXPECT_EQ(gdiplustest::liveStartups(), 0);
}

TEST(GdiplusStartup, handsOutTheNotificationHookWithoutBackgroundThread) {
    for (bool suppressed : {false, true}) {
        SCOPED_TRACE(suppressed);
        GdiplusStartupInput input;
        input.SuppressBackgroundThread = suppressed;
        GdiplusStartupOutput output;
        ULONG_PTR token = 0;
        ASSERT_EQ(GdiplusStartup(&token, &input, &output), Ok);
        EXPECT_EQ(output.NotificationHook != nullptr, suppressed);
        EXPECT_EQ(output.NotificationUnhook != nullptr, suppressed);
        // With the background thread left on both pointers are null, so they may be called only in
        // the suppressed pass. The value the hook writes is the one the unhook takes, and both run
        // before the shutdown.
        if (suppressed) {
            ULONG_PTR notification = 0;
            EXPECT_EQ(output.NotificationHook(&notification), Ok);
            output.NotificationUnhook(notification);
        }
        GdiplusShutdown(token);
    }
}

class GdiplusStatus : public GdiplusTest {};

// Runs the bad calls against one shared graphics, pen and brush, then checks that the bitmap and
// the pen are as before. The status alone would not show that a refused call had drawn or changed
// nothing.
TEST_F(GdiplusStatus, badHandlesAreRefusedWithoutTouchingAnything) {
    // Declared in the test body, so its destructor deletes the graphics and the bitmap before
    // TearDown shuts GDI+ down.
    Drawing drawing(4, 4);
    GpPen* pen = nullptr;
    GdipCreatePen1(0xFF000000, 1, UnitWorld, &pen);
    GpPen* stalePen = nullptr;
    GdipCreatePen1(0xFF000000, 1, UnitWorld, &stalePen);
    GdipDeletePen(stalePen);
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(0xFF000000, &brush);
    // A brush where a pen belongs, a pen where a graphics belongs.
    auto* brushAsPen = reinterpret_cast<GpPen*>(static_cast<GpBrush*>(brush));
    auto* penAsGraphics = reinterpret_cast<GpGraphics*>(pen);

    struct Case {
        const char* name;
        std::function<GpStatus()> call;
    };
    GpGraphics* g = drawing.graphics;
    // The lambdas capture by reference, so the handles above must stay in scope until the loop is
    // done.
    const Case cases[] = {
        {"null graphics", [&] { return GdipDrawLine(nullptr, pen, 0, 0, 1, 1); }},
        {"pen as graphics", [&] { return GdipDrawLine(penAsGraphics, pen, 0, 0, 1, 1); }},
        {"null pen", [&] { return GdipDrawLine(g, nullptr, 0, 0, 1, 1); }},
        {"deleted pen", [&] { return GdipDrawLine(g, stalePen, 0, 0, 1, 1); }},
        {"brush as pen", [&] { return GdipDrawRectangle(g, brushAsPen, 0, 0, 1, 1); }},
        {"deleted pen again", [&] { return GdipDeletePen(stalePen); }},
        {"not a number", [&] { return GdipDrawLine(g, pen, 0, 0, 0.0f / 0.0f, 1); }},
        {"one point",
         [&] {
             PointF point{0, 0};
             return GdipDrawLines(g, pen, &point, 1);
         }},
        {"no rectangles", [&] { return GdipFillRectangles(g, brush, nullptr, 2); }},
        {"negative pen width", [&] { return GdipSetPenWidth(pen, -1); }},
        {"zero dash",
         [&] {
             REAL dashes[] = {1, 0};
             return GdipSetPenDashArray(pen, dashes, 2);
         }},
        {"singular transform",
         [&] {
             GpMatrix* flat = nullptr;
             // The determinant is 1*0 - 0*0 = 0, so this matrix has no inverse.
             GdipCreateMatrix2(1, 0, 0, 0, 0, 0, &flat);
             GpStatus status = GdipSetWorldTransform(g, flat);
             GdipDeleteMatrix(flat);
             return status;
         }},
        {"world page unit", [&] { return GdipSetPageUnit(g, UnitWorld); }},
        {"unknown smoothing", [&] { return GdipSetSmoothingMode(g, SmoothingMode(9)); }},
        {"restore of a state never saved", [&] { return GdipRestoreGraphics(g, 42); }},
        {"null region", [&] { return GdipSetClipRegion(g, nullptr, CombineModeReplace); }},
        {"release of a DC never lent", [&] { return GdipReleaseDC(g, reinterpret_cast<HDC>(uintptr_t(8))); }},
        {"null image", [&] { return GdipDrawImageI(g, nullptr, 0, 0); }},
        {"pen as image", [&] { return GdipDrawImageI(g, reinterpret_cast<GpImage*>(pen), 0, 0); }},
        {"null window",
         [&] {
             GpGraphics* out = nullptr;
             return GdipCreateFromHWND(nullptr, &out);
         }},
        {"unknown DC",
         [&] {
             GpGraphics* out = nullptr;
             return GdipCreateFromHDC(reinterpret_cast<HDC>(uintptr_t(0x7777)), &out);
         }},
        {"null font",
         [&] {
             RectF box;
             return GdipDrawString(g, u"a", 1, nullptr, &box, nullptr, brush);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.call(), InvalidParameter);
    }
    // With no covered cells the expected picture is four rows of four dots, so a single pixel with
    // alpha above 0 fails the test.
    EXPECT_EQ(coverage(readPixels(drawing.bitmap), 4, 4), picture(4, 4, {}));
    // Starting at 0 makes a failed read visible, as the expected width is 1; a refused -1 that was
    // stored anyway would show here too.
    REAL width = 0;
    GdipGetPenWidth(pen, &width);
    EXPECT_EQ(width, 1);
}

TEST_F(GdiplusStatus, aLentDCMakesTheGraphicsBusy) {
    Drawing drawing(4, 4);
    HDC dc = nullptr;
    ASSERT_EQ(GdipGetDC(drawing.graphics, &dc), Ok);
    ASSERT_NE(dc, nullptr);
    // While the DC is out, both drawing and a change of state are refused. The same clear gives Ok
    // after the release, so the loan alone was the cause.
    EXPECT_EQ(GdipGraphicsClear(drawing.graphics, 0xFF000000), ObjectBusy);
    EXPECT_EQ(GdipSetSmoothingMode(drawing.graphics, SmoothingModeAntiAlias), ObjectBusy);
    EXPECT_EQ(GdipReleaseDC(drawing.graphics, dc), Ok);
    EXPECT_EQ(GdipGraphicsClear(drawing.graphics, 0xFF000000), Ok);
}

class GdiplusRecorder : public GdiplusTest {};

TEST_F(GdiplusRecorder, writesOneLinePerCallWithItsArguments) {
    Drawing drawing(4, 4);
    GpPen* pen = nullptr;
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(0x80FF0000, &brush);
    // Recording begins only after the bitmap, graphics and brush are made, so the expected lines
    // start with the pen.
    core::setCallRecording(true);
    core::clearRecordedCalls();
    GdipCreatePen1(0xFF000000, 1, UnitWorld, &pen);
    GdipDrawLine(drawing.graphics, pen, 0.5f, 0.5f, 10.5f, 0.5f);
    const PointF points[] = {{0, 0}, {10, 0}, {10, 10}};
    GdipDrawLines(drawing.graphics, pen, points, 3);
    const RectF rects[] = {{-10, 2.25f, 7e6f, 1}};
    GdipFillRectangles(drawing.graphics, brush, rects, 1);
    const REAL dashes[] = {3, 2};
    GdipSetPenDashArray(pen, dashes, 2);
    GdipSetClipRectI(drawing.graphics, 1, 2, 3, 4, CombineModeReplace);
    // The null graphics makes this call fail, yet it is recorded, with 0 for the handle: a line is
    // written whatever the status.
    GdipDrawLine(nullptr, pen, 5.2f, 0, 0, 0);
    GpFont* font = nullptr;
    RectF box;
    // The length -1 is not written. After the text, turned into UTF-8, the six zeros are the null
    // font, the four numbers of the empty box and the null format.
    GdipDrawString(drawing.graphics, u"Hi \u00e9", -1, font, &box, nullptr, brush);
    GdipDeletePen(pen);
    EXPECT_EQ(core::recordedCalls(), (std::vector<std::string>{
                                         "GdipCreatePen1(0xFF000000,1,0)",
                                         "GdipDrawLine(g,pen,0.5,0.5,10.5,0.5)",
                                         "GdipDrawLines(g,pen,3,0,0,10,0,10,10)",
                                         "GdipFillRectangles(g,brush,1,-10,2.25,7e+06,1)",
                                         "GdipSetPenDashArray(pen,2,3,2)",
                                         "GdipSetClipRectI(g,1,2,3,4,0)",
                                         "GdipDrawLine(0,pen,5.2,0,0,0)",
                                         "GdipDrawString(g,\"Hi \xc3\xa9\",0,0,0,0,0,0,brush)",
                                         "GdipDeletePen(pen)",
                                     }));
}

TEST_F(GdiplusRecorder, staysSilentWhenOff) {
    Drawing drawing(2, 2);
    core::clearRecordedCalls();
    GdipGraphicsClear(drawing.graphics, 0);
    EXPECT_TRUE(core::recordedCalls().empty());
}

} // namespace
