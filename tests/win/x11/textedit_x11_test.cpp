// Text fields on a real X server, typed into by the user's keys from a second connection: the
// focus opens the edit field over the text area, the keys move, select and delete, the
// clipboard and PRIMARY are read by xclip and pasted from what xclip offers, composed text that
// xdotool types arrives whole, and a text dropped by another client lands where it was dropped.
// The program's own controller and event handler run.
#include "tests/support/xdnd/foreignsource.h"
#include "tests/win/x11/programloop.h"
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11fixture.h"
#include "tests/win/x11/x11readback.h"

#include "tests/support/outsidetool.h"
#include "tests/support/text.h"
#include "tests/support/ui/ucontrollertestclock.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/values/controllers/fcontroller.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/selection.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/window/mstextedit.h"

#include <X11/Xatom.h>
#include <X11/keysym.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using seamtest::TypedWindow;

// Counts the edits its value reports and keeps the last text.
class FieldEditListener : public FController {
public:
    // Only kChanged counts as an edit. The cast relies on the listener being attached to nothing
    // but a UValue, as SetUp does with its UStringValue.
    void notify(CmObject* sender, int32 message) override {
        if (message != UValue::kChanged) return;
        String text;
        static_cast<UValue*>(sender)->toString(text);
        edits.push_back(utf8(text));
    }
    std::vector<std::string> edits;
};

// Bits of a mask: stroke tests each one by itself, so Ctrl and Shift can be combined.
enum FieldModifiers : unsigned { kFieldPlain = 0, kFieldShift = 1, kFieldCtrl = 2 };

// The fixture holds a reference of its own to the window, the value and the listener and gives it
// back in TearDown. The two fields are handed to the window with addSubView and are not released
// here. After a skip the pointers are all null, which is why TearDown tests them.
class TextFieldX11 : public seamtest::X11Test {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        if (IsSkipped()) return;
        ModalWindowStack::reset();
        // The test clock is in place before the controller is created and goes only after the
        // controller is deleted, so the controller lives entirely under it.
        clock = std::make_unique<ScopedTestClock>();
        controller = new UController(1);
        window = new TypedWindow(UWindow::kDocument, 0, FRect(100, 100, 500, 260));
        ASSERT_TRUE(window->open());
        // Held here as well: an open window lets go of itself when it closes.
        window->addRef();
        ASSERT_TRUE(pump([this] { return window->draws > 0; })) << "the window was never painted";
        listener = new FieldEditListener;
        value = new UStringValue(u"one two three");
        value->setController(listener, 3, false);
        field = new UTextEdit(URect(FRect(20, 20, 320, 44)), value, "field");
        // Without this style bit the field would not be set up for the drop test; the other tests
        // do not depend on it.
        field->setStyle(field->getStyle() | UTextDisplay::kAcceptsDrops);
        // A second field without a value: it gives the focus somewhere to go when a test leaves
        // the first one.
        other = new UTextEdit(URect(FRect(20, 80, 320, 104)), nullptr, "other");
        window->addSubView(field);
        window->addSubView(other);
        hwnd = seamtest::handleOf(window);
        ASSERT_NE(hwnd, 0u);
        // The focus is given from the second connection. XSync makes sure the server has handled
        // the request; the pump after it waits until the program itself has noticed, since keys
        // sent earlier could miss the window.
        XSetInputFocus(tester, hwnd, RevertToParent, CurrentTime);
        XSync(tester, False);
        ASSERT_TRUE(pump([this] { return plat::getFocus() == hwnd; }));
        settle();
    }
    // The order matters: the window closes under a living controller, the controller gets one more
    // idle call and is deleted, and only then do the references held here go.
    void TearDown() override {
        if (window && window->isWindowOpen()) window->close();
        if (controller) {
            controller->idle(false);
            delete controller;
        }
        if (window) window->release();
        if (value) {
            // The value lets go of the listener before either is released, so a value that
            // something else still holds cannot report to a listener that is gone.
            value->setController(nullptr, 0, false);
            value->release();
        }
        if (listener) listener->release();
        clock.reset();
        ModalWindowStack::reset();
        seamtest::X11Test::TearDown();
    }

    bool pump(const std::function<bool()>& pred, uint32 timeoutMs = 2000) {
        return seamtest::pumpProgramLoop(pred, timeoutMs);
    }
    void settle(uint32 ms = 80) {
        const uint32 end = plat::getTickCount() + ms;
        // The signed difference keeps the comparison right when the tick count wraps: with end at
        // 0x10 and the count at 0xFFFFFFF0 it is -32, so the wait goes on. The limit of ms + 100
        // lies behind the predicate, which normally ends the pump.
        pump([end] { return static_cast<int32>(plat::getTickCount() - end) >= 0; }, ms + 100);
    }
    // A user's press of keysym with the modifiers held around it.
    void stroke(unsigned long keysym, unsigned mods = kFieldPlain) {
        if (mods & kFieldCtrl) key(XK_Control_L, true);
        if (mods & kFieldShift) key(XK_Shift_L, true);
        key(keysym, true);
        key(keysym, false);
        // The loop runs before the modifiers are let go, so the key is handled while they are
        // still down. They are released in the reverse order of the presses.
        settle(40);
        if (mods & kFieldShift) key(XK_Shift_L, false);
        if (mods & kFieldCtrl) key(XK_Control_L, false);
        settle(30);
    }
    // The screen point of a client point of a view.
    UPoint screenPoint(UView* view, int32 x, int32 y) {
        UPoint p(x, y);
        // clientToScreen converts the point in place.
        view->clientToScreen(p);
        return p;
    }
    void clickView(UView* view, int32 x = 10) {
        // The press lands at half the view's height and by default 10 pixels from its left edge,
        // which is over the text in a field that has some.
        const UPoint p = screenPoint(view, x, view->getClientHeight() / 2);
        click(p.x, p.y);
        settle();
    }
    std::u16string shown() {
        MsTextEdit* edit = field->getNativeEdit();
        // A closed field answers with a marker text, so a comparison fails with a readable message
        // instead of following a null pointer.
        return edit ? edit->text() : std::u16string(u"<closed>");
    }
    // Runs a program beside the loop, so that the loop answers what it asks of us.
    bool runBeside(const std::vector<std::string>& argv, const std::string& input = std::string()) {
        StartedTool tool;
        if (!startTool(argv, tool)) return false;
        // The input is written in one go before the loop runs, so it is meant for short texts.
        // Closing the pipe afterwards tells the tool that its input has ended.
        if (!input.empty()) {
            [[maybe_unused]] ssize_t written = ::write(tool.input, input.data(), input.size());
        }
        ::close(tool.input);
        int status = 0;
        // WNOHANG keeps the wait from blocking: the tool may itself be waiting for an answer that
        // only this loop can give. A tool still running after 10 seconds is killed and then reaped
        // with a blocking wait.
        const bool ended = pump([&] { return ::waitpid(tool.pid, &status, WNOHANG) == tool.pid; }, 10000);
        if (!ended) {
            ::kill(tool.pid, SIGKILL);
            ::waitpid(tool.pid, &status, 0);
        }
        ::close(tool.output);
        // True only for a tool that ended by itself, in time and with exit code 0.
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    bool xclipOut(const char* selection, std::string& out) {
        out.clear();
        // The pump is passed along because this program may own the selection xclip asks for: it
        // has to keep handling events while xclip waits for the text.
        return runXclip({"-o", "-selection", selection, "-target", "UTF8_STRING"}, "", out,
                        [this](const std::function<bool()>& pred, uint32 ms) { return pump(pred, ms); });
    }
    // Waits until another client owns the clipboard.
    bool foreignClipboardOwner() {
        const Atom clipboard = XInternAtom(tester, "CLIPBOARD", False);
        // An owner alone is not enough, as it could be this program after an earlier copy; both
        // conditions together mean another client.
        return pump([&] { return XGetSelectionOwner(tester, clipboard) != 0 && !plat::ownsClipboard(); });
    }

    std::unique_ptr<ScopedTestClock> clock;
    UController* controller = nullptr;
    TypedWindow* window = nullptr;
    FieldEditListener* listener = nullptr;
    UStringValue* value = nullptr;
    UTextEdit* field = nullptr;
    UTextEdit* other = nullptr;
    plat::HWnd hwnd = 0;
};

} // namespace

TEST_F(TextFieldX11, theFocusOpensTheFieldAndTheKeysEditIt) {
    ASSERT_FALSE(field->isEditing());
    clickView(field);
    ASSERT_TRUE(pump([this] { return field->isEditing(); })) << "a click focuses the field and opens it";
    MsTextEdit* edit = field->getNativeEdit();
    // The text has 13 characters, so a selection of the whole runs from anchor 0 to caret 13.
    EXPECT_EQ(edit->getAnchor(), 0) << "the whole text is selected";
    EXPECT_EQ(edit->getCaret(), 13);
    // The field lies over the text area.
    const FRect area(0, 0, field->getClientWidth(), field->getClientHeight());
    // The edit field may reach to the left of the text area by the inset, so that its text, which
    // starts one inset further in, still begins within the area.
    EXPECT_GE(edit->getFrame().rect.left, area.left - field->getTextInset());
    EXPECT_LE(edit->getFrame().rect.right, area.right);
    EXPECT_GE(edit->getFrame().rect.top, area.top);
    EXPECT_LE(edit->getFrame().rect.bottom, area.bottom);

    // The state expected after the key. The anchor is the end of the selection that stays, the
    // caret the end that moves; they are equal when nothing is selected, and the caret comes first
    // after selecting backwards.
    struct Step {
        const char* name;
        unsigned long keysym;
        unsigned mods;
        const char16* text;
        int32 anchor;
        int32 caret;
    };
    // The steps form one chain, each starting from the state the one before left, so a row cannot
    // be moved or dropped alone. For example, Delete at 4 takes the t of "two" and gives "one wo
    // x", BackSpace takes the space before it and gives "onewo x" with the caret at 3, and
    // Ctrl+BackSpace then takes the three characters back to 0.
    const Step steps[] = {
        {"End", XK_End, kFieldPlain, u"one two three", 13, 13},
        {"Ctrl+Left to the last word", XK_Left, kFieldCtrl, u"one two three", 8, 8},
        {"Shift+End selects it", XK_End, kFieldShift, u"one two three", 8, 13},
        {"typing replaces the selection", XK_x, kFieldPlain, u"one two x", 9, 9},
        {"Home", XK_Home, kFieldPlain, u"one two x", 0, 0},
        {"Ctrl+Right to the next word", XK_Right, kFieldCtrl, u"one two x", 4, 4},
        {"Delete", XK_Delete, kFieldPlain, u"one wo x", 4, 4},
        {"BackSpace", XK_BackSpace, kFieldPlain, u"onewo x", 3, 3},
        {"Ctrl+BackSpace takes the word", XK_BackSpace, kFieldCtrl, u"wo x", 0, 0},
        {"Shift+Right", XK_Right, kFieldShift, u"wo x", 0, 1},
        {"Shift+Right again", XK_Right, kFieldShift, u"wo x", 0, 2},
        {"Ctrl+X cuts", XK_x, kFieldCtrl, u" x", 0, 0},
        {"End", XK_End, kFieldPlain, u" x", 2, 2},
        {"Ctrl+V pastes the cut text", XK_v, kFieldCtrl, u" xwo", 4, 4},
        {"Shift+Home", XK_Home, kFieldShift, u" xwo", 4, 0},
        {"Ctrl+C copies", XK_c, kFieldCtrl, u" xwo", 4, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        stroke(s.keysym, s.mods);
        // The loop keeps using the edit pointer fetched before it, so it stops as soon as the
        // field is no longer open.
        ASSERT_TRUE(field->isEditing());
        EXPECT_EQ(shown(), std::u16string(s.text));
        EXPECT_EQ(edit->getAnchor(), s.anchor);
        EXPECT_EQ(edit->getCaret(), s.caret);
    }
    EXPECT_EQ(utf8(value->getString()), "one two three") << "nothing is written before the commit";
    // On screen: the selection is filled in the text colour, the field behind the text in its
    // background colour.
    {
        // The last steps left all of " xwo" selected, which the pixel checks and the PRIMARY check
        // below rely on.
        const FRect& f = edit->getFrame().rect;
        auto screenPixel = [&](int32 x, int32 y) {
            const UPoint p = screenPoint(field, x, y);
            const std::vector<uint32> pixel =
                seamtest::readPixels(tester, DefaultRootWindow(tester), p.x, p.y, 1, 1);
            // A failed read gives a value above any 24-bit colour, so it cannot pass for a match.
            return pixel.empty() ? 0xFFFFFFFFu : pixel[0];
        };
        // The field's colours as the window procedure would answer them: 0x00BBGGRR.
        auto rgbOf = [](uint32 colorRef) {
            // Swaps the outer bytes to match the pixels read: 0x00FF8040 becomes 0x4080FF.
            return ((colorRef & 0xFF) << 16) | (colorRef & 0xFF00) | ((colorRef >> 16) & 0xFF);
        };
        const int32 textLeft = f.left + field->getTextInset();
        // The text starts with a space, so a point 3 pixels into it shows the selection's fill and
        // no glyph. The pump allows for a repaint that is still on its way.
        EXPECT_TRUE(pump([&] { return screenPixel(textLeft + 3, f.top + 2) == rgbOf(edit->getTextColor()); }))
            << "the selection is filled in the text colour";
        // Close to the right edge, far behind the four characters, where the selection does not
        // reach.
        EXPECT_EQ(screenPixel(f.right - 4, f.top + 2), rgbOf(edit->getBackgroundColor()))
            << "the background behind the text";
        // If the two colours were equal, the pixel checks above would prove nothing.
        EXPECT_NE(edit->getTextColor(), edit->getBackgroundColor());
    }
    ASSERT_TRUE(toolInstalled("xclip"));
    std::string out;
    ASSERT_TRUE(xclipOut("clipboard", out));
    EXPECT_EQ(out, " xwo") << "what Ctrl+C copied";
    ASSERT_TRUE(xclipOut("primary", out));
    EXPECT_EQ(out, " xwo") << "the selection is offered as PRIMARY";

    stroke(XK_Return);
    EXPECT_EQ(utf8(value->getString()), " xwo");
    // The whole chain of keys reports a single edit, the one Return commits.
    EXPECT_EQ(listener->edits, std::vector<std::string>{" xwo"});
    EXPECT_FALSE(field->isEditing()) << "Return ends the entry";
}

TEST_F(TextFieldX11, aPasteTakesWhatAnotherClientOffersCleanedAndCut) {
    ASSERT_TRUE(toolInstalled("xclip"));
    // The limit counts characters, not UTF-8 bytes: "Grüße" takes 5 of the 12 although it is 7
    // bytes long.
    field->setMaxLength(12);
    clickView(field);
    ASSERT_TRUE(pump([this] { return field->isEditing(); }));
    // xclip takes the clipboard and serves one request, then ends.
    StartedTool xclip;
    ASSERT_TRUE(startTool({"xclip", "-i", "-selection", "clipboard", "-loops", "1"}, xclip, false));
    // The literal is split before the e because a hex escape takes every hex digit that follows,
    // and e is one.
    const std::string offered = "Gr\xC3\xBC\xC3\x9F"
                                "e\nzwei\x01 und mehr als zw\xC3\xB6lf";
    [[maybe_unused]] ssize_t written = ::write(xclip.input, offered.data(), offered.size());
    ::close(xclip.input);
    // The paste must wait until xclip owns the clipboard, or it would ask before the text is on
    // offer.
    ASSERT_TRUE(foreignClipboardOwner());
    stroke(XK_v, kFieldCtrl);
    // Counted out: "Grüße" is 5, the space for the line break 6, "zwei" 10, the space for the
    // control character 11, and the space that was already before "und" 12.
    EXPECT_EQ(shown(), u"Grüße zwei  ") << "the line break and the control became spaces, cut to 12";
    int status = 0;
    // Reaps xclip, which ends by itself once it has served its one request.
    pump([&] { return ::waitpid(xclip.pid, &status, WNOHANG) == xclip.pid; }, 3000);
    ::close(xclip.output);
}

TEST_F(TextFieldX11, returnCommitsEscapeRevertsAndLeavingCommitsOnlyAChange) {
    struct Case {
        const char* name;
        std::vector<unsigned long> keys;
        // Whether the focus then moves to the other field. Escape has it set too: leaving after
        // the revert must not write the typed text either.
        bool leaveByClick;
        std::string value;
        std::vector<std::string> edits;
    };
    // Each row begins with End because opening the field selects the whole text; without it the
    // typed s would replace "one two three" instead of being added to it.
    const Case cases[] = {
        {"Return writes what was typed",
         {XK_End, XK_s, XK_Return},
         false,
         "one two threes",
         {"one two threes"}},
        {"Escape puts the value back", {XK_End, XK_s, XK_Escape}, true, "one two three", {}},
        {"leaving a changed field writes it", {XK_End, XK_BackSpace}, true, "one two thre", {"one two thre"}},
        {"leaving an unchanged field writes nothing", {XK_End, XK_Left}, true, "one two three", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        value->setString(u"one two three");
        // Cleared after setString, so that an edit reported for the reset itself is not counted
        // for the case.
        listener->edits.clear();
        clickView(field);
        ASSERT_TRUE(pump([this] { return field->isEditing(); }));
        for (unsigned long keysym : c.keys) stroke(keysym);
        if (c.leaveByClick) {
            clickView(other);
            // The value is checked only once the other field has the focus, since that change of
            // focus is what commits.
            ASSERT_TRUE(pump([this] { return other->hasFocus(); }));
        }
        EXPECT_FALSE(field->isEditing());
        EXPECT_EQ(utf8(value->getString()), c.value);
        EXPECT_EQ(listener->edits, c.edits);
        // After Return the first field was not left by a click, so the focus is moved away here
        // for every row; the next round then opens the field afresh with its text selected.
        clickView(other);
    }
}

TEST_F(TextFieldX11, composedTextTypedByXdotoolArrivesWhole) {
    ASSERT_TRUE(toolInstalled("xdotool"));
    clickView(field);
    ASSERT_TRUE(pump([this] { return field->isEditing(); }));
    // The first character typed replaces the selected text, so nothing of "one two three" may
    // remain. With 13 characters at 250 ms each the typing takes a little over 3 seconds, within
    // the 10 that runBeside allows.
    const std::u16string expected = u"Grüße à 5 € ñ";
    // xdotool maps a spare key to a character the keymap lacks only for a moment; the delay
    // leaves the field time to read that mapping also on a busy machine.
    ASSERT_TRUE(runBeside({"xdotool", "type", "--delay", "250", "--", "Grüße à 5 € ñ"}));
    EXPECT_TRUE(pump([&] { return shown() == expected; })) << utf8(String(shown().c_str()));
    stroke(XK_Return);
    // The value is compared as well, so the characters must also survive the commit unchanged.
    EXPECT_EQ(std::u16string(value->getString().text16()), expected);
}

TEST_F(TextFieldX11, aTextDroppedByAnotherClientLandsWhereItIsDropped) {
    value->setString(u"mid");
    clickView(field);
    ASSERT_TRUE(pump([this] { return field->isEditing(); }));
    struct Case {
        const char* name;
        // The field is 300 pixels wide and its text short: 250 lies behind the text, 0 before its
        // first character.
        int32 x; // in the field's client coordinates
        std::string dropped;
        const char16* text;
    };
    // The rows build on each other: "mid" becomes "midEnd", then "Start midEnd", and the dropped
    // line break turns into the space before the x.
    const Case cases[] = {
        {"behind the text", 250, "End", u"midEnd"},
        {"before it", 0, "Start ", u"Start midEnd"},
        {"a line break becomes a space", 250, "\nx", u"Start midEnd x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const UPoint at = screenPoint(field, c.x, field->getClientHeight() / 2);
        seamtest::ForeignSource source(hwnd, {at.x, at.y}, {"UTF8_STRING", "text/plain;charset=utf-8"},
                                       c.dropped, true);
        // The source runs in a thread of its own because the drag needs answers from the field,
        // and those come only while this thread pumps the loop.
        std::thread drag([&source] { source.run(); });
        EXPECT_TRUE(pump([&source] { return source.done.load(); }, 6000));
        // The results are read only after the join, when the source's thread can no longer write
        // them.
        drag.join();
        EXPECT_TRUE(source.accepted) << "the field takes text";
        EXPECT_TRUE(source.finishedAccepted);
        EXPECT_EQ(shown(), std::u16string(c.text));
    }
    stroke(XK_Return);
    // The drops changed only the open edit field; Return writes the collected text to the value.
    EXPECT_EQ(utf8(value->getString()), "Start midEnd x");
}

TEST_F(TextFieldX11, aDoublePressSelectsAWordAndAMiddlePressPastesPrimaryThere) {
    ASSERT_TRUE(toolInstalled("xclip"));
    value->setString(u"alpha beta");
    clickView(field);
    ASSERT_TRUE(pump([this] { return field->isEditing(); }));
    MsTextEdit* edit = field->getNativeEdit();
    // Two presses on "alpha" in the open field.
    const UPoint at = screenPoint(field, 12, field->getClientHeight() / 2);
    // No settling between the two clicks, so that they follow closely enough to count as a double
    // press.
    click(at.x, at.y);
    click(at.x, at.y);
    settle();
    // "alpha" covers positions 0 to 5; the space behind it is not taken along.
    EXPECT_EQ(edit->getAnchor(), 0);
    EXPECT_EQ(edit->getCaret(), 5) << "the word under the pointer is selected";
    std::string out;
    ASSERT_TRUE(xclipOut("primary", out));
    EXPECT_EQ(out, "alpha");

    // Another client's PRIMARY goes where the middle button is pressed: behind the text.
    StartedTool xclip;
    ASSERT_TRUE(startTool({"xclip", "-i", "-selection", "primary", "-loops", "1"}, xclip, false));
    const std::string offered = " gamma";
    [[maybe_unused]] ssize_t written = ::write(xclip.input, offered.data(), offered.size());
    ::close(xclip.input);
    const Atom primary = XA_PRIMARY;
    // The double press made this program the owner of PRIMARY, so the wait must see a different
    // owner and not just any.
    ASSERT_TRUE(
        pump([&] { return XGetSelectionOwner(tester, primary) != 0 && !plat::ownsPrimarySelection(); }));
    // "alpha" is still selected, so the place matters: text put over the selection would give "
    // gamma beta", while a press 5 pixels from the right edge lies behind the text and appends.
    const UPoint end = screenPoint(field, field->getClientWidth() - 5, field->getClientHeight() / 2);
    click(end.x, end.y, 2);
    EXPECT_TRUE(pump([&] { return shown() == u"alpha beta gamma"; })) << utf8(String(shown().c_str()));
    int status = 0;
    pump([&] { return ::waitpid(xclip.pid, &status, WNOHANG) == xclip.pid; }, 3000);
    ::close(xclip.output);
}

// The caption and the border are drawn around the text area, in the frame: they reach the
// screen with the rest of the window's paint.
TEST_F(TextFieldX11, aDisplaysCaptionAndBorderReachTheScreen) {
    // A scheme of its own gives the test initialised colours and fonts to compare the pixels with.
    auto* ownScheme = new UScheme;
    ownScheme->initColors();
    ownScheme->initFonts();
    UScheme::setDefaultScheme(ownScheme);
    ownScheme->release();
    // The destructor takes the default scheme back on every way out, also when a failed ASSERT
    // returns early.
    struct SchemeReset {
        ~SchemeReset() { UScheme::setDefaultScheme(nullptr); }
    } schemeReset;
    auto* display =
        new UTextDisplay(URect(FRect(20, 120, 360, 146)), UTextDisplay::kBorder, nullptr, u"Gain");
    display->setText(u"12");
    window->addSubView(display);
    // The count is taken before the loop runs, so the wait ends only with a paint that can include
    // the new display.
    const int32 drawn = window->draws;
    ASSERT_TRUE(pump([&] { return window->draws > drawn; }));
    settle();
    UScheme* scheme = display->getScheme();
    ASSERT_NE(scheme, nullptr);
    auto rgb = [](const UColor& c) {
        // Keeps the high byte of each channel, so 0xABCD becomes 0xAB, and packs them as 0xRRGGBB
        // like the pixels read.
        return (uint32(c.red >> 8) << 16) | (uint32(c.green >> 8) << 8) | uint32(c.blue >> 8);
    };
    // A point of the display's frame on the screen.
    const FRect client = display->getClientRect().rect;
    auto framePixels = [&](int32 x, int32 y, int32 width, int32 height) {
        // screenPoint expects client coordinates, so the client area's offset within the frame is
        // taken off first; frame points left of or above the client area become negative.
        const UPoint p = screenPoint(display, x - client.left, y - client.top);
        return seamtest::readPixels(tester, DefaultRootWindow(tester), p.x, p.y, width, height);
    };
    // The border's outer ring: its left edge in the frame's dark bevel colour.
    const std::vector<uint32> edge = framePixels(0, display->getFrameRect().rect.getHeight() / 2, 1, 1);
    ASSERT_EQ(edge.size(), 1u);
    EXPECT_EQ(edge[0], rgb(scheme->getColor(UScheme::kFrameBottom))) << "the border's left edge";

    // The caption beside the text area: some of its pixels are the label colour's, the rest the
    // window's background behind it.
    const int32 captionLeft = int32(client.right) + 5;
    const int32 captionWidth = display->getCaptionWidth();
    // Without a width there would be no caption pixels to look at.
    ASSERT_GT(captionWidth, 0);
    const std::vector<uint32> caption =
        framePixels(captionLeft, int32(client.top), captionWidth, int32(client.getHeight()));
    ASSERT_FALSE(caption.empty());
    // A sample near the frame's right end, one row down, taken as the background the glyphs are
    // compared with.
    const uint32 behind = framePixels(display->getFrameRect().rect.getWidth() - 2, 1, 1, 1).at(0);
    const uint32 label = rgb(scheme->getColor(UScheme::kLabelColor));
    ASSERT_NE(label, behind);
    // The sum of the differences of the three channels, from 0 to 765: 0x102030 and 0x112233 are 1
    // + 2 + 3 = 6 apart.
    auto distance = [](uint32 a, uint32 b) {
        int32 d = 0;
        for (int shift = 0; shift < 24; shift += 8)
            d += std::abs(int32((a >> shift) & 0xFF) - int32((b >> shift) & 0xFF));
        return d;
    };
    // Starting from the background's own distance makes the check fail when no pixel comes nearer
    // to the label colour. Smoothed glyph edges may never reach that colour exactly, so coming
    // within a quarter of the distance is enough: for black on white, 190 or less of 765.
    int32 nearest = distance(behind, label);
    for (uint32 pixel : caption) nearest = std::min(nearest, distance(pixel, label));
    EXPECT_LT(nearest, distance(behind, label) / 4) << "the caption's glyphs are drawn in the label colour";
}
