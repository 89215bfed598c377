// The slot-list control of a channel strip: its menu lists the insert slots with plug-ins (with
// their notes and the separator before the post-fader ones) and the routed sends, or "No
// Effects"; choosing an entry opens the slot's editor, with Control it bypasses the slot instead;
// bound to a value that is not a rack's it is a plain control.
#include "sequencer/editors/mixer/afolderlistcontrol.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/slots/asendslot.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/uvalueproxy.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "sequencer/win/urect.h"
#include "tests/mixer/slots/slottesting.h"
#include "tests/support/text.h"

#include <string>
#include <vector>

namespace {

// A control is bound to a rack's "infoList" value and finds the rack through it. This helper sends
// it the "ContextMenu" message with an empty menu, which the control fills, and returns the titles
// with "---" for separators, so the menu tests compare plain lists. Choosing an entry is tested
// apart from the menu, by calling selectSlot with a slot index and the held modifiers, and read
// back from the slot's bypass and edit values.
std::vector<std::string> folderListMenu(AFolderListControl& control) {
    UMenu menu;
    FMessage message("ContextMenu");
    message.setObject("Menu", &menu, 0);
    EXPECT_EQ(control.handleMessage(&message), 1);
    std::vector<std::string> titles;
    for (int32 i = 0; i < menu.countItems(); ++i)
        titles.push_back(menu.getItem(i)->isSeparator() ? "---" : text8(menu.getItem(i)->getTitle()));
    return titles;
}

using FolderListControlTest = SlotTest;

TEST_F(FolderListControlTest, theMenuListsTheSlotsThatHoldSomething) {
    struct Plugin {
        int32 slot;
        const char16* title;
        int32 bypass;
        int32 on;
    };
    const struct {
        const char* what;
        std::vector<Plugin> plugins;
        std::vector<std::string> menu;
    } cases[] = {
        {"an empty rack", {}, {"No Effects"}},
        {"pre-fader slot 2 and post-fader slot 7",
         {{1, u"Two", 0, 1}, {6, u"Seven", 0, 1}},
         {"i2: Two", "---", "i7: Seven"}},
        {"only post-fader plug-ins: no separator", {{7, u"Eight", 0, 1}}, {"i8: Eight"}},
        {"bypassed and off shows Bypassed only", {{0, u"One", 1, 0}}, {"i1: One (Bypassed)"}},
        {"switched off", {{0, u"One", 0, 0}}, {"i1: One (Disable)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASlotFolder* rack = makeInserts(8);
        // Indexes 0 to 5 are pre-fader, 6 and 7 post-fader. The separator needs entries on both
        // sides: slots 1 and 6 get one, slot 7 alone does not.
        rack->setPreFaderCount(6);
        for (const Plugin& p : c.plugins) {
            APluginSlot* slot = insertAt(rack, p.slot);
            slot->setDevice(new PDevice("Device", p.title), true);
            slot->getBypassValue()->setValue(p.bypass);
            slot->getOnValue()->setValue(p.on);
        }
        AFolderListControl control(URect(FRect(0, 0, 40, 16)), rack->getValue("infoList"));
        ASSERT_EQ(control.getRack(), rack);
        EXPECT_EQ(folderListMenu(control), c.menu);
        rack->release();
    }
}

TEST_F(FolderListControlTest, aSendWithoutABusIsNotListedAndAProxyFindsTheRack) {
    auto* sends = new ASlotFolder("Sends");
    // The send is switched on but has no bus, so being on isn't enough for an entry and the menu
    // falls back to "No Effects".
    auto* send = new ASendSlot(nullptr, 0);
    sends->addChild(send);
    send->getOnValue()->setValue(1);
    auto* proxy = new UValueProxy;
    // The control is given only the proxy and must look through it to its target to reach the
    // rack.
    proxy->setTarget(sends->getValue("infoList"));
    AFolderListControl control(URect(FRect(0, 0, 40, 16)), proxy);
    EXPECT_EQ(control.getRack(), sends);
    EXPECT_EQ(folderListMenu(control), (std::vector<std::string>{"No Effects"}));
    proxy->release();
    sends->release();

    auto* plain = new UValue;
    AFolderListControl unbound(URect(FRect(0, 0, 40, 16)), plain);
    EXPECT_EQ(unbound.getRack(), nullptr) << "a value of no rack";
    plain->release();
}

TEST_F(FolderListControlTest, choosingOpensTheEditorAndControlBypassesInstead) {
    ASlotFolder* rack = makeInserts(2);
    APluginSlot* slot = insertAt(rack, 1);
    slot->setDevice(new PDevice("Device", u"Two"), true);
    AFolderListControl control(URect(FRect(0, 0, 40, 16)), rack->getValue("infoList"));
    // The index counts from 0, so this is the second slot. Control has to be the only key held:
    // with Shift added, the next call opens the editor and leaves the bypass at 1.
    control.selectSlot(1, IMainLoop::kControl);
    EXPECT_EQ(slot->getBypassValue()->getValue(), 1);
    EXPECT_EQ(slot->getEditValue()->getValue(), 0) << "Control opened the editor";
    control.selectSlot(1, IMainLoop::kControl | IMainLoop::kShift);
    EXPECT_EQ(slot->getBypassValue()->getValue(), 1) << "more keys than Control bypassed";
    EXPECT_EQ(slot->getEditValue()->getValue(), 1);
    // The rack has two slots, so index 7 names none; the call must simply return.
    control.selectSlot(7, 0);
    rack->release();
}

} // namespace
