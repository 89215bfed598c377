// A component's "Preset" object from end to end: the plug-in controller hands out a preset
// controller over the pool list named by the component's class id; storing keeps the component's
// state, selecting a preset gives it back, and a value that outlives the controllers asks the
// component nothing more.
#include "sequencer/ui/presets/window/upluginpresetcontroller.h"

#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/ui/presets/fpresetlist.h"
#include "sequencer/ui/presets/fpresetpool.h"
#include "sequencer/ui/presets/upresetlistvalue.h"
#include "sequencer/ui/presets/window/upresetoptionmenu.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/skin/uiwizardservice.h"
#include "sequencer/ui/standard/uplugincontroller.h"
#include "sequencer/ui/values/controllers/icontroller.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/views/uview.h"
#include "tests/support/scriptedalerts.h"
#include "tests/support/scriptednames.h"
#include "tests/support/text.h"
#include "tests/support/ui/fakeplugcomponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// A component with an attribute state under a class id of its own (each test its own pool list).
SharedPtr<FakePlugComponent> pluginComponentWithId(uint8 last) {
    // adopt takes over the reference that new made, so the SharedPtr owns the component and no
    // test releases it by hand.
    auto component = SharedPtr<FakePlugComponent>::adopt(new FakePlugComponent);
    // Offering this interface is what gets the component a "Preset" object; the test that leaves
    // it out gets null.
    component->offered = {IAttributeState::iid};
    // Only the last byte differs between the tests, which is enough to give each a list of its own
    // in the shared pool.
    const uint8 raw[16] = {0x50, 0x43, 0x7E, 0x57, 0x11, 0x22, 0x33, 0x44,
                           0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, last};
    std::memcpy(component->classIdBytes, raw, 16);
    return component;
}

// Answers null at the first step that fails: no object under the name, no controller behind it, or
// a controller of another class. The class is checked before the static_cast. The tests use the
// result without releasing it, so they are done with it before the plug-in controller goes.
UPresetController* pluginPresetControllerOf(UPluginController& controller) {
    FUnknown* object = controller.getObject(UPluginController::kPresetObjectName);
    FController* found = object ? FController::fromInterface(object) : nullptr;
    return found && found->isTypeOf("UPresetController") ? static_cast<UPresetController*>(found) : nullptr;
}

// The log in asked keeps growing, so a test compares the count before and after a step instead of
// expecting a fixed number.
int32 pluginAskedTimes(const FakePlugComponent& component, const char* what) {
    return static_cast<int32>(std::count(component.asked.begin(), component.asked.end(), what));
}

// ASSERT_NE returns from this helper only: after a null value the calling test records the failure
// and runs on.
void pressPluginCommand(UValue* value) {
    ASSERT_NE(value, nullptr);
    value->plugSetValueEdited(1);
}

} // namespace

TEST(PluginPresetControllerTest, StoresAndRecallsTheComponentsStateInItsClassIdsPoolList) {
    ASSERT_EQ(UPluginController::getPresetControllerMaker(), &UPluginPresetController::make)
        << "the window side installs the maker";
    auto component = pluginComponentWithId(0x01);
    auto controller = SharedPtr<UPluginController>::adopt(new UPluginController(component.get()));
    UPresetController* presets = pluginPresetControllerOf(*controller);
    ASSERT_NE(presets, nullptr);
    UPresetListValue* value = presets->getValue();
    ASSERT_NE(value, nullptr);
    // The name is the class id as text, with the bytes of its first three groups reversed: 50 43
    // 7E 57 gives 577E4350, 11 22 gives 2211 and 33 44 gives 4433. The other eight bytes follow in
    // order, ending in this test's 01.
    FPresetList* poolList = FPresetPool::instance()->getPresetList(u"577E4350221144335566778899AABB01", 0);
    EXPECT_EQ(value->getList(), poolList) << "the pool list named by the class id";
    EXPECT_EQ(value->getObject(), nullptr) << "the target form";

    component->state = 7;
    {
        // Storing asks for a name and gets this one; the block ends the script right after the
        // press.
        ScriptedNames names({u"Seven"});
        pressPluginCommand(presets->findValue(UPresetController::kStorePresetName));
    }
    ASSERT_EQ(poolList->countPresets(false), 1);
    EXPECT_EQ(text8(poolList->getPresetName(0)), "Seven");
    CmObject* stored = poolList->getPresetObject(0);
    ASSERT_TRUE(stored && stored->isTypeOf("FAttributes"));
    // Starts at 0, so a read that fails cannot pass for the stored 7.
    int32 state = 0;
    EXPECT_TRUE(static_cast<FAttributes*>(stored)->getInt("state", state));
    EXPECT_EQ(state, 7);

    // The state is cleared so that a 7 afterwards can only come from the preset. The value goes to
    // -1 first because storing leaves the new preset selected, and 0 must be a real change of
    // selection.
    component->state = 0;
    value->setValue(-1);
    value->setValue(0);
    EXPECT_EQ(component->state, 7) << "selecting the preset gives the state back";

    // The preset menu the skin places shows the stored preset.
    UIViewElement element("View", UPresetController::kPresetControlView, FRect(0, 0, 120, 20));
    UView* menu = presets->createView(UPresetController::kPresetControlView, &element);
    ASSERT_TRUE(menu && menu->isTypeOf("UPresetOptionMenu"));
    String shown;
    static_cast<UPresetOptionMenu*>(menu)->getText(shown);
    EXPECT_EQ(utf8(shown), "Seven");
    menu->release();
    // The pool outlives the test, so the list is emptied again once the menu that shows it is
    // released.
    poolList->removePreset(0);
}

TEST(PluginPresetControllerTest, AValueThatOutlivesItsControllersAsksTheComponentNothing) {
    auto component = pluginComponentWithId(0x02);
    // A raw pointer, because the test itself drops the controller halfway through while the
    // component and the value live on.
    auto* controller = new UPluginController(component.get());
    UPresetController* presets = pluginPresetControllerOf(*controller);
    ASSERT_NE(presets, nullptr);
    UPresetListValue* value = presets->getValue();
    value->addRef(); // as a view of the preset menu holds it
    // The list belongs to the pool, so it stays usable after both controllers are gone.
    FPresetList* list = value->getList();
    list->addPreset(new FAttributes, u"Kept", true, -1);
    controller->release();

    // The counts are taken after the release, so whatever the controllers asked while they lived
    // does not matter.
    const int32 stores = pluginAskedTimes(*component, "storeState");
    const int32 restores = pluginAskedTimes(*component, "restoreState");
    // A name is ready, so the failing store below cannot be put down to a cancelled question.
    ScriptedNames names({u"Later"});
    ScriptedAlerts alerts;
    EXPECT_FALSE(value->storePreset(nullptr));
    // Selecting a preset would normally restore its state; with the controllers gone the selection
    // must reach no component.
    value->setValue(0);
    EXPECT_EQ(pluginAskedTimes(*component, "storeState"), stores);
    EXPECT_EQ(pluginAskedTimes(*component, "restoreState"), restores);
    EXPECT_EQ(list->countPresets(false), 1);
    // The last reference held here goes before the preset is removed, so no value is left on the
    // list when it changes.
    value->release();
    list->removePreset(0);
}

TEST(PluginPresetControllerTest, AComponentWithoutAStateHasNoPresetController) {
    // offered is left as the fake sets it, without the attribute state that pluginComponentWithId
    // adds.
    auto component = SharedPtr<FakePlugComponent>::adopt(new FakePlugComponent);
    auto controller = SharedPtr<UPluginController>::adopt(new UPluginController(component.get()));
    EXPECT_EQ(controller->getObject(UPluginController::kPresetObjectName), nullptr);
    EXPECT_EQ(UPluginPresetController::make(nullptr, *controller), nullptr) << "no list name";
}

namespace {

// The first view below root (root included) of that class, depth first.
UView* pluginPresetViewOfClass(UView* root, const char8* className) {
    if (!root) return nullptr;
    if (root->isTypeOf(className)) return root;
    for (int32 i = 0; i < root->countSubViews(); i++)
        if (UView* found = pluginPresetViewOfClass(root->getSubViewAt(i), className)) return found;
    return nullptr;
}

// Compares the whole name exactly, in UTF-8, and answers the first match depth first, root
// included. The view stays owned by its tree and is valid until the root is released.
UView* pluginPresetViewNamed(UView* root, const char* name) {
    if (!root) return nullptr;
    if (utf8(root->getName()) == name) return root;
    for (int32 i = 0; i < root->countSubViews(); i++)
        if (UView* found = pluginPresetViewNamed(root->getSubViewAt(i), name)) return found;
    return nullptr;
}

} // namespace

TEST(PluginPresetControllerTest, AComponentsSkinPlacesPresetControlsThroughItsPresetController) {
    auto service = SharedPtr<UIWizardService>::adopt(new UIWizardService);
    // The controller element names the object asked of the component's controller. The names
    // inside are then looked up on that object: "preset control" as a view to create, "store
    // preset" as the value behind the button.
    const std::string text = "<skin><templates><template name=\"Editor\" size=\"0,0,300,40\">"
                             "<controller name=\"Preset\">"
                             "<view name=\"preset control\" size=\"0,0,120,20\"/>"
                             "<button name=\"store preset\" title=\"Store\" size=\"124,0,64,20\"/>"
                             "</controller></template></templates></skin>";
    ASSERT_EQ(service->loadSkinFromMemory(text.data(), static_cast<int32>(text.size())),
              UIWizardService::kOk);
    auto component = pluginComponentWithId(0x03);
    component->state = 11;
    UView* view = nullptr;
    // The view comes back with a reference for the caller, released at the end of the test.
    ASSERT_EQ(service->createView("Editor", component.get(), &view), UIWizardService::kOk);
    ASSERT_NE(view, nullptr);
    UView* menu = pluginPresetViewOfClass(view, "UPresetOptionMenu");
    ASSERT_NE(menu, nullptr) << "the preset controller made the preset menu";
    UView* store = pluginPresetViewNamed(view, "store preset");
    // The search went by name alone, so the class is checked before the cast to UControl.
    ASSERT_TRUE(store && store->isTypeOf("UControl"));
    {
        ScriptedNames names({u"Eleven"});
        pressPluginCommand(static_cast<UControl*>(store)->getValue());
    }
    // The list is reached through the menu's own value, which ties the button's store to the list
    // that the menu shows.
    FPresetList* list = static_cast<UPresetOptionMenu*>(menu)->getPresetValue()->getList();
    ASSERT_EQ(list->countPresets(false), 1);
    EXPECT_EQ(text8(list->getPresetName(0)), "Eleven");
    String shown;
    static_cast<UPresetOptionMenu*>(menu)->getText(shown);
    EXPECT_EQ(utf8(shown), "Eleven") << "the stored preset is selected";
    view->release();
    list->removePreset(0);
}
