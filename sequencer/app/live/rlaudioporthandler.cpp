// The audio port handler: the singleton, its mode, its stored attributes, the bus rebuild and the
// track wiring. The track operations of the default set-up are in rldefaulttracks.cpp.
#include "sequencer/app/live/rlaudioporthandler.h"

#include "sequencer/app/live/rlaudioporthandlerscopes.h"

#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/graph/busses/pluxhalyxbuspin.h"
#include "sequencer/audio/graph/busses/pluxophalyxbus.h"
#include "sequencer/audio/graph/busses/pluxophalyxinputbus.h"
#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/istring.h"
#include "sequencer/base/strings/wideliteralcache.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/engine/routing/pluxbusvalue.h"
#include "sequencer/mixer/ports/iport.h"
#include "sequencer/mixer/ports/pport.h"
#include "sequencer/mixer/ports/pportselectioninfo.h"
#include "sequencer/mixer/slots/asendslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/ui/dialogs/uprogresswindow.h"
#include "sequencer/ui/values/uvalue.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/popups/upopupwindow.h"

#include <algorithm>

namespace {

FTranslatedString kNotConnectedText = {WideLiteralCache::instance()->wideString("Not Connected"), nullptr};
FTranslatedString kStereoText = {WideLiteralCache::instance()->wideString("Stereo"), nullptr};

FObject* theHandler = nullptr;
bool handlerRecorded = false;

bool deviceRecords() {
    const PluxDeck* deck = PluxDeck::instance();
    return deck && deck->isRecordingInProgress();
}
RLAudioPortHandler::RecordingQuery recordingQuery = nullptr;

// Lets the platform paint and move the pointer during long work on the main thread.
void flushPlatformEvents() {
    if (UController* controller = UController::isMainThread() ? UController::instance() : nullptr)
        controller->flushEvents();
}

// The window system's busy cursor, notifications and progress window (without Cancel: the work
// it shows cannot stop half-way). Nothing is shown off the main thread or without a desktop.
class DefaultUI final : public IRLPortHandlerUI {
public:
    bool setBusyCursor(bool on) override {
        UDesktop* desktop = UController::isMainThread() ? UDesktop::instance() : nullptr;
        if (!desktop) return false;
        const bool was = desktop->isBusyCursorShown();
        if (was != on) desktop->setBusyCursor(on);
        return was;
    }
    void showNotification(const String& text, int32 durationMs) override {
        if (UController::isMainThread() && UDesktop::instance())
            UPopupWindow::showNotification(text.text16(), durationMs);
    }
    void beginProgress(const String& title, int32 range) override {
        endProgress();
        if (!UController::isMainThread() || !UDesktop::instance()) return;
        progress = new UProgressWindow(title.text16(), u"", 0, false);
        progress->addRef(); // the window's own reference ends with its close
        progress->setRange(0, range);
        progress->start();
        flushPlatformEvents();
    }
    void setProgress(int32 value) override {
        if (!progress) return;
        progress->setValue(value);
        flushPlatformEvents();
    }
    void setProgressText(const String& text) override {
        if (!progress) return;
        progress->setText(text.text16());
        flushPlatformEvents();
    }
    void endProgress() override {
        if (!progress) return;
        progress->close();
        progress->release();
        progress = nullptr;
        flushPlatformEvents();
    }

private:
    UProgressWindow* progress = nullptr;
};
DefaultUI defaultUI;
IRLPortHandlerUI* installedUI = nullptr;

// The bus refreshes held back while the device busses change (mixer flag 0x8).
class RefreshHold {
public:
    explicit RefreshHold(PLUXMixerDevice& mixer) : mixer(mixer) {
        mixer.addPendingWork(PLUXMixerDevice::kSkipRestart);
    }
    ~RefreshHold() { release(); }
    void release() {
        if (held) mixer.clearPendingWork(PLUXMixerDevice::kSkipRestart);
        held = false;
    }
    RefreshHold(const RefreshHold&) = delete;
    RefreshHold& operator=(const RefreshHold&) = delete;

private:
    PLUXMixerDevice& mixer;
    bool held = true;
};

PluxOpHalyxBus* asDeviceBus(PluxOpBus* bus) {
    return bus && bus->isTypeOf("PluxOpHalyxBus") ? static_cast<PluxOpHalyxBus*>(bus) : nullptr;
}

// The device bus of an input channel (its input side) or of an output channel (its output side).
PluxOpHalyxBus* deviceBusOf(PLUXChannel* channel) {
    if (!channel) return nullptr;
    return asDeviceBus(channel->getKind() == PLUXChannel::kKindOutput ? channel->getOutputBusOperator()
                                                                      : channel->getInputBusOperator());
}

// The pin ends connected to port alone (null: to nothing). A pin that kept a port it had before
// would feed or play two ports after a port went from the middle of the list.
void connectPinOnly(PluxOpHalyxBus* bus, int32 index, PPort* port) {
    PluxHalyxBusPin* pin = bus ? bus->getPin(index) : nullptr;
    if (!pin) return;
    std::vector<PPort*> stale;
    for (int32 i = 0; i < pin->countConnections(); ++i)
        if (PPort* other = pin->getConnection(i); other && other != port) stale.push_back(other);
    for (PPort* other : stale) pin->disconnect(other);
    if (port && !pin->isConnectedTo(port)) pin->connect(port);
}

// The output channel whose mix bus is the main output bus, or null.
PLUXChannel* mainOutputChannelOf(PLUXMixerDevice& mixer) {
    return mixer.getDefaultOutputChannel();
}

String portName(PPort* port) {
    return String(port->getName());
}

} // namespace

// Known by name (the settings keep its attributes); the one instance comes from `instance`.
CMOBJECT_REGISTER_ABSTRACT(RLAudioPortHandler, CmObject, 1)

namespace {
// The mode class id: its creator answers the handler's mode interface.
FUnknown* createModeInterface() {
    RLAudioPortHandler* handler = RLAudioPortHandler::instance(true);
    if (!handler) return nullptr;
    void* found = nullptr;
    if (handler->queryInterface(IRLOutputMode::iid, &found) != kResultOk) return nullptr;
    return static_cast<IRLOutputMode*>(found);
}
const MetaClass modeClass("", &createModeInterface, &IRLOutputMode::kClassId, nullptr);

bool portSetupProcedure() {
    return RLAudioPortHandler::runPortSetup();
}
// After the devices have started (the mixer at level 50): the busses follow the audio ports.
const OneTimeProcedure portSetup(true, &portSetupProcedure, "RLPortSetup", 100);
} // namespace

bool RLAudioPortHandler::runPortSetup() {
    RLAudioPortHandler* handler = instance(true);
    if (!handler) return true;
    handler->setPortListening(true);
    handler->updateBusses(true);
    if (PLUXMixerDevice* mixer = PLUXMixerDevice::instance()) mixer->restartEngine(false);
    if (PluxProcessRoot* root = PluxProcessRoot::instance()) root->applyPendingResumes();
    return true;
}

//------------------------------------------------------------------------------------------------
// The bus name representation

tresult RLBusNameRepresentation::toText(IValuePlug* value, IString* out) {
    CmObject* object = value ? castToCmObject(value) : nullptr;
    if (object && object->isTypeOf("UValue") && PLUXBusValue::selectedBusOf(static_cast<UValue*>(object)))
        return kNotImplemented;
    if (!out) return kInvalidArgument;
    out->setText16(FTranslatedString::get(kNotConnectedText));
    return kResultOk;
}

tresult RLBusNameRepresentation::fromText(IValuePlug*, const char16*, int32) {
    return kNotImplemented;
}

//------------------------------------------------------------------------------------------------
// The singleton and its seams

RLAudioPortHandler* RLAudioPortHandler::instance(bool create) {
    if (!theHandler && create && !singletonsDestroyed()) {
        theHandler = new RLAudioPortHandler;
        if (!handlerRecorded) {
            addSingleton(&theHandler);
            handlerRecorded = true;
        }
    }
    return static_cast<RLAudioPortHandler*>(theHandler);
}

void RLAudioPortHandler::setRecordingQuery(RecordingQuery query) {
    recordingQuery = query;
}

bool RLAudioPortHandler::isRecording() {
    return recordingQuery ? recordingQuery() : deviceRecords();
}

void RLAudioPortHandler::setUI(IRLPortHandlerUI* ui) {
    installedUI = ui;
}

IRLPortHandlerUI& RLAudioPortHandler::getUI() {
    return installedUI ? *installedUI : defaultUI;
}

RLAudioPortHandler::RLAudioPortHandler() = default;

RLAudioPortHandler::~RLAudioPortHandler() {
    setPortListening(false);
    if (FMessenger* messenger = FMessenger::instance()) messenger->cancelMessages(this);
    if (names) names->release();
    if (theHandler == this) theHandler = nullptr;
}

tresult RLAudioPortHandler::queryInterface(const TUID& iid, void** obj) {
    if (iid == IRLOutputMode::iid || iid == IRLOutputMode::kClassId) {
        addRef();
        *obj = static_cast<IRLOutputMode*>(&modePart);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

RLBusNameRepresentation* RLAudioPortHandler::getNameRepresentation() {
    if (!names) names = new RLBusNameRepresentation;
    return names;
}

//------------------------------------------------------------------------------------------------
// Mode and stored attributes

const char8* RLAudioPortHandler::modeName(int32 value) {
    return value == kStereoMode ? kStereoModeName : kMultiTrackModeName;
}

bool RLAudioPortHandler::storeAttributes(FAttributes& attributes) {
    attributes.setString8(kModeKey, modeName(mode));
    attributes.setInt(kStereoOutStartKey, stereoOutStartIndex);
    return true;
}

bool RLAudioPortHandler::restoreAttributes(FAttributes& attributes) {
    String text;
    const bool hasMode = attributes.getString(kModeKey, text);
    mode = hasMode && text.compare(String(kStereoModeName)) == 0 ? kStereoMode : kMultiTrackMode;
    int32 start = 0;
    if (attributes.getInt(kStereoOutStartKey, start)) stereoOutStartIndex = start;
    return true;
}

bool RLAudioPortHandler::setMode(int32 newMode) {
    if (newMode != kMultiTrackMode && newMode != kStereoMode) return false;
    if (newMode == mode) return false;
    // A take keeps its busses: the mode waits until the take has ended.
    if (isRecording()) return false;
    mode = newMode;
    updateBusses(true);
    notifyChanged(kChanged);
    return true;
}

tresult RLAudioPortHandler::ModePart::getModeName(IString* receiver) {
    if (!receiver) return kInvalidArgument;
    receiver->setText8(modeName(owner->mode));
    return kResultOk;
}

tresult RLAudioPortHandler::ModePart::setModeByName(const char8* text) {
    if (!text) return kInvalidArgument;
    int32 wanted = -1;
    if (FObject::classNameIs(text, kStereoModeName))
        wanted = kStereoMode;
    else if (FObject::classNameIs(text, kMultiTrackModeName))
        wanted = kMultiTrackMode;
    if (wanted < 0) return kInvalidArgument;
    if (wanted == owner->mode) return kResultOk;
    return owner->setMode(wanted) ? kResultOk : kResultFalse;
}

//------------------------------------------------------------------------------------------------
// Messages and port changes

int32 RLAudioPortHandler::handleMessage(FMessage* message) {
    if (message && message->isMessage(kUpdateBussesMessage)) {
        updateBusses(false);
        return 1;
    }
    return CmObject::handleMessage(message);
}

void RLAudioPortHandler::postDeferredUpdate(int32 delay) {
    FMessenger* messenger = FMessenger::instance();
    if (!messenger || messenger->isMessagePending(this, kUpdateBussesMessage)) return;
    messenger->postMessage(this, new FMessage(kUpdateBussesMessage), true, delay);
}

void RLAudioPortHandler::portChanged(IPort* port, int32 code) {
    if (code != kPortListChanged || !isSystemAudioPort(port)) return;
    postDeferredUpdate(0);
}

void RLAudioPortHandler::setPortListening(bool on) {
    if (on == listening) return;
    PPortRegistry* registry = on ? PPortRegistry::instance() : PPortRegistry::peekInstance();
    if (registry) {
        if (on)
            registry->addListener(this);
        else
            registry->removeListener(this);
    }
    listening = on && registry;
}

bool RLAudioPortHandler::isSystemAudioPort(IPort* port) {
    return port && port->isType("audio") && port->isSubtype("system");
}

void RLAudioPortHandler::collectSystemPorts(std::vector<PPort*>& inputs, std::vector<PPort*>& outputs,
                                            bool activeOnly) {
    PPortRegistry* registry = PPortRegistry::peekInstance();
    if (!registry) return;
    PPortSelectionInfo selection(PPortSelectionInfo::kBothDirections, "audio");
    selection.addSubtype("system");
    // A port the user switched off in the port setup is hidden there (kept in "Port Setup"); the
    // device port's own activity follows its connections and says nothing about the user's choice.
    selection.setVisibility(activeOnly ? PPortSelectionInfo::kVisible : PPortSelectionInfo::kAnyVisibility);
    CmArray found(0, 32);
    found.ownership = CmContainer::kNotOwning;
    registry->collectPorts(selection, found);
    for (int32 i = 0; i < found.count(); ++i) {
        CmObject* entry = found.at(i);
        if (!entry || !entry->isTypeOf("PPort")) continue;
        auto* port = static_cast<PPort*>(entry);
        // Capture ports are the sources the input busses read; playback ports take the outputs.
        (port->isSource() ? inputs : outputs).push_back(port);
    }
}

//------------------------------------------------------------------------------------------------
// The bus rebuild

void RLAudioPortHandler::nameChannel(PLUXChannel& channel, const String& name) {
    channel.setTitle(name.text16());
    if (PluxOpBus* in = channel.getInputBusOperator()) in->setName(name);
    if (PluxOpBus* out = channel.getOutputBusOperator()) out->setName(name);
}

bool RLAudioPortHandler::updateBusses(bool force) {
    PLUXMixerDevice* mixer = PLUXMixerDevice::instance();
    if (!PPortRegistry::peekInstance() || !mixer) return false;
    // A take keeps its input channels and busses: the rebuild runs once the take has ended.
    if (isRecording()) {
        postDeferredUpdate(kRecordingRetryCycles);
        return false;
    }
    std::vector<PPort*> in;
    std::vector<PPort*> out;
    collectSystemPorts(in, out, true);

    RLBusyCursorScope cursor;
    {
        RLRebuildScope rebuilding(mixer, true);
        RefreshHold hold(*mixer);
        rebuildInputs(*mixer, in);
        rebuildOutputs(*mixer, out);
        hold.release();
        mixer->refreshRoutingValues(nullptr);
        assignTrackBusses(force);
    }
    notifyChangedLater(kChanged);
    return true;
}

void RLAudioPortHandler::rebuildInputs(PLUXMixerDevice& mixer, const std::vector<PPort*>& in) {
    const int32 ports = static_cast<int32>(in.size());
    // The mono device inputs in channel order: the first ones stay, one per port, so that a
    // channel in front of them that goes (a device input that is not mono) moves none of them to
    // another port; the surplus goes from the back. Inputs on other busses stay as they are.
    std::vector<PLUXChannel*> keep;
    std::vector<PLUXChannel*> surplus;
    for (int32 i = 0; PLUXChannel* channel = mixer.getInputChannel(i); ++i) {
        PluxOpHalyxBus* bus = deviceBusOf(channel);
        if (!bus) continue;
        (bus->countPins() == 1 && static_cast<int32>(keep.size()) < ports ? keep : surplus)
            .push_back(channel);
    }
    for (auto it = surplus.rbegin(); it != surplus.rend(); ++it) mixer.removeChannel(*it);

    for (int32 i = 0; i < ports; ++i) {
        const String name = portName(in[size_t(i)]);
        PluxOpHalyxBus* bus = nullptr;
        if (i < static_cast<int32>(keep.size())) {
            nameChannel(*keep[size_t(i)], name);
            bus = deviceBusOf(keep[size_t(i)]);
        } else {
            bus = mixer.addInputBus(name, ASpeakerArrangement::kMono, false);
        }
        connectPinOnly(bus, 0, in[size_t(i)]);
    }
}

void RLAudioPortHandler::rebuildOutputs(PLUXMixerDevice& mixer, const std::vector<PPort*>& out) {
    const int32 ports = static_cast<int32>(out.size());
    PluxOpBus* mainBus = mixer.peekDefaultOutputBus();
    PLUXChannel* mainChannel = nullptr;
    // The mono device outputs in channel order: the first ones stay, one per port, so that each
    // kept channel stays on its port; the surplus goes from the back. A stereo device output stays
    // as the main output when it is the main output bus; other device outputs go.
    std::vector<PLUXChannel*> keep;
    std::vector<PLUXChannel*> surplus;
    for (int32 i = 0; PLUXChannel* channel = mixer.getOutputChannel(i); ++i) {
        PluxOpHalyxBus* bus = deviceBusOf(channel);
        if (!bus) continue;
        if (bus->countPins() == 1) {
            (static_cast<int32>(keep.size()) < ports ? keep : surplus).push_back(channel);
        } else if (!mainChannel && bus->countPins() == 2 && mainBus &&
                   channel->getInputBusOperator() == mainBus) {
            mainChannel = channel;
        } else {
            surplus.push_back(channel);
        }
    }
    for (auto it = surplus.rbegin(); it != surplus.rend(); ++it) mixer.removeChannel(*it);

    for (int32 j = 0; j < ports; ++j) {
        PPort* port = out[size_t(j)];
        const String name = portName(port);
        PluxOpHalyxBus* bus = nullptr;
        if (j < static_cast<int32>(keep.size())) {
            nameChannel(*keep[size_t(j)], name);
            bus = deviceBusOf(keep[size_t(j)]);
        } else {
            bus = mixer.addOutputBus(name, ASpeakerArrangement::kMono, false);
        }
        if (!bus) continue;
        if (mode == kStereoMode) {
            if (PluxHalyxBusPin* pin = bus->getPin(0)) pin->disconnectAll();
            if (j > 1) port->disconnectAll();
        } else {
            connectPinOnly(bus, 0, port);
        }
    }

    // The stereo main output.
    PluxOpHalyxBus* stereo = nullptr;
    if (mainChannel) {
        stereo = deviceBusOf(mainChannel);
    } else {
        const String name(FTranslatedString::get(kStereoText));
        stereo = mixer.addOutputBus(name, ASpeakerArrangement::kStereo, false);
        mainChannel = stereo ? mixer.findChannelByBus(stereo, false) : nullptr;
    }
    if (!stereo || !mainChannel) return;
    if (PluxOpBus* mix = mainChannel->getInputBusOperator(); mix && mix != mixer.peekDefaultOutputBus())
        mixer.setDefaultOutputBus(mix);

    if (mode == kStereoMode) {
        std::vector<PPort*> allIn;
        std::vector<PPort*> all;
        collectSystemPorts(allIn, all, false);
        const int32 size = static_cast<int32>(all.size());
        const int32 start = stereoOutStartIndex < 0 ? 0 : std::min(stereoOutStartIndex, size - 2);
        for (int32 k = 0; k < stereo->countPins(); ++k) {
            const int32 index = start + k;
            connectPinOnly(stereo, k, index >= 0 && index < size ? all[size_t(index)] : nullptr);
        }
    } else {
        for (int32 k = 0; k < stereo->countPins(); ++k)
            if (PluxHalyxBusPin* pin = stereo->getPin(k)) pin->disconnectAll();
    }
}

//------------------------------------------------------------------------------------------------
// Track wiring

std::vector<PluxOpBus*> RLAudioPortHandler::collectMonoInputBusses() const {
    std::vector<PluxOpBus*> busses;
    PLUXMixerDevice* mixer = PLUXMixerDevice::instance();
    for (int32 i = 0; mixer && i < mixer->countInputChannels(); ++i) {
        PLUXChannel* channel = mixer->getInputChannel(i);
        if (channel && channel->getInputArrangement().getSpeakerCount() == 1)
            if (PluxOpBus* bus = channel->getOutputBusOperator()) busses.push_back(bus);
    }
    return busses;
}

std::vector<PluxOpBus*> RLAudioPortHandler::collectMonoOutputBusses() const {
    std::vector<PluxOpBus*> busses;
    PLUXMixerDevice* mixer = PLUXMixerDevice::instance();
    for (int32 i = 0; mixer && i < mixer->countOutputChannels(); ++i) {
        PLUXChannel* channel = mixer->getOutputChannel(i);
        if (channel && channel->getOutputArrangement().getSpeakerCount() == 1)
            if (PluxOpBus* bus = channel->getInputBusOperator()) busses.push_back(bus);
    }
    return busses;
}

namespace {
void setBusValue(UValue* value, int32 id, bool force) {
    if (value && (force || value->getValue() != id)) value->setValue(id);
}
} // namespace

void RLAudioPortHandler::assignTrackBusses(bool force) {
    PLUXMixerDevice* mixer = PLUXMixerDevice::instance();
    if (!mixer || mixer->countAudioChannels() == 0 || isRecording()) return;
    RLRebuildScope rebuilding(mixer, false);
    const std::vector<PluxOpBus*> inputs = collectMonoInputBusses();
    const std::vector<PluxOpBus*> outputs = collectMonoOutputBusses();
    PLUXChannel* main = mainOutputChannelOf(*mixer);
    PluxOpBus* mainBus = main ? main->getInputBusOperator() : nullptr;
    const int32 mainId = mainBus ? mainBus->getBusId() : 0;
    RLBusNameRepresentation* representation = getNameRepresentation();

    int32 track = 0;
    for (int32 i = 0; PLUXChannel* channel = mixer->getAudioChannel(i); ++i) {
        if (!channel->isTypeOf("PLUXAudioChannel")) continue;
        const size_t n = static_cast<size_t>(track++);
        UValue* in = channel->getInputBusValue();
        if (in && !in->getConverter()) in->setConverter(representation);
        setBusValue(in, n < inputs.size() ? inputs[n]->getBusId() : 0, force);
        UValue* out = channel->getOutputBusValue();
        if (out && !out->getConverter()) out->setConverter(representation);
        setBusValue(out, n < outputs.size() ? outputs[n]->getBusId() : 0, force);
        ASlotFolder* sends = channel->getSendFolder();
        ASlot* first = sends ? sends->getSlot(0) : nullptr;
        if (first && first->isTypeOf("ASendSlot")) {
            // Through the send's own calls: its values set by the program are no edits and never
            // reach the send, which would keep the main out's id without routing to its bus.
            auto* send = static_cast<ASendSlot*>(first);
            if (force || send->getOutputBusId() != mainId || send->getTargetBus() != mainBus)
                send->setTargetBus(mainBus);
            if (!send->isOn()) send->setActive(true);
        }
    }
}

bool RLAudioPortHandler::setPortUsed(PPort* port, bool use) {
    if (!port) return false;
    // A take keeps its ports.
    if (isRecording()) return false;
    if (port->isSource() || mode != kStereoMode) {
        if (!use) port->disconnectAll();
        port->setVisible(use);
        return true;
    }
    std::vector<PPort*> inputs;
    std::vector<PPort*> outputs;
    collectSystemPorts(inputs, outputs, false);
    const auto found = std::find(outputs.begin(), outputs.end(), port);
    int32 index = found == outputs.end() ? -1 : static_cast<int32>(found - outputs.begin());
    // The pair always fits: the last port starts the pair before it.
    if (index == static_cast<int32>(outputs.size()) - 1 && index > 0) index -= 1;
    if (index == stereoOutStartIndex) return true;
    stereoOutStartIndex = index;
    notifyChangedLater(kChanged);
    return true;
}
