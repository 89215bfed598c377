// The controller device's menus and cells: the commands of "PluxFileMenu" per plug-in kind and
// modifier keys, "selectedUnit"'s unit menu, the parameter under a point of the plug-in's view,
// the quick-control cells generated from the parameter list, and the interface parts the device
// answers for them.
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"

#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/device/pluxunitnode.h"
#include "sequencer/plugins/sdk/cpluginview.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/menus/umenuvalue.h"
#include "sequencer/ui/values/ustringlistvalue.h"
#include "tests/plugins/testplugin/legacyplugin.h"
#include "tests/plugins/testplugin/testplugin.h"
#include "tests/support/plugins/hostedplugin.h"
#include "tests/support/plugins/treedevice.h"
#include "tests/support/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Both test modules sit in one registry made anew for each test. A device made by loaded() belongs
// to the fixture, so a test must not release it; a device the test creates itself it must release
// itself.
class DeviceMenus : public ::testing::Test {
protected:
    void SetUp() override {
        registry = new FComponentRegistry;
        ASSERT_TRUE(hostedplugin::addModule(*registry, SEQ_TEST_PLUGIN_FILE));
        ASSERT_TRUE(hostedplugin::addModule(*registry, SEQ_TEST_LEGACY_PLUGIN_FILE));
    }
    void TearDown() override {
        // The plug-ins' code lives in the modules, so each device lets go of its plug-in and is
        // released before unloadAll() takes the modules away. Turning the order round would leave
        // devices calling into unloaded code.
        for (PluxCtrlInternalEffect* device : devices) {
            device->releasePlugin();
            device->release();
        }
        registry->unloadAll();
        delete registry;
    }
    // The check is an EXPECT because a function that returns a value cannot use ASSERT. The device
    // is recorded even when instantiation fails, so TearDown still releases it.
    PluxCtrlInternalEffect* loaded(const TUID& cid) {
        auto* device = new PluxCtrlInternalEffect;
        device->setComponentRegistry(registry);
        EXPECT_TRUE(device->instantiateClass(registry->findComponent(FUID(cid)), nullptr));
        devices.push_back(device);
        return device;
    }
    // Joins the titles with "|", so a separator entry "~-~" between two commands reads "A|~-~|B"
    // and an empty list gives an empty string.
    static std::string entries(UStringListValue& list) {
        std::string out;
        for (int32 i = 0; i < list.countStrings(); ++i) out += (i ? "|" : "") + text8(list.getString(i));
        return out;
    }

    FComponentRegistry* registry = nullptr;
    std::vector<PluxCtrlInternalEffect*> devices;
};

// The entries of a menu: "title#tag", a submenu as "title#tag(...)".
std::string menuShape(UMenu& menu) {
    std::string out;
    for (int32 i = 0; i < menu.countItems(); ++i) {
        UMenuItem* item = menu.getItem(i);
        out += (i ? " " : "") + text8(item->getTitle()) + "#" + std::to_string(item->getTag());
        // The brackets appear for a submenu even if it has no items, so an expected plain "Root#0"
        // also proves that a unit without children gets no submenu at all.
        if (UMenu* sub = item->getSubMenu()) out += "(" + menuShape(*sub) + ")";
    }
    return out;
}

// A plug-in view whose parameter finder answers one parameter inside a rectangle.
class FindingView : public CPluginView, public IPluxParameterFinder {
public:
    FindingView(bool finds, Plux::ParamID id) : finds(finds), id(id) {}
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (withFinder && iid == IPluxParameterFinder::iid) {
            // The caller receives a reference of its own and must release it. The cast matters
            // with two base classes: the void pointer has to address the finder part of the
            // object, not its start.
            addRef();
            *obj = static_cast<IPluxParameterFinder*>(this);
            return kResultOk;
        }
        return CPluginView::queryInterface(iid, obj);
    }
    // Forwarding both calls to CPluginView keeps a single reference count, whichever base pointer
    // the caller holds.
    uint32 addRef() override { return CPluginView::addRef(); }
    uint32 release() override { return CPluginView::release(); }
    // The point is noted first, so a test can see the question even when the answer is
    // kResultFalse. The answer depends on finds alone, not on the point, and resultTag is left
    // untouched on failure.
    tresult findParameter(int32 x, int32 y, Plux::ParamID& resultTag) override {
        asked = std::to_string(x) + "," + std::to_string(y);
        if (!finds) return kResultFalse;
        resultTag = id;
        return kResultOk;
    }
    // Set before the view is handed to the device; when false, the query for the finder goes to
    // CPluginView instead.
    bool withFinder = true;
    bool finds;
    Plux::ParamID id;
    // The last point asked for, as "x,y"; empty as long as the finder has not been called.
    std::string asked;
};

// Cells that note which value each was given.
class RecordingCells : public PluxCtrlInternalEffect::IQuickControlCells {
public:
    // Every cell starts as null, so a cell that was skipped and one that was given null look the
    // same to the test.
    explicit RecordingCells(int32 count) : assigned(size_t(count), nullptr) {}
    int32 countCells() override { return int32(assigned.size()); }
    // The bounds-checked at() throws if the device assigns a cell beyond countCells(). The pointer
    // is kept without a reference, so it is good only while the device lives.
    void assignCell(int32 cell, UValue* value) override { assigned.at(size_t(cell)) = value; }
    std::vector<UValue*> assigned;
};

} // namespace

TEST_F(DeviceMenus, theFileMenuOffersThePresetCommandsThenTheLegacyAndLayoutCommandsThatApply) {
    const std::string presets = "Load Preset...|Save Preset...|Save as Default Preset";
    // Starts with its own separator, so it can be appended directly to whichever commands come
    // before it.
    const std::string layouts = "|~-~|Create Dedar XML File from Factory|Load Dedar XML File";
    struct Case {
        const char* what;
        bool legacy;
        bool forceWrapped;
        int32 modifiers;
        std::string expected;
    };
    // The layout commands need Shift, Alt and Control together: 7 shows them, while 3 (Shift and
    // Alt) and 4 (Control) do not. Further keys do no harm, as 15, which is 7 plus Meta's 8, shows
    // them too.
    const Case cases[] = {
        {"a current plug-in", false, false, 0, presets},
        {"Shift, Alt and Control", false, false, 7, presets + layouts},
        {"with Meta too", false, false, 15, presets + layouts},
        {"Shift and Alt only", false, false, 3, presets},
        {"Control only", false, false, 4, presets},
        // Wrapped without an "FXPL" list: the import alone.
        {"wrapped, no program list", false, true, 0, presets + "|~-~|Import FXP/FXB..."},
        // Three programs in "FXPL": the conversion too; no XML presets without the preset pool.
        {"the wrapped test plug-in", true, false, 0,
         presets + "|~-~|Import FXP/FXB...|Convert Program List To PLUX Presets"},
        {"the wrapped test plug-in with the keys", true, false, 7,
         presets + "|~-~|Import FXP/FXB...|Convert Program List To PLUX Presets" + layouts},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PluxCtrlInternalEffect* device =
            loaded(c.legacy ? testlegacy::kProcessorClass : testplugin::kProcessorClass);
        // Only the flag changes here, the plug-in stays the same. Each case loads its own device,
        // so the flag cannot reach the next case.
        if (c.forceWrapped) device->setStateFlag(PluxCtrlEffect::kStateWrapped, true);
        UStringListValue list;
        device->fillFileMenu(&list, c.modifiers);
        EXPECT_EQ(entries(list), c.expected);
    }
    // The instantiation fills the device's own file menu (no keys held here).
    PluxCtrlInternalEffect* gain = loaded(testplugin::kProcessorClass);
    UValue* fileMenu = gain->findOwnNamedValue(PluxCtrlInternalEffect::kFileMenuName);
    // Stops the test on a missing value or another type, since the static_cast below does no check
    // of its own.
    ASSERT_TRUE(fileMenu && fileMenu->isTypeOf("UStringListValue", true));
    EXPECT_EQ(fileMenu->getTag(), PluxCtrlInternalEffect::kFileMenuTag);
    EXPECT_EQ(entries(*static_cast<UStringListValue*>(fileMenu)), presets);
}

TEST_F(DeviceMenus, theUnitMenuNestsTheUnitsThatHaveChildrenAndTagsEachWithItsUnitId) {
    struct Case {
        std::vector<treedevice::UnitRow> units;
        std::string expected;
    };
    // A row starts with the unit's id and its parent's id: {3, 1, Wave} lands inside Osc#1,
    // although it stands between two children of the root in the list.
    const Case cases[] = {
        {{}, "Root#0"},
        {{{1, 0, u"Osc", -1}, {2, 0, u"Filter", -1}}, "Root#0(Osc#1 Filter#2)"},
        {{{1, 0, u"Osc", -1}, {3, 1, u"Wave", -1}, {2, 0, u"Filter", -1}}, "Root#0(Osc#1(Wave#3) Filter#2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        treedevice::TreeDevice tree(c.units, {{1, 0, 0, 0}});
        // The menu is made from the root unit, so the parameter tree is built first.
        ASSERT_GT(tree.device->buildParameterTree(), 0);
        UMenu* menu = PluxCtrlInternalEffect::buildUnitMenu(tree.device->getRootUnit());
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->getTitle().isEmpty()) << "the unit menu is untitled";
        EXPECT_EQ(menuShape(*menu), c.expected);
        // The caller owns the menu that buildUnitMenu() returns.
        menu->release();
    }
    EXPECT_EQ(PluxCtrlInternalEffect::buildUnitMenu(nullptr), nullptr);

    // "Test Gain"'s "selectedUnit" chooses by unit id over that menu.
    PluxCtrlInternalEffect* gain = loaded(testplugin::kProcessorClass);
    UMenuValue* selected =
        UMenuValue::asMenuValue(gain->findOwnNamedValue(PluxCtrlInternalEffect::kSelectedUnitName));
    ASSERT_NE(selected, nullptr);
    EXPECT_TRUE(selected->isTagMode());
    EXPECT_TRUE(selected->hasFlag(UValue::kFlag4000));
    EXPECT_EQ(selected->getTag(), PluxCtrlInternalEffect::kSelectedUnitTag);
    ASSERT_NE(selected->getMenu(), nullptr);
    // The root is the single top-level item; other units would nest beneath it, as in the shapes
    // above.
    EXPECT_EQ(selected->getMenu()->countItems(), 1);
}

TEST_F(DeviceMenus, theParameterUnderThePointIsTheFindersAnswerWhenTheDeviceHasItsValue) {
    PluxCtrlInternalEffect* gain = loaded(testplugin::kProcessorClass);
    PluxParamValue* first = gain->getParameterAtFlatIndex(0);
    ASSERT_NE(first, nullptr);
    const auto firstId = static_cast<Plux::ParamID>(first->getParameterId());
    struct Case {
        const char* what;
        bool withFinder;
        bool finds;
        Plux::ParamID id;
        bool found;
    };
    // Success takes three things in turn: the view offers a finder, the finder answers kResultOk,
    // and the device has a value for the id. Each failing case breaks exactly one of them.
    const Case cases[] = {
        {"the finder names a parameter", true, true, firstId, true},
        {"no finder", false, true, firstId, false},
        {"the finder answers an error", true, false, firstId, false},
        {"no value has the tag", true, true, 0x7FFF0000u, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* view = new FindingView(c.finds, c.id);
        view->withFinder = c.withFinder;
        UValue* value = nullptr;
        String title;
        EXPECT_EQ(gain->findParameterAt(view, UPoint(12, 34), value, title), c.found);
        // The point must arrive unchanged, also in the cases where no parameter is found in the
        // end.
        if (c.withFinder) {
            EXPECT_EQ(view->asked, "12,34");
        }
        if (c.found) {
            EXPECT_EQ(value, first);
            // A value's tag is derived from the parameter id through tagOfParameter(), so the two
            // are not to be compared directly.
            EXPECT_EQ(value->getTag(), PluxCtrlEffect::tagOfParameter(int32(firstId)));
            EXPECT_EQ(text8(title), text8(first->getTitle()));
        }
        view->release();
    }
    UValue* value = nullptr;
    String title;
    EXPECT_FALSE(gain->findParameterAt(nullptr, UPoint(0, 0), value, title));
}

TEST_F(DeviceMenus, quickControlCellsTakeTheParametersInFlatOrderUpToTheSmallerCount) {
    PluxCtrlInternalEffect* gain = loaded(testplugin::kProcessorClass);
    ASSERT_EQ(gain->getParameterCount(), 4);
    // Counts around the four parameters: with 8, cells 4 to 7 stay null; with 2, the last two
    // parameters are left out; with 0, nothing is assigned and the call still succeeds.
    for (const int32 cellCount : {8, 4, 2, 0}) {
        SCOPED_TRACE(cellCount);
        RecordingCells cells(cellCount);
        EXPECT_TRUE(gain->assignQuickControls(&cells, nullptr, -1, false));
        for (int32 i = 0; i < cellCount; ++i) {
            UValue* expected = i < 4 ? static_cast<UValue*>(gain->getParameterAtFlatIndex(i)) : nullptr;
            EXPECT_EQ(cells.assigned[size_t(i)], expected) << "cell " << i;
        }
    }
    EXPECT_FALSE(gain->assignQuickControls(nullptr, nullptr, 0, false));
    // Without the root unit as its first child the device has no parameters to hand out.
    auto* unloaded = new PluxCtrlInternalEffect;
    RecordingCells cells(8);
    EXPECT_FALSE(unloaded->assignQuickControls(&cells, nullptr, 0, false));
    unloaded->release();
}

TEST_F(DeviceMenus, theDeviceAnswersTheFinderAndBothContextMenuHostsAndMakesNoMenuWithoutItsEditor) {
    PluxCtrlInternalEffect* gain = loaded(testplugin::kProcessorClass);
    for (const TUID* iid :
         {&IPluxParameterFinderHost::iid, &IPluxContextMenuHost::iid, &IPluxContextMenuHostEx::iid}) {
        // Each successful query hands out a reference, so both part and back are released in every
        // round.
        FUnknown* part = nullptr;
        ASSERT_EQ(gain->queryInterface(*iid, reinterpret_cast<void**>(&part)), kResultOk);
        ASSERT_NE(part, nullptr);
        FUnknown* back = nullptr;
        EXPECT_EQ(part->queryInterface(IPluxComponentHandler::iid, reinterpret_cast<void**>(&back)),
                  kResultOk)
            << "a part answers for the device";
        // The EXPECT above does not stop the test, so back may still be null here.
        if (back) back->release();
        part->release();
    }
    // The editor window is closed: no context menu, plain or extended.
    auto* view = new FindingView(false, 0);
    // A valid pointer to an id makes no difference while the editor is closed; a null view gives
    // no menu either.
    Plux::ParamID id = 4;
    EXPECT_EQ(gain->createContextMenu(view, &id), nullptr);
    EXPECT_EQ(gain->createContextMenuEx(view, nullptr), nullptr);
    EXPECT_EQ(gain->createContextMenu(nullptr, nullptr), nullptr);
    view->release();
}
