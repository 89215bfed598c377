// The text display's layout, text and colours, and the text edit's entry rules that its style
// bits and keys choose: where the text area lies beside the caption, what a disabled or default
// value shows, when the field opens and what a close writes back; and the labeled edit's hint.
#include "sequencer/ui/views/ulabeledtextedit.h"
#include "sequencer/ui/views/utextdisplay.h"
#include "sequencer/ui/views/utextedit.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/attributes/fattributelist.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/skin/uibitmapelement.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiviewclasses.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/window/dragdrop/udragpack.h"
#include "sequencer/win/window/mstextedit.h"
#include "tests/support/text.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/ui/dialogs/modalrunner.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Strokes from here carry a virtual key and no character. Typed letters are built the other way
// round, as UKeyCode(u'x', 0, 0), so a test shows by its constructor whether it sends a command
// key or text.
UKeyCode strokeOf(uint8 virtualKey, uint8 modifiers = 0) {
    return UKeyCode(0, virtualKey, modifiers);
}

TEST(TextDisplay, theTextAreaLiesBesideTheCaption) {
    struct Case {
        const char* name;
        uint32 style;
        const char16* caption;
        // Minus one leaves the width to the display: 100 pixels when a caption is shown in this
        // 300 pixel frame, the full 300 when none is.
        int32 textWidth;
        FRect client;
    };
    // A 300 x 20 frame.
    const Case cases[] = {
        {"a caption without a width gets 100 pixels at the left", 0, u"Gain", -1, FRect(0, 0, 100, 20)},
        {"title-right moves the area to the right end", UTextDisplay::kTitleRight, u"Gain", -1,
         FRect(200, 0, 300, 20)},
        {"a given width is kept", 0, u"Gain", 60, FRect(0, 0, 60, 20)},
        {"no caption: the whole frame", 0, nullptr, -1, FRect(0, 0, 300, 20)},
        {"no-title hides the caption", UTextDisplay::kNoTitle, u"Gain", -1, FRect(0, 0, 300, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A display works without a window here: its layout follows from the constructor's
        // arguments alone, so the client rectangle can be read at once.
        auto* display =
            new UTextDisplay(URect(FRect(0, 0, 300, 20)), c.style, nullptr, c.caption, c.textWidth);
        EXPECT_EQ(display->getClientRect().rect, c.client);
        // A caption counts when a text was given and the no-title bit is clear. In the last case
        // "Gain" is passed but hidden, so the display must report no caption and give the text the
        // whole frame.
        EXPECT_EQ(display->hasCaption(), c.caption && !(c.style & UTextDisplay::kNoTitle));
        display->release();
    }
    // A narrow frame keeps 20 pixels for the caption.
    auto* narrow = new UTextDisplay(URect(FRect(0, 0, 90, 20)), 0, nullptr, u"Gain", -1);
    // The usual 100 pixels do not fit into a frame 90 wide, so the text area gets 90 - 20 = 70.
    EXPECT_EQ(narrow->getTextWidth(), 70);
    narrow->release();
}

// Unlike the plain display, which divides the frame it is given, the edit changes its frame's
// width to suit its content. One vertical edge has to stay put meanwhile: the left one, or the
// right one with title-right.
TEST(TextDisplay, anEditFitsItsFrameToTheTextAreaAndTheCaption) {
    enum Extra { kNothing, kTwoFrameMetrics, kOnePixel, kFrameStays };
    struct Case {
        const char* name;
        uint32 style;
        Extra extra; // beyond the text area, the caption and its 6 pixels
    };
    const Case cases[] = {
        {"plain", 0, kNothing},
        {"a border adds the frame metric on both sides", UTextDisplay::kBorder, kTwoFrameMetrics},
        {"a flat border adds one pixel", UTextDisplay::kBorder | UTextDisplay::kLed, kOnePixel},
        {"title-right keeps the right edge", UTextDisplay::kTitleRight, kNothing},
        {"size-display keeps the frame", UTextDisplay::kSizeDisplay, kFrameStays},
    };
    // The left edge is 50 and not 0, so that an edit which wrongly moved to the origin would fail
    // the check on the kept edge.
    const FRect frame(50, 0, 350, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cast picks the constructor that takes a value; the next line uses the one that takes
        // a text. Both must fit the frame in the same way, so each case runs on either.
        auto* onValue = new UTextEdit(URect(frame), c.style, static_cast<UValue*>(nullptr), u"Gain");
        auto* onText = new UTextEdit(URect(frame), c.style, u"Snare", u"Gain");
        for (UTextEdit* edit : {onValue, onText}) {
            SCOPED_TRACE(edit == onValue ? "on a value" : "on a text");
            const FRect& now = edit->getFrameRect().rect;
            if (c.extra == kFrameStays) {
                // With size-display the width formula below does not apply, as the given 300
                // pixels stay whatever the caption and the text need.
                EXPECT_EQ(now, frame);
                continue;
            }
            // The border insets the text area by the frame metric.
            const int32 metric = edit->getClientRect().rect.top;
            // The border is paid for on both sides, hence twice the metric: an inset of 2, for
            // example, would make the frame 4 pixels wider. The led style's flat border costs a
            // single pixel in total.
            const int32 extra = c.extra == kTwoFrameMetrics ? 2 * metric : c.extra == kOnePixel ? 1 : 0;
            EXPECT_EQ(now.getWidth(), edit->getTextWidth() + edit->getCaptionWidth() + 6 + extra);
            if (c.style & UTextDisplay::kTitleRight)
                EXPECT_EQ(now.right, frame.right);
            else
                EXPECT_EQ(now.left, frame.left);
        }
        onValue->release();
        onText->release();
    }
}

using TextDisplayInWindow = ViewTreeTest;

// A resize needs a redraw when the text's position depends on the side that changed. Going from
// 100 to 140 pixels wide shifts a centred text by 20 and a right-aligned one by 40, while a
// left-aligned one stays where it is.
TEST_F(TextDisplayInWindow, aResizeRedrawsWhereTheTextMoves) {
    enum Change { kWider, kTaller };
    struct Case {
        const char* name;
        uint32 style;
        uint8 alignment;
        int32 textWidth;
        Change change;
        bool redraws;
    };
    // An axis without an alignment bit is centred. So "top" alone still moves sideways when the
    // view gets wider, and "left" alone moves down when it gets taller: from 20 to 40 pixels high,
    // the middle drops by 10. Fit-string redraws on a widening even when left-aligned.
    const Case cases[] = {
        {"centred, wider", 0, 0, -1, kWider, true},
        {"left, wider", 0, UTextDisplay::kAlignLeft, -1, kWider, false},
        {"right, wider", 0, UTextDisplay::kAlignRight, -1, kWider, true},
        {"top, wider", 0, UTextDisplay::kAlignTop, -1, kWider, true},
        {"left top, wider", 0, UTextDisplay::kAlignLeft | UTextDisplay::kAlignTop, -1, kWider, false},
        {"left, wider, fit-string", UTextDisplay::kFitString, UTextDisplay::kAlignLeft, -1, kWider, true},
        {"left, taller", 0, UTextDisplay::kAlignLeft, -1, kTaller, true},
        {"right, taller", 0, UTextDisplay::kAlignRight, -1, kTaller, true},
        {"left top, taller", 0, UTextDisplay::kAlignLeft | UTextDisplay::kAlignTop, -1, kTaller, false},
        {"left bottom, taller", 0, UTextDisplay::kAlignLeft | UTextDisplay::kAlignBottom, -1, kTaller, true},
        {"a fixed text width: the text area stays", 0, 0, 50, kWider, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // There is no caption, so with a width of -1 the text area grows along with the frame. A
        // given width of 50 pins it, and then even centred text stays in place.
        auto* display =
            new UTextDisplay(URect(FRect(10, 10, 110, 30)), c.style, nullptr, nullptr, c.textWidth);
        display->setAlignment(c.alignment);
        window->addSubView(display);
        // Cleared after the view is added and aligned, so that what is counted below comes from
        // the resize alone.
        window->invalidated.clear();
        display->setSize(URect(c.change == kWider ? FRect(10, 10, 150, 30) : FRect(10, 10, 110, 50)), false);
        EXPECT_EQ(!window->invalidated.empty(), c.redraws);
        window->removeSubView(display);
        display->release();
    }
}

// The same display is taken through several styles. As setStyle replaces the whole set of bits,
// each step starts without those of the step before.
TEST(TextDisplay, hideInactiveShowsNothingForADisabledValueAndTheUnitFollowsTheText) {
    auto* value = new UStringValue(u"12");
    auto* display =
        new UTextDisplay(URect(FRect(0, 0, 100, 20)), UTextDisplay::kHideInactive, value, nullptr);
    // The unit is joined to the text with a space, giving "12 dB". It is part of the shown text
    // only, not of the value.
    display->setUnit(u"dB");
    String shown;
    display->getShownText(shown);
    EXPECT_EQ(utf8(shown), "12 dB");
    // The value keeps its text "12" while disabled; hide-inactive affects what is shown, as the
    // next style change proves.
    value->plugSetEnabled(false);
    display->getShownText(shown);
    EXPECT_EQ(utf8(shown), "") << "neither the text nor the unit";
    display->setStyle(0);
    display->getShownText(shown);
    EXPECT_EQ(utf8(shown), "12 dB") << "without hide-inactive a disabled value still shows";
    display->setStyle(UTextDisplay::kAllCaps);
    // The capitals apply after the unit is joined, so "low" with "dB" becomes "LOW DB" and not
    // "LOW dB".
    value->plugSetEnabled(true);
    value->setString(u"low");
    display->getShownText(shown);
    EXPECT_EQ(utf8(shown), "LOW DB");
    display->release();
    value->release();
}

// Several rules compete for the text colour. Disabled grey wins over an own font's red,
// autotextcolor also overrides the own font, and a scheme colour that equals the field's
// background gives way to black so that the text stays readable.
TEST(TextDisplay, theTextColourFollowsTheSchemeTheValuesStateAndTheBackground) {
    // Colour components have 16 bits, so 0xFFFF is full intensity and the last component is full
    // opacity.
    const UColor light(0xC000, 0xC000, 0xC000, 0xFFFF), dark(0x1000, 0x1000, 0x4000, 0xFFFF);
    const UColor grey(0x8000, 0x8000, 0x8000, 0xFFFF), green(0, 0x8000, 0, 0xFFFF), red(0xFFFF, 0, 0, 0xFFFF);
    UColor black, white;
    black.setStandardColor(0);
    white.setStandardColor(1);
    enum Font { kSchemeFont, kRedFont };
    struct Case {
        const char* name;
        uint32 style;
        Font font;
        bool enabled;
        int32 sameAsBackground; // a scheme colour set to the data field background's, or -1
        UColor expected;
    };
    // Light means the data field background and dark the led one, so autotextcolor must answer
    // black on the first and white on the second. The last two cases both set the text colour to
    // the background's light: the filled field switches to black, while the transparent one keeps
    // it, having no field background of its own.
    const Case cases[] = {
        {"the data field colour", 0, kSchemeFont, true, -1, dark},
        {"disabled", 0, kSchemeFont, false, -1, grey},
        {"transparent: the label colour", UTextDisplay::kTransparent, kSchemeFont, true, -1, green},
        {"an own font keeps its colour", 0, kRedFont, true, -1, red},
        {"an own font, disabled", 0, kRedFont, false, -1, grey},
        {"autotextcolor on the light background", UTextDisplay::kAutoTextColor, kRedFont, true, -1, black},
        {"autotextcolor on the dark led background", UTextDisplay::kAutoTextColor | UTextDisplay::kLed,
         kRedFont, true, -1, white},
        {"a text as light as its background", 0, kSchemeFont, true, UScheme::kDataFieldFore, black},
        {"transparent text keeps its colour", UTextDisplay::kTransparent, kSchemeFont, true,
         UScheme::kLabelColor, light},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* scheme = new UScheme;
        scheme->initColors();
        scheme->initFonts();
        scheme->setColor(UScheme::kDataFieldBack, light);
        scheme->setColor(UScheme::kDataFieldFore, dark);
        // Colour 14 is where the disabled cases take their grey from.
        scheme->setColor(14, grey);
        scheme->setColor(UScheme::kLabelColor, green);
        scheme->setColor(UScheme::kDataFieldLedBack, dark);
        // This has to follow the assignments above, which would otherwise overwrite it with dark
        // or green and leave nothing that matches the background.
        if (c.sameAsBackground >= 0) scheme->setColor(c.sameAsBackground, light);
        // The display takes its colours from the default scheme, so the prepared one must be in
        // place before the colour is asked for.
        UScheme::setDefaultScheme(scheme);
        auto* value = new UStringValue(u"12");
        auto* display = new UTextDisplay(URect(FRect(0, 0, 100, 20)), c.style, value, nullptr);
        if (c.font == kRedFont) {
            UFont own;
            own.setColor(red);
            display->setFont(own);
        }
        // Disabled after the font was set: the colour is worked out from the value's state when
        // getFont is called, not fixed by setFont.
        value->plugSetEnabled(c.enabled);
        EXPECT_EQ(display->getFont().getColor(), c.expected);
        display->release();
        value->release();
        // The default scheme is shared by the whole program. It is taken out before the test gives
        // up its reference, so that later tests do not draw with these colours.
        UScheme::setDefaultScheme(nullptr);
        scheme->release();
    }
}

TEST(TextDisplay, showDefaultColoursTheDefaultValueOnly) {
    auto* value = new UIntDefValue(0, 10, 3);
    // The value runs from 0 to 10 and sits on its default, 3. Moving it to 4 is enough to leave
    // the default and bring back the font's own red.
    value->setDefault(3);
    value->setValue(3);
    auto* display = new UTextDisplay(URect(FRect(0, 0, 100, 20)), UTextDisplay::kShowDefault, value, nullptr);
    UFont own;
    own.setColor(UColor(0xFFFF, 0, 0, 0xFFFF));
    display->setFont(own);
    UColor fallback;
    fallback.setStandardColor(1);
    // Copied before the value changes, because getFont answers for the value's present state.
    const UColor atDefault = display->getFont().getColor();
    // The expected colour is looked up by name with standard colour 1 as its fallback, so the
    // display has to use the same name and the same fallback.
    EXPECT_EQ(atDefault, UColor("datafielddefault", fallback));
    value->setValue(4);
    EXPECT_EQ(display->getFont().getColor(), own.getColor()) << "back to the normal colour after a change";
    display->release();
    value->release();
}

TEST(TextDisplay, autoTooltipJoinsTheValueTextAndTheTooltip) {
    auto* value = new UStringValue(u"Kick");
    auto* display = new UTextDisplay(URect(FRect(0, 0, 100, 20)), UTextDisplay::kAutoTooltip, value, nullptr);
    // No tooltip has been set yet; the style alone makes the display have one, taken from the
    // value.
    EXPECT_TRUE(display->hasTooltip());
    String tip;
    EXPECT_TRUE(display->getTooltip(tip, nullptr));
    EXPECT_EQ(utf8(tip), "Kick");
    display->setTooltip(u"Track name");
    display->getTooltip(tip, nullptr);
    // With both texts present the value's comes first and " - " joins them. With one missing, as
    // above, the separator is left out as well.
    EXPECT_EQ(utf8(tip), "Kick - Track name");
    display->release();
    value->release();
}

// Answers "TD Mouse Down" and keeps what it carried.
class MouseDownController : public FController {
public:
    // Other messages get 0 and are not counted, so presses holds just the mouse-down messages. The
    // return value is what onMouseDown turns into handled or not handled, which is why the test
    // can set it.
    int32 handleMessage(FMessage* message) override {
        if (!message->isMessage(UTextDisplay::kMouseDownMessage)) return 0;
        tag = int32(message->getInt(UTextDisplay::kTagAttribute));
        ++presses;
        return answer;
    }
    int32 answer = 1;
    int32 tag = 0;
    int32 presses = 0;
};

// The display itself knows no controller. It reaches the one set on its value, and the tag 42
// given there travels in the message, so that one controller can tell several values apart.
TEST(TextDisplay, aClickGoesToTheValuesController) {
    auto* controller = new MouseDownController;
    auto* value = new UStringValue(u"x");
    value->setController(controller, 42, false);
    auto* display = new UTextDisplay(URect(FRect(0, 0, 100, 20)), 0, value, nullptr);
    EXPECT_TRUE(display->onMouseDown(UPoint(5, 5)));
    EXPECT_EQ(controller->tag, 42);
    controller->answer = 0;
    EXPECT_FALSE(display->onMouseDown(UPoint(5, 5))) << "a controller that does not handle it leaves it";
    value->plugSetEnabled(false);
    EXPECT_FALSE(display->onMouseDown(UPoint(5, 5)));
    // Three presses were made: one answered with 1, one with 0, and one on the disabled value,
    // which stops before the controller. That leaves a count of 2.
    EXPECT_EQ(controller->presses, 2) << "a disabled value's controller is not asked";
    display->release();
    // The value lets go of the controller before the controller is released, so it is not left
    // pointing at a freed object.
    value->setController(nullptr, 0, false);
    value->release();
    controller->release();
}

// Counts how often it is carried out.
class CountedCommand : public GCommand {
public:
    using GCommand::GCommand;
    int32 perform(int32) override {
        ++performed;
        return 1;
    }
    int32 performed = 0;
};

TEST(TextDisplay, withoutAControllerAClickPerformsTheViewsCommand) {
    auto* command = new CountedCommand("Display Test", "Show");
    // The second reference belongs to the test. It keeps the command alive after removeCategory,
    // and the release at the end gives it back.
    command->addRef();
    GCommandManager::instance()->addCommand(command);
    auto* display = new UTextDisplay(URect(FRect(0, 0, 100, 20)), 0, nullptr, nullptr);
    EXPECT_FALSE(display->onMouseDown(UPoint(5, 5))) << "no command named";
    // The command is named by two string attributes of the view, its category and its name. They
    // are looked up at the click, so they can be set after the display was built.
    setAttributeValueString(display->getAttributeList(), UTextDisplay::kCommandCategoryAttribute,
                            u"Display Test", false);
    setAttributeValueString(display->getAttributeList(), UTextDisplay::kCommandNameAttribute, u"Show", false);
    EXPECT_TRUE(display->onMouseDown(UPoint(5, 5)));
    EXPECT_EQ(command->performed, 1);
    display->release();
    // The command manager outlives the test, so the category has to be taken out again or other
    // tests would find it.
    GCommandManager::instance()->removeCategory("Display Test");
    command->release();
}

// Focus follows the current style and is worked out anew after each setStyle. Setting the style
// back to 0 must also clear the right-click flag, not merely leave it unused.
TEST(TextDisplay, onlyTheEditsAcceptPlugsAndTheStylesChooseFocus) {
    auto* display = new UTextDisplay;
    auto* edit = new UTextEdit(URect(FRect(0, 0, 100, 20)), 0, static_cast<UValue*>(nullptr), nullptr);
    EXPECT_FALSE(display->isFocusable());
    EXPECT_TRUE(edit->isFocusable());
    EXPECT_FALSE(display->acceptsPlug()) << "no plug binds to a display";
    EXPECT_TRUE(edit->acceptsPlug());
    edit->setStyle(UTextDisplay::kDoubleClick);
    EXPECT_FALSE(edit->isFocusable()) << "double-click fields open only on a double click";
    edit->setStyle(UTextDisplay::kRightClick);
    EXPECT_FALSE(edit->isFocusable());
    EXPECT_TRUE(edit->getFlags() & UView::kTakesRightClicks);
    edit->setStyle(0);
    EXPECT_TRUE(edit->isFocusable());
    EXPECT_FALSE(edit->getFlags() & UView::kTakesRightClicks);
    display->release();
    edit->release();
}

// Records the edits its values report.
class DisplayEditListener : public FController {
public:
    // The text is read while the value reports, so a live edit leaves one entry for each step,
    // such as "Snare1" and then "Snare12". The cast is unchecked, so this controller may be set on
    // values only.
    void notify(CmObject* sender, int32 message) override {
        if (message != UValue::kChanged) return;
        String text;
        static_cast<UValue*>(sender)->toString(text);
        edits.push_back(utf8(text));
    }
    std::vector<std::string> edits;
};

class TextEntry : public DialogTest {
protected:
    // The base class comes first because the window needs what it prepares. The value reports to
    // the listener from here on, also when a test calls setString itself, so a test that counts
    // edits clears the list after such a call.
    void SetUp() override {
        DialogTest::SetUp();
        window = new JournalWindow("w", UWindow::kDocument);
        ASSERT_TRUE(window->open());
        listener = new DisplayEditListener;
        value = new UStringValue(u"Snare");
        value->setController(listener, 1, false);
    }
    // The window closes first, which lets the edits still inside it go while the value and its
    // listener exist. Then the value is detached from the listener, and only after that are the
    // two released.
    void TearDown() override {
        window->close();
        value->setController(nullptr, 0, false);
        value->release();
        listener->release();
        DialogTest::TearDown();
    }
    // Adding hands the edit to the window. A test that wants it gone earlier calls removeSubView
    // and then release; otherwise closing the window takes care of it. With a null value the edit
    // still takes the focus, which makes it a handy place to move the focus to.
    UTextEdit* addEdit(uint32 style, UValue* bound) {
        auto* edit = new UTextEdit(URect(FRect(10, 10, 200, 30)), style, bound, nullptr);
        window->addSubView(edit);
        return edit;
    }

    JournalWindow* window = nullptr;
    DisplayEditListener* listener = nullptr;
    UStringValue* value = nullptr;
};

TEST_F(TextEntry, theStyleDecidesWhatACloseWritesBack) {
    struct Case {
        const char* name;
        uint32 style;
        std::vector<UKeyCode> keys;
        bool byReturn; // else by focus loss
        std::vector<std::string> edits;
    };
    // End puts the caret behind the text, so a typed "1" gives "Snare1". By itself it changes
    // nothing, which makes it the key for the unchanged cases.
    const UKeyCode end = strokeOf(UKeyCode::kEnd);
    // Return counts as a decision and writes even an unchanged text, while focus loss writes only
    // after a change unless always-write is set. Live has already written each keystroke, so its
    // close adds nothing, and "Snare" followed by two keys yields exactly two edits.
    const Case cases[] = {
        {"Return writes an unchanged text", 0, {end}, true, {"Snare"}},
        {"focus loss leaves an unchanged text", 0, {end}, false, {}},
        {"always-write writes it on focus loss", UTextDisplay::kAlwaysWrite, {end}, false, {"Snare"}},
        {"live writes every change at once and no more at the close",
         UTextDisplay::kLive,
         {end, UKeyCode(u'1', 0, 0), UKeyCode(u'2', 0, 0)},
         true,
         {"Snare1", "Snare12"}},
        {"live leaves an unchanged text on Return", UTextDisplay::kLive, {end}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one value and the live case leaves "Snare12" in it, so the text is put
        // back each time. The list is cleared afterwards so that the reset does not count as an
        // edit.
        value->setString(u"Snare");
        listener->edits.clear();
        UTextEdit* edit = addEdit(c.style, value);
        auto* elsewhere = addEdit(0, nullptr);
        edit->takeFocus();
        ASSERT_TRUE(edit->isEditing());
        // The keys go through the controller, which passes them to whatever has the focus, so the
        // path from the focus to the open field is covered too.
        for (const UKeyCode& k : c.keys) UController::instance()->onKeyDown(k);
        if (c.byReturn)
            UController::instance()->onKeyDown(strokeOf(UKeyCode::kReturn));
        else
            elsewhere->takeFocus();
        EXPECT_FALSE(edit->isEditing());
        EXPECT_EQ(listener->edits, c.edits);
        window->removeSubView(edit);
        window->removeSubView(elsewhere);
        edit->release();
        elsewhere->release();
    }
}

// Counts the changes a view tells its dependents.
class ViewChangeWatcher : public FObject {
public:
    // Other messages to dependents are ignored, as the test expects an exact count of changes.
    void update(FUnknown*, int32 message) override {
        if (message == 1) ++changes;
    }
    int32 changes = 0;
};

TEST_F(TextEntry, closingAnOpenFieldTellsTheControlsDependentsOfTheChange) {
    struct Case {
        const char* name;
        uint8 key; // 0: the focus moves on
    };
    // The three ways out must look the same to a dependent: one change for each close, even with
    // Escape.
    const Case cases[] = {{"Return", UKeyCode::kReturn}, {"Escape", UKeyCode::kEscape}, {"focus loss", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UTextEdit* edit = addEdit(0, value);
        auto* elsewhere = addEdit(0, nullptr);
        auto* watcher = new ViewChangeWatcher;
        edit->addDependent(watcher);
        edit->takeFocus();
        ASSERT_TRUE(edit->isEditing());
        UController::instance()->onKeyDown(UKeyCode(u'x', 0, 0));
        EXPECT_EQ(watcher->changes, 0) << "typing alone is no change of the control";
        if (c.key)
            UController::instance()->onKeyDown(strokeOf(c.key));
        else
            elsewhere->takeFocus();
        EXPECT_FALSE(edit->isEditing());
        EXPECT_EQ(watcher->changes, 1);
        // A second close finds no open field and must do nothing, even with both arguments true;
        // otherwise a dependent would hear of one edit twice.
        edit->closeTextEntry(true, true);
        EXPECT_EQ(watcher->changes, 1) << "no field was open";
        // The watcher is taken off the edit before it is released, so the edit keeps no pointer to
        // a freed dependent.
        edit->removeDependent(watcher);
        watcher->release();
        window->removeSubView(edit);
        window->removeSubView(elsewhere);
        edit->release();
        elsewhere->release();
    }
}

TEST_F(TextEntry, returnAndEscapeHandTheFocusBack) {
    for (uint8 closingKey : {UKeyCode::kReturn, UKeyCode::kEscape}) {
        UTextEdit* edit = addEdit(0, value);
        edit->takeFocus();
        ASSERT_TRUE(edit->isEditing());
        // The key goes straight to the edit, so its answer can be checked: true means it used the
        // key. Here the key closes the field and the focus leaves as a result, whereas elsewhere
        // in these tests the focus leaves first and closes the field.
        EXPECT_TRUE(edit->onKeyDown(strokeOf(closingKey)));
        EXPECT_FALSE(edit->isEditing());
        EXPECT_FALSE(edit->hasFocus()) << "the field lets the focus go back";
        window->removeSubView(edit);
        edit->release();
    }
}

TEST_F(TextEntry, theFieldLiesOverTheTextAreaWithTheInsetAsItsMargin) {
    struct Case {
        const char* name;
        uint32 style;
        uint8 alignment;
        int32 inset;
        int32 rightGap; // between the field's right edge and the text area's
    };
    // The text area is the client area (no caption).
    const Case cases[] = {
        {"left-aligned", 0, UTextDisplay::kAlignLeft, 3, 0},
        {"left-aligned with a border", UTextDisplay::kBorder, UTextDisplay::kAlignLeft, 5, 0},
        {"right-aligned with a border keeps the inset on the right", UTextDisplay::kBorder,
         UTextDisplay::kAlignRight, 1, 1},
        {"centred with a border", UTextDisplay::kBorder, 0, 1, 1},
        {"centred", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UTextEdit* edit = addEdit(c.style, value);
        edit->setAlignment(c.alignment);
        EXPECT_EQ(edit->getTextInset(), c.inset);
        edit->takeFocus();
        ASSERT_TRUE(edit->isEditing());
        // The native field exists while the edit is open, so it is fetched after isEditing has
        // been confirmed.
        MsTextEdit* field = edit->getNativeEdit();
        // The field begins the inset further left, so that the text starts where it was drawn.
        EXPECT_EQ(field->getFrame().rect.left, 0);
        EXPECT_EQ(field->getFrame().rect.right, edit->getClientWidth() - c.rightGap);
        EXPECT_EQ(utf8(edit->getText()), "Snare");
        // Moving the focus closes the field before the edit is removed from the window. The helper
        // edit is left to the window.
        addEdit(0, nullptr)->takeFocus();
        window->removeSubView(edit);
        edit->release();
    }
}

TEST_F(TextEntry, aDoubleClickFieldIgnoresASingleClick) {
    UTextEdit* edit = addEdit(UTextDisplay::kDoubleClick, value);
    // False tells the caller that the press was not used, so a single click must neither open the
    // field nor take the focus.
    EXPECT_FALSE(edit->onMouseDown(UPoint(5, 5)));
    EXPECT_FALSE(edit->hasFocus());
    EXPECT_FALSE(edit->isEditing());
}

TEST_F(TextEntry, tabInAnOpenFieldMovesTheFocusOn) {
    UTextEdit* first = addEdit(0, value);
    // Placed below the first edit, with its frame at 40 to 60, while addEdit would put both in the
    // same spot.
    auto* second = new UTextEdit(URect(FRect(10, 40, 200, 60)), 0, static_cast<UValue*>(nullptr), nullptr);
    window->addSubView(second);
    first->takeFocus();
    ASSERT_TRUE(first->isEditing());
    // One Tab has three effects to check: the focus moves, the field left behind closes, and the
    // edit that gains the focus opens its own field at once.
    UController::instance()->onKeyDown(strokeOf(UKeyCode::kTab));
    EXPECT_TRUE(second->hasFocus());
    EXPECT_FALSE(first->isEditing()) << "leaving closed the first field";
    EXPECT_TRUE(second->isEditing());
}

TEST_F(TextEntry, theFocusKeyCommandsMoveTheFocusFromAnOpenField) {
    UTextEdit* first = addEdit(0, value);
    auto* second = new UTextEdit(URect(FRect(10, 40, 200, 60)), 0, static_cast<UValue*>(nullptr), nullptr);
    window->addSubView(second);
    const UKeyCode forward(0, 41, 0), backward(0, 42, 0); // F2, F3
    GCommandManager* commands = GCommandManager::instance();
    // Each command is registered with the stroke that triggers it. An open field has to recognise
    // these strokes and move the focus instead of treating them as input.
    commands->registerCommand("Focus", "Fore", nullptr, &forward);
    commands->registerCommand("Focus", "Back", nullptr, &backward);
    first->takeFocus();
    ASSERT_TRUE(first->isEditing());
    EXPECT_TRUE(first->onKeyDown(forward));
    EXPECT_TRUE(second->hasFocus());
    // Sent to the second edit because it holds the focus now; the way back must work from a field
    // that was itself opened by such a move.
    EXPECT_TRUE(second->onKeyDown(backward));
    EXPECT_TRUE(first->hasFocus());
    // The bindings live in the shared manager and would change what these keys do in later tests.
    commands->removeCategory("Focus");
}

TEST_F(TextEntry, upAndDownStepANumericValueAndTheOpenFieldFollows) {
    auto* number = new UIntValue(0, 10);
    number->setValue(4);
    UTextEdit* edit = addEdit(0, number);
    edit->takeFocus();
    ASSERT_TRUE(edit->isEditing());
    // The step goes to the value at once, without Return: 4 becomes 5 while the field is open, and
    // the field then shows the new number. Two steps down lead from 5 to 3.
    EXPECT_TRUE(edit->onKeyDown(strokeOf(UKeyCode::kUp)));
    EXPECT_EQ(number->getValue(), 5);
    EXPECT_EQ(utf8(edit->getText()), "5");
    EXPECT_TRUE(edit->onKeyDown(strokeOf(UKeyCode::kDown)));
    EXPECT_TRUE(edit->onKeyDown(strokeOf(UKeyCode::kDown)));
    EXPECT_EQ(number->getValue(), 3);
    EXPECT_EQ(utf8(edit->getText()), "3");
    // By the value's kind: numbers (2) and lists (3) step, other kinds leave the keys alone.
    struct Case {
        int32 kind;
        int32 after;
    };
    for (const Case& c : {Case{3, 4}, Case{2, 4}, Case{1, 3}, Case{0, 3}}) {
        // Back to 3 before each kind, so that a step from the previous round does not carry over:
        // 4 means that the key stepped, 3 that it was left alone.
        number->setValue(3);
        number->setKind(c.kind);
        edit->onKeyDown(strokeOf(UKeyCode::kUp));
        EXPECT_EQ(number->getValue(), c.after) << "kind " << c.kind;
    }
    number->release();
}

TEST_F(TextEntry, theStyleChoosesWhichPressesOpenTheField) {
    struct Case {
        const char* name;
        uint32 style;
        uint16 buttons;
        bool opens;
    };
    // Bits of the button mask given to setMouseEvent below.
    constexpr uint16 kLeft = 1, kRight = 4;
    const Case cases[] = {
        {"a left press", 0, kLeft, true},
        {"a right press", 0, kRight, true},
        {"no right-click edit: a left press", UTextDisplay::kNoRightClickEdit, kLeft, true},
        {"no right-click edit: a right press", UTextDisplay::kNoRightClickEdit, kRight, false},
        {"right-click: a right press", UTextDisplay::kRightClick, kRight, true},
        {"right-click: a left press", UTextDisplay::kRightClick, kLeft, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UTextEdit* edit = addEdit(c.style, value);
        UPoint where(5, 5);
        edit->clientToScreen(where);
        // onMouseDown receives just a point, so the edit learns which button is down from the
        // controller. The event holds screen coordinates, hence the conversion before it.
        UController::instance()->setMouseEvent(where, c.buttons);
        EXPECT_EQ(edit->onMouseDown(UPoint(5, 5)), c.opens);
        EXPECT_EQ(edit->isEditing(), c.opens);
        // The button is let go again, or the next case would begin with one still held.
        UController::instance()->setMouseEvent(where, 0);
        // In the cases where the press was refused no field is open, and this call does nothing.
        edit->closeTextEntry(false, false);
        window->removeSubView(edit);
        edit->release();
    }
}

// Records, for each edit its value reports, whether Return committed it, and the edit brackets.
class CommitListener : public FController {
public:
    void notify(CmObject*, int32 message) override {
        // The flag has to be read inside the notification, because it is true just while a Return
        // is being written and is back to false once the key has been dealt with.
        if (message == UValue::kChanged) byReturn.push_back(UTextEdit::isCommitByReturn());
    }
    std::vector<bool> byReturn;
};

TEST_F(TextEntry, aCommitTellsWhetherReturnMadeItAndBracketsTheEditWhenTheValueAsks) {
    struct Case {
        const char* name;
        bool bracketed;
        bool byReturn;
        std::vector<bool> edits; // isCommitByReturn at each edit the value reports
    };
    // The begin and end brackets reach the controller as kChanged too, so a bracketed commit
    // leaves three entries where a plain one leaves one. The flag must already hold at the begin
    // and still hold at the end.
    const Case cases[] = {
        {"Return", false, true, {true}},
        {"focus loss", false, false, {false}},
        {"Return, bracketed: begin, change and end", true, true, {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* recorder = new CommitListener;
        // A value of its own, since the fixture's value reports to another listener and its
        // bracketing would have to be undone after each case.
        auto* bound = new UStringValue(u"Snare");
        bound->setController(recorder, 1, false);
        bound->setBracketedEdits(c.bracketed);
        UTextEdit* edit = addEdit(0, bound);
        auto* elsewhere = addEdit(0, nullptr);
        edit->takeFocus();
        ASSERT_TRUE(edit->isEditing());
        UController::instance()->onKeyDown(strokeOf(UKeyCode::kEnd));
        UController::instance()->onKeyDown(UKeyCode(u'x', 0, 0));
        if (c.byReturn)
            UController::instance()->onKeyDown(strokeOf(UKeyCode::kReturn));
        else
            elsewhere->takeFocus();
        EXPECT_EQ(utf8(bound->getString()), "Snarex");
        EXPECT_EQ(recorder->byReturn, c.edits);
        EXPECT_FALSE(UTextEdit::isCommitByReturn()) << "only while the text is written";
        window->removeSubView(edit);
        window->removeSubView(elsewhere);
        edit->release();
        elsewhere->release();
        bound->setController(nullptr, 0, false);
        bound->release();
        recorder->release();
    }
}

TEST_F(TextEntry, anOpenFieldAnswersTheEditMenuAndHandsItsTextOverOnSyncValue) {
    UTextEdit* edit = addEdit(0, value);
    // Asks the edit as a menu would, with the entry's number in "Tag". An answer of 1 means that
    // the entry can be chosen.
    auto canSelect = [edit](int32 tag) {
        auto* message = new FMessage("MenuCanSelect");
        message->setInt("Tag", tag);
        const int32 answer = edit->handleMessage(message);
        message->release();
        return answer == 1;
    };
    EXPECT_FALSE(canSelect(8)) << "no field open";
    edit->takeFocus();
    ASSERT_TRUE(edit->isEditing());
    // The edit answers for tags 8 to 15. 7 and 16 lie just outside the range and 12 inside it, so
    // both ends are checked.
    for (int32 tag : {7, 8, 12, 15, 16}) EXPECT_EQ(canSelect(tag), tag >= 8 && tag <= 15) << tag;
    auto* select = new FMessage("MenuSelect");
    EXPECT_EQ(edit->handleMessage(select), 1);
    select->release();

    UController::instance()->onKeyDown(strokeOf(UKeyCode::kEnd));
    UController::instance()->onKeyDown(UKeyCode(u'!', 0, 0));
    // Without the live style the typed "!" stays in the field, and the value still has the old
    // text.
    EXPECT_EQ(utf8(value->getString()), "Snare");
    // This message writes the field's text without closing it, for code that needs the current
    // value while the user is still typing. The value reports that as a single edit.
    auto* sync = new FMessage(UTextEdit::kSyncValueMessage);
    EXPECT_EQ(edit->handleMessage(sync), 1);
    sync->release();
    EXPECT_EQ(utf8(value->getString()), "Snare!") << "the field's text goes to the value";
    EXPECT_TRUE(edit->isEditing()) << "and the field stays open";
    EXPECT_EQ(listener->edits, std::vector<std::string>{"Snare!"});
    edit->closeTextEntry(false, false);
}

TEST_F(TextEntry, withCloseWindowReturnAndEscapePostAClose) {
    for (uint8 closingKey : {UKeyCode::kReturn, UKeyCode::kEscape}) {
        SCOPED_TRACE(closingKey == UKeyCode::kReturn ? "Return" : "Escape");
        auto* dialog = new JournalWindow("d", UWindow::kFloating);
        ASSERT_TRUE(dialog->open());
        // Closing gives up the window's own reference. This one keeps the object valid for the
        // isWindowOpen check afterwards and is released at the end.
        dialog->addRef();
        auto* edit = new UTextEdit(URect(FRect(10, 10, 200, 30)), UTextDisplay::kCloseWindow, value, nullptr);
        dialog->addSubView(edit);
        edit->takeFocus();
        ASSERT_TRUE(edit->isEditing());
        EXPECT_TRUE(edit->onKeyDown(strokeOf(closingKey)));
        EXPECT_TRUE(dialog->isWindowOpen()) << "closed later, not inside the key";
        // The close was posted as a message and is carried out here. Closing straight from the key
        // would take down the dialog, and the edit with it, while the edit's onKeyDown was still
        // running.
        FMessenger::instance()->dispatchMessages();
        EXPECT_FALSE(dialog->isWindowOpen());
        dialog->release();
    }
}

TEST_F(TextEntry, aValueChangeWhileTheFieldIsOpenShowsUnlessTheUserTyped) {
    UTextEdit* edit = addEdit(0, value);
    edit->takeFocus();
    value->setString(u"Kick");
    edit->notify(value, UValue::kChanged); // the broadcast the update handler delivers
    EXPECT_EQ(utf8(edit->getText()), "Kick");
    // From this key on the field differs from what it was given, which is what protects it: the
    // later "Tom" reaches the value, but the field keeps "Kick!".
    edit->onKeyDown(UKeyCode(u'!', 0, 0));
    value->setString(u"Tom");
    edit->notify(value, UValue::kChanged);
    EXPECT_EQ(utf8(edit->getText()), "Kick!") << "what the user typed is kept";
}

TEST_F(TextEntry, aDroppedTextIsCleanedAndCutToTheMaximumLength) {
    UTextEdit* edit = addEdit(UTextDisplay::kAcceptsDrops, value);
    // "Line one" is exactly 8 characters long, so the cut falls right before the line break and
    // the second line is lost.
    edit->setMaxLength(8);
    auto* dropped = new UStringValue(u"Line one\nLine two");
    auto* drag = new UDragPack(dropped, nullptr, 0);
    // The pack holds the dropped value from now on, so the test can let go of its own reference.
    dropped->release();
    EXPECT_TRUE(edit->onDragInside(UPoint(), drag));
    // A drop that was taken answers 2, a refused one 0. The text goes straight into the value; no
    // field needs to be open.
    EXPECT_EQ(edit->onDrop(UPoint(), drag), 2);
    EXPECT_EQ(utf8(value->getString()), "Line one");
    edit->setStyle(0);
    EXPECT_FALSE(edit->onDragInside(UPoint(), drag)) << "only with the drop style";
    EXPECT_EQ(edit->onDrop(UPoint(), drag), 0);
    drag->release();

    // A display that takes drops cleans them as well, and cuts them to the fields' length.
    auto* display =
        new UTextDisplay(URect(FRect(10, 40, 200, 60)), UTextDisplay::kAcceptsDrops, value, nullptr);
    window->addSubView(display);
    // The tab stays, the control character becomes one space, and the carriage return and line
    // feed become one space each. That makes 14 characters, and the 3000 that follow push the text
    // past the default maximum length.
    auto* outside = new CmString((u"Tab\tand\x01line\r\n" + std::u16string(3000, u'x')).c_str());
    drag = new UDragPack(static_cast<FObject*>(outside), nullptr, 0);
    outside->release();
    EXPECT_EQ(display->onDrop(UPoint(), drag), 2);
    // Sixteen characters reach just past the cleaned part: 7 up to "and", a space, 4 for "line",
    // two spaces and the first two x.
    const std::u16string shown(value->getString().text16());
    EXPECT_EQ(shown.substr(0, 16), u"Tab\tand line  xx");
    EXPECT_EQ(int32(shown.size()), MsTextEdit::kDefaultMaxLength);
    drag->release();
}

// The hint needs an empty text and no focus, and with the hover style the mouse over the view as
// well. The steps change one condition at a time, so each failure points to a single rule.
TEST_F(TextEntry, theLabeledEditShowsItsHintOnlyWhileEmptyAndUnfocused) {
    auto* empty = new UStringValue;
    auto* labeled =
        new ULabeledTextEdit(URect(FRect(10, 70, 200, 90)), 0, empty, nullptr, -1, nullptr, u"Search");
    window->addSubView(labeled);
    EXPECT_EQ(utf8(labeled->getLabelText()), "Search");
    EXPECT_GT(labeled->getLabelTextWidth(), 0);
    EXPECT_TRUE(labeled->showsHint());
    labeled->takeFocus();
    EXPECT_FALSE(labeled->showsHint()) << "not while focused";
    // The focus moves away before the text is set, so that the text is the one thing left that can
    // hide the hint.
    addEdit(0, nullptr)->takeFocus();
    empty->setString(u"k");
    EXPECT_FALSE(labeled->showsHint()) << "not with a text";
    // The text is emptied again, which would bring the hint back; with the hover style it has to
    // wait for the mouse.
    empty->setString(u"");
    labeled->setStyle(ULabeledTextEdit::kHover);
    EXPECT_FALSE(labeled->showsHint()) << "hover: only while the mouse is over it";
    labeled->onMouseEnter(UPoint(1, 1));
    EXPECT_TRUE(labeled->showsHint());
    labeled->onMouseExit(UPoint(1, 1));
    EXPECT_FALSE(labeled->showsHint());
    empty->release();
}

TEST(TextDisplay, theStyleWordsOfASkinSetTheirBits) {
    struct Case {
        const char8* text;
        uint32 style;
    };
    // Blanks, commas and bars separate words, and extra blanks do no harm. A word must match as a
    // whole, so "borders" and "bordered" do not set the border bit, and "hover" is not a word of
    // this class.
    const Case cases[] = {
        {"border no-title", UTextDisplay::kBorder | UTextDisplay::kNoTitle},
        {"fit-path,allcaps|led", UTextDisplay::kFitPath | UTextDisplay::kAllCaps | UTextDisplay::kLed},
        {"  title-right  ", UTextDisplay::kTitleRight},
        {"borders bordered hover", 0},
        {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(UTextDisplay::styleOfWords(c.text), c.style) << c.text;
    // A missing style text counts as no style, so a caller need not test for null first.
    EXPECT_EQ(UTextDisplay::styleOfWords(nullptr), 0u);
}

TEST(LabeledTextEdit, theSkinClassTakesTheHoverWordAloneAndMakesNoViewWithoutItsBitmap) {
    UIWizard* previous = UIWizard::instance();
    // Installing the new wizard gives up the hold on the old one. This reference keeps it alive
    // until it is put back at the end.
    previous->addRef();
    auto* wizard = new UIWizard;
    UIWizard::setInstance(wizard);
    auto* description = new UIDescription;
    auto* lens = new UIBitmapElement(u"lens", u"lens.png");
    auto* bitmap = new UBitmap;
    lens->setBitmap(bitmap);
    // The element holds the bitmap now. The bare pointer stays good for the comparison below as
    // long as the description exists.
    bitmap->release();
    description->getResources().addChild(lens);
    wizard->setDescription(description);

    ULabeledTextEdit::registerSkinClass();
    // The class is looked up by name as a skin would do it, so the registration is tested along
    // with the factory.
    UIViewClasses::Factory factory = UIViewClasses::find(ULabeledTextEdit::kSkinClass);
    ASSERT_NE(factory, nullptr);
    struct Case {
        const char8* style;
        uint32 made;
    };
    // The factory takes over the hover bit and nothing else: "border hover" gives the same style
    // as "hover", and "border" gives 0. "nohover" shows that the word is not searched for inside
    // longer ones.
    const Case cases[] = {{"hover", ULabeledTextEdit::kHover},
                          {"border hover", ULabeledTextEdit::kHover},
                          {"border", 0},
                          {"nohover", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        UIViewElement element(ULabeledTextEdit::kSkinClass, "search", FRect(0, 0, 100, 20));
        element.setProperty("labelBitmap", "lens");
        element.setProperty("labelString", "Find");
        element.setProperty("style", c.style);
        // The justification is handed on as the alignment, so 2 must come back from getAlignment.
        element.setProperty("just", 2);
        UView* view = factory(element, nullptr, nullptr);
        ASSERT_NE(view, nullptr);
        auto* edit = static_cast<ULabeledTextEdit*>(view);
        EXPECT_EQ(edit->getStyle(), c.made);
        EXPECT_EQ(edit->getLabelBitmap(), bitmap);
        EXPECT_EQ(utf8(edit->getLabelText()), "Find");
        EXPECT_EQ(edit->getAlignment(), 2);
        view->release();
    }
    UIViewElement element(ULabeledTextEdit::kSkinClass, "search", FRect(0, 0, 100, 20));
    // A bitmap name that the description does not know makes the factory return null, even though
    // the label text is there. A caller must be ready for that.
    element.setProperty("labelBitmap", "no such bitmap");
    element.setProperty("labelString", "Find");
    EXPECT_EQ(factory(element, nullptr, nullptr), nullptr);

    wizard->setDescription(nullptr);
    description->release();
    // Puts the previous wizard back and hands it the reference taken at the start, so no release
    // follows.
    UIWizard::setInstance(previous);
}

} // namespace
