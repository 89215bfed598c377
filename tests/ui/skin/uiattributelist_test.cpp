/*
 * Pins down how skin attribute texts become values: names, integers, points and rectangles,
 * colours, keyword sets and size expressions. Several tests run a table of texts through one
 * reader, with output variables preset to a marker value so that a failed read that writes to them
 * shows up. Size expressions are first evaluated against SizeTemplate, a small map of views that
 * imitates the recursive lookup, and then against real view elements in a template with a
 * description. The default scheme and the wizard are global state, so tests that set them take
 * them away again.
 */
#include "sequencer/ui/skin/uiattributelist.h"

#include "sequencer/base/values/frect.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/xml/fxmlreader.h"
#include "sequencer/ui/graphics/colors/ucolor.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uilayoutelements.h"
#include "sequencer/ui/skin/uiresourceelements.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/win/urect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace {

// What a "*" component reads as: "0,0,*,20" gives a rectangle whose right edge is 2147483647.
constexpr int32 kMaxInt = 2147483647;

// The colour-group keywords of bitmap resources, a table with words that share prefixes.
const UIKeyword kGroupWords[] = {{"hue", 0x1},         {"sat", 0x2},    {"lum", 0x4},    {"sat25", 0x8},
                                 {"lum25", 0x10},      {"sat50", 0x20}, {"lum50", 0x40}, {"chassis", 0x10000},
                                 {"display", 0x20000}, {nullptr, 0}};

// add appends without looking for the name, so a list may hold "name" twice; setValue would
// overwrite the first instead.
UIAttributeList listOf(std::initializer_list<std::pair<const char8*, const char8*>> attributes) {
    UIAttributeList list;
    for (const auto& [name, value] : attributes) list.add(new FXmlAttribute(name, value));
    return list;
}

// A default scheme with a known colour 0, margin and one named skin colour for the life of a test.
class DefaultSchemeScope {
public:
    // Installs the scheme as the global default, where colour names and scheme.margin are looked
    // up; the scope keeps its own reference until it ends.
    DefaultSchemeScope() : scheme(new UScheme) {
        scheme->setColor(0, UColor(0xFF102030u));
        scheme->setMetric(UScheme::kMargin, 7);
        scheme->setNamedColor("skin.accent", UColor(0xFFABCDEFu));
        UScheme::setDefaultScheme(scheme);
    }
    ~DefaultSchemeScope() {
        // The default is cleared before the reference is given up, so no later lookup reaches this
        // scheme. It is set to null, not back to an earlier default.
        UScheme::setDefaultScheme(nullptr);
        scheme->release();
    }
    UScheme* scheme;
};

// Takes the expected value from the standard colour table, so the test holds no copy of it. A name
// not in the table gives 0.
uint32 paletteColor(const char8* name) {
    for (int32 i = 0; i < UColor::kStandardColorCount; ++i)
        if (std::string(UColor::getStandardColorText(i)) == name) return UColor::getStandardColor(i);
    return 0;
}

} // namespace

TEST(UIAttributeList, keepsTagOrderAndReadsTheFirstOfAName) {
    UIAttributeList list = listOf({{"name", "first"}, {"size", "1,2,3,4"}, {"name", "second"}});
    EXPECT_STREQ(list.getValue("name"), "first");
    EXPECT_EQ(list.getValue("Name"), nullptr) << "names are compared exactly";
    EXPECT_EQ(list.getValue("missing"), nullptr);
    EXPECT_STREQ(list.getText("name"), "first");
    EXPECT_STREQ(list.getText("missing"), "") << "an element keeps an absent text as an empty one";

    EXPECT_TRUE(list.setValue("name", "changed"));
    EXPECT_TRUE(list.setValue("added", "x"));
    ASSERT_EQ(list.count(), 4);
    EXPECT_STREQ(list.getAttribute(0)->value.text8(), "changed");
    EXPECT_STREQ(list.getAttribute(2)->value.text8(), "second") << "only the first of a name is assigned";
    EXPECT_STREQ(list.getAttribute(3)->name.text8(), "added") << "a new name goes to the end";

    UIAttributeList other = listOf({{"size", "9,9,9,9"}, {"extra", "e"}});
    // setAll merges: "size" is overwritten where it stands and "extra" is appended at index 4.
    list.setAll(other);
    EXPECT_STREQ(list.getValue("size"), "9,9,9,9");
    EXPECT_STREQ(list.getAttribute(4)->name.text8(), "extra");

    auto* copy = static_cast<UIAttributeList*>(list.clone());
    ASSERT_EQ(copy->count(), list.count());
    EXPECT_EQ(copy->getOwnership(), CmContainer::kOwning);
    copy->setValue("name", "in copy");
    EXPECT_STREQ(list.getValue("name"), "changed") << "the clone holds copies of the attributes";
    EXPECT_NE(copy->getAttribute(1), list.getAttribute(1));
    copy->release();
}

TEST(UIAttributeList, readsIntegersAsDecimalOrHexadecimal) {
    struct Case {
        const char8* text; // null: absent
        int32 asInt;       // getInt with default -99
        int64 asDecimal;   // getDecimal with default -99
    };
    // getInt takes "#" as the start of a hexadecimal number, getDecimal skips it and reads the
    // decimal digits that follow: "#1FF" is 255 for the one and 1 for the other. Text before a
    // number is passed over, and a text without digits gives 0. The default comes back for an
    // absent or empty text, and from getInt for a "#" without hexadecimal digits. 4294967297 keeps
    // its low 32 bits in getInt, which is 1.
    const Case cases[] = {
        {"#0A", 10, 0},
        {"12px", 12, 12},
        {"px", 0, 0},
        {nullptr, -99, -99},
        {"", -99, -99},
        {"#1FF", 255, 1},
        {"#20", 32, 20},
        {"#zz", -99, 0},
        {"#", -99, 0},
        {"  -7", -7, -7},
        {"a-3b", -3, -3},
        {"0x10", 0, 0},
        {"size 40", 40, 40},
        {"4294967297", 1, 4294967297LL},
        {"40000", 40000, 40000},
        {"-40000", -40000, -40000},
    };
    for (const Case& c : cases) {
        UIAttributeList list;
        if (c.text) list.setValue("v", c.text);
        const char8* label = c.text ? c.text : "(absent)";
        EXPECT_EQ(list.getInt("v", -99), c.asInt) << label;
        EXPECT_EQ(list.getDecimal("v", -99), c.asDecimal) << label;
        // The 16-bit form takes the sign of its low half: 40000 reads as -25536.
        EXPECT_EQ(list.getInt16("v", -99), static_cast<int16>(c.asInt)) << label;
        // Into a field only when the attribute has a text; the field keeps -99 otherwise.
        int32 field = -99;
        // For an absent or empty text the expected -99 is the field's own preset, not a default
        // passed in.
        list.readDecimal("v", field);
        EXPECT_EQ(field, static_cast<int32>(c.asDecimal)) << label;
    }
}

TEST(UIAttributeList, readsPointsRectanglesAndPositionSizes) {
    struct Case {
        const char8* text;
        bool point;
        FPoint pointOut;
        bool rect;
        FRect rectOut;
        bool posSize;
        FRect posSizeOut; // x, y, width, height
    };
    const FPoint kPoint(-1, -1);
    const FRect kRect(-1, -1, -1, -1);
    // A point needs two numbers and ignores what follows; a rectangle or a position with size
    // needs four, and a word such as slider.width among them fails the read. Blanks may stand
    // before a number but not before a comma, so "1 ,2" fails. The four numbers are stored as they
    // come: "-1,2,-3,4" keeps a right edge of -3, which lies left of its left edge.
    const Case cases[] = {
        {"3,4", true, {3, 4}, false, kRect, false, kRect},
        {"1,2,3,4", true, {1, 2}, true, {1, 2, 3, 4}, true, {1, 2, 3, 4}},
        {"0,0,*,*", true, {0, 0}, true, {0, 0, kMaxInt, kMaxInt}, true, {0, 0, kMaxInt, kMaxInt}},
        {"0,0,*,20", true, {0, 0}, true, {0, 0, kMaxInt, 20}, true, {0, 0, kMaxInt, 20}},
        {"0,0,slider.width,20", true, {0, 0}, false, kRect, false, kRect},
        {"1,2,3", true, {1, 2}, false, kRect, false, kRect},
        {"5", false, kPoint, false, kRect, false, kRect},
        {"", false, kPoint, false, kRect, false, kRect},
        {" -1, 2", true, {-1, 2}, false, kRect, false, kRect},
        {"1 ,2", false, kPoint, false, kRect, false, kRect},
        {"-1,2,-3,4", true, {-1, 2}, true, {-1, 2, -3, 4}, true, {-1, 2, -3, 4}},
    };
    for (const Case& c : cases) {
        UIAttributeList list;
        list.setValue("v", c.text);
        FPoint point = kPoint;
        EXPECT_EQ(list.getPoint("v", point), c.point) << c.text;
        EXPECT_EQ(point, c.pointOut) << c.text;
        FRect rect = kRect;
        EXPECT_EQ(list.getRect("v", rect), c.rect) << c.text;
        EXPECT_EQ(rect, c.rectOut) << c.text;
        FPoint position = kPoint;
        int32 width = -1;
        int32 height = -1;
        EXPECT_EQ(list.getPosSize("v", position, width, height), c.posSize) << c.text;
        // Position and size are packed into an FRect just for the comparison; its last two fields
        // hold width and height here, not edges.
        EXPECT_EQ(FRect(position.x, position.y, width, height), c.posSizeOut) << c.text;
    }

    // The registered forms read the same way, and an absent attribute reads as nothing.
    UIAttributeList list = listOf({{"v", "1,2,3,4"}});
    UPoint point;
    URect rect;
    int32 width = 0;
    int32 height = 0;
    EXPECT_TRUE(list.getPoint("v", point));
    EXPECT_EQ(point.toPoint(), FPoint(1, 2));
    EXPECT_TRUE(list.getRect("v", rect));
    EXPECT_EQ(rect.rect, FRect(1, 2, 3, 4));
    EXPECT_TRUE(list.getPosSize("v", point, width, height));
    EXPECT_FALSE(list.getPoint("w", point));
    EXPECT_FALSE(list.getRect("w", rect));
    EXPECT_FALSE(list.getPosSize("w", point, width, height));
}

TEST(UIAttributeList, readsColoursFromLiteralsAndTheDefaultScheme) {
    struct Case {
        const char8* text;
        bool withScheme;
        bool read;
        uint32 argb;
    };
    // The fourth byte of a long literal is the alpha, which moves to the front of the ARGB value:
    // #FF800080 gives 0x80FF8000. Four digits are not accepted. "buttonface" reads the scheme's
    // colour 0 and "skin.accent" its named colour, so both need a default scheme; "red" does not.
    const Case cases[] = {
        {"#FF8000", false, true, 0xFFFF8000u},
        {"#FF800080", false, true, 0x80FF8000u},
        {"$0,100,100", false, true, 0xFFFF0000u},
        {"red", false, true, paletteColor("red")},
        {"#FF80", false, false, 0},
        {"", false, false, 0},
        {"buttonface", false, false, 0},
        {"buttonface", true, true, 0xFF102030u},
        {"skin.accent", true, true, 0xFFABCDEFu},
        {"skin.accent", false, false, 0},
        {"nothing", true, false, 0},
    };
    for (const Case& c : cases) {
        // The scheme is global, so it lives for a single case: left in place, it would let the
        // later "skin.accent" case without a scheme succeed.
        DefaultSchemeScope* scope = c.withScheme ? new DefaultSchemeScope : nullptr;
        UIAttributeList list = listOf({{"color", c.text}});
        UColor colour(0xFF223344u);
        EXPECT_EQ(list.getColor("color", colour), c.read) << c.text;
        if (c.read)
            EXPECT_EQ(colour.getARGB(), c.argb) << c.text;
        else
            EXPECT_EQ(colour.getARGB(), 0xFF223344u) << c.text << ": unchanged";
        delete scope;
    }
    UColor colour;
    EXPECT_FALSE(UIAttributeList().getColor("color", colour)) << "absent";
    EXPECT_FALSE(parseColorText(nullptr, colour));
}

TEST(UIAttributeList, readsKeywordsAsWholeWords) {
    struct Case {
        const char8* text;
        int64 flags;
        int32 enumeration;
    };
    // parseFlagWords joins the bits of the words found, while parseEnumWord returns the first
    // match in table order and not in text order: "display chassis" gives 0x30000 and 0x10000,
    // since chassis stands earlier in the table. Digits, blanks, commas and bars separate words;
    // letters and hyphens do not.
    const Case cases[] = {
        // "lum" also stands in "lum50": a digit after a keyword separates it.
        {"hue, lum50", 0x1 | 0x4 | 0x40, 0x1},
        {"huge", 0, 0},
        {"lum50x", 0x4, 0x4}, // "lum" stands alone before the digits; "lum50" does not
        {"sat|lum", 0x2 | 0x4, 0x2},
        {"display chassis", 0x30000, 0x10000},
        {"x-hue hue", 0, 0}, // only the first occurrence of a keyword is examined
        {"HUE", 0, 0},
        {"12hue3", 0x1, 0x1},
        {"", 0, 0},
        {nullptr, 0, 0},
    };
    for (const Case& c : cases) {
        const char8* label = c.text ? c.text : "(null)";
        EXPECT_EQ(parseFlagWords(c.text, kGroupWords), c.flags) << label;
        EXPECT_EQ(parseEnumWord(c.text, kGroupWords), c.enumeration) << label;
    }

    const UIKeyword underline[] = {{"underline", 4}, {nullptr, 0}};
    // The hyphen joins the first "underline" to a longer word, and the free-standing second one is
    // not looked at.
    EXPECT_EQ(parseFlagWords("underline-x underline", underline), 0);
    const UIKeyword wide[] = {{"wide", int64(1) << 40}, {"narrow", 2}, {nullptr, 0}};
    EXPECT_EQ(parseFlagWords("narrow wide", wide), (int64(1) << 40) | 2) << "list styles use bits above 31";

    UIAttributeList list = listOf({{"group", "sat hue"}, {"empty", ""}});
    // The preset -1 shows that getFlags writes 0 even when it returns false.
    int64 flags = -1;
    EXPECT_TRUE(list.getFlags("group", kGroupWords, flags));
    EXPECT_EQ(flags, 0x3);
    flags = -1;
    EXPECT_FALSE(list.getFlags("empty", kGroupWords, flags));
    EXPECT_EQ(flags, 0);
    flags = -1;
    EXPECT_FALSE(list.getFlags("absent", kGroupWords, flags));
    EXPECT_EQ(flags, 0);
    EXPECT_EQ(list.getFlags32("group", kGroupWords), 0x3);
    EXPECT_EQ(list.getFlags32("absent", kGroupWords), 0);
}

namespace {

// Views of one template with their pending size texts; each view answers its own components
// from its rectangle and resolves the others it names as the view elements do.
class SizeTemplate {
public:
    // rect is the current size; a text that is not empty marks a size still to be resolved.
    struct View {
        FRect rect;
        std::string text;
    };

    class Context : public IUISizeContext {
    public:
        Context(SizeTemplate& owner, const std::string& name) : owner(owner), name(name) {}
        int32 getOwnSizeComponent(const char8* word) override {
            return component(owner.views[name].rect, word);
        }
        int32 getDefineValue(const char8* define) override {
            auto found = owner.defines.find(define);
            return found == owner.defines.end() ? 0 : found->second;
        }
        // False means that the named view was refused for depth, which fails the whole expression.
        // An unknown name is no failure and reads as 0. A view asking for itself is not resolved
        // again, since that would recurse on its own pending text; it reads its current rectangle.
        bool getViewSizeComponent(const char8* viewName, const char8* word, int32 depth,
                                  int32& value) override {
            value = 0;
            if (!owner.views.count(viewName)) return true;
            if (viewName != name && !owner.resolve(viewName, depth)) return false;
            value = component(owner.views[viewName].rect, word);
            return true;
        }

    private:
        SizeTemplate& owner;
        std::string name;
    };

    static int32 component(const FRect& r, const std::string& word) {
        if (word == "left") return r.left;
        if (word == "top") return r.top;
        if (word == "right") return r.right;
        if (word == "bottom") return r.bottom;
        if (word == "width") return r.getWidth();
        if (word == "height") return r.getHeight();
        return 0;
    }

    // As a view element resolves its size: nothing pending is done; above the depth limit it
    // refuses; an evaluation that fails keeps the text and still counts as done.
    bool resolve(const std::string& name, int32 depth) {
        // The reference stays valid through the recursion below, as std::map does not move its
        // entries when others are added.
        View& view = views[name];
        if (view.text.empty()) return true;
        // The check for a pending text comes first, so a settled view answers at whatever depth.
        // At the limit itself a view may still be resolved; one level deeper is refused.
        if (depth > kMaxSizeDepth) {
            refusedDepth = depth;
            return false;
        }
        deepest = std::max(deepest, depth);
        Context context(*this, name);
        FRect out;
        // Evaluates into a separate rectangle, so a failure leaves the view's old one for its
        // callers to read.
        if (evaluateSizeExpression(view.text.c_str(), out, depth, context)) {
            view.rect = out;
            view.text.clear();
        }
        return true;
    }

    bool evaluate(const std::string& name, const char8* text, FRect& out, int32 depth = 0) {
        Context context(*this, name);
        return evaluateSizeExpression(text, out, depth, context);
    }

    std::map<std::string, View> views;
    std::map<std::string, int32> defines;
    int32 deepest = 0;
    int32 refusedDepth = 0;
};

// Refuses every other view, as a view whose size cannot be resolved does.
class RefusingContext : public IUISizeContext {
public:
    int32 getOwnSizeComponent(const char8*) override { return 3; }
    int32 getDefineValue(const char8*) override { return 4; }
    // The 99 must not reach the result: the evaluation has to fail on the false alone.
    bool getViewSizeComponent(const char8*, const char8*, int32 depth, int32& value) override {
        askedDepth = depth;
        value = 99;
        return false;
    }
    int32 askedDepth = -1;
};

} // namespace

TEST(UIAttributeList, evaluatesSizeExpressionsFromLeftToRight) {
    DefaultSchemeScope scope;
    SizeTemplate tree;
    tree.views["self"] = {FRect(10, 20, 40, 70), ""};
    // The pending text gives 16*2 by 12 at 5,5, so slider.width is 32 and slider.height+1 is 13;
    // the empty rectangle would give 0 and 1.
    tree.views["slider"] = {FRect(0, 0, 0, 0), "5,5,def.knob*2,12"};
    tree.defines["knob"] = 16;

    struct Case {
        const char8* text;
        FRect out; // x, y, x + width, y + height
    };
    // Operators apply strictly from left to right: 100-2*5 is (100-2)*5 = 490, and 2+3*4 is 20.
    // The first two parts take a single number or word, so "-5+3" gives x = -5. A minus after an
    // operator is dropped (5--3 is 2, 5*-3 is 15), division truncates, and dividing by 0 leaves
    // the value as it was. Missing parts count as 0 and a fifth part is ignored. The expected
    // rectangles hold edges: 20 plus the margin 7 gives a bottom of 27.
    const Case cases[] = {
        {"10,20,100-2*5,scheme.margin", {10, 20, 10 + 490, 20 + 7}},
        {"-5+3,0,2+3*4,0", {-5, 0, -5 + 20, 0}},
        {"0,0,5--3,5*-3", {0, 0, 2, 15}},
        {"0,0,7/2,9/0", {0, 0, 3, 9}},
        {" 1 , 2 ", {1, 2, 1, 2}},
        {"1,2,3,4,5", {1, 2, 4, 6}},
        {"0,0,width+left,height-top", {0, 0, 40, 30}},
        {"0,0,right,bottom", {0, 0, 40, 70}},
        {"0,0,middle,Width", {0, 0, 0, 0}},
        {"0,0,slider.width,slider.height+1", {0, 0, 32, 13}},
        {"0,0,self.width,nobody.width", {0, 0, 30, 0}},
        {"0,0,def.knob,def.missing+1", {0, 0, 16, 1}},
        {"0,0,scheme.nothing,Scheme.margin", {0, 0, 0, 0}},
        {"0,0,12px+1,#5", {0, 0, 13, 5}},
        {"0,0,2147483647+1,-2147483647-1", {0, 0, int32(-2147483647 - 1), int32(-2147483647)}},
    };
    for (const Case& c : cases) {
        FRect out(-1, -1, -1, -1);
        EXPECT_TRUE(tree.evaluate("self", c.text, out)) << c.text;
        EXPECT_EQ(out, c.out) << c.text;
    }
    EXPECT_EQ(tree.views["slider"].rect, FRect(5, 5, 37, 17)) << "a view named resolves its own size first";

    FRect out(-1, -1, -1, -1);
    EXPECT_FALSE(tree.evaluate("self", "", out));
    EXPECT_FALSE(tree.evaluate("self", nullptr, out));
    // One level above the limit fails even for plain numbers, while the limit itself still
    // evaluates.
    EXPECT_FALSE(tree.evaluate("self", "1,2,3,4", out, kMaxSizeDepth + 1));
    EXPECT_EQ(out, FRect(-1, -1, -1, -1)) << "a failed evaluation leaves out unchanged";
    EXPECT_TRUE(tree.evaluate("self", "1,2,3,4", out, kMaxSizeDepth));
}

TEST(UIAttributeList, sizeCycleStopsAtTheDepthLimit) {
    // A view it cannot resolve fails the whole evaluation, and the view is asked one level deeper.
    RefusingContext refusing;
    FRect out(-1, -1, -1, -1);
    EXPECT_FALSE(evaluateSizeExpression("0,0,width+other.width,def.x", out, 4, refusing));
    EXPECT_EQ(refusing.askedDepth, 5);
    EXPECT_EQ(out, FRect(-1, -1, -1, -1));

    // Two views naming each other: the chain of resolutions ends at the limit.
    SizeTemplate cycle;
    cycle.views["a"] = {FRect(), "0,0,b.width+1,10"};
    cycle.views["b"] = {FRect(), "0,0,a.width+1,10"};
    // a is evaluated at depth 0, b resolved at 1, a again at 2 and so on, until the request one
    // level past the limit is refused and the chain unwinds.
    cycle.evaluate("a", cycle.views["a"].text.c_str(), out);
    EXPECT_EQ(cycle.deepest, kMaxSizeDepth);
    EXPECT_EQ(cycle.refusedDepth, kMaxSizeDepth + 1);

    // A view naming itself reads its current size.
    SizeTemplate self;
    self.views["c"] = {FRect(0, 0, 4, 0), "0,0,c.width+1,10"};
    // The view's own name skips resolving, so deepest stays 0 and the result is the current width
    // 4 plus 1.
    EXPECT_TRUE(self.evaluate("c", self.views["c"].text.c_str(), out));
    EXPECT_EQ(out, FRect(0, 0, 5, 10));
    EXPECT_EQ(self.deepest, 0);

    // A chain of views each naming the next: within the limit every one resolves; the one that
    // would need a view beyond it keeps its text, and those above it read its current size.
    SizeTemplate chain;
    // Each of v0 to v11 is one wider than its successor. Starting at v3, nine views (v11 down to
    // v3) add 1 to the 5 of v12, which makes 14.
    for (int32 i = 0; i < 12; ++i)
        chain.views["v" + std::to_string(i)] = {FRect(), "0,0,v" + std::to_string(i + 1) + ".width+1,1"};
    chain.views["v12"] = {FRect(0, 0, 5, 1), ""};
    EXPECT_TRUE(chain.evaluate("v0", "0,0,v3.width,1", out));
    EXPECT_EQ(out.getWidth(), 5 + 9) << "v3 resolved at depth 1, v12 reached at depth 10";

    SizeTemplate deep;
    for (int32 i = 0; i < 12; ++i)
        deep.views["v" + std::to_string(i)] = {FRect(), "0,0,v" + std::to_string(i + 1) + ".width+1,1"};
    deep.views["v12"] = {FRect(0, 0, 5, 1), ""};
    // Starting at v0 instead, v9 is reached at depth 10 and its request for v10 is refused. v9
    // keeps width 0, v8 becomes 1, and so on up to v0 with 9.
    EXPECT_TRUE(deep.evaluate("x", "0,0,v0.width,1", out));
    EXPECT_FALSE(deep.views["v9"].text.empty()) << "v9 at depth 10 needs v10 at depth 11";
    EXPECT_TRUE(deep.views["v10"].text.empty() == false && deep.views["v10"].rect == FRect());
    EXPECT_EQ(out.getWidth(), 9);
}

TEST(UIAttributeList, evaluatesViewSizesInTheirTemplateAndDescription) {
    auto* description = new UIDescription;
    description->setDefine("knob", 16);
    {
        // The inner block ends the elements before the description they point to is released.
        UISkinElement root;
        root.setDescription(description);
        auto* owner = new UITemplateElement;
        ASSERT_TRUE(root.getTemplates()->addChild(owner));
        UIViewElement* box = owner->addView(new UIViewElement("View", "box", FRect(10, 20, 40, 70)));
        UIViewElement* group = owner->addView(new UIViewElement("View", "group", FRect()));
        UIViewElement* slider = group->addView(new UIViewElement("View", "slider", FRect()));
        slider->setSizeText("5,5,def.knob*2,12");
        UIViewElement* a = owner->addView(new UIViewElement("View", "a", FRect()));
        UIViewElement* b = owner->addView(new UIViewElement("View", "b", FRect()));
        a->setSizeText("0,0,b.width+1,1");
        b->setSizeText("0,0,a.width+1,1");

        FRect out;
        // x and y come from box's own edges 40 and 70; the size is 32 by 66, from slider's 16*2
        // and from 16+50.
        ASSERT_TRUE(evaluateViewSize(*box, "right,bottom,slider.width,def.knob+box.height", out, 0));
        EXPECT_EQ(out, FRect(40, 70, 40 + 32, 70 + 16 + 50)) << "a nested view is found and resolved first";
        EXPECT_TRUE(slider->getSizeText().isEmpty());
        EXPECT_EQ(slider->getSizeRect(), FRect(5, 5, 37, 17));

        ASSERT_TRUE(evaluateViewSize(*box, "0,0,nobody.width+3,def.none+4", out, 0));
        EXPECT_EQ(out, FRect(0, 0, 3, 4));

        // Views whose sizes name each other end at the depth limit instead of recursing on.
        EXPECT_TRUE(a->resolveSize(0));

        // A view inside a variant whose condition is false is not there for a size: the
        // lookup passes over it (and leaves its own size unresolved) to a later view of that
        // name, or finds none; once the condition holds, the variant's views are read.
        auto* variant = new UIVariantElement;
        variant->setName("WIDE");
        ASSERT_TRUE(owner->addChild(variant));
        auto* wideMeter = new UIViewElement("View", "meter", FRect());
        wideMeter->setSizeText("0,0,def.knob,1");
        variant->addChild(wideMeter);
        variant->addChild(new UIViewElement("View", "only", FRect(0, 0, 50, 1)));
        // The second "meter" follows the variant, so it is found just while the variant's own is
        // hidden.
        owner->addView(new UIViewElement("View", "meter", FRect(0, 0, 7, 1)));
        UIWizard::setInstance(new UIWizard);
        ASSERT_TRUE(evaluateViewSize(*box, "0,0,meter.width,only.width+2", out, 0));
        EXPECT_EQ(out, FRect(0, 0, 7, 2)) << "the hidden views are not read";
        EXPECT_FALSE(wideMeter->getSizeText().isEmpty()) << "a hidden view's size is not resolved";
        UIWizard::current()->addCondition("WIDE");
        ASSERT_TRUE(evaluateViewSize(*box, "0,0,meter.width,only.width+2", out, 0));
        EXPECT_EQ(out, FRect(0, 0, 16, 52)) << "the variant's views once its condition holds";
        UIWizard::destroyInstance();

        UIViewElement loose("View", "loose", FRect(1, 2, 3, 4));
        // Without a template box is unknown and counts as 0, and without a description so does
        // def.knob; the view's own width 3-1 = 2 remains.
        ASSERT_TRUE(evaluateViewSize(loose, "0,0,box.width+width,def.knob", out, 0));
        EXPECT_EQ(out, FRect(0, 0, 2, 0)) << "outside a template and a description";
    }
    description->release();
}
