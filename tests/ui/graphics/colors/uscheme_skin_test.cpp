/*
 * Checks how a skin's colour, size and font entries change a scheme, how a scheme writes itself
 * back as entries, and how schemes enter and leave the name registry. The skin tests fill a
 * UISchemeElement, hand it to applySkinScheme and read the result by index, or through findColor
 * for a colour name that matches no index. Resetting, exporting and cloning are then checked
 * against that state. The registry is static, so its tests compare with the count taken at their
 * start and release the schemes they make.
 */
#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/colors/usystemscheme.h"
#include "sequencer/ui/graphics/drawing/upen.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/skin/uischemeelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/skin/uschemeclass.h"
#include "tests/ui/graphics/fakegraphics.h"

#include <gtest/gtest.h>

namespace {

UIColorElement* addColour(UISchemeElement& section, const char16* name, uint32 argb, int32 group = 0) {
    auto* entry = static_cast<UIColorElement*>(section.createEntry(UIElement::kColor, name));
    entry->setColor(UColor(argb));
    entry->setGroup(group);
    return entry;
}

void addSize(UISchemeElement& section, const char16* name, int32 value) {
    static_cast<UISizeElement*>(section.createEntry(UIElement::kSize, name))->setValue(value);
}

UIFontElement* addFont(UISchemeElement& section, const char16* name, const char16* face, int32 size) {
    auto* entry = static_cast<UIFontElement*>(section.createEntry(UIElement::kFont, name));
    entry->setFace(face);
    entry->setSize(size);
    return entry;
}

// A default scheme made ready for use, installed for the test and removed after it; the fake
// factory's collection has every face but "Missing".
class SchemeSkin : public FakeSchemeTest {
protected:
    // Only colours and fonts need this step, because the constructor already sets the metrics.
    void prepareScheme(UScheme& made) override {
        made.initColors();
        made.initFonts();
    }

    // Google Test builds a new fixture for each test, so entries added by one test never reach
    // another.
    UISchemeElement section;
};

} // namespace

TEST_F(SchemeSkin, colourEntriesSetIndexesByNameAndKeepOthersAsNamedColours) {
    // Kept from before the skin, so the reset at the end can be compared with what the scheme
    // really started with rather than with a fixed number.
    const uint32 systemFrameTop = scheme->getColor(7).getARGB();
    // "frametop" is the name of index 7 and "hyperlink" of index 35, so these entries set indexed
    // colours. "track.audio" matches no index, and neither does "Frametop" with its capital, so
    // both are stored as named colours.
    addColour(section, u"frametop", 0xFF112233u, 3);
    addColour(section, u"track.audio", 0xFF0000FFu, 4);
    addColour(section, u"track.audio", 0xFF00FF00u, 5);
    addColour(section, u"Frametop", 0xFF445566u);
    addColour(section, u"hyperlink", 0xFF010101u);
    addColour(section, u"hyperlink", 0xFF020202u);
    ASSERT_TRUE(scheme->applySkinScheme(section));
    EXPECT_TRUE(scheme->isSkinApplied());

    struct Case {
        int32 index;
        uint32 argb;
        int32 value;
    };
    // The entry's group becomes the colour value: 3 for index 7, and 0 for index 35, whose entries
    // left the group at its default. Index 35 was given twice and shows the later colour.
    const Case indexes[] = {{7, 0xFF112233u, 3}, {35, 0xFF020202u, 0}};
    for (const Case& c : indexes) {
        EXPECT_EQ(scheme->getColor(c.index).getARGB(), c.argb) << c.index;
        EXPECT_EQ(scheme->getPen(c.index).getColor().getARGB(), c.argb) << c.index;
        EXPECT_EQ(scheme->getColorValue(c.index), c.value) << c.index;
    }
    UColor found;
    ASSERT_TRUE(scheme->findColor("track.audio", found));
    EXPECT_EQ(found.getARGB(), 0xFF00FF00u) << "a later entry of the same name overwrites the colour";
    ASSERT_TRUE(scheme->findColor("Frametop", found)) << "names compare exactly";
    // Three entries but two names, since the second "track.audio" replaced the first instead of
    // adding to the list.
    EXPECT_EQ(scheme->countNamedColors(), 2);

    ASSERT_TRUE(scheme->resetToDefaults());
    EXPECT_FALSE(scheme->isSkinApplied());
    EXPECT_EQ(scheme->countNamedColors(), 0);
    EXPECT_FALSE(scheme->findColor("track.audio", found));
    EXPECT_EQ(scheme->getColor(7).getARGB(), systemFrameTop);
}

TEST_F(SchemeSkin, sizeAndFontEntriesApplyByNameAndOthersAreSkipped) {
    // A copy, not a reference, as a reference would follow the scheme's font and compare it with
    // itself below.
    const UFont labelBefore(scheme->getFont(1));
    addSize(section, u"margin", 6);
    addSize(section, u"dlg.btn.sizer.inset", 30);
    addSize(section, u"Margin", 99);
    addSize(section, u"nosuchmetric", 99);
    // The face is a list tried in order: "Missing" is not in the collection, so "Liberation Serif"
    // is taken, with this entry's size and style.
    addFont(section, u"message", u"Missing, Liberation Serif", 14)->setStyle(UIFontElement::kItalic);
    addFont(section, u"nosuchfont", u"Liberation Sans", 20);
    // No such face: the entry names a scheme font, so it stands for the default scheme's own.
    addFont(section, u"label", u"Missing", 20);
    // This child bears a metric's name but is a plain UIElement without a size, so it must be
    // passed over and leave metric 0 at 6.
    section.addChild(new UIElement(u"margin"));
    ASSERT_TRUE(scheme->applySkinScheme(section));

    EXPECT_EQ(scheme->getMetric(0), 6);
    EXPECT_EQ(scheme->getMetric(23), 30);
    // 99 is the value of the two size entries that match no metric. The loop leaves out the first
    // and last index, which the lines above pin to 6 and 30.
    for (int32 i = 1; i < UScheme::kMetricCount - 1; ++i) EXPECT_NE(scheme->getMetric(i), 99) << i;
    EXPECT_TRUE(scheme->getFont(0).getFaceName() == u"Liberation Serif");
    EXPECT_EQ(scheme->getFont(0).getSize(), 14);
    EXPECT_EQ(scheme->getFont(0).getStyle(), UFont::kItalic);
    EXPECT_TRUE(scheme->getFont(1) == labelBefore);

    // Without a default scheme such an entry resolves to nothing and the font stays.
    UScheme::setDefaultScheme(nullptr);
    UISchemeElement tab;
    addFont(tab, u"tab", u"Missing", 20);
    ASSERT_TRUE(scheme->applySkinScheme(tab));
    // Index 12 is "tab", which keeps its default size of 12 instead of taking the entry's 20.
    EXPECT_EQ(scheme->getFont(12).getSize(), 12);
    // The default scheme is static state, so it is put back before the test goes on.
    UScheme::setDefaultScheme(scheme);

    // Going back to the defaults gives the fonts back; the metrics the skin set stay, all but
    // the scroll bar width, which is read again.
    scheme->setMetric(UScheme::kScrollBarWidth, 40);
    ASSERT_TRUE(scheme->resetToDefaults());
    EXPECT_TRUE(scheme->getFont(0).getFaceName().isEmpty());
    EXPECT_EQ(scheme->getFont(0).getSize(), 12);
    EXPECT_EQ(scheme->getMetric(0), 6);
    EXPECT_EQ(scheme->getMetric(UScheme::kScrollBarWidth), 17);
}

TEST_F(SchemeSkin, exportWritesOneEntryPerIndexAndReplacesOnlyItsKind) {
    scheme->setColor(17, UColor(0xFF203040u), 7);
    scheme->setMetric(0, 5);
    addColour(section, u"old", 0xFF000000u);
    addSize(section, u"keep", 1);
    // With true, entries of the exported kind are removed first: "old" goes, the size entry "keep"
    // stays, and one entry per colour index follows.
    scheme->exportColors(section, true);
    ASSERT_EQ(section.countChildren(), 1 + UScheme::kColorCount);
    EXPECT_EQ(section.getChild(0)->getKind(), UIElement::kSize) << "only colour entries were replaced";
    // "keep" is child 0, so colour index i sits at child 1 + i.
    auto* windowBack = static_cast<UIColorElement*>(section.getChild(1 + 17));
    EXPECT_TRUE(windowBack->getName() == u"windowback");
    EXPECT_EQ(windowBack->getColor().getARGB(), 0xFF203040u);
    EXPECT_EQ(windowBack->getGroup(), 7);
    // With false nothing is removed, so a second full set is appended to the first.
    scheme->exportColors(section, false);
    EXPECT_EQ(section.countChildren(), 1 + 2 * UScheme::kColorCount);

    UISchemeElement fresh;
    scheme->exportMetrics(fresh, true);
    // Replacing fonts leaves the metrics just written in place, so font index i is found at child
    // kMetricCount + i.
    scheme->exportFonts(fresh, true);
    ASSERT_EQ(fresh.countChildren(), UScheme::kMetricCount + UScheme::kFontCount);
    auto* margin = static_cast<UISizeElement*>(fresh.getChild(0));
    EXPECT_TRUE(margin->getName() == u"margin");
    EXPECT_EQ(margin->getValue(), 5);
    auto* dataXL = static_cast<UIFontElement*>(fresh.getChild(UScheme::kMetricCount + 8));
    EXPECT_TRUE(dataXL->getName() == u"dataXL");
    EXPECT_EQ(dataXL->getSize(), 16);
    EXPECT_EQ(dataXL->getStyle(), UFont::kBold);

    // What one scheme exports, another reads back.
    scheme->exportColors(fresh, true);
    // Made without initColors or initFonts, so its matching colours and fonts must come from the
    // entries it reads.
    auto* other = new UScheme;
    other->applySkinScheme(fresh);
    for (int32 i = 0; i < UScheme::kColorCount; ++i)
        EXPECT_EQ(other->getColor(i).getARGB(), scheme->getColor(i).getARGB()) << i;
    for (int32 i = 0; i < UScheme::kMetricCount; ++i)
        EXPECT_EQ(other->getMetric(i), scheme->getMetric(i)) << i;
    for (int32 i = 0; i < UScheme::kFontCount; ++i) {
        EXPECT_EQ(other->getFont(i).getSize(), scheme->getFont(i).getSize()) << i;
        EXPECT_EQ(other->getFont(i).getStyle(), scheme->getFont(i).getStyle()) << i;
    }
    // Every exported colour name was recognised as an index, so none ended up in the named list.
    EXPECT_EQ(other->countNamedColors(), 0);
    other->release();
}

TEST_F(SchemeSkin, copiesCarryTheSkinStateAndTheirOwnNamedColours) {
    addColour(section, u"meter.peak", 0xFFFF0000u);
    addColour(section, u"buttonface", 0xFF808080u, 2);
    scheme->applySkinScheme(section);
    auto* copy = static_cast<UScheme*>(scheme->clone());
    EXPECT_TRUE(copy->isSkinApplied());
    EXPECT_EQ(copy->getColorValue(0), 2);
    // Changed after cloning: the copy must still answer the red it was cloned with.
    scheme->setNamedColor("meter.peak", UColor(0xFF00FF00u));
    UColor found;
    ASSERT_TRUE(copy->findColor("meter.peak", found));
    EXPECT_EQ(found.getARGB(), 0xFFFF0000u);
    copy->release();
}

TEST(USystemSchemeRegistry, newSystemSchemesRegisterAsSystemAndLeaveWhenReleased) {
    const int32 before = USchemeClass::countClasses();
    auto* system = new USystemScheme;
    EXPECT_EQ(USchemeClass::countClasses(), before + 1);
    EXPECT_EQ(USchemeClass::lookup("system"), system);
    EXPECT_EQ(UIWizard::findScheme("system"), system);
    // The copy is released before the original to show that its going does not take the original's
    // "system" entry along.
    auto* copy = static_cast<USystemScheme*>(system->clone());
    EXPECT_EQ(USchemeClass::countClasses(), before + 1) << "copies are not registered";
    copy->release();
    EXPECT_EQ(USchemeClass::lookup("system"), system);
    system->release();
    EXPECT_EQ(USchemeClass::countClasses(), before);
    EXPECT_EQ(USchemeClass::lookup("system"), nullptr) << "no pointer to a scheme that is gone";
}

// Any scheme, not only the system scheme, leaves the registry when it goes: a skin naming it
// afterwards finds nothing rather than a scheme that no longer exists.
TEST(USchemeRegistry, aReleasedSchemeIsNoLongerFoundUnderItsNames) {
    const int32 before = USchemeClass::countClasses();
    auto* studio = new UScheme;
    auto* kept = new UScheme;
    ASSERT_TRUE(USchemeClass::registerClass("studio", studio));
    ASSERT_TRUE(USchemeClass::registerClass("studio.dark", studio));
    ASSERT_TRUE(USchemeClass::registerClass("kept", kept));
    EXPECT_EQ(UIWizard::findScheme("studio"), studio);
    // One release ends the scheme although it is registered twice, so the registry does not keep
    // it alive, and both of its names must go while "kept" stays.
    studio->release();
    EXPECT_EQ(USchemeClass::lookup("studio"), nullptr);
    EXPECT_EQ(USchemeClass::lookup("studio.dark"), nullptr);
    EXPECT_EQ(UIWizard::findScheme("studio"), nullptr);
    EXPECT_EQ(USchemeClass::lookup("kept"), kept);
    kept->release();
    EXPECT_EQ(USchemeClass::countClasses(), before);
}
