// The bitmap text switch: the fonts of its four looks fall back on each other, the look picks the
// font (disabled, pressed above the minimum, rollover while hovered, normal), the title measures
// in the normal font plus the inset, and the skin's "bitmaptextswitch" element builds one with the
// fonts its attributes or its "fontNames" list name.
#include "sequencer/ui/controls/buttons/ubitmaptextswitch.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/fonts/ubitmapfont.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uibuttonelements.h"
#include "sequencer/ui/values/uvalue.h"
#include "tests/ui/graphics/gdiplusbitmapfixture.h"

#include <gtest/gtest.h>

namespace {

class BitmapTextSwitchTest : public GdiPlusBitmapTest {
protected:
    void SetUp() override {
        GdiPlusBitmapTest::SetUp();
        for (UBitmapFont*& font : fonts) font = new UBitmapFont;
    }
    void TearDown() override {
        for (UBitmapFont* font : fonts) font->release();
        GdiPlusBitmapTest::TearDown();
    }
    UBitmapFont* fonts[4] = {};
};

} // namespace

TEST_F(BitmapTextSwitchTest, aLookWithoutItsOwnFontTakesTheOneBeforeIt) {
    UBitmapFont* n = fonts[0];
    UBitmapFont* p = fonts[1];
    UBitmapFont* r = fonts[2];
    UBitmapFont* d = fonts[3];
    struct Case {
        const char* name;
        UBitmapFont* given[4];
        UBitmapFont* expected[4];
    };
    const Case cases[] = {
        {"all four", {n, p, r, d}, {n, p, r, d}},
        {"no rollover: the pressed one, and disabled follows it", {n, p, nullptr, nullptr}, {n, p, p, p}},
        {"normal alone", {n, nullptr, nullptr, nullptr}, {n, n, n, n}},
        {"no pressed: rollover falls to the normal one", {n, nullptr, nullptr, d}, {n, n, n, d}},
        {"none", {nullptr, nullptr, nullptr, nullptr}, {nullptr, nullptr, nullptr, nullptr}},
        {"pressed without normal", {nullptr, p, nullptr, nullptr}, {nullptr, p, p, p}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const USkinFontSet set = USkinFontSet::withFallbacks(c.given[0], c.given[1], c.given[2], c.given[3]);
        EXPECT_EQ(set.normal, c.expected[0]);
        EXPECT_EQ(set.pressed, c.expected[1]);
        EXPECT_EQ(set.rollover, c.expected[2]);
        EXPECT_EQ(set.disabled, c.expected[3]);
    }
}

TEST_F(BitmapTextSwitchTest, theLookChoosesTheFont) {
    auto* button = new UBitmapTextSwitch(URect(FRect(0, 0, 80, 20)), nullptr, u"Rec",
                                         USwitchBase::kOnOff | USwitchBase::kRollover);
    button->setFontSet(USkinFontSet::withFallbacks(fonts[0], fonts[1], fonts[2], fonts[3]));
    UValue* value = button->getValue();
    EXPECT_EQ(button->getShownFont(), fonts[0]) << "normal";
    button->onMouseEnter(UPoint(1, 1));
    EXPECT_EQ(button->getShownFont(), fonts[2]) << "hovered";
    value->setValue(1);
    EXPECT_EQ(button->getShownFont(), fonts[1]) << "on wins over hovered";
    value->plugSetEnabled(false);
    EXPECT_EQ(button->getShownFont(), fonts[3]) << "disabled wins over everything";
    value->plugSetEnabled(true);
    value->setValue(0);
    button->onMouseExit(UPoint(1, 1));
    EXPECT_EQ(button->getShownFont(), fonts[0]);
    button->release();
}

TEST_F(BitmapTextSwitchTest, theTitleMeasuresInTheNormalFontPlusTheInset) {
    // 95 standard glyphs of 6 x 8 in one row: each character advances 6.
    UBitmap* glyphs = makeFilledBitmap(95 * 6, 8, 0xFFFFFFFF);
    auto* font = new UBitmapFont(glyphs, u"standard", 95, 0);
    glyphs->release();
    auto* button = new UBitmapTextSwitch(URect(FRect(0, 0, 80, 20)), nullptr, u"Play", USwitchBase::kPush);
    EXPECT_EQ(button->getTextWidth(), 0) << "no normal font";
    button->setFontSet(USkinFontSet::withFallbacks(nullptr, font, nullptr, nullptr));
    EXPECT_EQ(button->getTextWidth(), 0) << "only the normal font measures";
    button->setFontSet(USkinFontSet::withFallbacks(font, nullptr, nullptr, nullptr));
    button->setTextInset(3);
    EXPECT_EQ(button->getTextWidth(), 4 * 6 + 3);
    auto* copy = static_cast<UBitmapTextSwitch*>(button->clone());
    EXPECT_EQ(copy->getFontSet().normal, font);
    EXPECT_EQ(copy->getTextInset(), 3);
    EXPECT_TRUE(copy->isTypeOf("UTextSwitch"));
    copy->release();
    button->release();
    font->release();
}

TEST_F(BitmapTextSwitchTest, theElementsFontAttributesComeBeforeItsList) {
    struct Case {
        const char* name;
        const char8* attribute; // a look's own attribute, or null
        const char8* attributeValue;
        const char8* list;
        const char8* expected[4];
    };
    const Case cases[] = {
        {"the list in order", nullptr, nullptr, "a, b ,c,d", {"a", "b", "c", "d"}},
        {"a short list", nullptr, nullptr, "a", {"a", "", "", ""}},
        {"an attribute replaces its entry", "fontRollover", "own", "a,b,c", {"a", "b", "own", ""}},
        {"an attribute without list", "fontDisabled", "off", "", {"", "", "", "off"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UIAttributeList attributes;
        attributes.setValue("fontNames", c.list);
        if (c.attribute) attributes.setValue(c.attribute, c.attributeValue);
        UIBitmapTextSwitchElement element;
        element.readAttributes(attributes);
        for (int32 look = 0; look < 4; ++look) EXPECT_EQ(element.getLookFont(look), c.expected[look]) << look;
    }
}
