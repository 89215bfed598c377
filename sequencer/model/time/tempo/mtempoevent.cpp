#include "sequencer/model/time/tempo/mtempoevent.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/time/tempo/mtempocommands.h"
#include "sequencer/model/time/tempo/mtempotracknode.h"

#include <algorithm>
#include <cmath>
#include <strings.h>

CMOBJECT_REGISTER(MTempoEvent, MEvent, 0)

namespace {} // namespace

MTempoEvent::MTempoEvent(double position, float bpm, int32 type)
    : secondsPerQuarter(secondsPerQuarterOf(bpm)), position(position), tempoType(type) {}

MTempoEvent::MTempoEvent(const MTempoEvent& other)
    : MEvent(other), ITempoEvent(), secondsPerQuarter(other.secondsPerQuarter), time(other.time),
      position(other.position), tempoType(other.tempoType) {}

tresult MTempoEvent::queryInterface(const TUID& queried, void** obj) {
    if (queried == ITempoEvent::iid) {
        addRef();
        *obj = static_cast<ITempoEvent*>(this);
        return kResultOk;
    }
    return MEvent::queryInterface(queried, obj);
}

CmObject* MTempoEvent::clone() const {
    return new MTempoEvent(*this);
}

float MTempoEvent::secondsPerQuarterOf(double bpm) {
    // max (NaN, 1) would keep the NaN; a tempo so fast that its quarter rounds to 0 is mended.
    return mendSecondsPerQuarter(60.0 / (bpm >= 1.0 ? bpm : 1.0));
}

float MTempoEvent::mendSecondsPerQuarter(double seconds) {
    if (!std::isfinite(seconds) || !(seconds > 0.0)) return kDefaultSecondsPerQuarter;
    if (seconds > double(kMaxSecondsPerQuarter)) return kMaxSecondsPerQuarter;
    const float stored = float(seconds);
    // A value so small that it rounds to 0 as float32 is not above 0 any more, and one whose
    // tempo (60 / seconds, in float32) overflows would make every ramp through it no number.
    return stored > 0.0f && std::isfinite(60.0f / stored) ? stored : kDefaultSecondsPerQuarter;
}

void MTempoEvent::setBpm(float bpm) {
    secondsPerQuarter = secondsPerQuarterOf(bpm);
}

float MTempoEvent::getTempo() {
    return 60.0f / secondsPerQuarter;
}

int32 MTempoEvent::getIntegerValue() const {
    const double hundredths = double(60.0f / secondsPerQuarter) * 100.0 + 0.5;
    // Tempos beyond the int32 range answer its top instead of an undefined conversion.
    return hundredths < double(INT32_MAX) ? int32(hundredths) : INT32_MAX;
}

void MTempoEvent::setIntegerValue(int32 hundredths) {
    secondsPerQuarter = secondsPerQuarterOf(double(hundredths) / 100.0);
}

void MTempoEvent::reportChange() {
    MDataNode* node = getParentNode();
    if (!node || !node->isTypeOf("MTempoTrackNode")) return;
    auto* tempoNode = static_cast<MTempoTrackNode*>(node);
    tempoNode->eventChanged(this, false);
    tempoNode->publishTimes();
}

namespace {

// Whether a change through target is made at once: without a target, or one that only executes.
bool changesAtOnce(MCommandTarget* target) {
    return !target || target->getMode() == MCommandTarget::kExecuteOnly;
}

// The editing context behind an interface pointer, or null.
MContext* castToContext(FUnknown* context) {
    CmObject* object = castToCmObject(context);
    return object && object->isTypeOf("MContext") ? static_cast<MContext*>(object) : nullptr;
}

} // namespace

tresult MTempoEvent::setTempo(FUnknown* context, float bpm, MCommandTarget* target) {
    if (changesAtOnce(target)) {
        setBpm(bpm);
        reportChange();
        return kResultOk;
    }
    MContext* editing = castToContext(context);
    if (!editing) return kInvalidArgument;
    target->submit(new MSetTempoCommand(this, editing->getDataNode(), bpm));
    return kResultOk;
}

tresult MTempoEvent::setTempoType(FUnknown* context, int32 type, MCommandTarget* target) {
    if (changesAtOnce(target)) {
        tempoType = type;
        reportChange();
        return kResultOk;
    }
    MContext* editing = castToContext(context);
    if (!editing) return kInvalidArgument;
    target->submit(new MTempoTypeCommand(this, editing->getDataNode(), type));
    return kResultOk;
}

bool MTempoEvent::storeAttributes(FAttributes& attributes) {
    attributes.setFloat(kBpmKey, double(60.0f / secondsPerQuarter));
    attributes.setFloat(kPositionKey, position);
    if (tempoType != kJump) attributes.setInt(kTypeKey, tempoType);
    return true;
}

bool MTempoEvent::restoreAttributes(FAttributes& attributes) {
    double value = 0.0;
    if (attributes.getFloat(kBpmKey, value))
        secondsPerQuarter = secondsPerQuarterOf(value);
    else if (attributes.getFloat(kOldSecondsKey, value))
        secondsPerQuarter = mendSecondsPerQuarter(value);
    else
        secondsPerQuarter = kDefaultSecondsPerQuarter;
    bool ok = true;
    if (attributes.getFloat(kPositionKey, value)) {
        // A position that is no number would break the map's order.
        if (std::isfinite(value))
            position = value;
        else
            ok = false;
    }
    int64 type = 0;
    tempoType =
        attributes.getInt(kTypeKey, type) && type >= INT32_MIN && type <= INT32_MAX ? int32(type) : kJump;
    time = 0.0;
    return ok;
}

MTempoEvent* castToMTempoEvent(FObject* object) {
    return object && object->isTypeOf("MTempoEvent") ? static_cast<MTempoEvent*>(object) : nullptr;
}

bool MTempoEvent::hasKindName(const char8* kind) const {
    return kind && strcasecmp(kind, MTempoEvent::kKindName) == 0;
}
