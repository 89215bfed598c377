// The preset choice field and its popup preset browser on a real X server, with the program's
// own controller and event handler, driven from a second connection with XTest:
// - where the browser opens for an anchor low or high on the screen, and which trees open it
//   rather than the plain menu (tables, no display);
// - a click on the field opens the browser over a node whose bank has sub-banks, the current
//   preset selected; typing into the filter field filters the tree as the user types; Return
//   hands the focus back to the tree, where Down and Return recall the preset into the node, and
//   Return on the now current preset closes the browser. Screenshot preset-browser.png (in
//   <build>/test-artefacts/mixer), judged by the tree and the node.
#include "tests/win/x11/programloop.h"
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11fixture.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/editors/mixer/ppresetchoice.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/mixer/devices/ppresetchoicevalue.h"
#include "sequencer/mixer/slots/ppresetinformers.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/window/gtreeviewer.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/plat/window.h"
#include "tests/mixer/slots/presettesting.h"
#include "tests/support/windowpicture.h"

#include <X11/keysym.h>

#include <string>
#include <vector>

namespace {

TEST(PresetBrowserPlacement, opensBelowTheFieldUnlessTooLittleRoomIsLeft) {
    struct Case {
        const char* what;
        int32 anchorY;
        int32 top;
        int32 height;
    };
    // A screen 1000 high: half 500, a third (0.3) 300.
    const Case cases[] = {
        {"room below: half the screen", 100, 100, 500},
        {"less than half below, more than a third: what is below", 650, 650, 350},
        {"less than a third below: half the screen, above the field", 750, 750 - 500 - 18, 500},
    };
    for (const Case& c : cases) {
        const URect frame = PPresetChoice::browserFrame(1000, UPoint(40, c.anchorY));
        EXPECT_EQ(frame.rect.top, c.top) << c.what;
        EXPECT_EQ(frame.rect.getHeight(), c.height) << c.what;
        EXPECT_EQ(frame.rect.left, 40) << c.what;
        EXPECT_EQ(frame.rect.getWidth(), PPresetChoice::kBrowserWidth) << c.what;
    }
}

TEST(PresetBrowserPlacement, thirtyPresetsOpenTheMenuAndMoreOrSubBanksTheBrowser) {
    struct Case {
        int32 presets;
        bool subBank;
        bool browser;
    };
    const Case cases[] = {{30, false, false}, {31, false, true}, {1, true, true}, {0, false, false}};
    for (const Case& c : cases) {
        auto* list = new FPresetList(u"Bank");
        for (int32 i = 0; i < c.presets; ++i) list->addPreset(makePresetData({{"a", i}}), u"P", true, -1);
        auto* bank = new PHostPresets;
        bank->setPresetList(list);
        if (c.subBank) bank->addChild(new PHostPresets);
        EXPECT_EQ(PPresetChoice::opensBrowser(bank), c.browser) << c.presets << " presets";
        bank->release();
        list->release();
    }
}

class PresetBrowserOnX : public seamtest::X11Test {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        if (IsSkipped()) return;
        ModalWindowStack::reset();
        controller = new UController(1);
        UpdateHandler::instance(true);
        PPresetChoiceInformer::setFilterText(u"");
    }
    void TearDown() override {
        closeWindow();
        delete controller;
        ModalWindowStack::reset();
        PPresetChoiceInformer::setFilterText(u"");
        seamtest::X11Test::TearDown();
    }
    // Closes the window and lets its views go (before the nodes they show).
    void closeWindow() {
        if (window && window->isWindowOpen()) window->close();
        if (controller) controller->idle(false);
        if (window) window->release();
        window = nullptr;
    }
    bool pump(const std::function<bool()>& pred, uint32 timeoutMs = 5000) {
        return seamtest::pumpProgramLoop(pred, timeoutMs);
    }
    void settle(uint32 ms) {
        pump([] { return false; }, ms);
    }
    void openWith(UView* view) {
        window = new seamtest::TypedWindow(UWindow::kDocument, 0, FRect(100, 100, 420, 160));
        window->addSubView(view);
        ASSERT_TRUE(window->open());
        window->addRef(); // the window system lets the open window go when it closes
        ASSERT_TRUE(pump([this] { return window->draws > 0; }));
        hwnd = seamtest::handleOf(window);
        ASSERT_NE(hwnd, 0u);
    }
    // A key pressed and released, with the loop running after it.
    void tap(unsigned long keysym) {
        key(keysym, true);
        key(keysym, false);
        settle(60);
    }
    void type(const char* text) {
        for (const char* c = text; *c; ++c) tap(static_cast<unsigned long>(*c));
    }
    void clickView(UView* view, int32 x, int32 y) {
        UPoint where(x, y);
        view->clientToScreen(where);
        click(where.x, where.y);
        settle(100);
    }
    // The titles of the rows below the root as the informer answers them.
    static std::vector<std::string> rootTitles(PPresetChoiceInformer* informer) {
        std::vector<std::string> out;
        GTreeEntry* root = informer->getTree()->getRoot();
        for (int32 i = 0; i < root->subEntryCount(); ++i) {
            const char16* title = informer->getTitle(root->getSubEntryAt(i)->getObject());
            out.push_back(title ? String(title).text8() : "");
        }
        return out;
    }

    // Goes after the window (TearDown) that shows its node.
    PresetTree presets;
    UController* controller = nullptr;
    seamtest::TypedWindow* window = nullptr;
    plat::HWnd hwnd = 0;
};

TEST_F(PresetBrowserOnX, typingFiltersTheTreeAndReturnRecallsThePreset) {
    PPresetChoiceValue* choice = presets.node->getPresetChoiceValue();
    auto* field = new PPresetChoice(URect(FRect(10, 10, 210, 30)), 0, presets.node);
    ASSERT_NO_FATAL_FAILURE(openWith(field));
    EXPECT_EQ(field->getValue(), choice) << "the field shows the node's preset choice";

    clickView(field, 20, 8);
    ASSERT_TRUE(pump([&] { return field->getBrowser() && field->getBrowser()->isWindowOpen(); }))
        << "a bank with sub-banks opens the browser";
    UWindow* browser = field->getBrowser();
    PPresetChoiceInformer* informer = field->getInformer();
    ASSERT_NE(informer, nullptr);
    settle(200);
    // The tree takes the focus with the current preset selected.
    CmArray trees;
    ASSERT_EQ(browser->collectSubViewsOfClass("GTreeViewer", trees, true), 1);
    auto* tree = static_cast<GTreeViewerBase*>(trees.at(0));
    EXPECT_EQ(browser->getFocusView(), tree);
    ASSERT_NE(tree->getFocusEntry(), nullptr);
    EXPECT_TRUE(informer->isCurrent(tree->getFocusEntry()));
    EXPECT_EQ(rootTitles(informer), (std::vector<std::string>{"Folder", "Other", "One", "Two", "Three"}));

    // Typing into the filter field filters the tree at every key.
    CmArray edits;
    ASSERT_EQ(browser->collectSubViewsOfClass("UTextEdit", edits, true), 1);
    auto* filter = static_cast<UTextEdit*>(edits.at(0));
    clickView(filter, 10, 8);
    type("del");
    ASSERT_TRUE(pump([&] { return std::string(PPresetChoiceInformer::getFilterText().text8()) == "del"; }))
        << "the filter text follows the typing";
    EXPECT_EQ(rootTitles(informer), (std::vector<std::string>{"Deep Folder"}));
    type("ta");
    ASSERT_TRUE(pump([&] { return std::string(PPresetChoiceInformer::getFilterText().text8()) == "delta"; }));
    EXPECT_EQ(rootTitles(informer), (std::vector<std::string>{"Deep Folder"}));
    settle(200);
    const std::string picture =
        saveWindowPicture(seamtest::handleOf(browser), SEQ_MIXER_ARTEFACTS_DIR, "preset-browser");
    EXPECT_FALSE(picture.empty()) << "the browser's picture is kept";

    // Return ends the typing; a click on the tree's empty space below the rows gives it the
    // keys, Down walks to "Delta" and Return recalls it.
    tap(XK_Return);
    EXPECT_EQ(choice->getValue(), 0);
    clickView(tree, 20, tree->getClientRect().rect.getHeight() - 10);
    ASSERT_EQ(browser->getFocusView(), tree);
    // The keys come in one burst, as from a quick hand: the selections they make wait for the
    // delayed activation together, so that only the last one would be activated.
    for (int32 i = 0; i < 3; ++i) {
        key(XK_Down, true);
        key(XK_Down, false);
    }
    settle(60);
    ASSERT_NE(tree->getFocusEntry(), nullptr);
    EXPECT_EQ(std::string(String(informer->getTitle(tree->getFocusEntry()->getObject())).text8()), "Delta");
    tap(XK_Return);
    ASSERT_TRUE(pump([&] { return choice->getValue() == 6; })) << "Return on Delta recalls it";
    EXPECT_EQ(presets.node->lastA, 31) << "the preset's snapshot reached the node";
    EXPECT_TRUE(browser->isWindowOpen()) << "Return recalls and keeps the browser open";

    // Return on the current preset closes the browser; the field shows the preset's name.
    settle(300);
    tap(XK_Return);
    ASSERT_TRUE(pump([&] { return field->getBrowser() == nullptr; }));
    String shown;
    choice->toString(shown);
    EXPECT_EQ(std::string(shown.text8()), "Delta");
    closeWindow();
}

} // namespace
