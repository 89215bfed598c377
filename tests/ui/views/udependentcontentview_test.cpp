/*
 * Checks a view that gets its content from a loader, fits its frame around it and builds it again
 * when the observed object reports a change. The loader used here takes the next size from a queue
 * and logs each request, so the tests compare that log, the frames and the reference counts. The
 * view asks for its content while it is being constructed, so the queue must be filled before the
 * view is made.
 */
#include "sequencer/ui/views/udependentcontentview.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/values/uvalue.h"
#include "tests/ui/views/viewfixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// A skin loader that builds, for each request, the next size of its list as a plain view (an
// empty size builds nothing) and writes down what it was asked for.
class SizedContentWizard : public UIWizard {
public:
    UView* createView(const char8* templateName, UIViewElement* element, IController* controller) override {
        // A null name is logged as an empty string, since std::string can't be built from a null
        // pointer. All three logs are written before the queue is looked at, so a request that
        // builds nothing still counts.
        asked.push_back(templateName ? templateName : "");
        elements.push_back(element);
        controllers.push_back(controller);
        if (sizes.empty()) return nullptr;
        const FPoint size = sizes.front();
        sizes.pop_front();
        // The empty entry is already off the queue here, so it uses up one request and the next
        // request gets the size after it.
        if (size.x == 0 && size.y == 0) return nullptr;
        auto* made = new UView(URect(FRect(0, 0, size.x, size.y)), u"content");
        built.push_back(made);
        return made;
    }
    std::deque<FPoint> sizes;
    std::vector<std::string> asked;
    std::vector<UIViewElement*> elements;
    std::vector<IController*> controllers;
    // Bare pointers kept for comparing identity; no reference is taken, so an entry does not keep
    // replaced content alive.
    std::vector<UView*> built;
};

class DependentContentTest : public ViewTreeTest {
protected:
    void SetUp() override {
        ViewTreeTest::SetUp();
        wizard = new SizedContentWizard;
        description = new UIViewElement(u"description");
        part = new UIViewElement(u"part");
        description->addChild(part);
        observed = new CmObject;
    }
    void TearDown() override {
        observed->release();
        delete description;
        wizard->release();
        ViewTreeTest::TearDown();
    }
    // Needs the window from the base SetUp. The content is already built, or refused, by the time
    // the view joins the window.
    UDependentContentView* make(const FRect& frame, int32 style, const char8* subName = nullptr) {
        auto* view =
            new UDependentContentView(URect(frame), observed, "Content", description, subName, wizard, style);
        window->addSubView(view);
        return view;
    }
    // The observed object tells its dependents.
    void change() { observed->notifyChanged(UValue::kChanged); }

    SizedContentWizard* wizard = nullptr;
    UIViewElement* description = nullptr;
    UIViewElement* part = nullptr;
    CmObject* observed = nullptr;
};

} // namespace

TEST_F(DependentContentTest, theViewFitsItselfAroundTheContentAsItsStyleSays) {
    struct Case {
        const char* name;
        int32 style;
        FRect viewFrame;
        FRect contentFrame;
    };
    // The template builds a 40 x 20 view; the dependent view starts at (10, 10, 110, 70).
    const Case cases[] = {
        {"sized to its content", 0, {10, 10, 50, 30}, {0, 0, 40, 20}},
        {"fitted by the size difference",
         UDependentContentView::kFitToContent,
         {10, 10, 50, 30},
         {0, 0, 40, 20}},
        {"the content fills the view",
         UDependentContentView::kFillClient,
         {10, 10, 110, 70},
         {0, 0, 100, 60}},
    };
    for (const Case& c : cases) {
        wizard->sizes = {FPoint(40, 20)};
        UDependentContentView* view = make(FRect(10, 10, 110, 70), c.style);
        ASSERT_NE(view->getContent(), nullptr) << c.name;
        EXPECT_EQ(view->getContent()->getParent(), view) << c.name;
        EXPECT_EQ(view->getContent()->getAttach(), UView::kAttachAll) << c.name;
        EXPECT_EQ(view->getFrameRect().rect, c.viewFrame) << c.name;
        EXPECT_EQ(view->getContent()->getFrameRect().rect, c.contentFrame) << c.name;
        window->removeSubView(view);
        view->release();
    }
    EXPECT_EQ(wizard->asked, std::vector<std::string>(3, "Content"));
    EXPECT_EQ(wizard->elements, std::vector<UIViewElement*>(3, description));
}

TEST_F(DependentContentTest, eachChangeOfTheObservedObjectBuildsTheContentAnewInThePlaceOfTheLast) {
    wizard->sizes = {FPoint(40, 20), FPoint(30, 30), FPoint(50, 10)};
    UDependentContentView* view = make(FRect(10, 10, 110, 70), 0);
    UView* first = view->getContent();
    // Moving the content off the origin shows what a rebuild carries over: the left top (5, 7)
    // stays and the size is the new one, so 30 x 30 gives (5, 7, 35, 37). The view then reaches to
    // the content's right bottom, 10 + 35 = 45 and 10 + 37 = 47.
    first->setSize(URect(FRect(5, 7, 45, 27)), false);
    change();
    UView* second = view->getContent();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(view->countSubViews(), 1) << "the old content went";
    EXPECT_EQ(second->getFrameRect().rect, FRect(5, 7, 35, 37));
    EXPECT_EQ(view->getFrameRect().rect, FRect(10, 10, 45, 47));
    change();
    ASSERT_EQ(wizard->built.size(), 3u) << "rebuilt once per change";
    EXPECT_EQ(view->getContent(), wizard->built[2]);
    EXPECT_EQ(view->getContent()->getFrameRect().rect, FRect(5, 7, 55, 17));
    // Other messages, and other senders, leave the content.
    observed->notifyChanged(UValue::kEditingChanged);
    view->notify(nullptr, UValue::kChanged);
    // One request came from the constructor and two from the changes.
    EXPECT_EQ(wizard->asked.size(), 3u);
}

TEST_F(DependentContentTest, aTemplateThatBuildsNothingCollapsesTheViewUntilTheNextOneBuilds) {
    wizard->sizes = {FPoint(40, 20), FPoint(0, 0), FPoint(25, 15)};
    UDependentContentView* view = make(FRect(10, 10, 110, 70), 0);
    change();
    EXPECT_EQ(view->getContent(), nullptr);
    EXPECT_EQ(view->countSubViews(), 0);
    // Without content the frame shrinks to nothing at its own left top. The view goes on
    // listening, so the next change builds 25 x 15 and the frame becomes 10 + 25 = 35 by 10 + 15 =
    // 25.
    EXPECT_EQ(view->getFrameRect().rect, FRect(10, 10, 10, 10));
    change();
    ASSERT_NE(view->getContent(), nullptr);
    EXPECT_EQ(view->getFrameRect().rect, FRect(10, 10, 35, 25));
}

TEST_F(DependentContentTest, theSubNameChoosesTheElementInsideTheDescription) {
    wizard->sizes = {FPoint(10, 10), FPoint(10, 10)};
    UDependentContentView* named = make(FRect(0, 0, 50, 50), 0, "part");
    EXPECT_EQ(wizard->elements.back(), part);
    EXPECT_NE(named->getContent(), nullptr);
    UDependentContentView* unknown = make(FRect(0, 0, 50, 50), 0, "missing");
    // A sub name that matches no element stops before the loader is asked, so the second size is
    // still in the queue and the frame collapses.
    EXPECT_EQ(wizard->asked.size(), 1u) << "no element, nothing built";
    EXPECT_EQ(unknown->getContent(), nullptr);
    EXPECT_EQ(unknown->getFrameRect().rect, FRect(0, 0, 0, 0));
}

TEST_F(DependentContentTest, holdsTheObservedObjectAndTheLoaderWhileItLives) {
    const int32 observedCount = observed->getRefCount();
    const int32 wizardCount = wizard->getRefCount();
    wizard->sizes = {FPoint(10, 10)};
    // This view never joins the window, so releasing it below drops the last reference and must
    // give back both counts and end the notifications.
    auto* view = new UDependentContentView(URect(FRect(0, 0, 50, 50)), observed, "Content", description,
                                           nullptr, wizard, 0);
    EXPECT_EQ(observed->getRefCount(), observedCount + 1);
    EXPECT_EQ(wizard->getRefCount(), wizardCount + 1);
    EXPECT_STREQ(view->getClassName(), "UDependentContentView");
    EXPECT_TRUE(view->isTypeOf("UView"));
    view->release();
    EXPECT_EQ(observed->getRefCount(), observedCount);
    EXPECT_EQ(wizard->getRefCount(), wizardCount);
    change();
    EXPECT_EQ(wizard->asked.size(), 1u) << "no dependent any more";
}
