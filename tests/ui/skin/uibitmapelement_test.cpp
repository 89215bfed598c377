/*
 * Checks the bitmap elements of a skin in two steps: what they read from their attributes, and
 * what they build from them. The first test takes its tags from a fixture file and builds no
 * image. The BitmapBuilding tests write image files into a temporary pack, add elements to a
 * description and call build with the pack's file system; filmstrips, dynamic bitmaps and sections
 * may take another resource of that description by name. Built bitmaps stay with their elements,
 * so the order of the build calls matters in some tests.
 */
#include "sequencer/ui/skin/uibitmapelement.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/files/fvirtualfilesystem.h"
#include "sequencer/ui/graphics/bitmaps/ubitmap.h"
#include "sequencer/ui/graphics/bitmaps/ubitmapsection.h"
#include "sequencer/ui/graphics/bitmaps/udynamicbitmap.h"
#include "sequencer/ui/graphics/bitmaps/ufilmstrip.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiskintags.h"
#include "tests/ui/skin/skinpackfixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using skintest::attributesOf;
using skintest::findTag;
using skintest::fixtureTags;
using skintest::readElement;
using skintest::utf8Of;

FPoint bitmapSizeOf(const UBitmap& bitmap) {
    return FPoint(bitmap.getSize().x, bitmap.getSize().y);
}

TEST(UIBitmapElement, readsEveryAttributeOfTheBitmapKinds) {
    const std::vector<XmlTag> tags = fixtureTags("elements/bitmaps.xml");
    ASSERT_FALSE(tags.empty());
    struct Case {
        const char* tag;
        const char* name;
        int32 kind;
        bool valid;
        const char* path;
        const char* mask;
        const char* colorize;
        int16 alpha;
        int32 group;
    };
    // An element can be invalid and still give back what it read: "noframes" keeps its path. An
    // alpha of 300 is not cut to 255, and -1 is what "unset" and "badhex" end up with. The group
    // of "knob" joins four words: 0x1, 0x4, 0x40 and 0x10000 make 0x10045.
    const Case cases[] = {
        {"res", "plain", UIElement::kRes, true, "images\\plain.png", nullptr, nullptr, 0, 0},
        {"res", "nopath", UIElement::kRes, false, "", nullptr, nullptr, 0, 0},
        // "lum" also stands as a word in "lum50": a digit ends a word.
        {"bitmap", "knob", UIElement::kBitmap, true, "images\\knob.png", "#FF00FF", "#336699", 128,
         0x1 | 0x4 | 0x40 | 0x10000},
        {"bitmap", "loud", UIElement::kBitmap, true, "a\\b\\c.png", "", "", 300, 0x20000 | 0x2},
        {"bitmap", "unset", UIElement::kBitmap, true, "x.png", "", "", -1, 0x4},
        {"bitmap", "badhex", UIElement::kBitmap, true, "x.png", "", "", -1, 0},
        {"filmstrip", "strip", UIElement::kFilmStrip, true, "images\\strip.png", "", "", -1, 0},
        {"filmstrip", "noframes", UIElement::kFilmStrip, false, "images\\strip.png", "", "", -1, 0},
        {"section", "empty", UIElement::kSection, false, "knob", "", "", -1, 0},
        {"section", "flat", UIElement::kSection, false, "knob", "", "", -1, 0},
        {"section", "wide", UIElement::kSection, true, "knob", "", "", -1, 0},
    };
    for (const Case& c : cases) {
        const XmlTag* tag = findTag(tags, c.tag, c.name);
        ASSERT_NE(tag, nullptr) << c.name;
        std::unique_ptr<UIElement> element = readElement(*tag);
        ASSERT_NE(element, nullptr) << c.name;
        EXPECT_EQ(element->getKind(), c.kind) << c.name;
        // The bitmap kinds count as resources too, which the cast to UIResElement below relies on.
        EXPECT_TRUE(element->isKindOf(UIElement::kRes)) << c.name;
        EXPECT_EQ(element->isValid(), c.valid) << c.name;
        EXPECT_EQ(utf8Of(static_cast<UIResElement&>(*element).getPath()), c.path) << c.name;
        // A null mask marks the rows of plain resources; they stop here, because the cast below
        // would be wrong for an element that is no bitmap element.
        if (!c.mask) continue;
        auto& bitmap = static_cast<UIBitmapElement&>(*element);
        EXPECT_EQ(utf8Of(bitmap.getMask()), c.mask) << c.name;
        EXPECT_EQ(utf8Of(bitmap.getColorize()), c.colorize) << c.name;
        EXPECT_EQ(bitmap.getAlpha(), c.alpha) << c.name;
        EXPECT_EQ(bitmap.getGroup(), c.group) << c.name;
    }

    struct StripCase {
        const char* name;
        int32 frames, defaultFrame, align, interval;
    };
    for (const StripCase& c : {StripCase{"strip", 8, 3, 1, 40}, StripCase{"slow", 1, 0, 0, 100},
                               StripCase{"noframes", 0, 0, 0, 100}}) {
        std::unique_ptr<UIElement> element = readElement(*findTag(tags, "filmstrip", c.name));
        auto& strip = static_cast<UIFilmStripElement&>(*element);
        EXPECT_EQ(strip.getFrameCount(), c.frames) << c.name;
        EXPECT_EQ(strip.getDefaultFrame(), c.defaultFrame) << c.name;
        EXPECT_EQ(strip.getFrameAlign(), c.align) << c.name;
        EXPECT_EQ(strip.getInterval(), c.interval) << c.name;
    }

    struct RectCase {
        const char* tag;
        const char* name;
        FRect rect;
        int32 style;
    };
    // Rectangles hold edges: "panel" is 10 by 20 at 4,5. The style column counts for the dbitmap
    // rows; sections are compared by rectangle alone.
    const RectCase rects[] = {
        {"dbitmap", "panel", FRect(4, 5, 14, 25), 3},
        {"dbitmap", "plainpanel", FRect(), 0},
        {"section", "corner", FRect(1, 2, 5, 6), 0},
        {"section", "sized", FRect(2, 3, 6, 8), 0},
        {"section", "wide", FRect(0, 0, INT32_MAX, INT32_MAX), 0},
        {"section", "empty", FRect(), 0},
    };
    for (const RectCase& c : rects) {
        std::unique_ptr<UIElement> element = readElement(*findTag(tags, c.tag, c.name));
        if (element->getKind() == UIElement::kDBitmap) {
            auto& dynamic = static_cast<UIDBitmapElement&>(*element);
            EXPECT_EQ(dynamic.getCenter(), c.rect) << c.name;
            EXPECT_EQ(dynamic.getStyle(), c.style) << c.name;
        } else {
            EXPECT_EQ(static_cast<UISectionElement&>(*element).getRect(), c.rect) << c.name;
        }
    }
    std::unique_ptr<UIElement> corner = readElement(*findTag(tags, "section", "corner"));
    EXPECT_TRUE(static_cast<UIBitmapElement&>(*corner).isTemporary());
    EXPECT_TRUE(static_cast<UIBitmapElement&>(*corner).isReference());
}

// Gives each test a description to hold its resources. Elements made with add belong to it, so the
// plain pointers the tests keep are for use until TearDown releases it.
class BitmapBuilding : public skintest::SkinPackTest {
protected:
    void SetUp() override {
        skintest::SkinPackTest::SetUp();
        description = new UIDescription;
    }
    void TearDown() override {
        // The description goes first, while the file system its elements were built from is still
        // there; the base fixture releases that one next.
        description->release();
        skintest::SkinPackTest::TearDown();
    }

    // A new element of the kind, read from the attributes given as name/value pairs, added to
    // the description's resources.
    template <class Element> Element* add(std::vector<std::pair<std::string, std::string>> attributes) {
        // The tag stays without a name: the template argument picks the class, and the attributes
        // are what is read from the tag.
        XmlTag tag;
        tag.attributes = std::move(attributes);
        auto* element = new Element;
        element->readAttributes(*attributesOf(tag));
        description->getResources().addChild(element);
        return element;
    }

    UIDescription* description = nullptr;
};

TEST_F(BitmapBuilding, fileBitmapsTakeTheirColourSettingsAndAreKept) {
    UBitmap* source = patterned(8, 6, false);
    // The magenta corner covers pixel 0 and not pixel 3, so the two show a keyed and an untouched
    // pixel.
    paint(*source, 0, 0, 2, 2, 0xFFFF00FFu);
    writePackImage("images/knob.png", *source);
    source->release();
    auto* plain = add<UIBitmapElement>({{"name", "plain"}, {"path", "images/knob.png"}});
    auto* knob = add<UIBitmapElement>(
        {{"name", "knob"}, {"path", "images/knob.png"}, {"alpha", "#80"}, {"colorize", "#336699"}});
    auto* masked =
        add<UIBitmapElement>({{"name", "masked"}, {"path", "images/knob.png"}, {"mask", "#FF00FF"}});
    auto* loud = add<UIBitmapElement>({{"name", "loud"}, {"path", "\\images\\knob.png"}, {"alpha", "300"}});

    UBitmap* built = plain->build(*description, files(), 0);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(bitmapSizeOf(*built), FPoint(8, 6));
    EXPECT_DOUBLE_EQ(built->getAlpha(), 1.0);
    EXPECT_EQ(plain->build(*description, files(), 0), built) << "built once, then kept";

    // "#80" is hexadecimal, 128 of 255. The opacity is kept on the bitmap and not multiplied into
    // the pixels, so pixel 3 has the colour of #336699 at full alpha.
    UBitmap* tinted = knob->build(*description, files(), 0);
    ASSERT_NE(tinted, nullptr);
    EXPECT_DOUBLE_EQ(tinted->getAlpha(), 128 / 255.0);
    EXPECT_EQ(pixelsOf(*tinted)[3], 0xFF336699u) << "tinting keeps the pixels' alpha";

    UBitmap* keyed = masked->build(*description, files(), 0);
    ASSERT_NE(keyed, nullptr);
    const std::vector<uint32> pixels = pixelsOf(*keyed);
    EXPECT_EQ(pixels[0], 0u) << "the mask colour is keyed out";
    EXPECT_NE(pixels[3], 0u);

    // 300 lies above 255, so the opacity comes out greater than 1; the leading backslash means the
    // pack's root, not the system's.
    UBitmap* absolute = loud->build(*description, files(), 0);
    ASSERT_NE(absolute, nullptr) << "an absolute name starts at the pack's root";
    EXPECT_GT(absolute->getAlpha(), 1.0) << "an alpha above 255 is kept as read";

    // Reading again drops the bitmap; the next request reads the file again.
    XmlTag tag;
    // The same name and path are read again, so it is the reading itself that drops the bitmap,
    // not a changed path.
    tag.attributes = {{"name", "plain"}, {"path", "images/knob.png"}};
    plain->readAttributes(*attributesOf(tag));
    EXPECT_EQ(plain->getBitmap(), nullptr);
    EXPECT_NE(plain->build(*description, files(), 0), nullptr);
}

TEST_F(BitmapBuilding, missingOrUnreadableFilesGiveNullAndAreTriedAgain) {
    writePackFile("images/broken.png", "not an image");
    auto* missing = add<UIBitmapElement>({{"name", "missing"}, {"path", "images/later.png"}});
    auto* broken = add<UIBitmapElement>({{"name", "broken"}, {"path", "images/broken.png"}});
    // A failed build leaves no mark on the element: the same one succeeds below once its file
    // exists.
    EXPECT_EQ(missing->build(*description, files(), 0), nullptr);
    EXPECT_EQ(broken->build(*description, files(), 0), nullptr);
    EXPECT_EQ(missing->build(*description, nullptr, 0), nullptr) << "no file system, no file bitmap";
    writePatternedImage("images/later.png", 3, 3);
    EXPECT_NE(missing->build(*description, files(), 0), nullptr);
}

TEST_F(BitmapBuilding, filmStripsAndDBitmapsTakeAFileOrANamedSource) {
    writePatternedImage("images/strip.png", 10, 40);
    // "knob" names a resource and "images/strip.png" a file; the elements below use the one or the
    // other as their path.
    add<UIBitmapElement>({{"name", "knob"}, {"path", "images/strip.png"}});
    auto* fromFile = add<UIFilmStripElement>({{"name", "strip"},
                                              {"path", "images/strip.png"},
                                              {"framecount", "4"},
                                              {"defaultframe", "2"},
                                              {"interval", "0"}});
    auto* fromName = add<UIFilmStripElement>(
        {{"name", "named"}, {"path", "knob"}, {"framecount", "2"}, {"framealign", "horizontal"}});
    auto* orphan = add<UIFilmStripElement>({{"name", "orphan"}, {"path", "nothing"}, {"framecount", "2"}});
    auto* panel = add<UIDBitmapElement>(
        {{"name", "panel"}, {"path", "knob"}, {"style", "hrepeat"}, {"center", "2,3,4,5"}});

    auto* strip = static_cast<UFilmStrip*>(fromFile->build(*description, files(), 0));
    ASSERT_NE(strip, nullptr);
    ASSERT_TRUE(strip->isTypeOf("UFilmStrip"));
    // The 40 rows in 4 frames make a frame height of 10, and an interval given as 0 becomes 100.
    EXPECT_EQ(strip->getFrameCount(), 4);
    EXPECT_EQ(strip->getCurrentFrame(), 2);
    EXPECT_EQ(strip->getInterval(), 100);
    EXPECT_EQ(strip->getHeight(), 10) << "one frame of the vertical strip";
    EXPECT_EQ(strip->getStrip()->getRefCount(), 1) << "the strip alone holds its file bitmap";

    auto* named = static_cast<UFilmStrip*>(fromName->build(*description, files(), 0));
    ASSERT_NE(named, nullptr);
    // Fetched after the named strip is built, since that build is what makes knob's own bitmap;
    // before it getBitmap would have nothing to give.
    UBitmap* knob = description->findBitmapElement("knob")->getBitmap();
    EXPECT_EQ(named->getStrip(), knob) << "a named source is the resource's own bitmap";
    EXPECT_EQ(named->getFrameAlign(), 1);
    // Horizontal frames split the width: 10 / 2 = 5.
    EXPECT_EQ(named->getWidth(), 5);

    // "nothing" is neither a resource of the description nor a file of the pack.
    EXPECT_EQ(orphan->build(*description, files(), 0), nullptr);

    auto* dynamic = static_cast<UDynamicBitmap*>(panel->build(*description, files(), 0));
    ASSERT_NE(dynamic, nullptr);
    ASSERT_TRUE(dynamic->isTypeOf("UDynamicBitmap"));
    EXPECT_EQ(dynamic->getDelegate(), knob);
    EXPECT_EQ(dynamic->getStyle(), 1);
    // center is given as position and size, so 2,3,4,5 has the edges 2, 3, 2+4 and 3+5.
    EXPECT_EQ(dynamic->getCentre().rect, FRect(2, 3, 6, 8));
}

TEST_F(BitmapBuilding, sectionsCopyTheirPartOrReferToTheirSource) {
    UBitmap* source = patterned(10, 8, false);
    paint(*source, 2, 2, 4, 4, 0xFF112233u);
    writePackImage("images/knob.png", *source);
    source->release();
    add<UIBitmapElement>({{"name", "knob"}, {"path", "images/knob.png"}});
    // rect gives edges and size gives position and extent, so "2,2,4,4" here and "2,2,2,2" in
    // ownFile below mark the same 2 by 2 pixels.
    auto* copied =
        add<UISectionElement>({{"name", "copied"}, {"path", "knob"}, {"rect", "2,2,4,4"}, {"alpha", "#80"}});
    // Without data a section copies pixels; with "temporary,reference" it stays a view on knob's
    // bitmap.
    auto* referring = add<UISectionElement>({{"name", "referring"},
                                             {"path", "knob"},
                                             {"rect", "2,2,4,4"},
                                             {"data", "temporary,reference"},
                                             {"alpha", "#80"}});
    auto* ownFile = add<UISectionElement>(
        {{"name", "ownfile"}, {"path", "images/knob.png"}, {"size", "2,2,2,2"}, {"alpha", "#40"}});

    UBitmap* copy = copied->build(*description, files(), 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->isTypeOf("UBitmapSection"));
    EXPECT_EQ(bitmapSizeOf(*copy), FPoint(2, 2));
    // The first pixel has the painted colour, which shows that the copy starts at 2,2 of the
    // source and not at its corner.
    EXPECT_EQ(pixelsOf(*copy)[0], 0xFF112233u);
    EXPECT_DOUBLE_EQ(copy->getAlpha(), 128 / 255.0) << "a copy of a named source takes its own settings";

    UBitmap* reference = referring->build(*description, files(), 0);
    ASSERT_NE(reference, nullptr);
    ASSERT_TRUE(reference->isTypeOf("UBitmapSection"));
    EXPECT_EQ(reference->getDelegate(), description->findBitmapElement("knob")->getBitmap());
    EXPECT_EQ(static_cast<UBitmapSection*>(reference)->getSection(), FRect(2, 2, 4, 4));
    EXPECT_DOUBLE_EQ(reference->getAlpha(), 1.0) << "a referring section draws as its source does";

    UBitmap* fromFile = ownFile->build(*description, files(), 0);
    ASSERT_NE(fromFile, nullptr);
    EXPECT_EQ(bitmapSizeOf(*fromFile), FPoint(2, 2));
    // The file bitmap had its opacity; the section's copy holds it in its pixels once.
    EXPECT_DOUBLE_EQ(fromFile->getAlpha(), 1.0);
    // 0x40 in the pixel's alpha with an opacity of 1.0 means it is applied once; keeping both
    // would draw the part at about 0x10.
    EXPECT_EQ(pixelsOf(*fromFile)[0] >> 24, 0x40u);
}

TEST_F(BitmapBuilding, sourcesThatLeadBackToThemselvesBuildNothing) {
    // self names itself; a names b and b names a. Building from either start must end in null
    // instead of recursing without end.
    auto* self = add<UISectionElement>({{"name", "self"}, {"path", "self"}, {"rect", "0,0,1,1"}});
    auto* first = add<UIFilmStripElement>({{"name", "a"}, {"path", "b"}, {"framecount", "1"}});
    add<UIDBitmapElement>({{"name", "b"}, {"path", "a"}});
    EXPECT_EQ(self->build(*description, files(), 0), nullptr);
    EXPECT_EQ(first->build(*description, files(), 0), nullptr);
    EXPECT_EQ(description->findBitmap("a", 0), nullptr);
}

TEST_F(BitmapBuilding, namesThatLeaveThePackReadNothing) {
    // Written beside the pack folder, not in it; the file exists, so a null result below comes
    // from the refused name and not from a missing file.
    temp.writeFile("outside.png", encoded("PNG", 4, 4));
    writePatternedImage("images/inside.png", 4, 4);
    linkInPack("images/link.png", temp.nativeOf("outside.png"));
    // This target is relative to images, so the link stays inside the pack and is followed.
    linkInPack("images/inner.png", "inside.png");
    struct Case {
        const char* path;
        bool read;
    };
    // What counts is where the name ends up: ".." steps and a link may be written inside the pack
    // and still lead out. A leading slash starts at the pack's root, and backslashes work as
    // slashes.
    const Case cases[] = {
        {"../outside.png", false},    {"images/../../outside.png", false}, {"images/link.png", false},
        {"/images/inside.png", true}, {"images/inner.png", true},          {"images\\inside.png", true},
    };
    for (const Case& c : cases) {
        auto* element = add<UIBitmapElement>({{"name", c.path}, {"path", c.path}});
        EXPECT_EQ(element->build(*description, files(), 0) != nullptr, c.read) << c.path;
        auto* strip = add<UIFilmStripElement>({{"name", c.path}, {"path", c.path}, {"framecount", "1"}});
        EXPECT_EQ(strip->build(*description, files(), 0) != nullptr, c.read) << c.path;
    }
}

} // namespace
