// The bitmap text button: the scheme's size when given none, growing to its title by its attach
// flags and never narrower, a click released inside (or Return, Enter) setting the maximum as a
// user edit, the shortcut's underline under its first letter in either case and its tooltip.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/flocale.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/controls/buttons/ubmptextbutton.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/fonts/ubitmapfont.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "tests/support/ui/scopeddefaultscheme.h"
#include "tests/support/ui/valuetest.h"
#include "tests/ui/graphics/gdiplusbitmapfixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace {

using ButtonEdits = EditNotes;
using ScriptedBmpButton = ScriptedMouse<UBmpTextButton>;

int32 titleWidth(const char16* text) {
    const UScheme* scheme = UScheme::getActiveScheme(UScheme::getDefaultScheme());
    const UFont font = scheme ? scheme->getFont(1) : UFont();
    return font.getStringWidth(text);
}

} // namespace

TEST(UBmpTextButton, growsToItsTitleByItsAttachFlagsAndNeverNarrows) {
    const char16* title = u"A rather long button title";
    const int32 wanted = titleWidth(title) + UBmpTextButton::kTitleMargin;
    ASSERT_GT(wanted, 60);
    struct Case {
        const char8* name;
        uint32 attach;
        FRect expected;
    };
    const Case cases[] = {
        {"left only: the right edge moves", UView::kAttachLeft, FRect(100, 0, 100 + wanted, 20)},
        {"right only: the left edge moves", UView::kAttachRight, FRect(160 - wanted, 0, 160, 20)},
        {"both: the centre stays", UView::kAttachLeft | UView::kAttachRight,
         FRect((260 - wanted) / 2, 0, (260 - wanted) / 2 + wanted, 20)},
        {"none: the centre stays", 0, FRect((260 - wanted) / 2, 0, (260 - wanted) / 2 + wanted, 20)},
    };
    for (const Case& c : cases) {
        UBmpTextButton button(URect(FRect(100, 0, 160, 20)), u"", nullptr, 0, nullptr);
        button.setAttach(c.attach);
        button.setName(title);
        EXPECT_EQ(button.getFrameRect().rect, c.expected) << c.name;
    }
    UBmpTextButton wide(URect(FRect(0, 0, 900, 20)), u"", nullptr, 0, nullptr);
    wide.setName(u"OK");
    EXPECT_EQ(wide.getFrameRect().rect.getWidth(), 900) << "never narrower";
}

TEST(UBmpTextButton, anEmptySizeTakesTheSchemesButtonSize) {
    ScopedDefaultScheme installed;
    UScheme* scheme = UScheme::getActiveScheme(UScheme::getDefaultScheme());
    ASSERT_NE(scheme, nullptr);
    UBmpTextButton button(URect(), nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(button.getFrameRect().rect.getWidth(), scheme->getMetric(UScheme::kButtonWidth));
    EXPECT_EQ(button.getFrameRect().rect.getHeight(), scheme->getMetric(UScheme::kButtonHeight));
}

TEST(UBmpTextButton, aClickReleasedInsideOrReturnSetsTheMaximum) {
    struct Case {
        const char8* name;
        std::deque<UPoint> drag;
        std::vector<int32> reported;
    };
    const Case cases[] = {
        {"a click", {}, {1}},
        {"released outside", {UPoint(5, 5), UPoint(500, 5)}, {}},
        {"back inside before release", {UPoint(500, 5), UPoint(6, 6)}, {1}},
    };
    for (const Case& c : cases) {
        ButtonEdits edits;
        auto* value = new UIntValue(0, 1);
        value->setController(&edits, 0, false);
        ScriptedBmpButton button(URect(FRect(0, 0, 300, 20)), u"Go", value, 0, nullptr);
        button.script = c.drag;
        EXPECT_TRUE(button.onMouseDown(UPoint(4, 4))) << c.name;
        EXPECT_EQ(edits.states, c.reported) << c.name;
        EXPECT_EQ(button.getState() & (UBmpTextButton::kPressedState | UBmpTextButton::kMouseOver), 0)
            << c.name;
        value->setController(nullptr, 0, false);
        value->release();
    }
    ButtonEdits edits;
    auto* value = new UIntValue(0, 1);
    value->setController(&edits, 0, false);
    UBmpTextButton button(URect(FRect(0, 0, 300, 20)), u"Go", value, 0, nullptr);
    EXPECT_TRUE(button.onKeyDown(UKeyCode(0, UKeyCode::kReturn, 0)));
    EXPECT_TRUE(button.onKeyDown(UKeyCode(0, UKeyCode::kEnter, 0)));
    EXPECT_FALSE(button.onKeyDown(UKeyCode(u'a', 0, 0)));
    EXPECT_EQ(edits.states.size(), 2u);
    auto* wheel = new FMessage(UDesktop::kWheelMessage);
    wheel->setFloat(UDesktop::kWheelDistanceKey, 1.0);
    EXPECT_EQ(button.handleMessage(wheel), 0) << "the wheel is not the button's";
    wheel->release();
    EXPECT_EQ(edits.states.size(), 2u);
    value->setController(nullptr, 0, false);
    value->release();
}

TEST(UBmpTextButton, theShortcutIsUnderlinedUnderItsFirstLetterInEitherCase) {
    struct Case {
        const char16* title;
        char16 key;
        int32 before; // characters ahead of the underlined one; -1: none
    };
    const Case cases[] = {
        {u"Save", u's', 0}, {u"Skip", u'K', 1}, {u"Mississippi", u's', 2}, {u"Save", u'x', -1}};
    for (const Case& c : cases) {
        UBmpTextButton button(URect(FRect(0, 0, 300, 20)), c.title, nullptr, 0, nullptr);
        button.setShortcut(UKeyCode(c.key, 0, 0));
        const FRect& line = button.getUnderline();
        UKeyCode stored;
        EXPECT_TRUE(button.getShortcut(stored));
        EXPECT_EQ(stored.character, c.key);
        String keyText;
        UKeyCode(c.key, 0, 0).toString(keyText);
        String tip(c.title);
        tip.append(u" (").append(keyText).append(u")");
        EXPECT_EQ(button.getTooltipText(), tip) << "the tooltip names the key, underlined or not";
        if (c.before < 0) {
            EXPECT_TRUE(line.isEmpty());
            continue;
        }
        const UScheme* scheme = UScheme::getActiveScheme(UScheme::getDefaultScheme());
        const UFont font = scheme ? scheme->getFont(1) : UFont();
        const int32 left = (300 - font.getStringWidth(c.title)) / 2;
        EXPECT_EQ(line.left, left + font.getStringWidth(String(c.title, c.before).text16()));
        EXPECT_EQ(line.right, left + font.getStringWidth(String(c.title, c.before + 1).text16()));
        EXPECT_EQ(line.getHeight(), 2);
    }
    UBmpTextButton none(URect(FRect(0, 0, 300, 20)), u"Save", nullptr, 0, nullptr);
    UKeyCode out;
    EXPECT_FALSE(none.getShortcut(out));
}

// A skin font whose every character advances 6 pixels and which is 8 pixels high.
class BmpTextButtonSkinFont : public GdiPlusBitmapTest {
protected:
    void SetUp() override {
        GdiPlusBitmapTest::SetUp();
        UBitmap* glyphs = makeFilledBitmap(95 * 6, 8, 0xFFFFFFFF);
        for (UBitmapFont*& font : fonts) font = new UBitmapFont(glyphs, u"standard", 95, 0);
        glyphs->release();
    }
    void TearDown() override {
        for (UBitmapFont* font : fonts) font->release();
        GdiPlusBitmapTest::TearDown();
    }
    UBitmapFont* fonts[4] = {};
};

TEST_F(BmpTextButtonSkinFont, theLookChoosesTheSkinFontAndItMeasuresTheTitle) {
    auto* value = new UIntValue(0, 1);
    UBmpTextButton button(URect(FRect(0, 0, 20, 20)), u"Record", value, 0, nullptr);
    button.setFontSet(USkinFontSet::withFallbacks(fonts[0], fonts[1], fonts[2], fonts[3]));
    EXPECT_EQ(button.getStateFont(), fonts[0]) << "normal";
    button.onMouseEnter(UPoint(1, 1));
    EXPECT_EQ(button.getStateFont(), fonts[2]) << "mouse over";
    button.onMouseExit(UPoint(1, 1));
    value->plugSetEnabled(false);
    EXPECT_EQ(button.getStateFont(), fonts[3]) << "disabled";
    value->plugSetEnabled(true);
    button.sizeToContent(0, 0);
    EXPECT_EQ(button.getFrameRect().rect.getWidth(), 6 * 6 + UBmpTextButton::kTitleMargin)
        << "the skin font's width of the title";

    // The underline in the skin font: centred text, below the font's height.
    button.setSize(URect(FRect(0, 0, 100, 20)), false);
    button.setShortcut(UKeyCode(u'c', 0, 0));
    const FRect& line = button.getUnderline();
    const int32 left = (100 - 6 * 6) / 2;
    EXPECT_EQ(line.left, left + 2 * 6) << "under the \"c\" of Record";
    EXPECT_EQ(line.right, left + 3 * 6);
    EXPECT_EQ(line.top, (20 - 8) / 2 + 8);
    EXPECT_EQ(line.getHeight(), 2);
    value->release();
}

TEST(UBmpTextButton, anEastAsianInterfaceShowsTheShortcutLetterAfterTheTitle) {
    struct Case {
        int32 language;
        char16 key; // 0: no shortcut
        const char16* shown;
    };
    // English, Japanese, Chinese, Korean, German.
    const Case cases[] = {{0, u'S', u"Save"},      {3, u'S', u"Save (S)"}, {9, u'S', u"Save (S)"},
                          {17, u's', u"Save (s)"}, {1, u'S', u"Save"},     {3, 0, u"Save"}};
    FLocale* locale = FLocale::instance();
    const int32 before = locale->getLanguageIndex();
    for (const Case& c : cases) {
        locale->setLanguageIndex(c.language);
        UBmpTextButton button(URect(FRect(0, 0, 300, 20)), u"Save", nullptr, 0, nullptr);
        if (c.key) button.setShortcut(UKeyCode(c.key, 0, 0));
        EXPECT_EQ(button.getShownText(), String(c.shown)) << c.language;
    }
    locale->setLanguageIndex(before);
}
