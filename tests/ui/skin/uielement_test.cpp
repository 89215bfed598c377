/*
 * Builds small trees of skin elements and checks what they promise: how children are sorted, found
 * and detached, how names and data pass through attribute lists and streams, and how views turn
 * size texts into rectangles. Most tests put a root or section on the stack, hang elements made by
 * createForKind under it, and compare pointers, positions and counts. An attached element belongs
 * to its parent, so a test deletes one by hand only after detaching it. Sorting depends on the
 * global skinLoaderOptions, which tests change through a scope object so that the next test starts
 * from the old value.
 */
#include "sequencer/ui/skin/uielement.h"

#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/ui/skin/uiattributelist.h"
#include "sequencer/ui/skin/uibitmapelement.h"
#include "sequencer/ui/skin/uidescription.h"
#include "sequencer/ui/skin/uiresourceelements.h"
#include "sequencer/ui/skin/uischemeelement.h"
#include "sequencer/ui/skin/uiviewelement.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Copies the names into std::string so that a whole child list can be compared, and printed on
// failure, in one expectation. The copy is made while the temporary String still exists; keeping
// the text8 pointer instead would leave it dangling.
std::vector<std::string> childNamesOf(const UIElement& parent) {
    std::vector<std::string> names;
    for (int32 i = 0; i < parent.countChildren(); ++i)
        names.emplace_back(String(parent.getChild(i)->getName()).text8());
    return names;
}

// Sets the name before attaching, because addChildOrdered chooses the position by name. The result
// of the add is not passed on, so callers use this only where the parent accepts the child. The
// returned pointer is borrowed from the tree.
UIElement* addNamedElement(UIElement& parent, int32 kind, const char8* name, bool ordered = false) {
    UIElement* element = UIElement::createForKind(kind);
    element->setName(name);
    if (ordered)
        parent.addChildOrdered(element);
    else
        parent.addChild(element);
    return element;
}

// Sets the skin loader options for one test and puts the old ones back.
class SkinLoaderOptionsScope {
public:
    // The initialiser reads the global before the body overwrites it, so saved holds the old
    // value. Scopes may nest: they end in reverse order, and each puts back what it found.
    explicit SkinLoaderOptionsScope(int32 options) : saved(skinLoaderOptions) { skinLoaderOptions = options; }
    ~SkinLoaderOptionsScope() { skinLoaderOptions = saved; }

private:
    int32 saved;
};

// The unchecked cast holds because kView makes a UIViewElement. The size text reads left, top,
// width, height and is only stored here; it is evaluated when resolveSize or prepare runs.
UIViewElement* addSizedView(UIElement& parent, const char8* name, const char8* size) {
    auto* view = static_cast<UIViewElement*>(UIElement::createForKind(UIElement::kView));
    view->setName(name);
    view->setSizeText(size);
    parent.addChild(view);
    return view;
}

// Gives the four edges, not width and height, so a size text "10,20,30,40" shows up here as
// "10,20,40,60".
std::string sizeRectText(const UIViewElement& view) {
    const FRect& r = view.getSizeRect();
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

} // namespace

// 0x1D is 16 + 8 + 4 + 1, so of the low five bits only the one worth 2 is clear. Reading the live
// global works in whatever order the tests run, because the others restore it.
TEST(UIElement, loaderOptionsStartWithSchemeResetIncludesOrderAndTranslation) {
    EXPECT_EQ(skinLoaderOptions, 0x1D);
    EXPECT_EQ(kSkinDefaultOptions, 0x1D);
    EXPECT_FALSE(skinLoaderOptions & kSkinKeepComments);
}

// The scheme is added beforehand to show that a getter returns a section that already exists. The
// other getters start without a match and have to create theirs.
TEST(UISkinElement, sectionsAreFoundByExactKindOrAddedOnce) {
    UISkinElement root;
    UIElement* scheme = addNamedElement(root, UIElement::kScheme, "");
    // A bitmap collection is not a resources section, nor is a "template" the templates section.
    addNamedElement(root, UIElement::kBitmapCollection, "");
    addNamedElement(root, UIElement::kTemplate, "");
    EXPECT_EQ(root.getScheme(), scheme);

    // Pairs a getter with the kind it must deliver, so one loop can check the five sections that
    // are created on demand.
    struct Section {
        UIElement* (UISkinElement::*get)();
        int32 kind;
    };
    const Section sections[] = {{&UISkinElement::getHeader, UIElement::kHeader},
                                {&UISkinElement::getResources, UIElement::kResources},
                                {&UISkinElement::getTemplates, UIElement::kTemplates},
                                {&UISkinElement::getScripts, UIElement::kScripts},
                                {&UISkinElement::getDefinitions, UIElement::kDefinitions}};
    // The root holds three children before the loop and gains one per pass: the header lands at
    // index 3, the definitions at index 7, and the second call in a pass leaves the count alone.
    for (const Section& s : sections) {
        SCOPED_TRACE(UISkinTags::getTag(s.kind));
        const int32 before = root.countChildren();
        // The outer parentheses are needed because a call binds tighter than the member pointer
        // operator.
        UIElement* section = (root.*s.get)();
        ASSERT_NE(section, nullptr);
        EXPECT_EQ(section->getKind(), s.kind);
        EXPECT_EQ(root.countChildren(), before + 1);
        EXPECT_EQ(root.getChild(before), section) << "a missing section is appended";
        EXPECT_TRUE(section->getName().isEmpty());
        EXPECT_EQ((root.*s.get)(), section);
        EXPECT_EQ(root.countChildren(), before + 1) << "asked again, the same section";
    }

    // A section taken out of the tree and destroyed is not handed out again.
    UIElement* scripts = root.getScripts();
    // Detaching has to succeed before the delete; otherwise the root would keep a pointer to a
    // destroyed child. Hence an assertion that ends the test.
    ASSERT_TRUE(root.removeChild(scripts));
    delete scripts;
    // The new pointer is not compared with the old one, since the allocator may reuse the same
    // address. Parent and kind show instead that a live section was attached.
    UIElement* fresh = root.getScripts();
    EXPECT_EQ(fresh->getParent(), &root);
    EXPECT_EQ(fresh->getKind(), UIElement::kScripts);
}

// Names compare by character code, so capitals come before small letters: B, a, A, b becomes A, B,
// a, b. The last case clears kSkinOrderedChildren, and addChildOrdered then simply appends.
TEST(UIElement, orderedChildrenSortByNameAndKeepEqualNamesInArrivalOrder) {
    struct Case {
        int32 options;
        std::vector<std::string> added;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {kSkinDefaultOptions, {"b", "a", "b"}, {"a", "b", "b"}},
        {kSkinDefaultOptions,
         {"m", "c", "x", "a", "m", "d", "y", "c"},
         {"a", "c", "c", "d", "m", "m", "x", "y"}},
        {kSkinDefaultOptions, {"B", "a", "A", "b"}, {"A", "B", "a", "b"}},
        {kSkinDefaultOptions & ~kSkinOrderedChildren, {"b", "a", "b"}, {"b", "a", "b"}},
    };
    for (const Case& c : cases) {
        // Must be in place before the first child is added, because the option decides where
        // addChildOrdered puts it.
        SkinLoaderOptionsScope options(c.options);
        UIResourcesElement section;
        std::vector<UIElement*> added;
        for (const std::string& name : c.added)
            added.push_back(addNamedElement(section, UIElement::kBitmap, name.c_str(), true));
        EXPECT_EQ(childNamesOf(section), c.expected);
        // Equal names keep their arrival order.
        for (size_t i = 0; i < added.size(); ++i)
            for (size_t j = i + 1; j < added.size(); ++j) {
                // Only pairs with equal names matter. As j is greater than i, added[i] arrived
                // first and must have the lower index: for b, a, b the first b ends at index 1 and
                // the last at index 2.
                if (c.added[i] != c.added[j]) continue;
                int32 first = -1;
                int32 second = -1;
                for (int32 at = 0; at < section.countChildren(); ++at) {
                    if (section.getChild(at) == added[i]) first = at;
                    if (section.getChild(at) == added[j]) second = at;
                }
                EXPECT_LT(first, second) << c.added[i];
            }
    }
}

// Covers the three ways a child is looked up by name: bisection in a sorted list, a plain scan of
// a very short list, and a scan of an unsorted one. Results are compared by pointer where several
// children share a name.
TEST(UIElement, orderedLookupFindsTheNameOfTheKindAmongEqualNames) {
    SkinLoaderOptionsScope options(kSkinDefaultOptions);
    UIResourcesElement section;
    UIElement* bitmap = nullptr;
    for (const char8* name : {"a", "b", "c", "d", "e", "f", "g"}) {
        UIElement* added = addNamedElement(section, UIElement::kBitmap, name, true);
        // Wrapped in std::string because comparing two character pointers would compare addresses,
        // not text.
        if (std::string(name) == "d") bitmap = added;
    }
    // "d" three times: a bitmap, a cursor and a section (a kind of bitmap). The bisection lands
    // on the cursor in the middle; the run of equal names is searched backwards first.
    UIElement* cursor = addNamedElement(section, UIElement::kCursor, "d", true);
    UIElement* part = addNamedElement(section, UIElement::kSection, "d", true);
    // The list is now a, b, c, d, d, d, e, f, g. With nine entries the middle index is 4, which is
    // the cursor. The checks below depend on this layout, so the test stops here if it differs.
    ASSERT_EQ(section.getChild(4), cursor);

    EXPECT_EQ(section.findChildOrdered("d", UIElement::kCursor), cursor);
    EXPECT_EQ(section.findChildOrdered("d", UIElement::kSection), part);
    // Starting from the cursor at index 4, both index 3 (bitmap) and index 5 (section) satisfy
    // kBitmap. Getting the one at index 3 shows the direction of the search.
    EXPECT_EQ(section.findChildOrdered("d", UIElement::kBitmap), bitmap) << "backwards before forwards";
    EXPECT_EQ(section.findChildOrdered("d", UIElement::kColor), nullptr);
    // kUnknown places no limit on the kind. "a" and "g" are the first and last entries, so these
    // lines test both ends of the bisection; "h" and "0" below fall just outside them.
    EXPECT_EQ(section.findChildOrdered("a", UIElement::kUnknown)->getName(), "a");
    EXPECT_EQ(section.findChildOrdered("g", UIElement::kBitmap)->getName(), "g");
    EXPECT_EQ(section.findChildOrdered("h", UIElement::kUnknown), nullptr);
    EXPECT_EQ(section.findChildOrdered("0", UIElement::kUnknown), nullptr);
    EXPECT_EQ(section.findChildOrdered(nullptr, UIElement::kUnknown), nullptr);

    // Up to two entries are scanned in order, so they are found even out of name order.
    UIResourcesElement small;
    EXPECT_EQ(small.findChildOrdered("a", UIElement::kUnknown), nullptr);
    // Added without the ordered flag, so "x" stays in front of "a" and the list really is out of
    // name order.
    UIElement* color = addNamedElement(small, UIElement::kColor, "x");
    UIElement* later = addNamedElement(small, UIElement::kBitmap, "a");
    EXPECT_EQ(small.findChildOrdered("a", UIElement::kBitmap), later);
    EXPECT_EQ(small.findChildOrdered("x", UIElement::kUnknown), color);
    EXPECT_EQ(small.findChildOrdered("x", UIElement::kBitmap), nullptr);

    // Without the option the lookup scans a list in file order.
    SkinLoaderOptionsScope unordered(kSkinDefaultOptions & ~kSkinOrderedChildren);
    UIResourcesElement filed;
    for (const char8* name : {"z", "m", "a", "q"}) addNamedElement(filed, UIElement::kBitmap, name, true);
    EXPECT_EQ(childNamesOf(filed), (std::vector<std::string>{"z", "m", "a", "q"}));
    EXPECT_EQ(filed.findChild("a", UIElement::kBitmap), filed.getChild(2));
    EXPECT_EQ(filed.findChild("a", UIElement::kColor), nullptr);
}

// Attaching never moves a child from one parent to another: the caller must remove it from the old
// parent first. A refused add changes neither list and leaves the child alive where it was.
TEST(UIElement, anElementHasAtMostOneParent) {
    UIResourcesElement first;
    UIResourcesElement second;
    UIElement* child = addNamedElement(first, UIElement::kBitmap, "knob");
    EXPECT_FALSE(second.addChild(child));
    EXPECT_FALSE(second.addChildOrdered(child));
    EXPECT_EQ(child->getParent(), &first);
    EXPECT_EQ(second.countChildren(), 0);
    EXPECT_FALSE(first.addChild(&first)) << "nor its own child";
    EXPECT_FALSE(first.addChild(nullptr));
    EXPECT_FALSE(second.removeChild(child)) << "not a child of the second";
    EXPECT_EQ(first.countChildren(), 1);

    // From here until the next successful add no parent holds the child, so it would leak if the
    // test stopped in between.
    ASSERT_TRUE(first.removeChild(child));
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_TRUE(second.addChildOrdered(child)) << "a detached element can be attached again";
    EXPECT_EQ(second.getChild(0), child);
}

// The return value is the number of children detached, and the remaining ones close up: after
// three colours go, the font moves from index 3 to index 0.
TEST(UIElement, removingChildrenOfAKindDetachesExactlyThatKind) {
    UISchemeElement scheme;
    std::vector<UIElement*> colors;
    for (const char8* name : {"back", "fore", "frame"})
        colors.push_back(addNamedElement(scheme, UIElement::kColor, name));
    UIElement* font = addNamedElement(scheme, UIElement::kFont, "title");
    EXPECT_EQ(scheme.removeChildrenOfKind(UIElement::kColor), 3);
    ASSERT_EQ(scheme.countChildren(), 1);
    EXPECT_EQ(scheme.getChild(0), font);
    // Detached elements belong to the caller. The call returns just a count, so the pointers had
    // to be collected beforehand.
    for (UIElement* color : colors) {
        EXPECT_EQ(color->getParent(), nullptr) << "detached, not destroyed";
        delete color;
    }
    // Exact kind: removing kind "bitmap" leaves a "section", which is only a kind of bitmap.
    UIResourcesElement resources;
    addNamedElement(resources, UIElement::kBitmap, "a");
    UIElement* part = addNamedElement(resources, UIElement::kSection, "b");
    // Keeps the pointer before the removal, since the resources cannot name the element afterwards
    // and it could not be deleted.
    const std::vector<UIElement*> taken{resources.getChild(0)};
    EXPECT_EQ(resources.removeChildrenOfKind(UIElement::kBitmap), 1);
    EXPECT_EQ(resources.getChild(0), part);
    delete taken[0];
    EXPECT_EQ(resources.removeChildrenOfKind(UIElement::kColor), 0);
}

// The templates section holds first, second and a label "ok". Under first lies a row with a button
// "ok", and under second another button "ok". The shared name makes the search order and depth
// visible.
TEST(UIElement, treeQueriesWalkChildrenInOrderAndSubtreesFirst) {
    UISkinElement root;
    UIElement* templates = root.getTemplates();
    UIElement* first = addNamedElement(*templates, UIElement::kTemplate, "first");
    UIElement* row = addNamedElement(*first, UIElement::kRow, "row");
    UIElement* nested = addNamedElement(*row, UIElement::kButton, "ok");
    UIElement* second = addNamedElement(*templates, UIElement::kTemplate, "second");
    UIElement* later = addNamedElement(*second, UIElement::kButton, "ok");
    addNamedElement(*templates, UIElement::kLabel, "ok");

    // With the last argument false only direct children are examined, so the label at index 2 is
    // found although two buttons with that name lie deeper.
    EXPECT_EQ(UIElement::findElement(templates, "ok", UIElement::kUnknown, false), templates->getChild(2));
    // With the last argument true the subtree of first is finished before its siblings are
    // visited, so the deeply nested button wins over the label one level down.
    EXPECT_EQ(UIElement::findElement(templates, "ok", UIElement::kView, true), nested) << "pre-order";
    EXPECT_EQ(UIElement::findElement(second, "ok", UIElement::kButton, false), later);
    EXPECT_EQ(UIElement::findElement(templates, u"ok", UIElement::kButton, true), nested);
    EXPECT_EQ(UIElement::findElement(templates, "ok", UIElement::kText, true), nullptr);
    EXPECT_EQ(UIElement::findElement(templates, "row", UIElement::kFrame, true), row)
        << "a row is a kind of frame";
    EXPECT_EQ(UIElement::findElement(templates, "row", UIElement::kView, true), nullptr)
        << "a row is no view";
    EXPECT_EQ(UIElement::findElement(nullptr, "ok", UIElement::kUnknown, true), nullptr);

    // The upward search starts at the parent and compares kinds exactly, unlike findElement, which
    // also accepts derived kinds. The row therefore matches kFrame in the lookup above but not in
    // the next check.
    EXPECT_EQ(nested->findAncestorOfKind(UIElement::kTemplate), first);
    EXPECT_EQ(nested->findAncestorOfKind(UIElement::kFrame), nullptr)
        << "exact kind: a row is not kind frame";
    EXPECT_EQ(nested->findAncestorOfKind(UIElement::kSkin), &root);
    EXPECT_EQ(root.findAncestorOfKind(UIElement::kUnknown), nullptr);

    EXPECT_EQ(templates->findViewByName("ok"), nested);
    EXPECT_EQ(second->findViewByName("ok"), later);
    EXPECT_EQ(first->findViewByName("first"), nullptr) << "the element itself is not searched";
    EXPECT_EQ(first->findViewByName("row"), nullptr) << "a row is no view";

    // The root is put in first so that a collectKind that cleared the list, or inserted at its
    // front, would be noticed.
    std::vector<UIElement*> list{&root};
    EXPECT_TRUE(UIElement::collectKind(list, templates, UIElement::kTemplate));
    EXPECT_EQ(list, (std::vector<UIElement*>{&root, first, second})) << "appended to what the list held";
    std::vector<UIElement*> none;
    EXPECT_FALSE(UIElement::collectKind(none, templates, UIElement::kColor));
    EXPECT_TRUE(UIElement::collectKind(none, templates, UIElement::kView));
    EXPECT_EQ(none.size(), 3u);
}

// Reading replaces both texts and does not merge: the list holds just a name at first, and the old
// data is emptied rather than kept.
TEST(UIElement, readsAndWritesNameAndData) {
    UIElement element(u"old");
    element.setData("old data");
    UIAttributeList attributes;
    attributes.setValue("name", "knob");
    element.readAttributes(attributes);
    EXPECT_EQ(element.getName(), "knob");
    EXPECT_TRUE(element.getData().isEmpty()) << "an absent attribute gives an empty text";

    attributes.setValue("data", "temporary reference");
    element.readAttributes(attributes);
    EXPECT_EQ(element.getData(), "temporary reference");

    UIElement empty;
    // The same list serves both writes. The second one must replace the empty values left by the
    // first, not add to them or skip names already present.
    UIAttributeList written;
    empty.writeAttributes(written);
    ASSERT_NE(written.getValue("name"), nullptr) << "written also when empty";
    ASSERT_NE(written.getValue("data"), nullptr);
    EXPECT_STREQ(written.getValue("name"), "");
    element.writeAttributes(written);
    EXPECT_STREQ(written.getValue("name"), "knob");
    EXPECT_STREQ(written.getValue("data"), "temporary reference");

    // Appending joins the pieces without a separator, which is why the blank sits inside the
    // second piece. A null piece leaves the name as it is.
    element.setName("com");
    element.appendName("ment in ");
    element.appendName("pieces");
    element.appendName(nullptr);
    EXPECT_EQ(element.getName(), "comment in pieces");
}

// Writes a name and data, reads them back, then repeats the reading from streams cut short at
// chosen points to show that the failure is reported.
TEST(UIElement, binaryFormCarriesNameThenDataAndFailsOnTruncation) {
    UIElement written(u"knob");
    written.setData("reference");
    FMemoryStream stream;
    ASSERT_TRUE(written.writeBinary(stream));
    const int64 size = stream.tell();
    // For each text the sum counts four bytes and then one more than its characters: 4 + 5 for
    // "knob" and 4 + 10 for "reference", 23 in all.
    EXPECT_EQ(size, 4 + 5 + 4 + 10);

    // Writing left the position at the end, so the stream has to be rewound before it can be read.
    stream.seek(0, FStreamer::kSeekSet);
    // A bitmap reads what a plain element wrote, so it must not expect fields of its own in the
    // stream.
    UIBitmapElement read;
    ASSERT_TRUE(read.readBinary(stream));
    EXPECT_EQ(read.getName(), "knob");
    EXPECT_EQ(read.getData(), "reference");

    UIElement empty;
    FMemoryStream emptyStream;
    ASSERT_TRUE(empty.writeBinary(emptyStream));
    emptyStream.seek(0, FStreamer::kSeekSet);
    // Starts with a name so that an empty text read from the stream is seen to overwrite it.
    UIElement back(u"before");
    EXPECT_TRUE(back.readBinary(emptyStream));
    EXPECT_TRUE(back.getName().isEmpty());

    // The cuts leave nothing, stop inside the first four bytes, stop one byte before the end of
    // the name (which takes 9), and drop only the last byte of the data.
    for (const int64 cut : {int64(0), int64(3), int64(8), size - 1}) {
        SCOPED_TRACE(cut);
        FMemoryStream truncated;
        stream.seek(0, FStreamer::kSeekSet);
        // One byte more than needed keeps the buffer non-empty when the cut is 0, as data() of an
        // empty vector may be null.
        std::vector<char8> bytes(static_cast<size_t>(cut) + 1);
        stream.readRaw(bytes.data(), cut);
        truncated.writeRaw(bytes.data(), cut);
        truncated.seek(0, FStreamer::kSeekSet);
        UIElement target;
        EXPECT_FALSE(target.readBinary(truncated));
    }
}

TEST(UIElement, theDescriptionIsTheRootsAndOnlyScriptsHaveText) {
    // Reference counted, so it is let go with release and not deleted. The inner block destroys
    // the tree first, while the description the root was given still exists.
    auto* description = new UIDescription;
    {
        UISkinElement root;
        root.setDescription(description);
        UIElement* view = addNamedElement(*root.getTemplates(), UIElement::kTemplate, "Main");
        EXPECT_EQ(root.getDescription(), description);
        EXPECT_EQ(view->getDescription(), description);
        // The instance is made without a parent, so the caller owns it. Being its own root, it
        // answers for its description itself and does not inherit the one set on the source.
        const std::unique_ptr<UIElement> copy(root.createInstance());
        EXPECT_EQ(copy->getDescription(), nullptr) << "a new root has no description";
        UIElement detached;
        EXPECT_EQ(detached.getDescription(), nullptr);
    }
    description->release();

    UIScriptElement script;
    EXPECT_STREQ(script.getText(), "");
    script.setText("function onLoad()\n");
    script.appendText("end\n");
    EXPECT_STREQ(script.getText(), "function onLoad()\nend\n");
    script.setText("replaced");
    EXPECT_STREQ(script.getText(), "replaced");
    // Null clears the text, and the script still answers with an empty string. The kinds checked
    // below answer null, which tells "no text" from "empty text".
    script.setText(nullptr);
    EXPECT_STREQ(script.getText(), "");

    for (const int32 kind :
         {UIElement::kUnknown, UIElement::kComment, UIElement::kView, UIElement::kScripts}) {
        const std::unique_ptr<UIElement> other(UIElement::createForKind(kind));
        other->setText("ignored");
        EXPECT_EQ(other->getText(), nullptr);
    }
}

// Builds one chain, outer, direct, variant, deep, inner, innermost, and asks at several levels.
// The search starts at the element itself and stops at the first template going up, so innermost
// gets inner and not outer.
TEST(UIViewElement, belongsToTheNearestTemplate) {
    UITemplateElement outer;
    UIViewElement* direct = addSizedView(outer, "direct", "");
    UIElement* variant = addNamedElement(*direct, UIElement::kVariant, "cond");
    UIViewElement* deep = addSizedView(*variant, "deep", "");
    EXPECT_EQ(direct->getTemplate(), &outer);
    EXPECT_EQ(deep->getTemplate(), &outer) << "through a view and a variant";
    EXPECT_EQ(outer.getTemplate(), &outer) << "a template answers itself";
    auto* inner = static_cast<UITemplateElement*>(addNamedElement(*deep, UIElement::kTemplate, "inner"));
    UIViewElement* innermost = addSizedView(*inner, "innermost", "");
    EXPECT_EQ(innermost->getTemplate(), inner);
    UIViewElement detached;
    EXPECT_EQ(detached.getTemplate(), nullptr);
}

// A size text is used once: resolving stores the rectangle and empties the text, which marks the
// view as done. The argument of resolveSize is the depth already reached in a chain of references.
TEST(UIViewElement, resolvesItsSizeOnceAndStopsChainsBeyondTenLevels) {
    UITemplateElement owner;
    UIViewElement* plain = addSizedView(owner, "plain", "10,20,30,40");
    // With plain at 10,20,40,60 this gives left 40, top 20, width 30 * 2 = 60 and height 5, hence
    // the edges 40,20,100,25.
    UIViewElement* follower = addSizedView(owner, "follower", "plain.right,plain.top,plain.width*2,5");
    UIViewElement* unknownRef = addSizedView(owner, "unknown", "missing.width,1,2,3");
    UIViewElement* fixed = addSizedView(owner, "fixed", "");
    fixed->setSizeRect(FRect(1, 2, 3, 4));

    // Only the follower is asked. The reference to plain must trigger plain's own resolution
    // first, or its edges would still be unset.
    EXPECT_TRUE(follower->resolveSize(0));
    EXPECT_EQ(sizeRectText(*plain), "10,20,40,60") << "the view referred to resolved first";
    EXPECT_TRUE(plain->getSizeText().isEmpty());
    EXPECT_EQ(sizeRectText(*follower), "40,20,100,25");
    EXPECT_TRUE(follower->getSizeText().isEmpty());
    EXPECT_TRUE(unknownRef->resolveSize(0));
    EXPECT_EQ(sizeRectText(*unknownRef), "0,1,2,4") << "a view not found counts 0";
    EXPECT_TRUE(fixed->resolveSize(0));
    EXPECT_EQ(sizeRectText(*fixed), "1,2,3,4") << "no expression, nothing changes";

    UIViewElement* late = addSizedView(owner, "late", "5,5,5,5");
    // Depth 11 is refused and the text is kept, so a later call can still succeed. Depth 10 is the
    // last one accepted.
    EXPECT_FALSE(late->resolveSize(11));
    EXPECT_EQ(late->getSizeText(), "5,5,5,5");
    EXPECT_TRUE(late->resolveSize(10));
    EXPECT_EQ(sizeRectText(*late), "5,5,10,10");

    // Two views whose sizes refer to each other many times over: the chain ends at depth 10,
    // where the innermost evaluation fails, and every level above resolves once over what the
    // level below left, so the work stays linear in the depth.
    const char8* refersToB =
        "b.left+b.top+b.width,b.top+b.right+b.bottom,b.width+b.height+7,b.height+b.left+9";
    const char8* refersToA =
        "a.left+a.top+a.width,a.top+a.right+a.bottom,a.width+a.height+3,a.height+a.left+4";
    // Either text names the other view ten times. Evaluating afresh for each mention would
    // multiply the work by ten per level, about 10^10 evaluations over ten levels.
    UIViewElement* a = addSizedView(owner, "a", refersToB);
    UIViewElement* b = addSizedView(owner, "b", refersToA);
    EXPECT_TRUE(a->resolveSize(0));
    EXPECT_TRUE(a->getSizeText().isEmpty());
    EXPECT_TRUE(b->getSizeText().isEmpty());
    // The values where the chain ends are not spelled out; the test only requires that a second
    // call leaves them unchanged.
    const std::string resolvedA = sizeRectText(*a);
    const std::string resolvedB = sizeRectText(*b);
    EXPECT_TRUE(a->resolveSize(0));
    EXPECT_TRUE(b->resolveSize(0));
    EXPECT_EQ(sizeRectText(*a), resolvedA) << "a resolved size is kept";
    EXPECT_EQ(sizeRectText(*b), resolvedB);
}

// One call on the template must reach views at different depths, including those below a row,
// which is no view itself.
TEST(UIViewElement, prepareResolvesEverySizeInTheTemplate) {
    UITemplateElement owner;
    // The owner takes its size from a view inside it, so the reference has to be resolved
    // downwards before the owner: 0,0,300,200.
    owner.setSizeText("0,0,inside.width,inside.height");
    UIElement* row = addNamedElement(owner, UIElement::kRow, "row");
    UIViewElement* inside = addSizedView(*row, "inside", "0,0,300,200");
    UIViewElement* child = addSizedView(*inside, "child", "inside.left+10,0,20,20");
    owner.prepare();
    EXPECT_EQ(sizeRectText(owner), "0,0,300,200");
    EXPECT_EQ(sizeRectText(*inside), "0,0,300,200");
    EXPECT_EQ(sizeRectText(*child), "10,0,30,20");
    // The cast gives the three pointers one common type, which the braced list needs.
    for (const UIViewElement* view : {static_cast<UIViewElement*>(&owner), inside, child})
        EXPECT_TRUE(view->getSizeText().isEmpty());
}
