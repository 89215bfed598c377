// A rack's windows and menus on a real X server, with the program's own controller, driven from a
// second connection with XTest:
// - the instrument rack window (a test edition's rack of three instrument slots) shows every slot
//   as a slot view built from the skin's "PLUXInstrumentSlot" template, stacked without gaps;
//   picture instrument-rack.png;
// - an insert rack shown through its slot views ("PLUXInsertSlot"): a slot whose plug-in is
//   removed builds its view again, the others keep theirs; picture insert-rack.png;
// - the slot-list control's menu, popped up by a right click, reads "No Effects" on an empty rack;
//   with a plug-in in slot 2 its entry opens that slot's editor; picture slot-list-menu.png;
// - a slot's context menu (the rack's entries for the slot under the mouse, as the mixer's rack
//   sections ask for them) runs "Clear Slot", which empties that slot only; picture
//   slot-context-menu.png.
// Pictures in <build>/test-artefacts/mixer.
#include "tests/win/x11/popupdriver.h"
#include "tests/win/x11/programloop.h"
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11fixture.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/editors/mixer/afolderlistcontrol.h"
#include "sequencer/editors/mixer/aslotfolderwindow.h"
#include "sequencer/editors/mixer/aslotviews.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/slots/ainstrumentslot.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/gcommandmanager.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/views/ucontextmenu.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/win/edition/editionstore.h"
#include "sequencer/win/events/modality.h"
#include "sequencer/win/plat/eventloop.h"
#include "sequencer/win/plat/window.h"
#include "sequencer/win/urect.h"
#include "tests/mixer/slots/slottesting.h"
#include "tests/support/text.h"
#include "tests/support/ui/installedskin.h"
#include "tests/support/ui/scopeddefaultscheme.h"
#include "tests/support/windowpicture.h"

#include <X11/keysym.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The entries of a menu, separators as "---".
std::vector<std::string> menuTitles(UMenu* menu) {
    std::vector<std::string> titles;
    for (int32 i = 0; menu && i < menu->countItems(); ++i)
        titles.push_back(menu->getItem(i)->isSeparator() ? "---" : text8(menu->getItem(i)->getTitle()));
    return titles;
}

// Stands for a rack section of the mixer: its context menu is the rack's menu for one slot, and
// an edit command chosen there goes to the rack for that slot.
class RackSectionView : public UView {
public:
    RackSectionView(const FRect& frame, ASlotFolder* rack, int32 slotNumber)
        : UView(URect(frame), nullptr), rack(rack), section(std::to_string(slotNumber)) {}
    int32 handleMessage(FMessage* message) override {
        if (!message || !message->isMessage(kContextMenuMessage)) return UView::handleMessage(message);
        pointAt(*message);
        shown = this;
        return rack->handleMessage(message) == 1 ? kContextMenuComplete : 0;
    }
    void pointAt(FMessage& message) const {
        message.setInt(ASlotFolder::kInPlaceAttribute, 1);
        message.setString8(ASlotFolder::kSectionAttribute, section.c_str());
    }
    // The section whose menu is showing receives the command chosen in it.
    static int32 dispatch(GCommand& command, int32, bool execute) {
        if (!shown) return 0;
        GAction action(command.getCategory().text8(), command.getName().text8());
        FMessage message(execute ? GAction::kInterpretMessage : GAction::kCanInterpretMessage);
        shown->pointAt(message);
        message.setObject(GAction::kActionAttribute, &action, 0);
        return shown->rack->handleMessage(&message);
    }

    static inline RackSectionView* shown = nullptr;
    ASlotFolder* rack;
    std::string section;
};

class RackWindowsOnX : public seamtest::X11Test {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        if (IsSkipped()) return;
        ModalWindowStack::reset();
        controller = new UController(1);
        UpdateHandler::instance(true);
        popupTimers.start(8000);
    }
    void TearDown() override {
        popupTimers.stop();
        seamtest::popupActions = nullptr;
        GCommandManager::setDispatchHook(nullptr);
        RackSectionView::shown = nullptr;
        if (window && window->isWindowOpen()) window->close();
        if (controller) controller->idle(false);
        if (window) window->release();
        if (rack) rack->release();
        delete controller;
        ModalWindowStack::reset();
        // The product's edition again, after a test edition.
        EditionStore::clear();
        EditionStore::loadEditionTable(EditionStore::kProductTable, EditionStore::kProductTableCount);
        seamtest::X11Test::TearDown();
    }
    bool pump(const std::function<bool()>& pred, uint32 timeoutMs = 5000) {
        return seamtest::pumpProgramLoop(pred, timeoutMs);
    }
    void settle(uint32 ms) { seamtest::settleProgramLoop(ms); }
    void openWindow(const FRect& frame) {
        ASSERT_TRUE(window->open());
        window->addRef(); // the window system lets the open window go when it closes
        ASSERT_TRUE(pump([this] { return window->draws > 0; }));
        hwnd = seamtest::handleOf(window);
        ASSERT_NE(hwnd, 0u);
        ASSERT_TRUE(seamtest::focusInProgramLoop(tester, hwnd, 5000));
        (void)frame;
    }
    UPoint onScreen(const UView& view, int32 x, int32 y) const {
        UPoint p(x, y);
        view.clientToScreen(p);
        return p;
    }
    // A right click on the view; once the menu shows, its picture is kept under pictureName (none
    // when empty) and the keys are typed. True when the menu popped up and closed again.
    bool rightClickAndType(UView& view, std::vector<unsigned long> keys, const std::string& pictureName) {
        bool shown = false;
        seamtest::popupActions = [this, keys, pictureName, &shown] {
            shown = true;
            if (UPopupWindow* popup = UPopupWindow::getRunningPopup(); popup && !pictureName.empty())
                picture = saveWindowPicture(seamtest::handleOf(popup), SEQ_MIXER_ARTEFACTS_DIR, pictureName);
            for (unsigned long keysym : keys) {
                key(keysym, true);
                key(keysym, false);
            }
        };
        const UPoint at = onScreen(view, 10, 8);
        moveMouse(at.x, at.y);
        settle(60);
        button(3, true);
        button(3, false);
        const bool closed = pump([&shown] {
            return shown && !seamtest::popupActions && UPopupWindow::getRunningPopup() == nullptr;
        });
        settle(60);
        return closed;
    }

    ScopedDefaultScheme scheme;
    UController* controller = nullptr;
    ASlotFolder* rack = nullptr;
    seamtest::TypedWindow* window = nullptr;
    plat::HWnd hwnd = 0;
    seamtest::PopupTimers popupTimers;
    std::string picture;
};

TEST_F(RackWindowsOnX, theInstrumentRackWindowShowsEverySlotThroughItsTemplate) {
    InstalledSkin skin("slotviews.xml");
    // A test edition with instrument slots; the product has none.
    const EditionStore::Row testEdition[] = {{EditionKey::kNumSynthFx, 3.f}};
    EditionStore::clear();
    EditionStore::loadEditionTable(testEdition, 1);
    EditionStore::loadEditionTable(EditionStore::kProductTable, EditionStore::kProductTableCount);
    rack = new ASlotFolder("PLUX Instruments");
    for (int32 i = 0; i < 3; ++i) rack->addChild(new ASynthSlot(i));
    auto* content = new ASlotFolderWindow(rack, u"PLUX Instruments");
    const FRect size = content->getFrameRect().rect;
    window = new seamtest::TypedWindow(UWindow::kDocument, 0,
                                       FRect(100, 100, 100 + size.getWidth(), 100 + size.getHeight()),
                                       u"PLUX Instruments");
    window->addSubView(content);
    openWindow(size);
    if (HasFatalFailure()) return;

    // Three rows of the template's height, one below the other, each showing its own slot.
    std::vector<int32> tops;
    for (UView* view = content->getFirstSubView(); view; view = content->getNextSubView(view)) {
        if (!view->isTypeOf("ASlotView")) continue;
        EXPECT_EQ(static_cast<ASlotView*>(view)->getSlot(), rack->getSlot(int32(tops.size())));
        EXPECT_NE(view->getFirstSubView(), nullptr) << "the slot view built nothing from the template";
        EXPECT_EQ(view->getFrameRect().rect.getHeight(), 24);
        tops.push_back(int32(view->getFrameRect().rect.top));
    }
    EXPECT_EQ(tops, (std::vector<int32>{0, 24, 48}));
    EXPECT_EQ(size.getHeight(), 72) << "the window takes the size of its slots";
    settle(200);
    EXPECT_FALSE(saveWindowPicture(hwnd, SEQ_MIXER_ARTEFACTS_DIR, "instrument-rack").empty());
}

TEST_F(RackWindowsOnX, anInsertRackShowsItsSlotsAndRebuildsTheViewOfASlotThatLosesItsPlugin) {
    InstalledSkin skin("slotviews.xml");
    rack = makeInserts(3);
    const char16* names[] = {u"One", u"Two", u"Three"};
    for (int32 i = 0; i < 3; ++i) insertAt(rack, i)->setDevice(new PDevice("Device", names[i]), true);
    auto* content = new ASlotFolderWindow(rack, u"Inserts");
    const FRect size = content->getFrameRect().rect;
    window = new seamtest::TypedWindow(UWindow::kDocument, 0,
                                       FRect(100, 100, 100 + size.getWidth(), 100 + size.getHeight()));
    window->addSubView(content);
    openWindow(size);
    if (HasFatalFailure()) return;
    std::vector<ASlotView*> views;
    std::vector<UView*> contents;
    for (UView* view = content->getFirstSubView(); view; view = content->getNextSubView(view)) {
        if (!view->isTypeOf("ASlotView")) continue;
        views.push_back(static_cast<ASlotView*>(view));
        contents.push_back(view->getFirstSubView());
        EXPECT_EQ(view->getFrameRect().rect.top, 22 * int32(views.size() - 1));
    }
    ASSERT_EQ(views.size(), 3u);
    for (UView* built : contents) ASSERT_NE(built, nullptr) << "a slot view built nothing from its template";

    // Held, so that a rebuilt view cannot take the old one's place in memory.
    contents[1]->addRef();
    insertAt(rack, 1)->reset();
    ASSERT_TRUE(pump([&] { return views[1]->getFirstSubView() != contents[1]; }))
        << "the slot that lost its plug-in kept its old view";
    EXPECT_NE(views[1]->getFirstSubView(), nullptr);
    EXPECT_EQ(views[0]->getFirstSubView(), contents[0]);
    EXPECT_EQ(views[2]->getFirstSubView(), contents[2]);
    EXPECT_EQ(views[1]->getFrameRect().rect.top, 22) << "the rows stay stacked";
    contents[1]->release();
    settle(200);
    EXPECT_FALSE(saveWindowPicture(hwnd, SEQ_MIXER_ARTEFACTS_DIR, "insert-rack").empty());
}

TEST_F(RackWindowsOnX, theSlotListMenuSaysNoEffectsAndOpensTheChosenSlotsEditor) {
    rack = makeInserts(4);
    window = new seamtest::TypedWindow(UWindow::kDocument, 0, FRect(100, 100, 300, 160));
    auto* control = new AFolderListControl(URect(FRect(20, 20, 180, 40)), rack->getValue("infoList"));
    window->addSubView(control);
    openWindow(FRect(0, 0, 200, 60));
    if (HasFatalFailure()) return;

    bool handled = false;
    UMenu* empty = buildContextMenu(control, nullptr, &handled);
    EXPECT_EQ(menuTitles(empty), (std::vector<std::string>{"No Effects"}));
    if (empty) empty->release();
    ASSERT_TRUE(rightClickAndType(*control, {XK_Escape}, "slot-list-menu")) << "no menu popped up";
    EXPECT_FALSE(picture.empty());

    insertAt(rack, 1)->setDevice(new PDevice("Device", u"Echo"), true);
    UValue* edit = rack->getSlot(1)->getValue(APluginSlot::kEditName);
    ASSERT_NE(edit, nullptr);
    edit->setValue(0);
    ASSERT_TRUE(rightClickAndType(*control, {XK_Down, XK_Return}, ""));
    EXPECT_EQ(edit->getValue(), 1) << "choosing \"i2: Echo\" did not open the slot's editor";
}

TEST_F(RackWindowsOnX, aSlotsContextMenuRunsClearSlotOnThatSlotOnly) {
    rack = makeInserts(3);
    auto* channel = new TestChannel;
    channel->addRack(rack);
    rack->addRef();
    const char16* names[] = {u"One", u"Two", u"Three"};
    for (int32 i = 0; i < 3; ++i) insertAt(rack, i)->setDevice(new PDevice("Device", names[i]), true);
    window = new seamtest::TypedWindow(UWindow::kDocument, 0, FRect(100, 100, 300, 100 + 3 * 24));
    std::vector<RackSectionView*> sections;
    for (int32 i = 0; i < 3; ++i) {
        sections.push_back(new RackSectionView(FRect(0, i * 24, 200, (i + 1) * 24), rack, i + 1));
        window->addSubView(sections.back());
    }
    GCommandManager::setDispatchHook(&RackSectionView::dispatch);
    openWindow(FRect(0, 0, 200, 72));
    if (HasFatalFailure()) return;

    bool handled = false;
    UMenu* menu = buildContextMenu(sections[1], nullptr, &handled);
    EXPECT_EQ(menuTitles(menu),
              (std::vector<std::string>{"Bypass Slot", "---", "Copy Slot", "Paste Slot", "Clear Slot"}));
    if (menu) menu->release();
    // Up from the top wraps to the last entry, "Clear Slot".
    ASSERT_TRUE(rightClickAndType(*sections[1], {XK_Up, XK_Return}, "slot-context-menu")) << "no menu";
    EXPECT_FALSE(picture.empty());
    ASSERT_TRUE(pump([this] { return rack->getSlot(1)->getSlotDevice() == nullptr; }))
        << "\"Clear Slot\" did not empty slot 2";
    EXPECT_NE(rack->getSlot(0)->getSlotDevice(), nullptr) << "slot 1 was cleared too";
    EXPECT_NE(rack->getSlot(2)->getSlotDevice(), nullptr) << "slot 3 was cleared too";
    window->close();
    controller->idle(false);
    channel->release();
}

} // namespace
