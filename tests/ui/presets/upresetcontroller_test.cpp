// The preset controls: the controller's named values and its "preset control" view with the
// style its element asks for, the command values and the store/remove menu acting on the value,
// the option menu's nested menu and its renaming in place, the framed preset view's sizes, and
// the organise dialog's renames and deletions on its working copy.
#include "sequencer/ui/presets/window/upresetcontroller.h"

#include "sequencer/base/values/frect.h"
#include "sequencer/base/values/upoint.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/ui/controls/lists/ustringlist.h"
#include "sequencer/ui/dialogs/umodaldialog.h"
#include "sequencer/ui/graphics/colors/uscheme.h"
#include "sequencer/ui/presets/ffilepresetlist.h"
#include "sequencer/ui/presets/fpresetlist.h"
#include "sequencer/ui/presets/upresetlistvalue.h"
#include "sequencer/ui/presets/window/uorganizepresetsdialog.h"
#include "sequencer/ui/presets/window/upresetoptionmenu.h"
#include "sequencer/ui/presets/window/upresetview.h"
#include "sequencer/ui/skin/uiviewelement.h"
#include "sequencer/ui/values/menus/umenuvalue.h"
#include "sequencer/ui/views/ucontrol.h"
#include "sequencer/ui/views/utextedit.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "tests/support/scriptedalerts.h"
#include "tests/support/scriptednames.h"
#include "tests/support/tempfolder.h"
#include "tests/support/text.h"
#include "tests/support/ui/fakeplatformmenu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A pool list of user presets (each a string of its name) with the read-only ones named.
FPresetList* presetListOf(std::initializer_list<const char16*> names,
                          std::initializer_list<const char16*> readOnly = {}) {
    // The caller gets the list's first reference, which the tests hand to HeldList. With the index
    // -1 each preset goes to the end, so presets stand in the order of the names given.
    auto* list = new FPresetList(u"Top");
    for (const char16* name : names) {
        bool modifiable = true;
        // One side is made a string so that the texts are compared; two bare pointers would
        // compare addresses.
        for (const char16* fixed : readOnly)
            if (std::u16string(fixed) == name) modifiable = false;
        list->addPreset(new CmString(name), name, modifiable, -1);
    }
    return list;
}

std::vector<std::string> presetNames(FPresetList* list) {
    std::vector<std::string> names;
    for (int32 i = 0; i < list->countPresets(false); ++i) names.push_back(text8(list->getPresetName(i)));
    return names;
}

std::vector<std::string> rowsOf(UStringList* box) {
    std::vector<std::string> rows;
    for (int32 i = 0; i < box->getRowCount(); ++i) rows.push_back(utf8(box->getString(i)));
    return rows;
}

// Holds a list for a test, released after the values declared later.
struct HeldList {
    // Takes over the caller's reference without adding one. Declared before the controllers and
    // views of a test, it is destroyed after them, so they never see a released list.
    explicit HeldList(FPresetList* list) : list(list) {}
    ~HeldList() { list->release(); }
    // A copy would release the same reference a second time.
    HeldList(const HeldList&) = delete;
    HeldList& operator=(const HeldList&) = delete;
    FPresetList* list;
};

// A value edited as a control edits it: its controller hears of it.
void press(UValue* value, int32 to = 1) {
    // A null value ends only this helper, not the test that called it.
    ASSERT_NE(value, nullptr);
    // For a command value, to is 1 to act and 0 for the way back; for the store/remove menu it is
    // the tag of the chosen entry.
    value->plugSetValueEdited(to);
}

// The dialog scheme with the metrics the preset view lays out by, for the life of a test.
class ScopedDialogScheme {
public:
    // The metrics are set before the scheme becomes the dialog scheme, so nothing is laid out by a
    // half-filled one.
    ScopedDialogScheme(int32 margin, int32 buttonHeight, int32 menuHeight) : scheme(new UScheme) {
        scheme->setMetric(UScheme::kMargin, margin);
        scheme->setMetric(UScheme::kButtonHeight, buttonHeight);
        scheme->setMetric(UScheme::kDataFieldHeight, menuHeight);
        previous = UScheme::getDialogScheme();
        // The extra reference keeps the old scheme alive while another one stands in its place;
        // there may be no old scheme at all.
        if (previous) previous->addRef();
        UScheme::setDialogScheme(scheme);
    }
    // The order matters: the old scheme is put back first, and only then are the references
    // dropped, so the dialog scheme never points at a released object.
    ~ScopedDialogScheme() {
        UScheme::setDialogScheme(previous);
        if (previous) previous->release();
        scheme->release();
    }
    ScopedDialogScheme(const ScopedDialogScheme&) = delete;
    ScopedDialogScheme& operator=(const ScopedDialogScheme&) = delete;

private:
    // Owned through the reference that new made, and released in the destructor.
    UScheme* scheme;
    UScheme* previous = nullptr;
};

} // namespace

TEST(UPresetControllerTest, PublishesItsValuesUnderTheirExactNames) {
    HeldList held(presetListOf({u"A"}));
    // The value is not released here: the controller takes over the reference that new made. The
    // option menu and the preset view are different, as the tests release their own reference
    // after making one.
    auto* value = new UPresetListValue(nullptr, held.list, 0);
    UPresetController controller(value);
    struct Case {
        const char8* name;
        bool found;
    };
    const Case cases[] = {
        {"storeremovemenu", true}, {"store preset", true}, {"remove preset", true}, {"rename preset", true},
        {"preset list", true},     {"Preset List", false}, {"preset", false},       {"", false},
        {nullptr, false},
    };
    // Both lookups must agree on every name, with a wrong case, an empty name and null all
    // answered by null.
    for (const Case& c : cases) {
        EXPECT_EQ(controller.findValue(c.name) != nullptr, c.found) << (c.name ? c.name : "null");
        EXPECT_EQ(controller.getObject(c.name) != nullptr, c.found) << (c.name ? c.name : "null");
    }
    // The list value is the very object the controller was made with, not a copy, so outside
    // changes to it show in the controls.
    EXPECT_EQ(controller.findValue("preset list"), value);
    EXPECT_EQ(controller.findValue("store preset"), controller.findValue("store preset")) << "made once";
    auto* menu = static_cast<UMenuValue*>(controller.findValue("storeremovemenu"));
    ASSERT_TRUE(menu->isTypeOf("UMenuValue"));
    ASSERT_NE(menu->getMenu(), nullptr);
    std::vector<std::string> titles;
    std::vector<int32> tags;
    // The separator counts as an item, which is why the remove entry stands at index 2 and not at
    // 1.
    for (int32 i = 0; i < menu->getMenu()->countItems(); ++i) {
        titles.push_back(utf8(menu->getMenu()->getItem(i)->getTitle()));
        tags.push_back(menu->getMenu()->getItem(i)->getTag());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Save Preset", "~-~", "Remove Preset"}));
    EXPECT_EQ(tags[0], UPresetController::kSaveTag);
    EXPECT_EQ(tags[2], UPresetController::kRemoveTag);
}

TEST(UPresetControllerTest, BuildsThePresetControlWithTheStyleItsElementAsks) {
    HeldList held(presetListOf({u"A"}));
    UPresetController controller(new UPresetListValue(nullptr, held.list, 0));
    struct Case {
        const char* what;
        std::vector<std::pair<const char8*, const char8*>> properties;
        uint32 style;
    };
    // The default style is 0x8000001. midiplugstyle with hidefirst loses the lowest bit and gives
    // 0xC000220; invisible keeps it and adds 0x2000000, giving 0xA000001. The texts "true", "1"
    // and "yes" switch a flag on, while "false" and "0" leave the default.
    const Case cases[] = {
        {"no attributes", {}, 0x8000001},
        {"midiplugstyle and hidefirst",
         {{"midiplugstyle", "true"}, {"hidefirst", "1"}},
         0x8000000 | 0x220 | 0x4000000},
        {"invisible", {{"invisible", "yes"}}, 0x8000001 | 0x2000000},
        {"false flags change nothing", {{"midiplugstyle", "false"}, {"invisible", "0"}}, 0x8000001},
        {"other attributes only", {{"colour", "red"}}, 0x8000001},
    };
    for (const Case& c : cases) {
        UIViewElement element("View", "preset control", FRect(4, 5, 124, 25));
        for (const auto& [name, text] : c.properties) element.setProperty(name, text);
        UView* view = controller.createView("preset control", &element);
        ASSERT_NE(view, nullptr) << c.what;
        ASSERT_TRUE(view->isTypeOf("UPresetOptionMenu")) << c.what;
        auto* menu = static_cast<UPresetOptionMenu*>(view);
        EXPECT_EQ(menu->getStyle(), c.style) << c.what;
        // Each menu made shares the controller's one value, so they all show and change the same
        // selection.
        EXPECT_EQ(menu->getValue(), controller.getValue()) << c.what;
        EXPECT_EQ(menu->getFrameRect().rect, FRect(4, 5, 124, 25)) << c.what;
        // createView hands its caller a reference, so each pass releases the view it made.
        view->release();
    }
    UIViewElement other("View", "Preset Control", FRect(0, 0, 10, 10));
    EXPECT_EQ(controller.createView("Preset Control", &other), nullptr) << "names compare exactly";
    // A value name is no view name: "preset list" is known to findValue but not to createView.
    EXPECT_EQ(controller.createView("preset list", &other), nullptr);
}

TEST(UPresetControllerTest, CommandValuesAndTheMenuActOnTheCurrentPreset) {
    struct Case {
        const char* what;
        const char8* valueName;
        int32 to;
        // The answers given to the question for a name, in order; a null entry stands for a
        // cancelled question.
        std::vector<const char16*> typed;
        std::vector<std::string> presets;
        // The selection afterwards: a stored preset is selected at once (2 after A and B), a
        // removal leaves nothing selected (-1), and a rename or a cancel keeps 1.
        int32 index;
    };
    // The list holds A and B; B (index 1) is selected before each case.
    const Case cases[] = {
        {"store", "store preset", 1, {u"C"}, {"A", "B", "C"}, 2},
        {"store cancelled", "store preset", 1, {nullptr}, {"A", "B"}, 1},
        {"a store value back at 0 does nothing", "store preset", 0, {u"C"}, {"A", "B"}, 1},
        {"remove", "remove preset", 1, {}, {"A"}, -1},
        {"rename", "rename preset", 1, {u"Bass"}, {"A", "Bass"}, 1},
        {"menu: save", "storeremovemenu", UPresetController::kSaveTag, {u"C"}, {"A", "B", "C"}, 2},
        {"menu: remove", "storeremovemenu", UPresetController::kRemoveTag, {}, {"A"}, -1},
    };
    for (const Case& c : cases) {
        // Each case starts from a fresh list, since the one before may have added, renamed or
        // removed presets.
        HeldList held(presetListOf({u"A", u"B"}));
        // The object whose settings the value stores; the test keeps a reference of its own and
        // releases it at the end of the case.
        auto* settings = new CmString(u"B");
        auto* value = new UPresetListValue(settings, held.list, 0);
        UPresetController controller(value);
        // Selected before the press, because remove and rename act on the current preset.
        value->setValue(1);
        ScriptedNames names(c.typed);
        ScriptedAlerts alerts;
        press(controller.findValue(c.valueName), c.to);
        EXPECT_EQ(presetNames(held.list), c.presets) << c.what;
        EXPECT_EQ(value->getValue(), c.index) << c.what;
        settings->release();
    }
    // The same menu entry chosen twice acts twice.
    HeldList held(presetListOf({u"A", u"B", u"C"}));
    auto* value = new UPresetListValue(nullptr, held.list, 0);
    UPresetController controller(value);
    UValue* menu = controller.findValue("storeremovemenu");
    // Index 2 is C. After its removal nothing is selected, so B must be selected by hand before
    // the second press; only A is left.
    value->setValue(2);
    press(menu, UPresetController::kRemoveTag);
    value->setValue(1);
    // The tag is the same as in the first press, so the menu value must not swallow it as an
    // unchanged value.
    press(menu, UPresetController::kRemoveTag);
    EXPECT_EQ(presetNames(held.list), std::vector<std::string>{"A"});
}

TEST(UPresetControllerTest, ACopyHoldsTheValueOfItsOwn) {
    HeldList held(presetListOf({u"A"}));
    auto* value = new UPresetListValue(nullptr, held.list, 0);
    auto* original = new UPresetController(value);
    auto* copy = static_cast<UPresetController*>(original->clone());
    // The original goes first, so everything below works only if the copy holds a reference of its
    // own to the value and makes its own command values.
    original->release();
    EXPECT_EQ(copy->findValue("preset list"), value);
    // The index is still -1 here, and a remove without a selection must leave the list alone.
    press(copy->findValue("remove preset"));
    EXPECT_EQ(presetNames(held.list), std::vector<std::string>{"A"}) << "nothing selected, nothing removed";
    value->setValue(0);
    press(copy->findValue("remove preset"));
    EXPECT_TRUE(presetNames(held.list).empty());
    copy->release();
}

TEST(UPresetOptionMenuTest, APressOpensTheNestedMenuOnlyWhenTheListHasSubLists) {
    struct Case {
        const char* what;
        bool subList;
        std::string choice;
        // Whether the platform's popup was opened, read from the fake's log.
        bool popped;
        int32 index;
    };
    // Presets A, B and, with a sub-list S, C inside it (flat index 2).
    const Case cases[] = {
        {"a sub-list entry chosen", true, "C", true, 2},
        {"a top entry chosen", true, "B", true, 1},
        {"dismissed", true, "", true, -1},
        {"no sub-lists: the plain option menu", false, "B", false, -1},
    };
    for (const Case& c : cases) {
        UController ui;
        FakePlatformMenus menus;
        // The fake answers a popup with the entry of this title; an empty text dismisses it.
        menus.popupChoice = c.choice;
        HeldList held(presetListOf({u"A", u"B"}));
        // Flat indexes count the top presets first, A as 0 and B as 1, so C in the sub-list
        // becomes 2.
        if (c.subList) held.list->addSubList(u"S")->addPreset(new CmString(u"C"), u"C", true, -1);
        auto* value = new UPresetListValue(nullptr, held.list, 0);
        UPresetOptionMenu menu(URect(FRect(0, 0, 100, 20)), 0, value);
        // The menu holds a reference of its own, so the value can still be read below, for as long
        // as the menu lives.
        value->release();
        EXPECT_TRUE(menu.onMouseDown(UPoint(5, 5))) << c.what;
        bool popped = false;
        for (const std::string& line : menus.log) popped = popped || line == "popup";
        EXPECT_EQ(popped, c.popped) << c.what;
        // Without sub-lists the fake would have answered B, so an index still at -1 shows that the
        // choice was never asked for there.
        EXPECT_EQ(value->getValue(), c.index) << c.what;
    }
}

TEST(UPresetOptionMenuTest, AltAndAPressRenameAUserPresetInPlace) {
    struct Case {
        const char* what;
        int32 modifiers;
        int32 selected;
        bool editing;
    };
    // Presets A (user) and R (read-only).
    const Case cases[] = {
        {"Alt on a user preset", UController::kAlt, 0, true},
        {"Alt on a read-only preset", UController::kAlt, 1, false},
        {"Alt with nothing selected", UController::kAlt, -1, false},
        {"no Alt", 0, 0, false},
    };
    for (const Case& c : cases) {
        UController ui;
        // The press reads the modifiers from the current UController, so they are set before
        // onMouseDown.
        ui.setModifiers(c.modifiers);
        HeldList held(presetListOf({u"A", u"R"}, {u"R"}));
        auto* value = new UPresetListValue(nullptr, held.list, 0);
        value->setValue(c.selected);
        UPresetOptionMenu menu(URect(FRect(0, 0, 100, 20)), 0, value);
        value->release();
        // The press counts as handled in every case, also when no edit opens.
        EXPECT_TRUE(menu.onMouseDown(UPoint(5, 5))) << c.what;
        EXPECT_EQ(menu.getRenameEdit() != nullptr, c.editing) << c.what;
        // The remaining steps need an open edit, which only the first case has.
        if (!menu.getRenameEdit()) continue;
        UTextEdit* edit = menu.getRenameEdit();
        EXPECT_EQ(utf8(edit->getText()), "A") << "the edit starts with the preset's name";
        EXPECT_EQ(edit->getParent(), &menu);
        // The edit ends with a new text and tells the menu, as a closing field does.
        edit->setEditText(u"Lead");
        edit->commit();
        // The menu takes the edit's text as the new preset name and removes the edit, so edit must
        // not be used after this call.
        menu.notify(edit, UValue::kChanged);
        EXPECT_EQ(menu.getRenameEdit(), nullptr);
        EXPECT_EQ(menu.getFirstSubView(), nullptr) << "the edit is gone";
        // Renaming keeps the preset's place in the list and leaves R untouched.
        EXPECT_EQ(presetNames(held.list), (std::vector<std::string>{"Lead", "R"}));
    }
    // Over a value that is no preset list value the option menu is a plain one.
    UController ui;
    ui.setModifiers(UController::kAlt);
    // With no value there is no preset to rename, so Alt changes nothing and the press is still
    // handled.
    UPresetOptionMenu plain(URect(FRect(0, 0, 100, 20)), 0, nullptr);
    EXPECT_EQ(plain.getPresetValue(), nullptr);
    EXPECT_TRUE(plain.onMouseDown(UPoint(5, 5)));
    EXPECT_EQ(plain.getRenameEdit(), nullptr);
}

TEST(UPresetViewTest, SizesAndLaysOutItsPartsFromTheDialogMetrics) {
    // Margin 4, button height 20 and menu height 22; the sizes expected below hold for these
    // metrics only.
    ScopedDialogScheme scheme(4, 20, 22);
    EXPECT_EQ(UPresetView::getPreferredWidth(true), 264);
    EXPECT_EQ(UPresetView::getPreferredHeight(true), 44);
    EXPECT_EQ(UPresetView::getPreferredWidth(false), 100);
    EXPECT_EQ(UPresetView::getPreferredHeight(false), 100);

    HeldList held(presetListOf({u"A"}));
    struct Case {
        bool horizontal;
        FRect frame;
        FRect menu;
    };
    // A frame is the position plus the preferred size: 10 + 264 = 274 and 20 + 44 = 64 across, 10
    // + 100 = 110 and 20 + 100 = 120 upright. The upright menu rectangle is not compared, as the
    // test works it out from the client area.
    const Case cases[] = {
        {true, FRect(10, 20, 274, 64), FRect(4, 0, 92, 20)},
        {false, FRect(10, 20, 110, 120), FRect(4, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        auto* value = new UPresetListValue(nullptr, held.list, 0);
        UPresetView view(UPoint(10, 20), value, c.horizontal);
        // The view keeps the value alive from here on; the pointer is compared with the menu's
        // value below.
        value->release();
        EXPECT_EQ(view.getFrameRect().rect, c.frame) << c.horizontal;
        UView* frame = view.getFirstSubView();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->isTypeOf("UFrame"));
        EXPECT_EQ(utf8(frame->getName()), "Presets");
        ASSERT_NE(view.getOptionMenu(), nullptr);
        // The menu is a child of the frame, not of the view, so its rectangle is relative to the
        // frame.
        EXPECT_EQ(view.getOptionMenu()->getParent(), frame);
        EXPECT_EQ(view.getOptionMenu()->getStyle(), UPresetView::kMenuStyle);
        EXPECT_EQ(view.getOptionMenu()->getValue(), value);
        if (c.horizontal) {
            EXPECT_EQ(view.getOptionMenu()->getFrameRect().rect, c.menu);
        } else {
            // Stacked from the bottom of the inset client area: Remove, Store, then the menu.
            const FRect client = frame->getClientRect().rect;
            const FRect menu = view.getOptionMenu()->getFrameRect().rect;
            EXPECT_EQ(menu.left, 4);
            EXPECT_EQ(menu.right, client.getWidth() - 4);
            // From the bottom come the inset of 4, then two buttons of 20 with a gap of 4 above
            // each, so the menu ends 52 above the client area's bottom. With its height of 22 it
            // starts 74 above it.
            EXPECT_EQ(menu.bottom, client.getHeight() - 4 - 2 * 4 - 2 * 20);
            EXPECT_EQ(menu.getHeight(), 22);
        }
    }
}

TEST(UPresetViewTest, ItsButtonsStoreAndRemove) {
    ScopedDialogScheme scheme(4, 20, 22);
    struct Case {
        const char* what;
        int32 tag;
        std::vector<const char16*> typed;
        std::vector<std::string> presets;
        int32 index;
    };
    // Presets A and B; B is selected.
    const Case cases[] = {
        {"Store", UPresetView::kStoreTag, {u"C"}, {"A", "B", "C"}, 2},
        {"Store cancelled", UPresetView::kStoreTag, {nullptr}, {"A", "B"}, 1},
        {"Remove", UPresetView::kRemoveTag, {}, {"A"}, -1},
    };
    for (const Case& c : cases) {
        HeldList held(presetListOf({u"A", u"B"}));
        auto* settings = new CmString(u"B");
        auto* value = new UPresetListValue(settings, held.list, 0);
        UPresetView view(UPoint(0, 0), value, true);
        value->setValue(1);
        // The buttons are found by tag because the view offers no accessor for them in this test;
        // null means that none was made.
        UControl* button = UModalDialog::findControlByTag(&view, c.tag);
        ASSERT_NE(button, nullptr) << c.what << ": the scheme made the button";
        // The view must be the controller of the button's value, as that is how an edit of the
        // button reaches it.
        EXPECT_EQ(button->getValue()->getController(), &view) << c.what;
        ScriptedNames names(c.typed);
        press(button->getValue());
        EXPECT_EQ(presetNames(held.list), c.presets) << c.what;
        EXPECT_EQ(value->getValue(), c.index) << c.what;
        value->release();
        settings->release();
    }
    // A copy is laid out the same on the same value, and its own buttons act.
    HeldList held(presetListOf({u"A", u"B"}));
    auto* value = new UPresetListValue(nullptr, held.list, 0);
    auto* original = new UPresetView(UPoint(0, 0), value, false);
    auto* copy = static_cast<UPresetView*>(original->clone());
    // Released before the copy is used, so the copy cannot lean on the original's parts or on its
    // reference to the value.
    original->release();
    ASSERT_NE(copy->getOptionMenu(), nullptr);
    EXPECT_EQ(copy->getOptionMenu()->getValue(), value);
    EXPECT_EQ(copy->getFrameRect().rect.getHeight(), UPresetView::getPreferredHeight(false));
    // The value is shared, so selecting A here is what the copy's Remove button acts on; B
    // remains.
    value->setValue(0);
    UControl* remove = UModalDialog::findControlByTag(copy, UPresetView::kRemoveTag);
    ASSERT_NE(remove, nullptr);
    press(remove->getValue());
    EXPECT_EQ(presetNames(held.list), std::vector<std::string>{"B"});
    copy->release();
    value->release();
}

TEST(UOrganizePresetsDialogTest, RenamesAndDeletesOnItsWorkingCopyUntilOk) {
    struct Case {
        const char* what;
        // Rows selected in this order before the button is pressed; {2, 1} shows that rename takes
        // the topmost selected row and not the one selected first.
        std::vector<int32> selected;
        int32 button;
        std::vector<const char16*> typed;
        // What the list box and the working copy both show after the button, while the dialog's
        // own list is still unchanged.
        std::vector<std::string> rows;
        // What the dialog's own list holds once OK has taken the working copy over.
        std::vector<std::string> afterOk;
    };
    // Presets A, B, C and the read-only R.
    const Case cases[] = {
        {"delete two from the bottom up",
         {1, 2},
         UOrganizePresetsDialog::kDeleteTag,
         {},
         {"A", "R"},
         {"A", "R"}},
        {"a read-only preset stays listed",
         {0, 3},
         UOrganizePresetsDialog::kDeleteTag,
         {},
         {"B", "C", "R"},
         {"B", "C", "R"}},
        {"rename the first selected",
         {2, 1},
         UOrganizePresetsDialog::kRenameTag,
         {u"Kick"},
         {"A", "Kick", "C", "R"},
         {"A", "Kick", "C", "R"}},
        {"rename checks no clash",
         {0},
         UOrganizePresetsDialog::kRenameTag,
         {u"C"},
         {"C", "B", "C", "R"},
         {"C", "B", "C", "R"}},
        {"rename cancelled",
         {0},
         UOrganizePresetsDialog::kRenameTag,
         {nullptr},
         {"A", "B", "C", "R"},
         {"A", "B", "C", "R"}},
        {"a read-only preset keeps its name",
         {3},
         UOrganizePresetsDialog::kRenameTag,
         {u"X"},
         {"A", "B", "C", "R"},
         {"A", "B", "C", "R"}},
        {"nothing selected",
         {},
         UOrganizePresetsDialog::kRenameTag,
         {u"X"},
         {"A", "B", "C", "R"},
         {"A", "B", "C", "R"}},
    };
    for (const Case& c : cases) {
        UController ui;
        // R stands at row 3. Selected together with A for deletion it stays while A goes, and
        // selected alone it refuses a new name.
        HeldList held(presetListOf({u"A", u"B", u"C", u"R"}, {u"R"}));
        auto* dialog = new UOrganizePresetsDialog(held.list);
        EXPECT_EQ(utf8(dialog->getName()), "Organize Presets");
        UStringList* box = dialog->getListBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(rowsOf(box), (std::vector<std::string>{"A", "B", "C", "R"}));
        // The qualified call goes straight to the base class version of selectRow. Passing false
        // adds the row to the selection; otherwise {1, 2} would delete only one preset.
        for (int32 row : c.selected) box->UMatrixView::selectRow(row, false);
        ScriptedNames names(c.typed);
        press(dialog->findButtonValue(c.button));
        EXPECT_FALSE(dialog->hasEnded()) << c.what << ": the dialog stays open";
        EXPECT_EQ(rowsOf(box), c.rows) << c.what;
        EXPECT_EQ(presetNames(dialog->getWorkingCopy()), c.rows) << c.what;
        // A pool list must not change before OK, whatever the dialog already shows.
        EXPECT_EQ(presetNames(held.list), (std::vector<std::string>{"A", "B", "C", "R"}))
            << c.what << ": the list waits for OK";
        // The second press goes to the same open dialog, which is why it must not have ended on
        // Delete or Rename.
        press(dialog->findButtonValue(UOrganizePresetsDialog::kOkButtonTag));
        EXPECT_EQ(dialog->getDialogResult(), UOrganizePresetsDialog::kOkButtonTag) << c.what;
        EXPECT_EQ(presetNames(held.list), c.afterOk) << c.what;
        dialog->release();
    }
    // Cancel leaves a pool list as it was.
    UController ui;
    HeldList held(presetListOf({u"A", u"B"}));
    auto* dialog = new UOrganizePresetsDialog(held.list, u"Tidy");
    EXPECT_EQ(utf8(dialog->getName()), "Tidy");
    dialog->getListBox()->UMatrixView::selectRow(0, false);
    press(dialog->findButtonValue(UOrganizePresetsDialog::kDeleteTag));
    // Row 0 is already deleted in the working copy, so an unchanged list afterwards shows that
    // Cancel drops that copy.
    press(dialog->findButtonValue(UOrganizePresetsDialog::kCancelButtonTag));
    EXPECT_EQ(dialog->getDialogResult(), UOrganizePresetsDialog::kCancelButtonTag);
    EXPECT_EQ(presetNames(held.list), (std::vector<std::string>{"A", "B"}));
    dialog->release();
}

TEST(UOrganizePresetsDialogTest, AFolderListChangesOnDiskAtOnceEvenWhenCancelled) {
    TempFolder temp("organize");
    ASSERT_TRUE(temp.ok());
    auto* list = new FFilePresetList(temp.path("Bank", FPath::kFolder), nullptr);
    for (const char16* name : {u"One", u"Two", u"Three"}) {
        auto* settings = new CmString(name);
        list->addPreset(settings, name, true, -1);
        // The folder list writes the settings to a file, so the test releases its own reference
        // after each one.
        settings->release();
    }
    HeldList held(list);
    // The names are read back from the list instead of assumed, so the deleted row 0 is identified
    // whatever order the list keeps.
    const std::vector<std::string> before = presetNames(list);
    ASSERT_EQ(before.size(), 3u);
    UController ui;
    auto* dialog = new UOrganizePresetsDialog(list);
    dialog->getListBox()->UMatrixView::selectRow(0, false);
    press(dialog->findButtonValue(UOrganizePresetsDialog::kDeleteTag));
    // Unlike a pool list, a folder list cannot be left as it was by Cancel: the file went when
    // Delete was pressed.
    press(dialog->findButtonValue(UOrganizePresetsDialog::kCancelButtonTag));
    dialog->release();
    // A fresh list on the same folder reads what is on disk.
    auto* reread = new FFilePresetList(temp.path("Bank", FPath::kFolder), nullptr);
    HeldList again(reread);
    // The new list has read nothing yet, so the folder is scanned before its presets are counted.
    reread->scanFolder();
    EXPECT_EQ(presetNames(reread).size(), 2u) << "the deletion reached the folder";
    for (const std::string& name : presetNames(reread)) EXPECT_NE(name, before[0]);
}

TEST(UOrganizePresetsDialogTest, AnUnreadFolderListIsListedOnceAndRowsShowTheNamesItsFilesTook) {
    TempFolder temp("organize");
    ASSERT_TRUE(temp.ok());
    auto* writer = new FFilePresetList(temp.path("Bank", FPath::kFolder), nullptr);
    for (const char16* name : {u"One", u"Two"}) {
        // The settings live on the stack and end with each pass, so the list must not hold on to
        // them after addPreset returns.
        CmString settings(name);
        writer->addPreset(&settings, name, true, -1);
    }
    // Only the files remain, so the next list on this folder starts without having read them.
    writer->release();
    auto* list = new FFilePresetList(temp.path("Bank", FPath::kFolder), nullptr);
    HeldList held(list);
    UController ui;
    // No scanFolder is called before this: the dialog itself must get the folder listed, and each
    // file must give one row.
    auto* dialog = new UOrganizePresetsDialog(list);
    EXPECT_EQ(rowsOf(dialog->getListBox()), (std::vector<std::string>{"One", "Two"}));
    // A folder preset is named after its file: the row shows the name the file could take.
    dialog->getListBox()->UMatrixView::selectRow(1, false);
    {
        // A slash cannot be part of a file name, so "Two/Three" is stored as "Two_Three", and the
        // row must show that name and not the typed one.
        ScriptedNames names({u"Two/Three"});
        press(dialog->findButtonValue(UOrganizePresetsDialog::kRenameTag));
    }
    EXPECT_EQ(rowsOf(dialog->getListBox()), (std::vector<std::string>{"One", "Two_Three"}));
    // The file has its new name before OK is pressed, as the working copy of a folder list works
    // on the same folder.
    EXPECT_TRUE(temp.exists("Bank/Two_Three.xml"));
    press(dialog->findButtonValue(UOrganizePresetsDialog::kOkButtonTag));
    dialog->release();
    // Taking the copy over leaves each file listed once.
    EXPECT_EQ(list->countPresets(false), 2);
    // The list holds the names the files have now; neither the old name "Two" nor a second entry
    // for a file may remain.
    EXPECT_EQ(presetNames(list), (std::vector<std::string>{"One", "Two_Three"}));
}
