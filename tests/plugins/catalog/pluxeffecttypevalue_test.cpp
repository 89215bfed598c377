/*
 * Registers made-up plug-in classes in a local component registry, lets the effect type value turn
 * them into a menu, and compares that menu as indented text or entry by entry. A class's tag in
 * the menu is its ordinal in the registry plus one, and 0 stands for the none entry, so many
 * checks add one to getNumber(). Classes go into the registry before a menu is built, because a
 * menu shows what is registered at build time. Use counts sit in the shared PluxPlugInfoManager
 * instead of the registry, so they must be undone by hand. The last-but-one test covers the proxy,
 * which maps positions in the menu to those tags.
 */
#include "sequencer/plugins/catalog/pluxeffecttypevalue.h"

#include "sequencer/plugins/catalog/pluxeffecttypeproxyvalue.h"

#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/mixer/processors/components/processorcomponents.h"
#include "sequencer/plugins/catalog/pluxpluginfomanager.h"
#include "sequencer/plugins/panner/pluxstandardpanner.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "tests/support/text.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Describes one fake class for addClass. A row can stop after the SDK version, which leaves it
// without a folder and free to run many instances; the tests pass 0 or kOneInstance as cardinality
// to get a disabled entry.
struct ClassSpec {
    const char16* name;
    const char8* subCategories;
    const char16* sdkVersion;
    const char16* folder = u"";
    int32 cardinality = FComponentDescription::kManyInstances;
};

// Counts up across all tests in the process and is not reset, so two generated class IDs differ
// even when they land in different registries.
uint32 nextClassWord = 0x7E570400;

// Registers one class and returns what the registry finds under its ID. A caller that leaves out
// the ID gets a generated one; a valid ID is kept, which the tests of built-in classes depend on.
// The description is created with new, handed to the registry and not deleted here.
FComponentDescription* addClass(FComponentRegistry& registry, const ClassSpec& spec, FUID cid = FUID()) {
    if (!cid.isValid()) cid = FUID(nextClassWord++, 0x11112222, 0x33334444, 0x55556666);
    auto* description = new FComponentDescription(PluxPlugInfoManager::kAudioModuleCategory, spec.name,
                                                  spec.cardinality, nullptr, &cid);
    description->setSubCategories(spec.subCategories);
    description->sdkVersion = spec.sdkVersion;
    description->subFolder = spec.folder;
    registry.addComponent(description);
    return registry.findComponent(cid);
}

// One line per entry: indentation by level, the title, then the icon and "off" for a disabled
// entry; a separator is "---".
void dump(UMenu* menu, std::vector<std::string>& lines, int depth = 0) {
    // Walks the entries in menu order, so the resulting lines check sorting as well as content. A
    // submenu's own line comes before its entries, which are indented two more spaces per level.
    for (int32 i = 0; i < menu->countItems(); i++) {
        UMenuItem* item = menu->getItem(i);
        std::string line(size_t(depth) * 2, ' ');
        if (item->isSeparator()) {
            lines.push_back(line + "---");
            continue;
        }
        line += utf8(item->getTitle());
        if (!item->getIcon().isEmpty()) line += " [" + utf8(item->getIcon()) + "]";
        // A submenu gets no "off" even when it is disabled; the mark is kept for entries that can
        // be chosen. Since "checked" is added afterwards, an entry with both marks would end in "
        // off checked".
        if (!item->getSubMenu() && !item->isEnabled()) line += " off";
        if (item->isChecked()) line += " checked";
        lines.push_back(line);
        if (UMenu* sub = item->getSubMenu()) dump(sub, lines, depth + 1);
    }
}

// Builds into a temporary menu instead of the value's own one. The lines are copies of the texts,
// so they stay valid after the menu is destroyed on return.
std::vector<std::string> menuOf(PluxEffectTypeValue& value) {
    UMenu menu;
    value.buildMenu(&menu);
    std::vector<std::string> lines;
    dump(&menu, lines);
    return lines;
}

using Lines = std::vector<std::string>;

} // namespace

// Checks a table of class sets against the full menu text for a kind. The comparison covers the
// whole list, so a class that should stay out, such as "Hidden" in folder "%Private" or "Bounce
// Only" with OnlyOfflineProcess, is tested simply by being absent from the expected lines.
TEST(PluxEffectTypeValue, placesEachClassByItsCategoriesFormatAndKind) {
    struct Case {
        const char* what;
        int32 kind;
        std::vector<ClassSpec> classes;
        Lines menu;
    };
    // In the first row Scope is alone in Analyzer, so it moves to the top level but keeps
    // Analyzer's place ahead of Dynamics. Limiter is alone in Mono one level deeper and stays
    // there. Plain, Plainer and Test Gain Single have no category beyond Fx and gather under
    // "Other", whereas Ancient and Box in the second row, which have no folder, stand directly on
    // the top level.
    const Case cases[] = {
        {"categories of the current format, with the speaker word as a level",
         PluxEffectTypeValue::kEffects,
         {{u"Test Gain", "Fx|Dynamics|Stereo", u"PLUX 3.1"},
          {u"Limiter", "Fx|Dynamics|Mono", u"PLUX 3.1"},
          {u"Bright EQ", "Fx|EQ|Stereo", u"PLUX 3.1"},
          {u"Warm EQ", "Fx|EQ|Stereo", u"PLUX 3.1"},
          {u"Scope", "Analyzer|Fx", u"PLUX 3.1"},
          {u"Plain", "Fx", u"PLUX 3.1"},
          {u"Plainer", "Fx", u"PLUX 3.1"},
          {u"Test Gain Single", "Fx", u"PLUX 3.1"}},
         // A lone entry of a submenu is lifted in its place.
         {"No Effect checked", "---", "Scope [bmPlugTypeSDK3Native]", "Dynamics [bmPlugTypeSDK2Native]",
          "  Mono [bmPlugTypeSDK2Native]", "    Limiter [bmPlugTypeSDK3Native]",
          "  Stereo [bmPlugTypeSDK2Native]", "    Test Gain [bmPlugTypeSDK3Native]",
          "EQ [bmPlugTypeSDK2Native]", "  Stereo [bmPlugTypeSDK2Native]",
          "    Bright EQ [bmPlugTypeSDK3Native]", "    Warm EQ [bmPlugTypeSDK3Native]",
          "Other [bmPlugTypeSDK2Native]", "  Plain [bmPlugTypeSDK3Native]",
          "  Plainer [bmPlugTypeSDK3Native]", "  Test Gain Single [bmPlugTypeSDK3Native]"}},
        {"older formats go by their folder and show their technology",
         PluxEffectTypeValue::kEffects,
         {{u"Old Delay", "Fx|Delay", u"PLUX 2.4", u"Tolvane\\Delays"},
          {u"Bridged", "Fx", u"PLUX 2.4 (win32)", u"Tolvane\\Delays"},
          {u"Ancient", "Fx", u"PLUX 1.0", u""},
          {u"Box", "Fx|External", u"", u""},
          {u"Hidden", "Fx", u"PLUX 2.0", u"%Private"}},
         {"No Effect checked", "---", "Tolvane [bmPlugTypeSDK2Native]", "  Delays [bmPlugTypeSDK2Native]",
          "    Bridged [bmPlugTypeSDK2Bridge]", "    Old Delay [bmPlugTypeSDK2Native]",
          "Ancient [bmPlugTypeSDK1Native]", "Box [bmPlugTypeExternal]"}},
        {"DSP-based and external plug-ins of the current format; a missing one is disabled",
         PluxEffectTypeValue::kEffects,
         {{u"Card Verb", "Fx|Reverb|DSPBased", u"PLUX 3.0"},
          {u"Outboard", "Fx|Reverb|External", u"PLUX 3.0", u"", 0},
          {u"Gone", "Fx|Missing", u"PLUX 3.0"},
          {u"Lost", "Fx|EQ|Missing", u"PLUX 2.0"},
          {u"Bounce Only", "Fx|OnlyOfflineProcess", u"PLUX 3.0"}},
         {"No Effect checked", "---", "Missing Plug-ins [bmPlugTypeSDK2Native]",
          "  !!! Gone !!! [bmPlugTypeSDK3Native] off", "  !!! Lost !!! [bmPlugTypeSDK2Native] off",
          "Reverb [bmPlugTypeSDK2Native]", "  Card Verb [bmPlugTypeDSProcess]",
          "  Outboard (No DSP Resource) [bmPlugTypeExternal] off"}},
        {"instruments: the leading category goes, Fx and Instrument levels stay flat",
         PluxEffectTypeValue::kInstruments,
         {{u"Piano", "Instrument|Piano", u"PLUX 3.1"},
          {u"Organ", "Instrument|Piano", u"PLUX 3.1"},
          {u"Synth", "Instrument", u"PLUX 3.1"},
          {u"Vocoder", "Fx|Instrument", u"PLUX 3.1"},
          {u"Test Gain", "Fx|Dynamics", u"PLUX 3.1"}},
         {"No PLUX Instrument checked", "---", "Piano [bmPlugTypeSDK2Native]",
          "  Organ [bmPlugTypeSDK3Native]", "  Piano [bmPlugTypeSDK3Native]", "Synth [bmPlugTypeSDK3Native]",
          "Vocoder [bmPlugTypeSDK3Native]"}},
        {"panners: one flat menu without a none entry",
         PluxEffectTypeValue::kSpatial,
         {{u"Surround Pan", "Spatial|Surround", u"PLUX 3.1"},
          {u"Stereo Pan", "spatial|Stereo", u"PLUX 3.1"},
          {u"Gain", "Fx|Dynamics", u"PLUX 3.1"}},
         {"Stereo Pan [bmPlugTypeSDK3Native]", "Surround Pan [bmPlugTypeSDK3Native]"}},
        {"the spatial category of effects",
         PluxEffectTypeValue::kEffects,
         {{u"Wide", "Spatial|Fx", u"PLUX 3.1"}, {u"Wider", "Spatial|Fx", u"PLUX 3.1"}},
         {"No Effect checked", "---", "Spatial + Panner [bmPlugTypeSDK2Native]",
          "  Wide [bmPlugTypeSDK3Native]", "  Wider [bmPlugTypeSDK3Native]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new registry and value per row keep the classes of one row out of the next row's menu.
        FComponentRegistry registry;
        for (const ClassSpec& spec : c.classes) addClass(registry, spec);
        PluxEffectTypeValue value;
        value.setRegistry(&registry);
        value.setKind(c.kind);
        EXPECT_EQ(menuOf(value), c.menu);
    }
}

TEST(PluxEffectTypeValue, filtersLeaveOutBridgedDspExternalAndMissingPlugIns) {
    FComponentRegistry registry;
    for (const ClassSpec& spec : std::vector<ClassSpec>{{u"Bridged", "Fx", u"PLUX 2.4 (i386)"},
                                                        {u"Card", "Fx|DSPBased", u"PLUX 3.0"},
                                                        {u"Box", "Fx|External", u"PLUX 3.0"},
                                                        {u"Gone", "Fx|Missing", u"PLUX 3.0"},
                                                        {u"Kept", "Fx", u"PLUX 3.0"}})
        addClass(registry, spec);
    PluxEffectTypeValue value;
    value.setRegistry(&registry);
    // These flags replace the default set, and the none entry depends on a flag that is not among
    // them. The expected menu therefore has neither "No Effect" nor a separator, just the one
    // class that passes all three filters.
    value.setFilterFlags(PluxEffectTypeValue::kNoBridged | PluxEffectTypeValue::kNoDspOrExternal |
                         PluxEffectTypeValue::kNoMissing);
    EXPECT_EQ(menuOf(value), (Lines{"Kept [bmPlugTypeSDK3Native]"}));
}

TEST(PluxEffectTypeValue, theBuiltInChannelProcessorsNeverAppear) {
    FComponentRegistry registry;
    // Paired by index with the categories below: the loop registers builtIns[i] under
    // categories[i], so both arrays and the loop's bound of 4 have to change together.
    const FUID builtIns[] = {FUID(ProcessorComponents::kInputFilterClass),
                             FUID(ProcessorComponents::kEqClass), FUID(ProcessorComponents::kCompressorClass),
                             FUID(0x504C5853, 0x50613273, 0x7572726F, 0x756E6470)};
    // Ordinary effect and spatial categories, which would earn a plug-in a place in a menu. It is
    // the class ID that has to keep these out.
    const char8* categories[] = {"Fx|Filter", "Fx|EQ", "Fx|Dynamics", "Spatial|Surround"};
    for (int32 i = 0; i < 4; i++) {
        addClass(registry, {u"Built In", categories[i], u"PLUX 3.1"}, builtIns[i]);
        EXPECT_TRUE(PluxEffectTypeValue::isHiddenClass(builtIns[i]));
    }
    addClass(registry, {u"Test Gain", "Fx|Dynamics|Stereo", u"PLUX 3.1"});
    for (int32 kind : {0, 1, 2, 3}) {
        SCOPED_TRACE(kind);
        PluxEffectTypeValue value;
        value.setRegistry(&registry);
        value.setKind(kind);
        // Searches for the name inside the line, so a decorated title such as "!!! Built In !!!"
        // would be caught too.
        for (const std::string& line : menuOf(value)) EXPECT_EQ(line.find("Built In"), std::string::npos);
    }
}

TEST(PluxEffectTypeValue, fortyPlugInsOnOneLevelSplitIntoMorePlugInsAtPositionTwo) {
    FComponentRegistry registry;
    for (int32 i = 0; i < 40; i++) {
        // The letter carries the tens and the digit the units: 0 gives "Plug A0", 39 gives "Plug
        // D9". Alphabetical order is thus the same as the order of registration, and the positions
        // checked below can be worked out by counting.
        std::u16string name = u"Plug " + std::u16string(1, char16(u'A' + i / 10)) + char16(u'0' + i % 10);
        addClass(registry, {name.c_str(), "Fx", u""});
    }
    PluxEffectTypeValue value;
    value.setRegistry(&registry);
    UMenu menu;
    value.buildMenu(&menu);
    // One none entry, one separator, one submenu and the 30 plug-ins A0 to C9 make 33. The other
    // ten, D0 to D9, are in the submenu.
    ASSERT_EQ(menu.countItems(), 33);
    EXPECT_EQ(utf8(menu.getItem(0)->getTitle()), "No Effect");
    EXPECT_TRUE(menu.getItem(1)->isSeparator());
    UMenu* more = menu.getItem(2)->getSubMenu();
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(utf8(more->getTitle()), "More Plug-ins...");
    EXPECT_EQ(utf8(more->getIcon()), "bmPlugTypeFolder");
    EXPECT_EQ(utf8(menu.getItem(3)->getTitle()), "Plug A0");
    EXPECT_EQ(utf8(menu.getItem(32)->getTitle()), "Plug C9");
    ASSERT_EQ(more->countItems(), 10);
    EXPECT_EQ(utf8(more->getItem(0)->getTitle()), "Plug D0");

    // Without the none entry the submenu goes to the top; longer runs chain more submenus.
    for (int32 i = 0; i < 60; i++) addClass(registry, {u"Extra", "Fx", u""});
    // Clearing the flags drops the none entry and its separator, which leaves room for 32 plug-ins
    // on the first level instead of 30. The 60 classes named "Extra" have different IDs, so they
    // count separately and bring the total to 100.
    value.setFilterFlags(0);
    UMenu longer;
    value.buildMenu(&longer);
    // Each level of the chain holds 32 plug-ins and the next "More Plug-ins...", the last the rest.
    std::vector<int32> plugIns;
    // Follows the chain from level to level and stops at a level without a submenu. Whatever is
    // not a submenu counts as a plug-in, which is correct here because this menu has no none entry
    // or separator.
    for (UMenu* level = &longer; level;) {
        int32 count = 0;
        UMenu* next = nullptr;
        for (int32 i = 0; i < level->countItems(); i++) {
            if (UMenu* sub = level->getItem(i)->getSubMenu())
                next = sub;
            else
                count++;
        }
        // A full level has 32 plug-ins and one submenu, 33 items in all, so the limit has to allow
        // at least that many.
        EXPECT_LE(level->countItems(), PluxEffectTypeValue::kSplitLimit);
        plugIns.push_back(count);
        level = next;
    }
    // 32 + 32 + 32 + 4 = 100, so no class is lost or listed twice on the way down the chain.
    EXPECT_EQ(plugIns, (std::vector<int32>{32, 32, 32, 4}));
    EXPECT_TRUE(longer.getItem(0)->getSubMenu()) << "at the top without the none entry";
}

TEST(PluxEffectTypeValue, aSingleInstancePlugInInUseIsShownDisabled) {
    FComponentRegistry registry;
    FComponentDescription* solo =
        addClass(registry, {u"Solo", "Fx|Gain", u"PLUX 3.1", u"", FComponentDescription::kOneInstance});
    addClass(registry, {u"Many", "Fx|Gain", u"PLUX 3.1"});
    PluxEffectTypeValue value;
    value.setRegistry(&registry);
    // isEntryEnabled takes the class's ordinal itself, not the menu tag, which is one higher.
    EXPECT_TRUE(value.isEntryEnabled(solo->getNumber()));
    // Marks the class as in use. The registry is untouched, yet the next menu built shows Solo as
    // "(Used)" and off, while Many, which allows many instances, stays enabled.
    PluxPlugInfoManager::instance()->addInstance(solo, nullptr);
    EXPECT_EQ(menuOf(value),
              (Lines{"No Effect checked", "---", "Gain [bmPlugTypeSDK2Native]",
                     "  Many [bmPlugTypeSDK3Native]", "  Solo (Used) [bmPlugTypeSDK3Native] off"}));
    EXPECT_FALSE(value.isEntryEnabled(solo->getNumber()));
    // The manager outlives this test, so the instance has to be taken out again. The checks before
    // it are EXPECTs, which carry on after a failure, so this line is still reached.
    PluxPlugInfoManager::instance()->removeInstance(solo);
}

// A category submenu carries tag 4, the tag of the class with ordinal 3: asking for that class
// must find the class's entry, not the submenu before it.
TEST(PluxEffectTypeValue, theClassEntryOfATagIsNeverACategorySubmenu) {
    struct Case {
        const char* name;
        bool classEnabled;
    };
    for (const Case& c :
         {Case{"disabled class under an enabled submenu", false}, Case{"enabled class", true}}) {
        SCOPED_TRACE(c.name);
        // Builds by hand the tree No Effect (0), Dynamics (4) > Limiter (9) and Delay (4) > Echo
        // (4). A search for tag 4 passes two submenus with that same tag before it gets to Echo.
        UMenu menu;
        menu.addItem(String(u"No Effect"), 0, nullptr);
        auto* dynamics = new UMenu(String(u"Dynamics"), UMenuItem::kItemEnabled);
        dynamics->setTag(PluxEffectTypeValue::kSubMenuTag);
        menu.addItem(dynamics);
        auto* other = new UCommandMenuItem(String(u"Limiter"), 9);
        dynamics->addItem(other);
        auto* delay = new UMenu(String(u"Delay"), UMenuItem::kItemEnabled);
        delay->setTag(PluxEffectTypeValue::kSubMenuTag);
        dynamics->addItem(delay);
        auto* echo = new UCommandMenuItem(String(u"Echo"), PluxEffectTypeValue::kSubMenuTag);
        // A disabled class entry must be found as well; the search may not fall back to an enabled
        // submenu with the same tag.
        echo->setEnabled(c.classEnabled);
        delay->addItem(echo);
        EXPECT_EQ(PluxEffectTypeValue::findClassEntry(&menu, PluxEffectTypeValue::kSubMenuTag), echo);
        EXPECT_EQ(PluxEffectTypeValue::findClassEntry(&menu, 9), other);
        EXPECT_EQ(PluxEffectTypeValue::findClassEntry(&menu, 0), menu.getItem(0));
        // No entry carries tag 5, and the answer is null rather than a nearby or default entry.
        EXPECT_EQ(PluxEffectTypeValue::findClassEntry(&menu, 5), nullptr);
        // The raw pointers to the entries are used only above this point, while the menu still
        // holds them.
        menu.removeAllItems();
    }
    // On a built menu the entries of classes inside category submenus are found by their tag.
    FComponentRegistry registry;
    FComponentDescription* gain = addClass(registry, {u"Test Gain", "Fx|Dynamics|Stereo", u"PLUX 3.1"});
    PluxEffectTypeValue value;
    value.setRegistry(&registry);
    UMenu built;
    value.buildMenu(&built);
    // Test Gain sits two levels down, in Dynamics > Stereo, so the search has to descend through
    // nested submenus.
    UMenuItem* entry = PluxEffectTypeValue::findClassEntry(&built, gain->getNumber() + 1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(utf8(entry->getTitle()), "Test Gain");
    EXPECT_TRUE(value.isEntryEnabled(gain->getNumber()));
    built.removeAllItems();
}

TEST(PluxEffectTypeValue, itsNumberIsTheChosenClassOrdinalPlusOne) {
    FComponentRegistry registry;
    FComponentDescription* gain = addClass(registry, {u"Test Gain", "Fx|Dynamics|Stereo", u"PLUX 3.1"});
    FComponentDescription* gone = addClass(registry, {u"Gone", "Fx|Missing", u"PLUX 3.1"});
    PluxEffectTypeValue value;
    value.setRegistry(&registry);
    String text;
    value.toString(text);
    EXPECT_EQ(utf8(text), "No Effect");
    // The kind decides the text of the none entry, even though the value itself stays at 0.
    value.setKind(PluxEffectTypeValue::kInstruments);
    value.toString(text);
    EXPECT_EQ(utf8(text), "No PLUX Instrument");
    FUID chosen;
    // With nothing chosen the call reports false and leaves the caller's ID invalid.
    EXPECT_FALSE(value.getClassID(chosen));
    EXPECT_FALSE(chosen.isValid());

    // Succeeds although the kind is still kInstruments and Test Gain is an effect: choosing by ID
    // is not limited to the classes the current kind lists.
    ASSERT_TRUE(value.selectClass(gain->getClassID()));
    EXPECT_EQ(value.getValue(), gain->getNumber() + 1);
    ASSERT_TRUE(value.getClassID(chosen));
    EXPECT_EQ(chosen, gain->getClassID());
    value.toString(text);
    EXPECT_EQ(utf8(text), "Test Gain");
    // A missing plug-in can still be chosen by its ID, and its text carries the same exclamation
    // marks as its menu entry.
    ASSERT_TRUE(value.selectClass(gone->getClassID()));
    value.toString(text);
    EXPECT_EQ(utf8(text), "!!! Gone !!!");
    // An ID that is not in the registry is refused with false.
    EXPECT_FALSE(value.selectClass(FUID(1, 2, 3, 4)));

    // Back to effects before the rebuild, since the instrument menu has no entry for Test Gain and
    // the lookup by tag would find nothing.
    value.setKind(PluxEffectTypeValue::kEffects);
    value.selectClass(gain->getClassID());
    value.rebuildMenu();
    UMenuItem* entry = value.getMenu()->findItemByTag(gain->getNumber() + 1);
    ASSERT_NE(entry, nullptr);
    EXPECT_TRUE(entry->isChecked());
    // Room for 32 characters of ID text and the terminating zero.
    char8 idText[33];
    gain->getClassID().toString(idText);
    // The entry's name holds the class ID as text, separate from the title the user sees.
    EXPECT_EQ(utf8(entry->getName()), idText);
    EXPECT_FALSE(value.getMenu()->getItem(0)->isChecked());
}

// The option menu shows the value's own menu inside a popup scope: that menu must list the
// classes registered by then, also those that came after an earlier popup.
TEST(PluxEffectTypeValue, itsOwnMenuListsTheClassesWhenItPopsUp) {
    FComponentRegistry registry;
    FComponentDescription* gain = addClass(registry, {u"Test Gain", "Fx|Dynamics|Stereo", u"PLUX 3.1"});
    PluxEffectTypeValue value;
    value.setRegistry(&registry);
    // Opens a popup scope and reads the value's own menu while that scope is alive. The returned
    // lines are copies, so they can be compared after the scope has closed.
    auto shown = [&value]() {
        UMenuValue::PopupScope scope(&value);
        std::vector<std::string> lines;
        dump(value.getMenu(), lines);
        return lines;
    };
    const std::string folder = " [bmPlugTypeSDK2Native]";
    EXPECT_EQ(shown(), (Lines{"No Effect checked", "---", "Dynamics" + folder, "  Stereo" + folder,
                              "    Test Gain [bmPlugTypeSDK3Native]"}));
    // Registered between two popups, with no call to rebuildMenu: opening the second scope alone
    // must bring the new class in, sorted ahead of Dynamics.
    FComponentDescription* echo = addClass(registry, {u"Echo", "Fx|Delay|Stereo", u"PLUX 3.1"});
    EXPECT_EQ(shown(), (Lines{"No Effect checked", "---", "Delay" + folder, "  Stereo" + folder,
                              "    Echo [bmPlugTypeSDK3Native]", "Dynamics" + folder, "  Stereo" + folder,
                              "    Test Gain [bmPlugTypeSDK3Native]"}));
    // The range follows the rebuilt menu, so choosing the new class is a valid value.
    EXPECT_GE(value.getMax(), std::max(gain->getNumber(), echo->getNumber()) + 1);
}

TEST(PluxEffectTypeProxyValue, mirrorsTheChoiceAsAnIndexOverTheMenusEntries) {
    FComponentRegistry registry;
    FComponentDescription* echo = addClass(registry, {u"Echo", "Fx|Delay|Stereo", u"PLUX 3.1"});
    FComponentDescription* gain = addClass(registry, {u"Test Gain", "Fx|Dynamics|Stereo", u"PLUX 3.1"});
    FComponentDescription* limiter = addClass(registry, {u"Limiter", "Fx|Dynamics|Stereo", u"PLUX 3.1"});
    // Target and proxy live on the heap and are given up with release(), which lets the test end
    // the target while its proxies are still in use.
    auto* target = new PluxEffectTypeValue;
    target->setRegistry(&registry);
    // Chosen before the proxy exists, so the proxy has to pick up the current choice when it is
    // constructed.
    target->selectClass(limiter->getClassID());
    auto* proxy = new PluxEffectTypeProxyValue(target);
    // Menu order: none, Delay > Echo (lifted), Dynamics > Stereo > Limiter, Test Gain; submenus
    // are entered, never entries themselves.
    EXPECT_EQ(proxy->getTable(), (std::vector<int32>{0, echo->getNumber() + 1, limiter->getNumber() + 1,
                                                     gain->getNumber() + 1}));
    EXPECT_EQ(proxy->getMax(), 3);
    // Limiter's position in the table, not its tag.
    EXPECT_EQ(proxy->getValue(), 2);
    EXPECT_EQ(target->getMenu()->countItems(), 0) << "the target's menu is emptied again";

    // Goes through the table to the target: position 3 holds Test Gain's ordinal plus one, and
    // that is the number the target receives.
    proxy->setValue(3);
    EXPECT_EQ(target->getValue(), gain->getNumber() + 1);
    String text;
    proxy->toString(text);
    EXPECT_EQ(utf8(text), "Test Gain");
    proxy->setValue(0);
    EXPECT_EQ(target->getValue(), 0);
    proxy->toString(text);
    EXPECT_EQ(utf8(text), "No Effect");

    target->selectClass(echo->getClassID());
    // The opposite direction: on a change message the proxy looks up the target's number, Echo's
    // ordinal plus one, and takes its position, 1.
    proxy->update(static_cast<FObject*>(target), UValue::kChanged);
    EXPECT_EQ(proxy->getValue(), 1);
    // The clone refers to the same target and has an equal table, but it is an object of its own
    // and needs the separate release at the end.
    auto* copy = static_cast<PluxEffectTypeProxyValue*>(proxy->clone());
    EXPECT_EQ(copy->getTarget(), target);
    EXPECT_EQ(copy->getTable(), proxy->getTable());

    // The target goes first: both proxies forget it and stay plain values.
    target->release();
    EXPECT_EQ(proxy->getTarget(), nullptr);
    EXPECT_EQ(copy->getTarget(), nullptr);
    // Without a target there is nothing to pass the choice on to; the proxy must not reach for the
    // old pointer and just keeps the number.
    proxy->setValue(1);
    EXPECT_EQ(proxy->getValue(), 1);
    proxy->release();
    copy->release();
}

// The program's own processors and the standard panner, registered as the start-up registers
// them, appear in no kind's menu; a plug-in beside them does.
TEST(PluxEffectTypeValue, theRegisteredBuiltInClassesAppearInNoKind) {
    FComponentRegistry registry;
    // Stops the test if registration fails, because the checks for absence below mean nothing when
    // the classes were never registered.
    ASSERT_TRUE(ProcessorComponents::registerComponents(&registry));
    ASSERT_TRUE(Plux::registerStandardPanner(&registry));
    addClass(registry, {u"Test Gain", "Fx|Dynamics|Stereo", u"PLUX 3.1"});
    const FUID builtIns[] = {FUID(ProcessorComponents::kInputFilterClass),
                             FUID(ProcessorComponents::kEqClass), FUID(ProcessorComponents::kCompressorClass),
                             FUID(Plux::StandardPannerIds::kProcessorClass)};
    // Tells for each kind whether the ordinary plug-in is listed. The effects row shows that the
    // menu is really filled, since an empty one would pass the checks for absence as well.
    struct Case {
        int32 kind;
        bool showsTestGain;
    };
    const Case cases[] = {{PluxEffectTypeValue::kEffects, true},
                          {PluxEffectTypeValue::kInstruments, false},
                          {PluxEffectTypeValue::kSpatial, false},
                          {PluxEffectTypeValue::kUpDownMix, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        PluxEffectTypeValue value;
        value.setRegistry(&registry);
        value.setKind(c.kind);
        const Lines lines = menuOf(value);
        for (const FUID& cid : builtIns) {
            // The name comes from the registered description, so the check keeps working when a
            // built-in class is renamed. The null check has to come first, as the next step reads
            // the name through this pointer.
            FComponentDescription* description = registry.findComponent(cid);
            ASSERT_NE(description, nullptr) << "registered";
            const std::string name = utf8(String(description->getName()));
            for (const std::string& line : lines) EXPECT_EQ(line.find(name), std::string::npos) << line;
        }
        const bool shown = std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("Test Gain") != std::string::npos;
        });
        EXPECT_EQ(shown, c.showsTestGain);
    }
}
