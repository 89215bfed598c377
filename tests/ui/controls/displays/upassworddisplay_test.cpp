// The password display keeps the secret text out of sight: it draws a "*" per character, its
// edit field shows only "*" while the user types and refuses to copy or cut, no tooltip shows the
// text, and nothing of it reaches the log; the value keeps the clear text throughout.
#include "sequencer/ui/controls/displays/upassworddisplay.h"

#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uicontrolelements.h"
#include "sequencer/ui/skin/uschemeclass.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/win/window/mstextedit.h"
#include "tests/support/diaglogcapture.h"
#include "tests/support/text.h"
#include "tests/support/ui/keystrokes.h"
#include "tests/support/ui/recordingdrawdevice.h"
#include "tests/support/ui/skincontroller.h"
#include "tests/support/ui/uwindowfixture.h"
#include "tests/ui/dialogs/modalrunner.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Joins the strings in the order drawn, so the tests do not depend on whether the display draws
// its stars in one call or in several.
std::u16string drawnTextOf(UPasswordDisplay& display) {
    RecordingDrawDevice device;
    display.drawText(device, URect(FRect(0, 0, 200, 20)));
    std::u16string all;
    for (const std::u16string& s : device.strings) all += s;
    return all;
}

TEST(PasswordDisplay, drawsOneStarPerCharacterAndKeepsTheClearTextInItsValue) {
    struct Case {
        const char16* text;
        const char16* drawn;
    };
    // The last text is three UTF-16 units but two characters, because the first character takes a
    // surrogate pair. A mask counted in units would draw three stars. The space in "p w" gets a
    // star like any other character.
    const Case cases[] = {{u"abc", u"***"}, {u"", u""}, {u"p w", u"***"}, {u"\U0001F511k", u"**"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(ConstString(c.text)));
        auto* value = new UStringValue(c.text);
        auto* display = new UPasswordDisplay(URect(FRect(0, 0, 200, 20)), 0, value, u"Password");
        EXPECT_EQ(drawnTextOf(*display), std::u16string(c.drawn));
        String text;
        value->toString(text);
        // The text pointer may be null, and std::u16string cannot be built from a null pointer,
        // hence the fallback to an empty literal.
        EXPECT_EQ(std::u16string(text.text16() ? text.text16() : u""), std::u16string(c.text))
            << "the value still holds the clear text after drawing";
        // Asking the display itself also gives the clear text: the stars exist in the drawing, not
        // in what getText returns.
        display->getText(text);
        EXPECT_EQ(std::u16string(text.text16() ? text.text16() : u""), std::u16string(c.text));
        // The constructor was given style 0, so the display adds the password style by itself.
        EXPECT_NE(display->getStyle() & UPasswordDisplay::kPasswordStyle, 0u);
        display->release();
        value->release();
    }
}

TEST(PasswordDisplay, offersNoTooltipOfItsText) {
    // Even with the display's own tooltip style, which shows a text display's text.
    auto* display =
        new UPasswordDisplay(URect(FRect(0, 0, 200, 20)), UTextDisplay::kAutoTooltip, u"secret", u"Password");
    // Sets an explicit tooltip as well, so both sources are covered: the text shown through the
    // style and a string given by the caller.
    display->setTooltip(u"a tooltip");
    // The starting content proves that getTooltip empties the string it is handed even though it
    // returns false; a caller that ignores the result then has nothing to show.
    String tooltip(u"before");
    EXPECT_FALSE(display->hasTooltip());
    EXPECT_FALSE(display->getTooltip(tooltip, nullptr));
    EXPECT_TRUE(tooltip.isEmpty());
    EXPECT_EQ(utf8(display->getName()), "Password") << "its name is its title, never the text";
    display->release();
}

TEST(PasswordDisplay, theSkinsPasswordClassMakesOneOnTheNamedValue) {
    // Registration has to come before createControl, which is asked for the control by its class
    // name.
    ASSERT_TRUE(UPasswordDisplay::registerSkinClass());
    auto* controller = new SkinTestController;
    UValue* value = controller->publish("secret", new UStringValue(u"hidden"));
    UIAttributeList attributes;
    attributes.setValue("class", UPasswordDisplay::kControlClass);
    attributes.setValue("name", "secret");
    attributes.setValue("title", "Key");
    attributes.setValue("size", "0,0,120,20");
    // A style is given on purpose, to show further down that it does not reach the display and
    // cannot replace the password style.
    attributes.setValue("style", "border");
    attributes.setValue("displaywidth", "80");
    UIControlElement element;
    element.readAttributes(attributes);
    UView* made =
        UControlClass::createControl(UPasswordDisplay::kControlClass, element, controller->getController());
    ASSERT_NE(made, nullptr);
    // The type is checked with an assertion because the static_cast below would not notice a wrong
    // one.
    ASSERT_TRUE(made->isTypeOf("UPasswordDisplay"));
    auto* display = static_cast<UPasswordDisplay*>(made);
    // The same object as the published one, found through the "name" attribute. Its text has six
    // letters, which is where the six stars come from.
    EXPECT_EQ(display->getValue(), value);
    EXPECT_EQ(display->getStyle(), UPasswordDisplay::kPasswordStyle) << "the element's style is not used";
    EXPECT_EQ(display->getTextWidth(), 80);
    EXPECT_EQ(drawnTextOf(*display), u"******");
    made->release();
    controller->release();
}

// Opens a window holding an empty password field, so that a test can type into it through the
// controller and then look at both the native edit and the value behind it.
class PasswordEntry : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        window = new JournalWindow("w", UWindow::kDocument);
        ASSERT_TRUE(window->open());
        value = new UStringValue(u"");
        field = new UPasswordDisplay(URect(FRect(10, 10, 200, 30)), 0, value, u"Password");
        // TearDown releases the value but not the field, which from here on is left to the window.
        window->addSubView(field);
    }
    void TearDown() override {
        window->close();
        value->release();
        DialogTest::TearDown();
    }
    static void type(const char16* text) {
        // Each character goes through the controller's key handling, as real typing would, so the
        // field must have taken the focus before type is called.
        for (const char16* c = text; *c; ++c) UController::instance()->onKeyDown(typed(*c));
    }

    JournalWindow* window = nullptr;
    UStringValue* value = nullptr;
    UPasswordDisplay* field = nullptr;
};

TEST_F(PasswordEntry, theFieldShowsOnlyStarsWhileTypingAndKeepsItsTextToItself) {
    // The capture starts before the first key, so the check at the end covers the typing, the
    // clipboard keys and the commit.
    DiagLogCapture log;
    field->takeFocus();
    ASSERT_TRUE(field->isEditing());
    type(u"se cr3t");
    MsTextEdit* edit = field->getNativeEdit();
    // The native edit is fetched while the field is being edited; the checks below need it, so a
    // null stops the test here.
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isMasked());
    RecordingDrawDevice device;
    edit->draw(device, true);
    for (const std::u16string& s : device.strings)
        EXPECT_EQ(s.find_first_not_of(u'*'), std::u16string::npos) << utf8(String(s.c_str()));
    // The loop above would pass with nothing drawn at all, so this rules that out. The seven stars
    // stand for "se cr3t" with its space.
    EXPECT_FALSE(device.strings.empty());
    EXPECT_EQ(device.strings[0], u"*******");

    // Select all, then the clipboard keys: nothing leaves the field, and a cut removes nothing.
    UController::instance()->onKeyDown(UKeyCode(u'a', 0, UKeyCode::kControl));
    EXPECT_TRUE(edit->selectedBytes().empty());
    EXPECT_FALSE(edit->copy());
    // The cut is tried by a direct call and by the key, and the text is compared after both, since
    // a refused cut must not delete anything either.
    EXPECT_FALSE(edit->cut());
    UController::instance()->onKeyDown(UKeyCode(u'x', 0, UKeyCode::kControl));
    EXPECT_EQ(edit->text(), u"se cr3t");

    // Word moves see the mask, not the words of the text.
    UController::instance()->onKeyDown(key(UKeyCode::kEnd));
    // From the end, a word move over the clear text would stop at 3, before "cr3t", and so give
    // away where the space is. Over seven stars there is a single word, and the caret goes to 0.
    UController::instance()->onKeyDown(key(UKeyCode::kLeft, UKeyCode::kControl));
    EXPECT_EQ(edit->getCaret(), 0);

    // Return ends the entry and passes the typed text on to the value, which was empty until now.
    UController::instance()->onKeyDown(key(UKeyCode::kReturn));
    String text;
    value->toString(text);
    EXPECT_EQ(utf8(text), "se cr3t") << "the value gets the clear text";
    // Searches for the second word alone, so a line holding just a part of the text is caught as
    // well.
    for (const std::string& line : log.lines()) EXPECT_EQ(line.find("cr3t"), std::string::npos) << line;
}

// A plain text edit keeps its clipboard and its words.
TEST_F(PasswordEntry, aPlainTextEditIsNotMasked) {
    // The counterpart to the test above: the same window and the same select-all key, but here the
    // selection can be read, so the empty one there comes from the mask and not from the key being
    // ignored.
    auto* plain = new UTextEdit(URect(FRect(10, 40, 200, 60)), 0, u"plain words", u"Name");
    window->addSubView(plain);
    plain->takeFocus();
    ASSERT_NE(plain->getNativeEdit(), nullptr);
    EXPECT_FALSE(plain->getNativeEdit()->isMasked());
    UController::instance()->onKeyDown(UKeyCode(u'a', 0, UKeyCode::kControl));
    EXPECT_FALSE(plain->getNativeEdit()->selectedBytes().empty());
}

} // namespace
