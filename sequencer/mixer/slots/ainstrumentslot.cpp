/*
 * Holds an instrument plug-in and gives its output busses mixer channels of their own. Setting a
 * device builds an output node over the instrument's operator, sizes the channel list from it,
 * fills the output menu and, outside a restore, activates output 0. Later the menu or stored data
 * adds and removes channels by output index, which is shared by the channel list, the node, the
 * device's busses and the menu tags. Activating, deactivating and connecting outputs suspend the
 * process root first and leave a guard to schedule the resume. Freeze players depend on the node
 * and channels, so they are cleared before a device changes.
 */
#include "sequencer/mixer/slots/ainstrumentslot.h"

#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/channels/pluxprocesssynth.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/foundation/streams/fstreamer.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/ports/pport.h"
#include "sequencer/mixer/resumeenginelater.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/mixer/slots/iinsertdevices.h"
#include "sequencer/mixer/slots/pmidieditorassociation.h"
#include "sequencer/mixer/studio/psolomanager.h"
#include "sequencer/ui/values/menus/umenu.h"
#include "sequencer/ui/values/menus/umenuvalue.h"
#include "sequencer/win/edition/limitationreports.h"

CMOBJECT_REGISTER(ASynthSlot, APluginSlot, 0)

namespace {

ASynthSlot::MidiTrackOffer* synthMidiTrackOffer = nullptr;

// The number of own entries in front of the insert slot's table.
constexpr int32 kSynthEntryCount = 3;

// Channels are mixer channels of the instrument kind.
PLUXChannel* asInstrumentChannel(CmObject* object) {
    if (!object || !object->isTypeOf("PLUXChannel", true)) return nullptr;
    auto* channel = static_cast<PLUXChannel*>(object);
    return channel->getKind() == PLUXChannel::kKindInstrumentChannel ? channel : nullptr;
}

// The arrangement's display name, "" when it has none.
String arrangementName(const ASpeakerArrangement* arrangement) {
    const char16* name = arrangement ? arrangement->getName() : nullptr;
    return String(name ? name : u"");
}

void giveChannelName(PLUXChannel* channel, const String& name) {
    // The conversions work in place, so title and name each get a copy: wide text for the title,
    // multi-byte text for the name.
    String wide(name);
    wide.toWideString();
    channel->setTitle(wide.text16());
    String narrow(name);
    narrow.toMultiByte();
    channel->setName(narrow.text8());
}

} // namespace

ASynthSlot::MidiTrackOffer* ASynthSlot::setMidiTrackOffer(MidiTrackOffer* offer) {
    MidiTrackOffer* previous = synthMidiTrackOffer;
    synthMidiTrackOffer = offer;
    return previous;
}

const String& ASynthSlot::getMidiTrackAnswer() const {
    return midiTrackAnswer;
}

ASynthSlot::ASynthSlot(int32 index)
    : APluginSlot(index, IInsertDevices::kInstrumentMenu), freeze(new UValue),
      activateOutputValue(new UMenuValue(nullptr, UMenuValue::kTagMode)), extractSound(new UValue) {
    setKind(kKindInstrument);
    // An instrument slot has no slot operator.
    setOperator(nullptr);
    activateOutputValue->setMin(kActivateAllTag);
    activateOutputValue->setMax(0);
    attachAllParameters();
}

// The copy gets values of its own instead of sharing those of `other`, and takes over none of its
// output channels, output node or freeze players.
ASynthSlot::ASynthSlot(const ASynthSlot& other)
    : APluginSlot(other), freeze(new UValue),
      activateOutputValue(new UMenuValue(nullptr, UMenuValue::kTagMode)), extractSound(new UValue) {
    activateOutputValue->setMin(kActivateAllTag);
    activateOutputValue->setMax(0);
    attachAllParameters();
}

ASynthSlot::~ASynthSlot() {
    // Players go first, while the output node can still be told to let go of them; then the
    // channels, which `detachChannel` disconnects from the node; then the node itself.
    for (int32 i = 0; i < countFreezePlayers(); ++i) releaseFreezePlayer(i);
    for (size_t i = 0; i < outputChannels.size(); ++i)
        if (PLUXChannel* channel = detachChannel(static_cast<int32>(i))) channel->release();
    dropOutputNode();
    for (UValue* value : {freeze, static_cast<UValue*>(activateOutputValue), extractSound}) {
        // The controller is cleared first, because another holder of a reference may keep the
        // value alive beyond this slot.
        value->setController(nullptr, value->getTag(), false);
        value->release();
    }
}

int64 ASynthSlot::getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) {
    static FTranslatedString freezeTitle = {u"Freeze", nullptr};
    static FTranslatedString activateOutputTitle = {u"Activate Output", nullptr};
    static FTranslatedString extractSoundTitle = {u"Extract Sound...", nullptr};
    static const PParameterEntry entries[kSynthEntryCount] = {
        {kTagFreeze, &parameterMember<ASynthSlot, &ASynthSlot::freeze>, kFreezeName, &freezeTitle, nullptr,
         false, false},
        {kTagActivateOutput, &parameterMember<ASynthSlot, &ASynthSlot::activateOutputValue>,
         kActivateOutputName, &activateOutputTitle, nullptr, false, false},
        {kTagExtractSound, &parameterMember<ASynthSlot, &ASynthSlot::extractSound>, kExtractSoundName,
         &extractSoundTitle, nullptr, false, false},
    };
    static const PParameterTable table{entries, kSynthEntryCount};
    // This class's three entries come before those of the base class: index 1 is answered from the
    // table here, index 4 becomes index 1 of the base. Other requests try the own table first, and
    // an answer of 0 passes them on.
    switch (request) {
    case kParamCount:
        return kSynthEntryCount + APluginSlot::getParameterInfo(request, tagOrIndex, name);
    case kParamTagAt:
        if (tagOrIndex < kSynthEntryCount)
            return queryParameterTable(table, *this, request, tagOrIndex, name);
        return APluginSlot::getParameterInfo(request, tagOrIndex - kSynthEntryCount, name);
    default:
        if (int64 own = queryParameterTable(table, *this, request, tagOrIndex, name)) return own;
        return APluginSlot::getParameterInfo(request, tagOrIndex, name);
    }
}

// Changes of the output menu and the freeze switch end here and do not reach the base class.
// `settingFreeze` tells the user's click from values the slot sets itself.
void ASynthSlot::notify(CmObject* sender, int32 message) {
    if (message == UValue::kChanged && sender == activateOutputValue) {
        if (!choosingOutput) onOutputChosen(activateOutputValue->getValue());
        return;
    }
    if (message == UValue::kChanged && sender == freeze) {
        // The user's switch: an interactive freeze or unfreeze; the switch then shows the state.
        if (!settingFreeze && (freeze->getValue() > 0) != frozen) {
            settingFreeze = true;
            // A tail of -1 selects the default, and the full set of option bits includes the
            // interactive one, so the user is asked. After a cancel the next line moves the switch
            // back to the real state.
            freezeInstrument(freeze->getValue() > 0, -1., 0xFFFFFFFFu);
            freeze->setValue(frozen ? 1 : 0);
            settingFreeze = false;
        }
        return;
    }
    APluginSlot::notify(sender, message);
}

bool ASynthSlot::getBool(const char8* name) {
    if (name && ConstString(name) == kIsSynthName) return true;
    return APluginSlot::getBool(name);
}

void ASynthSlot::updateChannelContext() {
    PDevice* device = getSlotDevice();
    IInsertDevices* host = IInsertDevices::instance();
    if (device && host) host->setChannelContext(device, kKindInstrument, false);
}

void ASynthSlot::setChannelName(const String& /*name*/) {
    // The given name is ignored. The title is made from the device's title and the slot's number
    // counted from 1, so a device titled "Piano" at index 2 becomes "Piano 3".
    PDevice* device = getSlotDevice();
    IInsertDevices* host = IInsertDevices::instance();
    if (!device || !host) return;
    String title(device->getTitle());
    title.toWideString();
    String text;
    text.printf(u"%s %d", title.text16(), static_cast<int>(getIndex() + 1));
    host->setSlotTitle(device, text);
}

void ASynthSlot::onPluginLoaded() {
    PDevice* device = getSlotDevice();
    if (!device) return;
    // Without an installed offer the answer is the fixed kind for no track.
    midiTrackAnswer =
        synthMidiTrackOffer ? synthMidiTrackOffer->offerMidiTrack(device, 0) : String(kNoMidiTrackKind);
}

// ---- device ----

void ASynthSlot::setDevice(PDevice* newDevice, bool destroyPrevious) {
    // Setting the same device again does nothing, but null is not caught here: an empty slot set
    // to null still runs through and switches automation off.
    if (newDevice && newDevice == getSlotDevice()) return;
    PluxProcessRoot* root = PluxProcessRoot::instance();
    if (root) root->suspend();
    resumeEngineLater later;
    // Players, channels and node belong to the old device and must go while it is still in the
    // slot: `detachChannel` asks for the slot's device to switch its busses off, and after the
    // exchange below it would get the new one or none.
    if (frozen || countFreezePlayers() > 0) clearFreezePlayers();
    if (getSlotDevice()) {
        deactivateAllOutputs();
        dropOutputNode();
        if (UMenu* menu = activateOutputValue->getMenu()) menu->removeAllItems();
        outputMenuState = 0;
    }
    APluginSlot::setDevice(newDevice, destroyPrevious);
    if (!newDevice) {
        // An empty instrument slot neither reads nor writes automation.
        setReadEnabled(false, false);
        setWriteEnabled(false, false);
        return;
    }
    // The node must exist before the menu, which counts and names its outputs, and before output 0
    // can be activated.
    makeOutputNode();
    rebuildOutputMenu(false);
    // `restoreWithMode` sets this flag. Without the test, output 0 would already have a channel,
    // and `connectOutput` would refuse the stored one.
    if (!hasSlotFlag(kFlag10)) activateOutput(0);
    if (outputNode) announceChannel(newDevice);
}

void ASynthSlot::reset() {
    if (frozen || countFreezePlayers() > 0) clearFreezePlayers();
    deactivateAllOutputs();
    APluginSlot::reset();
}

void ASynthSlot::makeOutputNode() {
    dropOutputNode();
    PDevice* device = getSlotDevice();
    // The operator takes the instrument's output busses before the node counts them.
    if (IInsertDevices* host = IInsertDevices::instance(); host && device)
        host->prepareInstrumentOperator(device);
    PluxOperator* instrument = getEffectOperator();
    // Without an instrument operator the slot stays without a node, and `countOutputs` gives 0.
    if (!instrument) return;
    String name(device ? device->getTitle() : u"");
    outputNode = new PluxProcessSynth(name, instrument);
    // The entries are overwritten without a release, so channels must be detached before this
    // runs, as `setDevice` does.
    outputChannels.assign(static_cast<size_t>(outputNode->countOutputBusses()), nullptr);
    if (PluxProcessRoot* root = PluxProcessRoot::instance()) root->addChild(outputNode);
}

void ASynthSlot::dropOutputNode() {
    // The channel list is not touched. Channels have to be detached beforehand, since
    // `detachChannel` skips the disconnection once the node is gone.
    if (!outputNode) return;
    if (PluxProcessRoot* root = PluxProcessRoot::instance()) root->removeChild(outputNode);
    outputNode->release();
    outputNode = nullptr;
}

// ---- outputs ----

int32 ASynthSlot::countOutputs() const {
    return outputNode ? outputNode->countOutputBusses() : 0;
}

PLUXChannel* ASynthSlot::outputChannel(int32 index) const {
    if (index < 0 || index >= static_cast<int32>(outputChannels.size())) return nullptr;
    return outputChannels[static_cast<size_t>(index)];
}

void ASynthSlot::collectOutputChannels(std::vector<PLUXChannel*>& list) const {
    for (PLUXChannel* channel : outputChannels)
        if (channel) list.push_back(channel);
}

bool ASynthSlot::isOutputChannel(const PLUXChannel* channel) const {
    if (!channel) return false;
    for (PLUXChannel* own : outputChannels)
        if (own == channel) return true;
    return false;
}

PLUXChannel* ASynthSlot::createOutputChannel(int32 /*index*/) {
    // The index is not used. The result is borrowed: the slot takes a reference of its own only in
    // `attachChannel`, so a channel that is not wanted goes back through `removeChannel` and not
    // through a release.
    PluxDeck* deck = PluxDeck::instance();
    if (!deck) return nullptr;
    CmObject* made = deck->createChannel(PluxDeck::kInstrumentChannel);
    PLUXChannel* channel = asInstrumentChannel(made);
    // Something that is no instrument channel goes back to the mixer.
    if (made && !channel) deck->removeChannel(made);
    return channel;
}

// Counts the slots in front of this one in the rack whose device has the same title. With three
// equal titles the third slot gets 2. A device that is not found in the rack gives 0, like a first
// occurrence.
int32 ASynthSlot::titleOccurrence() {
    PDevice* device = getSlotDevice();
    ASlotFolder* rack = getFolder();
    if (!device || !rack) return 0;
    const String title(device->getTitle() ? device->getTitle() : u"");
    int32 before = 0;
    for (int32 i = 0, n = rack->countSlots(); i < n; ++i) {
        ASlot* slot = rack->getSlot(i);
        PDevice* held = slot ? slot->getSlotDevice() : nullptr;
        if (!held) continue;
        if (held == device) return before;
        if (held->getTitle() && title == String(held->getTitle())) ++before;
    }
    return 0;
}

bool ASynthSlot::busName(int32 index, String& name) {
    PDevice* device = getSlotDevice();
    IInsertDevices* host = IInsertDevices::instance();
    return device && host && host->getOutputBusName(device, index, name);
}

void ASynthSlot::nameOutputChannel(int32 index, PLUXChannel* channel) {
    if (!channel) return;
    String name;
    if (busName(index, name)) {
        const int32 occurrence = titleOccurrence();
        if (occurrence > 0) {
            // Copied first, because `printf` writes into `name` itself. An occurrence of 1 yields
            // the number 2, so the first instrument keeps the plain bus name.
            String bus(name);
            bus.toWideString();
            name.printf(kOccurrenceName, bus.text16(), static_cast<int>(occurrence + 1));
        }
        giveChannelName(channel, name);
    }
    if (const ASpeakerArrangement* speakers = outputNode ? outputNode->getOutputArrangement(index) : nullptr)
        channel->setInputArrangement(speakers->getType());
}

// Needs a valid index, an empty entry and an output node; `activateOutput` and `connectOutput`
// check this before they call. The list takes its own reference. The entry is filled before the
// menu is updated, since the header entry is worked out from the list.
void ASynthSlot::attachChannel(int32 index, PLUXChannel* channel) {
    channel->addRef();
    outputChannels[static_cast<size_t>(index)] = channel;
    outputNode->connectOutput(index, channel->getInputBusOperator());
    if (IInsertDevices* host = IInsertDevices::instance())
        if (PDevice* device = getSlotDevice()) host->activateOutputBus(device, index, true);
    setOutputEntryChecked(index, true);
}

// Hands the list's reference to the caller, which must release it. The menu is left alone, so
// `deactivateOutput` clears the tick itself.
PLUXChannel* ASynthSlot::detachChannel(int32 index) {
    if (index < 0 || index >= static_cast<int32>(outputChannels.size())) return nullptr;
    PLUXChannel* channel = outputChannels[static_cast<size_t>(index)];
    if (!channel) return nullptr;
    outputChannels[static_cast<size_t>(index)] = nullptr;
    if (outputNode) outputNode->connectOutput(index, nullptr);
    if (IInsertDevices* host = IInsertDevices::instance())
        if (PDevice* device = getSlotDevice()) host->activateOutputBus(device, index, false);
    return channel;
}

// True means that the output has a channel, also when it had one before. The suspension comes
// before the channel is made, and a failure after it still gets its resume through the guard.
bool ASynthSlot::activateOutput(int32 index) {
    PluxDeck* deck = PluxDeck::instance();
    if (!deck || index < 0 || index >= countOutputs()) return false;
    if (outputChannel(index)) return true;
    PluxProcessRoot* root = PluxProcessRoot::instance();
    if (root) root->suspend();
    resumeEngineLater later;
    PLUXChannel* channel = createOutputChannel(index);
    if (!channel) return false;
    nameOutputChannel(index, channel);
    attachChannel(index, channel);
    announceChannel(channel);
    return true;
}

void ASynthSlot::deactivateOutput(int32 index) {
    if (!outputChannel(index)) return;
    PluxProcessRoot* root = PluxProcessRoot::instance();
    if (root) root->suspend();
    resumeEngineLater later;
    PLUXChannel* channel = detachChannel(index);
    if (PluxDeck* deck = PluxDeck::instance()) deck->removeChannel(channel);
    // Pending changes are delivered while the detached reference still keeps the channel alive;
    // released earlier, it could be gone when a change that names it arrives.
    if (UpdateHandler* updates = UpdateHandler::instance(false)) updates->deliverDeferedChanges(nullptr);
    channel->release();
    setOutputEntryChecked(index, false);
}

void ASynthSlot::deactivateAllOutputs() {
    // Goes by the list's length and not by `countOutputs`, which gives 0 without an output node.
    for (int32 i = 0; i < static_cast<int32>(outputChannels.size()); ++i) deactivateOutput(i);
}

// Connects a restored channel when the output is free and the arrangements are equal. Either way
// the wanted output is added to `report`, so the text lists the stored configuration and not just
// what failed. On a misfit the channel is removed from the deck, and the caller must not use it
// again.
bool ASynthSlot::connectOutput(int32 index, PLUXChannel* channel, String& report) {
    if (!channel) return false;
    const ASpeakerArrangement* speakers = outputNode ? outputNode->getOutputArrangement(index) : nullptr;
    const bool fits = index >= 0 && index < countOutputs() && !outputChannel(index) && speakers &&
                      channel->getInputArrangement() == *speakers;
    String entry;
    String arrangement = arrangementName(&channel->getInputArrangement());
    arrangement.toWideString();
    entry.printf(kOutputText, static_cast<int>(index + 1), arrangement.text16());
    report.append(entry);
    if (fits) {
        PluxProcessRoot* root = PluxProcessRoot::instance();
        if (root) root->suspend();
        resumeEngineLater later;
        attachChannel(index, channel);
        return true;
    }
    if (PluxDeck* deck = PluxDeck::instance()) deck->removeChannel(channel);
    if (UpdateHandler* updates = UpdateHandler::instance(false)) updates->deliverDeferedChanges(nullptr);
    return false;
}

// Uses the same text per output as `connectOutput`, so that the wanted and the current
// configuration read alike in the report.
String ASynthSlot::describeOutputs() const {
    String text;
    for (int32 i = 0; i < countOutputs(); ++i) {
        String arrangement = arrangementName(outputNode->getOutputArrangement(i));
        arrangement.toWideString();
        String entry;
        entry.printf(kOutputText, static_cast<int>(i + 1), arrangement.text16());
        text.append(entry);
    }
    return text;
}

void ASynthSlot::reportConfigurationMismatch(const String& expected) {
    PDevice* device = getSlotDevice();
    if (!device || !outputNode) return;
    String name(device->getTitle());
    name.toWideString();
    String wanted(expected);
    wanted.toWideString();
    String current = describeOutputs();
    current.toWideString();
    String line;
    line.printf(kMismatchText, name.text16(), wanted.text16());
    LimitationReports::addLine(line);
    line.printf(kMismatchCurrentText, current.text16());
    LimitationReports::addLine(line);
    LimitationReports::addLine(String(kMismatchAdviceText));
    LimitationReports::addLine(String(kMismatchRemovedText));
}

// Passes the solo state of an output channel on to the instrument's MIDI inputs. Off is held back
// while another output is soloed: with outputs 0 and 1 soloed, switching 0 off sends nothing, and
// switching 1 off then sends it. While the solo manager is busy, neither is sent.
void ASynthSlot::soloChanged(PLUXChannel* channel, bool on) {
    if (PSoloManager* manager = PSoloManager::peekInstance();
        manager && (manager->getManagerFlags() & PSoloManager::kBusy) != 0)
        return;
    if (!on)
        for (PLUXChannel* other : outputChannels)
            if (other && other != channel && other->getSoloValue() && other->getSoloValue()->getValue() != 0)
                return;
    PDevice* device = getSlotDevice();
    if (!device) return;
    for (int32 i = 0, n = device->countInputs(PMidiEditorAssociation::kMidiPortType); i < n; ++i) {
        PPort* port = device->getInput(i, PMidiEditorAssociation::kMidiPortType);
        if (!port) continue;
        auto* message = new FMessage(on ? kSoloOnMessage : kSoloOffMessage);
        port->handleMessage(message);
        message->release();
    }
}

// ---- the output menu ----

void ASynthSlot::setOutputEntryChecked(int32 index, bool checked) {
    if (UMenu* menu = activateOutputValue->getMenu())
        if (UMenuItem* item = menu->findItemByTag(index)) item->setChecked(checked);
    // The header entry depends on all outputs, so a change of one can turn it.
    refreshHeaderEntry();
}

void ASynthSlot::refreshHeaderEntry() {
    UMenu* menu = activateOutputValue->getMenu();
    if (!menu) return;
    // The entry changes its tag with the state, so both tags are tried. `rebuildOutputMenu` adds
    // it only for more than two outputs; smaller menus end here.
    UMenuItem* header = menu->findItemByTag(kActivateAllTag);
    if (!header) header = menu->findItemByTag(kDeactivateAllTag);
    if (!header) return;
    // Starting from the count keeps a slot without outputs from reading as fully connected.
    bool allConnected = countOutputs() > 0;
    for (int32 i = 0; i < countOutputs(); ++i)
        if (!outputChannel(i)) allConnected = false;
    header->setTitle(String(allConnected ? kDeactivateAllTitle : kActivateAllTitle));
    header->setTag(allConnected ? kDeactivateAllTag : kActivateAllTag);
}

void ASynthSlot::rebuildOutputMenu(bool rename) {
    UMenu* menu = activateOutputValue->getMenu();
    if (!menu) return;
    const int32 outputs = countOutputs();
    menu->removeAllItems();
    outputMenuState |= 1;
    if (outputs > 2) {
        menu->addItem(String(kActivateAllTitle), kActivateAllTag, nullptr);
        menu->addItem(String(UMenuItem::kSeparatorTitle), 0, nullptr);
    }
    for (int32 i = 0; i < outputs; ++i) {
        String name;
        // An output without a bus name gets no entry, but the others keep their index as the tag,
        // so `onOutputChosen` can use the tag as an index: with output 1 of three unnamed, the
        // entries are tagged 0 and 2.
        if (!busName(i, name)) continue;
        String title(name);
        title.toWideString();
        String arrangement = arrangementName(outputNode->getOutputArrangement(i));
        arrangement.toWideString();
        title.append(u" [");
        title.append(arrangement);
        title.append(u"]");
        if (UMenuItem* item = menu->addItem(title, i, nullptr)) item->setChecked(outputChannel(i) != nullptr);
        PLUXChannel* channel = outputChannel(i);
        if (!rename || !channel) continue;
        // A " (n)" ending of the present name stays behind the new bus name.
        String present(channel->getTitle() ? channel->getTitle() : u"");
        present.toWideString();
        String renamed(name);
        renamed.toWideString();
        // A channel called "Out 1 (2)" whose bus is now "Strings" becomes "Strings (2)". A name
        // such as "Out (2) L" does not end in a bracket, so nothing of it is carried over.
        const int32 open = present.findPrev(static_cast<int32>(present.length()) - 1, String(u" ("));
        String ending;
        if (open >= 0 && present.endsWith(String(u")")) && present.extract(ending, static_cast<uint32>(open)))
            renamed.append(ending);
        giveChannelName(channel, renamed);
    }
    activateOutputValue->setMin(kActivateAllTag);
    activateOutputValue->setMax(outputs);
    refreshHeaderEntry();
}

void ASynthSlot::onOutputChosen(int32 tag) {
    const int32 outputs = countOutputs();
    if (tag == kActivateAllTag) {
        for (int32 i = 0; i < outputs; ++i)
            if (!outputChannel(i)) activateOutput(i);
    } else if (tag == kDeactivateAllTag) {
        if (askUser(kDeactivateAllQuestion, AlertKinds::kQuestion, kDeactivateButton, kCancelButton) == 1) {
            // Starts at 1: the command leaves the slot with its first output, which is activated
            // if it was off. `deactivateAllOutputs`, by contrast, takes output 0 too.
            for (int32 i = 1; i < outputs; ++i) deactivateOutput(i);
            if (!outputChannel(0)) activateOutput(0);
        }
    } else if (tag >= 0 && tag < outputs) {
        String name;
        // Switching on needs no question. Switching off asks with the bus name, and an active
        // output without a name is left as it is.
        if (!outputChannel(tag)) {
            activateOutput(tag);
        } else if (busName(tag, name)) {
            name.toWideString();
            String question;
            question.printf(kDeactivateOneQuestion, name.text16());
            question.toWideString();
            if (askUser(question.text16(), AlertKinds::kQuestion, kDeactivateButton, kCancelButton) == 1)
                deactivateOutput(tag);
        }
    }
}

// ---- stored form ----

bool ASynthSlot::storeAttributes(FAttributes& attributes) {
    bool ok = APluginSlot::storeAttributes(attributes);
    for (size_t i = 0; i < outputChannels.size(); ++i) {
        // An output without a channel stores an empty tree, which the restore passes over because
        // it finds no index in it.
        auto* tree = new FAttributes;
        if (PLUXChannel* channel = outputChannels[i]) {
            auto* stored = new FAttributes;
            if (!channel->storeAttributes(*stored)) {
                // A channel that stores nothing ends the list.
                stored->release();
                tree->release();
                break;
            }
            tree->setInt(kOutputIndexKey, static_cast<int64>(i));
            tree->setObject(kOutputChannelKey, stored, true);
        }
        ok &= attributes.addToSubList(kOutputChannelsKey, tree);
    }
    storeFreezePlayers(attributes);
    return ok;
}

bool ASynthSlot::restoreWithMode(FAttributes& attributes, int32 mode) {
    const bool wasLoading = hasSlotFlag(kFlag10);
    setSlotFlag(kFlag10, true);
    // Puts the former value of the flag back on each return below, so a restore that runs inside
    // another load does not end the loading state of the outer one.
    struct LoadFlag {
        ASynthSlot* slot;
        bool keep;
        ~LoadFlag() { slot->setSlotFlag(kFlag10, keep); }
    } loadFlag{this, wasLoading};
    if (!APluginSlot::restoreWithMode(attributes, mode)) return false;
    String report;
    bool mismatch = false;
    attributes.rewindList(kOutputChannelsKey);
    // Each tree comes with a reference of its own.
    while (FAttributes* tree = attributes.getNextFromSubList(kOutputChannelsKey)) {
        int32 index = -1;
        FAttributes* stored =
            tree->getInt(kOutputIndexKey, index) ? tree->getAttributes(kOutputChannelKey) : nullptr;
        PLUXChannel* channel = stored ? createOutputChannel(index) : nullptr;
        // A channel that cannot be read ends the restore with false, unlike one that does not fit,
        // which is only reported further down.
        if (channel && !channel->restoreAttributes(*stored)) {
            if (PluxDeck* deck = PluxDeck::instance()) deck->removeChannel(channel);
            tree->release();
            attributes.rewindList(kOutputChannelsKey);
            return false;
        }
        if (channel && !connectOutput(index, channel, report)) mismatch = true;
        tree->release();
    }
    attributes.rewindList(kOutputChannelsKey);
    if (mismatch) reportConfigurationMismatch(report);
    if (!restoreFreezePlayers(attributes)) return false;
    setChannelName(String());
    return true;
}

// ---- the older binary form ----

namespace {

// The first pass over the record: the channel-section version behind the insert slot's block,
// when the slot holds a plug-in; false when there is none or the stream ends before it.
bool readSynthSectionVersion(FStream& stream, int16& version) {
    int32 slotVersion = 0;
    if (!stream.readInt32(slotVersion)) return false;
    FStreamerSection block(stream);
    block.beginRead();
    int16 hasPlugin = 0;
    // The result is kept so that the block is closed before the function returns. The version is
    // read only behind the closed block.
    const bool read = stream.readInt16(hasPlugin);
    block.endRead();
    return read && hasPlugin > 0 && stream.readInt16(version);
}

} // namespace

void ASynthSlot::readBinaryChannels(CmArchive& archive, int32 version, bool firstPass, String& report,
                                    bool& mismatch) {
    // The section holds two lists, inputs and then outputs, each a count followed by entries: a
    // presence mark and, when that is not 0, an arrangement. Versions above 1 wrap both lists in a
    // section block.
    FStream& stream = *archive.getStream();
    FStreamerSection block(stream);
    if (version > 1) block.beginRead();
    int32* entries[] = {&binarySection.inputEntries, &binarySection.outputEntries};
    std::vector<ASpeakerArrangement>* kept[] = {&storedInputArrangements, &storedOutputArrangements};
    for (int32 list = 0; list < 2; ++list) {
        int32 count = 0;
        // A failed read sets `unreadRecord`, which stops the second list as well, because the
        // stream can no longer be relied on to stand at the start of a record.
        if (binarySection.unreadRecord || !stream.readInt32(count)) break;
        // Each entry takes bytes of the stream: a forged count ends at the stream's end.
        for (int32 i = 0; i < count; ++i) {
            int16 present = 0;
            if (!stream.readInt16(present)) {
                binarySection.unreadRecord = true;
                break;
            }
            ASpeakerArrangement speakers;
            if (present != 0 && !PLUXChannel::readBusArrangement(archive, speakers)) {
                binarySection.unreadRecord = true;
                break;
            }
            ++*entries[list];
            // An absent entry still moves `i` on: with the marks 1, 0, 1 the second pass makes
            // channels for outputs 0 and 2, while the first pass keeps just two arrangements,
            // whose positions are not output indices.
            if (present == 0) continue;
            if (firstPass) {
                kept[list]->push_back(speakers);
                continue;
            }
            // The second pass: an output's channel takes the record's arrangement and is
            // connected when it fits; the inputs' records were kept by the first pass.
            if (list == 0 || !outputNode) continue;
            PLUXChannel* channel = createOutputChannel(i);
            if (!channel) continue;
            channel->setInputArrangement(speakers.getType());
            if (!connectOutput(i, channel, report)) mismatch = true;
        }
    }
    if (firstPass) arrangementsStored = true;
    if (version > 1) block.endRead();
}

// Reads the channel section twice. The first pass collects the arrangements, then the stream
// returns to `start` and the base class loads the plug-in, and the second pass makes the channels,
// now that there can be an output node to connect them to. Arrangements that do not fit are
// reported and do not fail the load.
bool ASynthSlot::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    binarySection = BinarySection();
    storedInputArrangements.clear();
    storedOutputArrangements.clear();
    arrangementsStored = false;
    int64 start = 0;
    if (stream->tell(&start) != kResultOk) return false;
    int16 sectionVersion = 0;
    String report;
    bool mismatch = false;
    // The first pass: the arrangements the channel records name, before the plug-in loads.
    const bool hasSection = readSynthSectionVersion(*stream, sectionVersion);
    if (hasSection && sectionVersion != 0)
        readBinaryChannels(archive, sectionVersion, true, report, mismatch);
    // The first pass has counted the entries and may have set `unreadRecord`. Without this reset
    // the second pass would double the counts or stop at once.
    binarySection = BinarySection();
    if (stream->seek(start, FStream::kSeekSet, nullptr) != kResultOk) return false;
    if (!APluginSlot::load(archive)) return false;
    setSlotFlag(kFlag10, true);
    if (hasSection && stream->readInt16(sectionVersion)) {
        binarySection.version = sectionVersion;
        if (sectionVersion != 0) readBinaryChannels(archive, sectionVersion, false, report, mismatch);
    }
    if (mismatch) reportConfigurationMismatch(report);
    // Comes after the channels, since `verifyFreeze` drops players of outputs without a channel
    // and counts the frozen channels.
    if (hasSection && getSlotDevice()) verifyFreeze();
    setSlotFlag(kFlag10, false);
    return archive.checkStream() == 0;
}
