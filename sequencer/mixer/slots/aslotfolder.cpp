/*
 * Runs a rack of slots: one value change, tree or stream at the rack becomes a walk over the child
 * slots, and their bypass and active states are folded back into the rack's own values. User edits
 * arrive in notify, which starts the rack bypass or a reset; the skin comes in through the
 * controller part and reaches slot values by path. Restoring from a tree and loading from a stream
 * both pair stored slots with children by position and drop the saved bypass states. Those states,
 * with two flags that are set during a walk or load, are shared by applyBypass,
 * updateBypassFromSlots, reset and the loaders. A child that is not an ASlot still counts but
 * reads as null, so the loops test each slot.
 */
#include "sequencer/mixer/slots/aslotfolder.h"

#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/processors/ichannelprocessor.h"
#include "sequencer/mixer/slots/apluginslot.h"
#include "sequencer/mixer/slots/asendslot.h"
#include "sequencer/mixer/slots/editionlimit.h"
#include "sequencer/mixer/slots/iinsertdevices.h"
#include "sequencer/ui/presets/fpresetpool.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/menus/umenuvalue.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/core/busycursorguard.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "sequencer/win/edition/editionstore.h"

#include <cctype>
#include <cstring>
#include <limits>
#include <string>

CMOBJECT_REGISTER(ASlotFolder, PDeviceNode, 0)

namespace {

// One row per known rack name. A null provider means that the rack has a kind but no slot-provider
// name.
struct RackKind {
    const char8* nodeName;
    const char8* kind;
    const char8* provider;
};

constexpr RackKind kRackKinds[] = {
    {"Inserts", "inserts", ASlotFolder::kInsertSlots},
    {"Sends", "sends", ASlotFolder::kSendSlots},
    {"Outputs", "outputs", ASlotFolder::kOutputSlots},
    {"Foldbacks", "foldbacks", ASlotFolder::kFoldbackSlots},
    {"PLUX Instruments", "synths", nullptr},
};

// Exact, case-sensitive match over the table; null for a null or unlisted name, which getKind
// turns into "unknown" and getSlotProviderName into null.
const RackKind* rackKindOf(const char8* name) {
    if (!name) return nullptr;
    for (const RackKind& entry : kRackKinds)
        if (std::strcmp(entry.nodeName, name) == 0) return &entry;
    return nullptr;
}

// The surplus check's kinds, by a part of the node name (case ignored).
enum class RackKindOfName : int32 { kSends = 0, kInstruments = 1, kInserts = 2 };

// What to say about surplus slots of one kind: the edition key and general text go to
// reportEditionLimit, while channelText is a format that takes the channel's title.
struct SurplusReport {
    const char8* key;
    const char16* text;
    const char16* channelText; // null: always the general text
};

// Indexed by the number of RackKindOfName, so the rows must stay in the enum's order: sends 0,
// instruments 1, inserts 2.
constexpr SurplusReport kSurplusReports[] = {
    {EditionKey::kNumSendsSlotFx, ASlotFolder::kSurplusSendsText, ASlotFolder::kSurplusSendsChannelText},
    {EditionKey::kNumSynthFx, ASlotFolder::kSurplusInstrumentsText, nullptr},
    {EditionKey::kNumInsertsFx, ASlotFolder::kSurplusInsertsText, ASlotFolder::kSurplusInsertsChannelText},
};

bool containsIgnoringCase(const char8* text, const char8* part) {
    if (!text) return false;
    std::string lowered(text);
    std::string wanted(part);
    // Both copies are lowered in place. The cast to unsigned char is needed because std::tolower
    // is undefined for negative values, which a plain char above 127 can have.
    for (std::string* each : {&lowered, &wanted})
        for (char& c : *each) c = char(std::tolower(static_cast<unsigned char>(c)));
    return lowered.find(wanted) != std::string::npos;
}

// "Sends" is tested first and inserts are the fallback, so "Outputs", "Foldbacks" and a null name
// are also treated as inserts. "PLUX Instruments" matches on the part "Instrument".
RackKindOfName surplusKindOf(const char8* name) {
    if (containsIgnoringCase(name, "Sends")) return RackKindOfName::kSends;
    if (containsIgnoringCase(name, "Instrument")) return RackKindOfName::kInstruments;
    return RackKindOfName::kInserts;
}

// The mixer's load progress window, when one is shown, is brought up to date between slots.
void refreshLoadProgress() {
    PLUXMixerDevice* mixer = PLUXMixerDevice::instance();
    UProgressNotifier* progress = mixer ? mixer->getRestoreProgress() : nullptr;
    if (progress && progress->isActive()) progress->advance(0);
}

} // namespace

// Every rack makes its own seven values; the preset list and the presets menu stay null until
// getValue is first asked for "preset". The split between pre- and post-fader slots starts at the
// edition's limit and may later be replaced by a restore, a load or setPreFaderCount.
ASlotFolder::ASlotFolder(const char8* name, FNode* owner)
    : PDeviceNode(name, nullptr, owner), bypass(new UValue), active(new UValue), edit(new UValue),
      resetValue(new UValue), resetWarn(new UValue), summingMode(new UValue), infoList(new UValue),
      firstPostFaderIndex(editionLimit(EditionKey::kNumPreInsertsFx)) {
    setNodeFlag(kNodeNoAutomation, true);
    for (UValue* value : {bypass, active, resetValue}) value->setFlag(UValue::kFlag4000, true);
    infoList->setValue(1);
    // Edits of the rack's values reach notify through their controller.
    attachAllParameters();
}

// The copy gets values of its own rather than sharing the other rack's, because each destructor
// clears the controller of its values and releases them. Saved bypass states, the preset list and
// the presets menu are not taken over.
ASlotFolder::ASlotFolder(const ASlotFolder& other)
    : PDeviceNode(other), bypass(new UValue), active(new UValue), edit(new UValue), resetValue(new UValue),
      resetWarn(new UValue), summingMode(new UValue), infoList(new UValue), channelName(other.channelName),
      firstPostFaderIndex(other.firstPostFaderIndex) {
    setNodeFlag(kNodeNoAutomation, true);
    // The two arrays are read in parallel, so a value added to one must be added to the other at
    // the same position.
    const UValue* from[] = {other.bypass,    other.active,      other.edit,    other.resetValue,
                            other.resetWarn, other.summingMode, other.infoList};
    UValue* to[] = {bypass, active, edit, resetValue, resetWarn, summingMode, infoList};
    for (size_t i = 0; i < sizeof(to) / sizeof(to[0]); ++i) {
        to[i]->setValue(from[i]->getValue());
        to[i]->setFlag(UValue::kFlag4000, from[i]->hasFlag(UValue::kFlag4000));
    }
    // A copy reacts to edits of its own values, as the original does.
    attachAllParameters();
}

// Values are reference counted and may outlive the rack if someone else still holds them. Each is
// therefore cut off from the rack before its reference is given up, or a later change would call
// into a destroyed object.
ASlotFolder::~ASlotFolder() {
    if (presetList) {
        // The list was given this rack and the address of presetTargetPart, a member that dies
        // with the rack, so the link is cut before the release.
        presetList->detachTarget();
        presetList->release();
    }
    if (presetsMenu) {
        presetsMenu->setController(nullptr, kPresetsMenuTag, false);
        presetsMenu->release();
    }
    for (UValue* value : {bypass, active, edit, resetValue, resetWarn, summingMode, infoList}) {
        value->setController(nullptr, value->getTag(), false);
        value->release();
    }
}

// The table is built once and serves every rack: its entries name members, not objects, and the
// query applies them to the rack passed in. A new value needs an entry here as well as a tag, a
// member, and a place in both constructors, the copy arrays and the destructor.
int64 ASlotFolder::getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) {
    static FTranslatedString bypassTitle = {u"Bypass", nullptr};
    static FTranslatedString activeTitle = {u"Active", nullptr};
    static FTranslatedString editTitle = {u"Edit Rack", nullptr};
    static FTranslatedString resetTitle = {u"Reset Rack", nullptr};
    static FTranslatedString resetWarnTitle = {u"Reset Rack with Warning", nullptr};
    static FTranslatedString infoListTitle = {u"Info", nullptr};
    static FTranslatedString summingModeTitle = {u"Summing Mode", nullptr};
    static const PParameterEntry entries[] = {
        {kTagBypass, &parameterMember<ASlotFolder, &ASlotFolder::bypass>, PDeviceParameterName::kBypass,
         &bypassTitle, nullptr, false, true},
        {kTagActive, &parameterMember<ASlotFolder, &ASlotFolder::active>, "active", &activeTitle, nullptr,
         false, true},
        {kTagEdit, &parameterMember<ASlotFolder, &ASlotFolder::edit>, "edit", &editTitle, nullptr, false,
         false},
        {kTagReset, &parameterMember<ASlotFolder, &ASlotFolder::resetValue>, "reset", &resetTitle, nullptr,
         false, true},
        {kTagResetWarn, &parameterMember<ASlotFolder, &ASlotFolder::resetWarn>, "resetWarn", &resetWarnTitle,
         nullptr, false, false},
        {kTagInfoList, &parameterMember<ASlotFolder, &ASlotFolder::infoList>, "infoList", &infoListTitle,
         nullptr, false, false},
        {kTagSummingMode, &parameterMember<ASlotFolder, &ASlotFolder::summingMode>, "summingMode",
         &summingModeTitle, nullptr, false, true},
    };
    static const PParameterTable table{entries, int32(sizeof(entries) / sizeof(entries[0]))};
    return queryParameterTable(table, *this, request, tagOrIndex, name);
}

// Changes of the rack's own values end here and do not go on to PDeviceNode, except those of
// infoList. "active", "edit" and "summingMode" need no action at the moment they change;
// summingMode is read later, by switchOtherSendsOff.
void ASlotFolder::notify(CmObject* sender, int32 message) {
    if (message == UValue::kChanged) {
        if (sender == bypass) {
            applyBypass(bypass->getValue() != 0);
            return;
        }
        if (sender == resetValue) {
            if (resetValue->getValue() != 0) {
                // The trigger goes back to 0 before the work starts, so it can be fired again, and
                // a change message caused by this line finds 0 and does nothing.
                resetValue->setValue(0);
                reset();
            }
            return;
        }
        if (sender == resetWarn) {
            if (resetWarn->getValue() != 0) {
                resetWarn->setValue(0);
                resetWithWarning();
            }
            return;
        }
        if (sender == active || sender == edit || sender == summingMode) return;
    }
    PDeviceNode::notify(sender, message);
}

// Switching on records each slot's own bypass and then bypasses the slots that allow it; switching
// off puts the records back. With slot 0 bypassed and slot 1 not, the record is {true, false}:
// both are bypassed while the rack is, and afterwards slot 0 stays bypassed and slot 1 plays
// again.
void ASlotFolder::applyBypass(bool on) {
    // A second "on" would record the slots as the rack bypass left them, all true, and the user's
    // own states would be lost.
    if (on && bypassSaved) return;
    const int32 count = countSlots();
    const bool hadSaved = bypassSaved;
    savedBypass.resize(size_t(count), false);
    // While this is set, updateBypassFromSlots returns at once. Otherwise a slot reporting back
    // halfway through the walk would show a rack that is only partly bypassed, and the records
    // being filled here would be cleared.
    applyingBypass = true;
    for (int32 i = 0; i < count; ++i) {
        ASlot* slot = getSlot(i);
        if (!slot) continue;
        if (on) {
            savedBypass[size_t(i)] = slot->isBypassed();
            if (!slot->isBypassed() && slot->isBypassable()) slot->setBypass(true);
        } else if (slot->isBypassed()) {
            if (hadSaved)
                slot->setBypass(savedBypass[size_t(i)]);
            else
                savedBypass[size_t(i)] = true;
        }
    }
    applyingBypass = false;
    bypassSaved = on;
}

// Derives the rack's bypass from the slots. Slots that cannot be bypassed have no say, and a rack
// with no bypassable slot counts as not bypassed.
void ASlotFolder::updateBypassFromSlots() {
    if (applyingBypass) return;
    int32 bypassable = 0;
    bool all = true;
    const int32 count = countSlots();
    for (int32 i = 0; i < count; ++i) {
        ASlot* slot = getSlot(i);
        if (!slot || !slot->isBypassable()) continue;
        ++bypassable;
        all = all && slot->isBypassed();
    }
    const int32 now = bypassable > 0 && all ? 1 : 0;
    // Bypass was on and a slot has since been switched back on alone. The records are dropped
    // before the value changes, so that an applyBypass(false) following from it finds nothing to
    // put back and leaves the slots as they are now.
    if (bypass->getValue() == 1 && now == 0) {
        savedBypass.clear();
        bypassSaved = false;
    }
    bypass->setValue(now);
}

// The summing mode, the info value and the pre-fader split survive a reset.
void ASlotFolder::reset() {
    const int32 count = countSlots();
    for (int32 i = 0; i < count; ++i)
        if (ASlot* slot = getSlot(i)) slot->reset();
    // Cleared before bypass goes to 0, so that the change cannot bring back bypass states from
    // before the reset.
    savedBypass.clear();
    bypassSaved = false;
    for (UValue* value : {bypass, active, edit, resetValue, resetWarn}) value->setValue(0);
}

// The results are joined with &=, which does not short-circuit: after a failed write the remaining
// entries are still written, and only the result tells of the failure. The active state is left
// out, since updateActive can derive it from the slots.
bool ASlotFolder::storeAttributes(FAttributes& attributes) {
    bool ok = attributes.setInt(kBypassKey, bypass->getValue());
    ok &= attributes.setInt(kSeparationPositionKey, firstPostFaderIndex);
    const int32 count = countSlots();
    for (int32 i = 0; i < count; ++i)
        if (ASlot* slot = getSlot(i)) ok &= attributes.storeObjectToSubList(kSlotKey, slot, false);
    ok &= attributes.setInt(kSummingModeKey, summingMode->getValue());
    return ok;
}

bool ASlotFolder::restoreAttributes(FAttributes& attributes) {
    return restore(attributes, 0);
}

// Entries missing from the tree leave the present value as it is, and with fewer trees than slots
// the remaining slots are untouched. A caller that wants a clean rack must reset it first, as
// setPresetData does.
bool ASlotFolder::restore(FAttributes& attributes, int32 pasteMode) {
    int32 number = 0;
    if (attributes.getInt(kBypassKey, number)) bypass->setValue(number);
    // The records describe the slots as they were before this restore; put back later, they would
    // overwrite the bypass states the slots are about to read.
    savedBypass.clear();
    bypassSaved = false;
    // A stored position below 0 would put slots before the first one: it reads as no pre-fader
    // slot. One beyond the rack means all of them, as the slot list counts it.
    if (attributes.getInt(kSeparationPositionKey, number)) firstPostFaderIndex = number < 0 ? 0 : number;
    attributes.rewindList(kSlotKey);
    const int32 count = countSlots();
    int32 restored = 0;
    for (int32 i = 0; i < count; ++i) {
        refreshLoadProgress();
        // Each tree handed out is released again in this loop after its slot has read it.
        FAttributes* tree = attributes.getNextFromSubList(kSlotKey);
        if (!tree) break;
        if (ASlot* slot = getSlot(i)) slot->restoreWithMode(*tree, pasteMode);
        tree->release();
        ++restored;
    }
    // The cursor stands behind the restored trees; the trees beyond the rack are never restored.
    if (pasteMode == 0 && restored == count && attributes.getListCount(kSlotKey) > count)
        reportSurplusSlots(attributes);
    attributes.rewindList(kSlotKey);
    if (attributes.getInt(kSummingModeKey, number)) summingMode->setValue(number);
    return true;
}

// Reads on from the list's current position, so it must run straight after the restore loop and
// before the list is rewound. Surplus trees that are empty cause no report, since nothing is lost
// with them.
void ASlotFolder::reportSurplusSlots(FAttributes& attributes) {
    const RackKindOfName kind = surplusKindOf(getName());
    bool holdsSomething = false;
    while (FAttributes* tree = attributes.getNextFromSubList(kSlotKey)) {
        holdsSomething = kind == RackKindOfName::kSends ? ASendSlot::isStoredSendActive(*tree)
                                                        : APluginSlot::storesPlugin(*tree);
        // The tree is released before the loop may end, so stopping early leaks nothing.
        tree->release();
        if (holdsSomething) break;
    }
    if (!holdsSomething) return;
    const SurplusReport& report = kSurplusReports[int32(kind)];
    auto* channel = getParent() && getParent()->isTypeOf("PLUXChannel", true)
                        ? static_cast<PLUXChannel*>(getParent())
                        : nullptr;
    const char16* channelName = channel ? channel->getTitle() : nullptr;
    // The channel's own line needs both a text for this kind and a title that is not empty.
    // Instruments have no such text and always take the general report.
    if (report.channelText && channelName && *channelName) {
        String text;
        text.printf(report.channelText, channelName);
        reportLoadLine(text);
        return;
    }
    reportEditionLimit(report.key, ConstString(report.text));
}

// Rewinds the list before and after the search, so the caller finds it at its start and loses any
// position it had.
bool ASlotFolder::hasActiveSend(FAttributes& attributes) {
    attributes.rewindList(kSlotKey);
    bool found = false;
    while (FAttributes* tree = attributes.getNextFromSubList(kSlotKey)) {
        found = ASendSlot::isStoredSendActive(*tree);
        tree->release();
        if (found) break;
    }
    attributes.rewindList(kSlotKey);
    return found;
}

// The two updates also run after a failed load, because slots read before the failure may already
// have changed.
bool ASlotFolder::load(CmArchive& archive) {
    const bool loaded = loadRecord(archive);
    updateBypassFromSlots();
    updateActive(false);
    return loaded && archive.checkStream() == 0;
}

// Reads the version, the block size and then, inside the block, the bypass value, the pre-fader
// split, the slot count and the slot records. Once the block's end is known, the stream is moved
// there even when reading fails, so what follows the rack can still be read.
bool ASlotFolder::loadRecord(CmArchive& archive) {
    FStream* stream = archive.getStream();
    int32 version = 0;
    if (!stream || !stream->readInt32(version) || version > kMaxBinaryVersion) return false;
    // The size block must lie within what the stream still holds; the stream goes on behind it
    // whatever was read inside.
    int32 size = 0;
    if (!stream->readInt32(size) || size < 0) return false;
    int64 start = 0;
    if (stream->tell(&start) != kResultOk) return false;
    const int64 remaining = stream->remainingBytes();
    // A negative remainder skips this comparison; otherwise a size larger than the rest of the
    // stream is refused before anything in the rack changes.
    if (remaining >= 0 && size > remaining) return false;
    // Measured from behind the size field: with start 8 and size 100 the block ends at 108. The
    // sum is made in 64 bits, so a large size cannot overflow it.
    const int64 end = start + size;

    bool loaded = bypass->load(archive);
    savedBypass.clear();
    bypassSaved = false;
    int32 position = 0;
    int32 stored = 0;
    loaded = loaded && stream->readInt32(position) && stream->readInt32(stored);
    // As in the attribute form: a position below 0 reads as no pre-fader slot.
    if (loaded) firstPostFaderIndex = position < 0 ? 0 : position;
    // The stored count is only compared: the loop ends at the first slot the rack does not have,
    // and at the end of the block (a slot's record lies inside it).
    for (int32 i = 0; loaded && i < stored; ++i) {
        ASlot* slot = getSlot(i);
        int64 at = 0;
        if (!slot || stream->tell(&at) != kResultOk || at >= end) {
            loaded = false;
        } else if (presetLoadMode) {
            loaded = slot->loadPreset(archive);
        } else {
            refreshLoadProgress();
            loaded = slot->load(archive);
        }
    }
    int64 at = 0;
    // A slot record that ran past the block is broken.
    if (loaded && (stream->tell(&at) != kResultOk || at > end)) loaded = false;
    const bool behind = stream->seek(end, FStream::kSeekSet, nullptr) == kResultOk;
    return loaded && behind;
}

bool ASlotFolder::save(CmArchive& archive) {
    return archive.checkStream() == 0;
}

// The mode is passed in a member because loadRecord, reached through load, chooses between the
// slot's loadPreset and load by it. It must be cleared again, or the next project load would read
// its slots as presets.
bool ASlotFolder::loadAsPreset(CmArchive& archive) {
    presetLoadMode = true;
    const bool loaded = load(archive);
    presetLoadMode = false;
    return loaded;
}

bool ASlotFolder::resetWithWarning() {
    // Answer 1 is kResetButton; any other answer leaves the rack alone.
    if (askUser(kResetQuestion, AlertKinds::kQuestion, kResetButton, kNoButton) != 1) return false;
    reset();
    return true;
}

// The group edit encloses the single edits, so everything that returns early must do so before
// beginGroupEdit, and the walk itself must always reach endGroupEdit.
void ASlotFolder::switchOtherSendsOff(ASlot* switchedOn) {
    if (summingMode->getValue() != 0) return;
    IMainLoop* loop = IMainLoop::instance();
    if (loop && loop->getModifiers() == IMainLoop::kShift) return;
    beginGroupEdit(-1);
    const int32 count = countSlots();
    for (int32 i = 0; i < count; ++i) {
        ASlot* slot = getSlot(i);
        if (!slot || slot == switchedOn || !slot->isActive()) continue;
        UValue* on = slot->findValue(ASlot::kOnName);
        if (!on) continue;
        on->beginEdit();
        on->setValueWith(0, true);
        on->endEdit(true);
    }
    endGroupEdit();
}

// Looks in three places in turn: the rack's own values, the two preset names, then a path split at
// its first colon. "slot3:bypass" gives the object "slot3" and asks it for "bypass"; the rest may
// hold further colons, which are left to the slot.
UValue* ASlotFolder::getValue(const char8* name) {
    if (!name) return nullptr;
    if (UValue* value = findValue(name)) return value;
    if (std::strcmp(name, "preset") == 0) {
        if (!presetList) {
            FPresetList* list = FPresetPool::instance()->getPresetList(kPresetListName, 1);
            if (!list) return nullptr;
            // Kept for the rack's lifetime once made. It must be set before buildPresetsMenu is
            // called, which does nothing without it.
            presetList = new UPresetListValue(this, list, &presetTargetPart, 0);
            buildPresetsMenu();
        }
        return presetList;
    }
    if (std::strcmp(name, "presets") == 0) return presetsMenu;
    const char8* colon = std::strchr(name, ':');
    if (!colon) return nullptr;
    const std::string head(name, size_t(colon - name));
    ASlot* slot = getObject(head.c_str());
    return slot ? slot->getValue(colon + 1) : nullptr;
}

FAttributes* ASlotFolder::getPresetData() {
    auto* tree = new FAttributes;
    storeAttributes(*tree);
    tree->convertObjectsForArchive();
    return tree;
}

// The lists are rewound first because the same tree may have been read before, and a list left at
// its end would yield no slots. The reset comes before the restore so that slots without a stored
// tree end up empty.
bool ASlotFolder::setPresetData(ASlotFolder* target, CmObject* data) {
    if (!data || !data->isTypeOf("FAttributes", true)) return false;
    BusyCursorGuard busy;
    auto* tree = static_cast<FAttributes*>(data);
    ASlotFolder* rack = target ? target : this;
    tree->rewindLists();
    rack->reset();
    rack->restore(*tree, 1);
    return true;
}

CmObject* ASlotFolder::PresetTargetPart::getPresetData(FObject*) {
    return owner->getPresetData();
}

// A target that is not a rack falls back to the owner, as no target does.
bool ASlotFolder::PresetTargetPart::setPresetData(FObject* target, CmObject* data) {
    FObject* object = target ? target : owner;
    return owner->setPresetData(
        object->isTypeOf("ASlotFolder", true) ? static_cast<ASlotFolder*>(object) : owner, data);
}

// Can be called again: the menu value is made once and only its menu is replaced, so views that
// hold the value keep it.
void ASlotFolder::buildPresetsMenu() {
    if (!presetList) return;
    UMenu* menu = presetList->buildPresetMenu();
    if (!menu) return;
    menu->addItem(String(kResetInsertsTitle), kResetInsertsTag, this);
    if (!presetsMenu) {
        presetsMenu = new UMenuValue(nullptr, UMenuValue::kPopupMessages);
        presetsMenu->setController(this, kPresetsMenuTag, false);
    }
    presetsMenu->setMenu(menu);
    menu->release();
}

// The controller part is a member without a life of its own, so the reference is counted on the
// rack, which stays alive as long as the interface is held.
tresult ASlotFolder::queryInterface(const TUID& iid, void** obj) {
    if (iid == IController::iid) {
        addRef();
        *obj = static_cast<IController*>(&rackControllerPart);
        return kResultOk;
    }
    return PDeviceNode::queryInterface(iid, obj);
}

FUnknown* ASlotFolder::RackControllerPart::getObject(const char8* name) {
    ASlot* slot = owner->getObject(name);
    return slot ? static_cast<FUnknown*>(slot->getController()) : nullptr;
}

namespace {
// One maker for all racks, held as a plain pointer and never deleted here, so it must stay alive
// until it is replaced or set to null.
ASlotFolder::SlotViewMaker* slotViewMaker = nullptr;
} // namespace

void ASlotFolder::setSlotViewMaker(SlotViewMaker* maker) {
    slotViewMaker = maker;
}

ASlotFolder::SlotViewMaker* ASlotFolder::getSlotViewMaker() {
    return slotViewMaker;
}

// The name may have text before "SlotDragView" and after the digits: "SlotDragView3" makes the
// view for index 2. Without an installed maker no name is accepted.
UView* ASlotFolder::createView(const char8* name, UIViewElement* element) {
    constexpr const char8* kDragView = "SlotDragView";
    const char8* found = name ? std::strstr(name, kDragView) : nullptr;
    if (!found || !slotViewMaker) return nullptr;
    int64 number = 0;
    bool digits = false;
    for (const char8* digit = found + std::strlen(kDragView); *digit >= '0' && *digit <= '9'; ++digit) {
        digits = true;
        number = number * 10 + (*digit - '0');
        // Leaving as soon as the number passes the slot count also keeps a long row of digits from
        // overflowing.
        if (number > countSlots()) return nullptr;
    }
    // A number that names no slot of the rack makes no view.
    if (!digits || number < 1) return nullptr;
    return slotViewMaker->makeSlotDragView(this, int32(number - 1), element);
}

// Unlike createView, the whole name must fit: "slot3" is index 2, while "slot3x" and "slot" alone
// are refused. "slot0" becomes index -1, for which getSlot returns null.
ASlot* ASlotFolder::getObject(const char8* name) {
    constexpr size_t kPrefix = 4; // "slot"
    if (!name || std::strncmp(name, "slot", kPrefix) != 0 || name[kPrefix] == 0) return nullptr;
    int64 number = 0;
    for (const char8* digit = name + kPrefix; *digit; ++digit) {
        if (*digit < '0' || *digit > '9') return nullptr;
        number = number * 10 + (*digit - '0');
        // Far beyond any rack: no slot.
        if (number > std::numeric_limits<int32>::max()) return nullptr;
    }
    return getSlot(int32(number) - 1);
}

const char8* ASlotFolder::getKind() {
    const RackKind* entry = rackKindOf(getName());
    return entry ? entry->kind : "unknown";
}

const char8* ASlotFolder::getSlotProviderName() {
    const RackKind* entry = rackKindOf(getName());
    return entry ? entry->provider : nullptr;
}

int32 ASlotFolder::countSlots() {
    return countChildren();
}

// The guarded way to a slot: null for an index outside the rack and for a child that is not an
// ASlot. Callers rely on this and pass unchecked indexes.
ASlot* ASlotFolder::getSlot(int32 index) {
    FNode* child = index >= 0 && index < countChildren() ? childAt(index) : nullptr;
    return child && child->isTypeOf("ASlot", true) ? static_cast<ASlot*>(child) : nullptr;
}

bool ASlotFolder::isInsertRack() {
    const char8* name = getName();
    return name && std::strcmp(name, "Inserts") == 0;
}

// Decided by position alone: with a split of 6, the slots at indexes 0 to 5 are pre-fader. A slot
// of another rack has no position here and gives false.
bool ASlotFolder::isPreFader(ASlot* slot) {
    if (!slot || !isInsertRack()) return false;
    const int32 position = indexOfChild(slot);
    return position >= 0 && position < firstPostFaderIndex;
}

void ASlotFolder::setChannelName(const String& name) {
    channelName.assign(name);
    const int32 count = countSlots();
    for (int32 i = 0; i < count; ++i)
        if (ASlot* slot = getSlot(i)) slot->setChannelName(name);
}

void ASlotFolder::setStereoPannerMode(int32 mode) {
    const int32 count = countSlots();
    for (int32 i = 0; i < count; ++i)
        if (ASlot* slot = getSlot(i)) slot->setStereoPannerMode(mode);
}

// The range is cut to the rack, so a negative first or a last beyond the end is allowed. The
// preset, reset and edit values are disabled for the whole rack even when only some of its slots
// are frozen.
void ASlotFolder::setFrozen(bool frozen, bool releaseResources, int32 first, int32 last, bool keepOnState) {
    for (int32 i = first < 0 ? 0 : first; i <= last && i < countSlots(); ++i)
        if (ASlot* slot = getSlot(i)) slot->setFrozen(frozen, releaseResources, keepOnState);
    for (UValue* value : {static_cast<UValue*>(presetList), resetValue, resetWarn, edit})
        if (value) value->plugSetEnabled(!frozen);
}

void ASlotFolder::updateActive(bool forceOn) {
    if (forceOn) {
        active->setValue(1);
        return;
    }
    int32 now = 0;
    const int32 count = countSlots();
    for (int32 i = 0; i < count && now == 0; ++i)
        if (ASlot* slot = getSlot(i); slot && slot->isActive()) now = 1;
    active->setValue(now);
}

// Slots of other types are passed over, so this can be called on a rack of any kind.
void ASlotFolder::refreshSendDestinations(PluxProcessNode* caller) {
    const int32 count = countSlots();
    for (int32 i = 0; i < count; ++i) {
        ASlot* slot = getSlot(i);
        if (slot && slot->isTypeOf("ASendSlot", true))
            static_cast<ASendSlot*>(slot)->updateDestination(caller);
    }
}

void ASlotFolder::refresh() {
    updateBypassFromSlots();
    updateActive(false);
}

// The type is checked before the cast; an index without a slot, or a slot that holds no plug-ins,
// gives null and changes nothing.
PDevice* ASlotFolder::loadPluginIntoSlot(const FUID& classId, int32 index, bool activate, bool openEditor) {
    ASlot* slot = getSlot(index);
    if (!slot || !slot->isTypeOf("APluginSlot", true)) return nullptr;
    return static_cast<APluginSlot*>(slot)->loadPlugin(classId, activate, openEditor, false);
}

bool ASlotFolder::allSlotsEmpty() {
    const int32 count = countSlots();
    for (int32 i = 0; i < count; ++i)
        if (ASlot* slot = getSlot(i); slot && !slot->isEmpty()) return false;
    return true;
}

bool ASlotFolder::getSlotClassID(int32 index, FUID& classId) {
    ASlot* slot = getSlot(index);
    PDevice* device = slot && slot->isTypeOf("APluginSlot", true) ? slot->getSlotDevice() : nullptr;
    IInsertDevices* host = IInsertDevices::instance();
    return device && host && host->getClassId(device, classId);
}

int32 ASlotFolder::countDevicesNamed(const char8* name) {
    if (!name) return 0;
    int32 found = 0;
    const int32 count = countSlots();
    for (int32 i = 0; i < count; ++i) {
        ASlot* slot = getSlot(i);
        PDevice* device = slot ? slot->getSlotDevice() : nullptr;
        if (device && device->getName() && std::strcmp(device->getName(), name) == 0) ++found;
    }
    return found;
}

// Tells same-named devices apart by their order. With "EQ", "Comp", "EQ" in the slots, the first
// "EQ" gives 0 and the second 1. An "EQ" that is in no slot gives 2 - 1 = 1, and a name not found
// in the rack gives -1.
int32 ASlotFolder::occurrenceOf(PDevice* device) {
    const int32 count = countSlots();
    if (count == 0) return -1;
    const char8* name = device ? device->getName() : nullptr;
    if (!name) return -1;
    int32 before = 0;
    for (int32 i = 0; i < count; ++i) {
        ASlot* slot = getSlot(i);
        PDevice* held = slot ? slot->getSlotDevice() : nullptr;
        if (!held) continue;
        // The device itself is compared by address before the names, so it never counts itself.
        if (held == device) return before;
        if (held->getName() && std::strcmp(held->getName(), name) == 0) ++before;
    }
    return countDevicesNamed(name) - 1;
}

// Takes one of two ways per device: a channel processor closes its own editor, while other devices
// are closed through the slot's switch.
void ASlotFolder::closeAllEditors() {
    // Closing is no edit of the user's: the application's observer does not hear it.
    UValueEditSuppression programmatic;
    const int32 count = countSlots();
    for (int32 i = 0; i < count; ++i) {
        ASlot* slot = getSlot(i);
        PDevice* device = slot ? slot->getSlotDevice() : nullptr;
        if (!device) continue;
        if (IChannelProcessor* processor = IChannelProcessor::of(device)) {
            processor->closeProcessorEditor();
            continue;
        }
        // A plug-in's editor follows its slot's "edit" switch (the plug-in device lies above
        // the mixer): switching it off closes the window.
        UValue* edit =
            slot->isTypeOf("APluginSlot", true) ? static_cast<APluginSlot*>(slot)->getEditValue() : nullptr;
        if (edit && edit->getValue() != 0) edit->setValueWith(0, true);
    }
}

// Only devices that are channel processors give up their component; the slots keep their devices.
void ASlotFolder::releasePlugins() {
    const int32 count = countSlots();
    for (int32 i = 0; i < count; ++i) {
        ASlot* slot = getSlot(i);
        PDevice* device = slot ? slot->getSlotDevice() : nullptr;
        if (IChannelProcessor* processor = IChannelProcessor::of(device)) processor->releaseComponent();
    }
}

bool ASlotFolder::isInactive() const {
    return active->getValue() == 0;
}

IChannelSlot* ASlotFolder::SlotListPart::getSlot(int32 index) const {
    ASlot* slot = owner->getSlot(index);
    return slot ? slot->getChannelSlot() : nullptr;
}

// The smaller of the split and the slot count, since a stored split may lie beyond the rack: 6
// with 4 slots gives 4. Racks other than "Inserts" give 0 whatever their split is.
int32 ASlotFolder::SlotListPart::countPreFaderSlots() const {
    if (!owner->isInsertRack()) return 0;
    const int32 count = owner->countSlots();
    return owner->firstPostFaderIndex < count ? owner->firstPostFaderIndex : count;
}
