/*
 * Checks the searches a view offers over its subviews: one level down, through the whole subtree,
 * in tree order with descendants first, and at a point. Tests pass a LabelFilter to a search over
 * one fixed tree, collect the matches into a CmLinkedList and turn that back into labels, so that
 * a table can state both matches and order. The window carries no label and reads as "window", and
 * a missing result reads as "null". The focus filter and a collector of plain objects are tested
 * at the end.
 */
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/views/uviewfilter.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using Labels = std::vector<std::string>;

// Accepts the journalling views whose label is in the set.
class LabelFilter : public UViewFilter {
public:
    explicit LabelFilter(std::set<std::string> labels) : labels(std::move(labels)) {}
    bool acceptView(UView* view) override {
        auto* test = dynamic_cast<TestView*>(view);
        return test && labels.count(test->label);
    }
    std::set<std::string> labels;
};

std::string labelOf(const UView* view) {
    auto* test = dynamic_cast<const TestView*>(view);
    return test ? test->label : (view ? "window" : "null");
}

// Keeps the list's order. The cast is unchecked, so the list must hold views and nothing else. The
// iterator is the caller's to free, which the unique_ptr does.
Labels labelsOf(const CmContainer& list) {
    Labels labels;
    std::unique_ptr<CmIterator> it(list.newIterator());
    while (!it->isDone()) labels.push_back(labelOf(static_cast<UView*>(it->next())));
    return labels;
}

class Panel : public TestView {
public:
    // Gives the class a name of its own that collectSubViewsOfClass can search for.
    FOBJECT_TYPE(Panel, TestView)
    using TestView::TestView;
};

// window
//   a (0, 0, 100, 100)          a1 (0, 0, 50, 50) > a1x (10, 10, 20, 20); a2 (50, 0, 100, 50)
//   b (50, 50, 150, 150) panel  b1 (0, 0, 40, 40) panel
//   c (0, 150, 20, 170)
class ViewSearch : public ViewTreeTest {
protected:
    void SetUp() override {
        ViewTreeTest::SetUp();
        a = add("a", FRect(0, 0, 100, 100));
        a1 = add("a1", FRect(0, 0, 50, 50), a);
        a1x = add("a1x", FRect(10, 10, 20, 20), a1);
        a2 = add("a2", FRect(50, 0, 100, 50), a);
        b = new Panel("b", FRect(50, 50, 150, 150));
        window->addSubView(b);
        b1 = new Panel("b1", FRect(0, 0, 40, 40));
        b->addSubView(b1);
        c = add("c", FRect(0, 150, 20, 170));
    }

    TestView *a, *a1, *a1x, *a2, *b, *b1, *c;
};

} // namespace

TEST_F(ViewSearch, oneLevelSearches) {
    LabelFilter filter({"a", "b", "c", "a2"});
    EXPECT_EQ(window->findFirstSubView(filter), a);
    EXPECT_EQ(window->findLastSubView(filter), c);
    EXPECT_EQ(window->findNextSubView(filter, a), b);
    EXPECT_EQ(window->findNextSubView(filter, c), nullptr);
    EXPECT_EQ(window->findNextSubView(filter, a2), nullptr) << "a2 is no subview of the window";
    EXPECT_EQ(window->findPreviousSubView(filter, c), b);
    EXPECT_EQ(window->findPreviousSubView(filter, a), nullptr);
    EXPECT_EQ(a->findFirstSubView(filter), a2);
}

TEST_F(ViewSearch, subtreeSearchesAndCollections) {
    struct Case {
        std::set<std::string> accepted;
        bool deep;
        // Here a container comes before its descendants, unlike in the InTree searches, and
        // findSubView gives the first entry of what collectSubViews lists. With deep false, b1 is
        // not reached and c is the match.
        std::string found;
        Labels collected;
    };
    const Case cases[] = {
        {{"a1x"}, true, "a1x", {"a1x"}},
        {{"a1x"}, false, "null", {}},
        {{"a", "a1", "a1x", "b1"}, true, "a", {"a", "a1", "a1x", "b1"}},
        {{"b1", "c"}, false, "c", {"c"}},
    };
    for (const Case& c : cases) {
        LabelFilter filter(c.accepted);
        EXPECT_EQ(labelOf(window->findSubView(filter, c.deep)), c.found);
        CmLinkedList list;
        EXPECT_EQ(window->collectSubViews(filter, list, c.deep), !c.collected.empty());
        EXPECT_EQ(labelsOf(list), c.collected);
    }
    CmLinkedList panels;
    EXPECT_EQ(window->collectSubViewsOfClass("Panel", panels, true), 2);
    EXPECT_EQ(labelsOf(panels), (Labels{"b", "b1"}));
    CmLinkedList views;
    // Derived classes count too: a, b and c are the direct subviews, and none is a plain UView.
    EXPECT_EQ(window->collectSubViewsOfClass("UView", views, false), 3);
}

TEST_F(ViewSearch, resultListsTakeReferencesByTheirOwnMode) {
    struct Case {
        int16 ownership;
        int32 countWhileListed;
    };
    const Case cases[] = {
        {CmContainer::kNotOwning, 1}, {CmContainer::kSharing, 2}, {CmContainer::kOwning, 2}};
    for (const Case& c : cases) {
        {
            CmLinkedList list;
            // Set before anything is added, as the mode decides whether an added view gets a
            // reference. b1 starts at 1, the tree's, and a sharing or owning list makes it 2.
            // Leaving the scope destroys the list, which brings the count back to 1.
            list.ownership = c.ownership;
            LabelFilter filter({"b1"});
            ASSERT_TRUE(window->collectSubViews(filter, list, true));
            EXPECT_EQ(b1->getRefCount(), c.countWhileListed) << c.ownership;
        }
        EXPECT_EQ(b1->getRefCount(), 1) << "the list gave back what it took";
    }
}

TEST_F(ViewSearch, treeSearchesPutDescendantsFirst) {
    LabelFilter all({"a", "a1", "a1x", "a2", "b", "b1", "c"});
    EXPECT_EQ(window->findFirstInTree(all), a1x);
    EXPECT_EQ(window->findLastInTree(all), c);
    LabelFilter containers({"a", "b"});
    EXPECT_EQ(window->findLastInTree(containers), b);

    struct Case {
        UView* after;
        std::string next;
        std::string previous;
    };
    // Forwards the walk meets a1x a1 a2 a b1 b c, backwards c b1 b a2 a1x a1 a: a container
    // always comes after its descendants.
    const Case cases[] = {
        {a1x, "a1", "a1"}, {a1, "a2", "a"}, {a2, "a", "a1x"}, {a, "b1", "null"}, {c, "null", "b1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(labelOf(window->findNextInTree(all, c.after)), c.next) << labelOf(c.after);
        EXPECT_EQ(labelOf(window->findPreviousInTree(all, c.after)), c.previous) << labelOf(c.after);
    }
    auto* loose = new TestView("loose", FRect());
    // A search gives answers only once the walk has passed the given view. One outside the tree is
    // never met, so there is no result.
    EXPECT_EQ(window->findNextInTree(all, loose), nullptr) << "nothing is ever passed";
    EXPECT_EQ(window->findPreviousInTree(all, nullptr), nullptr);
    loose->release();
}

TEST_F(ViewSearch, collectInnermostSkipsContainersOfMatches) {
    LabelFilter filter({"a", "a1x", "a2", "b", "c"});
    CmLinkedList list;
    EXPECT_TRUE(window->collectInnermost(filter, list));
    // a is accepted but holds the matches a1x and a2, so it is left out; b stays because the
    // filter refuses its subview b1.
    EXPECT_EQ(labelsOf(list), (Labels{"a1x", "a2", "b", "c"}));
    CmLinkedList none;
    // The view the search starts from does not count, though the filter accepts it: a1x has no
    // subviews, so nothing is found.
    EXPECT_FALSE(a1x->collectInnermost(filter, none));
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(ViewSearch, viewsAtAPoint) {
    struct Case {
        FPoint where;
        bool deep;
        std::set<std::string> accepted; // empty: no filter
        // The same view as the last entry collected. At (60, 60) both a and b lie under the point;
        // b was added later and is above, and b1 covers 50 to 90 of the window.
        std::string found;
        Labels collected;
    };
    const Case cases[] = {
        {{15, 15}, true, {}, "a1x", {"window", "a", "a1", "a1x"}},
        {{15, 15}, false, {}, "a", {"window", "a"}},
        {{60, 60}, true, {}, "b1", {"window", "a", "b", "b1"}},
        {{60, 60}, false, {"a"}, "a", {"a"}},
        {{95, 95}, true, {"a", "a1x"}, "a", {"a"}},
        {{15, 15}, true, {"a1", "a1x"}, "a1x", {"a1", "a1x"}},
        {{190, 190}, true, {}, "window", {"window"}},
        {{190, 190}, true, {"a"}, "null", {}},
    };
    for (const Case& c : cases) {
        LabelFilter filter(c.accepted);
        // No filter has to be passed as null, since a LabelFilter with no labels would refuse
        // every view.
        FObjectFilter* used = c.accepted.empty() ? nullptr : &filter;
        EXPECT_EQ(labelOf(window->findSubViewAt(UPoint(c.where), c.deep, used)), c.found) << c.where;
        CmLinkedList list;
        EXPECT_EQ(window->collectSubViewsAt(UPoint(c.where), list, c.deep, used), !c.collected.empty());
        EXPECT_EQ(labelsOf(list), c.collected) << c.where;
    }
    // Hiding a takes its subviews with it: a1 and a1x are no longer found, and the window itself
    // is left.
    a->hide();
    EXPECT_EQ(window->findSubViewAt(UPoint(15, 15), true, nullptr), window) << "hidden views are not found";
}

TEST_F(ViewSearch, focusFilterAcceptsViewsThatCanTakeTheFocusNow) {
    // Of the four focusable views a1 has no obstacle. a2 is disabled, b1 moves outside b, which is
    // 100 by 100, and c is barred from remote navigation alone, so it passes with mask 0.
    for (TestView* v : {a1, a2, b1, c}) v->setFocusable(true);
    a2->setEnabled(false);
    b1->setSize(URect(FRect(200, 200, 240, 240)), false);
    c->setExcludedFromRemoteFocus(true);
    struct Case {
        int32 mask;
        Labels accepted;
    };
    const Case cases[] = {{0, {"a1", "c"}}, {UFocusFilter::kRemoteNavigation, {"a1"}}};
    for (const Case& k : cases) {
        UFocusFilter filter(k.mask);
        CmLinkedList list;
        window->collectSubViews(filter, list, true);
        EXPECT_EQ(labelsOf(list), k.accepted) << k.mask;
    }
    CmObject notAView;
    UFocusFilter filter;
    EXPECT_FALSE(filter.matches(&notAView));
    EXPECT_FALSE(filter.matches(nullptr));
}

TEST(FObjectCollector, keepsWhatItMatchedInOrder) {
    class Even : public FObjectCollector {
    public:
        // Picks by reference count, so that two objects of the same class differ: one has 1 and is
        // refused, two has 2 after addRef.
        bool accept(FObject* object) override { return object && (object->getRefCount() % 2) == 0; }
    };
    CmObject one;
    CmObject two;
    two.addRef();
    Even collector;
    EXPECT_FALSE(collector.matches(&one));
    EXPECT_TRUE(collector.matches(&two));
    EXPECT_TRUE(collector.matches(&two));
    // An object matched twice is listed twice, and the refused one is not listed.
    EXPECT_EQ(collector.getObjects(), (std::vector<FObject*>{&two, &two}));
    two.release();
}
