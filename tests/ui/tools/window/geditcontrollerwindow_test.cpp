// The editor window's side of the edit controller and its popup toolbox, over fake platform
// windows: the window's settings key (its size and position come back in the next window of the
// same key), the look it is built in, the tool palette's scheme, the template operations forwarded
// to the units, and the popup's frame image and its wait while a menu is open.
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/graphics/images/urepeatedimage.h"
#include "sequencer/ui/layout/usizehandle.h"
#include "sequencer/ui/skin/uiwizard.h"
#include "sequencer/ui/tools/window/geditcontroller.h"
#include "sequencer/ui/tools/window/geditunitcontroller.h"
#include "sequencer/ui/tools/window/gtool.h"
#include "sequencer/ui/tools/window/gtoolbutton.h"
#include "sequencer/ui/tools/window/gtoolpanel.h"
#include "sequencer/ui/tools/window/gtoolpopup.h"
#include "sequencer/ui/window/controller/utimer.h"
#include "sequencer/ui/window/core/windowmessages.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/urect.h"
#include "tests/support/ui/fakeeventhandler.h"
#include "tests/support/ui/installedskin.h"
#include "tests/support/ui/namedtool.h"
#include "tests/support/ui/scopeddefaultscheme.h"
#include "tests/support/ui/skinfixtures.h"
#include "tests/support/ui/uwindowfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The fixture removes the settings stored under this key with index 2 before and after each test.
// A test that uses another index has to remove that group itself, as the first test does with
// index 3.
constexpr const char8* kEditorKey = "Boxes Editor";

// A unit with a view of its own and the window key it is given (none for an empty key); it notes
// the current scheme while its tool bar and its view are made.
class KeyedWindowUnit : public GEditUnitController {
public:
    // The defaults name the settings group that the fixture cleans up, so a plain KeyedWindowUnit
    // leaves nothing stored behind.
    explicit KeyedWindowUnit(const char8* key = kEditorKey, int32 index = 2) : key(key), index(index) {}
    // An empty key answers false and leaves out and outIndex as they were, so a caller must not
    // read them then.
    bool getWindowKey(String& out, int32& outIndex) override {
        if (!*key) return false;
        out = String(key);
        outIndex = index;
        return true;
    }
    UView* getToolbar() override {
        // The scheme is read at the moment of the call, so the list tells what was current while
        // the window was being built, not what is current when the test looks.
        schemesSeen.push_back(UScheme::getActiveScheme(nullptr));
        return new UView(URect(FRect(0, 0, 50, 20)), u"bar");
    }
    UView* createView(const URect& rect) override {
        schemesSeen.push_back(UScheme::getActiveScheme(nullptr));
        return new UView(rect, u"unit view");
    }
    const char8* key;
    int32 index;
    std::vector<UScheme*> schemesSeen;
};

// A unit that answers the built views as it is told and notes what it was offered.
class TemplateUnit : public GEditUnitController {
public:
    // The vector belongs to the test and is held by reference, so it must outlive the unit. Units
    // that share one vector leave a single list in calling order.
    TemplateUnit(const char* label, std::vector<std::string>& heard) : label(label), heard(heard) {}
    // Two members steer the answer because null is an answer too: with replaces false the offered
    // view goes back, with replaces true whatever answer holds goes back, even null.
    UView* onViewCreated(UView* view, UIViewElement*) override {
        heard.push_back(label + " created");
        return replaces ? answer : view;
    }
    void onViewBuilt(UView*, UIViewElement*) override { heard.push_back(label + " built"); }
    std::string label;
    std::vector<std::string>& heard;
    bool replaces = false;
    UView* answer = nullptr;
};

// A tool of a few options, so that a palette has switches.
class PaletteOptionsTool : public GTool {
public:
    // The nullptr arguments leave the options without anything beyond a title and a number.
    PaletteOptionsTool() {
        addOption(u"first", 1, nullptr, nullptr);
        addOption(u"second", 2, nullptr, nullptr);
    }
    const char16* getTitle() override { return u"Palette Tool"; }
    const char8* getCommandName() override { return "Palette Tool"; }
};

// An edit controller with one unit of three tools for the popup toolbox.
struct PopupEditor {
    // The member initializer below has made the controller before this body runs. The unit is not
    // released here or in the tests: addUnit() hands it to the controller.
    PopupEditor() {
        auto* unit = new GEditUnitController;
        unit->addTool(new NamedTool("FramedTool0", u"Framed 0"));
        unit->addTool(new NamedTool("FramedTool1", u"Framed 1"));
        unit->addTool(new NamedTool("FramedTool2", u"Framed 2"));
        controller->addUnit(unit);
    }
    // One reference is held and given up here. Copying is deleted because a copy would release the
    // same controller a second time.
    ~PopupEditor() { controller->release(); }
    PopupEditor(const PopupEditor&) = delete;
    PopupEditor& operator=(const PopupEditor&) = delete;
    GEditController* controller = new GEditController;
};

// Ends a popup in whichever state it was left, so a test need not know whether the constructor
// opened it. The two ways exclude each other: close() is for an open window, release() for one
// that is not.
void closePopup(GToolPopup* popup) {
    if (popup->isWindowOpen())
        popup->close(); // an open popup holds itself
    else
        popup->release();
}

class EditorWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // One monitor of 1280 x 1024 holds every frame the tests use, the largest reaching to
        // (940, 730).
        platform.setMonitors({FRect(0, 0, 1280, 1024)});
        pool = FDefaultPool::instance();
        ASSERT_NE(pool, nullptr);
        // Cleared before the test as well as after it, since a size left by an interrupted run
        // would move windows that are expected at the rect they were given.
        pool->removeDefaults(kEditorKey, 2);
    }
    void TearDown() override {
        pool->removeDefaults(kEditorKey, 2);
        // The application scheme is set through a static call and would otherwise stay installed
        // for the tests that follow.
        UScheme::setApplicationScheme(nullptr);
        WindowTest::TearDown();
    }
    FDefaultPool* pool = nullptr;
};

} // namespace

TEST_F(EditorWindowTest, theWindowKeepsItsSizeAndPositionUnderTheUnitsWindowKey) {
    auto* first = new GEditController;
    first->addUnit(new KeyedWindowUnit);
    UWindow* window = first->createWindow(URect(FRect(100, 100, 500, 400)), 0);
    first->release(); // the window holds it
    EXPECT_EQ(window->getPersistenceName(), String(kEditorKey));
    EXPECT_EQ(window->getPersistenceVersion(), 2);
    ASSERT_TRUE(window->open());
    // Position (300, 250) and size 640 x 480 give the frame (300, 250, 940, 730) that the second
    // window is expected to come back with.
    window->setPosition(UPoint(300, 250));
    window->setSize(UPoint(640, 480));
    // Both changes come before close(), after which the settings group is looked up in the pool.
    window->close();
    EXPECT_NE(pool->getDefaults(kEditorKey, 2, false), nullptr) << "saved under the key and its index";

    auto* second = new GEditController;
    second->addUnit(new KeyedWindowUnit);
    // The rect is the same as the first window's, so a different frame after open() can come only
    // from the stored settings.
    UWindow* again = second->createWindow(URect(FRect(100, 100, 500, 400)), 0);
    second->release();
    ASSERT_TRUE(again->open());
    // Compared after open(), with right and bottom worked out from the stored size: 300 + 640 =
    // 940 and 250 + 480 = 730.
    EXPECT_EQ(again->getFrameRect().rect, FRect(300, 250, 940, 730)) << "the next window of the key";
    again->close();

    // Another index of the same key is a group of its own.
    auto* third = new GEditController;
    third->addUnit(new KeyedWindowUnit(kEditorKey, 3));
    UWindow* other = third->createWindow(URect(FRect(100, 100, 500, 400)), 0);
    third->release();
    ASSERT_TRUE(other->open());
    // Nothing is stored under index 3, so the rect passed to createWindow() stands, although index
    // 2 of the same key holds another one.
    EXPECT_EQ(other->getFrameRect().rect, FRect(100, 100, 500, 400));
    other->close();
    // TearDown() removes index 2 alone, so the group this window may have left under index 3 is
    // removed here.
    pool->removeDefaults(kEditorKey, 3);
}

TEST_F(EditorWindowTest, aWindowMadeElsewhereTakesTheKeyWhenItIsWindowized) {
    const struct {
        const char* behaviour;
        const char8* key;
        const char8* expected;
    } rows[] = {
        {"the unit's key and index", kEditorKey, kEditorKey},
        {"no key: the window's own name stays", "", "UWindow"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.behaviour);
        auto* controller = new GEditController;
        controller->addUnit(new KeyedWindowUnit(row.key, 2));
        // The window is made without createWindow(), so the only way it can learn the key is the
        // message sent below.
        auto* window = new JournalWindow("elsewhere", UWindow::kDocument);
        FMessage windowized(WindowMessage::kWindowized);
        windowized.setObject(WindowMessage::kWindowAttribute, window, 0);
        // The message is delivered by hand with the window as its object attribute. The answer is
        // 1 in both rows, so the message counts as handled even when the unit has no key.
        EXPECT_EQ(controller->handleMessage(&windowized), 1);
        EXPECT_EQ(window->getPersistenceName(), String(row.expected));
        // The window was not opened, so the test gives up its own reference instead of calling
        // close().
        window->release();
        controller->release();
    }
}

TEST_F(EditorWindowTest, theWindowIsBuiltInTheApplicationsMainLookAndThePreviousOneComesBack) {
    ScopedDefaultScheme root;
    auto* main = new UScheme;
    auto* outer = new UScheme;
    const struct {
        const char* behaviour;
        UScheme* installed;
        // The scheme the unit should find current during createWindow(), which may differ from the
        // one current around it.
        UScheme* whileBuilding;
    } rows[] = {
        {"the main scheme while the tool bar and the unit's view are made", main, main},
        {"no main scheme: the current one stays", nullptr, outer},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.behaviour);
        UScheme::setApplicationScheme(row.installed);
        // Lives until the end of the loop pass, so outer is current before createWindow() and must
        // be current again at the check after it.
        SchemeOverrideScope current(outer);
        auto* controller = new GEditController;
        auto* unit = new KeyedWindowUnit;
        controller->addUnit(unit);
        UWindow* window = controller->createWindow(URect(FRect(100, 100, 500, 400)), 0);
        // Two entries are expected, one from getToolbar() and one from createView(). The whole
        // vector is compared, so a call left out or made twice fails as well.
        EXPECT_EQ(unit->schemesSeen, (std::vector<UScheme*>{row.whileBuilding, row.whileBuilding}));
        EXPECT_EQ(UScheme::getActiveScheme(nullptr), outer) << "the previous current scheme is back";
        window->release();
        controller->release();
    }
    // The last row set the application scheme to null, so main is no longer installed when its
    // reference goes.
    main->release();
    outer->release();
}

TEST_F(EditorWindowTest, theToolPaletteTakesTheApplicationsMainSchemeOverItsWindows) {
    ScopedDefaultScheme root;
    auto* main = new UScheme;
    auto* own = new UScheme;
    auto* tool = new PaletteOptionsTool;
    struct Row {
        const char* behaviour;
        UScheme* installed;
        UScheme* expected;
    };
    const Row rows[] = {
        {"the main scheme, not the one the palette was given", main, main},
        {"no main scheme: the palette's own", nullptr, own},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.behaviour);
        // Installed before the palette is made, so the choice holds whether it is taken in the
        // constructor or at the call.
        UScheme::setApplicationScheme(row.installed);
        auto* panel = new GToolPanel(tool, nullptr);
        // The palette is given own in both rows. With main installed getScheme() must still answer
        // main, and with none installed it must fall back to own.
        panel->setScheme(own);
        EXPECT_EQ(panel->getScheme(), row.expected);
        panel->release();
    }
    // Released after the loop because both palettes were made over this one tool.
    tool->release();
    main->release();
    own->release();
}

TEST(GEditControllerTemplates, builtViewsAreOfferedToTheUnitsAndTheFirstOtherAnswerIsTaken) {
    std::vector<std::string> heard;
    auto* controller = new GEditController;
    auto* first = new TemplateUnit("first", heard);
    auto* second = new TemplateUnit("second", heard);
    auto* third = new TemplateUnit("third", heard);
    controller->addUnit(first);
    controller->addUnit(second);
    controller->addUnit(third);
    auto* view = new UView(URect(FRect(0, 0, 10, 10)), u"built");
    auto* replacement = new UView(URect(FRect(0, 0, 10, 10)), u"replacement");
    // The units are asked through the IController side, the interface that onViewCreated() and
    // onViewBuilt() are called on below.
    IController* skinSide = controller->getController();

    // With replaces false each unit returns the view it got, so no answer differs and all three
    // are asked in the order they were added.
    EXPECT_EQ(skinSide->onViewCreated(view, nullptr), view) << "nobody answers otherwise: the view";
    EXPECT_EQ(heard, (std::vector<std::string>{"first created", "second created", "third created"}));

    const struct {
        const char* behaviour;
        UView* secondAnswer;
        UView* expected;
        std::vector<std::string> asked;
    } rows[] = {
        {"another view", replacement, replacement, {"first created", "second created"}},
        {"none: the view is left out", nullptr, nullptr, {"first created", "second created"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.behaviour);
        heard.clear();
        // The second of three units answers, which shows both sides: the first is passed over
        // because it returned the view itself, and the third is not reached.
        second->replaces = true;
        // A null answer differs from the offered view as well, so it ends the search and becomes
        // the result.
        second->answer = row.secondAnswer;
        EXPECT_EQ(skinSide->onViewCreated(view, nullptr), row.expected);
        EXPECT_EQ(heard, row.asked) << "the units after the answer are not asked";
    }

    heard.clear();
    // This call has no result that could end it early, so it reaches all three units even though
    // the second still has replaces set.
    skinSide->onViewBuilt(view, nullptr);
    EXPECT_EQ(heard, (std::vector<std::string>{"first built", "second built", "third built"}));
    // Neither view was put into a parent, so the test still owns both.
    replacement->release();
    view->release();
    controller->release();
}

TEST_F(EditorWindowTest, theSkinsFrameImageLiesBehindThePopupsButtonsAndFollowsItsSize) {
    LoadedSkinFile skin(kDemoEditorSkinFile); // the demo editor's test skin, with "bmToolPopupFrame"
    ASSERT_TRUE(skin.loaded);
    // The row setting is static and read by popups made later, so it has to be stored before the
    // constructor call.
    GToolPopup::storeRows(3, 1);
    PopupEditor editor;
    auto* popup = new GToolPopup(editor.controller, false);
    UView* first = popup->getFirstSubView();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->isA("UTiledMarginImage")) << "the frame comes first, behind the buttons";
    auto* frameImage = static_cast<UTiledMarginImage*>(first);
    EXPECT_EQ(frameImage->getBitmap(), GTool::skinBitmap(GToolPopup::kFrameBitmap));
    EXPECT_EQ(frameImage->getMargins().rect, FRect(10, 10, 10, 10));
    EXPECT_EQ(frameImage->getAttach(), uint32(UView::kAttachAll));
    // A cell is 25 pixels wide and high, so three tools in one line give 3 * 25 = 75 by 25.
    EXPECT_EQ(frameImage->getFrameRect().rect, FRect(0, 0, 3 * 25, 25)) << "one line of three";
    int32 buttons = 0;
    // The walk starts behind the frame image and counts by class, so a size handle among the
    // subviews does not disturb the number.
    for (UView* view = popup->getNextSubView(first); view; view = popup->getNextSubView(view))
        if (view->isA("GToolButton")) ++buttons;
    EXPECT_EQ(buttons, 3);

    // Turns the line of three into a column of three, 25 by 75. The image is attached on all sides
    // and is not resized by the test itself.
    popup->setSize(URect(FRect(0, 0, 25, 3 * 25)), false);
    EXPECT_EQ(frameImage->getFrameRect().rect,
              FRect(0, 0, popup->getClientWidth(), popup->getClientHeight()));
    EXPECT_EQ(popup->getClientWidth(), 25) << "one column";
    closePopup(popup);
    // The setting outlives the popup, so the line of three is put back for later tests.
    GToolPopup::storeRows(3, 1);
}

TEST_F(EditorWindowTest, withoutTheFrameImageThePopupHoldsOnlyItsButtonsAndHandle) {
    PopupEditor editor;
    auto* popup = new GToolPopup(editor.controller, false);
    // No skin is loaded here. A subview passes by its class or by being the handle itself, and a
    // view of another kind fails with its class name in the message.
    for (UView* view = popup->getFirstSubView(); view; view = popup->getNextSubView(view))
        EXPECT_TRUE(view->isA("GToolButton") || view == popup->getSizeHandle()) << view->getClassName();
    closePopup(popup);
}

TEST_F(EditorWindowTest, thePointerStaysWhileAMenuIsOpenAndJumpsToTheCornerOtherwise) {
    // Made before the popup, so the pointer position that the popup reads and sets is this
    // object's and no real pointer moves.
    FakeEventHandler pointer;
    pointer.mouse = UPoint(400, 300);
    PopupEditor editor;
    auto* popup = new GToolPopup(editor.controller, false);
    ASSERT_TRUE(popup->isWindowOpen());
    // Read once the popup is open, because the expected corner is worked out from it: a frame
    // ending at (475, 325) would expect the pointer at (471, 321).
    const FRect frame = popup->getFrameRect().rect;
    const struct {
        const char* behaviour;
        bool menuOpen;
        UPoint pointer;
    } rows[] = {
        {"a menu loop runs: the pointer stays", true, UPoint(400, 300)},
        {"no menu: 4 pixels inside the bottom-right corner", false,
         UPoint(frame.right - 4, frame.bottom - 4)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.behaviour);
        // Set again for each row, as an earlier pass may have moved the pointer.
        pointer.mouse = UPoint(400, 300);
        // This is the fixture's controller, not editor.controller. The flag is what isInMenuLoop()
        // answers from.
        controller.menuTracking = row.menuOpen;
        EXPECT_EQ(controller.isInMenuLoop(), row.menuOpen);
        // The tick is handed over directly, so the test waits for no real timer. It is answered
        // with 1 even when the pointer stays, since waiting for the menu is part of handling it.
        FMessage tick(UTimer::kTimerMessage);
        EXPECT_EQ(popup->handleMessage(&tick), 1);
        EXPECT_EQ(pointer.mouse.x, row.pointer.x);
        EXPECT_EQ(pointer.mouse.y, row.pointer.y);
    }
    // Leaves no menu state behind for closing the popup, whatever the last row was.
    controller.menuTracking = false;
    closePopup(popup);
}

TEST_F(EditorWindowTest, anOpenPopupResizedToOneColumnIsOneCellWideWithOneButtonARow) {
    // The popup starts as one line of three, so the one column found below is the effect of
    // setSize().
    GToolPopup::storeRows(3, 1);
    PopupEditor editor;
    auto* popup = new GToolPopup(editor.controller, false);
    ASSERT_TRUE(popup->isWindowOpen());
    // A width of one cell leaves room for one button a row, which the popup must recognize and
    // keep as its row setting.
    popup->setSize(URect(FRect(0, 0, 25, 3 * 25)), false);
    EXPECT_EQ(popup->getRowsSetting(), GToolPopup::kOneColumn);
    EXPECT_EQ(popup->getClientWidth(), 25) << "not the 80 pixels a window keeps by default";
    EXPECT_EQ(popup->getClientHeight(), 3 * 25);
    std::vector<FRect> cells;
    for (UView* view = popup->getFirstSubView(); view; view = popup->getNextSubView(view))
        if (view->isA("GToolButton")) cells.push_back(view->getFrameRect().rect);
    // The cells are compared in subview order: button n starts at y = n * 25, so the third covers
    // 50 to 75.
    EXPECT_EQ(cells, (std::vector<FRect>{FRect(0, 0, 25, 25), FRect(0, 25, 25, 50), FRect(0, 50, 25, 75)}));
    closePopup(popup);
    GToolPopup::storeRows(3, 1);
}
