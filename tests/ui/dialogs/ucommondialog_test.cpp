// The common prompts as the user answers them: the text, the password (masked while typed), the
// decimal number and the login, each confirmed by Return and cancelled by Escape (which leaves the
// out texts as they were); and the common dialog's own look from the skin's "CommonDialog",
// bound to its values, with its input focused and its title making room for itself.
#include "sequencer/ui/dialogs/ucommondialog.h"

#include "sequencer/ui/controls/displays/upassworddisplay.h"
#include "sequencer/ui/dialogs/unumericinput.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/win/window/mstextedit.h"
#include "tests/support/text.h"
#include "tests/support/ui/installedskin.h"
#include "tests/support/ui/recordingdrawdevice.h"
#include "tests/support/ui/scopeddefaultscheme.h"
#include "tests/ui/dialogs/modalrunner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

class CommonPrompt : public DialogTest {
protected:
    // Types text into the focused field of the dialog, replacing what it holds.
    static UTextEdit* typeInto(UModalDialog& dialog, const char16* text) {
        UView* focus = dialog.getFocusView();
        EXPECT_NE(focus, nullptr);
        if (!focus || !focus->isTypeOf("UTextEdit")) return nullptr;
        auto* field = static_cast<UTextEdit*>(focus);
        field->takeFocus();
        field->setEditText(u"");
        typeText(text);
        return field;
    }
};

TEST_F(CommonPrompt, askTextAndAskPasswordAnswerTheTypedTextOrLeaveItOnCancel) {
    struct Case {
        const char* name;
        bool password;
        uint8 closeKey;
        bool confirmed;
        std::string out;
        const char* fieldClass;
    };
    const Case cases[] = {
        {"text confirmed", false, UKeyCode::kReturn, true, "Verse 2", "UTextEdit"},
        {"text cancelled", false, UKeyCode::kEscape, false, "unchanged", "UTextEdit"},
        {"password confirmed", true, UKeyCode::kReturn, true, "Verse 2", "UPasswordDisplay"},
        {"password cancelled", true, UKeyCode::kEscape, false, "unchanged", "UPasswordDisplay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string className, startText;
        bool masked = false, onlyStars = true;
        user.action = [&](UModalDialog& dialog) {
            EXPECT_TRUE(dialog.isTypeOf("UCommonDialog"));
            if (UView* focus = dialog.getFocusView()) className = focus->getClassName();
            if (UTextEdit* field = typeInto(dialog, u"Verse 2")) {
                if (MsTextEdit* edit = field->getNativeEdit()) {
                    masked = edit->isMasked();
                    RecordingDrawDevice device;
                    edit->draw(device, true);
                    for (const std::u16string& s : device.strings)
                        if (s.find_first_not_of(u'*') != std::u16string::npos) onlyStars = false;
                }
            }
            press(c.closeKey);
        };
        String out(u"unchanged");
        const bool confirmed = c.password ? askPassword(u"Key", u"Password:", u"old", out)
                                          : askText(u"Name", u"Take name:", u"old", out);
        EXPECT_EQ(confirmed, c.confirmed);
        EXPECT_EQ(utf8(out), c.out);
        EXPECT_EQ(className, c.fieldClass);
        EXPECT_EQ(masked, c.password);
        EXPECT_EQ(onlyStars, c.password) << "a password field shows only stars while typing";
        EXPECT_EQ(desktop->getWindowCount(), 0);
    }
}

TEST_F(CommonPrompt, askFloatAnswersTheNumberInItsRangeAndZeroOnCancel) {
    struct Case {
        const char16* typed;
        uint8 closeKey;
        float answer;
    };
    const Case cases[] = {{u"2.5", UKeyCode::kReturn, 2.5f},
                          {u"12", UKeyCode::kReturn, 10.f},
                          {u"2.5", UKeyCode::kEscape, 0.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(utf8(ConstString(c.typed)));
        user.action = [&](UModalDialog& dialog) {
            typeInto(dialog, c.typed);
            press(c.closeKey);
        };
        EXPECT_FLOAT_EQ(askFloat(u"Tempo", u"Factor:", 1.f, 0.5f, 10.f), c.answer);
    }
}

TEST_F(CommonPrompt, askLoginAnswersTheNameAndThePassword) {
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "confirmed" : "cancelled");
        std::string firstFocus;
        bool passwordMasked = false;
        user.action = [&](UModalDialog& dialog) {
            if (UView* focus = dialog.getFocusView()) firstFocus = utf8(focus->getName());
            typeInto(dialog, u"ada");
            UController::instance()->onKeyDown(UKeyCode(0, UKeyCode::kTab, 0));
            if (UView* focus = dialog.getFocusView(); focus && focus->isTypeOf("UPasswordDisplay")) {
                auto* field = static_cast<UTextEdit*>(focus);
                field->setEditText(u"");
                typeText(u"s3cret");
                passwordMasked = field->getNativeEdit() && field->getNativeEdit()->isMasked();
            }
            press(confirm ? UKeyCode::kReturn : UKeyCode::kEscape);
        };
        String name(u"-"), password(u"-");
        EXPECT_EQ(askLogin(u"Server", u"Log in to the server", u"guest", u"", name, password), confirm);
        EXPECT_EQ(firstFocus, "Name") << "the name field has the focus";
        EXPECT_TRUE(passwordMasked);
        EXPECT_EQ(utf8(name), confirm ? "ada" : "-");
        EXPECT_EQ(utf8(password), confirm ? "s3cret" : "-");
    }
}

TEST_F(CommonPrompt, unattendedTheTextPromptsAnswerFalse) {
    UModalDialog::setShowsWindows(false);
    user.action = [](UModalDialog&) { ADD_FAILURE() << "no window expected"; };
    String out(u"kept"), name(u"kept"), password(u"kept");
    EXPECT_FALSE(askText(u"T", u"P", u"x", out));
    EXPECT_FALSE(askPassword(u"T", u"P", u"x", out));
    EXPECT_FALSE(askLogin(u"T", nullptr, u"n", u"p", name, password));
    EXPECT_EQ(utf8(out), "kept");
    EXPECT_EQ(utf8(password), "kept");
}

// The values the skin's look binds to, by name and tag; only OK (tag 1) confirms.
TEST_F(CommonPrompt, theDialogsValuesAndButtons) {
    auto* dialog = new UCommonDialog(URect(FRect(0, 0, 350, 100)), u"Rename", 0, UCommonDialog::kTextInput,
                                     u"New name:");
    struct Case {
        const char8* name;
        int32 tag;
        std::string text;
    };
    const Case cases[] = {{UCommonDialog::kTitleValue, UCommonDialog::kTitleTag, "Rename"},
                          {UCommonDialog::kTypeValue, UCommonDialog::kTypeTag, "2"},
                          {UCommonDialog::kPromptValue, UCommonDialog::kPromptTag, "New name:"}};
    for (const Case& c : cases) {
        UValue* value = dialog->getValues()->findValue(c.name);
        ASSERT_NE(value, nullptr) << c.name;
        EXPECT_EQ(value->getTag(), c.tag);
        String text;
        value->toString(text);
        EXPECT_EQ(utf8(text), c.text);
    }
    UValue* input = dialog->getValues()->findValue(UCommonDialog::kUserInputValue);
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(input->isTypeOf("UValueProxy"));
    auto* text = new UStringValue(u"linked");
    dialog->setUserInput(text);
    String shown;
    input->toString(shown);
    EXPECT_EQ(utf8(shown), "linked");
    dialog->setUserInput(nullptr);
    text->release();
    EXPECT_FALSE(dialog->hasTemplate()) << "no skin gives it a look";
    EXPECT_EQ(dialog->getStyle() & UCommonDialog::kBuiltInStyle, UCommonDialog::kBuiltInStyle);
    dialog->release();
}

// With the skin's "CommonDialog", askText links its value to "userinput" and focuses the input;
// a look without an input still links it but focuses nothing.
TEST_F(CommonPrompt, theSkinsLookBindsTheInput) {
    struct Case {
        const char* fixture;
        bool hasInput;
        bool confirmed;
        std::string out;
    };
    const Case cases[] = {{"commondialog.xml", true, true, "typed"},
                          {"commondialog-noinput.xml", false, true, "old"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        InstalledSkin skin(c.fixture);
        bool templated = false, focused = false;
        user.action = [&](UModalDialog& dialog) {
            auto& common = static_cast<UCommonDialog&>(dialog);
            templated = common.hasTemplate();
            focused = common.getInputView() && dialog.getFocusView() == common.getInputView();
            if (focused) typeInto(dialog, u"typed");
            press(UKeyCode::kReturn);
        };
        String out;
        EXPECT_EQ(askText(u"Name", u"Take name:", u"old", out), c.confirmed);
        EXPECT_TRUE(templated);
        EXPECT_EQ(focused, c.hasInput);
        EXPECT_EQ(utf8(out), c.out);
    }
}

// The skin's look with a skinstyle bit shows the scheme's "windowTransparency" colour as
// see-through; a look without one, or a scheme without that colour, leaves the window opaque.
TEST_F(CommonPrompt, aSkinnedLookTakesTheSchemesTransparencyColour) {
    struct Case {
        const char* fixture;
        bool schemeKnows;
        bool applied;
    };
    const Case cases[] = {
        {"commondialog-styled.xml", true, true},
        {"commondialog-styled.xml", false, false},
        {"commondialog.xml", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + (c.schemeKnows ? " with the colour" : " without the colour"));
        ScopedDefaultScheme scheme;
        if (c.schemeKnows) scheme.get().setNamedColor(UScheme::kWindowTransparencyColor, UColor(0xFF00FF00u));
        InstalledSkin skin(c.fixture);
        bool templated = false;
        size_t calls = 0;
        uint32 colour = 0;
        user.action = [&](UModalDialog& dialog) {
            templated = static_cast<UCommonDialog&>(dialog).hasTemplate();
            if (FakePlatformWindow* fake = user.fakeOf(&dialog)) {
                calls = fake->callsStartingWith("setTransparencyColor").size();
                colour = fake->transparencyARGB;
            }
            press(UKeyCode::kEscape);
        };
        String out;
        EXPECT_FALSE(askText(u"Name", u"Take name:", u"old", out));
        EXPECT_TRUE(templated);
        EXPECT_EQ(calls, c.applied ? 1u : 0u);
        if (c.applied) {
            EXPECT_EQ(colour, 0xFF00FF00u);
        }
    }
}

// A title that needs more room than its view has widens the dialog by the difference, half on
// each side, once the dialog is attached.
TEST_F(CommonPrompt, aTitleThatDoesNotFitWidensTheDialogSymmetrically) {
    InstalledSkin skin("commondialog.xml");
    for (const char16* title : {u"T", u"A title much longer than the view it sits in"}) {
        SCOPED_TRACE(utf8(ConstString(title)));
        auto* dialog =
            new UCommonDialog(URect(FRect(100, 100, 450, 200)), title, 0, UCommonDialog::kTextInput, nullptr);
        ASSERT_TRUE(dialog->hasTemplate());
        ASSERT_NE(dialog->getTitleView(), nullptr);
        const FRect before = dialog->getFrameRect().rect;
        const int32 titleWidth = dialog->getTitleView()->getFrameRect().rect.getWidth();
        UView* view = dialog->getTitleView();
        const URect kept = view->getFrameRect();
        view->sizeToContent(0, -1);
        const int32 needed = view->getFrameRect().rect.getWidth();
        view->setSize(kept, false);
        dialog->attached(nullptr);
        const FRect after = dialog->getFrameRect().rect;
        const int32 more = needed > titleWidth ? needed - titleWidth : 0;
        EXPECT_EQ(before.left - after.left, more / 2);
        EXPECT_EQ(after.right - before.right, more / 2);
        if (std::u16string(title).size() > 10) {
            EXPECT_GT(more, 0) << "the long title needs more room";
        }
        dialog->release();
    }
}

// A dialog has the dialog look (title, frame, close button) and moves the focus with Tab, also
// when its caller or a skin template names a style of its own.
TEST_F(CommonPrompt, aDialogHasTheDialogLookWhateverStyleItIsGiven) {
    constexpr uint32 look = UWindow::kTitle | UWindow::kFrame | UWindow::kCloseButton;
    struct Case {
        const char* name;
        const char* fixture; // the skin for a common dialog, null for a plain modal dialog
        uint32 style;        // the style the caller passes
        bool decorated;      // title, frame and close button
        uint32 kept;         // bits that must stay set
    };
    const Case cases[] = {
        {"a plain dialog", nullptr, 0, true, UWindow::kDialogStyle | UWindow::kFocusNavigation},
        {"a dialog with a style of its own", nullptr, UWindow::kSizable, true,
         UWindow::kSizable | UWindow::kDialogStyle | UWindow::kFocusNavigation},
        {"a common dialog without a skin", "", 0, true, UWindow::kDialogStyle},
        {"a skin look without a style", "commondialog.xml", 0, true, UWindow::kDialogStyle},
        {"a skin look with its own style", "commondialog-styled.xml", 0, true,
         UWindow::kSkinStyle | UWindow::kDialogStyle | UWindow::kFocusNavigation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<InstalledSkin> skin;
        if (c.fixture && *c.fixture) skin = std::make_unique<InstalledSkin>(c.fixture);
        UModalDialog* dialog = c.fixture ? new UCommonDialog(URect(FRect(0, 0, 350, 100)), u"Rename", c.style,
                                                             UCommonDialog::kTextInput, u"New name:")
                                         : new UModalDialog(URect(FRect(0, 0, 350, 100)), c.style, u"Rename");
        EXPECT_EQ((dialog->getStyle() & look) == look, c.decorated);
        if (!c.decorated) {
            EXPECT_EQ(dialog->getStyle() & look, 0u);
        }
        EXPECT_EQ(dialog->getStyle() & c.kept, c.kept);
        dialog->release();
    }
}

} // namespace
