/*
 * Implements a selectable number over a tree of preset lists, with the Save, Remove and Rename
 * hook and the menus that show both. Flat positions tie it together: listsInOrder numbers the
 * tree, locate turns a position back into a list and a preset, and the menu builders tag their
 * items with the same numbers. A chosen item comes back through handleMessage to setValue, which
 * applies a preset or, past the last preset, runs a hook action. The position arithmetic of
 * getMax, hookAtPosition and buildPresetMenu must stay in step, or a menu item would run the wrong
 * action.
 */
#include "sequencer/ui/presets/upresetlistvalue.h"

#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstandardtexts.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/translatedliteral.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/presets/ffilepresetlist.h"
#include "sequencer/ui/presets/fpresetlist.h"
#include "sequencer/ui/presets/fpresetpointer.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/window/core/idialogs.h"

#include <deque>
#include <utility>

CMOBJECT_REGISTER(UPresetListValue, UValue, 0)
CMOBJECT_REGISTER(UPresetControllerHook, CmObject, 0)

namespace {

TRANSLATED(kPresetInvalidText, "Preset is invalid!");
// The shared button texts.
FTranslatedString& kPresetOkText = FStandardTexts::kOk;
FTranslatedString& kPresetCancelText = FStandardTexts::kCancel;
TRANSLATED(kPresetOverwriteText, "Overwrite");
TRANSLATED(kPresetOverwriteQuestion,
           "There already is a preset named\n\"%s\"!\nDo you want to overwrite it?");
TRANSLATED(kPresetReadOnlyMessage,
           "There already is a preset named\n\"%s\"!\nIt is read only. You cannot overwrite it!");
TRANSLATED(kPresetNameTitle, "Type In Preset Name");
TRANSLATED(kPresetNamePrompt, "Name");
// toString fills "%d" by text replacement, with the flat index plus one.
TRANSLATED(kPresetNumberedName, "Preset %d");
TRANSLATED(kSavePresetDotsText, "Save Preset...");
TRANSLATED(kSavePresetText, "Save Preset");
TRANSLATED(kRemovePresetText, "Remove Preset");
TRANSLATED(kRenamePresetText, "Rename Preset");

const char16* tr(FTranslatedString& text) {
    return FTranslatedString::get(text);
}

// The text with "%s" replaced by the name; a name's own "%" stays as it is.
String withName(FTranslatedString& format, const String& name) {
    String text(tr(format));
    text.toWideString();
    String wideName(name);
    wideName.toWideString();
    text.replaceText(u"%s", wideName.text16(), false);
    return text;
}

// On a true answer callers cast to FFilePresetList and treat preset objects as references they
// must release, so kFolder may be reported by such lists alone. A null list is no folder list.
bool isFolderList(const FPresetList* list) {
    return list && list->getStorageKind() == FPresetList::kFolder;
}

// The lists of the tree in flat-index order, each with the flat index of its first preset.
std::vector<std::pair<FPresetList*, int32>> listsInOrder(FPresetList* top) {
    // A breadth-first walk with a queue. Example: a top list with 3 presets, sub-lists A (2
    // presets) and B (4), and A1 inside A give the offsets 0, 3, 5 and 9.
    // buildPresetMenuBreadthFirst counts in the same order, so both must change together.
    std::vector<std::pair<FPresetList*, int32>> order;
    if (!top) return order;
    std::deque<FPresetList*> queue{top};
    int32 offset = 0;
    // A list met again (the same object nested in itself) is not walked twice.
    while (!queue.empty() && order.size() < 100000) {
        FPresetList* list = queue.front();
        queue.pop_front();
        bool seen = false;
        for (const auto& entry : order) seen = seen || entry.first == list;
        if (seen) continue;
        order.emplace_back(list, offset);
        // Counts the list's own presets; those of its sub-lists are added when their turn in the
        // queue comes.
        offset += list->countPresets(false);
        for (int32 i = 0, n = list->countSubLists(); i < n; ++i)
            if (FPresetList* sub = list->getSubList(i)) queue.push_back(sub);
    }
    return order;
}

} // namespace

// ---- UPresetListValue

UPresetListValue::UPresetListValue() : pointer(new FPresetPointer) {}

// The preset equal to the object is selected with notification off, so that making the value sends
// no change notice; the earlier flag state is then put back.
UPresetListValue::UPresetListValue(CmObject* object, FPresetList* presets, int16 givenMode)
    : list(presets), noneText(u"-"), mode(givenMode), pointer(new FPresetPointer) {
    if (list) list->acquire();
    if (object) {
        pointer->setOwnerAndObject(this, object);
        const bool wasOff = hasFlag(kNotifyOff);
        enableNotification(false);
        syncSelection();
        enableNotification(!wasOff);
    }
}

// Bits 0, 2 and 3 are cleared and bit 1 is set: flags 0x21 become mode 0x22, which keeps the
// depth-first menu and drops snapshots. The pointer stays without an object, so syncSelection
// finds nothing to compare in this form.
UPresetListValue::UPresetListValue(FObject* presetTarget, FPresetList* presets,
                                   IPresetDataProvider* dataProvider, int16 flags)
    : list(presets), noneText(u"-"), mode(int16((flags & ~0xD) | 0x2)), pointer(new FPresetPointer),
      target(presetTarget), provider(dataProvider) {
    if (list) list->acquire();
}

// The copy shares the list and the hooks, with references of its own, but gets its own pointer,
// because a pointer names one value as its owner. The name source, target and provider are plain
// pointers and are not counted.
UPresetListValue::UPresetListValue(const UPresetListValue& other)
    : UValue(other), list(other.list), index(other.index), noneText(other.noneText),
      nameSource(other.nameSource), mode(other.mode), pointer(new FPresetPointer), target(other.target),
      provider(other.provider) {
    if (list) list->acquire();
    for (FUnknown* hook : other.hooks) {
        hook->addRef();
        hooks.push_back(hook);
    }
    if (other.pointer->getObject()) pointer->setOwnerAndObject(this, other.pointer->getObject());
}

UPresetListValue::~UPresetListValue() {
    // Balances the acquire made in the constructors; the default constructor leaves the list null.
    if (list) list->releaseList();
    for (FUnknown* hook : hooks) hook->release();
    hooks.clear();
    pointer->release();
}

CmObject* UPresetListValue::getObject() const {
    return pointer->getObject();
}

// Null for an index past the end or a hook object that does not answer the interface. The result
// is borrowed: it stays valid as long as the value keeps the hook.
IPresetHook* UPresetListValue::hookAt(size_t i) const {
    void* answer = nullptr;
    if (i >= hooks.size() || hooks[i]->queryInterface(IPresetHook::iid, &answer) != kResultOk || !answer)
        return nullptr;
    auto* hook = static_cast<IPresetHook*>(answer);
    // The value holds its own reference; the one the query added goes back at once.
    hook->release();
    return hook;
}

// Walks the blocks by their first position. With 5 presets and two hooks of 3 and 2 actions, the
// blocks are 5 to 8 and 9 to 11: position 7 gives the first hook's action 1, and position 9 gives
// the second hook's separator, action -1.
IPresetHook* UPresetListValue::hookAtPosition(int32 position, int32 presets, int32& action) const {
    int32 start = presets;
    for (size_t i = 0; i < hooks.size(); ++i) {
        IPresetHook* hook = hookAt(i);
        if (!hook) continue;
        const int32 count = hook->getActionCount();
        // The block has count + 1 positions because of its separator, so its last one is start +
        // count and the comparison includes it.
        if (position <= start + count) {
            action = position - start - 1;
            return hook;
        }
        start += count + 1;
    }
    return nullptr;
}

void UPresetListValue::addPresetHook(FUnknown* hook) {
    if (!hook) return;
    hook->addRef();
    hooks.push_back(hook);
}

void UPresetListValue::setNoneText(const char16* text) {
    noneText.assign(text ? text : u"");
}

int32 UPresetListValue::countAllPresets() const {
    return list ? list->countPresets(true) : 0;
}

int32 UPresetListValue::getMin() const {
    return updatesSuspended() ? 0 : -1;
}

int32 UPresetListValue::getMax() const {
    // Starts at the last preset and adds a separator and the actions of each hook: 5 presets and
    // one hook with 3 actions give 4 + 4 = 8. With no presets and no hooks the result is -1, equal
    // to the lowest value for "none".
    int32 max = countAllPresets() - 1;
    for (size_t i = 0; i < hooks.size(); ++i)
        if (IPresetHook* hook = hookAt(i)) max += hook->getActionCount() + 1;
    return max;
}

bool UPresetListValue::locate(int32 flatIndex, FPresetList*& outList, int32& presetIndex) const {
    outList = nullptr;
    presetIndex = -1;
    if (flatIndex < 0 || !list) return false;
    // The top list comes first in the flat order with offset 0, so its positions are preset
    // indexes already and the tree need not be walked.
    if (list->countSubLists() == 0 || flatIndex < list->countPresets(false)) {
        outList = list;
        presetIndex = flatIndex;
        return true;
    }
    for (const auto& entry : listsInOrder(list)) {
        const int32 count = entry.first->countPresets(false);
        // With a list of 2 presets at offset 3, flat index 4 gives its preset 1. A list without
        // presets has an empty range and is passed over.
        if (flatIndex >= entry.second && flatIndex < entry.second + count) {
            outList = entry.first;
            presetIndex = flatIndex - entry.second;
            return true;
        }
    }
    return false;
}

bool UPresetListValue::locateCurrentPreset(FPresetList*& outList, int32& presetIndex) const {
    return locate(index, outList, presetIndex);
}

// The walk also records lists without presets, so an empty list in the tree has an offset, the
// same as that of the list after it.
int32 UPresetListValue::getListOffset(const FPresetList* inList) const {
    for (const auto& entry : listsInOrder(list))
        if (entry.first == inList) return entry.second;
    return -1;
}

void UPresetListValue::setValue(int32 value) {
    // While notification is off the number is kept as given: it is not clamped, no preset is
    // applied and no hook runs.
    if (updatesSuspended()) {
        index = value;
        return;
    }
    const int32 presets = countAllPresets();
    value = std::max(getMin(), std::min(value, getMax()));
    if (value < presets) {
        if (value == index) {
            // Choosing the selected preset again applies it again, which brings its data back
            // after edits; the number has not changed, so this branch sends no notice itself.
            applyCurrentPreset();
            return;
        }
        // The index must be set before applying, since applyCurrentPreset finds its preset through
        // it and may reset it to -1 when the preset is invalid.
        index = value;
        applyCurrentPreset();
        notifyChanged(kChanged);
        return;
    }
    // A position in a hook block works as a command and is not kept as the index. A separator
    // arrives as action -1, which the standard hook ignores. Without a target the value passes
    // itself.
    int32 action = -1;
    if (IPresetHook* hook = hookAtPosition(value, presets, action))
        hook->doAction(action, target ? target : static_cast<FObject*>(this), provider);
}

// Hands the preset's data to the provider if there is one, otherwise to the pointed object. With
// neither, there is nothing to change and the call succeeds. False when no preset is selected or
// the data was not accepted.
bool UPresetListValue::applyCurrentPreset() {
    FPresetList* inList = nullptr;
    int32 presetIndex = -1;
    if (!locateCurrentPreset(inList, presetIndex)) return false;
    // Ownership depends on the list: a folder list's object comes with a reference for this method
    // to release, any other list keeps its own and the object is borrowed.
    CmObject* object = inList->getPresetObject(presetIndex);
    const bool folder = isFolderList(inList);
    // Tells the user, deselects and notifies, so that the value does not go on showing a preset
    // that is not in effect.
    auto invalid = [&]() {
        askUser(tr(kPresetInvalidText), AlertKinds::kWarning, tr(kPresetOkText));
        index = -1;
        notifyChanged(kChanged);
        return false;
    };
    if (!object) return invalid();
    bool applied = true;
    if (provider) {
        applied = provider->setPresetData(target, object);
    } else if (CmObject* pointed = pointer->getObject()) {
        if ((mode & kStorageModeMask) == kAttributeSnapshots) {
            // A snapshot is an attribute set and nothing else.
            FAttributes* snapshot = castToFAttributes(object);
            applied = snapshot != nullptr;
            if (snapshot) {
                pointed->restoreAttributes(*snapshot);
                pointed->notifyChanged(kChanged);
            }
        } else {
            // The object of a list that keeps its presets is cloned, or later edits of the
            // settings would change the stored preset too. A folder list's object belongs to no
            // preset in memory and is used directly; the extra reference lets both cases end with
            // the same release.
            CmObject* replacement = folder ? object : object->clone();
            if (folder) replacement->addRef();
            applied = replacement && pointer->replaceObject(replacement, this);
            if (replacement) replacement->release();
        }
    }
    if (folder) object->release();
    // A provider's refusal is just returned: no message is shown and the selection stays.
    if (!applied && !provider) return invalid();
    return applied;
}

void UPresetListValue::syncSelection() {
    CmObject* pointed = pointer->getObject();
    // Snapshots are attribute sets and cannot be compared with the object itself. For a folder
    // list getPresetObject hands over a reference, which the loop below does not release.
    if (!list || !pointed || isFolderList(list) || (mode & kStorageModeMask) == kAttributeSnapshots) return;
    // By preset index: a preset without an object (one whose class was not known when it was
    // read) would shift the positions of a collected list of objects by one.
    int32 found = -1;
    // Looks at the top list's own presets, whose index is also their flat index. The first equal
    // one wins when several are equal.
    for (int32 i = 0, n = list->countPresets(false); i < n && found < 0; ++i)
        if (CmObject* object = list->getPresetObject(i); object && object->isEqual(pointed)) found = i;
    if (found != index) {
        index = found;
        notifyChanged(kChanged);
    }
}

void UPresetListValue::notify(CmObject* sender, int32 message) {
    // The null test matters: without an object the pointer returns null too, and a null sender
    // would be taken for it.
    if (sender && sender == pointer->getObject()) {
        syncSelection();
        return;
    }
    UValue::notify(sender, message);
}

int32 UPresetListValue::handleMessage(FMessage* message) {
    if (message && message->isMessage(UMenuItem::kSelectMessage))
        setValue(int32(message->getInt(UMenuItem::kTagAttribute)));
    return 1;
}

void UPresetListValue::toString(String& out) {
    out.assign(u"");
    out.toWideString();
    if (index < 0) {
        out = noneText;
        return;
    }
    const int32 presets = countAllPresets();
    if (index < presets) {
        FPresetList* inList = nullptr;
        int32 presetIndex = -1;
        const char16* name =
            locate(index, inList, presetIndex) ? inList->getPresetName(presetIndex) : nullptr;
        String text(name ? name : u"");
        text.toWideString();
        // A preset without a name is shown by its flat position, counted from one: index 4 reads
        // "Preset 5".
        if (text.isEmpty()) {
            text = tr(kPresetNumberedName);
            text.toWideString();
            String number;
            number.printf(u"%d", index + 1);
            number.toWideString();
            text.replaceText(u"%d", number.text16(), false);
        }
        // A preset from a sub-list is shown as "List - Preset" unless the mode turns this off;
        // presets of the top list get no prefix.
        if (inList && inList != list && !(mode & kNoSubListPrefix)) {
            out = inList->getName();
            out.toWideString();
            out.append(u" - ");
        }
        out.append(text);
        return;
    }
    // The index can stand on a hook position when it was set with notification off. The action's
    // title can thus be read without running the action.
    int32 action = -1;
    IPresetHook* hook = hookAtPosition(index, presets, action);
    if (!hook) return;
    if (action < 0) {
        out = UMenuItem::kSeparatorTitle;
        return;
    }
    const char16* title = hook->getActionTitle(action);
    out = title ? title : u"";
}

void UPresetListValue::saveState(State& state) const {
    UValue::saveState(state);
    // The state holds the flat position and not the name, so it stands for another preset once
    // presets before it are added or removed.
    state.integers[0] = index;
}

void UPresetListValue::restoreState(const State& state) {
    UValue::restoreState(state);
    // Puts the number back alone; the preset is not applied here.
    index = state.integers[0];
}

void UPresetListValue::plugSetText(const char16* text) {
    // Names are searched in flat order with case respected, so of two presets with the same name
    // the one in the higher list is selected.
    const ConstString wanted(text ? text : u"");
    const int32 presets = countAllPresets();
    for (int32 flat = 0; flat < presets; ++flat) {
        FPresetList* inList = nullptr;
        int32 presetIndex = -1;
        if (!locate(flat, inList, presetIndex)) continue;
        const char16* name = inList->getPresetName(presetIndex);
        if (name && ConstString(name).compare(wanted, ConstString::kCaseSensitive) == 0) {
            setValue(flat);
            return;
        }
    }
    setValue(-1);
}

// False also when no dialogs exist. The result is written only after the user confirms, so a
// cancelled dialog leaves out unchanged.
bool UPresetListValue::askName(const char16* title, const String& proposal, String& out) {
    IDialogs* dialogs = IDialogs::instance();
    if (!dialogs) return false;
    String wideProposal(proposal);
    wideProposal.toWideString();
    String typed(wideProposal);
    if (!dialogs->inputText(title ? title : tr(kPresetNameTitle), tr(kPresetNamePrompt),
                            wideProposal.text16(), typed))
        return false;
    out = typed;
    return true;
}

// Compares with the presets of this one list; the same name in another list of the tree is no
// clash. An empty name, or one a folder list cannot turn into a file name, leads to another
// question.
int32 UPresetListValue::checkPresetName(FPresetList* inList, const String& typed, bool offerOverwrite) {
    if (typed.isEmpty()) return kAskAgain;
    // A folder preset is named after its file: the typed name is compared as the file would
    // hold it, so that a name which becomes that of an existing file is asked about too.
    String name(typed);
    if (isFolderList(inList) && !static_cast<FFilePresetList*>(inList)->nameOfFileFor(typed, name))
        return kAskAgain;
    int32 found = -1;
    for (int32 i = 0, n = inList ? inList->countPresets(false) : 0; i < n && found < 0; ++i) {
        const char16* present = inList->getPresetName(i);
        if (present && ConstString(present).compare(name, ConstString::kCaseSensitive) == 0) found = i;
    }
    if (found < 0) return kNewName;
    // With a name source nobody is asked, so a clash ends the store and an existing preset is
    // never overwritten this way.
    if (nameSource) return kGiveUp;
    if (offerOverwrite && inList->canModifyPreset(found)) {
        const String question = withName(kPresetOverwriteQuestion, name);
        // Answer 1 is the first button, Overwrite; any other answer gives up.
        return askUser(question.text16(), AlertKinds::kQuestion, tr(kPresetOverwriteText),
                       tr(kPresetCancelText)) == 1
                   ? found
                   : kGiveUp;
    }
    const String message = withName(kPresetReadOnlyMessage, name);
    // OK lets the caller ask for another name, Cancel ends the attempt.
    return askUser(message.text16(), AlertKinds::kWarning, tr(kPresetOkText), tr(kPresetCancelText)) == 1
               ? kAskAgain
               : kGiveUp;
}

// Runs in three steps: get the data and the list, settle a name, then write the preset and select
// it. Nothing in the list changes before the name is settled, so cancelling has no effect on it.
bool UPresetListValue::storePreset(const char16* title) {
    CmObject* data = nullptr;
    CmObject* pointed = pointer->getObject();
    if (provider) {
        data = provider->getPresetData(target);
        if (!data) return false;
    } else if (!pointed) {
        return false;
    }
    // The provider's object belongs to this method until it is passed on, so the early exits after
    // this point go through here to release it.
    auto giveUp = [&]() {
        if (data) data->release();
        return false;
    };
    FPresetList* inList = nullptr;
    int32 current = -1;
    // A new preset goes into the list of the selected one; with nothing selected it goes into the
    // top list.
    if (!locateCurrentPreset(inList, current)) {
        inList = list;
        current = -1;
    }
    if (!inList) return giveUp();
    String name;
    int32 check = kGiveUp;
    if (nameSource) {
        if (!nameSource->provideName(pointed, name)) return giveUp();
        check = checkPresetName(inList, name, true);
        // Nothing can ask for another name: a name that cannot be used is no store.
        if (check == kAskAgain) return giveUp();
    } else {
        String proposal;
        // The current name is proposed only if that preset may be overwritten; proposing a
        // read-only one would lead straight to the refusal.
        if (current >= 0 && inList->canModifyPreset(current))
            if (const char16* currentName = inList->getPresetName(current)) proposal = currentName;
        do {
            if (!askName(title, proposal, name)) return giveUp();
            check = checkPresetName(inList, name, true);
            // A rejected name comes back as the next proposal, so the user can correct it instead
            // of typing it anew.
            proposal = name;
        } while (check == kAskAgain);
    }
    if (check == kGiveUp) return giveUp();
    const bool folder = isFolderList(inList);
    name.toWideString();
    // What the preset holds, with one reference: the provider's data, a snapshot of the object,
    // or the object (a clone for a list that keeps it; a folder list only writes it).
    CmObject* stored = nullptr;
    if (provider) {
        stored = data;
        // Ownership moves to stored; clearing data keeps giveUp from releasing the same object a
        // second time.
        data = nullptr;
    } else if (mode & kAttributeSnapshots) {
        auto* snapshot = new FAttributes;
        if (!pointed->storeAttributes(*snapshot)) {
            snapshot->release();
            return giveUp();
        }
        stored = snapshot;
    } else if (folder) {
        stored = pointed;
        // The pointed object is only lent for writing; this reference is the one released after
        // the file is written.
        stored->addRef();
    } else {
        stored = pointed->clone();
    }
    int32 added = -1;
    if (folder) {
        auto* files = static_cast<FFilePresetList*>(inList);
        // An overwritten preset file is replaced in one step: removing it first and then
        // failing to write the new one would lose the preset.
        added = check >= 0 ? files->rewritePreset(check, stored)
                           : files->addPreset(stored, name.text16(), true, check);
        if (stored) stored->release();
    } else {
        // Removing first and adding at the same index keeps the preset's place in the list:
        // overwriting preset 2 leaves it at 2.
        if (check >= 0) inList->removePreset(check);
        // The list keeps the object with the reference taken above.
        added = inList->addPreset(stored, name.text16(), true, check);
    }
    // A preset that could not be added (a folder list that could not write its file) is no
    // success: the caller must not report it as stored.
    if (added < 0) return false;
    // Back to a flat index: preset 1 of a list at offset 5 becomes 6. The index is set directly
    // and not through setValue, as the object already has these settings and need not be applied
    // again.
    index = added + getListOffset(inList);
    notifyChanged(kChanged);
    return true;
}

bool UPresetListValue::removeCurrentPreset() {
    if (index == -1) return false;
    FPresetList* inList = nullptr;
    int32 presetIndex = -1;
    if (locateCurrentPreset(inList, presetIndex)) inList->removePreset(presetIndex);
    // Deselects, so that the index does not pass to the preset that moved up into the gap. The
    // settings in use are left as they are, since -1 applies nothing.
    setValue(-1);
    return true;
}

bool UPresetListValue::getCurrentPresetName(String& out) {
    FPresetList* inList = nullptr;
    int32 presetIndex = -1;
    if (!locateCurrentPreset(inList, presetIndex)) return false;
    const char16* name = inList->getPresetName(presetIndex);
    out = name ? name : u"";
    return true;
}

bool UPresetListValue::canModifyCurrentPreset() {
    FPresetList* inList = nullptr;
    int32 presetIndex = -1;
    return locateCurrentPreset(inList, presetIndex) && inList->canModifyPreset(presetIndex);
}

// The selection keeps its index; the change notice is sent because the text shown for it is new.
// Read-only presets are refused before a name is asked for.
bool UPresetListValue::renameCurrentPreset(const char16* newName) {
    FPresetList* inList = nullptr;
    int32 presetIndex = -1;
    if (!locateCurrentPreset(inList, presetIndex) || !inList->canModifyPreset(presetIndex)) return false;
    const char16* present = inList->getPresetName(presetIndex);
    const String currentName(present ? present : u"");
    String name;
    if (newName) {
        name = newName;
    } else if (!askName(nullptr, currentName, name)) {
        return false;
    }
    // A folder preset takes the name its file can hold: the same file name is the same name.
    String asStored(name);
    if (isFolderList(inList)) static_cast<FFilePresetList*>(inList)->nameOfFileFor(name, asStored);
    // An unchanged name counts as success and must be caught here: checkPresetName would find the
    // preset itself and report a clash.
    if (asStored.compare(currentName, ConstString::kCaseSensitive) == 0) return true;
    // Anything but a new name fails, so a rename cannot replace another preset.
    if (checkPresetName(inList, name, false) != kNewName) return false;
    name.toWideString();
    // A list that could not rename (a folder whose file system refused) reports no success.
    if (!inList->renamePreset(presetIndex, name.text16())) return false;
    notifyChanged(kChanged);
    return true;
}

UMenu* UPresetListValue::buildPresetMenu() {
    UMenu* menu = (mode & kDepthFirstMenu) ? buildPresetMenuDepthFirst(list, index, this, nullptr)
                                           : buildPresetMenuBreadthFirst(list, index, this, nullptr, false);
    // Tags go on where the presets end: with 5 presets and a hook of 3 actions the separator gets
    // 5 and the actions 6, 7 and 8. A selected tag comes back to setValue, where hookAtPosition
    // undoes this numbering.
    int32 start = countAllPresets();
    for (size_t i = 0; i < hooks.size(); ++i) {
        IPresetHook* hook = hookAt(i);
        if (!hook) continue;
        const int32 count = hook->getActionCount();
        menu->addItem(String(UMenuItem::kSeparatorTitle), start, this);
        for (int32 a = 0; a < count; ++a) {
            const char16* title = hook->getActionTitle(a);
            menu->addItem(String(title ? title : u""), start + 1 + a, this);
        }
        start += count + 1;
    }
    return menu;
}

// ---- the standard hook

tresult UPresetControllerHook::queryInterface(const TUID& id, void** obj) {
    if (id == IPresetHook::iid) {
        // The caller gets its own reference and must release it, as hookAt does.
        addRef();
        *obj = static_cast<IPresetHook*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(id, obj);
}

const char16* UPresetControllerHook::getActionTitle(int32 actionIndex) {
    switch (actionIndex) {
    case 0:
        return tr(saveWithDots ? kSavePresetDotsText : kSavePresetText);
    case 1:
        return tr(kRemovePresetText);
    case 2:
        return tr(kRenamePresetText);
    default:
        return nullptr;
    }
}

// True means the action was passed on, not that it succeeded: a cancelled save also gives true,
// and so does an unknown index, which does nothing. False only without a value.
bool UPresetControllerHook::doAction(int32 actionIndex, FObject*, IPresetDataProvider*) {
    if (!value) return false;
    switch (actionIndex) {
    case 0:
        value->storePreset(nullptr);
        break;
    case 1:
        value->removeCurrentPreset();
        break;
    case 2:
        // Asks first, so that no name dialog opens for a read-only preset or with nothing
        // selected.
        if (value->canModifyCurrentPreset()) value->renameCurrentPreset(nullptr);
        break;
    default:
        break;
    }
    return true;
}

// ---- preset menus

namespace {

UMenu* newPresetMenu(const ConstString& title) {
    auto* menu = new UMenu(title);
    // Preset names get no automatic mnemonic letters.
    menu->setFlags(menu->getFlags() | UMenuItem::kItemNoMnemonic);
    return menu;
}

// The tag is the flat index over the tree, while the name is read with the index inside the list;
// the two differ in sub-lists.
void addPresetItem(UMenu* menu, FPresetList* list, int32 presetIndex, int32 flatIndex, int32 current,
                   FObject* target) {
    const char16* name = list->getPresetName(presetIndex);
    UMenuItem* item = menu->addItem(String(name ? name : u""), flatIndex, target);
    if (item && flatIndex == current) item->setFlags(item->getFlags() | UMenuItem::kItemChecked);
}

// Items appear in list order but keep their breadth-first tags. A top list with preset A, a
// sub-list holding X, and preset B shows A, the sub-menu and B with the tags 0, 2 (for X) and 1.
void fillDepthFirst(UMenu* menu, FPresetList* list, int32 current, FObject* target,
                    const std::vector<std::pair<FPresetList*, int32>>& offsets, int32 depth) {
    int32 offset = -1;
    for (const auto& entry : offsets)
        if (entry.first == list) offset = entry.second;
    // A list that is not in the offsets, or is nested too deep, leaves its menu empty; the depth
    // limit also ends the recursion for a list nested in itself.
    if (offset < 0 || depth > FPresetList::kMaxStoredDepth) return;
    int32 presetIndex = 0;
    for (int32 i = 0; i < list->countAllItems(); ++i) {
        FPresetItem* item = list->itemAt(i);
        if (item->isList()) {
            UMenu* sub = newPresetMenu(item->getName());
            fillDepthFirst(sub, item->asList(), current, target, offsets, depth + 1);
            menu->addItem(sub);
            continue;
        }
        addPresetItem(menu, list, presetIndex, offset + presetIndex, current, target);
        // Counts presets alone: i also counts sub-lists and would give wrong tags after the first
        // one.
        ++presetIndex;
    }
}

} // namespace

UMenu* buildPresetMenuBreadthFirst(FPresetList* list, int32 current, FObject* target, UMenu* menu,
                                   bool separatorFirst) {
    if (!menu) menu = newPresetMenu(String());
    if (!list) return menu;
    if (separatorFirst) menu->addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
    std::deque<std::pair<FPresetList*, UMenu*>> queue{{list, menu}};
    int32 flat = 0;
    int32 walked = 0;
    // The limit on walked lists ends the loop even if a list contains itself.
    while (!queue.empty() && walked++ < 100000) {
        auto [level, levelMenu] = queue.front();
        queue.pop_front();
        for (int32 i = 0, n = level->countSubLists(); i < n; ++i) {
            FPresetList* sub = level->getSubList(i);
            if (!sub) continue;
            UMenu* subMenu = newPresetMenu(sub->getName());
            levelMenu->addItem(subMenu);
            queue.emplace_back(sub, subMenu);
        }
        for (int32 p = 0, n = level->countPresets(false); p < n; ++p)
            addPresetItem(levelMenu, level, p, flat + p, current, target);
        // Moves on by this level's own presets, so the next list in the queue starts where
        // listsInOrder puts it.
        flat += level->countPresets(false);
    }
    return menu;
}

UMenu* buildPresetMenuDepthFirst(FPresetList* list, int32 current, FObject* target, UMenu* menu) {
    if (!menu) menu = newPresetMenu(String());
    if (!list) return menu;
    // The offsets are worked out once for the whole tree, because a depth-first walk cannot count
    // breadth-first positions as it goes.
    fillDepthFirst(menu, list, current, target, listsInOrder(list), 0);
    return menu;
}
