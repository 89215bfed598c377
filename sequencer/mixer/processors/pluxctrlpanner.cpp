#include "sequencer/mixer/processors/pluxctrlpanner.h"

#include "sequencer/audio/graph/operators/pluxopeffect.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/devices/prestoremode.h"
#include "sequencer/mixer/engine/levels/pluxfadercurve.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "sequencer/plugins/panner/pluxstandardpanner.h"
#include "sequencer/ui/values/uintvalue.h"

#include <algorithm>
#include <cstring>

CMOBJECT_REGISTER(PluxCtrlPanner, PluxCtrlInternalEffect, 0)

namespace {

// The plug-in side names mono and stereo by their speaker masks.
constexpr uint64 kPannerMonoMask = 0x80000;
constexpr uint64 kPannerStereoMask = 3;
constexpr int32 kPanLawCount = 5;
constexpr double kCentrePan = 0.5;

IChannelPanner* makeChannelPanner(bool surroundAllowed, bool fixedDownmix) {
    return new PluxCtrlPanner(surroundAllowed, fixedDownmix);
}

bool installPannerMaker() {
    return PluxCtrlPanner::installMaker();
}

const OneTimeProcedure pannerMakerProcedure(true, &installPannerMaker, PluxCtrlPanner::kRegistrationProcedure,
                                            50);

// The arrangement as the component is given it: the speakers and, where they name no plug-in
// speakers (numbered ones), the mask of as many channels.
ASpeakerArrangement* componentArrangement(const ASpeakerArrangement& given) {
    auto* arrangement = new ASpeakerArrangement(given);
    if (arrangement->getPlugSpeakerMask() == 0) {
        const int32 count = arrangement->getSpeakerCount();
        if (count == 1)
            arrangement->setPlugSpeakerMask(kPannerMonoMask);
        else if (count == 2)
            arrangement->setPlugSpeakerMask(kPannerStereoMask);
        else if (count > 2 && count < 64)
            arrangement->setPlugSpeakerMask((uint64(1) << count) - 1);
    }
    return arrangement;
}

} // namespace

// The panner's engine operator: a plain effect operator that tells its panner the arrangements
// the chain gives it (main thread, the engine suspended).
class PluxCtrlPanner::Operator : public PluxOpEffect {
public:
    explicit Operator(PluxCtrlPanner* owner) : owner(owner) { setFlag(kKeepSilentInputs, true); }
    Operator(const Operator& other) : PluxOpEffect(other) {}
    CmObject* clone() const override { return new Operator(*this); }

    bool setArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) override {
        const bool done = PluxOpEffect::setArrangements(input, output);
        if (owner) owner->setArrangements(input, output);
        return done;
    }
    void forgetOwner(const PluxCtrlPanner* who) {
        if (owner == who) owner = nullptr;
    }

private:
    PluxCtrlPanner* owner = nullptr;
};

const FUID& PluxCtrlPanner::standardPannerId() {
    static const FUID id(Plux::StandardPannerIds::kProcessorClass);
    return id;
}

const FUID& PluxCtrlPanner::legacySurroundPannerId() {
    static const FUID id(makeTUID(0xA3CA1186, 0xA3A241FE, 0xA5527171, 0x08932238));
    return id;
}

const FUID& PluxCtrlPanner::surroundDefaultId() {
    static const FUID id(makeTUID(0x504C5853, 0x50613273, 0x7572726F, 0x756E6470));
    return id;
}

const FUID& PluxCtrlPanner::downmixPannerId() {
    static const FUID id(makeTUID(0x4A18B5A8, 0x8A6B44D4, 0xB78F6E2F, 0xCC4746A2));
    return id;
}

const FUID& PluxCtrlPanner::mixConverterId() {
    static const FUID id(makeTUID(0x504C587A, 0x706C446D, 0x6978636F, 0x6E766572));
    return id;
}

bool PluxCtrlPanner::installMaker() {
    IChannelPanner::installMaker(&makeChannelPanner);
    return true;
}

PluxCtrlPanner::PluxCtrlPanner(bool surroundAllowed, bool fixedDownmix, FComponentRegistry* registry)
    : pannerType(new UIntValue(0, kTypeUpperBound)),
      pannerFlags((surroundAllowed ? kFlagSurroundAllowed : 0u) | (fixedDownmix ? kFlagFixedDownmix : 0u) |
                  kFlagFresh),
      panLaw(PLUXFaderCurve::getPanLaw()) {
    pannerType->setValue(kTypeNone);
    // The product's edition allows the newer surround panner.
    surroundClassId = surroundDefaultId();
    downmixClassId = downmixPannerId();
    setName(kDeviceName);
    if (registry) setComponentRegistry(registry);
    if (loadClass(standardPannerId())) setOn(true);
    sendPanLaw();
}

PluxCtrlPanner::PluxCtrlPanner(const PluxCtrlPanner& other)
    : PluxCtrlInternalEffect(other), IChannelPanner(other), pannerType(new UIntValue(0, kTypeUpperBound)),
      surroundClassId(other.surroundClassId), downmixClassId(other.downmixClassId),
      arrangement(other.arrangement ? new ASpeakerArrangement(*other.arrangement) : nullptr),
      channelName(other.channelName), pannerFlags(other.pannerFlags),
      restoredStereoMode(other.restoredStereoMode), panLaw(other.panLaw), sendLink(other.sendLink),
      pannerSwitch(other.pannerSwitch), automationAllowed(other.automationAllowed) {
    pannerType->setValue(other.pannerType->getValue());
}

PluxCtrlPanner::~PluxCtrlPanner() {
    // The operator may outlive the panner in the graph: it must not call back into it.
    if (auto* effect = dynamic_cast<Operator*>(PluxCtrlInternalEffect::getEngineOperator()))
        effect->forgetOwner(this);
    pannerType->release();
    if (arrangement) arrangement->release();
}

PluxOpEffect* PluxCtrlPanner::makeEngineOperator() {
    return new Operator(this);
}

int64 PluxCtrlPanner::getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) {
    if (request == kParamValueByName && name) {
        if (std::strcmp(name, kPannerTypeName) == 0) return reinterpret_cast<int64>(pannerType);
        int32 tag = -1;
        if (std::strcmp(name, kPanXName) == 0)
            tag = kTagPanX;
        else if (std::strcmp(name, kPanX2Name) == 0)
            tag = kTagPanX2;
        else if (std::strcmp(name, kPanLawName) == 0)
            tag = kTagPanLaw;
        if (tag >= 0) return reinterpret_cast<int64>(getParameterValue(tag));
    }
    if (request == kParamValue && tagOrIndex == kTagPannerType) return reinterpret_cast<int64>(pannerType);
    return PluxCtrlInternalEffect::getParameterInfo(request, tagOrIndex, name);
}

UValue* PluxCtrlPanner::getParameterValue(int32 tag) {
    if (tag == kTagPannerType) return pannerType;
    return getParamValueByTag(tag);
}

PluxOperator* PluxCtrlPanner::getEngineOperator() {
    return PluxCtrlInternalEffect::getEngineOperator();
}

int32 PluxCtrlPanner::getPannerType() const {
    return pannerType->getValue();
}

int32 PluxCtrlPanner::typeFromArrangements(int32 i, int32 o) {
    if (i <= 0 || o <= 0) return kTypeNone;
    if (i == 1) return o == 1 ? kTypeMonoToMono : o == 2 ? kTypeMonoToStereo : kTypeSurround;
    if (i == 2) return o == 1 ? kTypeStereoToMono : o == 2 ? kTypeStereoModes : kTypeSurround;
    return o == 1 ? kTypeManyToMono : kTypeNoPanning;
}

bool PluxCtrlPanner::loadClass(const FUID& classId) {
    FComponentRegistry& registry = getComponentRegistry();
    FComponentDescription* description = registry.findComponent(classId);
    if (!description) return false;
    if (!instantiate(description, kDeviceName, nullptr, kNoIoMode)) return false;
    return !isMissing();
}

bool PluxCtrlPanner::setArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) {
    int32 t = typeFromArrangements(input.getSpeakerCount(), output.getSpeakerCount());
    FUID cid = standardPannerId();
    bool modeFromStereo = false;
    if (t == kTypeStereoModes) {
        if (restoredStereoMode >= 0) {
            t = restoredStereoMode;
            restoredStereoMode = -1;
        } else {
            // The product's edition has only the Balance panner.
            t = kTypeStereoBalance;
        }
        modeFromStereo = true;
    } else if (t == kTypeSurround || t == kTypeMixConverter) {
        if ((pannerFlags & kFlagSurroundAllowed) == 0)
            t = kTypeNoPanning;
        else
            cid = t == kTypeSurround ? surroundClassId : downmixClassId;
    }
    if (pannerFlags & kFlagFixedDownmix) cid = downmixPannerId();

    const int32 previous = pannerType->getValue();
    const bool fresh = (pannerFlags & kFlagFresh) != 0;
    if (cid != getClassID() || !getProcessor()) {
        // A class that cannot be loaded (this program has no surround, downmix or mix-converter
        // panner) falls back to the standard panner, which copies the channels through (type 7).
        if (!loadClass(cid)) {
            if (cid != standardPannerId()) t = kTypeNoPanning;
            cid = standardPannerId();
            if (getClassID() != cid || !getProcessor()) loadClass(cid);
        }
    }

    if (PluxAudioComponent* holder = getProcessor()) {
        auto* inputs = new CmArray;
        inputs->setOwnership(CmContainer::kOwning);
        inputs->add(componentArrangement(input));
        auto* outputs = new CmArray;
        outputs->setOwnership(CmContainer::kOwning);
        outputs->add(componentArrangement(output));
        holder->setArrangements(inputs, outputs);
        inputs->release();
        outputs->release();
        holder->activateBus(Plux::kAudio, Plux::kInput, 0, true);
        holder->activateBus(Plux::kAudio, Plux::kOutput, 0, true);
    }

    if (t != previous) {
        pannerType->setValue(t);
        if (fresh) {
            if (t == kTypeMonoToStereo) {
                setComponentValue(kTagPanX, kCentrePan);
            } else if (modeFromStereo && t != kTypeStereoBalance) {
                // A fresh Dual or Combined panner: the left channel hard left, the right hard right.
                setComponentValue(kTagPanX, 0.0);
                setComponentValue(kTagPanX2, 1.0);
            }
        }
        sendPanLaw();
    }
    pannerFlags |= kFlagFresh;
    return true;
}

void PluxCtrlPanner::updatePannerKind(int32 inputChannels, int32 outputChannels) {
    // The operator's arrangements are set by the chain, which then calls setArrangements; a
    // panner whose operator has none yet takes the counts as they are.
    if (PluxOperator* effect = getEngineOperator())
        if (effect->getInputArrangement(0) && effect->getInputArrangement(0)->getSpeakerCount() > 0) return;
    setArrangements(ASpeakerArrangement::ofChannels(inputChannels),
                    ASpeakerArrangement::ofChannels(outputChannels));
}

bool PluxCtrlPanner::setComponentValue(int32 tag, double normalized) {
    PluxParamValue* value = findParameterNode(tag);
    if (!value) return false;
    const double bounded = std::clamp(normalized, 0.0, 1.0);
    value->setNormalizedValue(bounded);
    // The host's own setting: the edit controller shows it and the processor takes it at its
    // next block, as the plug-in's edits reach it.
    if (PluxEditController* controller = getEditController())
        controller->setNormalizedValue(static_cast<Plux::ParamID>(value->getParameterId()),
                                       static_cast<float>(bounded));
    value->setForwardToProcessor(true);
    queueValue(value, 0);
    value->setForwardToProcessor(true);
    return true;
}

double PluxCtrlPanner::getComponentValue(int32 tag, double fallback) {
    PluxParamValue* value = findParameterNode(tag);
    return value ? value->getNormalizedValue() : fallback;
}

void PluxCtrlPanner::setPanLaw(int32 law) {
    panLaw = law;
    sendPanLaw();
}

void PluxCtrlPanner::sendPanLaw() {
    const int32 law = panLaw >= 0 && panLaw < kPanLawCount ? panLaw : Plux::kLawMinus3;
    setComponentValue(kTagPanLaw, static_cast<double>(law) / (kPanLawCount - 1));
}

void PluxCtrlPanner::setAutomationAllowed(bool allowed) {
    automationAllowed = allowed;
    setNodeFlag(kNodeNoAutomation, !allowed);
}

void PluxCtrlPanner::setSpeakerArrangement(const ASpeakerArrangement& given) {
    if (arrangement)
        *arrangement = given;
    else
        arrangement = new ASpeakerArrangement(given);
}

int32 PluxCtrlPanner::getSpeakerCount() const {
    return arrangement ? arrangement->getSpeakerCount() : 0;
}

void PluxCtrlPanner::reset() {
    setOn(true);
    setComponentValue(kTagPanX, kCentrePan);
    setComponentValue(kTagPanX2, kCentrePan);
    sendPanLaw();
}

void PluxCtrlPanner::reapplySettings() {
    sendPanLaw();
}

bool PluxCtrlPanner::restorePannerKind(FAttributes& attributes) {
    int32 type = 0;
    if (!attributes.getInt("pannerType", type) || type < 0 || type > kTypeUpperBound) return false;
    pannerType->setValue(type);
    return true;
}

bool PluxCtrlPanner::restoreAttributes(FAttributes& attributes) {
    const bool restored = PluxCtrlInternalEffect::restoreAttributes(attributes);
    refreshParameters(false, true);
    sendPanLaw();
    return restored;
}

bool PluxCtrlPanner::restoreState(FAttributes& attributes, int32 mode) {
    if (mode == PRestoreMode::kRestoreProject || mode == PRestoreMode::kRestoreCopy)
        return restoreAttributes(attributes);
    return false;
}

bool PluxCtrlPanner::releaseComponent() {
    return releasePlugin();
}
