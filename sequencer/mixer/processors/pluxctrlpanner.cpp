#include "sequencer/mixer/processors/pluxctrlpanner.h"

#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/devices/prestoremode.h"
#include "sequencer/ui/values/ufloatvalue.h"
#include "sequencer/ui/values/uintvalue.h"

CMOBJECT_REGISTER(PluxCtrlPanner, PluxCtrlProcessor, 0)

namespace {

constexpr float kCentre = 0.5f;

} // namespace

PluxCtrlPanner::PluxCtrlPanner(bool firstOption, bool secondOption)
    : PluxCtrlProcessor("Panner", nullptr), on(new UValue), pannerType(new UIntValue(0, kKindSurroundMix)),
      panX(newFloatValue(0.f, 1.f, kCentre)), panY(newFloatValue(0.f, 1.f, kCentre)),
      firstOption(firstOption), secondOption(secondOption) {
    pannerType->setValue(kKindStereoBalance);
}

PluxCtrlPanner::PluxCtrlPanner(const PluxCtrlPanner& other)
    : PluxCtrlProcessor(other), on(new UValue), pannerType(new UIntValue(0, kKindSurroundMix)),
      panX(newFloatValue(0.f, 1.f, kCentre)), panY(newFloatValue(0.f, 1.f, kCentre)),
      arrangement(other.arrangement ? new ASpeakerArrangement(*other.arrangement) : nullptr),
      channelName(other.channelName), stereoPannerMode(other.stereoPannerMode),
      firstOption(other.firstOption), secondOption(other.secondOption), sendLink(other.sendLink),
      pannerSwitch(other.pannerSwitch), automationAllowed(other.automationAllowed) {
    copyParameters(const_cast<PluxCtrlPanner&>(other));
}

PluxCtrlPanner::~PluxCtrlPanner() {
    releaseParameters();
    if (arrangement) arrangement->release();
}

int64 PluxCtrlPanner::getParameterInfo(int32 request, int32 tagOrIndex, const char8* name) {
    static const PParameterEntry entries[] = {
        {kTagOn, &parameterMember<PluxCtrlPanner, &PluxCtrlPanner::on>, "On", nullptr, nullptr, false, true},
        {kTagPannerType, &parameterMember<PluxCtrlPanner, &PluxCtrlPanner::pannerType>, "pannerType", nullptr,
         nullptr, false, false},
        {kTagPanX, &parameterMember<PluxCtrlPanner, &PluxCtrlPanner::panX>, kPanXName, nullptr, nullptr, true,
         true},
        {kTagPanY, &parameterMember<PluxCtrlPanner, &PluxCtrlPanner::panY>, "panY", nullptr, nullptr, true,
         true},
    };
    static const PParameterTable table{entries, 4};
    return queryParameterTable(table, *this, request, tagOrIndex, name);
}

void PluxCtrlPanner::reset() {
    on->setValue(1);
    panX->setValueFloat(kCentre);
    panY->setValueFloat(kCentre);
    pannerType->setValue(kKindStereoBalance);
    if (arrangement) updatePannerKind(arrangement->getSpeakerCount(), 2);
}

void PluxCtrlPanner::setAutomationAllowed(bool allowed) {
    automationAllowed = allowed;
    setNodeFlag(kNodeNoAutomation, !allowed);
}

bool PluxCtrlPanner::restorePannerKind(FAttributes& attributes) {
    int32 kind = 0;
    if (!attributes.getInt("pannerType", kind)) return false;
    pannerType->setValue(kind);
    return true;
}

bool PluxCtrlPanner::restoreState(FAttributes& attributes, int32 mode) {
    if (mode == PRestoreMode::kRestoreProject || mode == PRestoreMode::kRestoreCopy)
        return restoreAttributes(attributes);
    return false;
}

void PluxCtrlPanner::updatePannerKind(int32 inputChannels, int32 outputChannels) {
    if (inputChannels > 2 || outputChannels > 2)
        pannerType->setValue(kKindMix);
    else if (outputChannels == 2 && inputChannels == 1)
        pannerType->setValue(kKindMonoBalance);
    else if (outputChannels == 2 && inputChannels == 2)
        pannerType->setValue(kKindStereoBalance);
}

void PluxCtrlPanner::setSpeakerArrangement(const ASpeakerArrangement& given) {
    if (arrangement)
        *arrangement = given;
    else
        arrangement = new ASpeakerArrangement(given);
    updatePannerKind(arrangement->getSpeakerCount(), 2);
}

int32 PluxCtrlPanner::getSpeakerCount() const {
    return arrangement ? arrangement->getSpeakerCount() : 0;
}
