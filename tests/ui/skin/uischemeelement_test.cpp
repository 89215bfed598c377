/*
 * Checks the scheme side of a skin: the element tree, the colour, size and font entries of a
 * scheme section, and the lookups by name in descriptions, the wizard and the scheme class
 * registry. Entries are made either directly through createEntry or by reading the tags of a
 * fixture file, and a finished section is applied to a default scheme whose colours and metrics
 * are then compared. The font tests run on a fake graphics factory whose installed faces can be
 * switched off. The wizard, the default and dialog schemes and the registry are shared state, so
 * the tests that change them put them back before they release their objects.
 */
#include "sequencer/ui/skin/uischemeelement.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/fonts/ufont.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiskintags.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/skin/uschemeclass.h"
#include "tests/ui/graphics/fakegraphics.h"
#include "tests/ui/skin/skinpackfixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Lists the kinds of the direct children in order, so one comparison checks their number, their
// kinds and their sequence.
std::vector<int32> kindsOf(const UIElement& parent) {
    std::vector<int32> kinds;
    for (int32 i = 0; i < parent.countChildren(); ++i) kinds.push_back(parent.getChild(i)->getKind());
    return kinds;
}

// Counts destructions, to show who owns an element.
class CountedElement : public UIElement {
public:
    explicit CountedElement(int32& destroyed) : destroyed(destroyed) {}
    ~CountedElement() override { destroyed++; }
    // Refers to the test's own counter, which therefore must outlive the element.
    int32& destroyed;
};

} // namespace

TEST(UIElement, ownsItsChildrenAndDetachesOnRemoval) {
    int32 destroyed = 0;
    // Made with new, so the test decides when the tree goes and can count the destructions right
    // after it.
    auto* root = new UIElement(u"root");
    auto* kept = new CountedElement(destroyed);
    auto* nested = new CountedElement(destroyed);
    // A successful addChild hands the element to its parent. From here on root owns kept, and kept
    // owns nested.
    ASSERT_TRUE(root->addChild(kept));
    ASSERT_TRUE(kept->addChild(nested));
    EXPECT_EQ(kept->getParent(), root);
    // The refused calls must leave the tree as it was. If nested could hang under two parents,
    // both would destroy it.
    EXPECT_FALSE(root->addChild(nested)) << "an element has one parent";
    EXPECT_FALSE(root->addChild(nullptr));
    EXPECT_FALSE(root->addChild(root));
    // Root has one child at this point, so 1 is the first index past the end. Indexes outside the
    // range give null.
    EXPECT_EQ(root->getChild(1), nullptr);
    EXPECT_EQ(root->getChild(-1), nullptr);

    auto* detached = new CountedElement(destroyed);
    root->addChild(detached);
    // Removal gives ownership back to the caller and clears the parent link. The second call finds
    // nothing to remove and reports false.
    ASSERT_TRUE(root->removeChild(detached));
    EXPECT_FALSE(root->removeChild(detached));
    EXPECT_EQ(detached->getParent(), nullptr);
    // Destroys kept, and through it nested, which makes 2. The detached element no longer belongs
    // to the tree and is deleted by the test itself, as the third.
    delete root;
    EXPECT_EQ(destroyed, 2) << "the tree destroyed its two, the detached one is the caller's";
    delete detached;
    EXPECT_EQ(destroyed, 3);
}

TEST(UISchemeElement, makesEntriesByKindAndRemovesAllOfOneKind) {
    UISchemeElement section;
    struct Case {
        int32 kind;
        bool made;
    };
    // A section makes entries of three kinds. For a section, the unknown kind or a number without
    // a kind it returns null and adds no child, which the list of kinds after the loop confirms.
    const Case cases[] = {{UIElement::kColor, true},   {UIElement::kSize, true},     {UIElement::kFont, true},
                          {UIElement::kScheme, false}, {UIElement::kUnknown, false}, {99, false}};
    for (const Case& c : cases) {
        UIElement* entry = section.createEntry(c.kind, u"margin");
        EXPECT_EQ(entry != nullptr, c.made) << c.kind;
        if (!entry) continue;
        EXPECT_EQ(entry->getKind(), c.kind);
        EXPECT_TRUE(entry->isKindOf(c.kind));
        // The unknown kind acts as the base that these entries match, although getKind reports
        // their own kind.
        EXPECT_TRUE(entry->isKindOf(UIElement::kUnknown));
        EXPECT_FALSE(entry->isKindOf(UIElement::kScheme));
        EXPECT_EQ(entry->getParent(), &section);
    }
    // A second colour, added at the end. The children are now colour, size, font, colour, so this
    // one has index 3 and removing the colours must take the first and the last.
    section.createEntry(UIElement::kColor, u"frame");
    EXPECT_EQ(kindsOf(section),
              (std::vector<int32>{UIElement::kColor, UIElement::kSize, UIElement::kFont, UIElement::kColor}));
    EXPECT_EQ(section.findEntry(UIElement::kColor, u"frame"), section.getChild(3));
    // Names are compared with regard to case, and the kind has to match as well: there is a
    // "frame", but it is not a size.
    EXPECT_EQ(section.findEntry(UIElement::kColor, u"Frame"), nullptr);
    EXPECT_EQ(section.findEntry(UIElement::kSize, u"frame"), nullptr);
    // The result is the number of entries removed, and the remaining ones keep their order. A
    // second call has nothing left to remove and gives 0.
    EXPECT_EQ(section.removeEntries(UIElement::kColor), 2);
    EXPECT_EQ(kindsOf(section), (std::vector<int32>{UIElement::kSize, UIElement::kFont}));
    EXPECT_EQ(section.removeEntries(UIElement::kColor), 0);
}

TEST(UISchemeElement, entriesStartWithTheirDefaults) {
    // A colour entry starts as opaque black in no group, not as a transparent colour.
    const UIColorElement colour(u"c");
    EXPECT_EQ(colour.getColor().getARGB(), 0xFF000000u);
    EXPECT_EQ(colour.getGroup(), 0);
    EXPECT_EQ(UISizeElement(u"s").getValue(), 0);
    // Without a face and a name the font has nothing to be looked up by and is not valid. A name
    // alone is enough, as the last line of the test shows.
    const UIFontElement font;
    EXPECT_EQ(font.getSize(), 12);
    EXPECT_EQ(font.getStyle(), 0);
    EXPECT_EQ(font.getMode(), 0);
    EXPECT_TRUE(font.getColorText() == u"black");
    EXPECT_FALSE(font.isValid()) << "neither face nor name";
    EXPECT_TRUE(UIFontElement(u"label").isValid());
}

TEST(UIDescription, findsAndSetsColoursOfTheSchemeSection) {
    auto* description = new UIDescription;
    // A value that is neither set nor expected later, so the check after the failed lookup shows
    // that the output is left alone.
    UColor out(0xFF010203u);
    EXPECT_FALSE(description->findColor("panel", out));
    EXPECT_EQ(out.getARGB(), 0xFF010203u);
    description->setColor("panel", UColor(0xFF445566u));
    // The same name again must overwrite the first entry. With the size added below, the section
    // then has 2 children; a second colour entry would make it 3.
    description->setColor("panel", UColor(0xFF778899u));
    description->getScheme().createEntry(UIElement::kSize, u"other");
    EXPECT_EQ(description->getScheme().countChildren(), 2) << "an existing entry is overwritten";
    ASSERT_TRUE(description->findColor("panel", out));
    EXPECT_EQ(out.getARGB(), 0xFF778899u);
    EXPECT_FALSE(description->findColor("other", out)) << "only colour entries";
    EXPECT_FALSE(description->findColor(nullptr, out));
    description->release();
}

TEST(UIWizard, answersAnEmptyDescriptionUntilASkinLoadsAndKnowsTheFrameStyles) {
    // Without a skin the callers still get a description to look names up in: an empty one, the
    // same at every call, and a fresh empty one after the installed one is dropped.
    UIWizard* wizard = UIWizard::instance();
    // The wizard owns this description, so the test does not release it and no longer uses the
    // pointer once another one has been set.
    UIDescription* empty = wizard->getDescription();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->countTemplates(), 0);
    int32 define = 0;
    EXPECT_FALSE(empty->findDefine("project.timescale.offset", define));
    EXPECT_EQ(wizard->getDescription(), empty);
    auto* loaded = new UIDescription;
    wizard->setDescription(loaded);
    EXPECT_EQ(wizard->getDescription(), loaded);
    // Drops the installed description before its last reference is released, so that the shared
    // wizard does not go on pointing to it. Tests that run later find an empty description again.
    wizard->setDescription(nullptr);
    loaded->release();
    ASSERT_NE(wizard->getDescription(), nullptr);
    EXPECT_EQ(wizard->getDescription()->countTemplates(), 0);
    struct Case {
        const char8* keyword;
        bool known;
        int32 type;
    };
    // Keywords are matched with regard to case. Frame parts have numbers from 0 upwards, the
    // solid, framed, invisible and mouse styles have negative ones, so a negative type is no sign
    // of failure; the returned bool is.
    const Case cases[] = {
        {"workarea", true, 0},         {"dialogframe", true, 2},     {"groupframe", true, 3},
        {"toptab-inactive", true, 14}, {"separator", true, 17},      {"menuarrow", true, 18},
        {"solidrect", true, -1},       {"solidroundrect", true, -2}, {"framerect", true, -3},
        {"frameroundrect", true, -4},  {"invisible", true, -5},      {"mousedowntrue", true, -6},
        {"wheelmovetrue", true, -7},   {"WorkArea", false, 42},      {"", false, 42},
        {nullptr, false, 42}};
    for (const Case& c : cases) {
        // 42 is no type of the table. An unknown, empty or null keyword has to leave it in place.
        int32 type = 42;
        EXPECT_EQ(UIWizard::parseFrameStyle(c.keyword, type), c.known) << (c.keyword ? c.keyword : "(null)");
        EXPECT_EQ(type, c.type);
    }
}

TEST(UIWizard, findsSchemesByRegistryThenMainAndDialog) {
    auto* main = new UScheme;
    auto* dialog = new UScheme;
    auto* named = new UScheme;
    UScheme::setDefaultScheme(main);
    UScheme::setDialogScheme(dialog);
    // The name "dialog" is now known twice, as a registered class and as the built-in name of the
    // dialog scheme. The registry wins, and once the entry is gone the same name leads to the
    // dialog scheme.
    USchemeClass::registerClass("dialog", named);
    EXPECT_EQ(UIWizard::findScheme("main"), main);
    EXPECT_EQ(UIWizard::findScheme("dialog"), named) << "a registered name comes first";
    USchemeClass::unregisterScheme(named);
    EXPECT_EQ(UIWizard::findScheme("dialog"), dialog);
    EXPECT_EQ(UIWizard::findScheme("Main"), nullptr);
    EXPECT_EQ(UIWizard::findScheme(""), nullptr);
    EXPECT_EQ(UIWizard::findScheme(nullptr), nullptr);
    // The shared pointers are cleared before the schemes are released, so they are not left
    // pointing at destroyed objects. "main" then finds nothing.
    UScheme::setDefaultScheme(nullptr);
    UScheme::setDialogScheme(nullptr);
    EXPECT_EQ(UIWizard::findScheme("main"), nullptr);
    named->release();
    dialog->release();
    main->release();
}

TEST(USchemeClass, registersDuplicatesAndFindsTheFirst) {
    auto* first = new UScheme;
    auto* second = new UScheme;
    // The registry is shared by the whole process, so the counts are compared with this starting
    // value and not with 0.
    const int32 before = USchemeClass::countClasses();
    EXPECT_TRUE(USchemeClass::registerClass("seqdialog2", first));
    // A name may be registered twice. Both entries count, and lookup answers with the one that
    // came first.
    EXPECT_TRUE(USchemeClass::registerClass("seqdialog2", second));
    EXPECT_FALSE(USchemeClass::registerClass(nullptr, first));
    EXPECT_FALSE(USchemeClass::registerClass("empty", nullptr));
    EXPECT_EQ(USchemeClass::countClasses(), before + 2);
    EXPECT_EQ(USchemeClass::lookup("seqdialog2"), first);
    EXPECT_EQ(USchemeClass::lookup("SeqDialog2"), nullptr);
    // Taking out the first entry uncovers the second under the same name. Both are out of the
    // registry before the schemes are released below.
    USchemeClass::unregisterScheme(first);
    EXPECT_EQ(USchemeClass::lookup("seqdialog2"), second);
    USchemeClass::unregisterScheme(second);
    EXPECT_EQ(USchemeClass::countClasses(), before);
    second->release();
    first->release();
}

namespace {

// The fake factory's collection has every face but "Missing".
class FontElement : public FakeSchemeTest {
protected:
    void prepareScheme(UScheme& made) override {
        // Sets up the scheme's own fonts, among which the last step of font resolving looks for a
        // name such as "dataXL".
        made.initFonts();
        made.setColor(0, UColor(0xFF000000u));
    }
};

} // namespace

TEST_F(FontElement, resolvesAnInstalledFaceThenAStandardFaceThenASchemeFont) {
    struct Case {
        const char* what;
        const char16* name;
        const char16* face;
        bool withFonts;
        int32 style;
        const char16* colour;
        bool resolved;
        const char16* expectedFace;
        int32 expectedSize;
        int32 expectedStyle;
        uint32 expectedColour;
    };
    // The rows follow the order of the search: installed faces from the comma separated list, with
    // spaces trimmed, then a standard face, then the scheme font with the entry's name. An
    // unreadable colour gives black. A scheme font keeps its own size, 16 instead of 14, and its
    // bold style unless the entry has a style. When nothing matches, the output stays as it was,
    // "Kept" at size 30.
    const Case cases[] = {
        {"the first installed face of the list", u"x", u" Missing ,  Liberation Mono ", true,
         UIFontElement::kBold, u"#FF0000", true, u"Liberation Mono", 14, UFont::kBold, 0xFFFF0000u},
        {"a standard face when nothing is installed", u"x", u"Missing, Helvetica", false,
         UIFontElement::kUnderline, u"nonsense", true, u"Microsoft Sans Serif", 14, UFont::kUnderline,
         0xFF000000u},
        {"the scheme font of the name, with the entry's style", u"dataXL", u"Missing", true,
         UIFontElement::kItalic, u"black", true, u"", 16, UFont::kItalic, 0xFF000000u},
        {"the scheme font keeps its style when the entry has none", u"dataXL", u"", false, 0, u"", true, u"",
         16, UFont::kBold, 0xFF000000u},
        {"nothing for another name", u"Data", u"Missing", true, 0, u"", false, u"Kept", 30, 0, 0xFF000000u},
        {"nothing for an empty entry", u"", u"", true, 0, u"", false, u"Kept", 30, 0, 0xFF000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        factory->withFonts = c.withFonts;
        // Cleared after withFonts has changed, so that a case does not work with faces remembered
        // from the case before.
        UFontFaceCache::clear();
        UIFontElement element(c.name);
        element.setFace(c.face);
        element.setSize(14);
        element.setStyle(c.style);
        element.setMode(1);
        element.setColorText(c.colour);
        // A recognisable font with values that no successful case expects, so an untouched output
        // can be told from a resolved one.
        UFont out(u"Kept", 30, 0, 0, 1.0f);
        EXPECT_EQ(element.resolveFont(out), c.resolved);
        EXPECT_TRUE(out.getFaceName() == c.expectedFace) << String(out.getFaceName()).text8();
        EXPECT_EQ(out.getSize(), c.expectedSize);
        EXPECT_EQ(out.getStyle(), c.expectedStyle);
        EXPECT_EQ(out.getColor().getARGB(), c.expectedColour);
        // The entry's mode 1 is applied to each resolved font, also to one taken from the scheme.
        // The 0 is the mode that the untouched output started with.
        EXPECT_EQ(out.getMode(), c.resolved ? 1 : 0);
    }
}

namespace {

// The scheme fixture's elements, each read from its tag, in file order.
std::vector<std::unique_ptr<UIElement>> readSchemeFixture() {
    std::vector<std::unique_ptr<UIElement>> elements;
    for (const XmlTag& tag : skintest::fixtureTags("elements/scheme.xml")) {
        // The new element goes straight into a unique_ptr, so it is also freed when the next line
        // skips its tag.
        std::unique_ptr<UIElement> element(UIElement::createForKind(UISkinTags::findKind(tag.name.c_str())));
        // Skips tags that have no element kind, for which there is nothing to read into, and tags
        // at another depth than 2.
        if (!element || tag.depth != 2) continue;
        element->readAttributes(*skintest::attributesOf(tag));
        elements.push_back(std::move(element));
    }
    return elements;
}

UIElement* schemeEntryNamed(const std::vector<std::unique_ptr<UIElement>>& elements, int32 kind,
                            const char16* name) {
    // Gives the first element whose kind and name both match, or null. The vector keeps ownership,
    // so the pointer is good for as long as the vector holds the element.
    for (const auto& element : elements)
        if (element->getKind() == kind && element->getName() == name) return element.get();
    return nullptr;
}

// A default scheme whose margin differs from every value of the fixture.
class SchemeEntries : public FontElement {
protected:
    void prepareScheme(UScheme& made) override {
        // The base class has to run first: it sets up the fonts and the first colour, and the
        // margin is then added on top.
        FontElement::prepareScheme(made);
        UISchemeElement metrics;
        // The cast is right because createEntry was asked for a size, and metrics owns the entry.
        // The 9 is what tests expect for a size entry that takes its value from the default
        // scheme.
        static_cast<UISizeElement*>(metrics.createEntry(UIElement::kSize, u"margin"))->setValue(9);
        made.applySkinScheme(metrics);
    }
};

} // namespace

TEST_F(SchemeEntries, readEveryAttributeOfColoursSizesFontsAndDefines) {
    const auto elements = readSchemeFixture();
    ASSERT_FALSE(elements.empty());
    struct ColourCase {
        const char16* name;
        uint32 argb;
        int32 group;
    };
    // "sat" and "lum" stand as words in "sat25" and "lum50" too: a digit ends a word.
    for (const ColourCase& c : {ColourCase{u"frame", 0xFF102030u, 0x4 | 0x2 | 0x8 | 0x20000},
                                ColourCase{u"bad", 0xFF000000u, 0}, ColourCase{u"absent", 0xFF000000u, 0}}) {
        auto* colour = static_cast<UIColorElement*>(schemeEntryNamed(elements, UIElement::kColor, c.name));
        // Checked before use, since a name that the fixture lacks gives null.
        ASSERT_NE(colour, nullptr);
        EXPECT_EQ(colour->getColor().getARGB(), c.argb) << String(c.name).text8();
        EXPECT_EQ(colour->getGroup(), c.group) << String(c.name).text8();
    }
    struct ValueCase {
        int32 kind;
        const char16* name;
        int32 value;
    };
    // The margin row expects the 9 that prepareScheme put into the default scheme, not a number
    // from the fixture. Sizes and defines share the table, and each row's kind tells which element
    // class to ask.
    const ValueCase values[] = {
        {UIElement::kSize, u"margin", 9},       {UIElement::kSize, u"buttonheight", 6},
        {UIElement::kSize, u"custom", 0},       {UIElement::kSize, u"parsed", 12},
        {UIElement::kDefine, u"hex", 16},       {UIElement::kDefine, u"cut", 0},
        {UIElement::kDefine, u"negative", -42}, {UIElement::kDefine, u"none", 0},
        {UIElement::kDefine, u"bad", 0},
    };
    for (const ValueCase& c : values) {
        UIElement* element = schemeEntryNamed(elements, c.kind, c.name);
        ASSERT_NE(element, nullptr) << String(c.name).text8();
        // The two classes each have their own getValue, so the kind has to choose the cast.
        const int32 value = c.kind == UIElement::kSize ? static_cast<UISizeElement*>(element)->getValue()
                                                       : static_cast<UIDefineElement*>(element)->getValue();
        EXPECT_EQ(value, c.value) << String(c.name).text8();
    }
    struct FontCase {
        const char16* name;
        bool valid;
        const char16* face;
        int32 size, style, mode;
        const char16* colour;
    };
    // These are the values as read, before any font is looked up: the face of "heading" stays the
    // whole list, even with a face that does not exist. The row with the empty name has neither
    // name nor face and so is not valid, while "label" is valid by its name.
    const FontCase fonts[] = {
        {u"label", true, u"", 12, 0, 0, u"black"},
        {u"heading", true, u"NoSuchFace, Sans", 14,
         UIFontElement::kBold | UIFontElement::kItalic | UIFontElement::kUnderline, 1, u"#FF0000"},
        {u"quiet", true, u"Mono", 12,
         UIFontElement::kStrikeout | UIFontElement::kAntiAliased | UIFontElement::kMonoSpacing, 0, u"black"},
        {u"", false, u"", 12, 0, 0, u"black"},
    };
    for (const FontCase& c : fonts) {
        auto* font = static_cast<UIFontElement*>(schemeEntryNamed(elements, UIElement::kFont, c.name));
        ASSERT_NE(font, nullptr) << String(c.name).text8();
        EXPECT_EQ(font->isValid(), c.valid) << String(c.name).text8();
        EXPECT_TRUE(font->getFace() == c.face) << String(font->getFace()).text8();
        EXPECT_EQ(font->getSize(), c.size) << String(c.name).text8();
        EXPECT_EQ(font->getStyle(), c.style) << String(c.name).text8();
        EXPECT_EQ(font->getMode(), c.mode) << String(c.name).text8();
        EXPECT_TRUE(font->getColorText() == c.colour) << String(font->getColorText()).text8();
    }
}

TEST_F(SchemeEntries, aReadSchemeSectionFeedsTheDefaultScheme) {
    UISchemeElement section;
    // Release hands the element over to the section, which then destroys it. Defines are left out,
    // as they are no scheme entries, and go away with the temporary vector.
    for (auto& element : readSchemeFixture())
        if (element->getKind() != UIElement::kDefine) section.addChild(element.release());
    ASSERT_TRUE(scheme->applySkinScheme(section));
    EXPECT_EQ(scheme->getColor(UScheme::getColorIndex("frame")).getARGB(), 0xFF102030u);
    EXPECT_EQ(scheme->getMetric(UScheme::getMetricIndex("buttonheight")), 6);
    // The margin is still the default scheme's 9, because the entry took that value when it was
    // read and applying the section writes the same number back.
    EXPECT_EQ(scheme->getMetric(UScheme::getMetricIndex("margin")), 9);
    const UFont& label = scheme->getFont(UScheme::getFontIndex("label"));
    EXPECT_EQ(label.getColor().getARGB(), 0xFF000000u);
    // Colours that name no scheme colour become the scheme's named colours.
    UColor skinColour(0xFF010101u);
    // The start value is almost black but not equal to it, so the next check can tell a colour
    // that was found from an output that was left alone.
    EXPECT_TRUE(scheme->findColor("bad", skinColour));
    EXPECT_EQ(skinColour.getARGB(), 0xFF000000u);
}

TEST(UISchemeElement, colourGroupsAreReadAndNamedByTheirKeywords) {
    struct Case {
        const char8* text;
        int32 bits;
        int32 group;
    };
    // The first number holds the bits of all keywords read, the second keeps just the chassis and
    // display bits: "display|hue" is 0x20001 and then 0x20000. In "lum50x" the digit ends the word
    // "lum", which gives 0x4, but the "x" keeps "lum50" from matching. "chassis-1" gives nothing,
    // so a hyphen does not end a word.
    const Case cases[] = {
        {"hue", 0x1, 0},
        {"sat lum sat25 lum25 sat50 lum50 sat75 lum75", 0x1FE, 0},
        {"chassis display", 0x10000, 0x10000},
        {"display|hue", 0x20001, 0x20000},
        {"huge, lum50x, chassis-1", 0x4, 0},
        {"", 0, 0},
        {nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(readColorGroup(c.text), c.bits) << (c.text ? c.text : "(null)");
        EXPECT_EQ(parseColorGroup(c.text), c.group) << (c.text ? c.text : "(null)");
    }
    struct Name {
        int32 value;
        const char8* name;
    };
    // A name is given for exactly one of the two groups. Both bits together, 0x30000, a low bit or
    // 0 give an empty name, which must also replace the "stale" text.
    for (const Name& n : {Name{0x10000, "chassis"}, Name{0x20000, "display"}, Name{0x30000, ""},
                          Name{0x1, ""}, Name{0, ""}}) {
        String out("stale");
        colorGroupName(n.value, out);
        EXPECT_TRUE(out == n.name) << n.value;
    }
}
