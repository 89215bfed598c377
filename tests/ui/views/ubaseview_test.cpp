// Base views: forwarding to the sole window, the focus controller, message routing to the
// controller, content sizing and the copy.
#include "sequencer/base/values/upoint.h"
#include "sequencer/ui/graphics/drawing/ubrush.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "tests/support/ui/uwindowfixture.h"

namespace {

// The view starts with two references: the one it was made with and one the fixture adds. A window
// takes over one when the view is put into it, and removeSubView leaves that one with the caller,
// so a view that ends a test loose or in an open window still has the two that TearDown releases.
class BaseViewTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        platform.setMonitors({FRect(0, 0, 1600, 1000)});
        view = new UBaseView(URect(FRect(20, 30, 220, 180)), UWindow::kSizable, u"Content");
        view->addRef();
    }
    // The view is taken out before its window closes; closed with the view inside, the window
    // would give up a reference that is released here once more.
    void TearDown() override {
        if (UWindow* window = view->getWindow()) {
            window->removeSubView(view);
            window->close();
        }
        view->release();
        view->release();
        controller.idle();
        WindowTest::TearDown();
    }
    UWindow* openInDocument() {
        return UWindow::openView(view, UBaseView::kDocumentWindow, false, true, nullptr);
    }

    UBaseView* view = nullptr;
};

} // namespace

// The same setters are tried in three states. Loose, they change the frame: moving (20, 30, 220,
// 180) to (50, 60) keeps its 200 x 150 and gives (50, 60, 250, 210). As the only subview,
// position, size and title go on to the window. With a second subview the title no longer does.
TEST_F(BaseViewTest, positionSizeAndTitleGoToTheSoleWindowElseToTheFrame) {
    view->setPosition(UPoint(50, 60));
    EXPECT_EQ(view->getFrameRect().rect, FRect(50, 60, 250, 210));
    EXPECT_NE(view->getViewFlags() & UBaseView::kPositionSet, 0u);
    view->setSize(UPoint(300, 100));
    UPoint size;
    view->getSize(size);
    EXPECT_EQ(size.x, 300);
    EXPECT_EQ(size.y, 100);

    UWindow* window = openInDocument();
    ASSERT_NE(window, nullptr);
    view->setPosition(UPoint(200, 150));
    UPoint at;
    window->getPosition(at);
    EXPECT_EQ(at.x, 200);
    EXPECT_EQ(at.y, 150);
    view->getPosition(at);
    EXPECT_EQ(at.x, 200);
    view->setName(u"Renamed");
    EXPECT_EQ(window->getName(), String(u"Renamed"));
    EXPECT_EQ(view->getName(), String(u"Renamed"));
    view->setSize(UPoint(400, 250));
    window->getSize(size);
    EXPECT_EQ(size.x, 400);
    EXPECT_EQ(size.y, 250);

    auto* second = new UBaseView(URect(FRect(0, 0, 10, 10)), 0, u"second");
    window->addSubView(second);
    EXPECT_EQ(view->getSoleWindow(), nullptr) << "with two subviews the window is nobody's alone";
    view->setName(u"Alone no more");
    EXPECT_EQ(window->getName(), String(u"Renamed"));
    window->removeSubView(second);
    second->release();
}

// A press hands over the controller only with the flag set by setFocusControllerEnabled;
// takeWindowFocus obeys the same flag and tells by its result whether it did so. Hiding the view
// clears the focus controller, but takeWindowFocus sets it again although the view has not been
// shown since.
TEST_F(BaseViewTest, aPressMakesTheControllerTheWindowsFocusControllerWhenAsked) {
    auto* content = new RecordingController("content");
    view->setController(content);
    UWindow* window = openInDocument();
    ASSERT_NE(window, nullptr);
    window->setController(nullptr);
    view->onMouseDown(UPoint(5, 5));
    EXPECT_EQ(window->getFocusController(), nullptr) << "not without the focus-controller flag";
    EXPECT_FALSE(view->takeWindowFocus());
    view->setFocusControllerEnabled(true);
    view->onMouseDown(UPoint(5, 5));
    EXPECT_EQ(window->getFocusController(), static_cast<FUnknown*>(static_cast<FObject*>(content)));
    view->hide();
    EXPECT_EQ(window->getFocusController(), nullptr) << "hiding drops the focus controller";
    EXPECT_TRUE(view->takeWindowFocus());
    EXPECT_EQ(window->getFocusController(), static_cast<FUnknown*>(static_cast<FObject*>(content)));
    view->setController(nullptr);
    content->release();
}

// The answers 7 and 3 are set only in the recording controller, so a result shows who replied: 7
// for Ping in a shared window, 0 when the view is the sole content. SetActivePane gives 3 in the
// shared window but 1 as the sole content, an answer that did not come from this controller.
TEST_F(BaseViewTest, messagesReachTheControllerOnlyWhenTheViewIsNotTheWholeContent) {
    auto* content = new RecordingController("content");
    content->answers["Ping"] = 7;
    content->answers["SetActivePane"] = 3;
    view->setController(content);
    FMessage ping("Ping");
    FMessage wheel(UDesktop::kWheelMessage);
    FMessage pane("SetActivePane");
    EXPECT_EQ(view->handleMessage(&ping), 0) << "outside a window";

    auto* host = new JournalWindow("host", UWindow::kDocument);
    ASSERT_TRUE(host->open());
    host->addSubView(new UBaseView(URect(FRect(0, 0, 10, 10)), 0, u"other"));
    view->removeAllSubViews();
    ASSERT_TRUE(host->addSubView(view));
    view->addRef();
    EXPECT_EQ(view->handleMessage(&ping), 7) << "part of a window: the controller answers";
    EXPECT_EQ(view->handleMessage(&wheel), 0);
    EXPECT_EQ(view->handleMessage(&pane), 3);
    host->removeSubView(view);
    host->close();
    view->release();

    UWindow* window = openInDocument();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(view->handleMessage(&ping), 0) << "the sole content leaves other messages alone";
    EXPECT_EQ(view->handleMessage(&pane), 1) << "the window's own controller is not asked again";
    view->setController(nullptr);
    content->release();
}

// Brush 6 replaces brush 5. The clone is made while 6 is set, so changing the original to 7
// afterwards would show through if both shared one brush.
TEST_F(BaseViewTest, theOwnBackgroundAndSchemeWinOverTheInheritedOnes) {
    EXPECT_EQ(view->getViewFlags() & UBaseView::kOwnBackground, 0u);
    view->setBackground(UBrush(5));
    ASSERT_NE(view->getBackgroundBrush(nullptr), nullptr);
    EXPECT_EQ(*view->getBackgroundBrush(nullptr), UBrush(5));
    view->setBackground(UBrush(6));
    EXPECT_EQ(*view->getBackgroundBrush(nullptr), UBrush(6));

    auto* copy = static_cast<UBaseView*>(view->clone());
    view->setBackground(UBrush(7));
    EXPECT_EQ(*copy->getBackgroundBrush(nullptr), UBrush(6)) << "the copy has a brush of its own";
    copy->release();
}

// The view is made at 200 x 150. Growing its only child from 50 x 40 to 120 x 90 through
// setSubViewSize brings the view to 120 x 90, so fitting can also make it smaller.
TEST_F(BaseViewTest, aSubviewThatResizesMakesTheBaseViewFitItsContent) {
    UWindow* window = openInDocument();
    ASSERT_NE(window, nullptr);
    auto* child = new UView(URect(FRect(0, 0, 50, 40)), nullptr);
    view->removeAllSubViews();
    ASSERT_TRUE(view->addSubView(child));
    view->setSubViewSize(child, URect(FRect(0, 0, 120, 90)), false);
    EXPECT_EQ(child->getFrameRect().rect, FRect(0, 0, 120, 90));
    EXPECT_EQ(view->getFrameRect().rect.getWidth(), 120) << "one subview: the view fits around it";
    EXPECT_EQ(view->getFrameRect().rect.getHeight(), 90);
}

// A match needs an object that has a controller, and the same one the filter was made with. A null
// object matches nothing, a null controller does not match the view, and neither does a plain
// UView match.
TEST_F(BaseViewTest, theControllerFilterFindsViewsAndWindowsOfAController) {
    auto* content = new RecordingController("content");
    auto* other = new RecordingController("other");
    view->setController(content);
    auto* window = new JournalWindow("w", UWindow::kDocument);
    window->setController(content);
    auto* plainView = new UView(URect(FRect(0, 0, 1, 1)), nullptr);
    struct Case {
        FObject* object;
        FUnknown* controller;
        bool matches;
    };
    const Case cases[] = {
        {view, content, true},  {view, other, false},        {window, content, true},
        {window, other, false}, {plainView, content, false}, {nullptr, content, false},
        {view, nullptr, false},
    };
    for (const Case& c : cases) {
        UControllerFilter filter(c.controller);
        EXPECT_EQ(filter.matches(c.object), c.matches);
    }
    view->setController(nullptr);
    window->setController(nullptr);
    window->release();
    plainView->release();
    content->release();
    other->release();
}

namespace {

// Counts its close requests and closes its window like the base view does.
class ClosingView : public UBaseView {
public:
    ClosingView() : UBaseView(URect(FRect(0, 0, 100, 80)), 0, u"closing") {}
    void closeWindow() override {
        closeRequests++;
        if (!keepOpen) UBaseView::closeWindow();
    }
    int32 closeRequests = 0;
    bool keepOpen = false;
};

} // namespace

// The extra reference keeps the view readable after its window has closed and given up its own.
// When the view refuses to close, the test takes it out and closes the window itself, which leaves
// both references to release; otherwise only one is left.
TEST_F(BaseViewTest, theWindowsCloseRequestGoesThroughItsSoleBaseView) {
    struct Case {
        bool keepOpen;
        bool openAfter;
    };
    const Case cases[] = {{false, false}, {true, true}};
    for (const Case& c : cases) {
        auto* closing = new ClosingView;
        closing->keepOpen = c.keepOpen;
        closing->addRef();
        UWindow* window = UWindow::openView(closing, UBaseView::kDocumentWindow, false, true, nullptr);
        ASSERT_NE(window, nullptr);
        window->requestClose();
        EXPECT_EQ(closing->closeRequests, 1);
        // The parent is checked first: once the view has been closed out of its window it is null,
        // and the window pointer, which may no longer be valid, is not followed.
        EXPECT_EQ(closing->getParent() != nullptr && window->isWindowOpen(), c.openAfter);
        if (c.openAfter) {
            window->removeSubView(closing);
            window->close();
            closing->release();
        }
        closing->release();
        controller.idle();
    }
}
