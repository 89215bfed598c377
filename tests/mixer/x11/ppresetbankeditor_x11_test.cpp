// The "Patch Bank Editor" on a real X server, with the program's own controller and event
// handler, driven from a second connection with XTest: over a node with one host bank the tree is
// read-only and the commands wait for "Enable Edit"; a click on the check box switches editing
// on, a click on a folder selects it, and "New Folder" and "New Preset" chosen from the folder's
// context menu (the names answered through the dialogs seam) add a folder and a preset the tree
// then shows. The context menu
// offers "New Preset" and "New Folder" for a bank and nothing for a preset; selecting a preset
// whose bank gives no editor pane leaves the pane empty. Screenshot patch-bank-editor.png (in
// <build>/test-artefacts/mixer), judged by the tree and the banks.
#include "tests/win/x11/popupdriver.h"
#include "tests/win/x11/programloop.h"
#include "tests/win/x11/typedwindow.h"
#include "tests/win/x11/x11fixture.h"

#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/editors/mixer/ppresetbankeditor.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/slots/ppresetinformers.h"
#include "sequencer/ui/trees/gtree.h"
#include "sequencer/ui/trees/gtreeentry.h"
#include "sequencer/ui/trees/window/gtreerow.h"
#include "sequencer/ui/trees/window/gtreeview.h"
#include "sequencer/ui/trees/window/gtreeviewer.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/popups/upopupwindow.h"
#include "sequencer/win/events/modality.h"
#include "tests/mixer/slots/presettesting.h"
#include "tests/support/scriptednames.h"
#include "tests/support/ui/scopeddefaultscheme.h"
#include "tests/support/windowpicture.h"

#include <X11/keysym.h>

#include <string>
#include <vector>

namespace {

std::string bankEditorText(const char16* text) {
    return text ? std::string(String(text).text8()) : std::string();
}

class BankEditorOnX : public seamtest::X11Test {
protected:
    void SetUp() override {
        seamtest::X11Test::SetUp();
        if (IsSkipped()) return;
        ModalWindowStack::reset();
        uiController = new UController(1);
        UpdateHandler::instance(true);
        popupTimers.start(8000);
    }
    void TearDown() override {
        popupTimers.stop();
        seamtest::popupActions = nullptr;
        if (window && window->isWindowOpen()) window->close();
        if (uiController) uiController->idle(false);
        if (window) window->release();
        window = nullptr;
        if (editor) editor->release();
        delete uiController;
        ModalWindowStack::reset();
        seamtest::X11Test::TearDown();
    }
    void settle(uint32 ms) {
        seamtest::pumpProgramLoop([] { return false; }, ms);
    }
    // The sub-entry of entry with that title (fetched on demand); null when none.
    GTreeEntry* entryNamed(GTreeEntry* entry, const char* title) {
        editor->getInformer()->getTree()->fetchContents(entry);
        for (int32 i = 0; i < entry->subEntryCount(); ++i) {
            GTreeEntry* sub = entry->getSubEntryAt(i);
            if (bankEditorText(editor->getInformer()->getTitle(sub->getObject())) == title) return sub;
        }
        return nullptr;
    }
    std::vector<std::string> titlesBelow(GTreeEntry* entry) {
        std::vector<std::string> out;
        editor->getInformer()->getTree()->fetchContents(entry);
        for (int32 i = 0; i < entry->subEntryCount(); ++i)
            out.push_back(
                bankEditorText(editor->getInformer()->getTitle(entry->getSubEntryAt(i)->getObject())));
        return out;
    }
    GTreeViewerBase* viewer() {
        auto* view = static_cast<GTreeViewBase*>(editor->getTreeView());
        return view ? view->getViewer() : nullptr;
    }
    // Clicks the row of entry in the tree.
    void clickRow(GTreeEntry* entry) {
        GTreeRow row;
        row.entry = entry;
        URect rect;
        ASSERT_TRUE(viewer()->locateRect(row, rect));
        UPoint where(rect.rect.left + 30, (rect.rect.top + rect.rect.bottom) / 2);
        viewer()->clientToScreen(where);
        click(where.x, where.y);
        settle(150);
    }
    void clickControlOf(UValue* value) {
        CmArray controls;
        editor->getTreeView()->getWindow()->collectSubViewsOfClass("UControl", controls, true);
        UView* found = nullptr;
        for (int32 i = 0; i < controls.count(); ++i)
            if (static_cast<UControl*>(controls.at(i))->getValue() == value)
                found = static_cast<UView*>(controls.at(i));
        ASSERT_NE(found, nullptr);
        UPoint where(6, found->getClientRect().rect.getHeight() / 2);
        found->clientToScreen(where);
        click(where.x, where.y);
        settle(150);
    }
    // A right click on the entry's row pops up the context menu; once it shows, the keys are typed
    // into it. False when no menu popped up or it did not close.
    bool chooseFromContextMenu(GTreeEntry* entry, std::vector<unsigned long> keys) {
        GTreeRow row;
        row.entry = entry;
        URect rect;
        if (!viewer()->locateRect(row, rect)) return false;
        UPoint where(rect.rect.left + 30, (rect.rect.top + rect.rect.bottom) / 2);
        viewer()->clientToScreen(where);
        bool shown = false;
        seamtest::popupActions = [this, keys, &shown] {
            shown = true;
            for (unsigned long keysym : keys) {
                key(keysym, true);
                key(keysym, false);
            }
        };
        moveMouse(where.x, where.y);
        settle(60);
        button(3, true);
        button(3, false);
        const bool closed = seamtest::pumpProgramLoop(
            [&shown] {
                return shown && !seamtest::popupActions && UPopupWindow::getRunningPopup() == nullptr;
            },
            5000);
        settle(100);
        return closed;
    }
    int32 menuSelect(int32 tag) {
        FMessage message(UMenuItem::kSelectMessage);
        message.setInt(UMenuItem::kTagAttribute, tag);
        const int32 answer = editor->handleMessage(&message);
        settle(100);
        return answer;
    }
    std::vector<std::string> contextMenu() {
        auto* menu = new UMenu;
        FMessage message("ContextMenu");
        message.setObject("Menu", menu, 0);
        std::vector<std::string> out;
        if (editor->handleMessage(&message) == 1)
            for (int32 i = 0; i < menu->countItems(); ++i)
                out.push_back(bankEditorText(menu->getItem(i)->getTitle().text16()));
        else
            out.push_back("(not handled)");
        menu->release();
        return out;
    }

    // The standard controls and the header colour come from it.
    ScopedDefaultScheme scheme;
    PresetTree presets;
    UController* uiController = nullptr;
    PPresetBankEditController* editor = nullptr;
    seamtest::TypedWindow* window = nullptr;
    seamtest::PopupTimers popupTimers;
};

TEST_F(BankEditorOnX, addsAFolderAndAPresetOnceEditingIsOn) {
    editor = new PPresetBankEditController(presets.node);
    String title;
    ASSERT_TRUE(editor->getTitle(title));
    EXPECT_EQ(std::string(title.text8()), "Patch Bank Editor");
    PDeviceBankInformer* informer = editor->getInformer();
    EXPECT_FALSE(informer->isEditable()) << "over a host bank the tree is read-only";
    GTree* tree = informer->getTree();
    GTreeEntry* root = tree->getRoot();
    GTreeEntry* bank = entryNamed(root, "Bank");
    ASSERT_NE(bank, nullptr);
    GTreeEntry* folder = entryNamed(bank, "Folder");
    ASSERT_NE(folder, nullptr);
    tree->setExpanded(root, true);
    tree->setExpanded(bank, true);

    window = new seamtest::TypedWindow(UWindow::kDocument, 0, FRect(60, 60, 660, 360), u"Patch Bank Editor");
    // The editor is its window's controller: the window's context menus and menu choices reach it.
    window->setFocusController(static_cast<FObject*>(editor));
    UView* view = editor->createView(URect(FRect(0, 0, 600, 300)));
    ASSERT_NE(view, nullptr);
    window->addSubView(view);
    ASSERT_TRUE(window->open());
    window->addRef();
    ASSERT_TRUE(seamtest::pumpProgramLoop([this] { return window->draws > 0; }, 5000));
    settle(200);

    // Nothing acts while "Enable Edit" is off; the menu button waits for it too.
    clickRow(folder);
    ASSERT_EQ(editor->getSingleSelection(), folder);
    EXPECT_EQ(contextMenu(), std::vector<std::string>{"(not handled)"});
    {
        ScriptedNames names({u"Never"});
        EXPECT_EQ(menuSelect(PPresetBankEditController::kNewFolder), 1);
        EXPECT_TRUE(names.titles.empty()) << "no name is asked for";
    }
    EXPECT_EQ(presets.list->getSubList(0)->countSubLists(), 0);

    // The check box switches editing on.
    clickControlOf(editor->getEnableEditValue());
    ASSERT_EQ(editor->getEnableEditValue()->getValue(), 1);
    EXPECT_TRUE(informer->isEditable());
    UMenu* commands = editor->getCommandsMenu();
    ASSERT_NE(commands->findItemByTag(PPresetBankEditController::kNewFolder), nullptr);
    EXPECT_TRUE(commands->findItemByTag(PPresetBankEditController::kNewFolder)->isEnabled())
        << "the folder lies inside a bank";
    EXPECT_EQ(contextMenu(), (std::vector<std::string>{"New Preset", "New Folder"}));

    // The user right-clicks the folder and picks "New Folder" (the last entry), then "New Preset"
    // (the one above it): the names come from the prompts.
    {
        ScriptedNames names({u"Live Set", u"Encore"});
        ASSERT_TRUE(chooseFromContextMenu(folder, {XK_Up, XK_Return}))
            << "no context menu for \"New Folder\"";
        ASSERT_TRUE(chooseFromContextMenu(folder, {XK_Up, XK_Up, XK_Return}))
            << "no context menu for \"New Preset\"";
        ASSERT_EQ(names.titles.size(), 2u);
        EXPECT_EQ(names.titles[0], "Enter Folder Name");
    }
    EXPECT_EQ(presets.list->getSubList(0)->countSubLists(), 1) << "the folder's list has the new folder";
    EXPECT_EQ(titlesBelow(folder), (std::vector<std::string>{"Live Set", "Alpha", "Beta", "Encore"}));
    settle(300);
    const std::string picture =
        saveWindowPicture(seamtest::handleOf(window), SEQ_MIXER_ARTEFACTS_DIR, "patch-bank-editor");
    EXPECT_FALSE(picture.empty()) << "the editor's picture is kept";

    // A preset: no context entries, and a bank without editor panes leaves the pane empty.
    GTreeEntry* alpha = entryNamed(folder, "Alpha");
    ASSERT_NE(alpha, nullptr);
    clickRow(alpha);
    ASSERT_EQ(editor->getSingleSelection(), alpha);
    EXPECT_EQ(contextMenu(), std::vector<std::string>{});
    EXPECT_EQ(editor->getPresetPane(), nullptr);
    EXPECT_FALSE(editor->getUndoValue()->plugIsEnabled());

    window->close();
    uiController->idle(false);
    window->release();
    window = nullptr;
}

} // namespace
