/*
 * Records what a scheme sends to a draw device as short text and compares it with the expected
 * text. The scheme's colours carry their own index, so an entry such as "pen8" tells which palette
 * colour was chosen as well as what was drawn with it. Most tests are tables that pair a drawing
 * call with a rectangle and its record, and the journal is emptied after each call so that cases
 * cannot run into each other. The last two tests go further down, through a physical device to a
 * recording back end, one of them by way of a port on a view.
 */
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/colors/usystemscheme.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/graphics/drawing/udrawdevice.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/urect.h"
#include "tests/ui/graphics/recordingdevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Scheme colour i is 0xFF5A00(i + 1), so a recorded pen or brush names its index.
constexpr uint32 kSchemeTag = 0xFF5A0000u;

// Gives the scheme index of a tagged colour and the plain hex value of any other: 0xFF5A0009
// becomes "8", 0xFF112233 becomes "#FF112233". This is how a record tells palette colours from
// those passed in by the caller.
std::string colourName(const UColor& colour) {
    const uint32 argb = colour.getARGB();
    const uint32 index = argb & 0xFFFFu;
    // The low half holds the index plus one, so 0 is not a tag, and a number past the last colour
    // is not one either; both are written as hex.
    if ((argb & 0xFFFF0000u) == kSchemeTag && index >= 1 && index <= UScheme::kColorCount)
        return std::to_string(index - 1);
    // Room for the "#", eight digits and the closing zero.
    char text[16];
    std::snprintf(text, sizeof(text), "#%08X", argb);
    return text;
}

// Writes the edges as they are, without sorting or clipping, so empty and negative boxes such as
// (-25,0,0,10) stay visible in the record.
std::string rectText(const URect& rect) {
    const FRect& r = rect.rect;
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom) + ")";
}

// A draw device without a back end that writes down what a scheme asks of it: "pen8" (the
// scheme pen of index 8; "w2" a width other than 1), "brush12", "font11" (the font's size),
// "M x,y" and "L x,y" for moveTo and lineTo, "fill(l,t,r,b)", "frame(l,t,r,b)", the round
// rectangles with their radius and "text'...'(box)f<flags>i<inset>". Text measures 6 pixels a
// character and 12 high.
class RecordingPort : public UPhysicalDrawDevice {
public:
    void moveTo(const UPoint& p) override { add("M" + std::to_string(p.x) + "," + std::to_string(p.y)); }
    void lineTo(const UPoint& p) override { add("L" + std::to_string(p.x) + "," + std::to_string(p.y)); }
    void fillRect(const URect& rect) override { add("fill" + rectText(rect)); }
    void frameRect(const URect& rect) override { add("frame" + rectText(rect)); }
    void frameRoundRect(const URect& rect, double radius) override {
        // Rounded to a whole number, since std::to_string of a double would write "15.000000".
        add("frameRound" + rectText(rect) + "r" + std::to_string(std::lround(radius)));
    }
    void fillRoundRect(const URect& rect, double radius) override {
        add("fillRound" + rectText(rect) + "r" + std::to_string(std::lround(radius)));
    }
    void setPen(const UPen& value) override {
        // The base class gets the pen too, so the device's state stays true to what the scheme has
        // set; only the record is added here. The brush and the font are handled the same way.
        UPhysicalDrawDevice::setPen(value);
        // Width 1 is left out to keep the records short. Every other width is written, also 0,
        // which the tick in a tiny square gets.
        add("pen" + colourName(value.getColor()) +
            (value.getWidth() != 1 ? "w" + std::to_string(value.getWidth()) : std::string()));
    }
    void setBrush(const UBrush& value) override {
        UPhysicalDrawDevice::setBrush(value);
        add("brush" + colourName(value.getColor()));
    }
    void setFont(const UFont& value) override {
        // Needed by the progress test, which reads the colour and mode back with getFont(); the
        // journal itself holds only the size.
        UPhysicalDrawDevice::setFont(value);
        add("font" + std::to_string(value.getSize()));
    }
    void drawString(const char16* text, const URect& schemeDrawBox, int32 flags, int32 inset) override {
        add("text'" + std::string(String(text).text8()) + "'" + rectText(schemeDrawBox) + "f" +
            std::to_string(flags) + "i" + std::to_string(inset));
    }
    // A fixed measure makes the title boxes independent of installed fonts. "Tone" is 4 * 6 = 24
    // wide, and with an inset of 4 on either side that is the 32 between 8 and 40 in the titled
    // frames.
    int32 getStringExtent(const char16* text, URect& out) override {
        const int32 width = 6 * String(text).length();
        out = URect(FRect(0, 0, width, 12));
        return width;
    }

    // Hands over everything since the last call and leaves the journal empty by swapping it out. A
    // test that skips this call would find the earlier entries at the front of its next record.
    std::string take() {
        std::string out;
        out.swap(journal);
        return out;
    }

private:
    // Puts exactly one blank between entries and none at the front, so the expected texts must be
    // spaced the same way.
    void add(const std::string& entry) {
        if (!journal.empty()) journal += ' ';
        journal += entry;
    }
    std::string journal;
};

// Builds a scheme of either class with the same tagged palette, so records of the plain and the
// system scheme can be compared index by index. The caller owns the reference and has to release
// it.
template <typename Scheme> Scheme* taggedScheme() {
    auto* scheme = new Scheme;
    scheme->initFonts();
    // Each index gets its tag, from 0xFF5A0001 for index 0 upwards; a colour left out would appear
    // as hex in the records.
    for (int32 i = 0; i < UScheme::kColorCount; ++i)
        scheme->setColor(i, UColor(kSchemeTag | static_cast<uint32>(i + 1)));
    // Sets the size of the work area's notch: with 4, the outer corner at 19,9 steps back to 15
    // and 5.
    scheme->setMetric(UScheme::kScrollBarWidth, 4);
    return scheme;
}

// Right and bottom are exclusive for most drawing calls, so a box of 20 by 10 has its last pixel
// at 19,9.
URect schemeDrawBox(int32 left, int32 top, int32 right, int32 bottom) {
    return URect(FRect(left, top, right, bottom));
}

// A new scheme and an empty journal for each test, so a metric changed in one test does not reach
// another.
class SchemeDrawing : public ::testing::Test {
protected:
    void SetUp() override { scheme = taggedScheme<UScheme>(); }
    void TearDown() override { scheme->release(); }

    UScheme* scheme = nullptr;
    RecordingPort port;
};

// Two rings for a box of 20 by 10: the outer one along 0 and 19,9 in pens 8 and 7, the inner one a
// pixel further in, in pens 6 and 8. Each ring is drawn as left and top first, then bottom and
// right.
const char* const kWorkArea =
    "pen8 M0,8 L0,0 L19,0 pen7 M0,9 L19,9 L19,0 pen6 M1,7 L1,1 L18,1 pen8 M1,8 L18,8 L18,1";
// The same two rings with the lower right corner cut out by 4 pixels: the outer ring turns at 15
// and 5, the inner one at 14 and 4.
const char* const kWorkAreaCorner = "pen8 M0,8 L0,0 L19,0 pen7 M0,9 L15,9 L15,5 L19,5 L19,0 "
                                    "pen6 M1,7 L1,1 L18,1 pen8 M1,8 L14,8 L14,4 L18,4 L18,1";
// A single ring, left and top in pen 7 and bottom and right in pen 8. The dialog frame without a
// title must come out the same.
const char* const kPlainFrame = "pen7 M0,9 L0,0 L18,0 pen8 M1,9 L19,9 L19,1";

} // namespace

using Draw = void (*)(UScheme&, UDrawDevice&, const URect&);
namespace {

// The lambdas in the tables capture nothing, which lets them convert to the plain function
// pointer. The expected text is a std::string because some cases join a fill with one of the frame
// constants.
struct DrawCase {
    const char* what;
    URect rect;
    Draw draw;
    std::string expected;
};

} // namespace

// Runs the cases from begin up to, but not including, end on one scheme and one port. Only the
// journal is cleared between cases; the pen, brush and font of the port carry over.
void expectRecorded(UScheme& scheme, RecordingPort& port, const DrawCase* begin, const DrawCase* end) {
    for (const DrawCase* c = begin; c != end; ++c) {
        // Names the case in a failure message, as the comparison below is the same line for all of
        // them.
        SCOPED_TRACE(c->what);
        c->draw(scheme, port, c->rect);
        EXPECT_EQ(port.take(), c->expected);
    }
}

// A pressed button differs from a raised one only in its pens and in how far the top line runs,
// and the highlight only changes the fill from brush 0 to brush 1. The data field and the dialog
// field are a fill followed by the work area frame; the fill has to come first or it would cover
// the lines.
TEST_F(SchemeDrawing, framesPanelsAndButtonsSendTheirLinesAndFills) {
    // drawEdge is the exception to this box: it takes the last pixel as inclusive, so its cases
    // pass 19 by 9 and get the same outer lines as a button of 20 by 10.
    const URect r = schemeDrawBox(0, 0, 20, 10);
    // In a titled frame the upper line runs through the middle of the title: at 8 for the dialog
    // frame's title box of height 16, at 6 for the group frame's of 12. The title's background is
    // filled after the lines and before the text, so the line is interrupted behind the words. An
    // empty title counts as none, and the group frame then starts at the top of the box.
    const DrawCase cases[] = {
        {"work area", r, [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawWorkArea(p, b, false); },
         kWorkArea},
        {"work area notched by the scroll bar width", r,
         [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawWorkArea(p, b, true); }, kWorkAreaCorner},
        {"button", r, [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawButton(p, b, nullptr); },
         "brush0 fill(0,0,20,10) pen4 M0,8 L0,0 L18,0 pen5 M0,9 L19,9 L19,0 "
         "pen2 M1,7 L1,1 L17,1 L18,1 pen3 M1,8 L18,8 L18,1"},
        {"button with title", r,
         [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawButton(p, b, u"OK"); },
         "brush0 fill(0,0,20,10) font12 text'OK'(0,0,20,10)f0i0 pen4 M0,8 L0,0 L18,0 pen5 M0,9 L19,9 L19,0 "
         "pen2 M1,7 L1,1 L17,1 L18,1 pen3 M1,8 L18,8 L18,1"},
        {"pressed button", r,
         [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawButtonPressed(p, b, nullptr, false); },
         "brush0 fill(0,0,20,10) pen3 M0,8 L0,0 L19,0 pen4 M0,9 L19,9 L19,0 "
         "pen5 M1,7 L1,1 L18,1 pen2 M1,8 L18,8 L18,1"},
        {"pressed highlighted button", r,
         [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawButtonPressed(p, b, nullptr, true); },
         "brush1 fill(0,0,20,10) pen3 M0,8 L0,0 L19,0 pen4 M0,9 L19,9 L19,0 "
         "pen5 M1,7 L1,1 L18,1 pen2 M1,8 L18,8 L18,1"},
        {"sunken edge, last pixel inclusive", schemeDrawBox(0, 0, 19, 9),
         [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawEdge(p, b, true); },
         "pen3 M0,8 L0,0 L19,0 pen4 M0,9 L19,9 L19,0"},
        {"raised edge", schemeDrawBox(0, 0, 19, 9),
         [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawEdge(p, b, false); },
         "pen4 M0,8 L0,0 L18,0 pen3 M0,9 L19,9 L19,0"},
        {"data field", r, [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawDataField(p, b); },
         std::string("brush12 fill(0,0,20,10) ") + kWorkArea},
        {"dialog field", r, [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawDialogField(p, b); },
         std::string("brush18 fill(0,0,20,10) ") + kWorkArea},
        {"raised panel", r, [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawRaisedPanel(p, b); },
         "brush0 fill(0,0,19,9) pen2 M0,8 L0,0 L19,0 pen5 M0,9 L19,9 L19,-1 "
         "pen4 M1,7 L1,1 L18,1 pen3 M1,8 L18,8 L18,0"},
        {"flat panel", r, [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawFlatPanel(p, b); },
         "brush0 fill(0,0,20,10) pen5 frame(0,0,20,10)"},
        {"plain frame", r, [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawPlainFrame(p, b, true); },
         kPlainFrame},
        {"dialog frame without title", r,
         [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawDialogFrame(p, b, nullptr); }, kPlainFrame},
        {"dialog frame with title", schemeDrawBox(0, 0, 60, 40),
         [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawDialogFrame(p, b, u"Tone"); },
         "font11 pen7 M0,39 L0,8 L58,8 pen8 M1,39 L59,39 L59,9 brush18 fill(8,0,40,16) "
         "text'Tone'(8,0,40,16)f0i4"},
        {"group frame with title on the window background", schemeDrawBox(0, 0, 60, 40),
         [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawGroupFrame(p, b, u"Tone"); },
         "font11 pen7 frame(1,7,60,40) pen8 frame(0,6,59,39) brush17 fill(8,0,40,12) "
         "text'Tone'(8,0,40,12)f0i4"},
        {"group frame without title", r,
         [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawGroupFrame(p, b, u""); },
         "pen7 frame(1,1,20,10) pen8 frame(0,0,19,9)"},
    };
    expectRecorded(*scheme, port, std::begin(cases), std::end(cases));
}

// An active tab stays open on the side of its page. The inactive one has the same outline and then
// gets the closing strokes at the end: one line below a top tab, two lines above a bottom tab. A
// separator follows the longer side of its box, so 20 by 2 gives lines across and 2 by 20 gives
// upright ones, pen 7 first and pen 8 a pixel beside it.
TEST_F(SchemeDrawing, tabsSeparatorsHeadersAndMarkersSendTheirLines) {
    const URect r = schemeDrawBox(0, 0, 20, 10);
    // drawArrow sets no pen, so its records hold none and the caller has to choose the colour
    // before; the sort marker sets its own. An arrow is three parallel strokes that span 1, 3 and
    // 5 pixels: the left arrow goes from the tip at x 3 to the base at x 5, the others start at
    // their base. A direction outside the four known ones draws nothing.
    const DrawCase cases[] = {
        {"active top tab", r, [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawTopTab(p, b, true); },
         "brush17 fill(0,0,20,10) pen4 M0,8 L0,2 L2,0 L17,0 pen3 M17,1 L18,2 L18,8 pen5 M19,3 L19,8"},
        {"inactive top tab is closed below", r,
         [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawTopTab(p, b, false); },
         "brush17 fill(0,0,20,10) pen4 M0,8 L0,2 L2,0 L17,0 pen3 M17,1 L18,2 L18,8 pen5 M19,3 L19,8 "
         "pen4 M0,8 L20,8"},
        {"active bottom tab", r,
         [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawBottomTab(p, b, true); },
         "brush17 fill(0,0,20,10) pen4 M0,7 L0,1 pen5 M2,9 L17,9 L19,7 L19,0 "
         "pen3 M1,7 L1,8 L17,8 L18,7 M17,7 L18,7 L18,1"},
        {"inactive bottom tab is closed above", r,
         [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawBottomTab(p, b, false); },
         "brush17 fill(0,0,20,10) pen4 M0,7 L0,1 pen5 M2,9 L17,9 L19,7 L19,0 "
         "pen3 M1,7 L1,8 L17,8 L18,7 M17,7 L18,7 L18,1 pen3 M-1,0 L20,0 pen5 M0,1 L19,1"},
        {"wide separator", schemeDrawBox(0, 0, 20, 2),
         [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawSeparator(p, b); },
         "pen7 M0,0 L20,0 pen8 M0,1 L20,1"},
        {"upright separator", schemeDrawBox(0, 0, 2, 20),
         [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawSeparator(p, b); },
         "pen7 M0,0 L0,20 pen8 M1,0 L1,20"},
        {"header cell", r, [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawHeaderCell(p, b, false); },
         "brush17 fill(0,0,20,10) pen16 M0,8 L0,0 L20,0 pen15 M0,9 L19,9 L19,1"},
        {"pressed header cell", r,
         [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawHeaderCell(p, b, true); },
         "brush17 fill(0,0,20,10) pen16 M0,0 L0,9 pen15 M19,8 L19,1"},
        {"raised thin frame", r,
         [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawRaisedThinFrame(p, b); },
         "pen7 M0,9 L0,0 L18,0 pen8 M1,9 L19,9 L19,0"},
        {"sunken thin frame", r,
         [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawThinFrame(p, b, false); },
         "pen8 M0,9 L0,0 L18,0 pen7 M1,9 L19,9 L19,0"},
        {"centred text", r,
         [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawCenteredText(p, b, u"Mix"); },
         "text'Mix'(0,0,20,10)f1i5"},
        {"sort marker down", schemeDrawBox(0, 0, 20, 20),
         [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawSortMarker(p, b, true); },
         "pen8 M5,5 L9,12 M5,6 L8,11 pen7 M12,5 L9,11 M13,4 L10,10 pen8 M5,5 L12,5"},
        {"sort marker up", schemeDrawBox(0, 0, 20, 20),
         [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawSortMarker(p, b, false); },
         "pen8 M5,11 L9,4 M5,10 L8,5 pen7 M12,11 L9,5 M13,12 L10,6 pen7 M5,11 L12,11"},
        {"arrow left in the current pen", schemeDrawBox(0, 0, 10, 10),
         [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawArrow(p, b, UScheme::kArrowLeft); },
         "M3,5 L3,4 M4,3 L4,6 M5,2 L5,7"},
        {"arrow right", schemeDrawBox(0, 0, 10, 10),
         [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawArrow(p, b, UScheme::kArrowRight); },
         "M3,2 L3,7 M4,3 L4,6 M5,4 L5,5"},
        {"arrow up", schemeDrawBox(0, 0, 10, 10),
         [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawArrow(p, b, UScheme::kArrowUp); },
         "M1,6 L6,6 M2,5 L5,5 M3,4 L4,4"},
        {"arrow down", schemeDrawBox(0, 0, 10, 10),
         [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawArrow(p, b, UScheme::kArrowDown); },
         "M2,4 L7,4 M3,5 L6,5 M4,6 L5,6"},
        {"no arrow for another direction", schemeDrawBox(0, 0, 10, 10),
         [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawArrow(p, b, 7); }, ""},
    };
    expectRecorded(*scheme, port, std::begin(cases), std::end(cases));
}

// The colours come from the caller here and lie outside the tagged palette, so they appear as hex.
// That also shows which argument is used for the frame, the fill and the mark.
TEST_F(SchemeDrawing, marksUseTheirOwnColoursAndWidths) {
    // Cross in 10 by 7: the square has side 7 and starts at (10 - 7) / 2 = 1, and the strokes span
    // the even length 6, from 1 to 7. The tick's width is a third of the side in whole pixels, at
    // most 4: 30 gives 4, 9 gives 3 and 2 gives 0. In 20 by 9 the small tick is moved right by (20
    // - 9) / 2 = 5, so its points 1, 4 and 8 become 6, 9 and 13.
    const DrawCase cases[] = {
        {"cross made square and even, centred along the longer side", schemeDrawBox(0, 0, 10, 7),
         [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawCross(p, b, UColor(0xFF112233u)); },
         "pen#FF112233w2 M1,0 L7,6 M7,0 L1,6"},
        {"tick of width 4 in a large square", schemeDrawBox(0, 0, 30, 30),
         [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawTick(p, b, UColor(0xFF112233u)); },
         "pen#FF112233w4 M2,15 L15,28 L28,2"},
        {"tick of a third of a small square", schemeDrawBox(0, 0, 9, 9),
         [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawTick(p, b, UColor(0xFF112233u)); },
         "pen#FF112233w3 M1,4 L4,8 L8,1"},
        {"tick of width 0 in a tiny square", schemeDrawBox(0, 0, 2, 2),
         [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawTick(p, b, UColor(0xFF112233u)); },
         "pen#FF112233w0 M0,1 L1,2 L2,0"},
        {"tick centred across the longer side", schemeDrawBox(0, 0, 20, 9),
         [](UScheme& s, UDrawDevice& p, const URect& b) { s.drawTick(p, b, UColor(0xFF112233u)); },
         "pen#FF112233w3 M6,4 L9,8 L13,1"},
        {"empty check box", schemeDrawBox(0, 0, 20, 20),
         [](UScheme& s, UDrawDevice& p, const URect& b) {
             // The colours go in as frame, fill and mark, and the final 12 is the side of the box.
             // Centred in 20 pixels it starts at (20 - 12) / 2 = 4 and ends at 16. State 0 leaves
             // the mark colour unused.
             s.drawCheckBox(p, b, 0, UColor(0xFF000001u), UColor(0xFF000002u), UColor(0xFF000003u), 12);
         },
         "brush#FF000002 fill(4,4,16,16) pen#FF000001 frame(4,4,16,16)"},
        {"checked box", schemeDrawBox(0, 0, 20, 20),
         [](UScheme& s, UDrawDevice& p, const URect& b) {
             // State 1 adds a cross of width 2 in the mark colour, 3 pixels in from the box on
             // each side: from 7 to 13.
             s.drawCheckBox(p, b, 1, UColor(0xFF000001u), UColor(0xFF000002u), UColor(0xFF000003u), 12);
         },
         "brush#FF000002 fill(4,4,16,16) pen#FF000001 frame(4,4,16,16) pen#FF000003w2 M7,7 L13,13 M13,7 "
         "L7,13"},
        {"other states draw no mark", schemeDrawBox(0, 0, 20, 20),
         [](UScheme& s, UDrawDevice& p, const URect& b) {
             // An unknown state is not an error; the box is drawn as for state 0.
             s.drawCheckBox(p, b, 3, UColor(0xFF000001u), UColor(0xFF000002u), UColor(0xFF000003u), 12);
         },
         "brush#FF000002 fill(4,4,16,16) pen#FF000001 frame(4,4,16,16)"},
        {"collapsed expander shows a plus", schemeDrawBox(0, 0, 9, 9),
         [](UScheme& s, UDrawDevice& p, const URect& b) {
             // Both strokes run from 2 to 6 through the centre at 4, the horizontal one first.
             s.drawExpander(p, b, false, UColor(0xFF000001u), UColor(0xFF000002u), UColor(0xFF000003u));
         },
         "brush#FF000002 fill(0,0,9,9) pen#FF000001 frame(0,0,9,9) pen#FF000003 M2,4 L6,4 M4,2 L4,6"},
        {"expanded expander shows a minus", schemeDrawBox(0, 0, 9, 9),
         [](UScheme& s, UDrawDevice& p, const URect& b) {
             // Expanded only leaves out the upright stroke; the box and the horizontal stroke are
             // the same as above.
             s.drawExpander(p, b, true, UColor(0xFF000001u), UColor(0xFF000002u), UColor(0xFF000003u));
         },
         "brush#FF000002 fill(0,0,9,9) pen#FF000001 frame(0,0,9,9) pen#FF000003 M2,4 L6,4"},
    };
    expectRecorded(*scheme, port, std::begin(cases), std::end(cases));

    // The half-checked state draws the cross with a lighter mark.
    UColor lighter(0xFF204060u);
    // The expected colour is made with the same call and factor as a reference, so the test does
    // not depend on how the lightness is rounded.
    lighter.scaleLightness(1.5f);
    // State 2 has the strokes of state 1, and only the pen colour tells them apart.
    scheme->drawCheckBox(port, schemeDrawBox(0, 0, 20, 20), 2, UColor(0xFF000001u), UColor(0xFF000002u),
                         UColor(0xFF204060u), 12);
    EXPECT_EQ(port.take(), "brush#FF000002 fill(4,4,16,16) pen#FF000001 frame(4,4,16,16) pen" +
                               colourName(lighter) + "w2 M7,7 L13,13 M13,7 L7,13");
    // Guards the comparison above: if the scaling left this colour unchanged, a mark in the plain
    // colour would pass as well.
    EXPECT_NE(lighter.getARGB(), 0xFF204060u);
}

// A normal bar is two fills that meet at the filled width: the background covers only the rest,
// the bar the part before it. Both are sent even when one of them is empty, as at 0 and at 1.
TEST_F(SchemeDrawing, progressBarsFillByFraction) {
    // A colour outside the palette and, below, a font size of 9 that the scheme's own records do
    // not show: both can only come from the arguments.
    const UBrush bar(UColor(0xFF00AA00u));
    const UFont font(u"", 9, 0, 0, 1.0f);
    struct Case {
        const char* what;
        float fraction;
        bool indeterminate;
        const char16* text;
        std::string expected;
    };
    // Not a number compares false with everything, so a plain test for "less than zero" would let
    // it through; it has to end up with the empty bar. Values above 1 are cut to the full width.
    // The indeterminate block is a quarter of the bar, 25 of 100 pixels, and moves from wholly
    // left of the bar at 0 to wholly right of it at 1, over a background that is filled in full.
    const Case cases[] = {
        {"negative: the empty bar only, also with a text", -1.0f, false, u"50%", "brush17 fill(0,0,100,10)"},
        {"not a number: like a negative fraction", std::nanf(""), false, nullptr, "brush17 fill(0,0,100,10)"},
        {"zero: all data-field background", 0.0f, false, nullptr,
         "brush12 fill(0,0,100,10) brush#FF00AA00 fill(0,0,0,10)"},
        {"half, with the text on top", 0.5f, false, u"50%",
         "brush12 fill(50,0,100,10) brush#FF00AA00 fill(0,0,50,10) font9 text'50%'(0,0,100,10)f0i0"},
        // The share is taken in float: 0.7 and 0.29 of 100 pixels are 70 and 29, not the 69 and
        // 28 of a double product of the nearest floats.
        {"seven tenths", 0.7f, false, nullptr, "brush12 fill(70,0,100,10) brush#FF00AA00 fill(0,0,70,10)"},
        {"twenty-nine hundredths", 0.29f, false, nullptr,
         "brush12 fill(29,0,100,10) brush#FF00AA00 fill(0,0,29,10)"},
        {"above one is full", 2.0f, false, nullptr,
         "brush12 fill(100,0,100,10) brush#FF00AA00 fill(0,0,100,10)"},
        {"indeterminate block starts left of the bar", 0.0f, true, nullptr,
         "brush12 fill(0,0,100,10) brush#FF00AA00 fill(-25,0,0,10)"},
        {"indeterminate block ends at the right edge", 1.0f, true, nullptr,
         "brush12 fill(0,0,100,10) brush#FF00AA00 fill(100,0,125,10)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scheme->drawProgressStyled(port, schemeDrawBox(0, 0, 100, 10), c.fraction, c.indeterminate, c.text,
                                   bar, font);
        EXPECT_EQ(port.take(), c.expected);
    }
    // The plain form uses the data font in the data-field text colour, transparent, and the
    // palette's hyperlink blue.
    scheme->drawProgress(port, schemeDrawBox(0, 0, 100, 10), 0.25f, false, u"a");
    // A quarter of 100 pixels puts the edge at 25. The font is recorded twice, before the bar and
    // again right before the text.
    EXPECT_EQ(port.take(), "font11 brush12 fill(25,0,100,10) brush" + colourName(UColor(18)) +
                               " fill(0,0,25,10) font11 text'a'(0,0,100,10)f0i0");
    // The tag is the index plus one, so 14 stands for scheme colour 13.
    EXPECT_EQ(port.getFont().getColor().getARGB(), kSchemeTag | 14u);
    EXPECT_EQ(port.getFont().getMode(), UFont::kTransparent);
}

// The element types lead to the same drawing calls as the tests above, so the records are the same
// texts. Elements that can have a title accept a null argument and are drawn without one.
TEST_F(SchemeDrawing, drawElementDispatchesByTypeAndAlwaysSucceeds) {
    struct Case {
        int32 type;
        const char16* argument;
        std::string expected;
    };
    // The plain rectangles and the menu arrow record no pen or brush: they use whatever the device
    // has at that moment. The menu arrow is the down arrow centred in the wider box, so its x
    // values are (20 - 10) / 2 = 5 more than in the 10 by 10 case. Types without a drawing, here
    // 19 and -8, leave the device untouched.
    const Case cases[] = {
        {UScheme::kWheelMoveTrue, nullptr, ""},
        {UScheme::kMouseDownTrue, nullptr, ""},
        {UScheme::kInvisible, nullptr, ""},
        {UScheme::kFrameRoundRect, nullptr, "frameRound(0,0,20,10)r15"},
        {UScheme::kFrameRect, nullptr, "frame(0,0,20,10)"},
        {UScheme::kSolidRoundRect, nullptr, "fillRound(0,0,20,10)r15"},
        {UScheme::kSolidRect, nullptr, "fill(0,0,20,10)"},
        {UScheme::kWorkArea, nullptr, kWorkArea},
        {UScheme::kWorkAreaScrollCorner, nullptr, kWorkAreaCorner},
        {UScheme::kDialogFrame, nullptr, kPlainFrame},
        {UScheme::kGroupFrame, nullptr, "pen7 frame(1,1,20,10) pen8 frame(0,0,19,9)"},
        {UScheme::kButton, u"Go",
         "brush0 fill(0,0,20,10) font12 text'Go'(0,0,20,10)f0i0 pen4 M0,8 L0,0 L18,0 pen5 M0,9 L19,9 L19,0 "
         "pen2 M1,7 L1,1 L17,1 L18,1 pen3 M1,8 L18,8 L18,1"},
        {UScheme::kButtonPressed, nullptr,
         "brush0 fill(0,0,20,10) pen3 M0,8 L0,0 L19,0 pen4 M0,9 L19,9 L19,0 pen5 M1,7 L1,1 L18,1 pen2 M1,8 "
         "L18,8 L18,1"},
        {UScheme::kButtonPressedHighlighted, nullptr,
         "brush1 fill(0,0,20,10) pen3 M0,8 L0,0 L19,0 pen4 M0,9 L19,9 L19,0 pen5 M1,7 L1,1 L18,1 pen2 M1,8 "
         "L18,8 L18,1"},
        {UScheme::kDataField, nullptr, std::string("brush12 fill(0,0,20,10) ") + kWorkArea},
        {UScheme::kDialogField, nullptr, std::string("brush18 fill(0,0,20,10) ") + kWorkArea},
        {UScheme::kFlatPanel, nullptr, "brush0 fill(0,0,20,10) pen5 frame(0,0,20,10)"},
        {UScheme::kPlainFrame, nullptr, kPlainFrame},
        {UScheme::kPlainFrame2, nullptr, kPlainFrame},
        {UScheme::kTopTabInactive, nullptr,
         "brush17 fill(0,0,20,10) pen4 M0,8 L0,2 L2,0 L17,0 pen3 M17,1 L18,2 L18,8 pen5 M19,3 L19,8 pen4 "
         "M0,8 L20,8"},
        {UScheme::kSeparator, nullptr, "pen7 M0,0 L20,0 pen8 M0,1 L20,1"},
        {UScheme::kMenuArrow, nullptr, "M7,4 L12,4 M8,5 L11,5 M9,6 L10,6"},
        {19, nullptr, ""},
        {-8, u"x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The drawing happens inside this check. The result is true for unknown types too, so a
        // caller cannot tell from it whether anything was drawn.
        EXPECT_TRUE(scheme->drawElement(port, schemeDrawBox(0, 0, 20, 10), c.type, c.argument));
        EXPECT_EQ(port.take(), c.expected);
    }
}

// With a width of 0 the notch is still traced: its three corner points fall together on 19,9 for
// the outer ring and on 18,8 for the inner one. The repeated points are sent as they are, and the
// metric is read when drawing, not when the scheme is built.
TEST_F(SchemeDrawing, notchFollowsTheScrollBarMetric) {
    scheme->setMetric(UScheme::kScrollBarWidth, 0);
    scheme->drawWorkArea(port, schemeDrawBox(0, 0, 20, 10), true);
    EXPECT_EQ(port.take(), "pen8 M0,8 L0,0 L19,0 pen7 M0,9 L19,9 L19,9 L19,9 L19,0 "
                           "pen6 M1,7 L1,1 L18,1 pen8 M1,8 L18,8 L18,8 L18,8 L18,1");
}

// The system scheme sends pen 17 where the plain scheme sends pen 8, and only inside a work area;
// the other two pens stay 7 and 6.
TEST(SystemSchemeDrawing, workAreaDrawsWithTheWindowBackgroundAsFrameBottom) {
    USystemScheme* scheme = taggedScheme<USystemScheme>();
    RecordingPort port;
    scheme->drawWorkArea(port, schemeDrawBox(0, 0, 20, 10), false);
    EXPECT_EQ(port.take(),
              "pen17 M0,8 L0,0 L19,0 pen7 M0,9 L19,9 L19,0 pen6 M1,7 L1,1 L18,1 pen17 M1,8 L18,8 L18,1");
    // The mode must be off again after the call, or the replacement would leak into whatever is
    // drawn next.
    EXPECT_FALSE(scheme->isWorkAreaMode());
    // Through the element table, and only for the work area: a data field keeps its own fill.
    scheme->drawElement(port, schemeDrawBox(0, 0, 20, 10), UScheme::kDataField, nullptr);
    // The fill is still brush 12, while the frame around it is a work area and so gets pen 17.
    EXPECT_EQ(port.take(), "brush12 fill(0,0,20,10) pen17 M0,8 L0,0 L19,0 pen7 M0,9 L19,9 L19,0 "
                           "pen6 M1,7 L1,1 L18,1 pen17 M1,8 L18,8 L18,1");
    // An element outside the work area uses pen 8 again, which shows that the replacement did not
    // stay.
    scheme->drawSeparator(port, schemeDrawBox(0, 0, 20, 2));
    EXPECT_EQ(port.take(), "pen7 M0,0 L20,0 pen8 M0,1 L20,1");
    scheme->release();
}

namespace {

// The whole way down: a scheme drawing through a physical device reaches the back end.
class SchemeThroughDevice : public RecordingTest {};

} // namespace

TEST_F(SchemeThroughDevice, flatPanelAndSeparatorBecomeBackEndFillsFramesAndLines) {
    UScheme* scheme = taggedScheme<UScheme>();
    auto* device = new UPhysicalDrawDevice(recorder);
    // Drops whatever was recorded while the device was set up, so the list below starts with the
    // panel.
    recorder->take();
    scheme->drawFlatPanel(*device, schemeDrawBox(0, 0, 20, 10));
    scheme->drawSeparator(*device, schemeDrawBox(0, 20, 20, 22));
    // The colours and the shapes; the pen's width, dashes and antialiasing are the device's.
    std::vector<std::string> shapes;
    // rfind with position 0 looks for the prefix at the very start of the call only, so a name
    // that appears later in the text does not count.
    for (const std::string& call : recorder->take())
        if (call.rfind("draw", 0) == 0 || call.rfind("setFillColor", 0) == 0 ||
            call.rfind("setStrokeColor", 0) == 0)
            shapes.push_back(call);
    // The fill keeps whole coordinates, while strokes are moved by half a pixel onto pixel
    // centres: the frame starts at 0.5 and is 19 by 9 for a box of 20 by 10, and the line at y 20
    // is sent at 20.5. The colours are the scheme's indices 0, 5, 7 and 8, each written as index
    // plus one.
    EXPECT_EQ(shapes, (std::vector<std::string>{"setFillColor FF5A0001", "drawRect 0 0 20 10 mode 2",
                                                "setStrokeColor FF5A0006", "drawRect 0.5 0.5 19 9 mode 1",
                                                "setStrokeColor FF5A0008", "drawLine 0.5 20.5 20.5 20.5",
                                                "setStrokeColor FF5A0009", "drawLine 0.5 21.5 20.5 21.5"}));
    device->release();
    scheme->release();
}

// A group frame drawn through a port puts its title on the background of the port's view, not
// on the scheme's window background.
TEST_F(SchemeThroughDevice, groupFrameTitleSitsOnTheBackgroundOfThePortsView) {
    struct Window : UWindow {
        Window() : UWindow(URect(FRect(0, 0, 200, 100)), 0, u"frames") {}
        int32 getWindowType() const override { return 0; }
    };
    // Answers with a background that is not in the palette. The brush is a member because its
    // address is returned and has to stay valid as long as the view.
    struct TintedView : UView {
        TintedView() : UView(URect(FRect(10, 10, 110, 60)), u"group"), tint(UColor(0xFF336699u)) {}
        const UBrush* getBackgroundBrush(UView*) const override { return &tint; }
        UBrush tint;
    };
    // Sets the inherited window member, which ties the device to the window that the port's view
    // lives in.
    struct WindowDevice : UPhysicalDrawDevice {
        WindowDevice(Graphics::IDrawDevice* backEnd, UWindow* on) : UPhysicalDrawDevice(backEnd) {
            window = on;
        }
    };
    UScheme* scheme = taggedScheme<UScheme>();
    auto* window = new Window;
    auto* view = new TintedView;
    // The view goes to the window here; the test releases only the window at the end.
    window->addSubView(view);
    auto* device = new WindowDevice(recorder, window);
    // The port is given nothing but the view, so the device has to be registered with the window
    // before the port is made.
    window->registerDrawDevice(device, true);
    std::vector<std::string> fills;
    {
        // The inner block ends the port's life before the device is taken from the window and
        // released.
        UDrawPort port(view);
        // Leaves out what making the port sent to the back end.
        recorder->take();
        scheme->drawGroupFrame(port, schemeDrawBox(0, 0, 100, 50), u"Tone");
        for (const std::string& call : recorder->take())
            if (call.rfind("setFillColor", 0) == 0) fills.push_back(call);
    }
    // Exactly one fill is expected, the one behind the title, since the frame itself is only
    // stroked. It has the view's tint and not 0xFF5A0012, the tag of the window background with
    // index 17.
    EXPECT_EQ(fills, (std::vector<std::string>{"setFillColor FF336699"}));
    // Undoes the set-up in reverse: the device leaves the window first, and only then are device
    // and window released.
    window->registerDrawDevice(device, false);
    device->release();
    window->release();
    scheme->release();
}
