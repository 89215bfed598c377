// The mixer's named lookups, the reactions to its own values and the settings it pushes to every
// channel: record enable across the audio channels, listen, meters, fader range, studio sends and
// unique bus names.
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/channels/iprocesschannelowner.h"
#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/levels/pluxfadercurve.h"
#include "sequencer/mixer/engine/levels/pluxvolumevalue.h"
#include "sequencer/mixer/engine/mixerdevice/pdefaultoutputcontroller.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/halyx/halyxenginesuspension.h"
#include "sequencer/mixer/ports/pport.h"
#include "sequencer/mixer/ports/pportregistry.h"
#include "sequencer/mixer/processors/ichannelpanner.h"
#include "sequencer/mixer/slots/asendslot.h"
#include "sequencer/mixer/slots/aslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/core/busycursorguard.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// Whether the plug-in slots ask before a plug-in is discarded ("askDiscardPlugin").
bool askBeforeDiscardingPlugins = false;

const char16* text16(const char8* text) {
    return WideLiteralCache::instance()->wideString(text);
}

// A name that is prefix followed by a decimal number (at least one digit, nothing after it);
// false otherwise.
bool numberAfter(const char8* name, const char8* prefix, int32& number) {
    // A null name is no match, and number is written only on success, so a caller's preset
    // survives a failed match. With an empty prefix this becomes a plain test for a decimal
    // number.
    if (!name) return false;
    const size_t length = std::strlen(prefix);
    if (std::strncmp(name, prefix, length) != 0) return false;
    const char8* digits = name + length;
    if (*digits == 0) return false;
    long long value = 0;
    for (const char8* c = digits; *c; ++c) {
        if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
        value = value * 10 + (*c - '0');
        // Checked after every digit, so value is at most INT_MAX when it is next multiplied by ten
        // and the long long cannot overflow: "2147483647" passes, "2147483648" returns false.
        if (value > INT_MAX) return false;
    }
    number = static_cast<int32>(value);
    return true;
}

// A missing value reads as off, so callers can pass the result of a lookup straight in.
bool isSettingOn(UValue* value) {
    return value && value->getValue() > 0;
}

// The edits inside one scope form one group edit (one edit time for all of them).
class GroupEditScope {
public:
    GroupEditScope() { beginGroupEdit(-1.0); }
    ~GroupEditScope() { endGroupEdit(); }
    // Not copyable, because a copy's destructor would end the group a second time.
    GroupEditScope(const GroupEditScope&) = delete;
    GroupEditScope& operator=(const GroupEditScope&) = delete;
};

// The value `name` of slot number `number` (1-based) of a rack; null when there is none.
UValue* slotValue(ASlotFolder* rack, int32 number, const char8* name) {
    if (!rack || number < 1 || number > rack->countSlots()) return nullptr;
    // Callers count slots from 1 and the rack counts from 0: number 3 reads getSlot(2).
    ASlot* slot = rack->getSlot(number - 1);
    return slot ? slot->getValue(name) : nullptr;
}

// The type is checked before the cast, so null and values of another type both come back as null.
PLUXVolumeValue* asVolume(UValue* value) {
    return value && value->isTypeOf("PLUXVolumeValue") ? static_cast<PLUXVolumeValue*>(value) : nullptr;
}

// One fader and the gain it stood at before a change of law.
struct FaderGain {
    // Borrowed from its channel without a reference, so a list of these must not outlive the call
    // that built it.
    PLUXVolumeValue* fader;
    double gain;
};

void noteFader(std::vector<FaderGain>& faders, UValue* value) {
    if (PLUXVolumeValue* fader = asVolume(value)) faders.push_back({fader, fader->getGain()});
}

// withSlots adds the level of every slot in the four racks. Slots that have no volume value drop
// out in noteFader, so the racks need no separate treatment.
void noteChannelFaders(std::vector<FaderGain>& faders, PLUXChannel* channel, bool withSlots) {
    if (!channel) return;
    noteFader(faders, channel->getVolumeValue());
    if (!withSlots) return;
    for (ASlotFolder* rack : {channel->getInsertFolder(), channel->getSendFolder(),
                              channel->getOutputFolder(), channel->getFoldbackFolder()}) {
        if (!rack) continue;
        for (int32 number = 1; number <= rack->countSlots(); ++number)
            noteFader(faders, slotValue(rack, number, ASendSlot::kVolumeName));
    }
}

} // namespace

//------------------------------------------------------------------------------------------------
// Named lookups

UValue* PLUXMixerDevice::makeLookupValue(UValue* made, int32 tag) {
    // The tag given here is what notify switches on. The caller has already stored the new value
    // in its member, and the recount below relies on that: it fills only members that are not
    // null.
    made->setController(this, tag, false);
    if (tag != kTagAskDiscardPlugin) {
        made->setValue(0);
        // Counts at once, so a value first asked for late in a session starts with the channels'
        // real state instead of 0.
        recountRecordEnable();
    } else {
        made->setValue(askBeforeDiscardingPlugins ? 1 : 0);
    }
    return made;
}

void PLUXMixerDevice::releaseLookupValues() {
    // The casts give all four entries one pointer type, without which the braced list could not be
    // deduced.
    for (UValue* value : {allRecordEnable, static_cast<UValue*>(audioChannelCount),
                          static_cast<UValue*>(recordEnableCount), askDiscardPlugin}) {
        if (!value) continue;
        // Detached before the release: if someone else still holds a reference, later changes of
        // the value no longer go to this mixer.
        value->setController(nullptr, value->getTag(), false);
        value->release();
    }
    // With the members null, a second call finds nothing to release, the recount skips them, and
    // getValue would make new ones.
    allRecordEnable = nullptr;
    audioChannelCount = nullptr;
    recordEnableCount = nullptr;
    askDiscardPlugin = nullptr;
    if (channelClipboard) channelClipboard->release();
    channelClipboard = nullptr;
}

// The two counts, the all-record-enable value and the ask value are made on first request and kept
// in their members, so later requests for the name return the same object. Names not handled here
// go to the base class.
UValue* PLUXMixerDevice::getValue(const char8* name) {
    if (!name) return nullptr;
    auto is = [name](const char8* wanted) { return std::strcmp(name, wanted) == 0; };
    if (is(PDeviceParameterName::kReadEnable)) return getReadEnableValue();
    if (is(PDeviceParameterName::kWriteEnable)) return getWriteEnableValue();
    if (is(kMeterFastName)) return getParameterValue(kTagMeterFast);
    if (is(kMeterHoldName)) return getParameterValue(kTagMeterHold);
    if (is(kMeterHoldModeName)) return getParameterValue(kTagMeterHoldMode);
    if (is(kAllRecordEnableName)) {
        if (!allRecordEnable) makeLookupValue(allRecordEnable = new UValue, kTagAllRecordEnable);
        return allRecordEnable;
    }
    if (is(kRecordEnableCountName)) {
        if (!recordEnableCount)
            makeLookupValue(recordEnableCount = new UIntValue(0, INT_MAX), kTagRecordEnableCount);
        return recordEnableCount;
    }
    if (is(kAudioChannelCountName)) {
        if (!audioChannelCount)
            makeLookupValue(audioChannelCount = new UIntValue(0, INT_MAX), kTagAudioChannelCount);
        return audioChannelCount;
    }
    if (is(kAskDiscardPluginName)) {
        if (!askDiscardPlugin) makeLookupValue(askDiscardPlugin = new UValue, kTagAskDiscardPlugin);
        return askDiscardPlugin;
    }
    return PMixerDevice::getValue(name);
}

bool PLUXMixerDevice::checkCondition(const char8* name) {
    int32 number = 0;
    // The number in the name is 1-based: "hasInputChannel2" asks for getInputChannel(1), and
    // "hasInputChannel0" is false.
    if (numberAfter(name, "hasInputChannel", number)) return number >= 1 && getInputChannel(number - 1);
    return false;
}

// Returns the channel's controller, not the channel itself. Channel numbers start at 1, so
// "outputChannel1" is getOutputChannel(0); number 0, a missing channel and an unknown name all
// give null.
FUnknown* PLUXMixerDevice::getObject(const char8* name) {
    if (!name) return nullptr;
    if (std::strcmp(name, "defaultOutputChannel") == 0) {
        PDefaultOutputController* controller = PDefaultOutputController::instance();
        return controller ? controller->getController() : nullptr;
    }
    int32 number = 0;
    PLUXChannel* channel = nullptr;
    if (numberAfter(name, "outputChannel", number))
        channel = number >= 1 ? getOutputChannel(number - 1) : nullptr;
    else if (numberAfter(name, "fxReturnChannel", number))
        channel = number >= 1 ? getFxChannel(number - 1) : nullptr;
    return channel ? channel->getController() : nullptr;
}

// Finds a port by the name of the plug-in device that owns it, ignoring case, with an optional
// trailing number that picks one of several matches: "Synth 2" is the second matching port of
// "Synth", plain "Synth" the first.
PPort* PLUXMixerDevice::findPluginPort(const char8* name, bool output) {
    if (!name || !*name) return nullptr;
    if (PStudio* studio = PStudio::instance())
        if (studio->findDevice(name)) return nullptr;
    std::string wanted(name);
    int32 index = 0;
    const size_t blank = wanted.rfind(' ');
    int32 number = 0;
    // Only a last word made wholly of digits is cut off as a number; otherwise the whole text
    // stays the wanted name and index stays 0.
    if (blank != std::string::npos && numberAfter(wanted.c_str() + blank + 1, "", number)) {
        index = number - 1;
        wanted.resize(blank);
    }
    // Number 0 gives index -1, which no port can match.
    if (index < 0) return nullptr;
    PPortRegistry* registry = PPortRegistry::peekInstance();
    if (!registry) return nullptr;
    for (int32 i = 0; i < registry->countPorts(); ++i) {
        PPort* port = registry->getPort(i);
        if (!port || port->isSource() != output) continue;
        PDeviceNode* owner = port->getOwner();
        PDeviceNode* device = owner ? owner->getDevice() : nullptr;
        if (!device || !device->isTypeOf("PluxCtrlEffect")) continue;
        const char8* deviceName = device->getName();
        if (!deviceName || strcasecmp(deviceName, wanted.c_str()) != 0) continue;
        // Counts down over matching ports only: for "Synth 3" index starts at 2, two matches lower
        // it to 0 and the third is returned.
        if (index-- == 0) return port;
    }
    return nullptr;
}

//------------------------------------------------------------------------------------------------
// The reactions to the mixer's values

void PLUXMixerDevice::notify(CmObject* sender, int32 message) {
    PMixerDevice::notify(sender, message);
    UValue* value = UValue::cast(sender);
    // Other senders and other messages end here, so only a changed value marks the mixer as
    // modified.
    if (!value || message != UValue::kChanged) return;
    setModified();
    const int32 v = value->getValue();
    switch (value->getTag()) {
    case kTagMeterPosition:
        setMeterPosition(v);
        break;
    case kTagDelayCompConstrained:
        setDelayCompensationLimit(v > 0, delayThreshold);
        break;
    case kTagListenPos:
        // getChannel returns null past the last channel, which ends this loop and the like ones
        // below; there is no separate count to keep in step.
        for (int32 i = 0; PLUXChannel* channel = getChannel(i); ++i)
            if (UValue* position = channel->getValueById(PLUXChannel::kIdListenPos)) position->setValue(v);
        break;
    case kTagListenDisplay:
    case kTagListenEnable:
        // A change of either value, to whatever number, ends every listen and puts both back to 0.
        // setListenEnabled uses this path on purpose.
        for (int32 i = 0; PLUXChannel* channel = getChannel(i); ++i) channel->switchListenOff();
        listenEnable->setValue(0);
        listenDisplay->setValue(0);
        break;
    case kTagMeterFast:
        setMeterFallback(isSettingOn(meterFast) ? fastFallback : slowFallback);
        break;
    case kTagMeterHold:
        if (!isSettingOn(meterHold)) resetMeters(true, true);
        break;
    case kTagResetMixer:
        // The conditions run from left to right, so the user is not asked again while a reset is
        // already waiting. The reset is only requested here, not carried out inside the
        // notification.
        if (v > 0 && !deferredReset &&
            askUser(text16("Are you sure you want to reset all PLUX?"), AlertKinds::kQuestion,
                    text16("Reset"), text16("No")) == 1)
            requestDeferredReset();
        break;
    case kTagAllRecordEnable:
        setAllRecordEnable(v > 0);
        break;
    case kTagAskDiscardPlugin:
        // Kept in the file-wide flag, so the choice survives the release of the lookup value and
        // seeds the next one made.
        askBeforeDiscardingPlugins = v > 0;
        break;
    case kTagCopy:
        copySelectedChannel(v > 0);
        break;
    case kTagPaste:
        pasteToSelectedChannels();
        break;
    case kTagInit:
        initSelectedChannels(v > 0);
        break;
    default:
        break;
    }
}

void PLUXMixerDevice::copySelectedChannel(bool on) {
    UValue* paste = getParameterValue(kTagPaste);
    PMixerChannel* selected = getSelectedChannel(0);
    // Checked before the on flag: with no suitable channel selected, even switching copy off
    // empties the clipboard and withdraws paste.
    if (!selected || !selected->isTypeOf("PLUXChannel")) {
        if (channelClipboard) channelClipboard->release();
        channelClipboard = nullptr;
        if (paste) paste->setValue(0);
        return;
    }
    if (!on) return;
    if (!channelClipboard) channelClipboard = new FAttributes;
    // The clipboard object is reused, so attributes left from the channel copied before must go
    // first, or they would mix with the new ones.
    channelClipboard->removeAll();
    static_cast<PLUXChannel*>(selected)->storeAttributes(*channelClipboard);
    channelClipboard->convertObjectsForArchive();
    if (paste) paste->setValue(1);
}

void PLUXMixerDevice::pasteToSelectedChannels() {
    PMixerChannel* first = getSelectedChannel(0);
    if (!first || !channelClipboard) return;
    {
        BusyCursorGuard busy;
        HalyxEngineSuspension suspension;
        std::vector<PLUXChannel*> targets;
        // The targets are gathered before anything is restored, so the set stays fixed even if
        // restoring settings touches the selection.
        for (int32 i = 0; PLUXChannel* channel = getChannel(i); ++i)
            if (channel->isSelected()) targets.push_back(channel);
        for (PLUXChannel* channel : targets) {
            // Every target reads the same clipboard, so its lists go back to the start each time;
            // otherwise the second channel would begin where the first stopped reading.
            channelClipboard->rewindLists();
            channel->restoreSettings(*channelClipboard, PLUXChannel::kRestoreExisting, 0);
        }
        // A separate pass, so that each channel updates its state only after all targets have
        // their new settings.
        for (PLUXChannel* channel : targets) channel->updateState();
    }
    // The pasted settings carry the listens: the display follows them.
    updateListenDisplay(nullptr);
    selectChannel(first);
    if (UValue* paste = getParameterValue(kTagPaste)) paste->setValue(channelClipboard ? 1 : 0);
}

void PLUXMixerDevice::initSelectedChannels(bool on) {
    if (!on) return;
    PMixerChannel* first = getSelectedChannel(0);
    if (!first) return;
    // A second selected channel is enough to choose the question for several channels; the code
    // below handles exactly one.
    if (getSelectedChannel(1)) {
        if (askUser(text16("More than one channel are selected!\nAre you sure you want to "
                           "reset the selected Channels?"),
                    AlertKinds::kQuestion, text16("Reset"), text16("No")) == 1)
            resetSelectedChannels();
        return;
    }
    if (askUser(text16("Are you sure you want to reset this Channel?"), AlertKinds::kQuestion,
                text16("Reset"), text16("No")) != 1)
        return;
    if (first->isTypeOf("PLUXChannel")) {
        auto* channel = static_cast<PLUXChannel*>(first);
        channel->resetChannel(true);
        channel->updateState();
    }
    selectChannel(first);
}

//------------------------------------------------------------------------------------------------
// Record enable

void PLUXMixerDevice::setAllRecordEnable(bool on) {
    // A locked take keeps every track as it is; the recount puts the value back to what the
    // channels say.
    if (recordLocked) {
        recountRecordEnable();
        return;
    }
    // With no audio channels there is nothing to switch, so the recount takes back the value the
    // user has just set.
    if (countAudioChannels() == 0) {
        recountRecordEnable();
        return;
    }
    // As edits, so that every channel's own reaction (its record file, the recorder) follows.
    {
        // Declared before the journal batch, so it is destroyed after it: the batch finishes while
        // the group edit is still open.
        GroupEditScope group;
        // Every channel prepares or discards its record file: the take journal is replaced once.
        PLUXRecorder::JournalBatch batch(PLUXRecorder::instance());
        // Only channels that differ are edited: with states 1, 0, 1 and on true, just the second
        // gets an edit.
        for (int32 i = 0; PLUXChannel* channel = getAudioChannel(i); ++i)
            if (UValue* recordEnable = channel->getValueById(IMixerChannel::kRecordEnableTag))
                if ((recordEnable->getValue() > 0) != on) recordEnable->plugSetValueEdited(on ? 1 : 0);
    }
    // Going through getValue makes the value if nobody has asked for it yet, so the request that
    // follows always finds something to recount. The recount then corrects this provisional
    // setting if some channel did not follow.
    getValue(kAllRecordEnableName)->setValue(on ? 1 : 0);
    requestRecount();
}

void PLUXMixerDevice::toggleAllRecordEnable() {
    // Decided from the channels themselves: "allRecordEnable" is counted only at the idle pass,
    // so made just now or with a recount pending it would not say whether every channel is
    // record-enabled. Channels whose record enable cannot be changed do not count.
    bool any = false;
    bool allOn = true;
    for (int32 i = 0; PLUXChannel* channel = getAudioChannel(i); ++i) {
        UValue* recordEnable = channel->getValueById(IMixerChannel::kRecordEnableTag);
        if (!recordEnable || !recordEnable->plugIsEnabled()) continue;
        any = true;
        if (!isSettingOn(recordEnable)) allOn = false;
    }
    // Switches off only when every changeable channel is on: on, on gives off, while on, off gives
    // on. With no changeable channel it asks for on.
    setAllRecordEnable(!(any && allOn));
}

bool PLUXMixerDevice::isAllRecordEnableOn() const {
    return allRecordEnable && allRecordEnable->getValue() > 0;
}

void PLUXMixerDevice::recountRecordEnable() {
    if (allRecordEnable || recordEnableCount) {
        int32 enabled = 0;
        bool anyOff = false;
        bool any = false;
        for (int32 i = 0; PLUXChannel* channel = getAudioChannel(i); ++i) {
            UValue* input = channel->getValueById(IProcessChannelOwner::kInputBusTag);
            // Channels without an input bus are left out altogether, so they neither raise the
            // count nor keep the all-on value from being 1.
            if (!input || input->getValue() == 0) continue;
            any = true;
            if (isSettingOn(channel->getValueById(IMixerChannel::kRecordEnableTag)))
                ++enabled;
            else
                anyOff = true;
        }
        if (allRecordEnable) {
            // Example: one channel without input and three with input at on, on, off give a count
            // of 2 and a value of 0. With no channel that has an input, the value is 0 and
            // disabled.
            allRecordEnable->setValue(any && !anyOff ? 1 : 0);
            allRecordEnable->plugSetEnabled(any && !recordLocked);
        }
        if (recordEnableCount) recordEnableCount->setValue(enabled);
        if (PluxDeck* deck = PluxDeck::instance()) deck->notifyChanged(PluxDeck::kChangedRecordEnable);
    }
    if (audioChannelCount) audioChannelCount->setValue(countAudioChannels());
    // Every recount settles an outstanding request, including one run directly and not at the idle
    // pass.
    recountPending = false;
}

void PLUXMixerDevice::requestRecount() {
    // Only raises a flag, so many requests in a row cost a single recount.
    if (allRecordEnable || recordEnableCount) recountPending = true;
}

//------------------------------------------------------------------------------------------------
// Listen

bool PLUXMixerDevice::updateListenDisplay(PLUXChannel* channel) {
    // Switching a listen off below can lead back here. The nested call returns true at once and
    // leaves the display to the outer call, which sets it after all channels have changed.
    if (listenDepth > 0) return true;
    ++listenDepth;
    // A null channel skips this step, so listens that are already on together stay on, as after a
    // paste.
    if (listenMode == kListenExclusive && channel) {
        // The engine follows too: a listen ended on the value alone would still be heard.
        for (int32 i = 0; PLUXChannel* other = getChannel(i); ++i)
            if (other != channel) other->switchListenOff();
    }
    bool any = false;
    for (int32 i = 0; PLUXChannel* other = getChannel(i); ++i)
        if (isSettingOn(other->getValueById(PLUXChannel::kIdListen))) any = true;
    listenDisplay->setValue(any ? 1 : 0);
    --listenDepth;
    return any;
}

void PLUXMixerDevice::setListenEnabled(bool on) {
    listenEnabled = on;
    if (!on) {
        // The display's own reaction ends every listen; then the display itself goes off.
        listenDisplay->setValue(1);
        // Called directly with the display as sender, so the listens have ended by the time the
        // channels' listen values are disabled below. Enabling again does not bring them back.
        notify(listenDisplay, UValue::kChanged);
        listenDisplay->setValue(0);
    }
    for (int32 i = 0; PLUXChannel* channel = getChannel(i); ++i)
        if (UValue* listen = channel->getValueById(PLUXChannel::kIdListen)) listen->plugSetEnabled(on);
    listenEnable->plugSetEnabled(on);
    listenDisplay->plugSetEnabled(on);
    notifyChanged(kChannelsChanged);
}

//------------------------------------------------------------------------------------------------
// Settings pushed to every channel

void PLUXMixerDevice::setMeterPosition(int32 position) {
    for (int32 i = 0; PLUXChannel* channel = getChannel(i); ++i)
        if (UValue* tap = channel->getValueById(PLUXChannel::kIdVuSelect)) tap->setValue(position);
}

void PLUXMixerDevice::setMeterFallback(float rate) {
    // The fraction is cut off, not rounded: 11.8 becomes 11.0.
    const float whole = static_cast<float>(static_cast<int32>(rate));
    for (int32 i = 0; PLUXChannel* channel = getChannel(i); ++i) channel->setMeterFallRate(whole);
}

void PLUXMixerDevice::runChannelIdleMeters(bool hold) {
    updateMeters(hold);
}

void PLUXMixerDevice::setFaderRange(double range) {
    // An unchanged range returns before any fader is touched or notified.
    if (range == faderTopGain) return;
    // Written as a negated comparison so that NaN is refused as well; infinity falls to the second
    // test.
    if (!(range > 0.0) || !std::isfinite(range)) return;
    // Every fader's gain under the law in force now, before the law changes.
    std::vector<FaderGain> faders;
    for (int32 i = 0; PLUXChannel* channel = getChannel(i); ++i) noteChannelFaders(faders, channel, true);
    // The export channels are held in lists of their own, so they are added separately, with their
    // main fader only.
    for (PLUXChannel* channel : exportChannels) noteChannelFaders(faders, channel, false);
    for (PLUXChannel* channel : downmixExportChannels) noteChannelFaders(faders, channel, false);
    faderTopGain = range;
    PLUXFaderCurve::setFaderRange(range);
    notifyChanged(kFaderRangeChanged);
    // Runs after the curve has changed, so each gain is stored under the new law: a fader noted at
    // 0.5 still gives 0.5, though its position may differ. Each is set silently and then reports
    // the range change itself.
    for (const FaderGain& entry : faders) {
        entry.fader->setGainSilently(entry.gain);
        entry.fader->notifyChanged(kFaderRangeChanged);
    }
}

void PLUXMixerDevice::setStudioSendOn(int32 slot, bool selectedOnly, bool on) {
    for (int32 i = 0; PLUXChannel* channel = getChannel(i); ++i) {
        ASlotFolder* rack = channel->getFoldbackFolder();
        if (!rack) continue;
        if (selectedOnly && !isSettingOn(channel->getValueById(IMixerChannel::kSelectionTag))) continue;
        // The slot is 0-based and a negative one means all slots: slot 2 becomes number 3 for
        // slotValue. A slot past the end of the rack yields null and changes nothing.
        if (slot >= 0) {
            if (UValue* value = slotValue(rack, slot + 1, ASlot::kOnName)) value->setValue(on ? 1 : 0);
            continue;
        }
        // Ends at the first number without an on value, which includes the end of the rack.
        for (int32 number = 1; UValue* value = slotValue(rack, number, ASlot::kOnName); ++number)
            value->setValue(on ? 1 : 0);
    }
}

void PLUXMixerDevice::copyVolumeToStudioSends(int32 slot, bool selectedOnly, bool prePost) {
    // The negative volume makes each channel send its own fader gain, so channels at different
    // levels keep their differences.
    setStudioSendValues(slot, selectedOnly, kSendVolume | kSendPrePost, -1.0, -1.0, prePost);
}

void PLUXMixerDevice::copyPanToStudioSends(int32 slot, bool selectedOnly, bool prePost) {
    // The negative pan makes each channel use its own panner position; send levels stay as they
    // are.
    setStudioSendValues(slot, selectedOnly, kSendPan, -1.0, -1.0, prePost);
}

void PLUXMixerDevice::setStudioSendValues(int32 slot, bool selectedOnly, int32 flags, double volume,
                                          double pan, bool prePost) {
    for (int32 i = 0; PLUXChannel* channel = getChannel(i); ++i) {
        ASlotFolder* rack = channel->getFoldbackFolder();
        if (!rack) continue;
        if (selectedOnly && !isSettingOn(channel->getValueById(IMixerChannel::kSelectionTag))) continue;
        double gain = volume;
        // A negative volume stands for the channel's own gain, read afresh for each channel.
        // Without a fader it falls back to 1.0.
        if (gain < 0.0) {
            PLUXVolumeValue* fader = asVolume(channel->getVolumeValue());
            gain = fader ? fader->getGain() : 1.0;
        }
        double position = pan;
        // Likewise a negative pan takes the panner's X position, or 0.5 if the channel has no
        // panner or the panner no such value.
        if (position < 0.0) {
            UValue* panX = channel->getPannerDevice()
                               ? channel->getPannerDevice()->findValue(IChannelPanner::kPanXName)
                               : nullptr;
            position = panX ? panX->plugGetValueFloat() : 0.5;
        }
        // One slot; false when the walk over all slots is to end there.
        auto apply = [&](int32 number) {
            // A missing value clears found but does not stop the other flagged parts, so a slot
            // with a level and no pan still gets its level.
            bool found = true;
            if (flags & kSendVolume) {
                PLUXVolumeValue* level = asVolume(slotValue(rack, number, ASendSlot::kVolumeName));
                if (level)
                    level->setGain(gain);
                else
                    found = false;
            }
            if (flags & kSendPrePost) {
                if (UValue* value = slotValue(rack, number, "prePost"))
                    value->setValue(prePost ? 1 : 0);
                else
                    found = false;
            }
            if (flags & kSendPan) {
                if (UValue* value = slotValue(rack, number, "panner:panX"))
                    value->plugSetValueFloat(static_cast<float>(position), false);
                else
                    found = false;
            }
            return found && number <= rack->countSlots();
        };
        if (slot >= 0) {
            // For a single slot the result does not matter. A number past the end makes every
            // lookup return null, so nothing is written.
            apply(slot + 1);
            continue;
        }
        for (int32 number = 1; number <= rack->countSlots() && apply(number); ++number) {
        }
    }
}

void PLUXMixerDevice::makeUniqueBusName(String& name, int32 busKind, PluxOpBus* parent) {
    CmArray taken(0, 8);
    // The array only borrows the busses; if it owned them, its end would take them away from the
    // mixer.
    taken.ownership = CmContainer::kNotOwning;
    const CmArray& all = busses.getAllBusses();
    for (int32 i = 0; i < all.count(); ++i) {
        CmObject* entry = all.at(i);
        // Only busses of the same kind are compared, so a name used by another kind stays
        // available.
        if (entry && entry->isTypeOf("PluxOpBus") && static_cast<PluxOpBus*>(entry)->getBusType() == busKind)
            taken.add(entry);
    }
    // The parent's child busses count as taken whatever their kind.
    if (parent)
        for (int32 i = 0; i < parent->countChildBusses(); ++i)
            if (PluxOpBus* child = parent->getChildBus(i)) taken.add(child);
    name = uniqueBusName(name, taken);
}

bool PLUXMixerDevice::isAskDiscardPlugin() {
    // Reads the flag and not the lookup value, so the answer is there even if that value was never
    // made.
    return askBeforeDiscardingPlugins;
}
