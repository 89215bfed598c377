// The insert slot's stored forms: the attribute form it writes and restores (projects, mixer
// settings, rack presets, copy and paste, drops) and the older binary form it reads. A plug-in
// that is not installed comes back as a placeholder that keeps its state, and the load report
// gets one line per such slot.
#include "sequencer/mixer/slots/apluginslot.h"

#include "sequencer/audio/graph/operators/pluxoperator.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/fuid.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/mixer/devices/pdevice.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/resumeenginelater.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/mixer/slots/iinsertdevices.h"
#include "sequencer/mixer/slots/pmixerchannel.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/win/edition/limitationreports.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

namespace {

// The class of devices that are made anew on every restore.
constexpr const char8* kExternalEffectClass = "PluxCtrlExternalEffect";
// The device value that a restore announces again when the device has it.
constexpr const char8* kSideChainName = "activateSidechain";
// The device parameter that the slot's "on" switches.
constexpr const char8* kStoredDeviceOnTag = "[Tag:4098]";
// What the report names for an instrument track without a mixer channel.
constexpr const char16* kUnknownChannel = u"???";
// The state bytes of the binary form are copied in steps, so that a forged size costs no more
// memory than the stream holds.
constexpr int32 kStateCopyStep = 64 * 1024;

// Value edits are not reported while a stored slot is restored, also when the restore fails.
class StoredSlotEditPause {
public:
    StoredSlotEditPause() : previous(UValue::isEditReportSuppressed()) {
        UValue::setEditReportSuppressed(true);
    }
    ~StoredSlotEditPause() { UValue::setEditReportSuppressed(previous); }
    StoredSlotEditPause(const StoredSlotEditPause&) = delete;
    StoredSlotEditPause& operator=(const StoredSlotEditPause&) = delete;

private:
    bool previous;
};

const char8* storedClassName(PDevice* device) {
    const MetaClass* meta = device ? device->getMetaClass() : nullptr;
    if (!meta) return nullptr;
    return meta->getPersistentName() ? meta->getPersistentName() : meta->getClassName();
}

// A device of a stored class name: only a registered device class is made (a stored name never
// makes an object of another kind). One reference for the caller, or null.
PDevice* makeStoredDevice(const char8* className) {
    ClassFactory* factory = ClassFactory::instance();
    const MetaClass* meta = factory && className ? factory->findByName(className) : nullptr;
    if (!meta || !meta->isTypeOf("PDevice")) return nullptr;
    FUnknown* made = meta->createInstance();
    CmObject* object = made ? castToCmObject(made) : nullptr;
    if (!object || !object->isTypeOf("PDevice", true)) {
        if (made) made->release();
        return nullptr;
    }
    return static_cast<PDevice*>(object);
}

String wideCopy(const String& text) {
    String wide(text);
    wide.toWideString();
    return wide;
}

// Copies at most size bytes of the stream into bytes, in steps; false on a short read.
bool copyStoredBytes(FStream& stream, int32 size, FMemoryStream& bytes) {
    std::vector<char8> step(size_t(size < kStateCopyStep ? size : kStateCopyStep));
    int32 left = size;
    while (left > 0) {
        const int32 wanted = left < kStateCopyStep ? left : kStateCopyStep;
        const int64 read = stream.readRaw(step.data(), wanted);
        if (read != wanted) return false;
        if (bytes.writeRaw(step.data(), wanted) != wanted) return false;
        left -= wanted;
    }
    return true;
}

// The class of the older plug-in generation that an id string names: the class whose id text
// starts with the wrapped prefix and the byte-reversed plug-in id.
FComponentDescription* findOlderGeneration(FComponentRegistry& registry, const String& idString) {
    String narrow(idString);
    narrow.toMultiByte();
    const char8* text = narrow.text8();
    if (!text || std::strlen(text) < 3) return nullptr;
    const uint32 id = static_cast<uint32>(std::strtoul(text + 2, nullptr, 16));
    const uint32 reversed = ((id & 0xFFu) << 24) | ((id & 0xFF00u) << 8) | ((id >> 8) & 0xFF00u) | (id >> 24);
    char8 wanted[16];
    std::snprintf(wanted, sizeof(wanted), "504C58%08X", reversed);
    const int32 count = registry.countComponents(APluginSlot::kPluginCategory);
    for (int32 i = 0; i < count; ++i) {
        FComponentDescription* description = registry.getComponent(APluginSlot::kPluginCategory, i);
        if (!description) continue;
        char8 cidText[40] = {};
        description->getClassID().toString(cidText);
        if (strncasecmp(cidText, wanted, std::strlen(wanted)) == 0) return description;
    }
    return nullptr;
}

} // namespace

bool APluginSlot::storesPlugin(FAttributes& attributes) {
    int32 state = 0;
    return attributes.getInt(kStateKey, state) && state > 0;
}

bool APluginSlot::storeAttributes(FAttributes& attributes) {
    PDevice* device = getSlotDevice();
    int32 state = kStoredEmpty;
    if (device) {
        state = !isFrozen() ? kStoredDevice : hasSlotFlag(kFlag100) ? kStoredReleased : kStoredFrozen;
        if (const char8* className = storedClassName(device))
            attributes.setString8(kPluginClassKey, className);
        attributes.storeObject(kPluginKey, device);
        if (PluxOperator* patcher = getOperator()) attributes.storeObject(kPatcherKey, patcher);
        attributes.setInt(kOnBeforeFreezeKey, hasSlotFlag(kFlagOnBeforeFreeze) ? 1 : 0);
        IInsertDevices* host = IInsertDevices::instance();
        if (host && (requestedInput->getSpeakerCount() > 0 || requestedOutput->getSpeakerCount() > 0)) {
            // Each side on its own: an instrument has no input bus and still its output.
            ASpeakerArrangement input;
            if (host->getBusArrangement(device, false, input) && input.getSpeakerCount() > 0)
                attributes.storeObject(kRequestedInputKey, &input);
            ASpeakerArrangement output;
            if (host->getBusArrangement(device, true, output) && output.getSpeakerCount() > 0)
                attributes.storeObject(kRequestedOutputKey, &output);
        }
        if (isBypassed()) attributes.setInt(kBypassKey, 1);
    }
    attributes.setInt(kStateKey, state);
    return true;
}

bool APluginSlot::restoreAttributes(FAttributes& attributes) {
    return restoreWithMode(attributes, 0);
}

bool APluginSlot::failRestore(PDevice* madeDevice) {
    if (madeDevice) madeDevice->release();
    if (getSlotDevice()) {
        setSlotFlag(kFlagRemovingDevice, true);
        setDevice(nullptr, true);
        setSlotFlag(kFlagRemovingDevice, false);
    }
    setSlotFlag(kFlag20 | kFlag40 | kFlag100, false);
    effectIndex = 0;
    restoreEffectType();
    notifyChanged(kAfterDeviceRemoved);
    updateEnablement();
    return false;
}

bool APluginSlot::restoreWithMode(FAttributes& attributes, int32 mode) {
    int16 state = 0;
    if (!attributes.getInt(kStateKey, state)) return false;
    StoredSlotEditPause pause;
    // The whole restore is one change of the engine: one suspension, one resume.
    EngineChangeScope change;
    if (state < kStoredDevice) {
        reset();
        if (bypass->getValue() != 0) bypass->setValueWith(0, true);
        updateEnablement();
        return true;
    }

    // The device: the one the slot holds when it is of the stored class, else a new one.
    const char8* className = attributes.getString8(kPluginClassKey);
    PDevice* current = getSlotDevice();
    const bool makeNew = className && (!current || std::strcmp(storedClassName(current), className) != 0 ||
                                       std::strcmp(className, kExternalEffectClass) == 0);
    PDevice* made = makeNew ? makeStoredDevice(className) : nullptr;
    PDevice* device = makeNew ? made : current;
    if (!device) return false;

    IInsertDevices* host = IInsertDevices::instance();
    if (host) host->prepareDevice(device, getComponentRegistry(), getSlotKind());
    if (made && current) {
        removeDevice();
    } else {
        notifyChanged(kBeforeDeviceRemoved);
    }

    FAttributes* tree = attributes.getAttributes(kPluginKey);
    bool restored = tree && host && host->restoreDevice(device, *tree, mode);
    // A device that is no plug-in of the host restores its own tree.
    if (tree && !restored && !device->isTypeOf("PluxCtrlEffect", true))
        restored = device->restoreAttributes(*tree);
    FUID classId;
    if (!restored || !host || !host->getClassId(device, classId)) return failRestore(made);

    setSlotFlag(kFlag100, !host->holdsInstance(device));
    setSlotFlag(kFlag40, state >= kStoredFrozen);
    if (made) setDevice(made, true);

    requestedInput->clear();
    requestedOutput->clear();
    attributes.restoreObject(kRequestedInputKey, requestedInput);
    attributes.restoreObject(kRequestedOutputKey, requestedOutput);

    FComponentDescription* description = getComponentRegistry().findComponent(classId);
    effectIndex = description ? description->getNumber() + 1 : 0;
    restoreEffectType();

    setSlotFlag(kFlag20, host->isMissing(device));
    if (hasSlotFlag(kFlag20)) reportMissing(String(device->getTitle()));

    ASlotFolder* rack = getFolder();
    setChannelName(rack ? String(rack->getChannelName()) : String());
    // The slot's switch follows the device's restored one; both are taken off while the channel
    // hears of the new plug-in and put back afterwards, so that the device starts processing
    // from its restored state.
    UValue* deviceOn = device->findValue(kStoredDeviceOnTag);
    const bool wasOn = deviceOn ? deviceOn->getValue() != 0 : on->getValue() != 0;
    if (on->getValue() != 0) on->setValue(0);
    if (deviceOn && deviceOn->getValue() != 0) deviceOn->setValueWith(0, true);
    host->refreshChannelState(device, channelCount());
    notifyChanged(kPluginLoaded);
    updateChannelContext();

    int32 onBeforeFreeze = 1;
    attributes.getInt(kOnBeforeFreezeKey, onBeforeFreeze);
    setSlotFlag(kFlagOnBeforeFreeze, onBeforeFreeze > 0);
    // As an edit, so that the device follows the slot's switch.
    if (wasOn) on->setValueWith(1, true);
    if (UValue* sideChain = device->findValue(kSideChainName)) sideChain->notifyChanged(UValue::kChanged);
    on->notifyChanged(UValue::kChanged);
    int32 bypassed = 0;
    attributes.getInt(kBypassKey, bypassed);
    if ((bypass->getValue() != 0) != (bypassed > 0)) bypass->setValueWith(bypassed > 0 ? 1 : 0, true);

    updateEnablement();
    if (PluxOperator* patcher = getOperator(); patcher && attributes.contains(kPatcherKey))
        if (attributes.restoreObject(kPatcherKey, patcher)) notifyChanged(kPatcherRestored);
    return true;
}

void APluginSlot::reportMissing(const String& title) {
    const String plugin = wideCopy(title);
    String text;
    if (getSlotKind() == kKindInstrument) {
        text.printf(kMissingSynthText, plugin.text16(), getIndex() + 1);
    } else if (getSlotKind() == kKindInstrumentTrack) {
        FNode* node = getParent();
        while (node && !node->isTypeOf("PMixerChannel", true)) node = node->getParent();
        String channel = node ? wideCopy(String(node->getName())) : String(kUnknownChannel);
        channel.toWideString();
        text.printf(kMissingTrackText, plugin.text16(), channel.text16());
    } else {
        ASlotFolder* rack = getFolder();
        const String channel = wideCopy(rack ? String(rack->getChannelName()) : String(u""));
        text.printf(kMissingInsertText, plugin.text16(), getIndex() + 1, channel.text16());
    }
    text.toWideString();
    LimitationReports::addLine(text);
}

bool APluginSlot::save(CmArchive& archive) {
    return archive.checkStream() == 0;
}

bool APluginSlot::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    StoredSlotEditPause pause;
    EngineChangeScope change;
    setSlotFlag(kFlag10, true);
    reset();
    int32 version = 0;
    bool complete = stream->readInt32(version);
    setSlotFlag(kFlag20, false);
    if (complete) {
        FStreamerSection block(*stream);
        block.beginRead();
        complete = loadBinaryPlugin(archive, version);
        block.endRead();
    }
    setSlotFlag(kFlag10, false);
    return complete && archive.checkStream() == 0;
}

bool APluginSlot::loadBinaryPlugin(CmArchive& archive, int32 version) {
    FStream& stream = *archive.getStream();
    int16 hasPlugin = 0;
    if (!stream.readInt16(hasPlugin)) return false;
    if (hasPlugin > 0) {
        String idString;
        if (!stream.readStringRecord(idString)) return false;
        // An empty id string ends the slot.
        if (idString.isEmpty()) return true;
        IInsertDevices* host = IInsertDevices::instance();
        FComponentRegistry& registry = getComponentRegistry();
        FUID classId;
        String name;
        if (host) host->parsePluginId(idString, classId, name);
        if (classId.isValid() && !registry.findComponent(classId))
            if (FComponentDescription* older = findOlderGeneration(registry, idString)) {
                classId = older->getClassID();
                name = older->getName();
            }
        const String displayName = wideCopy(name);
        if (PLUXMixerDevice* mixer = PLUXMixerDevice::instance(); mixer && mixer->getRestoreProgress())
            mixer->setProgressText(displayName.text16());

        int32 storedOn = 0;
        int32 storedBypass = 0;
        int32 program = 0;
        int32 stateSize = 0;
        if (!stream.readInt32(storedOn) || !stream.readInt32(storedBypass) || !stream.readInt32(program) ||
            !stream.readInt32(stateSize))
            return false;
        setSlotFlag(kFlagOnBeforeFreeze, true);

        PDevice* device = loadPlugin(classId, false, false, true);
        if (!device && host && classId.isValid()) {
            host->registerMissingClass(registry, classId, name, getSlotKind() == kKindInstrument);
            reportMissing(name);
            device = loadPlugin(classId, false, false, true);
        }
        // Without a device the rest of the slot is not read.
        if (!device) return true;

        if (stateSize > 0) {
            // A state larger than any plug-in writes is broken data, not a reason to read on.
            if (stateSize > kMaxBinaryState) return false;
            auto* bytes = new FMemoryStream;
            const bool copied = copyStoredBytes(stream, stateSize, *bytes);
            if (copied) host->restoreProcessorState(device, *bytes, program);
            bytes->release();
            if (!copied) return false;
        }
        for (int32 i = 0; i < 2; ++i) {
            ASpeakerArrangement dropped;
            if (!dropped.load(archive)) return false;
        }
        on->setValueWith(storedOn != 0 ? 1 : 0, true);
        bypass->setValueWith(storedBypass != 0 ? 1 : 0, true);
    }

    int16 hasPatcher = 0;
    if (!stream.readInt16(hasPatcher)) return false;
    if (hasPatcher != 0)
        if (PluxOperator* patcher = getOperator()) {
            if (!patcher->load(archive)) return false;
            notifyChanged(kPatcherRestored);
        }
    if (version > 1) {
        String dropped;
        if (!stream.readStringRecord(dropped)) return false;
    }
    if (version > 2) {
        int16 values[3] = {};
        for (int16& value : values)
            if (!stream.readInt16(value)) return false;
        setSlotFlag(kFlagBinaryOption, values[2] >= 1);
    }
    return true;
}
