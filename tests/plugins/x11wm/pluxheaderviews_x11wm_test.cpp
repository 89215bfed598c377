// The plug-in editor header's views of the controller device's own making: the program name field
// (`CaskwellProgramEdit` over the device's "caskProg") and the plug-in name label. Which skin
// elements get them and how the field lets go of a destroyed device need no display; on screen
// (openbox on $SEQ_WM_DISPLAY) "Test Gain"'s editor window shows both in its header, and the
// field's text edited there becomes the program name. The context menus a plug-in's editor asks
// for collect the entries of the plug view's ancestors. Picture: editorheader-programname.png in
// <build>/test-artefacts/mixer.
#include "tests/plugins/testplugin/testplugin.h"
#include "tests/plugins/x11wm/plughostwindowonx.h"
#include "tests/support/plugins/hostedplugin.h"
#include "tests/support/scopedenv.h"
#include "tests/support/text.h"
#include "tests/support/windowpicture.h"
#include "tests/win/x11/skinwindow.h"
#include "tests/win/x11/typedwindow.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/plugins/device/pluxctrlinternaleffect.h"
#include "sequencer/plugins/editor/plugtopbaseview.h"
#include "sequencer/plugins/editor/pluxeditorviews.h"
#include "sequencer/plugins/editor/pluxeditorwindows.h"
#include "sequencer/plugins/host/pluxcontextmenu.h"
#include "sequencer/plugins/sdk/cpluginview.h"
#include "sequencer/ui/skin/uicontrolelements.h"
#include "sequencer/ui/skin/uitextelements.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/values/menus/contextmenumessage.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/views/ulabel.h"
#include "sequencer/ui/window/windows/uwindow.h"
#include "sequencer/win/plugview/uplugview.h"
#include "sequencer/win/urect.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

enum class HeaderElementKind { kView, kControl, kText };

// Builds an element of the class that belongs to the kind, with a fixed area 50 wide and 20 high.
// Each kind needs its own case: without one the pointer stays null and setName would go through
// it. The caller owns the result.
std::unique_ptr<UIViewElement> headerElementOf(HeaderElementKind kind, const char8* name) {
    std::unique_ptr<UIViewElement> element;
    switch (kind) {
    case HeaderElementKind::kView:
        element = std::make_unique<UIViewElement>();
        break;
    case HeaderElementKind::kControl:
        element = std::make_unique<UIControlElement>();
        break;
    case HeaderElementKind::kText:
        element = std::make_unique<UITextElement>();
        break;
    }
    element->setName(name);
    element->setSizeRect(FRect(142, 3, 192, 23));
    return element;
}

// A null value gives an empty string, so a lookup that found nothing shows up as a text mismatch
// and not as a crash.
std::string textOfValue(UValue* value) {
    String text;
    if (value) value->toString(text);
    return text8(text);
}

} // namespace

// Runs one device through all the rows. Each pass builds an element, asks the device for a view
// and sorts the answer into "field", "label", "none" or "other" before looking at the details of
// that kind.
TEST(PluxEditorViews, theProgramNameFieldAndTheNameLabelComeFromTheirElementsOnly) {
    struct Case {
        HeaderElementKind kind;
        const char8* name;
        const char8* style;
        const char8* just;
        const char* made; // "field", "label" or "none"
        uint32 styleBits;
        uint8 alignment;
    };
    // The style bits add up from the words in the style. Without a style 0x800 is set;
    // "transparent led" gives 0x800 + 0x200 + 0x20 = 0xA20, and "nodraw" gives 0x2000 + 0x800 =
    // 0x2800. The alignment is 0 without "just", 1 for left and 2 for right.
    const Case cases[] = {
        {HeaderElementKind::kView, "programName", nullptr, nullptr, "field", 0x800, 0},
        {HeaderElementKind::kView, "programName", "transparent led", "left", "field", 0xA20, 1},
        {HeaderElementKind::kView, "programName", "nodraw", "right", "field", 0x2800, 2},
        // Only a plain view element named exactly so gets the field.
        {HeaderElementKind::kText, "programName", nullptr, nullptr, "none", 0, 0},
        {HeaderElementKind::kControl, "programName", nullptr, nullptr, "none", 0, 0},
        {HeaderElementKind::kView, "programname", nullptr, nullptr, "none", 0, 0},
        // The label for an element named "name" of any kind but a control.
        {HeaderElementKind::kView, "name", nullptr, nullptr, "label", 0, 0},
        {HeaderElementKind::kText, "name", nullptr, nullptr, "label", 0, 0},
        {HeaderElementKind::kControl, "name", nullptr, nullptr, "none", 0, 0},
        {HeaderElementKind::kView, "names", nullptr, nullptr, "none", 0, 0},
    };
    PluxEditorWindows::install(true);
    auto* device = new PluxCtrlInternalEffect;
    device->setTitle(u"Test Gain");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::string(c.made) + " style " + (c.style ? c.style : "-"));
        auto element = headerElementOf(c.kind, c.name);
        // A null entry leaves the property unset, so those rows test an element that lacks it and
        // not one with an empty text.
        if (c.style) element->setProperty("style", c.style);
        if (c.just) element->setProperty("just", c.just);
        UView* view = device->createView(c.name, element.get());
        // With false the type must match by itself; the check with true below also accepts base
        // classes. An unexpected type becomes "other", which no row expects, so it fails the
        // comparison.
        const std::string made = !view                                          ? "none"
                                 : view->isTypeOf("CaskwellProgramEdit", false) ? "field"
                                 : view->isTypeOf("ULabel", false)              ? "label"
                                                                                : "other";
        EXPECT_EQ(made, c.made);
        // The branch follows what was really made and not what the row expected, so the cast fits
        // the object even after a failed comparison.
        if (made == "field") {
            auto* field = static_cast<CaskwellProgramEdit*>(view);
            EXPECT_TRUE(field->isTypeOf("UTextEdit", true) && field->isTypeOf("UTextDisplay", true));
            // The mask is 0x2000 + 0x800 + 0x200 + 0x80 + 0x20. No row expects 0x80, so that bit
            // must stay clear in each field; style bits outside the mask are ignored.
            EXPECT_EQ(field->getStyle() & 0x2AA0u, c.styleBits);
            EXPECT_EQ(field->getAlignment(), c.alignment);
            // Compares pointers: the field has to work on the device's own value object and not on
            // a copy with the same text.
            EXPECT_EQ(field->getValue(), device->findOwnNamedValue(PluxCtrlInternalEffect::kProgramNameName));
            EXPECT_EQ(field->getDevice(), device);
        }
        if (made == "label") {
            auto* label = static_cast<ULabel*>(view);
            EXPECT_EQ(text8(label->getName()), "Test Gain");
            EXPECT_EQ(label->getAlignment(), ULabel::kLeft);
            EXPECT_EQ(label->getAutoSize(), ULabel::kAutoWidth);
        }
        if (view) view->release();
    }
    device->release();
    PluxEditorWindows::install(false);
}

// The field and its clone both outlive the device here. Each must drop its pointer to the device
// and to the device's value by itself, since the clone is registered with neither through the
// original.
TEST(PluxEditorViews, aFieldWhoseDeviceGoesFirstShowsNoValueAndItsCloneDependsOnTheDeviceToo) {
    PluxEditorWindows::install(true);
    auto* device = new PluxCtrlInternalEffect;
    device->setTitle(u"Test Gain");
    auto element = headerElementOf(HeaderElementKind::kView, "programName");
    UView* view = device->createView("programName", element.get());
    ASSERT_TRUE(view && view->isTypeOf("CaskwellProgramEdit", false));
    auto* field = static_cast<CaskwellProgramEdit*>(view);
    UValue* programName = device->findOwnNamedValue(PluxCtrlInternalEffect::kProgramNameName);
    programName->plugSetText(u"Warm Room");
    EXPECT_EQ(text8(field->getText()), "Warm Room") << "the field follows the program name";
    // A click answers the press and opens no text entry.
    EXPECT_TRUE(field->onMouseDown(UPoint(5, 5)));
    EXPECT_FALSE(field->isEditing());
    // The clone carries a reference of its own and is released separately from the original at the
    // end.
    auto* copy = static_cast<CaskwellProgramEdit*>(field->clone());
    EXPECT_EQ(copy->getDevice(), device);
    EXPECT_EQ(copy->getValue(), programName);

    device->release();
    for (CaskwellProgramEdit* each : {field, copy}) {
        EXPECT_EQ(each->getDevice(), nullptr);
        // After the device's release programName may point to a value that is gone. It is compared
        // as an address only and must not be dereferenced here.
        EXPECT_NE(each->getValue(), programName);
        EXPECT_EQ(text8(each->getText()), "");
    }
    copy->release();
    field->release();
    PluxEditorWindows::install(false);
}

namespace {

// Puts a device running the test plug-in under a root node, with the editor windows installed. The
// tests open the editor themselves by setting the device's edit value to 1.
class PluxHeaderOnX : public PlugHostWindowOnX {
protected:
    void SetUp() override {
        setUpPlugHost();
        // A skip or fatal failure inside setUpPlugHost ends only that function, so it is checked
        // again here. Returning early leaves root and device null, which TearDown allows for.
        if (IsSkipped() || HasFatalFailure()) return;
        root = new PDeviceNode("Devices", u"Devices", nullptr);
        device = new PluxCtrlInternalEffect;
        device->setComponentRegistry(registry);
        ASSERT_TRUE(
            device->instantiateClass(registry->findComponent(FUID(testplugin::kProcessorClass)), nullptr));
        root->addChild(device);
        PluxEditorWindows::install(true);
        PluxEditorWindows::setAlwaysOnTop(false);
    }
    // Takes things down in the reverse order of use: the editor window first, then the plug-in,
    // the device and the root, and last the registry with its modules. Each pointer is tested
    // because SetUp may have stopped before setting it.
    void TearDown() override {
        if (device) {
            device->closeEditor();
            // Gives the closing window time to finish with its events while the plug-in behind it
            // still exists.
            settle(100);
            device->releasePlugin();
            root->removeChild(device);
            // Taking the device out of the root does not end the fixture's own reference, so that
            // one is released separately.
            device->release();
        }
        if (root) root->release();
        PluxEditorWindows::install(false);
        if (registry) {
            // Unloading comes after the device has released its plug-in, because the plug-in's
            // objects run code from these modules.
            registry->unloadAll();
            delete registry;
        }
        SkinWindowTest::TearDown();
    }

    PDeviceNode* root = nullptr;
    PluxCtrlInternalEffect* device = nullptr;
};

} // namespace

// Walks from the window to the plug view, up to its top view and from there into the header, then
// checks the field in both directions: text entered in the field reaches the value, and text set
// on the value reaches the field.
TEST_F(PluxHeaderOnX, theEditorsHeaderShowsThePluginsNameAndTheProgramNameFieldEditedThere) {
    UValue* edit = device->getEditValue();
    edit->setValue(1);
    // setValue alone does not stand for a user's edit; valueEdited follows it, and after that the
    // device is asked for its editor window.
    edit->valueEdited();
    UWindow* window = UWindow::cast(device->getEditorWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(pump([&] { return window->isShowing(); })) << "the editor window never showed";
    settle(250);

    UView* top = PluxEditorWindows::findPlugView(window)->getParent();
    ASSERT_TRUE(top && top->isTypeOf("PlugTopBaseView", true));
    UView* header = static_cast<PlugTopBaseView*>(top)->getHeader();
    ASSERT_NE(header, nullptr);
    UView* found = viewIn(header, PluxCtrlInternalEffect::kProgramNameElement);
    ASSERT_TRUE(found && found->isTypeOf("CaskwellProgramEdit", false)) << "the program name field";
    auto* field = static_cast<CaskwellProgramEdit*>(found);
    // The field is found by its element name, but the label by the plug-in's title, because a
    // label takes the device's title as its name.
    UView* label = viewIn(header, "Test Gain");
    ASSERT_TRUE(label && label->isTypeOf("ULabel", false)) << "the plug-in name label";
    UValue* programName = device->findOwnNamedValue(PluxCtrlInternalEffect::kProgramNameName);
    EXPECT_EQ(field->getValue(), programName);
    EXPECT_EQ(field->getDevice(), device);

    // A click on the field opens no text entry.
    EXPECT_TRUE(clickAt(centreOf(field)));
    // Waits before checking, so that an entry opened late by the click would still be noticed.
    settle(150);
    EXPECT_FALSE(field->isEditing());

    // Edited in place: the field's entry holds the new name, Return writes it to the value.
    field->setEditText(u"Warm Room");
    // Stops the test if no entry opens, since both the picture and the commit below need one that
    // is open.
    ASSERT_TRUE(pump([&] { return field->isEditing(); })) << "the entry never opened";
    settle(150);
    std::string error;
    // An empty result means that no picture was written; the reason is then in error.
    EXPECT_FALSE(saveWindowPicture(seamtest::handleOf(window), SEQ_MIXER_ARTEFACTS_DIR,
                                   "editorheader-programname", &error)
                     .empty())
        << error;
    // Ends the entry by a direct call, with no key event sent. The value must hold the new name as
    // soon as commit returns.
    field->commit();
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(textOfValue(programName), "Warm Room");

    // And it follows the value.
    programName->plugSetText(u"Second Take");
    settle(100);
    EXPECT_EQ(text8(field->getText()), "Second Take");
}

namespace {

// A view between the plug-in's view and the window that adds its entries to a context menu and
// answers as told; it notes what the message carried.
class ContextMenuContributor : public UView {
public:
    // A null entry makes a view that is asked but adds nothing. The text is kept as a pointer, so
    // it must outlive the view; the tests pass literals.
    ContextMenuContributor(const char16* entry, int32 answer) : entry(entry), answer(answer) {}
    // Handles only the context menu message and leaves all others to UView. It records the
    // message's attributes, adds its entry to the menu that the message carries, and returns the
    // answer chosen by the test.
    int32 handleMessage(FMessage* message) override {
        if (!message || !message->isMessage(kContextMenuMessage)) return UView::handleMessage(message);
        ++asked;
        globalWanted = message->getInt(PluxCtrlInternalEffect::kGlobalWantedAttribute);
        // A message without a parameter is noted as -1, so that it can be told from a parameter
        // whose id is 0.
        paramId = message->hasAttribute(PluxCtrlInternalEffect::kParamIdAttribute)
                      ? message->getInt(PluxCtrlInternalEffect::kParamIdAttribute)
                      : -1;
        auto* menu = static_cast<UMenu*>(message->getObject(kContextMenuKey));
        if (entry && menu) menu->addItem(String(entry), 0, nullptr);
        // The answer decides whether the views further out are asked: after 0 the message goes on
        // to the next ancestor, while 1 and -1 both end the round.
        return answer;
    }
    const char16* entry;
    int32 answer;
    // Tells a view that was never asked from one asked without a parameter, since paramId is -1 in
    // both cases.
    int asked = 0;
    int64 globalWanted = 0;
    int64 paramId = -1;
};

// Joins the titles with "|" in menu order. Separators are items too and appear as "~-~"; an empty
// menu gives an empty string.
std::string hostMenuTitles(PluxContextMenu& menu) {
    std::string out;
    UMenu* host = menu.getHostMenu();
    for (int32 i = 0; i < host->countItems(); ++i)
        out += (i ? "|" : "") + text8(host->getItem(i)->getTitle());
    return out;
}

} // namespace

// Builds a fresh chain of views for each case and asks for a menu for the innermost plug view. The
// two CPluginView objects serve all cases: one is placed in the window, the other never is.
TEST(PluxEditorViews, theContextMenuCollectsTheEntriesOfThePlugViewsAncestorsWithSeparatorsBetweenThem) {
    auto* device = new PluxCtrlInternalEffect;
    auto* shown = new CPluginView;
    auto* other = new CPluginView;
    struct Case {
        const char* what;
        int32 innerAnswer;
        bool withParameter;
        std::string titles;
        int outerAsked;
    };
    // In the first case Inner adds its entry and a separator follows, the empty view changes
    // nothing, then Outer adds its entry and a second separator, which stays at the end as the
    // window adds nothing. With 1 or -1 the round stops at Inner: its entry stays, no separator
    // follows and Outer is never asked.
    const Case cases[] = {
        // The empty view between adds nothing, so no second separator; the window comes last.
        {"every view answers 0", 0, false, "Inner|~-~|Outer|~-~", 1},
        {"the inner view completes the menu", 1, true, "Inner", 0},
        {"the inner view discards the rest", -1, false, "Inner", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // window > outer > empty > inner > plug view
        auto* window = new UView;
        auto* outer = new ContextMenuContributor(u"Outer", 0);
        auto* empty = new ContextMenuContributor(nullptr, 0);
        auto* inner = new ContextMenuContributor(u"Inner", c.innerAnswer);
        // Each view belongs to its parent once added, so releasing the window at the end of the
        // pass takes the whole chain along. The contributors' notes must be read before that.
        window->addSubView(outer);
        outer->addSubView(empty);
        empty->addSubView(inner);
        // The plug view takes over a reference of its own.
        shown->addRef();
        inner->addSubView(new UPlugView(URect(FRect(0, 0, 10, 10)), u"plug", shown));
        const Plux::ParamID id = 7;
        // The parameter goes in as a pointer, and null means that the menu is for the whole
        // plug-in. The views then see id 7 with a global flag of 0, or no id with a global flag of
        // 1.
        PluxContextMenu* menu = PluxEditorViews::instance().createContextMenu(
            device, window, shown, c.withParameter ? &id : nullptr);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(hostMenuTitles(*menu), c.titles);
        // Separators count as entries here, so the first case needs four ids for its two titles
        // and two separators.
        EXPECT_EQ(int32(menu->getItemIds().size()), menu->getHostMenu()->countItems()) << "one id per entry";
        // Both sides are compared as FUnknown pointers. The device is converted by way of FObject,
        // because going through another base class could give a different address for the same
        // object.
        EXPECT_EQ(menu->getOwner(), static_cast<FUnknown*>(static_cast<FObject*>(device)));
        EXPECT_EQ(outer->asked, c.outerAsked);
        EXPECT_EQ(inner->paramId, c.withParameter ? 7 : -1);
        EXPECT_EQ(inner->globalWanted, c.withParameter ? 0 : 1);
        menu->release();
        EXPECT_EQ(PluxEditorViews::instance().createContextMenu(device, window, other, nullptr), nullptr)
            << "a view the window does not show";
        window->release();
    }
    // The windows have dropped their references by now, so these calls give back the ones the test
    // has held since creating the objects.
    other->release();
    shown->release();
    device->release();
}

// Asks for the menu the way a plug-in does, through an interface queried from the device, and
// looks for an entry that the editor window's top view contributes.
TEST_F(PluxHeaderOnX, thePluginsEditorGetsAContextMenuFromItsHostWithTheEditorWindowsEntries) {
    UValue* edit = device->getEditValue();
    edit->setValue(1);
    edit->valueEdited();
    UWindow* window = UWindow::cast(device->getEditorWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(pump([&] { return window->isShowing(); })) << "the editor window never showed";
    UView* plug = PluxEditorWindows::findPlugView(window);
    // The type is checked before the cast, and a null result stops the test here, as the menu can
    // only be requested for a real plug view.
    ASSERT_TRUE(plug && plug->isTypeOf("UPlugView", true));
    IPluxPlugView* view = static_cast<UPlugView*>(plug)->getPlugView();
    ASSERT_NE(view, nullptr);

    // As the plug-in asks: through the device's context-menu host part.
    IPluxContextMenuHostEx* host = nullptr;
    // A successful query hands out a reference, which is released as soon as the menu exists. The
    // menu has its own reference and is released after the loop.
    ASSERT_EQ(device->queryInterface(IPluxContextMenuHostEx::iid, reinterpret_cast<void**>(&host)),
              kResultOk);
    IPluxContextMenuEx* menu = host->createContextMenuEx(view, nullptr);
    host->release();
    ASSERT_NE(menu, nullptr);
    // The window view's own entry: the switch to the generic editor.
    bool switchFound = false;
    for (int32 i = 0; i < menu->getItemCount(); ++i) {
        Plux::ContextMenuItem item{};
        // The typed null picks the getItem overload that takes an extended target, and no target
        // is wanted back. Items that cannot be read are passed over, and one matching tag is
        // enough.
        if (menu->getItem(i, item, static_cast<IPluxContextMenuTargetEx**>(nullptr)) == kResultOk)
            switchFound |= item.tag == PlugTopBaseView::kSwitchEditorTag;
    }
    EXPECT_TRUE(switchFound) << "the editor window's entries reach the plug-in";
    menu->release();

    // TearDown calls closeEditor again, so closing must also work when the editor is already
    // closed.
    device->closeEditor();
    settle(100);
    EXPECT_EQ(device->createContextMenu(view, nullptr), nullptr) << "no editor window, no menu";
}
