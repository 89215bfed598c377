/*
 * Turns the component registry into a menu of plug-in classes and translates between a menu value
 * and a class. buildMenu walks the registry once; addEntry drops what the kind, the filter flags
 * and the hidden list exclude, then works out title, folder path, icon and enabled state, and
 * putAtPath files the entry. Collapsing and then splitting follow once the entries are in place.
 * An entry's tag is the class's registry number plus 1, which leaves 0 free for none. The hidden
 * list is shared by all values of this type and filled once.
 */
#include "sequencer/plugins/catalog/pluxeffecttypevalue.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/mixer/processors/components/processorcomponents.h"
#include "sequencer/plugins/catalog/pluxpluginfomanager.h"
#include "sequencer/plugins/panner/pluxstandardpanner.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/win/edition/editionstore.h"

CMOBJECT_REGISTER(PluxEffectTypeValue, UMenuValue, 0)

namespace {

FTranslatedString kUsedText = {WideLiteralCache::instance()->wideString("Used"), nullptr};
FTranslatedString kMissingPlugins = {WideLiteralCache::instance()->wideString("Missing Plug-ins"), nullptr};
FTranslatedString kMorePlugins = {WideLiteralCache::instance()->wideString("More Plug-ins..."), nullptr};
FTranslatedString kNoDspResource = {WideLiteralCache::instance()->wideString("No DSP Resource"), nullptr};
FTranslatedString kNoEffect = {WideLiteralCache::instance()->wideString("No Effect"), nullptr};
FTranslatedString kNoInstrument = {WideLiteralCache::instance()->wideString("No PLUX Instrument"), nullptr};

constexpr const char16* kOtherFolder = u"Other";
constexpr const char16* kSpatialFolder = u"Spatial";
constexpr const char16* kSpatialPannerFolder = u"Spatial + Panner";
constexpr const char16* kMissingMark = u"!!! ";
constexpr const char16* kMissingMarkEnd = u" !!!";

// The mix converter that always passes the up/down-mix test.
const FUID kMixConverter(0x504C587A, 0x706C446D, 0x6978636F, 0x6E766572);

bool editionOn(const char8* name) {
    return !EditionStore::isEditionValueOff(name);
}

bool contains(const String& text, const char16* part) {
    return text.contains(ConstString(part));
}

// Recognises the head of a menu, which sorting must leave on top. A class entry has its number
// plus 1 as tag, so tag 0 on an item without a submenu means the none entry.
bool isNoneOrSeparator(UMenuItem* item) {
    return item->isSeparator() || (!item->getSubMenu() && item->getTag() == 0);
}

// Positive when the item sorts after the title; case makes no difference.
int32 compareTitles(UMenuItem* a, const ConstString& title) {
    return a->getTitle().compare(title, ConstString::kCaseInsensitive);
}

// Puts a new submenu among the submenus of the level, in title order.
void insertSubMenuSorted(UMenu* menu, UMenu* sub) {
    // Submenus stay ahead of class entries: the search stops at the first submenu with a later
    // title or at the first class entry, and passes over the none entry and the separator. With No
    // Effect, separator, Delay, Reverb, a new submenu EQ goes to index 3, before Reverb.
    int32 count = menu->countItems();
    for (int32 i = 0; i < count; i++) {
        UMenuItem* item = menu->getItem(i);
        if (item->getSubMenu() ? compareTitles(item, sub->getTitle()) > 0 : !isNoneOrSeparator(item)) {
            menu->insertItem(sub, i);
            return;
        }
    }
    menu->addItem(sub);
}

// Sorts among the class entries alone, skipping submenus and the head. An entry whose title equals
// an existing one lands behind it, because the comparison asks for strictly later titles.
void insertEntrySorted(UMenu* menu, UMenuItem* entry) {
    int32 count = menu->countItems();
    for (int32 i = 0; i < count; i++) {
        UMenuItem* item = menu->getItem(i);
        if (item->getSubMenu() || isNoneOrSeparator(item)) continue;
        if (compareTitles(item, entry->getTitle()) > 0) {
            menu->insertItem(entry, i);
            return;
        }
    }
    menu->addItem(entry);
}

// Takes the entry out of its menu with a reference for the caller.
UMenuItem* takeItem(UMenu* menu, int32 index) {
    UMenuItem* item = menu->getItem(index);
    if (!item) return nullptr;
    // The reference is taken before the removal, which gives up the menu's hold on the item.
    item->addRef();
    menu->removeItem(item);
    return item;
}

// Takes over the caller's reference to the entry: it either passes to the menu level that receives
// the entry or is released here. An empty path puts the entry on the top level.
void putAtPath(UMenu* menu, const String& path, UMenuItem* entry) {
    // A path that begins with a percent sign keeps the entry out of the menu altogether.
    if (path.startsWith(ConstString(u"%"))) {
        entry->release();
        return;
    }
    UMenu* level = menu;
    String rest(path);
    while (!rest.isEmpty()) {
        // Each round cuts one folder name off the front. For Reverb\Stereo the cut is 6, the part
        // is Reverb and seven characters go, leaving Stereo, which has no backslash and so ends
        // the loop after its round.
        int32 cut = rest.findNext(0, char16('\\'));
        String part;
        if (cut < 0) {
            part = rest;
            rest = u"";
        } else {
            rest.extract(part, 0, cut);
            rest.remove(0, cut + 1);
        }
        // Doubled, leading or trailing backslashes give empty parts, which make no submenu.
        if (part.isEmpty()) continue;
        UMenu* sub = level->findSubMenu(part);
        if (!sub) {
            sub = new UMenu(part, UMenuItem::kItemEnabled, String(PluxEffectTypeValue::kIconSDK2Native));
            sub->setTag(PluxEffectTypeValue::kSubMenuTag);
            insertSubMenuSorted(level, sub);
        }
        level = sub;
    }
    insertEntrySorted(level, entry);
}

// Lifts single entries and lone submenus until nothing changes at this level.
void collapse(UMenu* menu, bool recursive) {
    // Each change removes one submenu from this level, so the passes come to an end. Another pass
    // is needed after a change because a lift can leave the level with new cases to treat.
    bool changed = true;
    while (changed) {
        changed = false;
        for (int32 i = 0; i < menu->countItems(); i++) {
            UMenu* sub = UMenu::subMenuOf(menu->getItem(i));
            if (!sub || sub->countItems() != 1) continue;
            UMenuItem* only = sub->getItem(0);
            // A submenu whose single item is itself a submenu is left alone here; the recursive
            // step below handles nested levels.
            if (only->getSubMenu()) continue;
            UMenuItem* lifted = takeItem(sub, 0);
            menu->removeItemAt(i);
            // The lifted entry takes the place of its former submenu and is not sorted again, so
            // it can stand between submenus.
            menu->insertItem(lifted, i);
            changed = true;
        }
        // A level that consists of one submenu gains nothing from it, so the submenu's items move
        // up. The none entry and its separator count as items, so a top level that has them is not
        // dissolved this way.
        if (menu->countItems() == 1) {
            if (UMenu* sub = UMenu::subMenuOf(menu->getItem(0))) {
                // This reference keeps the submenu alive after it leaves the menu, while its items
                // are still being moved out.
                sub->addRef();
                menu->removeItemAt(0);
                while (sub->countItems() > 0) menu->addItem(takeItem(sub, 0));
                sub->release();
                changed = true;
            }
        }
        if (recursive) {
            for (int32 i = 0; i < menu->countItems(); i++) {
                UMenu* sub = UMenu::subMenuOf(menu->getItem(i));
                // Sorting put submenus ahead of class entries, so the first item tells whether
                // there is a nested level to treat.
                if (sub && sub->countItems() > 0 && sub->getItem(0)->getSubMenu()) collapse(sub, true);
            }
        }
    }
}

void split(UMenu* menu, int32 limit) {
    // Existing submenus are split first, before this level gets its More Plug-ins folder, so the
    // new folders are not walked again.
    for (int32 i = 0; i < menu->countItems(); i++)
        if (UMenu* sub = UMenu::subMenuOf(menu->getItem(i))) split(sub, limit);
    if (menu->countItems() <= limit) return;
    auto makeMore = []() {
        return new UMenu(String(FTranslatedString::get(kMorePlugins)), UMenuItem::kItemEnabled,
                         String(PluxEffectTypeValue::kIconFolder));
    };
    UMenu* target = makeMore();
    UMenuItem* second = menu->getItem(1);
    // The folder goes to the top, but below the none entry and its separator when those lead the
    // menu. It counts towards the limit itself.
    menu->insertItem(target, second && second->isSeparator() ? 2 : 0);
    while (menu->countItems() > limit) {
        int32 remaining = menu->countItems() - limit;
        // A folder that will need a successor takes one entry less, to leave room for the next
        // folder. With 70 entries and a limit of 33, the level keeps 32 plus the folder, the first
        // folder takes 32 plus the second folder, and the second takes the last 6.
        int32 chunk = remaining < limit ? limit : limit - 1;
        for (int32 moved = 0; moved < chunk && menu->countItems() > limit; moved++)
            target->addItem(takeItem(menu, limit));
        if (menu->countItems() > limit) {
            UMenu* next = makeMore();
            target->addItem(next);
            target = next;
        }
    }
}

bool fillHiddenClasses();

// A static inside a function exists from the first call on, so the list can be filled during
// static initialisation, whatever the order of the source files.
std::vector<FUID>& hiddenList() {
    static std::vector<FUID> list;
    return list;
}

bool hiddenFilled = false;

bool fillHiddenClasses() {
    if (hiddenFilled) return true;
    // Set before filling, so that a second call does not append the same ids again. The edition
    // keys are therefore read once; a later change of a key does not alter the list.
    hiddenFilled = true;
    std::vector<FUID>& list = hiddenList();
    if (editionOn(EditionKey::kAllowMixConverterPlug)) {
        list.emplace_back(0x504C584D, 0x4343526D, 0x6978636F, 0x6E766572);
        list.emplace_back(0x504C587A, 0x706C446D, 0x6978636F, 0x6E766572);
        list.emplace_back(0x4A18B5A8, 0x8A6B44D4, 0xB78F6E2F, 0xCC4746A2);
    }
    list.emplace_back(0x504C5853, 0x50613273, 0x7572726F, 0x756E6470);
    if (editionOn(EditionKey::kAllowNewSurroundPanner) || editionOn(EditionKey::kAllowSurroundPanForNToN))
        list.emplace_back(0xA3CA1186, 0xA3A241FE, 0xA5527171, 0x08932238);
    if (editionOn(EditionKey::kAllowNewSurroundPanner))
        list.emplace_back(0x504C5853, 0x636F336D, 0x756C7469, 0x73636F70);
    // The program's own processors are built into channels, never chosen from a menu.
    list.emplace_back(FUID(ProcessorComponents::kInputFilterClass));
    list.emplace_back(FUID(ProcessorComponents::kEqClass));
    list.emplace_back(FUID(ProcessorComponents::kCompressorClass));
    list.emplace_back(FUID(Plux::StandardPannerIds::kProcessorClass));
    return true;
}

const OneTimeProcedure hiddenClassesProcedure(true, &fillHiddenClasses, PluxEffectTypeValue::kProcedureName,
                                              50);

// The submenu path of a plug-in of the current format, from its sub-category text.
String categoryPath(const String& sub, int32 kind) {
    // Examples: Fx|Delay gives Delay, Fx|Delay|Stereo gives Delay\Stereo, Instrument|Synth gives
    // Synth, and Spatial|Fx gives Spatial. Without a bar, plain Fx goes to Other and all other
    // texts to the top level.
    int32 bar = sub.findNext(0, char16('|'));
    if (bar < 0) return String(sub.compare(ConstString(u"Fx")) == 0 ? kOtherFolder : u"");
    bool fx = sub.compareAt(0, ConstString(u"Fx"), 2) == 0;
    bool instrument = sub.compareAt(0, ConstString(u"Instrument"), 10) == 0;
    String path;
    // For other main categories the first word is the folder and the rest of the text is ignored.
    if (!fx && !instrument) {
        sub.extract(path, 0, bar);
        return path;
    }
    String rest;
    sub.extract(rest, uint32(bar + 1));
    int32 next = rest.findNext(0, char16('|'));
    if (next >= 0) {
        rest.extract(path, 0, next);
        String tail;
        rest.extract(tail, uint32(next + 1));
        // At most one channel word becomes a subfolder, and the order of this list decides: a tail
        // of Stereo|Surround gives Surround.
        for (const char16* word : {u"Surround", u"Stereo", u"Mono"}) {
            if (tail.contains(ConstString(word))) {
                path.append(u"\\");
                path.append(word);
                break;
            }
        }
    } else {
        path = rest;
    }
    // A folder named like a main category would tell the user nothing, so such a class goes to
    // Other or to the top level.
    if (path.compare(ConstString(u"Fx")) == 0)
        path = kind == PluxEffectTypeValue::kInstruments ? u"" : kOtherFolder;
    if (path.compare(ConstString(u"Instrument")) == 0) path = u"";
    return path;
}

} // namespace

const std::vector<FUID>& PluxEffectTypeValue::hiddenClasses() {
    // Filling here as well makes the answer independent of whether the start-up procedure has
    // already run.
    fillHiddenClasses();
    return hiddenList();
}

bool PluxEffectTypeValue::isHiddenClass(const FUID& classId) {
    for (const FUID& hidden : hiddenClasses())
        if (hidden == classId) return true;
    return false;
}

PluxEffectTypeValue::PluxEffectTypeValue() : UMenuValue(nullptr, kTagMode) {
    // Until a menu is built or selectClass raises the maximum, the range holds nothing but 0, the
    // none value.
    setMin(0);
    setMax(0);
}

FComponentRegistry& PluxEffectTypeValue::getRegistry() const {
    return registry ? *registry : FComponentRegistry::instance();
}

bool PluxEffectTypeValue::buildMenu(UMenu* target) {
    if (!target) return false;
    // The spatial and up/down-mix kinds get no none entry even when the flag is set.
    if ((filterFlags & kWithNone) && (kind == kEffects || kind == kInstruments)) {
        const char16* none = FTranslatedString::get(kind == kInstruments ? kNoInstrument : kNoEffect);
        UMenuItem* entry = target->addItem(String(none), 0, nullptr);
        if (entry && getValue() == 0) entry->setChecked(true);
        target->addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
    }
    FComponentRegistry& classes = getRegistry();
    const char8* category = PluxPlugInfoManager::kAudioModuleCategory;
    // One walk over the registry in its order (looking each class up by its index in the category
    // would walk the list once per class).
    int32 count = classes.countAllComponents();
    for (int32 i = 0; i < count; i++) {
        FComponentDescription* description = classes.getComponentAt(i);
        if (!description || !(description->getCategory() == category)) continue;
        // The number counts within the category, and findComponentByNumber takes it back when a
        // value is turned into a class.
        int32 ordinal = description->getNumber();
        addEntry(target, description, ordinal);
    }
    // Collapsing comes before splitting: it changes how many items a level has, and run afterwards
    // it could dissolve a More Plug-ins folder with a single entry.
    collapse(target, kind == kInstruments);
    split(target, kSplitLimit);
    return true;
}

void PluxEffectTypeValue::addEntry(UMenu* target, FComponentDescription* description, int32 ordinal) {
    if (!description->isActive()) return;
    String sub(description->subCategories);
    // The spatial test below looks at the start of the text, so leading blanks have to go first.
    sub.trim();
    sub.toWideString();
    // Apart from Spatial, which must come first, the category word may stand anywhere. A class
    // with Instrument|Fx is therefore offered both as an instrument and as an effect.
    switch (kind) {
    case kInstruments:
        if (!sub.contains(ConstString(u"Instrument"), ConstString::kCaseInsensitive)) return;
        break;
    case kSpatial:
        if (!sub.startsWith(ConstString(u"Spatial"), ConstString::kCaseInsensitive)) return;
        break;
    case kUpDownMix:
        if (!(description->getClassID() == kMixConverter) &&
            !sub.contains(ConstString(u"Up-Downmix"), ConstString::kCaseInsensitive))
            return;
        break;
    default:
        if (!sub.contains(ConstString(u"Fx"), ConstString::kCaseInsensitive)) return;
        break;
    }
    if (isHiddenClass(description->getClassID())) return;
    const bool missing = contains(sub, u"Missing");
    const bool dsp = contains(sub, u"DSPBased");
    const bool external = contains(sub, u"External");
    const bool offline = contains(sub, u"OnlyOfflineProcess");
    if ((dsp || external) && (filterFlags & kNoDspOrExternal)) return;
    if (offline && (filterFlags & kNoOfflineOnly)) return;
    if (missing && (filterFlags & kNoMissing)) return;

    String title(description->getName());
    title.toWideString();
    if (missing) {
        title.insertAt(0, kMissingMark);
        title.append(kMissingMarkEnd);
    }

    String sdk(description->sdkVersion);
    sdk.toWideString();
    String path;
    // Missing classes share one folder. Those without a PLUX 3 version text use the folder stored
    // in their description, and the rest get one from their category text.
    if (missing) {
        path = FTranslatedString::get(kMissingPlugins);
    } else if (sdk.isEmpty() || !sdk.contains(ConstString(u"PLUX 3"))) {
        path = description->subFolder;
    } else {
        path = categoryPath(sub, kind);
    }
    if (path.compare(ConstString(kSpatialFolder)) == 0) path = kSpatialPannerFolder;
    // The spatial menu is flat; this drops the folder for missing classes too.
    if (kind == kSpatial) path = u"";

    const char8* icon = nullptr;
    if (sdk.startsWith(ConstString(u"PLUX 3."))) {
        icon = dsp ? kIconDSProcess : external ? kIconExternal : kIconSDK3Native;
    } else if (sdk.findNext(1, ConstString(u"(ppc)")) >= 0 || sdk.findNext(1, ConstString(u"(i386)")) >= 0 ||
               sdk.findNext(1, ConstString(u"(win32)")) >= 0) {
        if (filterFlags & kNoBridged) return;
        icon = kIconSDK2Bridge;
    } else if (sdk.startsWith(ConstString(u"PLUX 2."))) {
        icon = kIconSDK2Native;
    } else if (sdk.startsWith(ConstString(u"PLUX 1."))) {
        icon = kIconSDK1Native;
    } else if (external) {
        icon = kIconExternal;
    }

    bool enabled = true;
    if (dsp && editionOn(EditionKey::kUsePlx3ExternalFx)) enabled = false;
    if (!dsp && external && editionOn(EditionKey::kUseExternalFx)) enabled = false;
    if (missing) {
        enabled = false;
    } else {
        // The catalogue is null once the singletons are gone; the check for instances in use is
        // then left out.
        PluxPlugInfoManager* catalogue = PluxPlugInfoManager::instance();
        auto withNote = [&title](FTranslatedString& note) {
            title.append(u" (");
            title.append(FTranslatedString::get(note));
            title.append(u")");
        };
        // A class that allows one instance is greyed out while that instance is loaded, and its
        // title gets the note, as in Name (Used).
        if (catalogue && description->getCardinality() == FComponentDescription::kOneInstance &&
            catalogue->countInstances(description) > 0) {
            withNote(kUsedText);
            enabled = false;
        } else if (external && description->getCardinality() == 0) {
            withNote(kNoDspResource);
            enabled = false;
        }
    }

    auto* entry = new UCommandMenuItem(title, ordinal + 1, nullptr, icon ? String(icon) : String());
    entry->setEnabled(enabled);
    // Room for 32 hexadecimal digits and the terminating zero.
    char8 idText[33];
    description->getClassID().toString(idText);
    entry->setName(String(idText));
    if ((filterFlags & kWithNone) && ordinal + 1 == getValue()) entry->setChecked(true);
    putAtPath(target, path, entry);
}

void PluxEffectTypeValue::rebuildMenu() {
    // The next line uses the menu at once, so this call has to leave one in place although it is
    // given null.
    if (!menu) setMenu(nullptr);
    menu->removeAllItems();
    buildMenu(menu);
    updateRange();
}

void PluxEffectTypeValue::beforePopup() {
    rebuildMenu();
    UMenuValue::beforePopup();
}

bool PluxEffectTypeValue::getClassID(FUID& out) const {
    // Cleared first, so the caller does not keep an old id when the answer is false.
    out = FUID();
    if (getValue() == 0) return false;
    FComponentDescription* description =
        getRegistry().findComponentByNumber(PluxPlugInfoManager::kAudioModuleCategory, getValue() - 1);
    if (!description) return false;
    out = description->getClassID();
    return true;
}

bool PluxEffectTypeValue::selectClass(const FUID& classId) {
    FComponentDescription* description = getRegistry().findComponent(classId);
    if (!description) return false;
    int32 wanted = description->getNumber() + 1;
    // Before the first menu is built the maximum is 0 and would hold the value down. A class with
    // number 11 needs the value 12, so the maximum is raised to 12 first.
    if (getMax() < wanted) setMax(wanted);
    setValue(wanted);
    return getValue() == wanted;
}

UMenuItem* PluxEffectTypeValue::findClassEntry(UMenu* menu, int32 tag) {
    if (!menu) return nullptr;
    for (int32 i = 0; i < menu->countItems(); i++) {
        UMenuItem* item = menu->getItem(i);
        if (UMenu* sub = item->getSubMenu()) {
            // Searches depth first and returns the item without adding a reference.
            if (UMenuItem* found = findClassEntry(sub, tag)) return found;
        } else if (!item->isSeparator() && item->getTag() == tag) {
            return item;
        }
    }
    return nullptr;
}

bool PluxEffectTypeValue::isEntryEnabled(int32 ordinal) {
    // Builds the complete menu off screen, so that filters, hidden classes, edition keys and
    // instances in use count exactly as in the real one. A call costs a full walk over the
    // registry.
    UMenu scratch;
    buildMenu(&scratch);
    UMenuItem* item = findClassEntry(&scratch, ordinal + 1);
    // Read before the scratch menu is emptied, as the item belongs to that menu.
    bool enabled = item && item->isEnabled();
    scratch.removeAllItems();
    return enabled;
}

void PluxEffectTypeValue::toString(String& out) {
    textForValue(getValue(), out);
}

void PluxEffectTypeValue::textForValue(int32 value, String& out) {
    out = u"";
    if (value == 0) {
        out = FTranslatedString::get(kind == kInstruments ? kNoInstrument : kNoEffect);
        return;
    }
    FComponentDescription* description =
        getRegistry().findComponentByNumber(PluxPlugInfoManager::kAudioModuleCategory, value - 1);
    if (!description) return;
    out = description->getName();
    out.toWideString();
    String sub(description->subCategories);
    sub.toWideString();
    // The missing marks match those of the menu entry, but the notes in brackets, such as Used,
    // are not added here.
    if (contains(sub, u"Missing")) {
        out.insertAt(0, kMissingMark);
        out.append(kMissingMarkEnd);
    }
}
