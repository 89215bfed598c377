// The string list window component: created by its class id alone, it answers only its own
// interface besides the base object's; its calls are refused until the first open, which makes
// the window with its list once; lines go to the list and a closed window is forgotten.
#include "sequencer/ui/controls/lists/ustringlistwindow.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/controls/lists/ustringlist.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/views/ubaseview.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using StringListWindowTest = WindowTest;

// Creates the component by class id through the factory, as callers without the concrete type do.
// The caller owns the one reference it comes with and gives it back with release(). The cast is
// unchecked, so the class id must name a class whose result really is an IStringListWindow.
IStringListWindow* createStringList() {
    return static_cast<IStringListWindow*>(
        ClassFactory::instance()->createInstance(UStringListWindow::kClassId));
}

} // namespace

TEST_F(StringListWindowTest, refusesItsCallsUntilOpenedAndOpensItsWindowOnce) {
    IStringListWindow* made = createStringList();
    ASSERT_NE(made, nullptr);
    void* asked = nullptr;
    ASSERT_EQ(made->queryInterface(IStringListWindow::iid, &asked), kResultOk);
    EXPECT_EQ(asked, made);
    // queryInterface handed out a second reference to the same object. Giving it back here leaves
    // the first, which the release at the end of the test drops.
    made->release();
    auto* component = static_cast<UStringListWindow*>(made);

    EXPECT_EQ(made->show(true), kUnexpected);
    // getCount answers a number, not a result code, so before the first open it has no way to
    // refuse except by saying 0.
    EXPECT_EQ(made->getCount(), 0);
    EXPECT_EQ(made->addString(u"early"), kUnexpected);
    EXPECT_EQ(made->removeAll(), kUnexpected);

    ASSERT_EQ(made->open(u"Scan Log"), kResultOk);
    UWindow* window = component->getWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->isWindowOpen()) << "made, shown only by show";
    UBaseView* content = window->getBaseViewContent();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->getWindowStyle(), UStringListWindow::kWindowStyle);
    EXPECT_EQ(content->getFrameRect().rect.getWidth(), UStringListWindow::kWindowSize);
    EXPECT_EQ(content->getFrameRect().rect.getHeight(), UStringListWindow::kWindowSize);
    UStringList* list = component->getList();
    ASSERT_NE(list, nullptr);
    const UScheme* scheme = UScheme::getActiveScheme(UScheme::getDefaultScheme());
    const int32 margin = scheme ? scheme->getMetric(UScheme::kMargin) : 0;
    const FRect listed = list->getFrameRect().rect;
    // The bottom edge is set to 0 on both sides because the list does not reach the lower margin
    // exactly. The two checks below bound it instead: with a window size of 300, a margin of 10
    // and rows 16 high, it would have to lie from 275 to 290.
    EXPECT_EQ(FRect(listed.left, listed.top, listed.right, 0),
              FRect(margin, margin, UStringListWindow::kWindowSize - margin, 0));
    EXPECT_LE(listed.bottom, UStringListWindow::kWindowSize - margin);
    EXPECT_GT(listed.bottom, UStringListWindow::kWindowSize - margin - list->getRowHeight())
        << "cut to whole rows";
    EXPECT_EQ(list->getAttach(), uint32(UView::kAttachAll));
    EXPECT_EQ(list->getStyle(), UMatrixView::StyleBits(UStringListWindow::kListStyle));

    // A second open is no error: it answers kResultFalse and leaves the window, its list and the
    // list's lines as they are.
    EXPECT_EQ(made->open(u"Again"), kResultFalse);
    EXPECT_EQ(component->getWindow(), window) << "only the first open makes a window";
    EXPECT_EQ(made->addString(u"first"), kResultOk);
    // A null text still takes a row, an empty one, so the count goes up to 2.
    EXPECT_EQ(made->addString(nullptr), kResultOk);
    ASSERT_EQ(list->getRowCount(), 2);
    EXPECT_EQ(made->getCount(), 2);
    EXPECT_EQ(list->getString(0), String(u"first"));
    EXPECT_TRUE(list->getString(1).isEmpty());
    EXPECT_EQ(made->show(true), kResultOk);
    EXPECT_TRUE(window->isWindowOpen());
    EXPECT_EQ(made->show(false), kResultOk);
    EXPECT_EQ(made->removeAll(), kResultOk);
    EXPECT_EQ(list->getRowCount(), 0);

    // The window is closed directly, not through the component, so the component has to notice and
    // drop its pointers by itself. The local window and list pointers are not used after this
    // line.
    window->close();
    EXPECT_EQ(component->getWindow(), nullptr) << "a closed window is forgotten";
    EXPECT_EQ(made->addString(u"late"), kUnexpected);
    EXPECT_EQ(made->getCount(), 0);
    // With its window gone, the next open makes a new one.
    ASSERT_EQ(made->open(u"Scan Log"), kResultOk);
    ASSERT_NE(component->getWindow(), nullptr);
    EXPECT_EQ(made->addString(u"again"), kResultOk);
    EXPECT_EQ(made->getCount(), 1);
    // This drops the last reference while the second window is still hidden, so that window goes
    // with the component.
    made->release();
}

// A hidden window (never shown, or shown and hidden again) goes with the component; one the user
// sees stays open.
TEST_F(StringListWindowTest, closesItsWindowWithItOnlyWhileTheWindowIsHidden) {
    struct Case {
        const char* name;
        // The arguments of the show calls, in order. An empty list leaves the window as open made
        // it.
        std::vector<bool> shows;
        // Whether the window is still open after the component's release.
        bool shown;
    };
    const Case cases[] = {
        {"never shown", {}, false},
        {"hidden", {false}, false},
        {"shown and hidden", {true, false}, false},
        {"shown", {true}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool shown = c.shown;
        IStringListWindow* made = createStringList();
        ASSERT_NE(made, nullptr);
        ASSERT_EQ(made->open(u"Report"), kResultOk);
        UWindow* window = static_cast<UStringListWindow*>(made)->getWindow();
        ASSERT_NE(window, nullptr);
        for (bool visible : c.shows) ASSERT_EQ(made->show(visible), kResultOk);
        // Without this reference the component's release could destroy a hidden window, and the
        // check after it would read freed memory.
        window->addRef(); // ours, to look at it afterwards
        made->release();
        EXPECT_EQ(window->isWindowOpen(), shown);
        // In the "shown" case nothing else closes the window, and it would stay open into the
        // teardown.
        if (window->isWindowOpen()) window->close();
        window->release();
    }
}
