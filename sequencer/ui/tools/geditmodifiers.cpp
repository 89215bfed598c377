/*
 * Keeps named tables of edit functions with their modifier masks and saves and reloads them as
 * text. A group keeps its entries sorted by name, so lookups and inserts share one binary search;
 * the pool holds the groups and hands stored attributes to them by group name. Filling the global
 * pool, switching the page on and making a preference manager lead to one routine, which files the
 * preferences page unless the manager already has it.
 */
#include "sequencer/ui/tools/geditmodifiers.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/tools/geditmodifierpreference.h"

#include <algorithm>
#include <cstring>
#include <vector>

CMOBJECT_REGISTER(GEditModifiers, CmObject, 0)
CMOBJECT_REGISTER(GEditModifierPool, CmObject, 0)

namespace {

// The page's place in the preferences.
TRANSLATED(kEditingPathText, "Editing");

// addSingleton gets the address of this variable, and pool code casts it back to the pool type.
// The creation hook reads it directly, so making a preference manager never creates a pool.
FObject* thePool = nullptr;
bool preferencePageEnabled = false;

// Files the page with the process's preference manager when the registration is enabled and the
// manager has none yet. A manager made after the global pool was filled (the next application
// of the process) gets its page when it is made, from the hook below.
void addEditModifierPage() {
    GPreferenceManager* preferences = GPreferenceManager::instance();
    if (!preferences || !preferencePageEnabled) return;
    const char16* path[] = {FTranslatedString::get(kEditingPathText), nullptr};
    std::vector<GPreference*> filed;
    preferences->collectPreferences(path, filed);
    for (GPreference* known : filed)
        if (known->isTypeOf("GEditModifierPreference")) return;
    preferences->addPreference(new GEditModifierPreference, path, GEditModifierPreference::kPageName);
}

void addEditModifierPageToNewManager() {
    if (thePool && static_cast<GEditModifierPool*>(thePool)->countGroups() > 0) addEditModifierPage();
}

} // namespace

//------------------------------------------------------------------------------------------------
// GEditModifiers

GEditModifiers::GEditModifiers(const char8* name) : name(name ? name : "") {}

namespace {

// The place of function among entries sorted by name: its entry, or where it would go.
template <typename Entries> auto placeOf(Entries& entries, const char8* function) {
    // With "Copy" and "Move" in the list, "Erase" yields the position of "Move": setModifier
    // inserts there and keeps the order, while getModifier sees another name and answers 0.
    // Callers must therefore check for the end and compare the name, and must refuse a null
    // function first.
    return std::lower_bound(entries.begin(), entries.end(), function,
                            [](const std::pair<std::string, int32>& entry, const char8* key) {
                                return entry.first.compare(key) < 0;
                            });
}

} // namespace

bool GEditModifiers::setModifier(const char8* function, int32 mask) {
    if (!function) return false;
    auto it = placeOf(entries, function);
    if (it != entries.end() && it->first == function)
        it->second = mask;
    else
        entries.emplace(it, function, mask);
    return true;
}

int32 GEditModifiers::getModifier(const char8* function) const {
    if (!function) return 0;
    const auto it = placeOf(entries, function);
    return it != entries.end() && it->first == function ? it->second : 0;
}

const char8* GEditModifiers::getModifierName(int32 index) const {
    // The pointer reaches into the entry's own string, so it must not be kept across a setModifier
    // call that adds a function, which can move the entries.
    return index >= 0 && index < countModifiers() ? entries[size_t(index)].first.c_str() : nullptr;
}

int32 GEditModifiers::getModifierAt(int32 index) const {
    return index >= 0 && index < countModifiers() ? entries[size_t(index)].second : 0;
}

bool GEditModifiers::setModifierAt(int32 index, int32 mask) {
    if (index < 0 || index >= countModifiers()) return false;
    // Only the mask changes, so the name order holds. A mask already used by another function is
    // accepted here; callers that mind ask hasDuplicates.
    entries[size_t(index)].second = mask;
    return true;
}

bool GEditModifiers::hasDuplicates() const {
    for (size_t i = 0; i < entries.size(); ++i)
        for (size_t j = i + 1; j < entries.size(); ++j)
            if (entries[i].second != 0 && entries[i].second == entries[j].second) return true;
    return false;
}

bool GEditModifiers::storeAttributes(FAttributes& attributes) {
    String text;
    for (const auto& entry : entries)
        attributes.setString8(entry.first.c_str(), maskToText(entry.second, text).text8());
    return true;
}

bool GEditModifiers::restoreAttributes(FAttributes& attributes) {
    // The check runs on the merged result, not just on what was read. With A = 1 and B = 2,
    // settings that hold only A as "Alt" make both 2, so the whole group goes back to 1 and 2.
    const std::vector<std::pair<std::string, int32>> previous = entries;
    String text;
    for (auto& entry : entries)
        if (attributes.getString(entry.first.c_str(), text)) entry.second = maskFromText(text.text8());
    if (hasDuplicates()) entries = previous;
    return true;
}

String& GEditModifiers::maskToText(int32 mask, String& out) {
    out.assign(mask == 0 ? kNoModifiersText : "");
    // This array sets the order of the words, not the bit values: mask 6 gives "Ctrl+Alt" although
    // Alt is the lower bit.
    const uint8 order[] = {UKeyCode::kShift, UKeyCode::kControl, UKeyCode::kAlternate, UKeyCode::kMeta};
    for (uint8 bit : order) {
        if (!(mask & bit)) continue;
        if (!out.isEmpty()) out.append("+");
        out.append(UKeyCode::getModifierWord(bit));
    }
    return out;
}

int32 GEditModifiers::maskFromText(const char8* text) {
    int32 mask = 0;
    if (!text) return mask;
    // A plain substring search, so order and separators do not matter: "Ctrl+Shift" and
    // "Shift+Ctrl" both read as 5.
    for (const UKeyCode::ModifierWord& word : UKeyCode::kModifierWords)
        if (std::strstr(text, word.word)) mask |= word.bit;
    return mask;
}

//------------------------------------------------------------------------------------------------
// GEditModifierPool

GEditModifierPool::GEditModifierPool(const GEditModifierPool& other) : CmObject(other) {
    // The reference that comes with each clone becomes the pool's own, so there is no addRef here;
    // the destructor releases it.
    for (const GEditModifiers* group : other.groups)
        groups.push_back(static_cast<GEditModifiers*>(group->clone()));
}

GEditModifierPool* GEditModifierPool::instance() {
    if (!thePool && !singletonsDestroyed()) {
        thePool = new GEditModifierPool;
        addSingleton(&thePool);
    }
    return static_cast<GEditModifierPool*>(thePool);
}

void GEditModifierPool::enablePreferencePage(bool on) {
    preferencePageEnabled = on;
    // Switching off only clears the flag. A page already filed stays, and the hook remains but
    // does nothing, since addEditModifierPage tests the flag.
    if (!on) return;
    GPreferenceManager::addCreationHook(&addEditModifierPageToNewManager);
    addEditModifierPageToNewManager();
}

bool GEditModifierPool::isPreferencePageEnabled() {
    return preferencePageEnabled;
}

GEditModifierPool::~GEditModifierPool() {
    for (GEditModifiers* group : groups) group->release();
}

bool GEditModifierPool::addModifiers(GEditModifiers* group) {
    if (!group) return false;
    // Copies and private pools file no page. The group is not in the list yet, so the hook's test
    // for a non-empty pool would fail for the first one; hence the direct call.
    if (this == thePool) addEditModifierPage();
    group->addRef();
    groups.push_back(group);
    return true;
}

GEditModifiers* GEditModifierPool::getModifiers(const char8* name) const {
    if (!name) return nullptr;
    for (GEditModifiers* group : groups)
        if (group->getName() == name) return group;
    return nullptr;
}

GEditModifiers* GEditModifierPool::getOrAddModifiers(const char8* name) {
    if (!name) return nullptr;
    if (GEditModifiers* group = getModifiers(name)) return group;
    auto* group = new GEditModifiers(name);
    addModifiers(group);
    // Drops the creator's reference. The pool's own keeps the group alive, so the returned pointer
    // is borrowed.
    group->release();
    return group;
}

GEditModifiers* GEditModifierPool::getGroupAt(int32 index) const {
    return index >= 0 && index < countGroups() ? groups[size_t(index)] : nullptr;
}

bool GEditModifierPool::storeAttributes(FAttributes& attributes) {
    for (GEditModifiers* group : groups) attributes.storeObject(group->getName().c_str(), group);
    return true;
}

bool GEditModifierPool::restoreAttributes(FAttributes& attributes) {
    for (GEditModifiers* group : groups) attributes.restoreObject(group->getName().c_str(), group);
    // Sent once after the last group, so dependents read the finished state, and sent even when no
    // mask changed.
    notifyChanged(kMasksRestored);
    return true;
}
