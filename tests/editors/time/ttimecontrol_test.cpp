// The time control as a user meets it: the fields it draws in each display format, digits typed
// into the selected field, nudges by key, click, drag and wheel, the bar number shortcut, the
// sign, drops, the "Add Time" dialog, and the skin class that builds it.
#include "sequencer/editors/time/ttimecontrol.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/conversion/ttimefields.h"
#include "sequencer/model/time/tempo/tconstantmaps.h"
#include "sequencer/model/time/values/tdifftimevalue.h"
#include "sequencer/model/time/values/ttimevalue.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/skin/uiviewclasses.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/views/uvaluebox.h"
#include "sequencer/ui/window/dragdrop/udragpack.h"
#include "tests/support/text.h"
#include "tests/support/ui/recordingdrawdevice.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/ui/dialogs/modalrunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

// Drives a time control through its key, mouse, wheel, drop and dialog handlers, then compares the
// value it edits with the fields it shows. The drawing tests mostly call the static drawFields
// with fixed cell widths and read back the recorded glyphs; the others put a control into the
// fixture's window, give it focus or pointer input and look at the result. Typed digits stay in
// the control until the edit ends, while nudges reach the value at once. The selected field, the
// mouse mode and the display options are static and so shared between controls, which is why the
// fixture restores the last two around each test.
constexpr int32 kTicksPerBar = 1920;

// Cells of 8 pixels per digit and 4 per separator, whatever the font.
TTimeControl::GlyphMetrics fixedMetrics() {
    TTimeControl::GlyphMetrics metrics;
    metrics.digitWidth = 8.0;
    const char16 separators[] = {u'.', u' ', u':', u';', u'\'', u'+'};
    for (char16 c : separators) {
        metrics.separators[metrics.separatorCount].character = c;
        metrics.separators[metrics.separatorCount].width = 4.0;
        // The count doubles as the write index, so it has to be zero in a fresh GlyphMetrics.
        // After the six separators it stands at 6.
        metrics.separatorCount++;
    }
    return metrics;
}

// Each character is cut to one byte, which is lossless for the ASCII digits, separators and minus
// sign compared here, but would garble anything wider.
std::string narrow(const std::u16string& text) {
    std::string out;
    for (char16 c : text) out.push_back(char(c));
    return out;
}

// A character key carries no virtual key code, and key() below is the reverse. The control
// therefore sees either a character or a virtual key, and keypad digits have to come through
// key().
UKeyCode typed(char16 c, uint8 modifiers = 0) {
    return UKeyCode(c, 0, modifiers);
}
UKeyCode key(uint8 virtualKey, uint8 modifiers = 0) {
    return UKeyCode(0, virtualKey, modifiers);
}

// Holds what a control needs around it: a 4/4 signature and a 120 tempo for musical domains, an
// open window to live in, and a list of values to release at the end. A test creates its value
// with position(), wraps it with control() and then sends input. Tests that loop over cases take
// each control out of the window again, so that the next case starts without the previous one's
// focus and selected field.
class TimeControlTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        tempo = new TSingleTempoTrack(120.f);
        signature = new TSimpleSignatureTrack(4, 4);
        window = new JournalWindow("w", UWindow::kDocument, FRect(100, 100, 500, 400));
        ASSERT_TRUE(window->open());
        // Display options are global and some tests switch subframes on, so the setting found here
        // is kept and put back in TearDown.
        savedOptions = TTimeFields::getTimeDisplayOptions();
        UValueBox::setMouseMode(0);
    }
    // Undoes SetUp roughly from the outside in. The window closes while the values its controls
    // edit are still held, the values go before the tempo and signature that musical domains were
    // built from, and the base class comes last because the window was opened on top of its
    // set-up.
    void TearDown() override {
        UValueBox::setMouseMode(0);
        TTimeFields::setTimeDisplayOptions(savedOptions);
        window->close();
        for (UValue* value : values) value->release();
        tempo->release();
        signature->release();
        // The faces measured go with the test, as at shut-down.
        TTimeControl::releaseGlyphCache();
        UFontFaceCache::clear();
        DialogTest::TearDown();
    }

    // Musical types need the tempo and signature to relate ticks to time; the other types get a
    // rate of 48000 instead. That rate is why 1.5 seconds equals 72000 samples in the drop tests.
    TTimeDomain domainOf(int32 type) const {
        if (TTimeDomain::isMusicalType(type)) return TTimeDomain(tempo, signature, type);
        return TTimeDomain(type, 48000.0);
    }
    // A position at units of the domain, shown without the project's offsets.
    TTimeValue* position(int32 type, double units, bool negative = false) {
        // The units are those of the domain itself: 65.0 is 1 min 5 s in seconds, but 65 frames in
        // a frame format. The last argument decides whether the value may go below zero.
        auto* value = new TTimeValue(TTime(domainOf(type), units), negative);
        value->setNoOffset(true);
        // The fixture keeps the creating reference and releases it in TearDown, so a test must not
        // release a value it got from here.
        values.push_back(value);
        return value;
    }
    // The default frame is 240 pixels wide and 20 high, which the click tests rely on when they
    // aim at the top or bottom quarter. A test that wants the control gone early calls
    // removeSubView and then release, in that order.
    TTimeControl* control(UValue* value, uint32 style = 0, const FRect& frame = FRect(10, 10, 250, 30)) {
        auto* made = new TTimeControl(URect(frame), style, value, u"time");
        window->addSubView(made);
        return made;
    }
    void type(TTimeControl* target, const std::vector<UKeyCode>& keys) {
        // The handler's result is dropped here, so a test that cares whether a key was taken calls
        // onKeyDown itself.
        for (const UKeyCode& k : keys) target->onKeyDown(k);
    }
    static std::vector<UKeyCode> digits(const char* text) {
        std::vector<UKeyCode> keys;
        for (const char* c = text; *c; ++c) keys.push_back(typed(char16(*c)));
        return keys;
    }

    TSingleTempoTrack* tempo = nullptr;
    TSimpleSignatureTrack* signature = nullptr;
    JournalWindow* window = nullptr;
    std::vector<UValue*> values;
    int32 savedOptions = 0;
};

// --- layout ---

TEST_F(TimeControlTest, everyFormatShowsItsFieldsWithItsSeparators) {
    struct Case {
        const char* name;
        int32 type;
        double units;
        bool subframes;
        const char* shown;
    };
    const double clock = 3725.0; // 1 h 2 min 5 s
    // Bars, beats and sixteenths are shown counting from 1 and ticks from 0: 2 * 1920 + 480 + 120
    // + 7 ticks gives 3.2.2.7. The 35 mm format counts quarter frames with 16 frames to the foot,
    // so 4 * (3 * 16 + 5) = 212 units read 3+05, and two units more add ":2". The 16 mm format has
    // 40 frames to the foot, so 85 frames read 2'05. The drop-frame rows stay inside the first
    // minute, where no frame number has been skipped yet, so 305 frames are plainly 10 s and 5
    // frames.
    const Case cases[] = {
        {"bars and beats", TTimeDomain::kMusicalTicks, 2 * kTicksPerBar + 480 + 120 + 7, false, "3.2.2.7"},
        {"seconds", TTimeDomain::kSeconds, clock + 0.5, false, "1:02:05.500"},
        {"seconds with days", TTimeDomain::kSeconds, 86400 + clock, false, "1 1:02:05.000"},
        {"24 fps", TTimeDomain::kFrames24, clock * 24 + 12, false, "1:02:05:12"},
        {"25 fps", TTimeDomain::kFrames25, clock * 25 + 12, false, "1:02:05:12"},
        // 80 subframes to the frame.
        {"25 fps with subframes", TTimeDomain::kFrames25, clock * 25 + 12.5, true, "1:02:05:12.40"},
        {"29.97 fps", TTimeDomain::kFrames2997, clock * 30 + 12, false, "1:02:05:12"},
        {"30 fps", TTimeDomain::kFrames30, clock * 30 + 12, false, "1:02:05:12"},
        {"29.97 drop-frame", TTimeDomain::kFrames2997Drop, 10 * 30 + 5, false, "0:00:10;05"},
        {"30 drop-frame", TTimeDomain::kFrames30Drop, 10 * 30 + 5, false, "0:00:10;05"},
        {"16 mm feet", TTimeDomain::kFeetFrames16mm, 2 * 40 + 5, false, "2'05"},
        {"35 mm feet", TTimeDomain::kFeetFrames35mm, 4 * (3 * 16 + 5), false, "3+05"},
        {"35 mm feet with quarter frames", TTimeDomain::kFeetFrames35mm, 4 * (3 * 16 + 5) + 2, true,
         "3+05:2"},
        {"samples", TTimeDomain::kSamples, 48000, false, "48000"},
        {"few samples", TTimeDomain::kSamples, 12, false, "0012"},
        {"user frame rate", TTimeDomain::kFramesUser, clock * 60 + 12, false, "1.02.05.12"},
        {"23.98 fps", TTimeDomain::kFrames23976, clock * 24 + 12, false, "1.02.05.12"},
        {"24.98 fps", TTimeDomain::kFrames24975, clock * 25 + 12, false, "1.02.05.12"},
        {"59.94 fps", TTimeDomain::kFrames5994, clock * 60 + 12, false, "1.02.05.12"},
        {"60 fps", TTimeDomain::kFrames60, clock * 60 + 12, false, "1.02.05.12"},
    };
    const TTimeControl::GlyphMetrics metrics = fixedMetrics();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set for every case, not only for those with subframes, because the option is global and
        // would otherwise leak from one row into the next. It has to precede getFields and
        // drawFields.
        TTimeFields::setTimeDisplayOptions(c.subframes ? TTimeFields::kShowTimecodeSubframes : 0);
        TTimeValue* value = position(c.type, c.units);
        TTimeFields record;
        value->getFields(record);
        RecordingDrawDevice port;
        // The false asks for right alignment and the final -1 means that no field is highlighted.
        TTimeControl::drawFields(port, URect(FRect{0, 0, 200, 20}), record, metrics, false, 0xFFFFFFFFu, -1);
        EXPECT_EQ(narrow(port.readText()), c.shown);
        // Right-aligned: the last digit's cell ends at the right edge.
        ASSERT_FALSE(port.glyphs.empty());
        // The glyph with the largest x is the last digit. With the right edge at 200 and cells 8
        // wide it must start at 192, whatever the format's field count.
        int32 rightmost = 0;
        for (const auto& g : port.glyphs) rightmost = std::max(rightmost, g.x);
        EXPECT_EQ(rightmost, 200 - 8);
        // No field is filled without a highlight.
        EXPECT_TRUE(port.fills.empty());
    }
}

TEST_F(TimeControlTest, digitsSitInFixedCellsSoThatFieldsDoNotMove) {
    TTimeValue* value = position(TTimeDomain::kSeconds, 1.0);
    TTimeFields record;
    value->getFields(record);
    RecordingDrawDevice port;
    TTimeControl::drawFields(port, URect(FRect{0, 0, 200, 20}), record, fixedMetrics(), false, 0xFFFFFFFFu,
                             -1);
    // "0:00:01.000" read right to left: the milliseconds' cells, the separator at the left of the
    // milliseconds' box (3 cells + 4 pixels), the seconds' cells, and so on. The baseline is
    // centred: (20 - 13) / 2 + 10.
    std::vector<std::pair<char16, int32>> drawn;
    for (const auto& g : port.glyphs) {
        drawn.push_back({g.character, g.x});
        EXPECT_EQ(g.y, 13);
    }
    // The hours are the first drawn field: the blank before them is left out.
    const std::vector<std::pair<char16, int32>> expected = {
        {u'0', 176}, {u'0', 184}, {u'0', 192}, {u'.', 172}, {u'1', 164}, {u'0', 156},
        {u':', 152}, {u'0', 144}, {u'0', 136}, {u':', 132}, {u'0', 124}};
    // The order of drawing is the order of the fields from the right; compare as sets of pairs.
    auto sorted = [](std::vector<std::pair<char16, int32>> v) {
        // Sorting by x alone gives a definite order because no two glyphs share a position, so the
        // comparison checks characters and places but not the drawing sequence.
        std::sort(v.begin(), v.end(), [](auto& a, auto& b) { return a.second < b.second; });
        return v;
    };
    EXPECT_EQ(sorted(drawn), sorted(expected));

    // Left-aligned, the fields start where all of them would, the hidden days included: the
    // same cells moved so that the days' box (3 cells) begins at the left edge.
    RecordingDrawDevice left;
    TTimeControl::drawFields(left, URect(FRect{0, 0, 200, 20}), record, fixedMetrics(), true, 0xFFFFFFFFu,
                             -1);
    ASSERT_EQ(left.glyphs.size(), port.glyphs.size());
    // The full width is days 24 + hours 20 + minutes 20 + seconds 20 + milliseconds 28 = 112, each
    // box after the days including its 4-pixel separator. Right-aligned the fields begin at 200 -
    // 112 = 88, so left alignment moves every glyph by 88. Comparing index by index also requires
    // both alignments to draw in the same order.
    for (size_t i = 0; i < left.glyphs.size(); i++)
        EXPECT_EQ(left.glyphs[i].x, port.glyphs[i].x - (200 - 112));
}

TEST_F(TimeControlTest, theHighlightedFieldSwapsColoursAndAHiddenOneIsShownWhenSelected) {
    TTimeValue* value = position(TTimeDomain::kSeconds, 65.0);
    TTimeFields record;
    value->getFields(record);
    RecordingDrawDevice port;
    UFont font;
    // The font colour and the brush colour are deliberately different, since the highlight is
    // recognised by the two trading places: the box is filled with the text colour and its digit
    // drawn in the brush colour.
    font.setColor(UColor(uint32(0xFF102030)));
    port.setFont(font);
    port.setBrush(UBrush(UColor(uint32(0xFFE0E0E0))));
    // Field 0 (days, hidden while zero) is selected: drawing starts there.
    TTimeControl::drawFields(port, URect(FRect{0, 0, 200, 20}), record, fixedMetrics(), false, 0xFFFFFFFFu,
                             0);
    EXPECT_EQ(narrow(port.readText()), "0 0:01:05.000");
    ASSERT_EQ(port.fills.size(), 1u);
    const uint32 text = RecordingDrawDevice::packed(UColor(uint32(0xFF102030)));
    const uint32 fill = RecordingDrawDevice::packed(UColor(uint32(0xFFE0E0E0)));
    // The box of the days: 3 cells (two digits and the sign's cell) at the left end.
    EXPECT_EQ(port.fills[0].color, text);
    EXPECT_EQ(port.fills[0].rect.right - port.fills[0].rect.left, 24);
    // Counts the glyphs drawn in the brush colour. More than one would mean that the swap had
    // spread to the neighbouring fields or the separator.
    int32 swapped = 0;
    for (const auto& g : port.glyphs) swapped += g.color == fill ? 1 : 0;
    EXPECT_EQ(swapped, 1); // the one digit of the days
    // Colours come back after the field.
    EXPECT_EQ(RecordingDrawDevice::packed(port.getFont().getColor()), text);
}

TEST_F(TimeControlTest, theMinusSignSitsHalfACellLeftOfTheFirstDrawnField) {
    // Signed: a sign and a magnitude (a position that is not wraps at the day instead).
    TTimeValue* value = position(TTimeDomain::kSeconds, -65.0, true);
    // The sign is only kept apart from the magnitude when the value is signed, so this must be set
    // before getFields fills the record.
    value->setSigned(true);
    TTimeFields record;
    value->getFields(record);
    ASSERT_TRUE(record.isNegative());
    RecordingDrawDevice port;
    TTimeControl::drawFields(port, URect(FRect{0, 0, 200, 20}), record, fixedMetrics(), false, 0xFFFFFFFFu,
                             -1);
    EXPECT_EQ(narrow(port.readText()), "-0:01:05.000");
    // The hours "0" is the first drawn field: its cell ends at x = 200 - 3*8-4 - 2*8-4 - 2*8-4 - 8.
    int32 hoursRight = 200 - (24 + 4) - (16 + 4) - (16 + 4);
    for (const auto& g : port.glyphs) {
        if (g.character != u'-') continue;
        // Centred at x - 2 cells + half a cell, the recorder's minus being 7 pixels wide.
        EXPECT_EQ(g.x, int32(std::lround(hoursRight - 2 * 8 + 4 - 3.5)));
    }
}

TEST_F(TimeControlTest, theFieldUnderThePointFollowsTheAlignment) {
    TTimeValue* value = position(TTimeDomain::kSeconds, 65.0);
    TTimeControl* field = control(value);
    // These are the metrics of the control's real font, not the fixed ones, so the positions below
    // are derived from fieldWidth and no pixel number is written out.
    const TTimeControl::GlyphMetrics& m = field->getGlyphMetrics();
    // With a zero digit width the boxes would shrink to their separators at best and the points
    // below would no longer tell the fields apart.
    ASSERT_GT(m.digitWidth, 0.0);
    const int32 width = field->getClientWidth();
    const TTimeFields& record = field->getTimeFields();
    int32 index = -1;
    // Right-aligned: the milliseconds end at the right edge.
    ASSERT_TRUE(field->fieldAtPoint(UPoint(width - 1, 5), index));
    EXPECT_EQ(index, 4);
    const int32 millis = TTimeControl::fieldWidth(4, record, m);
    // One pixel to the left of the milliseconds' box is already the seconds, because a field's
    // width includes the separator at its left and leaves no gap.
    ASSERT_TRUE(field->fieldAtPoint(UPoint(width - millis - 1, 5), index));
    EXPECT_EQ(index, 3);
    int32 all = 0;
    // The days count here although they are hidden at zero: their box still takes up room, so only
    // a point beyond all five boxes hits nothing.
    for (int32 i = 0; i <= 4; i++) all += TTimeControl::fieldWidth(i, record, m);
    EXPECT_FALSE(field->fieldAtPoint(UPoint(width - all - 2, 5), index));
    // Left-aligned: the days start at the left edge.
    field->setAlignment(0x1);
    ASSERT_TRUE(field->fieldAtPoint(UPoint(1, 5), index));
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(field->fieldAtPoint(UPoint(all + 1, 5), index));
}

// --- typing ---

TEST_F(TimeControlTest, typedDigitsShiftInFromTheRightAndMoveOnWhenTheFieldIsFull) {
    struct Case {
        const char* name;
        int32 type;
        double units;
        std::vector<UKeyCode> keys;
        int32 fieldIndex;
        int64 expected;
        int32 selectedAfter;
    };
    // A full field hands the selection on: "123" puts 12 into the minutes, which hold two digits,
    // and 3 into the seconds. The last field has nowhere to go and stays selected, as does the bar
    // field after "12", which has room for more digits. Backspace divides by ten in effect, so 12
    // minutes become 1.
    const Case cases[] = {
        // Editing of seconds starts at the minutes (field 2).
        {"two digits fill the minutes", TTimeDomain::kSeconds, 0, digits("12"), 2, 12, 3},
        {"the third digit goes to the next field", TTimeDomain::kSeconds, 0, digits("123"), 3, 3, 3},
        {"two digits stay in a three-digit field",
         TTimeDomain::kSeconds,
         0,
         {key(UKeyCode::kRight), key(UKeyCode::kRight), typed(u'7'), typed(u'5')},
         4,
         75,
         4},
        {"Backspace drops the last digit",
         TTimeDomain::kSeconds,
         12 * 60,
         {key(UKeyCode::kBackspace)},
         2,
         1,
         2},
        {"Delete as Backspace", TTimeDomain::kSeconds, 12 * 60, {key(UKeyCode::kDelete)}, 2, 1, 2},
        {"keypad digits type",
         TTimeDomain::kSeconds,
         0,
         {key(UKeyCode::kPad0 + 4), key(UKeyCode::kPad0 + 2)},
         2,
         42,
         3},
        {"punctuation selects the next field", TTimeDomain::kSeconds, 0, {typed(u':'), typed(u'9')}, 3, 9, 3},
        {"bars start at the bar field", TTimeDomain::kMusicalTicks, 0, digits("12"), 0, 12, 0},
        {"frames of timecode",
         TTimeDomain::kFrames25,
         0,
         {key(UKeyCode::kRight), key(UKeyCode::kRight), typed(u'2'), typed(u'4')},
         4,
         24,
         4},
        {"samples take ten digits", TTimeDomain::kSamples, 0, digits("4800"), 0, 4800, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTimeValue* value = position(c.type, c.units);
        TTimeControl* field = control(value);
        // Focus alone opens field editing and picks the starting field; without it there would be
        // no selected field for the digits to go to.
        field->takeFocus();
        ASSERT_TRUE(field->getControlFlags() & TTimeControl::kFieldEditing);
        type(field, c.keys);
        TTimeFields record = field->getTimeFields();
        const int64 shown =
            c.type == TTimeDomain::kSamples ? record.getField(0) : record.getDisplayField(c.fieldIndex);
        EXPECT_EQ(shown, c.expected);
        EXPECT_EQ(TTimeControl::getCurrentField(), c.selectedAfter);
        // Nothing reaches the value before the edit ends.
        EXPECT_EQ(value->getTimeValue(), c.units);
        // Taken out after each row so that the next control gains the focus afresh and chooses its
        // own starting field; the selected field is shared by the controls.
        window->removeSubView(field);
        field->release();
    }
}

TEST_F(TimeControlTest, editingStartsAtTheSecondsWhenNoMinutesAreShown) {
    struct Case {
        const char* name;
        double seconds;
        bool compact;
        bool signedLength;
        int32 startField;
    };
    const Case cases[] = {
        {"a plain time starts at the minutes", 5.0, false, false, 2},
        {"a compact time under a minute starts at the seconds", 5.0, true, false, 3},
        {"a signed time under a minute starts at the seconds", 5.0, false, true, 3},
        {"a compact time with minutes starts at them", 65.0, true, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 25 frames to the second: 5 s is 125 frames and 65 s is 1625.
        TTimeValue* value = position(TTimeDomain::kFrames25, c.seconds * 25);
        // Both flags go in before the control takes focus, because the starting field is chosen at
        // that moment from what the value then shows.
        value->setCompact(c.compact);
        value->setSigned(c.signedLength);
        TTimeControl* field = control(value);
        field->takeFocus();
        EXPECT_EQ(TTimeControl::getCurrentField(), c.startField);
        window->removeSubView(field);
        field->release();
    }
}

TEST_F(TimeControlTest, oldDigitsDropOutAtTheLeftOfAFullField) {
    TTimeValue* value = position(TTimeDomain::kSeconds, 0);
    TTimeControl* field = control(value);
    field->takeFocus();
    // Into the milliseconds: 1, 2, 3 fill them and move on; back with Left and go on typing.
    type(field, {key(UKeyCode::kRight), key(UKeyCode::kRight), typed(u'1'), typed(u'2')});
    EXPECT_EQ(field->getTimeFields().getDisplayField(4), 12);
    type(field, {typed(u'3')});
    EXPECT_EQ(field->getTimeFields().getDisplayField(4), 123);
    // The last field stays selected, and a fourth digit pushes the first out.
    type(field, {typed(u'4')});
    EXPECT_EQ(TTimeControl::getCurrentField(), 4);
    EXPECT_EQ(field->getTimeFields().getDisplayField(4), 234);
}

TEST_F(TimeControlTest, returnWritesTheFieldsAndEscapeRevertsThem) {
    TTimeValue* value = position(TTimeDomain::kSeconds, 0);
    TTimeControl* field = control(value);
    field->takeFocus();
    // The digits go into the minutes, so 45 stands for 2700 seconds. Return both writes the fields
    // and closes the edit on the control and on the value.
    type(field, {typed(u'4'), typed(u'5'), key(UKeyCode::kReturn)});
    EXPECT_DOUBLE_EQ(value->getTimeValue(), 45 * 60.0);
    EXPECT_FALSE(field->getControlFlags() & TTimeControl::kFieldEditing);
    EXPECT_FALSE(value->isEditing());

    field->takeFocus();
    // "10" fills the minutes and moves the selection on, yet Escape restores the whole record, not
    // just the field selected at the time.
    type(field, {typed(u'1'), typed(u'0'), key(UKeyCode::kEscape)});
    EXPECT_DOUBLE_EQ(value->getTimeValue(), 45 * 60.0);
    EXPECT_EQ(field->getTimeFields().getDisplayField(2), 45);

    // Leaving the field writes what was typed.
    field->takeFocus();
    type(field, {typed(u'0'), typed(u'7')});
    // Moving the focus away from the control ends the edit like Return does, so 07 minutes arrive
    // in the value as 420 seconds.
    desktop->setFocusView(nullptr);
    EXPECT_DOUBLE_EQ(value->getTimeValue(), 7 * 60.0);
}

TEST_F(TimeControlTest, aBarNumberAndReturnGiveTheStartOfThatBar) {
    TTimeValue* value = position(TTimeDomain::kMusicalTicks, 2 * kTicksPerBar + 480 + 120 + 7);
    TTimeControl* field = control(value);
    field->takeFocus();
    ASSERT_EQ(TTimeControl::getCurrentField(), 0);
    type(field, {typed(u'7'), key(UKeyCode::kReturn)});
    EXPECT_DOUBLE_EQ(value->getTimeValue(), 6.0 * kTicksPerBar);

    // Not after moving to another field: the beats and ticks stay.
    field->takeFocus();
    // Right and Left return to the bar field but switch the shortcut off. The beats are already at
    // their start here, so this step alone cannot show the difference; the last one, with beat 3
    // set, does.
    type(field, {key(UKeyCode::kRight), key(UKeyCode::kLeft), typed(u'5'), key(UKeyCode::kReturn)});
    EXPECT_DOUBLE_EQ(value->getTimeValue(), 4.0 * kTicksPerBar);
    field->takeFocus();
    type(field, {key(UKeyCode::kRight), typed(u'3'), key(UKeyCode::kReturn)});
    EXPECT_DOUBLE_EQ(value->getTimeValue(), 4.0 * kTicksPerBar + 2 * 480);
    field->takeFocus();
    // Bar 2 with beat 3 kept: 1920 + 2 * 480 = 2880 ticks. Had the shortcut still applied, the
    // result would be 1920.
    type(field, {key(UKeyCode::kRight), key(UKeyCode::kLeft), typed(u'2'), key(UKeyCode::kReturn)});
    EXPECT_DOUBLE_EQ(value->getTimeValue(), 1.0 * kTicksPerBar + 2 * 480);
}

TEST_F(TimeControlTest, theSignTogglesOnlyWhereNegativeTimesArePossible) {
    struct Case {
        const char* name;
        bool negativeAllowed;
        bool length;
        bool toggles;
    };
    const Case cases[] = {
        {"a position that allows negatives", true, false, true},
        {"a position from 0", false, false, false},
        {"a length from 0", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTimeValue* value = position(TTimeDomain::kSeconds, 65.0, c.negativeAllowed);
        // Signed, so that the sign stands for the whole time (unsigned day formats wrap at the day).
        if (c.length || c.negativeAllowed) value->setSigned(true);
        TTimeControl* field = control(value);
        field->takeFocus();
        // A refused sign must leave the rest of the edit intact, so Return then writes 65 back
        // unchanged.
        type(field, {typed(u'-'), key(UKeyCode::kReturn)});
        EXPECT_DOUBLE_EQ(value->getTimeValue(), c.toggles ? -65.0 : 65.0);
        window->removeSubView(field);
        field->release();
    }
    // A length value is always signed: '-' then '+' give the sign and take it back.
    auto* length = new TDiffTimeValue(TTime(gSecondsDomain, 10.0), TTime(gSecondsDomain, 40.0));
    values.push_back(length);
    TTimeControl* field = control(length);
    field->takeFocus();
    type(field, {typed(u'-')});
    EXPECT_TRUE(field->getTimeFields().isNegative());
    type(field, {typed(u'+')});
    EXPECT_FALSE(field->getTimeFields().isNegative());
    type(field, {key(UKeyCode::kPadMinus), key(UKeyCode::kReturn)});
    EXPECT_DOUBLE_EQ(length->getEnd().value - length->getStart().value, -30.0);
}

// --- nudging ---

TEST_F(TimeControlTest, upAndDownNudgeTheSelectedFieldAtOnce) {
    TTimeValue* value = position(TTimeDomain::kSeconds, 65.0);
    TTimeControl* field = control(value);
    field->takeFocus();
    // No Return follows: the step is written immediately, and 65 s plus one minute is 125.
    type(field, {key(UKeyCode::kUp)});
    EXPECT_DOUBLE_EQ(value->getTimeValue(), 125.0);
    // Right moves on to the seconds, and two steps down give 123.
    type(field, {key(UKeyCode::kRight), key(UKeyCode::kDown), key(UKeyCode::kDown)});
    EXPECT_DOUBLE_EQ(value->getTimeValue(), 123.0);
    // With a modifier the arrows are not the control's.
    EXPECT_FALSE(field->onKeyDown(key(UKeyCode::kUp, UKeyCode::kShift)));
    EXPECT_DOUBLE_EQ(value->getTimeValue(), 123.0);
    // The value clamps: down past 0 stays at 0.
    type(field, {key(UKeyCode::kLeft), key(UKeyCode::kLeft)});
    for (int i = 0; i < 5; i++) type(field, {key(UKeyCode::kDown)});
    EXPECT_GE(value->getTimeValue(), 0.0);
}

TEST_F(TimeControlTest, theWheelNudgesTheFieldUnderTheMouse) {
    TTimeValue* value = position(TTimeDomain::kSeconds, 65.0);
    TTimeControl* field = control(value);
    // Over the seconds field (the second from the right), in window coordinates.
    const TTimeFields& record = field->getTimeFields();
    // Three pixels into the seconds' box, counted from its right end.
    const int32 x =
        field->getClientWidth() - TTimeControl::fieldWidth(4, record, field->getGlyphMetrics()) - 3;
    UPoint where(x, 10);
    field->clientToWindow(where);
    // The wheel message carries no position. The control has to learn where the pointer is from
    // the window, so this move must come before the first message.
    window->handleMouseEvent(UWindow::kMouseMove, where, 0, 0);
    struct Case {
        double distance;
        bool inverted;
        double expected;
    };
    // The rows share one value and build on each other: 65 goes to 66, back to 65, then to 64
    // because the inverted flag turns an upward step round. The tiny distance in the last row is
    // below what counts as movement, so 64 stays.
    const Case cases[] = {{1.0, false, 66.0}, {-1.0, false, 65.0}, {1.0, true, 64.0}, {0.00001, false, 64.0}};
    for (const Case& c : cases) {
        FMessage wheel("Wheel");
        wheel.setFloat("Distance", c.distance);
        wheel.setInt("Inverted", c.inverted ? 1 : 0);
        // The message is reported as handled even when the distance is too small to change
        // anything.
        EXPECT_EQ(field->handleMessage(&wheel), 1);
        EXPECT_DOUBLE_EQ(value->getTimeValue(), c.expected);
    }
}

TEST_F(TimeControlTest, clicksNudgeByTheMouseMode) {
    struct Case {
        const char* name;
        int32 mode;
        int32 y; // in the 20-pixel box
        uint16 buttons;
        double expected;
    };
    // Only mode 0 looks at the height of the click. In a box of 20 pixels the quarters are 5 high,
    // so y = 2 steps up, y = 18 steps down and y = 10 lies between them. Mode 1 goes by the
    // button, 1 being the left and 4 the right. Mode 2 waits for a drag.
    const Case cases[] = {
        {"mode 0, top quarter", 0, 2, 1, 66.0},
        {"mode 0, bottom quarter", 0, 18, 1, 64.0},
        {"mode 0, middle", 0, 10, 1, 65.0},
        {"mode 1, left click decrements", 1, 10, 1, 64.0},
        {"mode 1, right click increments", 1, 10, 4, 66.0},
        {"mode 2, a click alone", 2, 10, 1, 65.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UValueBox::setMouseMode(c.mode);
        TTimeValue* value = position(TTimeDomain::kSeconds, 65.0);
        TTimeControl* field = control(value);
        const int32 x = field->getClientWidth() -
                        TTimeControl::fieldWidth(4, field->getTimeFields(), field->getGlyphMetrics()) - 3;
        UPoint screen(x, c.y);
        field->clientToScreen(screen);
        // onMouseDown receives only a point, so the button state has to be placed in the
        // controller beforehand; otherwise the right-click row could not differ from the left one.
        controller.setMouseEvent(screen, c.buttons);
        EXPECT_TRUE(field->onMouseDown(UPoint(x, c.y)));
        field->onMouseUp(UPoint(x, c.y));
        EXPECT_DOUBLE_EQ(value->getTimeValue(), c.expected);
        window->removeSubView(field);
        field->release();
    }
}

TEST_F(TimeControlTest, aVerticalDragNudgesByEveryThreePixels) {
    // In this mode a press alone does nothing, so every change below comes from movement.
    UValueBox::setMouseMode(2);
    TTimeValue* value = position(TTimeDomain::kSeconds, 600.0);
    TTimeControl* field = control(value);
    const int32 x = field->getClientWidth() -
                    TTimeControl::fieldWidth(4, field->getTimeFields(), field->getGlyphMetrics()) - 3;
    controller.setMouseEvent(UPoint(0, 0), 1);
    ASSERT_TRUE(field->onMouseDown(UPoint(x, 10)));
    // The first movement is one step in its direction; then every 3 pixels up is one more.
    field->onMouseMove(UPoint(x, 9));
    EXPECT_DOUBLE_EQ(value->getTimeValue(), 601.0);
    field->onMouseMove(UPoint(x, 2));
    EXPECT_DOUBLE_EQ(value->getTimeValue(), 603.0); // 7 pixels: 2 steps, 1 pixel kept
    field->onMouseMove(UPoint(x, 0));
    EXPECT_DOUBLE_EQ(value->getTimeValue(), 604.0); // 1 + 2 pixels
    field->onMouseMove(UPoint(x, 12));
    EXPECT_DOUBLE_EQ(value->getTimeValue(), 600.0); // 12 down
    field->onMouseUp(UPoint(x, 12));
    field->onMouseMove(UPoint(x, 0));
    EXPECT_DOUBLE_EQ(value->getTimeValue(), 600.0); // released: moving does nothing
    // The release ends the field editing, after a drag and after a press that never moved.
    EXPECT_FALSE(field->getControlFlags() & TTimeControl::kFieldEditing);
    // Editing has to be opened by the press and closed by the release itself, since no movement
    // comes between them here.
    ASSERT_TRUE(field->onMouseDown(UPoint(x, 10)));
    EXPECT_TRUE(field->getControlFlags() & TTimeControl::kFieldEditing);
    field->onMouseUp(UPoint(x, 10));
    EXPECT_FALSE(field->getControlFlags() & TTimeControl::kFieldEditing);
    EXPECT_FALSE(field->hasFocus());
    EXPECT_DOUBLE_EQ(value->getTimeValue(), 600.0);
}

TEST_F(TimeControlTest, displayOnlyAndDisabledControlsChangeNothing) {
    TTimeValue* value = position(TTimeDomain::kSeconds, 65.0);
    TTimeControl* shown = control(value, TTimeControl::kDisplayOnly);
    EXPECT_FALSE(shown->isFocusable());
    // A style set later keeps it so.
    shown->setStyle(uint32(TTimeControl::kDisplayOnly) | uint32(TTimeControl::kBorder));
    EXPECT_FALSE(shown->isFocusable());
    EXPECT_FALSE(shown->onKeyDown(key(UKeyCode::kUp)));
    controller.setMouseEvent(UPoint(0, 0), 1);
    // The press is still taken by the control, although it changes nothing.
    EXPECT_TRUE(shown->onMouseDown(UPoint(5, 2)));
    // A direct call, past the key and mouse handlers, is refused as well, so the guard cannot sit
    // in the handlers alone.
    shown->nudgeField(3, 1, true);
    EXPECT_DOUBLE_EQ(value->getTimeValue(), 65.0);

    TTimeValue* off = position(TTimeDomain::kSeconds, 65.0);
    off->plugSetEnabled(false);
    TTimeControl* disabled = control(off);
    // The value is disabled rather than the control. Taking focus then opens no field editing, and
    // the arrow key is passed on as not handled.
    disabled->takeFocus();
    EXPECT_FALSE(disabled->getControlFlags() & TTimeControl::kFieldEditing);
    EXPECT_FALSE(disabled->onKeyDown(key(UKeyCode::kUp)));
    EXPECT_DOUBLE_EQ(off->getTimeValue(), 65.0);
}

TEST_F(TimeControlTest, autoIsShownForZeroWithItsStyle) {
    struct Case {
        uint32 style;
        double units;
        bool showsAuto;
    };
    const Case cases[] = {{TTimeControl::kShowAuto, 0.0, true},
                          {TTimeControl::kShowAuto, 0.4, true}, // the integer reading is 0
                          {TTimeControl::kShowAuto, 2.0, false},
                          {0, 0.0, false}};
    for (const Case& c : cases) {
        TTimeValue* value = position(TTimeDomain::kSeconds, c.units);
        TTimeControl* field = control(value, c.style);
        RecordingDrawDevice port;
        field->drawText(port, URect(FRect{0, 0, 200, 20}));
        // "Auto" is drawn as one string, whereas the fields are drawn glyph by glyph. Exactly one
        // of the two recordings is therefore filled, and the empty check comes first so that
        // strings[0] is only read when it exists.
        EXPECT_EQ(!port.strings.empty() && port.strings[0] == u"Auto", c.showsAuto);
        EXPECT_EQ(port.glyphs.empty(), c.showsAuto);
        window->removeSubView(field);
        field->release();
    }
}

// --- drops ---

TEST_F(TimeControlTest, aDroppedTimeIsTakenWholeInTheValuesDomain) {
    struct Case {
        const char* name;
        TTime dropped;
        double expected; // samples at 48 kHz
    };
    const Case cases[] = {
        // A time in another domain is converted, not read as a count of the value's units.
        {"seconds onto samples", TTime(gSecondsDomain, 1.5), 72000.0},
        // Past 2^31 nothing wraps or saturates.
        {"a position past 2^31 samples", TTime(TTimeDomain(TTimeDomain::kSamples, 48000.0), 3000000000.0),
         3000000000.0},
        // Fractions stay.
        {"a fraction of a sample", TTime(TTimeDomain(TTimeDomain::kSamples, 48000.0), 10.25), 10.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* value = new TTimeValue(TTimeDomain(TTimeDomain::kSamples, 48000.0), false);
        // The upper limit has to lie above the 3,000,000,000 samples of the second row, which
        // itself is past 2^31 = 2,147,483,648; a lower limit would clamp the drop.
        value->setMax(4.0e9);
        values.push_back(value);
        TTimeControl* field = control(value);
        auto* dropped = new TTime(c.dropped);
        auto* drag = new UDragPack(dropped, nullptr, 0);
        // The pack holds its own reference to the time, so the creating one can go at once. The
        // time then lives until the pack is released after the drop.
        dropped->release();
        EXPECT_TRUE(field->onDragEnter(UPoint(), drag));
        // A drop that was taken answers 2 and a refused one 0, as the next test shows.
        EXPECT_EQ(field->onDrop(UPoint(), drag), 2);
        EXPECT_DOUBLE_EQ(value->getTimeValue(), c.expected);
        drag->release();
        window->removeSubView(field);
        field->release();
    }
}

TEST_F(TimeControlTest, aDropWithoutATimeOrOnADisplayIsRefused) {
    TTimeValue* value = position(TTimeDomain::kSeconds, 5.0);
    // Both controls show the same value, so a drop wrongly taken by either would be seen in the
    // single check on it.
    TTimeControl* shown = control(value, TTimeControl::kDisplayOnly);
    TTimeControl* field = control(value);
    auto* time = new TTime(gSecondsDomain, 9.0);
    auto* withTime = new UDragPack(time, nullptr, 0);
    time->release();
    auto* text = new UStringValue(u"9");
    auto* withText = new UDragPack(text, nullptr, 0);
    text->release();
    EXPECT_FALSE(shown->onDragEnter(UPoint(), withTime));
    // onDrop is called although onDragEnter has already refused, so it has to make the same
    // decision on its own instead of relying on the earlier answer.
    EXPECT_EQ(shown->onDrop(UPoint(), withTime), 0);
    EXPECT_FALSE(field->onDragEnter(UPoint(), withText));
    EXPECT_EQ(field->onDrop(UPoint(), withText), 0);
    EXPECT_DOUBLE_EQ(value->getTimeValue(), 5.0);
    // A length takes no dropped position, and says so before the drop.
    auto* length = new TDiffTimeValue(TTime(gSecondsDomain, 0.0), TTime(gSecondsDomain, 5.0));
    values.push_back(length);
    TTimeControl* lengthField = control(length);
    EXPECT_FALSE(lengthField->onDragEnter(UPoint(), withTime));
    EXPECT_EQ(lengthField->onDrop(UPoint(), withTime), 0);
    EXPECT_DOUBLE_EQ(length->getEnd().value, 5.0);
    withTime->release();
    withText->release();
}

// --- the clipboard form ---

TEST_F(TimeControlTest, aTimeSurvivesItsClipboardFormAndOtherBytesAreNoTime) {
    const TTime times[] = {TTime(gSecondsDomain, 12.345),
                           TTime(TTimeDomain(TTimeDomain::kSamples, 44100.0), 3e9),
                           TTime(TTimeDomain(TTimeDomain::kFrames2997Drop, 0.0), 1799.0)};
    for (const TTime& time : times) {
        std::vector<uint8> bytes;
        ASSERT_TRUE(TTimeControl::timeToBytes(time, bytes));
        TTime back;
        ASSERT_TRUE(TTimeControl::timeFromBytes(bytes.data(), bytes.size(), back));
        // Exact equality is meant: the value must come back without any rounding, including
        // 12.345, which has no finite binary form, and 3e9, which does not fit into 32 signed
        // bits.
        EXPECT_EQ(back.value, time.value);
        EXPECT_EQ(back.domain.type, time.domain.type);
    }
    const std::string foreign = "00:01:05.000";
    // Serves as the output argument of the failing calls. It must still hold 7 afterwards, so a
    // caller's time is not overwritten when the bytes are rejected.
    TTime untouched(gSecondsDomain, 7.0);
    EXPECT_FALSE(TTimeControl::timeFromBytes(reinterpret_cast<const uint8*>(foreign.data()), foreign.size(),
                                             untouched));
    EXPECT_FALSE(TTimeControl::timeFromBytes(nullptr, 0, untouched));
    EXPECT_EQ(untouched.value, 7.0);
}

// --- "Add Time" ---

TEST_F(TimeControlTest, padPlusOpensAddTimeAboveTheControlAndAddsTheTypedOffset) {
    TTimeValue* value = position(TTimeDomain::kSeconds, 65.0);
    TTimeControl* field = control(value);
    field->takeFocus();
    FRect dialogFrame;
    bool opened = false;
    // The action runs while the modal dialog is up, in the middle of the onKeyDown call further
    // down. It must be set before that key is sent, and what is needed later is copied out because
    // the dialog does not outlast the call.
    user.action = [&](UModalDialog& dialog) {
        opened = TTimeControl::getAddTimeDialog() == &dialog;
        dialogFrame = dialog.getFrameRect().rect;
        // The dialog's field starts at the opener's field (the minutes) and takes the offset.
        UView* focus = dialog.getFocusView();
        ASSERT_NE(focus, nullptr);
        ASSERT_TRUE(focus->isTypeOf("TTimeControl"));
        auto* entry = static_cast<TTimeControl*>(focus);
        EXPECT_TRUE(entry->getControlFlags() & TTimeControl::kPopupField);
        entry->takeFocus();
        EXPECT_EQ(TTimeControl::getCurrentField(), 2);
        EXPECT_TRUE(entry->getControlFlags() & TTimeControl::kFieldEditing);
        // The 3 goes into the minutes of the entry field, an offset of 180 seconds. Return then
        // ends the dialog, and the opener's value goes from 65 to 245.
        EXPECT_TRUE(entry->onKeyDown(typed(u'3')));
        entry->onKeyDown(key(UKeyCode::kReturn));
    };
    EXPECT_TRUE(field->onKeyDown(key(UKeyCode::kPadPlus)));
    EXPECT_TRUE(opened);
    // onKeyDown has returned only after the dialog ended, so the static pointer must have been
    // cleared by now.
    EXPECT_EQ(TTimeControl::getAddTimeDialog(), nullptr);
    EXPECT_DOUBLE_EQ(value->getTimeValue(), 65.0 + 3 * 60.0);
    // Above the control: its client origin less the control's height plus 25, and 3 to the left;
    // as wide as the control and twice as high.
    UPoint origin(0, 0);
    field->clientToScreen(origin);
    EXPECT_EQ(dialogFrame.left, origin.x - 3);
    EXPECT_EQ(dialogFrame.top, origin.y - field->getClientHeight() - 25);
}

TEST_F(TimeControlTest, nudgesInAddTimeChangeTheOffsetAndOnlyReturnAddsIt) {
    TTimeValue* value = position(TTimeDomain::kSeconds, 65.0);
    TTimeControl* field = control(value);
    field->takeFocus();
    bool stayedOpen = false;
    user.action = [&](UModalDialog& dialog) {
        auto* entry = static_cast<TTimeControl*>(dialog.getFocusView());
        ASSERT_NE(entry, nullptr);
        entry->takeFocus();
        // Up twice and Down once on the minutes: the offset shows one minute, nothing is added
        // yet and the dialog stays.
        for (uint8 arrow : {UKeyCode::kUp, UKeyCode::kUp, UKeyCode::kDown}) entry->onKeyDown(key(arrow));
        // Has to be sampled here, before Return is sent, and is checked after the dialog has gone.
        stayedOpen = !dialog.hasEnded() && TTimeControl::getAddTimeDialog() == &dialog;
        EXPECT_EQ(entry->getTimeFields().getDisplayField(2), 1);
        EXPECT_DOUBLE_EQ(value->getTimeValue(), 65.0);
        entry->onKeyDown(key(UKeyCode::kReturn));
    };
    EXPECT_TRUE(field->onKeyDown(key(UKeyCode::kPadPlus)));
    EXPECT_TRUE(stayedOpen);
    EXPECT_DOUBLE_EQ(value->getTimeValue(), 65.0 + 60.0);
}

TEST_F(TimeControlTest, addTimeIsOnlyForPositions) {
    auto* length = new TDiffTimeValue(TTime(gSecondsDomain, 0.0), TTime(gSecondsDomain, 5.0));
    values.push_back(length);
    TTimeControl* field = control(length);
    field->takeFocus();
    bool opened = false;
    user.action = [&](UModalDialog&) { opened = true; };
    // The key counts as handled for a length too, but no dialog appears, so the action that would
    // set opened never runs.
    EXPECT_TRUE(field->onKeyDown(key(UKeyCode::kPadPlus)));
    EXPECT_FALSE(opened);
}

// --- the skin class ---

TEST_F(TimeControlTest, theSkinMakesTimeControlsOnlyForTimeValues) {
    ASSERT_TRUE(TTimeControl::registerSkinClass());
    UIViewClasses::Factory factory = UIViewClasses::find(TTimeControl::kSkinClass);
    ASSERT_NE(factory, nullptr);
    auto* element = new UIViewElement(TTimeControl::kSkinClass, "start", FRect(0, 0, 200, 20));
    // Each word of the property switches on one style bit. Title-right is left out on purpose, so
    // its bit must stay clear while the four named ones are set.
    element->setProperty("style", "display-only close-window border no-title");
    TTimeValue* value = position(TTimeDomain::kSeconds, 1.0);
    UView* view = factory(*element, value, nullptr);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(view->isTypeOf("TTimeControl"));
    const uint32 style = static_cast<TTimeControl*>(view)->getStyle();
    EXPECT_TRUE(style & TTimeControl::kDisplayOnly);
    EXPECT_TRUE(style & TTimeControl::kCloseWindow);
    EXPECT_TRUE(style & TTimeControl::kBorder);
    EXPECT_TRUE(style & TTimeControl::kNoTitle);
    EXPECT_FALSE(style & TTimeControl::kTitleRight);
    EXPECT_FALSE(static_cast<TTimeControl*>(view)->acceptsPlug());
    // This view was never added to a window, so a single release gives it up.
    view->release();
    auto* text = new UStringValue(u"x");
    // The factory answers null both for a value that is not a time and for no value at all, so its
    // caller has to be ready to get no view.
    EXPECT_EQ(factory(*element, text, nullptr), nullptr);
    EXPECT_EQ(factory(*element, nullptr, nullptr), nullptr);
    text->release();
    delete element;
}

} // namespace
